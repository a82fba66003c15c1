// Présentation du journal d'audit : horodatage à la seconde, empreinte abrégée, résultat de la
// vérification de la chaîne.
import type { VerificationJournal } from '@/shared/donnees/formes';

export function horodatageAffiche(horodatage: string): string {
  return horodatage.replace('T', ' ').slice(0, 19);
}

export function empreinteAbregee(hash: string): string {
  return hash.slice(0, 12);
}

export function messageVerification(v: VerificationJournal): string {
  return v.intact ? `Chaîne SHA-256 intacte (${v.total} entrées).` : `Anomalie détectée à l'index ${v.anomalieIndex}.`;
}

/** Ligne de progression d'une vérification en cours. */
export function progressionVerification(verifiees: number): string {
  return verifiees === 0 ? 'Vérification de la chaîne en cours…' : `Vérification de la chaîne en cours : ${verifiees} entrées vérifiées…`;
}
