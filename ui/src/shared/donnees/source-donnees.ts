// La seule couche d'accès aux données que voient les écrans : sur le poste, elle parle au cœur
// par le pont ; un appareil collaborateur en donnera une autre réalisation (API du réseau local).
// Chaque réponse est vérifiée ; un échec revient en valeur portant le message français.
import { lireComptes, lireSessionCoeur, fusionnerStructure, type Compte, type SessionCoeur, type Structure } from '@/shared/comptes/compte';
import {
  lireCompteurs,
  lireCreationProprietaire,
  lireEntreesJournal,
  lireEtatDemarrage,
  lireEtatServeurWifi,
  lireVerificationJournal,
  type CompteursAccueil,
  type CreationProprietaire,
  type EntreeJournal,
  type EtatDemarrage,
  type EtatServeurWifi,
  type VerificationJournal,
} from '@/shared/donnees/formes';
import type { ArgumentsCommande, Pont, ReponsePont } from '@/shared/pont/pont';

// « demarrage » : la fenêtre trouve ouverte une session qu'elle n'a pas ouverte.
export type MotifVerrouillage = 'manuel' | 'inactivite' | 'arriere_plan' | 'demarrage';

// Valeurs brutes des champs de l'assistant : le cœur rogne et applique les défauts.
export interface SaisieProprietaire {
  identifiant: string;
  pin: string;
  paysCode: string;
  nomOrganisme: string;
  villeSignature: string;
  signataireNom: string;
  signataireFonction: string;
}

export interface SourceDonnees {
  // Le pont (ou l'API réseau) est joignable.
  present(): boolean;
  etatDemarrage(): Promise<ReponsePont<EtatDemarrage>>;
  listeComptes(): Promise<ReponsePont<Compte[]>>;
  creerProprietaire(saisie: SaisieProprietaire): Promise<ReponsePont<CreationProprietaire>>;
  deverrouiller(identifiant: string, pin: string): Promise<ReponsePont<SessionCoeur>>;
  verrouiller(motif: MotifVerrouillage): Promise<ReponsePont<SessionCoeur>>;
  enregistrerStructure(structure: Structure): Promise<ReponsePont<Structure>>;
  compteursAccueil(): Promise<ReponsePont<CompteursAccueil>>;
  genererExemples(): Promise<ReponsePont<number>>;
  lireJournalRecent(): Promise<ReponsePont<EntreeJournal[]>>;
  verifierJournal(): Promise<ReponsePont<VerificationJournal>>;
  etatServeurWifi(): Promise<ReponsePont<EtatServeurWifi>>;
}

export function messageReponseInattendue(commande: string): string {
  return `Réponse inattendue du cœur de l'application à « ${commande} ».`;
}

export function creerSourcePont(pont: Pont): SourceDonnees {
  async function appeler<T>(
    commande: string,
    args: ArgumentsCommande,
    lire: (v: unknown) => T | null,
  ): Promise<ReponsePont<T>> {
    const reponse = await pont.appeler(commande, args);
    if (!reponse.ok) return reponse;
    const valeur = lire(reponse.resultat);
    return valeur === null ? { ok: false, erreur: messageReponseInattendue(commande) } : { ok: true, resultat: valeur };
  }

  const nombreCree = (v: unknown): number | null =>
    typeof v === 'object' && v !== null && typeof (v as { nb?: unknown }).nb === 'number' ? (v as { nb: number }).nb : null;
  const structureEnregistree = (v: unknown): Structure | null =>
    typeof v === 'object' && v !== null && 'structure' in v ? fusionnerStructure((v as { structure: unknown }).structure) : null;

  return {
    present: () => pont.present(),
    etatDemarrage: () => appeler('etat_demarrage', {}, lireEtatDemarrage),
    listeComptes: () => appeler('liste_comptes', {}, lireComptes),
    creerProprietaire: (saisie) => appeler('creer_proprietaire', { ...saisie }, lireCreationProprietaire),
    deverrouiller: (identifiant, pin) => appeler('deverrouiller', { identifiant, pin }, lireSessionCoeur),
    verrouiller: (motif) => appeler('verrouiller', { motif }, lireSessionCoeur),
    enregistrerStructure: (structure) => appeler('enregistrer_structure', { structure }, structureEnregistree),
    compteursAccueil: () => appeler('compteurs_accueil', {}, lireCompteurs),
    genererExemples: () => appeler('generer_exemples', {}, nombreCree),
    lireJournalRecent: () => appeler('lire_journal_recent', {}, lireEntreesJournal),
    verifierJournal: () => appeler('verifier_journal', {}, lireVerificationJournal),
    etatServeurWifi: () => appeler('etat_serveur_wifi', {}, lireEtatServeurWifi),
  };
}
