// Hauteur des champs et écart sous les libellés des formulaires, par compte et par disposition
// (téléphone ou bureau, chacune sa préférence et ses défauts).
import type { Stockage } from '@/shared/stockage/stockage';

export interface ReglagesFormulaire {
  hauteurChampPx: number;
  espacementLibellePx: number;
}

export const REGLAGES_BUREAU: Readonly<ReglagesFormulaire> = Object.freeze({ hauteurChampPx: 44, espacementLibellePx: 8 });
export const REGLAGES_TELEPHONE: Readonly<ReglagesFormulaire> = Object.freeze({ hauteurChampPx: 40, espacementLibellePx: 2 });

export const BORNES_HAUTEUR = [40, 56] as const;
export const BORNES_ESPACEMENT = [2, 16] as const;

export function defautsReglages(telephone: boolean): ReglagesFormulaire {
  return { ...(telephone ? REGLAGES_TELEPHONE : REGLAGES_BUREAU) };
}

export function cleReglages(telephone: boolean): string {
  return telephone ? 'korvan-form-affichage-android' : 'korvan-form-affichage';
}

function borner(valeur: unknown, [min, max]: readonly [number, number], defaut: number): number {
  // Absente, nulle ou illisible : le défaut de la disposition.
  if (typeof valeur !== 'number' || !Number.isFinite(valeur) || valeur === 0) return defaut;
  return Math.min(max, Math.max(min, valeur));
}

export function bornerReglages(reglages: Partial<Record<keyof ReglagesFormulaire, unknown>>, telephone: boolean): ReglagesFormulaire {
  const defauts = defautsReglages(telephone);
  return {
    hauteurChampPx: borner(reglages.hauteurChampPx, BORNES_HAUTEUR, defauts.hauteurChampPx),
    espacementLibellePx: borner(reglages.espacementLibellePx, BORNES_ESPACEMENT, defauts.espacementLibellePx),
  };
}

interface ValeurStockee {
  hauteurChampPx?: unknown;
  espacementLibellePx?: unknown;
  personnaliseParUtilisateur?: unknown;
}

function lireJson(stockage: Stockage, cle: string): ValeurStockee | null {
  const texte = stockage.lire(cle);
  if (texte === null) return null;
  const valeur: unknown = JSON.parse(texte);
  if (typeof valeur !== 'object' || valeur === null || Array.isArray(valeur)) throw new Error('réglages illisibles');
  return valeur as ValeurStockee;
}

function serialiser(reglages: ReglagesFormulaire, personnalise: boolean): string {
  return JSON.stringify({ ...reglages, personnaliseParUtilisateur: personnalise, versionSchema: 2 });
}

function clesEcriture(telephone: boolean, idCompte?: string | null): string[] {
  const cle = cleReglages(telephone);
  return idCompte ? [cle, `${cle}-${idCompte}`] : [cle];
}

export function lireReglagesFormulaire(stockage: Stockage, telephone: boolean, idCompte?: string | null): ReglagesFormulaire {
  try {
    const cle = cleReglages(telephone);
    const stocke = (idCompte ? lireJson(stockage, `${cle}-${idCompte}`) : null) ?? lireJson(stockage, cle);
    if (!stocke) return defautsReglages(telephone);
    const reglages = bornerReglages(stocke, telephone);
    // Anciennes valeurs du bureau recopiées sur téléphone sans choix de l'utilisateur : on
    // passe aux valeurs compactes du téléphone, et on le mémorise.
    if (
      telephone &&
      reglages.hauteurChampPx === REGLAGES_BUREAU.hauteurChampPx &&
      reglages.espacementLibellePx === REGLAGES_BUREAU.espacementLibellePx &&
      stocke.personnaliseParUtilisateur !== true
    ) {
      const compact = defautsReglages(true);
      for (const c of clesEcriture(true, idCompte)) stockage.ecrire(c, serialiser(compact, false));
      return compact;
    }
    return reglages;
  } catch {
    return defautsReglages(telephone);
  }
}

// Écrit sous la clé sans suffixe et, avec un compte, sous la clé du compte, en gardant le
// drapeau « personnalisé » déjà stocké. Rend les valeurs bornées effectivement écrites.
export function ecrireReglagesFormulaire(
  stockage: Stockage,
  telephone: boolean,
  reglages: ReglagesFormulaire,
  idCompte?: string | null,
): ReglagesFormulaire {
  const bornes = bornerReglages(reglages, telephone);
  let personnalise = false;
  try {
    const cle = cleReglages(telephone);
    const stocke = (idCompte ? lireJson(stockage, `${cle}-${idCompte}`) : null) ?? lireJson(stockage, cle);
    personnalise = stocke?.personnaliseParUtilisateur === true;
  } catch {
    personnalise = false;
  }
  for (const c of clesEcriture(telephone, idCompte)) stockage.ecrire(c, serialiser(bornes, personnalise));
  return bornes;
}
