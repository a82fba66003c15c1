// Un champ nombre passe de l'affichage groupé (« 5 000 ») aux chiffres bruts quand il prend le
// focus. Ce changement de valeur, fait par React après le focus, remet le curseur en fin de
// texte et défait la sélection que le navigateur pose à l'entrée au clavier : la frappe
// s'ajoutait alors à l'ancien montant. Ici, un focus venu du clavier (Tab, Maj+Tab, libellé)
// sélectionne toute la valeur une fois le nouvel affichage posé ; un focus venu d'un appui de
// pointeur laisse le curseur là où le navigateur l'a placé sous le doigt ou la souris.
import { useLayoutEffect, useRef, type FocusEvent, type PointerEvent } from 'react';

export interface SelectionAuFocus {
  onPointerDown(e: PointerEvent<HTMLInputElement>): void;
  onFocus(e: FocusEvent<HTMLInputElement>): void;
  onBlur(): void;
}

/**
 * Le champ qui s'en sert doit refaire son rendu au focus (il y change d'affichage) : le premier
 * rendu qui suit le focus, valeur brute en place, pose la sélection.
 */
export function useSelectionAuFocus(): SelectionAuFocus {
  const appuiPointeur = useRef(false);
  const aSelectionner = useRef<HTMLInputElement | null>(null);

  useLayoutEffect(() => {
    const saisie = aSelectionner.current;
    if (!saisie) return;
    aSelectionner.current = null;
    if (saisie.ownerDocument.activeElement === saisie) saisie.select();
  });

  return {
    onPointerDown(e) {
      // Un appui sur un champ qui a déjà le focus ne sera suivi d'aucun focus.
      if (e.currentTarget.ownerDocument.activeElement !== e.currentTarget) appuiPointeur.current = true;
    },
    onFocus(e) {
      const pointeur = appuiPointeur.current;
      appuiPointeur.current = false;
      if (!pointeur) aSelectionner.current = e.currentTarget;
    },
    onBlur() {
      appuiPointeur.current = false;
      aSelectionner.current = null;
    },
  };
}
