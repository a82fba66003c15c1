// Source de données en mémoire pour les essais de la coquille : mêmes règles visibles que le
// cœur (session, PIN, droits du journal), sans dérivation ni base.
import { vi } from 'vitest';
import { STRUCTURE_DEFAUT, type Compte, type SessionCoeur, type Structure } from '@/shared/comptes/compte';
import { droitsDuRole } from '@/shared/comptes/droits';
import { identifiantCorrespond } from '@/shared/comptes/identifiant';
import type { EntreeJournal, EtatServeurWifi } from '@/shared/donnees/formes';
import { magasinMemoire } from '@/shared/donnees/magasin-memoire';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { echoue, reussi, type Resultat } from '@/shared/resultat';
import { PAYS } from '@/shared/comptes/pays';
import type { ResultatExport, ResultatRestauration } from '@/shared/donnees/sauvegarde';

export function compteEssai(id: string, identifiant: string, role = 'proprietaire', actif = true): Compte {
  return { id, identifiant, nom_affiche: identifiant, nom_complet: `Nom ${identifiant}`, role, actif, cree_le: '2026-01-01T00:00:00.000Z' };
}

export interface EtatFactice {
  comptes: Compte[];
  pins: Record<string, string>;
  session: SessionCoeur;
  structure: Structure;
  compteurs: Record<string, number>;
  journal: EntreeJournal[];
  // Sauvegardes « écrites » par l'export simulé : chemin → phrase, structure et compteurs.
  sauvegardes: Map<string, { phrase: string; structure: Structure; compteurs: Record<string, number> }>;
}

export const SANS_SESSION = "Aucune session ouverte : créez d'abord le compte Propriétaire.";
export const REFUS_PARAMETRES = 'Votre rôle ne permet pas de gérer les paramètres.';
export const SESSION_VERROUILLEE = "Session verrouillée : déverrouillez l'application avec votre code PIN.";

const ok = <T,>(valeur: T): Resultat<T> => reussi(valeur);
const ko = <T,>(message: string): Resultat<T> => echoue(message);

export function sourceFactice(initial: Partial<EtatFactice> = {}) {
  const etat: EtatFactice = {
    comptes: [],
    pins: {},
    session: { compte: null, verrouille: false, raison: '' },
    structure: { ...STRUCTURE_DEFAUT, niveaux: [] },
    compteurs: { module1: 0, module2: 0, module3: 0, module4: 0, module5: 0, total: 0 },
    journal: [],
    sauvegardes: new Map(),
    ...initial,
  };
  const ouverte = () => etat.session.compte !== null && !etat.session.verrouille;
  const magasin = magasinMemoire();
  const source = {
    lireTable: vi.fn(magasin.lireTable),
    enregistrerFiche: vi.fn(magasin.enregistrerFiche),
    enregistrerFiches: vi.fn(magasin.enregistrerFiches),
    supprimerFiches: vi.fn(magasin.supprimerFiches),
    present: vi.fn(() => true),
    etatDemarrage: vi.fn(async () =>
      ok({ initialise: etat.comptes.length > 0, comptes: etat.comptes, structure: etat.structure, structureEnregistree: etat.comptes.length > 0, session: etat.session }),
    ),
    listeComptes: vi.fn(async () => ok(etat.comptes)),
    creerProprietaire: vi.fn(async (s: Parameters<SourceDonnees['creerProprietaire']>[0]) => {
      if (etat.comptes.length > 0) return ko<never>('Le compte Propriétaire existe déjà sur cet appareil.');
      const compte = { ...compteEssai('p1', s.identifiant), nom_complet: s.signataireNom.trim() || s.identifiant };
      etat.comptes = [compte];
      etat.pins[compte.id] = s.pin;
      etat.structure = { ...etat.structure, nomOrganisme: s.nomOrganisme.trim() || 'Mon Entreprise', paysCode: s.paysCode };
      etat.session = { compte, verrouille: false, raison: '' };
      return ok({ compte, structure: etat.structure, session: etat.session });
    }),
    deverrouiller: vi.fn(async (identifiant: string, pin: string) => {
      const compte = etat.comptes.find((c) => identifiantCorrespond(c.identifiant, identifiant));
      if (!compte) return ko<SessionCoeur>('Identifiant introuvable sur cet appareil.');
      if (etat.pins[compte.id] !== pin) return ko<SessionCoeur>('Code PIN incorrect. Veuillez réessayer.');
      etat.session = { compte, verrouille: false, raison: '' };
      return ok(etat.session);
    }),
    verrouiller: vi.fn(async (motif: string) => {
      etat.session = { ...etat.session, verrouille: true, raison: motif };
      return ok(etat.session);
    }),
    enregistrerStructure: vi.fn(async (s: Structure) => {
      etat.structure = s;
      return ok(s);
    }),
    // Comme le cœur : aucune donnée tant que la session n'est pas ouverte.
    compteursAccueil: vi.fn(async () => {
      if (etat.session.compte === null) return ko<Record<string, number>>(SANS_SESSION);
      if (etat.session.verrouille) return ko<Record<string, number>>(SESSION_VERROUILLEE);
      return ok({ ...etat.compteurs });
    }),
    genererExemples: vi.fn(async () => {
      if (!ouverte() || !droitsDuRole(etat.session.compte?.role).peutEcrire) return ko<number>('Rôle Lecteur : création refusée.');
      etat.compteurs = { module1: 3, module2: 3, module3: 3, module4: 3, module5: 3, total: 15 };
      return ok(15);
    }),
    effacerExemples: vi.fn(async () => {
      if (!ouverte() || !droitsDuRole(etat.session.compte?.role).peutGererParametres) return ko<number>(REFUS_PARAMETRES);
      const n = etat.compteurs.total ?? 0;
      etat.compteurs = { module1: 0, module2: 0, module3: 0, module4: 0, module5: 0, total: 0 };
      return ok(n);
    }),
    listePays: vi.fn(async () => ok(PAYS.map((p) => ({ ...p })))),
    // Sans chiffrement : le « fichier » est le chemin sous lequel l'état est gardé en mémoire.
    exporterSauvegarde: vi.fn(async (phrase: string, structure: Structure) => {
      if (!ouverte() || !droitsDuRole(etat.session.compte?.role).peutGererParametres) return ko<ResultatExport>(REFUS_PARAMETRES);
      if ([...phrase].length < 6) return ko<ResultatExport>('La phrase de sauvegarde doit contenir au moins 6 caractères.');
      const chemin = `/Documents/KORVAN Tavelor/ztr-sauvegarde-${etat.sauvegardes.size + 1}.korvan.json`;
      etat.sauvegardes.set(chemin, { phrase, structure: { ...structure }, compteurs: { ...etat.compteurs } });
      return ok({ ok: true, chemin, message: `Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : ${chemin}` });
    }),
    restaurerSauvegarde: vi.fn(async (phrase: string, texte: string) => {
      const sauvegarde = etat.sauvegardes.get(texte);
      if (!sauvegarde || sauvegarde.phrase !== phrase) return ko<ResultatRestauration>('Le déchiffrement a échoué.');
      etat.structure = { ...sauvegarde.structure };
      etat.compteurs = { ...sauvegarde.compteurs };
      const fiches = etat.compteurs.total ?? 0;
      return ok({ tables: 5, fiches, structure: { ...sauvegarde.structure }, message: `Sauvegarde restaurée : 5 module(s), ${fiches} fiche(s).` });
    }),
    lireJournalRecent: vi.fn(async () =>
      ouverte() && droitsDuRole(etat.session.compte?.role).peutVoirAudit
        ? ok(etat.journal)
        : ko<EntreeJournal[]>("Votre rôle ne permet pas de consulter le journal d'audit."),
    ),
    verifierJournal: vi.fn(async () => ok({ intact: true as const, total: etat.journal.length })),
    etatServeurWifi: vi.fn(async () => ko<EtatServeurWifi>('Commande inconnue : etat_serveur_wifi')),
  } satisfies SourceDonnees;
  return { source: source as SourceDonnees & typeof source, etat };
}
