// Choix de la disposition téléphone de l'écran de module.

export interface Fenetre {
  readonly largeur: number;
  readonly hauteur: number;
  // Pointeur grossier (doigt) d'après la requête de média de l'appareil.
  readonly pointeurGrossier: boolean;
}

/**
 * Disposition téléphone : fenêtre de 639 pixels de large au plus, ou pointeur grossier avec une
 * fenêtre d'au plus 500 pixels de haut et 920 de large (téléphone couché). À refaire à chaque
 * redimensionnement et changement d'orientation.
 */
export function estDispositionTelephone({ largeur, hauteur, pointeurGrossier }: Fenetre): boolean {
  return largeur <= 639 || (pointeurGrossier && hauteur <= 500 && largeur <= 920);
}
