// Un message ou un formulaire qui paraît à la suite d'une action est amené dans la partie
// visible de la page (sinon, sur une longue page, l'action semble ne rien faire), et prend le
// focus quand on le demande (un formulaire ouvert, pour la lecture d'écran et le clavier).
import { useLayoutEffect, useRef } from 'react';

export function useEnVue<T extends HTMLElement>(cle: unknown, focus = false) {
  const ref = useRef<T>(null);
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el || cle === null || cle === undefined || cle === '' || cle === false) return;
    // Absent de l'environnement d'essai sans moteur de rendu.
    // Un formulaire se lit depuis son début ; un message vient au plus près.
    if (typeof el.scrollIntoView === 'function') el.scrollIntoView({ block: focus ? 'start' : 'nearest' });
    if (focus) el.focus({ preventScroll: true });
  }, [cle, focus]);
  return ref;
}
