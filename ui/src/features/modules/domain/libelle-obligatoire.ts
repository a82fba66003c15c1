// Libellé d'un champ obligatoire : l'étoile finale reste collée au dernier mot. Dans une colonne
// étroite, « N° commande / devis * » passait sinon à la ligne avec l'étoile seule.
const ESPACE_INSECABLE = '\u00a0';

export function libelleEtoileLiee(libelle: string): string {
  return libelle.replace(/\s+\*$/, `${ESPACE_INSECABLE}*`);
}
