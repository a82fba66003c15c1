// Numéro d'exemple au format international du pays de la structure, pour l'invite des champs
// téléphone. Un code de pays inconnu donne celui de la République du Congo, comme la table
// des pays.

const EXEMPLES: Readonly<Record<string, string>> = {
  CM: '+237 6 71 23 45 67',
  CF: '+236 72 12 34 56',
  CG: '+242 06 612 34 56',
  GA: '+241 06 12 34 56',
  TD: '+235 66 12 34 56',
  BJ: '+229 01 97 12 34 56',
  BF: '+226 70 12 34 56',
  CI: '+225 07 12 34 56 78',
  ML: '+223 76 12 34 56',
  NE: '+227 96 12 34 56',
  SN: '+221 77 123 45 67',
  TG: '+228 90 12 34 56',
  CD: '+243 81 234 5678',
};

/** Pays d'une structure qui n'en a pas : République du Congo. */
export const PAYS_PAR_DEFAUT = 'CG';

/** Numéro d'exemple du pays (code de la table des pays), celui du Congo pour un code inconnu. */
export function exempleTelephone(paysCode: string = PAYS_PAR_DEFAUT): string {
  return (Object.hasOwn(EXEMPLES, paysCode) ? EXEMPLES[paysCode] : undefined) ?? (EXEMPLES[PAYS_PAR_DEFAUT] as string);
}
