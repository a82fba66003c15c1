// La demande de document A4 que l'interface assemble et que le cœur rend en PDF (commande du
// pont, route du réseau local), que l'aperçu et la page d'impression dessinent. Les noms des
// membres sont ceux que le moteur de rendu C++ lit : n'en changer aucun.

export type Orientation = 'portrait' | 'landscape';
export type AlignementHorizontal = 'left' | 'center' | 'right';
export type AlignementVertical = 'top' | 'middle' | 'bottom';
export type Densite = 'compact' | 'normal' | 'confort';

/** Alignement effectif d'une cellule : les trois membres toujours présents. */
export interface AlignementEffectif {
  h: AlignementHorizontal;
  v: AlignementVertical;
  pad: Densite;
}

/** Ce que le document prend de la `Structure` : l'en-tête, la signature et les images. */
export interface StructureDocument {
  nomOrganisme: string;
  niveaux: string[];
  mentionsDroite: string;
  afficherLogo: boolean;
  logoDataUrl?: string;
  villeSignature: string;
  signataireTitre: string;
  signataireNom: string;
  signataireFonction: string;
  apposerSignature: boolean;
  signatureDataUrl?: string;
  apposerCachet: boolean;
  cachetDataUrl?: string;
}

export interface DemandeDocumentA4 {
  titre: string;
  // Imprimée « Réf. : … » quand elle n'est pas vide.
  reference?: string;
  // JJ/MM/AAAA.
  dateDocument: string;
  structure: StructureDocument;
  entetes: string[];
  lignes: string[][];
  ligneTotaux?: string[];
  alignements?: AlignementHorizontal[];
  alignementsEntetes?: AlignementEffectif[];
  alignementsCellules?: AlignementEffectif[][];
  densiteTableau?: Densite;
  // Pourcentages (« 34% ») ; pris seulement avec une entrée par en-tête.
  largeursColonnes?: string[];
  signable: boolean;
  orientation: Orientation;
  // Rangées du corps par page, dans l'ordre : l'aperçu, l'impression et le PDF coupent là.
  rangeesParPage?: number[];
  // Hauteur minimale d'une rangée du corps, en points (fiche vierge : de quoi écrire à la main).
  hauteurMinRangeePt?: number;
  // Paragraphe imprimé sous le tableau (somme arrêtée en toutes lettres).
  mentionFinale?: string;
}

/** Fiche (une seule fiche) ou liste : la sorte d'un document de module. */
export type SorteDocumentModule = 'fiche' | 'liste';
