// Largeur d'un texte sur une ligne, mesurée par le moteur de rendu lui-même (canevas hors écran,
// mêmes polices que la page) : une colonne étroite peut alors être juste assez large pour ses
// codes, dates et montants, sans marge de sécurité qui ferait défiler le tableau pour rien.

export interface Police {
  // Taille en rem (la taille de base est lue sur la page).
  readonly tailleRem: number;
  readonly graisse: number;
}

/** Largeur en pixels d'un texte tenu sur une ligne, dans une police de la page. */
export type MesureurTexte = (texte: string, police: Police) => number;

let contexte: OffscreenCanvasRenderingContext2D | null | undefined;

function contexteMesure(): OffscreenCanvasRenderingContext2D | null {
  if (contexte === undefined) {
    // Sans canevas (environnement d'essai sans moteur de rendu), pas de mesure exacte.
    contexte = typeof OffscreenCanvas === 'undefined' || typeof document === 'undefined' ? null : new OffscreenCanvas(1, 1).getContext('2d');
  }
  return contexte;
}

/**
 * Mesureur exact pour la page telle qu'elle est maintenant (taille de base et famille lues une
 * fois), ou null quand le navigateur ne sait pas mesurer : l'appelant estime alors.
 */
export function creerMesureur(): MesureurTexte | null {
  const ctx = contexteMesure();
  if (!ctx) return null;
  const taillePx = parseFloat(getComputedStyle(document.documentElement).fontSize) || 16;
  const famille = getComputedStyle(document.body ?? document.documentElement).fontFamily || 'sans-serif';
  let policeCourante = '';
  return (texte, police) => {
    const p = `${police.graisse} ${police.tailleRem * taillePx}px ${famille}`;
    if (p !== policeCourante) {
      ctx.font = p;
      policeCourante = p;
    }
    return ctx.measureText(texte).width;
  };
}
