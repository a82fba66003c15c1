// Session au démarrage du poste : le cœur garde la session tant que le programme tourne, la
// fenêtre garde « korvan-session-uid » tant qu'elle vit. Un rechargement dans la même fenêtre
// retrouve les deux et ne redemande pas le PIN ; une autre fenêtre n'a pas la clé et le demande.
import type { Compte, SessionCoeur } from '@/shared/comptes/compte';

export const CLE_SESSION_UID = 'korvan-session-uid';

export const RAISON_DEMARRAGE = 'Saisissez votre code PIN à 6 chiffres pour accéder à vos données locales.';

export interface SessionFenetre {
  compte: Compte | null;
  verrouille: boolean;
  raison: string;
  // Le cœur tient une session ouverte que cette fenêtre ne peut pas reprendre : il faut la
  // verrouiller avant de montrer l'écran de déverrouillage.
  verrouillerCoeur: boolean;
}

export function sessionAuDemarrage(comptes: readonly Compte[], session: SessionCoeur, uidStocke: string | null): SessionFenetre {
  if (comptes.length === 0) return { compte: null, verrouille: false, raison: '', verrouillerCoeur: false };
  const courant = (session.compte && comptes.find((c) => c.id === session.compte?.id)) ?? comptes[0]!;
  if (!session.verrouille && session.compte && uidStocke === courant.id && courant.actif) {
    return { compte: courant, verrouille: false, raison: '', verrouillerCoeur: false };
  }
  if (!session.verrouille) return { compte: courant, verrouille: true, raison: RAISON_DEMARRAGE, verrouillerCoeur: true };
  return { compte: courant, verrouille: true, raison: session.raison, verrouillerCoeur: false };
}
