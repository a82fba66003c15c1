// @vitest-environment jsdom
import { act, cleanup, renderHook } from '@testing-library/react';
import { afterEach, describe, expect, it } from 'vitest';
import { useReglagesFormulaire, useTheme } from '@/app/hooks/usePresentation';
import { stockageMemoire } from '@/shared/stockage/stockage';

afterEach(cleanup);

describe('useTheme', () => {
  it('changer de compte relit son thème avant d’écrire : aucun compte ne reçoit celui du précédent', () => {
    const stockage = stockageMemoire({ 'korvan-theme-a': 'sombre', 'korvan-theme-b': 'clair', 'korvan-theme': 'clair' });
    const { result, rerender } = renderHook(({ id }: { id: string | null }) => useTheme(stockage, id), { initialProps: { id: null as string | null } });
    expect(result.current[0]).toBe('clair');
    rerender({ id: 'a' });
    expect(result.current[0]).toBe('sombre');
    expect(document.documentElement.dataset.theme).toBe('sombre');
    rerender({ id: 'b' });
    expect(result.current[0]).toBe('clair');
    expect(stockage.contenu.get('korvan-theme-a')).toBe('sombre');
    expect(stockage.contenu.get('korvan-theme-b')).toBe('clair');
    act(() => result.current[1]());
    expect(stockage.contenu.get('korvan-theme-b')).toBe('sombre');
    expect(stockage.contenu.get('korvan-theme')).toBe('sombre');
    expect(document.documentElement.dataset.theme).toBe('sombre');
  });
});

describe('useReglagesFormulaire', () => {
  it('par compte et par disposition ; variables de style posées ; valeurs bornées', () => {
    const stockage = stockageMemoire({
      'korvan-form-affichage-a': JSON.stringify({ hauteurChampPx: 52, espacementLibellePx: 12, personnaliseParUtilisateur: true }),
    });
    const { result, rerender } = renderHook(({ id, tel }: { id: string | null; tel: boolean }) => useReglagesFormulaire(stockage, id, tel), {
      initialProps: { id: 'a', tel: false },
    });
    expect(result.current[0]).toEqual({ hauteurChampPx: 52, espacementLibellePx: 12 });
    expect(document.documentElement.style.getPropertyValue('--korvan-field-height')).toBe('52px');
    rerender({ id: 'a', tel: true });
    expect(result.current[0]).toEqual({ hauteurChampPx: 40, espacementLibellePx: 2 });
    expect(document.documentElement.style.getPropertyValue('--korvan-label-gap')).toBe('2px');
    act(() => result.current[1]({ hauteurChampPx: 99, espacementLibellePx: 0 }));
    expect(result.current[0]).toEqual({ hauteurChampPx: 56, espacementLibellePx: 2 });
    expect(JSON.parse(stockage.contenu.get('korvan-form-affichage-android-a')!)).toMatchObject({ hauteurChampPx: 56, espacementLibellePx: 2 });
    // Le réglage du bureau du compte n'a pas bougé.
    expect(JSON.parse(stockage.contenu.get('korvan-form-affichage-a')!)).toMatchObject({ hauteurChampPx: 52, espacementLibellePx: 12 });
  });
});
