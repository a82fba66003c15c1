// @vitest-environment jsdom
import { cleanup, fireEvent, renderHook } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useControleurVerrou } from '@/features/session/hooks/useControleurVerrou';

const MIN = 60_000;
let maintenant = 0;
let visibilite: DocumentVisibilityState = 'visible';

beforeEach(() => {
  vi.useFakeTimers();
  maintenant = 1_000_000;
  visibilite = 'visible';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibilite);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

// Avance l'horloge injectée et les minuteries du même temps.
function avancer(ms: number) {
  maintenant += ms;
  vi.advanceTimersByTime(ms);
}

function monter(actif = true) {
  const surVerrou = vi.fn();
  const rendu = renderHook((p: { actif: boolean }) =>
    useControleurVerrou({ actif: p.actif, limiteMs: 15 * MIN, surVerrou, maintenant: () => maintenant }),
    { initialProps: { actif } },
  );
  return { surVerrou, rendu };
}

function changerVisibilite(v: DocumentVisibilityState) {
  visibilite = v;
  document.dispatchEvent(new Event('visibilitychange'));
}

describe('useControleurVerrou', () => {
  it('verrouille pour inactivité à la première vérification après 15 minutes, une seule fois', () => {
    const { surVerrou } = monter();
    avancer(15 * MIN - 15_000);
    expect(surVerrou).not.toHaveBeenCalled();
    avancer(15_000);
    expect(surVerrou).toHaveBeenCalledExactlyOnceWith('inactivite');
    avancer(30 * MIN);
    expect(surVerrou).toHaveBeenCalledTimes(1);
  });

  it('un appui ou une touche repousse l’échéance ; un mouvement de souris non', () => {
    const { surVerrou } = monter();
    avancer(10 * MIN);
    fireEvent.pointerDown(document.body);
    avancer(10 * MIN);
    fireEvent.keyDown(document.body, { key: 'a' });
    avancer(10 * MIN);
    fireEvent.mouseMove(document.body);
    expect(surVerrou).not.toHaveBeenCalled();
    avancer(5 * MIN);
    expect(surVerrou).toHaveBeenCalledExactlyOnceWith('inactivite');
  });

  it('caché 14 minutes puis revenu : rien ; caché 15 minutes : verrou à la réapparition', () => {
    const { surVerrou } = monter();
    changerVisibilite('hidden');
    maintenant += 14 * MIN; // minuteries suspendues en arrière-plan
    changerVisibilite('visible');
    expect(surVerrou).not.toHaveBeenCalled();
    fireEvent.pointerDown(document.body);
    changerVisibilite('hidden');
    maintenant += 15 * MIN;
    changerVisibilite('visible');
    expect(surVerrou).toHaveBeenCalledExactlyOnceWith('arriere_plan');
  });

  it('inactif : ni minuterie ni écoute ; réactivé : l’horloge repart de zéro', () => {
    const { surVerrou, rendu } = monter(false);
    avancer(60 * MIN);
    changerVisibilite('hidden');
    maintenant += 60 * MIN;
    changerVisibilite('visible');
    expect(surVerrou).not.toHaveBeenCalled();
    rendu.rerender({ actif: true });
    avancer(14 * MIN);
    expect(surVerrou).not.toHaveBeenCalled();
    rendu.rerender({ actif: false });
    avancer(60 * MIN);
    expect(surVerrou).not.toHaveBeenCalled();
  });
});
