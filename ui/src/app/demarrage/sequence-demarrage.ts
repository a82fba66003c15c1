// Séquence de démarrage, jouée une fois : poste ou appareil collaborateur, puis, sur le poste,
// comptes, session, structure, état du serveur Wi-Fi et compteurs de l'accueil.
import {
  conclureDetection,
  doitInterrogerServeur,
  type IndicesPage,
  type InfoSecondaire,
} from '@/features/demarrage/domain/detection-secondaire';
import { CLE_SESSION_UID, sessionAuDemarrage, type SessionFenetre } from '@/features/session/domain/session-demarrage';
import { trouverPays } from '@/shared/comptes/pays';
import type { Compte, Structure } from '@/shared/comptes/compte';
import { ETAT_SERVEUR_INITIAL, type CompteursAccueil, type EtatServeurWifi } from '@/shared/donnees/formes';
import type { ReponseInfoWifi } from '@/shared/donnees/info-wifi';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import type { Stockage } from '@/shared/stockage/stockage';

export const MESSAGE_COEUR_INTROUVABLE =
  "Le cœur de l'application est introuvable : ouvrez KORVAN Tavelor depuis sa fenêtre, " +
  "ou depuis l'adresse affichée par « korvan-tavelor --serve ».";

export interface DemarragePoste {
  type: 'poste';
  comptes: Compte[];
  session: SessionFenetre;
  structure: Structure;
  // Contenu initial du numéro WhatsApp de l'écran Équipe : l'indicatif du pays enregistré.
  numeroWhatsappInitial: string;
  etatServeur: EtatServeurWifi;
  compteurs: CompteursAccueil | null;
}

export type ResultatDemarrage =
  | DemarragePoste
  | { type: 'secondaire'; info: InfoSecondaire }
  | { type: 'echec'; message: string };

export interface EntreesDemarrage {
  source: SourceDonnees;
  indices: IndicesPage;
  stockageSession: Stockage;
  interrogerInfoWifi: () => Promise<ReponseInfoWifi>;
}

export function numeroWhatsappInitial(structureEnregistree: boolean, paysCode: string): string {
  return structureEnregistree ? `${trouverPays(paysCode).indicatif} ` : '+242 ';
}

export async function executerDemarrage({ source, indices, stockageSession, interrogerInfoWifi }: EntreesDemarrage): Promise<ResultatDemarrage> {
  if (doitInterrogerServeur(indices)) {
    const info = conclureDetection(indices, await interrogerInfoWifi());
    if (info.estSecondaire) return { type: 'secondaire', info };
  }

  if (!source.present()) return { type: 'echec', message: MESSAGE_COEUR_INTROUVABLE };
  const etat = await source.etatDemarrage();
  if (!etat.ok) return { type: 'echec', message: "Le cœur de l'application n'a pas répondu : " + etat.message };
  const { comptes, structure, structureEnregistree } = etat.valeur;

  const session = sessionAuDemarrage(comptes, etat.valeur.session, stockageSession.lire(CLE_SESSION_UID));
  if (session.verrouille || !session.compte) stockageSession.retirer(CLE_SESSION_UID);
  // Une session que cette fenêtre n'a pas ouverte est fermée côté cœur avant d'afficher quoi
  // que ce soit : les commandes gardées la refusent dès lors.
  if (session.verrouillerCoeur) await source.verrouiller('demarrage');

  let etatServeur: EtatServeurWifi = { ...ETAT_SERVEUR_INITIAL, sessions: [] };
  const serveur = await source.etatServeurWifi();
  if (serveur.ok) etatServeur = serveur.valeur;

  // Verrouillé ou sans compte, le cœur ne donne aucune donnée : les compteurs viendront à
  // l'ouverture de la session.
  const ouverte = session.compte !== null && !session.verrouille;
  const compteurs = ouverte ? await source.compteursAccueil() : null;
  return {
    type: 'poste',
    comptes,
    session,
    structure,
    numeroWhatsappInitial: numeroWhatsappInitial(structureEnregistree, structure.paysCode),
    etatServeur,
    compteurs: compteurs?.ok ? compteurs.valeur : null,
  };
}
