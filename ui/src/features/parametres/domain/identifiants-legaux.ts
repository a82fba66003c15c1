// Vérification des identifiants légaux saisis dans les paramètres : vides permis ; sinon des
// caractères et une longueur plausibles (le NIU est fait de lettres et de chiffres, le RCCM
// s'écrit avec des séparateurs, par exemple CG-BZV-01-2020-B12-00123).

export const MESSAGE_NIU_INVALIDE = 'NIU invalide : lettres et chiffres seulement (espaces permis), de 5 à 20 caractères.';
export const MESSAGE_RCCM_INVALIDE =
  'RCCM invalide : lettres, chiffres, espaces, « / », « - » ou « . », de 5 à 40 caractères, dont au moins un chiffre.';

export function verifierNiu(brut: string): string | null {
  const t = brut.trim();
  if (t === '') return null;
  const compact = t.replace(/ /g, '');
  return /^[A-Za-z0-9]{5,20}$/.test(compact) ? null : MESSAGE_NIU_INVALIDE;
}

export function verifierRccm(brut: string): string | null {
  const t = brut.trim();
  if (t === '') return null;
  return /^[A-Za-z0-9 /.-]{5,40}$/.test(t) && /\d/.test(t) ? null : MESSAGE_RCCM_INVALIDE;
}
