// Montant écrit en toutes lettres, en numération française (orthographe traditionnelle : trait
// d'union entre dizaines et unités sous cent, « et » devant un et onze), pour la phrase
// d'arrêté des fiches de commande et des reçus de caisse.
import { grouperChiffres } from '@/shared/modules/montant';

const UNITES = [
  'zéro', 'un', 'deux', 'trois', 'quatre', 'cinq', 'six', 'sept', 'huit', 'neuf',
  'dix', 'onze', 'douze', 'treize', 'quatorze', 'quinze', 'seize', 'dix-sept', 'dix-huit', 'dix-neuf',
];
const DIZAINES = ['', '', 'vingt', 'trente', 'quarante', 'cinquante', 'soixante'];

// 0 < n < 100. `final` : rien ne suit (quatre-vingts prend alors son s).
function moinsDeCent(n: number, final: boolean): string {
  if (n < 20) return UNITES[n] as string;
  const d = Math.floor(n / 10);
  const u = n % 10;
  if (d < 7) {
    const base = DIZAINES[d] as string;
    if (u === 0) return base;
    return u === 1 ? `${base} et un` : `${base}-${UNITES[u] as string}`;
  }
  if (d === 7) return n === 71 ? 'soixante et onze' : `soixante-${UNITES[n - 60] as string}`;
  // 80 à 99 : jamais « et ».
  const reste = n - 80;
  if (reste === 0) return final ? 'quatre-vingts' : 'quatre-vingt';
  return `quatre-vingt-${UNITES[reste] as string}`;
}

// 0 < n < 1000. `final` : le groupe termine le nombre ou précède un nom (million, milliard),
// seuls cas où cents et quatre-vingts gardent leur s ; devant « mille », adjectif, ils le perdent.
function moinsDeMille(n: number, final: boolean): string {
  const c = Math.floor(n / 100);
  const r = n % 100;
  const mots: string[] = [];
  if (c === 1) mots.push('cent');
  else if (c > 1) mots.push(`${UNITES[c] as string} ${r === 0 && final ? 'cents' : 'cent'}`);
  if (r > 0) mots.push(moinsDeCent(r, final));
  return mots.join(' ');
}

const ECHELLES: readonly [number, string, string][] = [
  [1_000_000_000, 'milliard', 'milliards'],
  [1_000_000, 'million', 'millions'],
];

function enLettresPositif(n: number): string {
  const mots: string[] = [];
  let reste = n;
  for (const [valeur, un, plusieurs] of ECHELLES) {
    const q = Math.floor(reste / valeur);
    reste -= q * valeur;
    if (q === 0) continue;
    // Au-delà de 999 milliards, le compte des milliards s'écrit lui-même en lettres.
    mots.push(`${q >= 1000 ? enLettresPositif(q) : moinsDeMille(q, true)} ${q === 1 ? un : plusieurs}`);
  }
  const milliers = Math.floor(reste / 1000);
  const unites = reste % 1000;
  if (milliers === 1) mots.push('mille');
  else if (milliers > 1) mots.push(`${moinsDeMille(milliers, false)} mille`);
  if (unites > 0) mots.push(moinsDeMille(unites, true));
  return mots.join(' ');
}

/** Entier en lettres ; la valeur est arrondie à l'entier, « moins » devant un négatif. */
export function nombreEnLettres(valeur: number): string {
  const n = Math.round(Number.isFinite(valeur) ? valeur : 0);
  if (n === 0) return 'zéro';
  const absolu = Math.min(Math.abs(n), Number.MAX_SAFE_INTEGER);
  return `${n < 0 ? 'moins ' : ''}${enLettresPositif(absolu)}`;
}

/** Nom de la monnaie écrit en lettres, au singulier et au pluriel, d'après la devise de la structure. */
export function nomMonnaie(devise: string): { singulier: string; pluriel: string } {
  const d = devise.trim().toUpperCase();
  if (d === 'CDF') return { singulier: 'franc congolais', pluriel: 'francs congolais' };
  if (d === 'FCFA' || d === 'XAF' || d === 'XOF' || d === '') return { singulier: 'franc CFA', pluriel: 'francs CFA' };
  return { singulier: devise.trim(), pluriel: devise.trim() };
}

/**
 * « Arrêté le présent document à la somme de deux cent quarante mille (240 000) francs CFA. » :
 * zéro et un au singulier ; « de » après un compte rond de millions ou de milliards
 * (un million de francs).
 */
export function phraseArrete(montant: number, devise: string): string {
  const n = Math.round(Number.isFinite(montant) ? montant : 0);
  const lettres = nombreEnLettres(n);
  const monnaie = nomMonnaie(devise);
  const chiffres = `${n < 0 ? '-' : ''}${grouperChiffres(String(Math.abs(n)))}`;
  const nom = Math.abs(n) <= 1 ? monnaie.singulier : monnaie.pluriel;
  const de = /(million|milliard)s?$/.test(lettres) && /^[a-z]/i.test(nom) ? (/^[aeiouyéh]/i.test(nom) ? "d'" : 'de ') : '';
  return `Arrêté le présent document à la somme de ${lettres} (${chiffres}) ${de}${nom}.`;
}
