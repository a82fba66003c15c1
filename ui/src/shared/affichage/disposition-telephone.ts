// Disposition téléphone : fenêtre étroite, ou petit écran tactile couché.
export interface MesuresFenetre {
  largeurInterieure?: number;
  largeurClient?: number;
  hauteurInterieure?: number;
  hauteurClient?: number;
  pointeurGrossier: boolean;
}

export const LARGEUR_MAX_TELEPHONE = 639;

export function estDispositionTelephone(m: MesuresFenetre): boolean {
  // Une mesure absente ou nulle passe à la suivante.
  const largeur = m.largeurInterieure || m.largeurClient || 1024;
  const hauteur = m.hauteurInterieure || m.hauteurClient || 800;
  if (largeur <= LARGEUR_MAX_TELEPHONE) return true;
  return m.pointeurGrossier && hauteur <= 500 && largeur <= 920;
}
