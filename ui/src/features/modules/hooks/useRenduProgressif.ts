// Rendu par tranches des longues listes : toutes les lignes visibles finissent dans le tableau
// (ni pagination ni virtualisation), mais seule la première tranche est dessinée tout de suite ;
// les suivantes arrivent image après image, sans bloquer la frappe dans la recherche.
import { startTransition, useEffect, useState } from 'react';

export const PREMIERE_TRANCHE = 60;
export const TRANCHE_SUIVANTE = 150;

type Planifier = (action: () => void) => () => void;

// La tranche suivante se dessine après la peinture de l'image en cours : la première tranche
// s'affiche sans attendre les suivantes.
const planifierImage: Planifier = (action) => {
  if (typeof requestAnimationFrame === 'function') {
    let minuterie: ReturnType<typeof setTimeout> | undefined;
    const id = requestAnimationFrame(() => {
      minuterie = setTimeout(action, 0);
    });
    return () => {
      cancelAnimationFrame(id);
      if (minuterie !== undefined) clearTimeout(minuterie);
    };
  }
  const id = setTimeout(action, 16);
  return () => clearTimeout(id);
};

/**
 * Nombre de lignes à dessiner parmi `total`. Repart de la première tranche (au moins
 * `minimum`) chaque fois que `identite` change (nouvelles lignes visibles).
 */
export function useRenduProgressif(total: number, identite: unknown, minimum = 0, planifier: Planifier = planifierImage): number {
  const depart = Math.max(PREMIERE_TRANCHE, minimum);
  const [etat, setEtat] = useState({ identite, limite: depart });
  let limite = etat.limite;
  if (etat.identite !== identite) {
    // Réinitialisation pendant le rendu : la nouvelle liste ne passe jamais par l'ancienne limite.
    limite = depart;
    setEtat({ identite, limite });
  }
  useEffect(() => {
    if (limite >= total) return;
    // En transition : le dessin d'une tranche s'interrompt pour laisser passer une frappe.
    return planifier(() =>
      startTransition(() => setEtat((e) => (e.identite === identite ? { identite, limite: e.limite + TRANCHE_SUIVANTE } : e))),
    );
  }, [limite, total, identite, planifier]);
  return Math.min(limite, total);
}
