// La seule couche d'accès aux données que voient les écrans : sur le poste, elle parle au cœur
// par le pont ; un appareil collaborateur en donnera une autre réalisation (API du réseau local).
// Chaque réponse est vérifiée ; un échec revient en `Resultat` portant le message français du cœur.
import { lireCompte, lireComptes, lireSessionCoeur, fusionnerStructure, type Compte, type SessionCoeur, type Structure } from '@/shared/comptes/compte';
import {
  lireCompteurs,
  lireCreationProprietaire,
  lireEntreesJournal,
  lireEtatDemarrage,
  lireEtatServeurWifi,
  valeurDepuisTexteJson,
  lireEtapeVerificationJournal,
  type CompteursAccueil,
  type CreationProprietaire,
  type EntreeJournal,
  type EtatDemarrage,
  type EtatServeurWifi,
  type VerificationJournal,
} from '@/shared/donnees/formes';
import type { Fiche } from '@/shared/donnees/fiche';
import {
  lireComptesEquipe,
  lireInvitations,
  lireQrSvg,
  lireReponseEquipe,
  type CompteEquipe,
  type InvitationEquipe,
  type ReponseEquipe,
  type SaisieCollaborateur,
} from '@/shared/donnees/equipe';
import { lireResultatRestauration, type ResultatRestauration } from '@/shared/donnees/sauvegarde';
import {
  lireApercuInstallation,
  lireCopiesTrouvees,
  lireEtatCopies,
  lireRestaurationLancee,
  type ApercuInstallation,
  type CopieTrouvee,
  type EtatCopies,
} from '@/shared/donnees/copies';
import {
  lireBilanImportSync,
  lireConflit,
  lireConflits,
  lireIssueResolutionSync,
  type BilanImportSync,
  type ChoixConflit,
  type ConflitSync,
  type IssueResolutionSync,
} from '@/shared/donnees/synchronisation';
import { lireListePays, type Pays } from '@/shared/comptes/pays';
import type { ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import { lireReponseFichierEcrit } from '@/shared/fichiers/reponse-fichier-ecrit';
import type { ArgumentsCommande, Pont } from '@/shared/pont/pont';
import { echoue, reussi, type Resultat } from '@/shared/resultat';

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

// Nombre d'entrées au plus d'une écriture par lots (une transaction du magasin).
export const TAILLE_MAX_LOT = 1000;

// Fiches par page de lecture d'une table : une table de 50 000 fiches arrive en pages de ~3 Mo,
// chacune lue sans tâche longue, au lieu d'une réponse de 35 Mo.
export const TAILLE_PAGE_LECTURE = 4000;

// Entrées du journal vérifiées par étape (~1 s) : un journal d'un million d'entrées montre sa
// progression dix fois.
export const ETAPE_VERIFICATION_JOURNAL = 100_000;

// Lecture d'une table qui peut n'avoir pas changé depuis la lecture précédente.
export type LectureTable = { inchangee: true } | { inchangee: false; fiches: Fiche[]; revision: string };

// Aperçu de la liste d'un module à son ouverture, calculé par le cœur sur toute la table :
// compte, exemples seuls, valeurs des cartes (ordre du module), premières fiches dans l'ordre
// du tri. Montré le temps que la table entière arrive.
export interface ApercuListe {
  total: number;
  exemples: boolean;
  indicateurs: number[];
  fiches: Fiche[];
}

// Fiches d'un aperçu de liste : quelques écrans.
export const LIGNES_APERCU = 100;

// Les fiches des modules : la vue étroite que reçoit l'écran de module. Le poste la réalise sur
// le cœur ; l'appareil d'un collaborateur sur les tables reçues du poste et sa file d'attente.
// Un échec peut porter sa cause : « conflit » (à arbitrer dans la boîte des conflits),
// « horsLigne » (écriture mise en attente, à montrer comme telle), « revoque » (session finie).
export interface AccesFiches {
  // Fiches de la table, celles du mode formation seules en formation.
  lireTable(table: string, formation: boolean): Promise<Resultat<Fiche[]>>;
  // La même lecture, sauf si la table est encore à la révision `revision` (celle d'une lecture
  // précédente) : rien n'est alors relu. Absente d'une source sans révisions.
  lireTableSiChangee?(table: string, formation: boolean, revision: string | null): Promise<Resultat<LectureTable>>;
  // Aperçu de la liste, trié par une colonne numérique ou de date (ou sans tri) ; absent d'une
  // source qui tient ses tables en mémoire.
  apercuListe?(table: string, formation: boolean, tri: { colonne: string; sens: 'asc' | 'desc' }, limite: number): Promise<Resultat<ApercuListe>>;
  // Fiche sans `id` : création ; avec `id` : modification de la version `versionBase` lue à
  // l'ouverture du formulaire (un magasin distant s'en sert pour voir un conflit). Rend la
  // fiche stockée.
  enregistrerFiche(
    table: string,
    fiche: Readonly<Record<string, unknown>>,
    formation: boolean,
    versionBase?: number | null,
  ): Promise<Resultat<Fiche>>;
  // Jusqu'à TAILLE_MAX_LOT créations en une transaction : un résultat par entrée, dans l'ordre ;
  // une entrée refusée n'empêche pas les autres. L'échec global n'écrit rien.
  enregistrerFiches(
    table: string,
    fiches: readonly Readonly<Record<string, unknown>>[],
    formation: boolean,
  ): Promise<Resultat<Resultat<Fiche>[]>>;
  // Le magasin écrit-il vraiment par lots (une transaction) ? Absente : oui. Un magasin qui
  // soumet ses changements un à un le dit, et l'import écrit alors fiche par fiche.
  ecritParLots?(formation: boolean): boolean;
  // Rend le nombre de fiches supprimées. `formation` : celles du mode formation (le cœur les
  // reconnaît à leur id ; un appareil les garde ailleurs que les fiches réelles).
  supprimerFiches(table: string, ids: readonly string[], formation?: boolean): Promise<Resultat<number>>;
  // Appelle le rappel quand les tables ont changé hors des écritures de l'écran ; rend la
  // désinscription. Absente d'un magasin qui ne change que par l'écran.
  observerTables?(rappel: () => void): () => void;
}

export interface SourceDonnees extends AccesFiches {
  // Le pont (ou l'API réseau) est joignable.
  present(): boolean;
  etatDemarrage(): Promise<Resultat<EtatDemarrage>>;
  listeComptes(): Promise<Resultat<Compte[]>>;
  creerProprietaire(saisie: SaisieProprietaire): Promise<Resultat<CreationProprietaire>>;
  deverrouiller(identifiant: string, pin: string): Promise<Resultat<SessionCoeur>>;
  verrouiller(motif: MotifVerrouillage): Promise<Resultat<SessionCoeur>>;
  enregistrerStructure(structure: Structure): Promise<Resultat<Structure>>;
  // Nom complet du compte de la session (rogné par le cœur, journalisé) : rend le compte stocké.
  changerNomComplet(nomComplet: string): Promise<Resultat<Compte>>;
  compteursAccueil(): Promise<Resultat<CompteursAccueil>>;
  genererExemples(): Promise<Resultat<number>>;
  effacerExemples(): Promise<Resultat<number>>;
  listePays(): Promise<Resultat<Pays[]>>;
  // Chiffre les tables et la structure en usage (peut-être non enregistrée) et écrit le fichier.
  exporterSauvegarde(phrase: string, structure: Structure): Promise<ResultatEnregistrement>;
  // Remplace les tables par celles du fichier (texte tel que lu) déchiffré avec la phrase.
  restaurerSauvegarde(phrase: string, texte: string): Promise<Resultat<ResultatRestauration>>;
  // Copies de sécurité automatiques : état, réglage (dossier et phrase), copie demandée.
  etatCopies(): Promise<Resultat<EtatCopies>>;
  reglerCopies(dossier: string, phrase: string): Promise<Resultat<EtatCopies>>;
  copierMaintenant(): Promise<Resultat<EtatCopies>>;
  // Restauration d'une installation entière (premier écran, ou paramètres).
  copiesARestaurer(): Promise<Resultat<{ copies: CopieTrouvee[]; dossiers: string[] }>>;
  examinerCopieInstallation(chemin: string, phrase: string): Promise<Resultat<ApercuInstallation>>;
  // Réussite : la copie est en attente et le programme redémarre dessus.
  restaurerInstallation(chemin: string, phrase: string): Promise<Resultat<ApercuInstallation>>;
  // Identifiant du processus du cœur, neuf à chaque lancement : le redémarrage se voit à son changement.
  instanceProgramme(): Promise<Resultat<string>>;
  lireJournalRecent(): Promise<Resultat<EntreeJournal[]>>;
  // Fiches hors formation d'une table réduites à `id` et aux champs donnés (clés du module,
  // 16 au plus) : ce que lit un tableau de bord, sans transmettre le reste des fiches.
  lireChampsModule(table: string, champs: readonly string[]): Promise<Resultat<Fiche[]>>;
  // L'argent de l'atelier calculé par le cœur au jour `aujourdhui` (jours depuis le 01/01/1970,
  // le jour local) : sa réponse telle quelle, mise en forme par l'accueil.
  argentAtelier(aujourdhui: number): Promise<Resultat<Readonly<Record<string, unknown>>>>;
  // Créances clients rangées par le cœur (la plus ancienne d'abord), lignes [debut, debut +
  // nombre[, avec le total et le nombre de toutes : sa réponse telle quelle.
  creancesClients(debut: number, nombre: number): Promise<Resultat<Readonly<Record<string, unknown>>>>;
  // Relance d'un client sur une commande due : le cœur journalise « RELANCE_CLIENT » et rend
  // l'horodatage ; les dernières relances, par id de commande (horodatages ISO).
  journaliserRelance(idCommande: string): Promise<Resultat<string>>;
  dernieresRelances(): Promise<Resultat<Record<string, string>>>;
  // Par étapes ; `surProgression` reçoit le nombre d'entrées déjà vérifiées après chacune.
  verifierJournal(surProgression?: (verifiees: number) => void): Promise<Resultat<VerificationJournal>>;
  etatServeurWifi(): Promise<Resultat<EtatServeurWifi>>;
  // Serveur du réseau local (droit de gérer l'équipe) : le cœur construit l'instantané, tient
  // le cycle d'échange et écrit le journal.
  demarrerServeurWifi(port: number): Promise<Resultat<EtatServeurWifi>>;
  arreterServeurWifi(): Promise<Resultat<true>>;
  // Rend le libellé « identifiant (appareil) » que le cœur a journalisé.
  revoquerSessionWifi(token: string): Promise<Resultat<string>>;
  // L'adresse IPv4 que le serveur du réseau local annoncerait s'il démarrait maintenant.
  adresseReseauLocal(): Promise<Resultat<string>>;
  // Équipe : réservé au droit de gérer l'équipe, vérifié par le cœur. `baseAdresse` : début
  // des liens d'invitation (http ou https).
  comptesEquipe(): Promise<Resultat<CompteEquipe[]>>;
  listeInvitations(): Promise<Resultat<InvitationEquipe[]>>;
  creerCollaborateur(saisie: SaisieCollaborateur, baseAdresse: string): Promise<Resultat<ReponseEquipe>>;
  inviterCollaborateur(compteId: string, baseAdresse: string): Promise<Resultat<ReponseEquipe>>;
  // État voulu, jamais une bascule : un double clic ne défait rien.
  definirActifCollaborateur(compteId: string, actif: boolean): Promise<Resultat<ReponseEquipe>>;
  validerCodeInvitation(code: string): Promise<Resultat<ReponseEquipe>>;
  // Adresse data SVG du code QR de `texte`.
  qrCodeSvg(texte: string, taille: number): Promise<Resultat<string>>;
  // Synchronisation par paquet (poste) : écrit le paquet dans les documents ; fusionne le texte
  // d'un paquet reçu. Les conflits restent gardés par le cœur jusqu'au choix ou au report.
  exporterPaquetSync(): Promise<ResultatEnregistrement>;
  importerPaquetSync(texte: string): Promise<Resultat<BilanImportSync>>;
  conflitsSync(): Promise<Resultat<ConflitSync[]>>;
  resoudreConflitSync(table: string, id: string, choix: ChoixConflit): Promise<Resultat<IssueResolutionSync>>;
  // Vide toute la liste en attente.
  reporterConflitsSync(): Promise<Resultat<void>>;
  // Appelle l'écouteur à chaque refus « session verrouillée » du cœur, quelle que soit la
  // commande ; rend la désinscription. Absente d'une source qui ne verrouille jamais.
  observerVerrouillage?(ecouteur: (message: string) => void): () => void;
}

// Refus commun du cœur à toute commande gardée quand sa session est verrouillée, par exemple
// par une autre fenêtre sur le même cœur. Le pont ne transmet que le message : il est reconnu
// mot pour mot.
export const MESSAGE_SESSION_VERROUILLEE = "Session verrouillée : déverrouillez l'application avec votre code PIN.";

export function estRefusVerrouillage(message: string): boolean {
  return message === MESSAGE_SESSION_VERROUILLEE;
}

/**
 * La même source, dont chaque réponse « session verrouillée » est signalée aux observateurs :
 * la fenêtre qui croit sa session ouverte l'apprend au premier refus, sur n'importe quel écran.
 */
export function veillerVerrouillage(source: SourceDonnees): SourceDonnees {
  const ecouteurs = new Set<(message: string) => void>();
  const examiner = (r: unknown): unknown => {
    if (estObjet(r) && r.ok === false && typeof r.message === 'string' && estRefusVerrouillage(r.message)) {
      for (const ecouteur of [...ecouteurs]) ecouteur(r.message);
    }
    return r;
  };
  const veillee: Record<string, unknown> = {};
  for (const [nom, valeur] of Object.entries(source)) {
    veillee[nom] =
      typeof valeur === 'function'
        ? (...args: unknown[]) => {
            const r: unknown = (valeur as (...a: unknown[]) => unknown).apply(source, args);
            return r instanceof Promise ? r.then(examiner) : r;
          }
        : valeur;
  }
  veillee.observerVerrouillage = (ecouteur: (message: string) => void) => {
    ecouteurs.add(ecouteur);
    return () => void ecouteurs.delete(ecouteur);
  };
  return veillee as unknown as SourceDonnees;
}

export function messageReponseInattendue(commande: string): string {
  return `Réponse inattendue du cœur de l'application à « ${commande} ».`;
}

function estObjet(v: unknown): v is Record<string, unknown> {
  return typeof v === 'object' && v !== null && !Array.isArray(v);
}

// Réponse de « enregistrer_fiches » : { resultats: [{ fiche } | { erreur }, ...] }, une entrée par
// fiche envoyée ; toute autre forme est une réponse inattendue.
// {ip: "a.b.c.d"} : l'adresse seule, quatre nombres de 0 à 255.
export function lireAdresseIpv4(v: unknown): string | null {
  if (!estObjet(v) || typeof v.ip !== 'string') return null;
  const parties = v.ip.split('.');
  return parties.length === 4 && parties.every((p) => /^\d{1,3}$/.test(p) && Number(p) <= 255) ? v.ip : null;
}

// Réponse de la révocation, en texte JSON : {ok, libelle}.
export function lireLibelleRevocation(v: unknown): string | null {
  const objet = valeurDepuisTexteJson(v);
  return estObjet(objet) && typeof objet.libelle === 'string' ? objet.libelle : null;
}

// {id, horodatage} de la relance journalisée.
export function lireHorodatageRelance(v: unknown): string | null {
  return estObjet(v) && typeof v.horodatage === 'string' ? v.horodatage : null;
}

// {id de commande: horodatage} ; une entrée d'une autre forme rend toute la réponse inattendue.
export function lireDernieresRelances(v: unknown): Record<string, string> | null {
  if (!estObjet(v)) return null;
  const r: Record<string, string> = {};
  for (const [id, h] of Object.entries(v)) {
    if (typeof h !== 'string') return null;
    r[id] = h;
  }
  return r;
}

// Page de « lire_table_module » : { fiches: [...], suite: texte | null } (la première porte
// aussi la révision de la table), ou { inchange: true, revision } quand la table n'a pas changé.
type PageLue = { inchangee: true } | { inchangee: false; fiches: Fiche[]; suite: string | null; revision: string | null };

function pageFiches(v: unknown): PageLue | null {
  if (!estObjet(v)) return null;
  if (v.inchange === true) return { inchangee: true };
  if (!Array.isArray(v.fiches) || !(v.suite === null || typeof v.suite === 'string')) return null;
  return { inchangee: false, fiches: v.fiches.filter(estObjet), suite: v.suite, revision: typeof v.revision === 'string' ? v.revision : null };
}

// Réponse de « enregistrer_fiche » : la fiche stockée, ou {conflit, message} quand la fiche a
// changé depuis la version lue (rien n'est écrit, le conflit attend dans la liste du cœur).
function lireEnregistrement(v: unknown): { fiche: Fiche } | { conflit: ConflitSync; message: string } | null {
  if (!estObjet(v)) return null;
  if (!('conflit' in v)) return { fiche: v };
  const conflit = lireConflit(v.conflit);
  return conflit !== null && typeof v.message === 'string' ? { conflit, message: v.message } : null;
}

function resultatsLot(v: unknown, attendus: number): Resultat<Fiche>[] | null {
  if (!estObjet(v) || !Array.isArray(v.resultats) || v.resultats.length !== attendus) return null;
  const lus: Resultat<Fiche>[] = [];
  for (const entree of v.resultats as unknown[]) {
    if (estObjet(entree) && estObjet(entree.fiche)) lus.push(reussi(entree.fiche));
    else if (estObjet(entree) && typeof entree.erreur === 'string') lus.push(echoue(entree.erreur));
    else return null;
  }
  return lus;
}

export function creerSourcePont(pont: Pont): SourceDonnees {
  async function appeler<T>(
    commande: string,
    args: ArgumentsCommande,
    lire: (v: unknown) => T | null,
  ): Promise<Resultat<T>> {
    const reponse = await pont.appeler(commande, args);
    if (!reponse.ok) return reponse;
    const valeur = lire(reponse.valeur);
    return valeur === null ? echoue(messageReponseInattendue(commande)) : reussi(valeur);
  }

  // Un fichier produit puis écrit par le cœur : l'échec de l'écriture est un échec (« ecriture »).
  async function appelerEcriture(commande: string, args: ArgumentsCommande): Promise<ResultatEnregistrement> {
    const r = await appeler(commande, args, lireReponseFichierEcrit);
    return r.ok ? r.valeur : r;
  }

  const nombreCree = (v: unknown): number | null =>
    typeof v === 'object' && v !== null && typeof (v as { nb?: unknown }).nb === 'number' ? (v as { nb: number }).nb : null;
  const structureEnregistree = (v: unknown): Structure | null =>
    typeof v === 'object' && v !== null && 'structure' in v ? fusionnerStructure((v as { structure: unknown }).structure) : null;

  // La table page après page, dans l'ordre de la liste. Une fiche écrite entre deux pages peut
  // y reparaître : seule sa première venue compte (la liste se relit après chaque écriture).
  async function lireTableSiChangee(table: string, formation: boolean, revisionConnue: string | null): Promise<Resultat<LectureTable>> {
    const fiches: Fiche[] = [];
    const vues = new Set<unknown>();
    let apres: string | null = null;
    let revision = '';
    do {
      const args: ArgumentsCommande = {
        table,
        formation,
        limite: TAILLE_PAGE_LECTURE,
        ...(apres === null ? (revisionConnue === null ? {} : { siRevision: revisionConnue }) : { apres }),
      };
      const page = await appeler('lire_table_module', args, pageFiches);
      if (!page.ok) return page;
      if (page.valeur.inchangee) return reussi({ inchangee: true });
      if (apres === null) revision = page.valeur.revision ?? '';
      for (const f of page.valeur.fiches) {
        if (vues.has(f.id)) continue;
        vues.add(f.id);
        fiches.push(f);
      }
      apres = page.valeur.suite;
    } while (apres !== null);
    return reussi({ inchangee: false, fiches, revision });
  }

  const apercu = (v: unknown): ApercuListe | null => {
    if (!estObjet(v) || typeof v.total !== 'number' || typeof v.exemples !== 'boolean') return null;
    if (!Array.isArray(v.indicateurs) || !v.indicateurs.every((x) => typeof x === 'number') || !Array.isArray(v.fiches)) return null;
    return { total: v.total, exemples: v.exemples, indicateurs: v.indicateurs as number[], fiches: v.fiches.filter(estObjet) };
  };

  async function lireTable(table: string, formation: boolean): Promise<Resultat<Fiche[]>> {
    const r = await lireTableSiChangee(table, formation, null);
    if (!r.ok) return r;
    return reussi(r.valeur.inchangee ? [] : r.valeur.fiches);
  }

  const fiches = (v: unknown): Fiche[] | null => (Array.isArray(v) ? v.filter(estObjet) : null);
  const fiche = (v: unknown): Fiche | null => (estObjet(v) ? v : null);
  const nombreSupprime = (ids: readonly string[]) => (v: unknown): number =>
    estObjet(v) && typeof v.nb === 'number' ? v.nb : ids.length;

  return veillerVerrouillage({
    present: () => pont.present(),
    lireTable,
    lireTableSiChangee,
    apercuListe: (table, formation, tri, limite) =>
      appeler('apercu_liste_module', { table, formation, tri: tri.colonne, sens: tri.sens, limite }, apercu),
    // Une modification porte la version lue à l'ouverture : le cœur refuse d'écraser une fiche
    // changée depuis et met le conflit en attente ({conflit, message}).
    async enregistrerFiche(table, f, formation, versionBase) {
      const args: ArgumentsCommande = { table, fiche: f, formation };
      if (typeof versionBase === 'number' && typeof f.id === 'string') args.versionBase = versionBase;
      const r = await appeler('enregistrer_fiche', args, lireEnregistrement);
      if (!r.ok) return r;
      return 'conflit' in r.valeur ? echoue(r.valeur.message, 'conflit') : reussi(r.valeur.fiche);
    },
    async enregistrerFiches(table, lot, formation) {
      if (lot.length > TAILLE_MAX_LOT) return echoue(`Lot trop grand : ${TAILLE_MAX_LOT} fiches au plus par écriture.`);
      return appeler('enregistrer_fiches', { table, fiches: [...lot], formation }, (v) => resultatsLot(v, lot.length));
    },
    supprimerFiches: (table, ids) => appeler('supprimer_fiches', { table, ids: [...ids] }, nombreSupprime(ids)),
    etatDemarrage: () => appeler('etat_demarrage', {}, lireEtatDemarrage),
    listeComptes: () => appeler('liste_comptes', {}, lireComptes),
    creerProprietaire: (saisie) => appeler('creer_proprietaire', { ...saisie }, lireCreationProprietaire),
    deverrouiller: (identifiant, pin) => appeler('deverrouiller', { identifiant, pin }, lireSessionCoeur),
    verrouiller: (motif) => appeler('verrouiller', { motif }, lireSessionCoeur),
    enregistrerStructure: (structure) => appeler('enregistrer_structure', { structure }, structureEnregistree),
    changerNomComplet: (nomComplet) =>
      appeler('changer_nom_complet', { nomComplet }, (v) => (estObjet(v) ? lireCompte(v.compte) : null)),
    compteursAccueil: () => appeler('compteurs_accueil', {}, lireCompteurs),
    genererExemples: () => appeler('generer_exemples', {}, nombreCree),
    effacerExemples: () => appeler('effacer_exemples', {}, nombreCree),
    listePays: () => appeler('liste_pays', {}, lireListePays),
    exporterSauvegarde: (phrase, structure) => appelerEcriture('exporter_sauvegarde', { phrase, structure }),
    restaurerSauvegarde: (phrase, texte) => appeler('restaurer_sauvegarde', { phrase, texte }, lireResultatRestauration),
    etatCopies: () => appeler('etat_copies', {}, lireEtatCopies),
    reglerCopies: (dossier, phrase) => appeler('regler_copies', { dossier, phrase }, lireEtatCopies),
    copierMaintenant: () => appeler('copier_maintenant', {}, lireEtatCopies),
    copiesARestaurer: () => appeler('copies_a_restaurer', {}, lireCopiesTrouvees),
    examinerCopieInstallation: (chemin, phrase) => appeler('examiner_copie_installation', { chemin, phrase }, lireApercuInstallation),
    restaurerInstallation: (chemin, phrase) => appeler('restaurer_installation', { chemin, phrase }, lireRestaurationLancee),
    instanceProgramme: () =>
      appeler('infos_application', {}, (v) => (estObjet(v) && typeof v.instance === 'string' && v.instance ? v.instance : null)),
    lireJournalRecent: () => appeler('lire_journal_recent', {}, lireEntreesJournal),
    lireChampsModule: (table, champs) => appeler('lire_champs_module', { table, champs: [...champs] }, fiches),
    argentAtelier: (aujourdhui) => appeler('argent_atelier', { aujourdhui }, fiche),
    creancesClients: (debut, nombre) => appeler('creances_clients', { debut, nombre }, fiche),
    journaliserRelance: (id) => appeler('journaliser_relance', { id }, lireHorodatageRelance),
    dernieresRelances: () => appeler('dernieres_relances', {}, lireDernieresRelances),
    async verifierJournal(surProgression) {
      let reprise: Readonly<Record<string, unknown>> | null = null;
      for (;;) {
        const args: ArgumentsCommande = { limite: ETAPE_VERIFICATION_JOURNAL, ...(reprise === null ? {} : { reprise }) };
        const etape = await appeler('verifier_journal', args, lireEtapeVerificationJournal);
        if (!etape.ok) return etape;
        if (etape.valeur.reprise === null) return reussi(etape.valeur.verification);
        reprise = etape.valeur.reprise;
        surProgression?.(etape.valeur.verification.total);
      }
    },
    etatServeurWifi: () => appeler('etat_serveur_wifi', {}, lireEtatServeurWifi),
    demarrerServeurWifi: (port) => appeler('demarrer_serveur_wifi', { port }, lireEtatServeurWifi),
    arreterServeurWifi: () => appeler('arreter_serveur_wifi', {}, () => true as const),
    revoquerSessionWifi: (token) => appeler('revoquer_session_wifi', { token }, lireLibelleRevocation),
    adresseReseauLocal: () => appeler('adresse_reseau_local', {}, lireAdresseIpv4),
    comptesEquipe: () => appeler('liste_comptes', {}, lireComptesEquipe),
    listeInvitations: () => appeler('liste_invitations', {}, lireInvitations),
    creerCollaborateur: (saisie, baseAdresse) => appeler('creer_collaborateur', { ...saisie, baseAdresse }, lireReponseEquipe),
    inviterCollaborateur: (compteId, baseAdresse) => appeler('inviter_collaborateur', { compteId, baseAdresse }, lireReponseEquipe),
    definirActifCollaborateur: (compteId, actif) => appeler('definir_actif_collaborateur', { compteId, actif }, lireReponseEquipe),
    validerCodeInvitation: (code) => appeler('valider_code_invitation', { code }, lireReponseEquipe),
    qrCodeSvg: (texte, taille) => appeler('qr_code_svg', { texte, taille }, lireQrSvg),
    exporterPaquetSync: () => appelerEcriture('exporter_paquet_sync', {}),
    importerPaquetSync: (texte) => appeler('importer_paquet_sync', { texte }, lireBilanImportSync),
    conflitsSync: () => appeler('conflits_sync', {}, lireConflits),
    resoudreConflitSync: (table, id, choix) => appeler('resoudre_conflit_sync', { table, id, choix }, lireIssueResolutionSync),
    reporterConflitsSync: () => appeler('reporter_conflits_sync', {}, (v) => (estObjet(v) ? undefined : null)),
  });
}
