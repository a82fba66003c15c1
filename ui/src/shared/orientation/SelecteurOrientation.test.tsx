// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { SelecteurOrientation } from '@/shared/orientation/SelecteurOrientation';

afterEach(cleanup);

describe('sélecteur d’orientation', () => {
  it('variante des modules : groupe « Orientation », boutons bascule, sans recommandation en forme courte', () => {
    const surChoix = vi.fn();
    render(<SelecteurOrientation prefixe="orientation-fiche" sorte="fiche" valeur="portrait" complet={false} surChoix={surChoix} />);
    const groupe = screen.getByRole('group', { name: 'Orientation' });
    expect(groupe.textContent).toBe('Orientation :PortraitPaysage');
    expect(screen.getByTestId('orientation-fiche-portrait').getAttribute('aria-pressed')).toBe('true');
    fireEvent.click(screen.getByTestId('orientation-fiche-landscape'));
    expect(surChoix).toHaveBeenCalledWith('landscape');
  });

  it('variante des paramètres : groupe radio nommé, une seule valeur cochée, flèches pour changer', () => {
    const surChoix = vi.fn();
    render(<SelecteurOrientation prefixe="param-orientation-vierge" sorte="vierge" valeur="landscape" complet variante="parametres" surChoix={surChoix} />);
    const groupe = screen.getByRole('radiogroup', { name: 'Orientation du document A4 (impression et PDF)' });
    expect(groupe.textContent).toBe('Orientation :PortraitPaysage(Recommandé : Paysage)');
    const [portrait, paysage] = screen.getAllByRole('radio');
    expect([portrait?.getAttribute('aria-checked'), paysage?.getAttribute('aria-checked')]).toEqual(['false', 'true']);
    // Seule la valeur cochée est dans l'ordre de tabulation.
    expect([portrait?.tabIndex, paysage?.tabIndex]).toEqual([-1, 0]);
    fireEvent.keyDown(paysage!, { key: 'ArrowRight' });
    expect(surChoix).toHaveBeenCalledWith('portrait');
  });
});
