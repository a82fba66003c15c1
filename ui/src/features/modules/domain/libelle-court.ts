// Libellé court d'un champ pour le formulaire et la fiche : réécritures usuelles (« Numéro »
// → « N° », « Montant total » → « Total »…), puis coupe à la première ponctuation ou aux mots
// qui tiennent en 22 caractères.
//
// Les limites de mot sont celles de \b sans drapeau u : entre [A-Za-z0-9_] et le reste. Une
// forme terminée par une lettre accentuée (calculé, concerné…) ne se reconnaît donc que suivie
// d'une lettre, d'un chiffre ou d'un souligné ; c'est voulu, pour rester égal aux autres
// appareils. Le drapeau i sans u confond bien é et É.

const CODES_DEVISE = 'FCFA|XAF|XOF|CDF|USD|EUR|F CFA';

// Mention de devise entre parenthèses (« (FCFA) », « ( XAF ) »), avec les espaces qui la précèdent.
const DEVISE_ENTRE_PARENTHESES = new RegExp(`\\s*\\(\\s*(?:${CODES_DEVISE})\\s*\\)`, 'gi');

// Dans l'ordre ; « [ée] » écrit qu'un é du modèle accepte aussi e.
const REECRITURES: readonly (readonly [RegExp, string])[] = [
  [new RegExp(`\\s*\\([^()]*(?:${CODES_DEVISE})[^()]*\\)`, 'gi'), ''],
  [/\s*\([^()]*\)/gi, ''],
  [/\bnum[ée]ro d['’]\s*/gi, 'N° '],
  [/\bnum[ée]ro de la\s*/gi, 'N° '],
  [/\bnum[ée]ro du\s*/gi, 'N° '],
  [/\bnum[ée]ro de\s*/gi, 'N° '],
  [/\bnum[ée]ro\s*/gi, 'N° '],
  [/\bdate d['’]expiration(?: de l['’]| de la| du)?\s*/gi, 'Fin '],
  [/\bdate de mise en\s*/gi, 'Date '],
  [/\bdate pr[ée]vue de\s*/gi, 'Date '],
  [/\bmontant total\s*/gi, 'Total '],
  [/\bmontant restant [àa]\s*/gi, 'Reste à '],
  [/\bmontant du\s*/gi, ''],
  [/\bmontant de la\s*/gi, ''],
  [/\bmontant des\s*/gi, ''],
  [/\bquantit[ée] totale\s*/gi, 'Qté '],
  [/\bnombre total de\s*/gi, 'Nb '],
  [/\bnombre de\s*/gi, 'Nb '],
  [/\br[ée]f[ée]rence(?: du| de la| d['’])?\s*/gi, 'Réf. '],
  [/\br[ée]capitulative\s*/gi, ''],
  [/\bd[ée]ductibles admises\b/gi, 'déductibles'],
  [/\br[ée]elle du\s*/gi, ''],
  [/\bcalcul[ée]e?\b/gi, ''],
  [/\bactuellement\s*/gi, ''],
  [/\bconcern[ée](?:e|s|es)?\b/gi, ''],
  [/\bofficiel(?:le)?\b/gi, ''],
  [/\bconstat[ée](?:e|s|es)?\b/gi, ''],
  [/\benregistr[ée](?:e|s|es)?\b/gi, ''],
  [/ {2,}/g, ' '],
];

// Mot final retiré d'un libellé coupé aux mots : il ne mènerait nulle part.
const MOTS_VIDES_FINAUX = new Set(['de', 'du', 'des', 'la', 'le', 'les', "d'", 'd’', "l'", 'l’', 'et', 'ou', 'en', 'à', 'pour']);

/** Libellé sans ses mentions de devise entre parenthèses (« Prix (FCFA) » → « Prix »). */
export function sansMentionDevise(libelle: string): string {
  return libelle.replace(DEVISE_ENTRE_PARENTHESES, '');
}

/** Les 29 réécritures, dans l'ordre, chacune sur toutes ses occurrences, sans tenir compte de la casse. */
export function appliquerReecritures(texte: string): string {
  return REECRITURES.reduce((acc, [motif, remplacement]) => acc.replace(motif, remplacement), texte);
}

function majusculeInitiale(texte: string): string {
  return texte.charAt(0).toUpperCase() + texte.slice(1);
}

// Mots du début tant que le texte gardé tient en 22 caractères ; on prend toujours le mot
// suivant tant que le texte gardé fait moins de 6 caractères.
function couperAuxMots(texte: string): string {
  let garde = '';
  for (const mot of texte.split(/\s+/).filter((m) => m !== '')) {
    const candidat = garde === '' ? mot : `${garde} ${mot}`;
    if (candidat.length > 22 && garde.length >= 6) break;
    garde = candidat;
  }
  const mots = garde.split(' ');
  const dernier = mots.at(-1) ?? '';
  if (mots.length > 1 && MOTS_VIDES_FINAUX.has(dernier.toLowerCase())) mots.pop();
  return mots.join(' ');
}

/**
 * Libellé court d'un libellé complet (déjà rogné) : réécritures, coupe à la première virgule,
 * point-virgule ou deux-points au-delà de 24 caractères, majuscule initiale, coupe aux mots
 * au-delà de 22 caractères (sans mot vide final ; moins de 5 caractères garde le texte non
 * coupé) ; jamais vide : à défaut, le libellé complet sans mention de devise.
 */
export function libelleCourt(libelleComplet: string): string {
  const sansDevise = sansMentionDevise(libelleComplet);
  let texte = appliquerReecritures(sansDevise);
  if (texte.length > 24) texte = texte.replace(/\s*[,;:][\s\S]*$/, '');
  texte = majusculeInitiale(texte.trim());
  if (texte.length > 22) {
    const coupe = couperAuxMots(texte);
    if (coupe.length >= 5) texte = coupe;
  }
  return texte === '' ? sansDevise.trim() : texte;
}
