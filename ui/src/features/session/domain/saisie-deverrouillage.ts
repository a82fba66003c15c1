// Écran de déverrouillage : comptes proposés, état du PIN et contrôles faits avant de demander
// la vérification au cœur (qui refait les mêmes).
import type { Compte } from '@/shared/comptes/compte';
import { identifiantCorrespond, normaliserIdentifiant } from '@/shared/comptes/identifiant';
import { echoue, reussi, type Resultat } from '@/shared/resultat';

export const MESSAGES_DEVERROUILLAGE = {
  identifiantVide: 'Sélectionnez ou saisissez votre identifiant.',
  pinInvalide: 'Saisissez votre code PIN personnel à 6 chiffres.',
  introuvable: 'Identifiant introuvable sur cet appareil.',
  revoque: 'Ce compte a été révoqué par le Propriétaire.',
  pinIncorrect: 'Code PIN incorrect. Veuillez réessayer.',
} as const;

export const RAISON_PAR_DEFAUT = 'Session verrouillée — Déverrouillage local par PIN';

// Chiffres ASCII seulement, six au plus.
export function filtrerPin(saisie: string): string {
  return saisie.replace(/[^0-9]/g, '').slice(0, 6);
}

export function estPinComplet(pin: string): boolean {
  return /^[0-9]{6}$/.test(pin);
}

export function comptesProposes(comptes: readonly Compte[]): { actifs: Compte[]; identifiantInitial: string } {
  const actifs = comptes.filter((c) => c.actif);
  return { actifs, identifiantInitial: actifs[0]?.identifiant ?? comptes[0]?.identifiant ?? '' };
}

export function statutPin(nombreChiffres: number, verification: boolean): string {
  if (verification) return 'Vérification sécurisée…';
  if (nombreChiffres <= 0) return 'Saisissez vos 6 chiffres';
  if (nombreChiffres >= 6) return 'PIN complet — prêt à déverrouiller';
  return `${nombreChiffres} / 6 chiffres saisis`;
}

// L'identifiant normalisé à envoyer au cœur, ou le message à montrer.
export function controlerDeverrouillage(identifiant: string, pin: string, comptes: readonly Compte[]): Resultat<string> {
  const id = normaliserIdentifiant(identifiant);
  if (id === '') return echoue(MESSAGES_DEVERROUILLAGE.identifiantVide);
  if (!estPinComplet(pin)) return echoue(MESSAGES_DEVERROUILLAGE.pinInvalide);
  const compte = comptes.find((c) => identifiantCorrespond(c.identifiant, id));
  if (!compte) return echoue(MESSAGES_DEVERROUILLAGE.introuvable);
  if (!compte.actif) return echoue(MESSAGES_DEVERROUILLAGE.revoque);
  return reussi(id);
}
