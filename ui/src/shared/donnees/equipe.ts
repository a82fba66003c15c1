// Réponses du cœur aux commandes de l'équipe (collaborateurs, invitations, code QR), vérifiées
// à l'arrivée : une réponse d'une autre forme est refusée plutôt que prise pour bonne.
import { lireCompte, type Compte } from '@/shared/comptes/compte';

export type RoleCollaborateur = 'gestionnaire' | 'operateur' | 'lecteur';

// Valeurs brutes du formulaire : le cœur rogne, met l'identifiant en minuscules et vérifie.
export interface SaisieCollaborateur {
  nomComplet: string;
  identifiant: string;
  motDePasse: string;
  pin: string;
  role: RoleCollaborateur;
  telephoneWhatsapp: string;
}

export interface InvitationEquipe {
  code: string;
  collaborateur_id: string;
  identifiant: string;
  nom_complet: string;
  telephone_whatsapp: string;
  lien_local: string;
  cree_le: string;
  expire_le: string;
  expire_le_ms: number | null;
  statut: string;
}

// Vue publique d'un compte avec ce que montre l'écran Équipe.
export interface CompteEquipe extends Compte {
  premier_acces: boolean;
  telephone_whatsapp: string;
}

export interface ReponseEquipe {
  compte: CompteEquipe | null;
  invitation: InvitationEquipe | null;
  message: string;
}

function estObjet(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

const texteOuVide = (v: unknown): string => (typeof v === 'string' ? v : '');

export function lireInvitation(v: unknown): InvitationEquipe | null {
  if (!estObjet(v)) return null;
  const { code, lien_local } = v;
  if (typeof code !== 'string' || !/^\d{6}$/.test(code) || typeof lien_local !== 'string') return null;
  return {
    code,
    collaborateur_id: texteOuVide(v.collaborateur_id),
    identifiant: texteOuVide(v.identifiant),
    nom_complet: texteOuVide(v.nom_complet),
    telephone_whatsapp: texteOuVide(v.telephone_whatsapp),
    lien_local,
    cree_le: texteOuVide(v.cree_le),
    expire_le: texteOuVide(v.expire_le),
    expire_le_ms: typeof v.expire_le_ms === 'number' && Number.isFinite(v.expire_le_ms) ? v.expire_le_ms : null,
    statut: texteOuVide(v.statut),
  };
}

export function lireInvitations(v: unknown): InvitationEquipe[] | null {
  if (!Array.isArray(v)) return null;
  const lues = v.map(lireInvitation);
  return lues.every((i): i is InvitationEquipe => i !== null) ? lues : null;
}

export function lireCompteEquipe(v: unknown): CompteEquipe | null {
  const compte = lireCompte(v);
  if (compte === null || !estObjet(v)) return null;
  // Seul un true explicite laisse le premier accès en attente.
  return { ...compte, premier_acces: v.premier_acces === true, telephone_whatsapp: texteOuVide(v.telephone_whatsapp) };
}

export function lireComptesEquipe(v: unknown): CompteEquipe[] | null {
  if (!Array.isArray(v)) return null;
  const lus = v.map(lireCompteEquipe);
  return lus.every((c): c is CompteEquipe => c !== null) ? lus : null;
}

// { compte, invitation, message } : compte et invitation peuvent être null, pas autre chose.
export function lireReponseEquipe(v: unknown): ReponseEquipe | null {
  if (!estObjet(v) || typeof v.message !== 'string') return null;
  const compte = v.compte === null || v.compte === undefined ? null : lireCompteEquipe(v.compte);
  const invitation = v.invitation === null || v.invitation === undefined ? null : lireInvitation(v.invitation);
  if ((compte === null && v.compte != null) || (invitation === null && v.invitation != null)) return null;
  return { compte, invitation, message: v.message };
}

// L'image ne peut être qu'une adresse data SVG : rien d'autre n'entre dans l'attribut src.
export const PREFIXE_QR_SVG = 'data:image/svg+xml';

export function lireQrSvg(v: unknown): string | null {
  return estObjet(v) && typeof v.svg === 'string' && v.svg.startsWith(PREFIXE_QR_SVG) ? v.svg : null;
}
