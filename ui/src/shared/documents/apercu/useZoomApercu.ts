// Zoom de l'aperçu : mode (« largeur », « page », manuel), facteur, et mesure de la zone
// visible, refaite quand la fenêtre ou la zone change de taille.
import { useCallback, useEffect, useLayoutEffect, useState, type RefObject } from 'react';
import {
  facteurAjuste,
  zoomMoins,
  zoomPlus,
  type Dimensions,
  type ModeZoom,
} from '@/shared/documents/apercu/zoom-apercu';

function mesurer(el: HTMLElement | null): Dimensions {
  return { largeur: el?.clientWidth ?? 0, hauteur: el?.clientHeight ?? 0 };
}

export function useZoomApercu(scene: RefObject<HTMLElement | null>, page: Dimensions) {
  const [mode, setMode] = useState<ModeZoom>('largeur');
  const [manuel, setManuel] = useState(1);
  const [zone, setZone] = useState<Dimensions>({ largeur: 0, hauteur: 0 });

  useLayoutEffect(() => {
    const el = scene.current;
    const relire = () =>
      setZone((avant) => {
        const z = mesurer(el);
        return z.largeur === avant.largeur && z.hauteur === avant.hauteur ? avant : z;
      });
    relire();
    window.addEventListener('resize', relire);
    const observateur = typeof ResizeObserver === 'function' && el ? new ResizeObserver(relire) : null;
    if (observateur && el) observateur.observe(el);
    return () => {
      window.removeEventListener('resize', relire);
      observateur?.disconnect();
    };
  }, [scene]);

  const facteur = mode === 'manuel' ? manuel : facteurAjuste(mode, zone, page);

  const plus = useCallback(() => {
    setManuel(zoomPlus(facteur));
    setMode('manuel');
  }, [facteur]);
  const moins = useCallback(() => {
    setManuel(zoomMoins(facteur));
    setMode('manuel');
  }, [facteur]);

  // Une autre page (orientation, hauteur réelle) : zone relue.
  useEffect(() => {
    setZone(mesurer(scene.current));
  }, [scene, page.largeur, page.hauteur]);

  return { mode, facteur, setMode, plus, moins, relire: () => setZone(mesurer(scene.current)) };
}
