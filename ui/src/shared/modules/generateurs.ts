// Générateurs de valeurs initiales (« auto » des champs). Le temps est toujours passé par
// l'appelant. Même règle en C++ (core/modules/generateurs.cpp), tenue égale par
// modules/vecteurs-calculs.json.
import type { GenerateurValeur } from '@/shared/modules/types';

// Instant et date locale de l'appareil au moment de la génération.
export interface ContexteGeneration {
  readonly maintenantMs: number;
  // « JJ/MM/AAAA »
  readonly dateLocale: string;
  readonly annee: number;
}

function completer(n: number, chiffres: number): string {
  return String(n).padStart(chiffres, '0');
}

// « <PREFIXE>-<année>-<4 derniers chiffres des millisecondes> », zéros en tête gardés (0000 à
// 9999). Jamais unique : deux instants distants d'un multiple de 10 s donnent le même code.
export function codeNumerotation(prefixe: string, maintenantMs: number, annee: number): string {
  const chiffres = Math.abs(Math.trunc(maintenantMs) % 10000);
  return `${prefixe}-${completer(annee, 4)}-${completer(chiffres, 4)}`;
}

// « JJ/MM/AAAA », jour et mois sur deux chiffres, année sur quatre.
export function formaterDateJJMMAAAA(annee: number, mois: number, jour: number): string {
  return `${completer(jour, 2)}/${completer(mois, 2)}/${completer(annee, 4)}`;
}

// Contexte tiré d'une date JavaScript, dans le fuseau de l'appareil.
export function contexteDepuisDate(maintenant: Date): ContexteGeneration {
  const annee = maintenant.getFullYear();
  return {
    maintenantMs: maintenant.getTime(),
    dateLocale: formaterDateJJMMAAAA(annee, maintenant.getMonth() + 1, maintenant.getDate()),
    annee,
  };
}

export function valeurGeneree(generateur: GenerateurValeur, contexte: ContexteGeneration): string {
  switch (generateur.nom) {
    case 'code_numerotation':
      return codeNumerotation(generateur.prefixe, contexte.maintenantMs, contexte.annee);
    case 'date_du_jour':
      return contexte.dateLocale;
  }
}
