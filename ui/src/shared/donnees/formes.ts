// Formes des réponses du cœur hors comptes (démarrage, accueil, journal, serveur Wi-Fi),
// vérifiées à l'arrivée.
import { fusionnerStructure, lireComptes, lireSessionCoeur, type Compte, type SessionCoeur, type Structure } from '@/shared/comptes/compte';

function estObjet(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

export interface EtatDemarrage {
  initialise: boolean;
  comptes: Compte[];
  structure: Structure;
  structureEnregistree: boolean;
  session: SessionCoeur;
}

export function lireEtatDemarrage(v: unknown): EtatDemarrage | null {
  if (!estObjet(v) || typeof v.initialise !== 'boolean') return null;
  const comptes = lireComptes(v.comptes);
  const session = lireSessionCoeur(v.session);
  if (!comptes || !session) return null;
  return {
    initialise: v.initialise,
    comptes,
    structure: fusionnerStructure(v.structure),
    structureEnregistree: v.structureEnregistree === true,
    session,
  };
}

export interface CreationProprietaire {
  compte: Compte;
  structure: Structure;
  session: SessionCoeur;
}

export function lireCreationProprietaire(v: unknown): CreationProprietaire | null {
  if (!estObjet(v)) return null;
  const comptes = lireComptes([v.compte]);
  const session = lireSessionCoeur(v.session);
  if (!comptes || !comptes[0] || !session) return null;
  return { compte: comptes[0], structure: fusionnerStructure(v.structure), session };
}

// Nombre de fiches par identifiant de module (fiches de formation exclues), plus `total`.
export type CompteursAccueil = Readonly<Record<string, number>>;

export function lireCompteurs(v: unknown): CompteursAccueil | null {
  if (!estObjet(v)) return null;
  const compteurs: Record<string, number> = {};
  for (const [cle, n] of Object.entries(v)) {
    if (typeof n !== 'number' || !Number.isInteger(n) || n < 0) return null;
    compteurs[cle] = n;
  }
  return compteurs;
}

export interface EntreeJournal {
  id: string;
  horodatage: string;
  utilisateur: string;
  action: string;
  cible: string;
  details: string;
  hash_precedent: string;
  hash_courant: string;
}

const CHAMPS_JOURNAL = ['id', 'horodatage', 'utilisateur', 'action', 'cible', 'details', 'hash_precedent', 'hash_courant'] as const;

export function lireEntreesJournal(v: unknown): EntreeJournal[] | null {
  if (!Array.isArray(v)) return null;
  const entrees: EntreeJournal[] = [];
  for (const e of v) {
    if (!estObjet(e) || !CHAMPS_JOURNAL.every((c) => typeof e[c] === 'string')) return null;
    entrees.push(Object.fromEntries(CHAMPS_JOURNAL.map((c) => [c, e[c]])) as unknown as EntreeJournal);
  }
  return entrees;
}

export type VerificationJournal = { intact: true; total: number } | { intact: false; total: number; anomalieIndex: number };

const entierPositif = (n: unknown): n is number => typeof n === 'number' && Number.isInteger(n) && n >= 0;

export function lireVerificationJournal(v: unknown): VerificationJournal | null {
  if (!estObjet(v) || !entierPositif(v.total)) return null;
  if (v.intact === true) return { intact: true, total: v.total };
  if (v.intact === false && entierPositif(v.anomalieIndex)) {
    return { intact: false, total: v.total, anomalieIndex: v.anomalieIndex };
  }
  return null;
}

// Une étape de la vérification par étapes : le bilan jusqu'ici et la reprise, à rendre telle
// quelle au cœur pour continuer (null quand tout est lu).
export interface EtapeVerificationJournal {
  verification: VerificationJournal;
  reprise: Readonly<Record<string, unknown>> | null;
}

export function lireEtapeVerificationJournal(v: unknown): EtapeVerificationJournal | null {
  const verification = lireVerificationJournal(v);
  if (!verification || !estObjet(v) || !(v.reprise === null || estObjet(v.reprise))) return null;
  return { verification, reprise: v.reprise };
}

export interface EtatServeurWifi {
  actif: boolean;
  ip: string;
  port: number;
  url_base: string;
  sessions: unknown[];
  revision: number;
  // Écritures venues du réseau depuis le démarrage du poste : quand il bouge, les listes se relisent.
  changements: number;
  // Échec du dernier cycle d'échange (poussée ou écriture), en français ; vide s'il a abouti.
  erreur_echange: string;
}

export const ETAT_SERVEUR_INITIAL: Readonly<EtatServeurWifi> = Object.freeze({
  actif: false,
  ip: '127.0.0.1',
  port: 47820,
  url_base: '',
  sessions: [],
  revision: 0,
  changements: 0,
  erreur_echange: '',
});

// La commande rend l'état du serveur en texte JSON ; les membres illisibles prennent l'état
// initial.
// Réponse du cœur rendue en texte JSON (commandes du serveur du réseau local) : la valeur lue,
// ou undefined si le texte n'est pas du JSON ; toute autre valeur est rendue telle quelle.
export function valeurDepuisTexteJson(v: unknown): unknown {
  if (typeof v !== 'string') return v;
  try {
    return JSON.parse(v) as unknown;
  } catch {
    return undefined;
  }
}

export function lireEtatServeurWifi(v: unknown): EtatServeurWifi | null {
  const objet = valeurDepuisTexteJson(v);
  if (!estObjet(objet)) return null;
  const i = ETAT_SERVEUR_INITIAL;
  return {
    actif: typeof objet.actif === 'boolean' ? objet.actif : i.actif,
    ip: typeof objet.ip === 'string' ? objet.ip : i.ip,
    port: typeof objet.port === 'number' ? objet.port : i.port,
    url_base: typeof objet.url_base === 'string' ? objet.url_base : i.url_base,
    sessions: Array.isArray(objet.sessions) ? objet.sessions : [],
    revision: typeof objet.revision === 'number' ? objet.revision : i.revision,
    changements: typeof objet.changements === 'number' ? objet.changements : i.changements,
    erreur_echange: typeof objet.erreur_echange === 'string' ? objet.erreur_echange : i.erreur_echange,
  };
}
