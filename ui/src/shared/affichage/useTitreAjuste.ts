// Ajuste un titre sur une ligne tant que `actif` ; sinon lui rend la taille et l'espacement de
// la feuille de style. Recalculé au redimensionnement et quand le texte change.
import { useLayoutEffect, type RefObject } from 'react';
import { ajusterTitre, type ParametresAjustement, type StyleTitre } from '@/shared/affichage/ajuster-titre';

function poser(el: HTMLElement, style: StyleTitre | null) {
  el.style.fontSize = style ? `${style.taillePx}px` : '';
  el.style.letterSpacing = style?.espacementEm != null ? `${style.espacementEm}em` : '';
}

export function useTitreAjuste(ref: RefObject<HTMLElement | null>, actif: boolean, params: ParametresAjustement, texte: string): void {
  const { tailleMin, tailleMax, espacementMin } = params;
  useLayoutEffect(() => {
    const el = ref.current;
    if (!el) return;
    if (!actif) {
      poser(el, null);
      return;
    }
    const ajuster = () => {
      const style = ajusterTitre(
        (s) => {
          poser(el, s);
          return { largeurTexte: el.scrollWidth, largeurElement: el.clientWidth };
        },
        { tailleMin, tailleMax, espacementMin },
      );
      poser(el, style);
    };
    ajuster();
    window.addEventListener('resize', ajuster);
    return () => window.removeEventListener('resize', ajuster);
  }, [ref, actif, tailleMin, tailleMax, espacementMin, texte]);
}
