// Une fiche d'un module telle que le magasin la garde : valeurs des champs plus champs de gestion
// (id, op_uuid, version_enregistrement, cree_le, modifie_le, est_exemple, est_formation).
export type Fiche = Readonly<Record<string, unknown>>;

/**
 * Fiche du mode formation : `est_formation` vaut exactement `true`, comme le cœur l'écrit. Une
 * autre valeur (1, "true") vient d'une donnée altérée et ne doit pas faire passer une fiche
 * réelle pour un exercice, ni l'inverse.
 */
export function estFicheFormation(fiche: Fiche): boolean {
  return fiche.est_formation === true;
}
