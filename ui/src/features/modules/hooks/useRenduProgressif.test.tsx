// @vitest-environment jsdom
import { act, renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { PREMIERE_TRANCHE, TRANCHE_SUIVANTE, useRenduProgressif } from '@/features/modules/hooks/useRenduProgressif';

// Planificateur manuel : les images passent quand l'essai le décide.
function planificateur() {
  const enAttente: (() => void)[] = [];
  return {
    planifier: (action: () => void) => {
      enAttente.push(action);
      return () => {
        const i = enAttente.indexOf(action);
        if (i >= 0) enAttente.splice(i, 1);
      };
    },
    image: () => act(() => enAttente.splice(0).forEach((a) => a())),
  };
}

describe('rendu par tranches', () => {
  it('première tranche tout de suite, puis une tranche par image jusqu’au total', () => {
    const p = planificateur();
    const liste = { n: 1000 };
    const { result } = renderHook(() => useRenduProgressif(1000, liste, 0, p.planifier));
    expect(result.current).toBe(PREMIERE_TRANCHE);
    p.image();
    expect(result.current).toBe(PREMIERE_TRANCHE + TRANCHE_SUIVANTE);
    for (let i = 0; i < 10 && result.current < 1000; i++) p.image();
    expect(result.current).toBe(1000);
    // Rien ne reste planifié une fois le total atteint.
    p.image();
    expect(result.current).toBe(1000);
  });

  it('repart de la première tranche pour de nouvelles lignes, au moins le minimum demandé', () => {
    const p = planificateur();
    const { result, rerender } = renderHook(({ id, min }) => useRenduProgressif(5000, id, min, p.planifier), {
      initialProps: { id: {} as object, min: 0 },
    });
    p.image();
    expect(result.current).toBe(PREMIERE_TRANCHE + TRANCHE_SUIVANTE);
    rerender({ id: {}, min: 0 });
    expect(result.current).toBe(PREMIERE_TRANCHE);
    rerender({ id: {}, min: 900 });
    expect(result.current).toBe(900);
  });

  it('peu de lignes : tout de suite', () => {
    const p = planificateur();
    const { result } = renderHook(() => useRenduProgressif(12, 'x', 0, p.planifier));
    expect(result.current).toBe(12);
  });
});
