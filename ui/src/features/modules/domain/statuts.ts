// Couleur du badge d'un statut, d'après des fragments de son texte en minuscules ; le premier
// groupe qui correspond décide, bleu à défaut.

export type ClasseStatut = 'vert' | 'orange' | 'rouge' | 'gris' | 'aucune';

export interface CouleurStatut {
  readonly classe: ClasseStatut;
  readonly couleur: string;
}

const GROUPES: readonly (readonly [ClasseStatut, string, readonly string[]])[] = [
  ['vert', '#15803D', ['pay', 'valid', 'term', 'actif', 'service', 'confirm']],
  ['orange', '#B45309', ['attent', 'cours', 'bas', 'planif', 'garage', 'suivi']],
  ['rouge', '#DC2626', ['annul', 'rejet', 'retard', 'suspend']],
  ['gris', '#6B7280', ['archiv']],
];

/** Badge d'un statut sans fragment reconnu : bleu. */
export const COULEUR_STATUT_PAR_DEFAUT: CouleurStatut = { classe: 'aucune', couleur: '#2563EB' };

/** Classe et couleur du badge d'un statut. */
export function couleurStatut(statut: string): CouleurStatut {
  const texte = statut.toLowerCase();
  for (const [classe, couleur, fragments] of GROUPES) {
    if (fragments.some((f) => texte.includes(f))) return { classe, couleur };
  }
  return COULEUR_STATUT_PAR_DEFAUT;
}
