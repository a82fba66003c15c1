// Ajustement d'un titre sur une seule ligne : on réduit la taille, puis l'approche des lettres,
// puis encore la taille, jusqu'à ce que le texte tienne. La mesure est injectée (le DOM en
// vrai, une fonction dans les essais).
export interface MesureTitre {
  // Largeur du texte et largeur disponible, pour une taille (px) et un espacement (em).
  largeurTexte: number;
  largeurElement: number;
}

export interface ParametresAjustement {
  tailleMin: number;
  tailleMax: number;
  espacementMin: number; // en em, négatif
}

export const AJUSTEMENT_TITRE_ENTETE: Readonly<ParametresAjustement> = Object.freeze({
  tailleMin: 10,
  tailleMax: 16.5,
  espacementMin: -0.04,
});

export interface StyleTitre {
  taillePx: number;
  // null : l'espacement de la feuille de style (non forcé).
  espacementEm: number | null;
}

const arrondir = (v: number, decimales: number) => Math.round(v * 10 ** decimales) / 10 ** decimales;

export function ajusterTitre(
  mesurer: (style: StyleTitre) => MesureTitre,
  { tailleMin, tailleMax, espacementMin }: ParametresAjustement,
): StyleTitre {
  let style: StyleTitre = { taillePx: tailleMax, espacementEm: null };
  let mesure = mesurer(style);
  if (mesure.largeurElement < 40) return style;
  const seuilPremierePasse = Math.max(tailleMin, 11.2);
  for (let i = 0; i < 60 && mesure.largeurTexte > mesure.largeurElement + 0.5; i++) {
    const espacement = style.espacementEm ?? 0;
    if (style.taillePx > seuilPremierePasse) {
      style = { ...style, taillePx: arrondir(style.taillePx - 0.4, 2) };
    } else if (espacement > espacementMin) {
      style = { ...style, espacementEm: arrondir(Math.max(espacementMin, espacement - 0.005), 3) };
    } else if (style.taillePx > tailleMin) {
      style = { ...style, taillePx: arrondir(Math.max(tailleMin, style.taillePx - 0.3), 2) };
    } else {
      break;
    }
    mesure = mesurer(style);
  }
  return style;
}
