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
import { sommesAtelier } from '@/features/accueil/domain/argent-atelier';
import { pageCreances } from '@/features/creances/domain/creances';
import { PAYS } from '@/shared/comptes/pays';
import { modulesAtelier } from '@/shared/modules/modules-atelier';
import type { ResultatRestauration } from '@/shared/donnees/sauvegarde';
import type { FichierEnregistre } from '@/shared/fichiers/enregistrer-fichier';
import type { ApercuInstallation, EtatCopies } from '@/shared/donnees/copies';
import type { CompteEquipe, InvitationEquipe, ReponseEquipe, SaisieCollaborateur } from '@/shared/donnees/equipe';
import type { BilanImportSync, ChoixConflit, ConflitSync, IssueResolutionSync } from '@/shared/donnees/synchronisation';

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
  // Invitations de l'équipe, la plus récente d'abord ; codes tirés dans l'ordre à partir de 100001.
  invitations: InvitationEquipe[];
  maintenantMs: number;
  // Conflits de synchronisation en attente, gardés comme le cœur les garde (jusqu'au choix).
  conflitsSync: ConflitSync[];
  // Paquets « écrits » par l'export : chemin → texte du fichier.
  paquetsSync: Map<string, string>;
  relances: Map<string, string>;
  // Copies de sécurité automatiques : l'état que rend le cœur ; une copie demandée réussit.
  copies: EtatCopies;
}

export const PAQUET_INVALIDE = 'Fichier de synchronisation invalide.';

// Égalité par valeur (membres comme ensemble), champs d'opération écartés, comme le cœur.
function formeCanonique(v: unknown): unknown {
  if (Array.isArray(v)) return v.map(formeCanonique);
  if (typeof v === 'object' && v !== null)
    return Object.fromEntries(
      Object.keys(v)
        .filter((k) => k !== 'modifie_le' && k !== 'op_uuid')
        .sort()
        .map((k) => [k, formeCanonique((v as Record<string, unknown>)[k])]),
    );
  return v;
}
const memeContenu = (a: unknown, b: unknown) => JSON.stringify(formeCanonique(a)) === JSON.stringify(formeCanonique(b));
const versionDe = (f: Readonly<Record<string, unknown>>) => (typeof f.version_enregistrement === 'number' ? f.version_enregistrement : 1);
const estObjetSimple = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

export const SANS_SESSION = "Aucune session ouverte : créez d'abord le compte Propriétaire.";
export const REFUS_PARAMETRES = 'Votre rôle ne permet pas de gérer les paramètres.';
export const REFUS_EQUIPE = "Votre rôle ne permet pas de gérer l'équipe.";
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
    invitations: [],
    maintenantMs: Date.UTC(2026, 2, 1, 10, 0, 0),
    conflitsSync: [],
    paquetsSync: new Map(),
    relances: new Map(),
    copies: {
      regle: false,
      dossier: '',
      dossierParDefaut: '/Documents/KORVAN Tavelor/Copies de sécurité',
      enCours: false,
      progression: 0,
      etape: '',
      derniere: null,
      derniereReussie: null,
      alerte: false,
      raison: '',
    },
    ...initial,
  };
  const ouverte = () => etat.session.compte !== null && !etat.session.verrouille;
  const equipeOuverte = () => ouverte() && droitsDuRole(etat.session.compte?.role).peutGererEquipe;
  const vueEquipe = (c: Compte): CompteEquipe => ({
    premier_acces: false,
    telephone_whatsapp: '',
    ...c,
  });
  const inviter = (c: CompteEquipe, base: string): InvitationEquipe => {
    const code = String(100001 + etat.invitations.length);
    const expire = etat.maintenantMs + 900_000;
    const invitation: InvitationEquipe = {
      code,
      collaborateur_id: c.id,
      identifiant: c.identifiant,
      nom_complet: c.nom_complet,
      telephone_whatsapp: c.telephone_whatsapp,
      lien_local: `${base.replace(/\/+$/, '')}/rejoindre-equipe?invite=${code}`,
      cree_le: new Date(etat.maintenantMs).toISOString(),
      expire_le: new Date(expire).toISOString(),
      expire_le_ms: expire,
      statut: 'active',
    };
    etat.invitations = [invitation, ...etat.invitations].slice(0, 30);
    return invitation;
  };
  const magasin = magasinMemoire();
  const ajouterConflitsSync = (nouveaux: ConflitSync[]) => {
    for (const c of nouveaux) {
      const i = etat.conflitsSync.findIndex((e) => e.table === c.table && e.id === c.id);
      if (i >= 0) etat.conflitsSync[i] = c;
      else etat.conflitsSync.push(c);
    }
  };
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
    // Comme le cœur : rogné, jamais vide, gardé sur le compte de la session.
    changerNomComplet: vi.fn(async (nom: string) => {
      const courant = etat.session.compte;
      if (courant === null) return ko<Compte>(SANS_SESSION);
      if (nom.trim() === '') return ko<Compte>('Le nom complet est obligatoire.');
      const compte = { ...courant, nom_complet: nom.trim() };
      etat.comptes = etat.comptes.map((c) => (c.id === compte.id ? compte : c));
      etat.session = { ...etat.session, compte };
      return ok(compte);
    }),
    // Comme le cœur : aucune donnée tant que la session n'est pas ouverte.
    compteursAccueil: vi.fn(async () => {
      if (etat.session.compte === null) return ko<Record<string, number>>(SANS_SESSION);
      if (etat.session.verrouille) return ko<Record<string, number>>(SESSION_VERROUILLEE);
      return ok({ ...etat.compteurs });
    }),
    // Comme le cœur : trois exemples (`est_exemple` vrai) par module, effacés seuls.
    genererExemples: vi.fn(async () => {
      if (!ouverte() || !droitsDuRole(etat.session.compte?.role).peutEcrire) return ko<number>('Rôle Lecteur : création refusée.');
      for (const module of modulesAtelier()) {
        const liste = magasin.tables.get(module.table) ?? [];
        for (let i = 1; i <= 3; i++) liste.push({ id: `exemple-${module.id}-${liste.length + 1}`, est_exemple: true, est_formation: false, version_enregistrement: 1 });
        magasin.tables.set(module.table, liste);
      }
      etat.compteurs = { module1: 3, module2: 3, module3: 3, module4: 3, module5: 3, total: 15 };
      return ok(15);
    }),
    effacerExemples: vi.fn(async () => {
      if (!ouverte() || !droitsDuRole(etat.session.compte?.role).peutGererParametres) return ko<number>(REFUS_PARAMETRES);
      let n = 0;
      for (const [table, fiches] of magasin.tables) {
        const restent = fiches.filter((f) => f.est_exemple !== true);
        n += fiches.length - restent.length;
        magasin.tables.set(table, restent);
      }
      etat.compteurs = { module1: 0, module2: 0, module3: 0, module4: 0, module5: 0, total: 0 };
      return ok(n);
    }),
    listePays: vi.fn(async () => ok(PAYS.map((p) => ({ ...p })))),
    // Sans chiffrement : le « fichier » est le chemin sous lequel l'état est gardé en mémoire.
    exporterSauvegarde: vi.fn(async (phrase: string, structure: Structure) => {
      if (!ouverte() || !droitsDuRole(etat.session.compte?.role).peutGererParametres) return ko<FichierEnregistre>(REFUS_PARAMETRES);
      if ([...phrase].length < 6) return ko<FichierEnregistre>('La phrase de sauvegarde doit contenir au moins 6 caractères.');
      const chemin = `/Documents/KORVAN Tavelor/ztr-sauvegarde-${etat.sauvegardes.size + 1}.korvan.json`;
      etat.sauvegardes.set(chemin, { phrase, structure: { ...structure }, compteurs: { ...etat.compteurs } });
      return ok({ chemin, message: `Sauvegarde chiffrée AES-256-GCM créée. Fichier enregistré dans : ${chemin}` });
    }),
    restaurerSauvegarde: vi.fn(async (phrase: string, texte: string) => {
      const sauvegarde = etat.sauvegardes.get(texte);
      if (!sauvegarde || sauvegarde.phrase !== phrase) return ko<ResultatRestauration>('Le déchiffrement a échoué.');
      etat.structure = { ...sauvegarde.structure };
      etat.compteurs = { ...sauvegarde.compteurs };
      const fiches = etat.compteurs.total ?? 0;
      return ok({ tables: 5, fiches, structure: { ...sauvegarde.structure }, message: `Sauvegarde restaurée : 5 module(s), ${fiches} fiche(s).` });
    }),
    etatCopies: vi.fn(async () => (ouverte() ? ok({ ...etat.copies }) : ko<EtatCopies>(SANS_SESSION))),
    reglerCopies: vi.fn(async (dossier: string, phrase: string) => {
      if (!ouverte() || !droitsDuRole(etat.session.compte?.role).peutGererParametres) return ko<EtatCopies>(REFUS_PARAMETRES);
      if ([...phrase].length < 6) return ko<EtatCopies>('La phrase des copies doit contenir au moins 6 caractères.');
      etat.copies = { ...etat.copies, regle: true, dossier };
      return ok({ ...etat.copies });
    }),
    copierMaintenant: vi.fn(async () => {
      if (!ouverte() || !droitsDuRole(etat.session.compte?.role).peutGererParametres) return ko<EtatCopies>(REFUS_PARAMETRES);
      if (!etat.copies.regle) return ko<EtatCopies>('Les copies de sécurité automatiques ne sont pas encore réglées.');
      const bilan = { ok: true, instant: new Date(etat.maintenantMs).toISOString(), dossier: etat.copies.dossier, fichier: 'ztr-copie.korvan-copie', raison: '' };
      etat.copies = { ...etat.copies, derniere: bilan, derniereReussie: bilan, alerte: false, raison: '' };
      return ok({ ...etat.copies });
    }),
    copiesARestaurer: vi.fn(async () => ok({ copies: [], dossiers: [] })),
    examinerCopieInstallation: vi.fn(async () => ko<ApercuInstallation>('Fichier de copie introuvable : vérifiez le chemin.')),
    restaurerInstallation: vi.fn(async () => ko<ApercuInstallation>('Fichier de copie introuvable : vérifiez le chemin.')),
    instanceProgramme: vi.fn(async () => ok('instance-essai')),
    lireJournalRecent: vi.fn(async () =>
      ouverte() && droitsDuRole(etat.session.compte?.role).peutVoirAudit
        ? ok(etat.journal)
        : ko<EntreeJournal[]>("Votre rôle ne permet pas de consulter le journal d'audit."),
    ),
    verifierJournal: vi.fn(async () => ok({ intact: true as const, total: etat.journal.length })),
    // Comme le cœur : fiches hors formation réduites aux champs demandés (absent : null).
    lireChampsModule: vi.fn(async (table: string, champs: readonly string[]) => {
      const lues = await magasin.lireTable(table, false);
      if (!lues.ok) return lues;
      return ok(lues.valeur.map((f) => Object.fromEntries([['id', f.id], ...champs.map((c) => [c, f[c] ?? null])])));
    }),
    // Comme le cœur : les sommes de l'accueil sur les fiches du magasin.
    argentAtelier: vi.fn(async (aujourdhui: number) => {
      const lire = async (t: string) => {
        const r = await magasin.lireTable(t, false);
        return r.ok ? r.valeur : [];
      };
      const [commandes, stocks, caisse] = await Promise.all([
        lire('commandes_menuiserie'),
        lire('stock_bois_quincaillerie'),
        lire('caisse_menuiserie'),
      ]);
      return ok({ ...sommesAtelier({ commandes, stocks, caisse }, aujourdhui) } as Readonly<Record<string, unknown>>);
    }),
    // Comme le cœur : les créances rangées, par pages.
    creancesClients: vi.fn(async (debut: number, nombre: number) => {
      const r = await magasin.lireTable('commandes_menuiserie', false);
      return ok({ ...pageCreances(r.ok ? r.valeur : [], debut, nombre) } as Readonly<Record<string, unknown>>);
    }),
    // Comme le cœur : relance réservée aux rôles qui écrivent, d'une commande stockée.
    journaliserRelance: vi.fn(async (id: string) => {
      if (!ouverte() || !droitsDuRole(etat.session.compte?.role).peutEcrire) return ko<string>('Rôle Lecteur : écriture refusée.');
      if (!(magasin.tables.get('commandes_menuiserie') ?? []).some((f) => f.id === id)) return ko<string>('Commande introuvable : elle a peut-être été supprimée.');
      const horodatage = new Date(Date.UTC(2026, 11, 19, 9, etat.relances.size)).toISOString();
      etat.relances.set(id, horodatage);
      return ok(horodatage);
    }),
    dernieresRelances: vi.fn(async () => ok(Object.fromEntries(etat.relances))),
    etatServeurWifi: vi.fn(async () => ko<EtatServeurWifi>('Commande inconnue : etat_serveur_wifi')),
    demarrerServeurWifi: vi.fn(async () => ko<EtatServeurWifi>('Commande inconnue : demarrer_serveur_wifi')),
    arreterServeurWifi: vi.fn(async () => ko<true>('Commande inconnue : arreter_serveur_wifi')),
    revoquerSessionWifi: vi.fn(async () => ko<string>('Commande inconnue : revoquer_session_wifi')),
    adresseReseauLocal: vi.fn(async () => ko<string>('Commande inconnue : adresse_reseau_local')),
    comptesEquipe: vi.fn(async () => (equipeOuverte() ? ok(etat.comptes.map(vueEquipe)) : ko<CompteEquipe[]>(REFUS_EQUIPE))),
    listeInvitations: vi.fn(async () => (equipeOuverte() ? ok([...etat.invitations]) : ko<InvitationEquipe[]>(REFUS_EQUIPE))),
    // Mêmes règles et messages que le cœur, sans empreinte.
    creerCollaborateur: vi.fn(async (s: SaisieCollaborateur, base: string) => {
      if (!equipeOuverte()) return ko<ReponseEquipe>(REFUS_EQUIPE);
      const identifiant = s.identifiant.trim().toLowerCase();
      if (s.nomComplet.trim() === '' || identifiant === '' || [...s.motDePasse].length < 6 || !/^\d{6}$/.test(s.pin))
        return ko<ReponseEquipe>("Saisissez le nom complet, l'identifiant, un mot de passe initial (6 caractères min.) et un PIN initial à 6 chiffres.");
      if (etat.comptes.some((c) => identifiantCorrespond(c.identifiant, identifiant))) return ko<ReponseEquipe>('Cet identifiant existe déjà sur cet appareil.');
      const compte: CompteEquipe = {
        ...compteEssai(`c${etat.comptes.length + 1}`, identifiant, s.role),
        nom_complet: s.nomComplet.trim(),
        premier_acces: true,
        telephone_whatsapp: s.telephoneWhatsapp.trim(),
      };
      etat.comptes = [...etat.comptes, compte];
      const invitation = inviter(compte, base);
      return ok({ compte, invitation, message: `Collaborateur créé (premier accès protégé). Invitation ${invitation.code} valable 15 minutes prête.` });
    }),
    inviterCollaborateur: vi.fn(async (id: string, base: string) => {
      if (!equipeOuverte()) return ko<ReponseEquipe>(REFUS_EQUIPE);
      const compte = etat.comptes.find((c) => c.id === id && c.role !== 'proprietaire');
      if (!compte) return ko<ReponseEquipe>('Compte introuvable sur cet appareil.');
      if (!compte.actif) return ko<ReponseEquipe>("Ce compte est révoqué : réactivez-le avant de l'inviter.");
      const invitation = inviter(vueEquipe(compte), base);
      return ok({ compte: vueEquipe(compte), invitation, message: `Nouvelle invitation 15 minutes générée pour ${compte.nom_complet} : code ${invitation.code}.` });
    }),
    definirActifCollaborateur: vi.fn(async (id: string, actif: boolean) => {
      if (!equipeOuverte()) return ko<ReponseEquipe>(REFUS_EQUIPE);
      const compte = etat.comptes.find((c) => c.id === id);
      if (!compte) return ko<ReponseEquipe>('Compte introuvable sur cet appareil.');
      if (compte.role === 'proprietaire') return ko<ReponseEquipe>('Le compte Propriétaire ne peut pas être révoqué.');
      const modifie = { ...compte, actif };
      etat.comptes = etat.comptes.map((c) => (c.id === id ? modifie : c));
      const message = actif ? `Compte ${compte.identifiant} réactivé.` : `Accès de ${compte.identifiant} révoqué immédiatement.`;
      return ok({ compte: vueEquipe(modifie), invitation: null, message });
    }),
    validerCodeInvitation: vi.fn(async (code: string) => {
      if (!equipeOuverte()) return ko<ReponseEquipe>(REFUS_EQUIPE);
      if (!/^\d{6}$/.test(code)) return ko<ReponseEquipe>("Saisissez le code d'invitation à 6 chiffres.");
      const invitation = etat.invitations.find((i) => i.code === code);
      if (!invitation) return ko<ReponseEquipe>('Aucun code d\'invitation correspondant trouvé sur cet appareil maître.');
      if (invitation.statut === 'consommee') return ko<ReponseEquipe>('Cette invitation a déjà été utilisée.');
      etat.invitations = etat.invitations.map((i) => (i.code === code ? { ...i, statut: 'consommee' } : i));
      return ok({
        compte: null,
        invitation: { ...invitation, statut: 'consommee' },
        message: `Invitation ${code} vérifiée et validée pour ${invitation.nom_complet} (${invitation.identifiant}). Ce collaborateur peut se connecter.`,
      });
    }),
    // Fusion du paquet sur le magasin en mémoire, avec les règles du cœur (ajout, version plus
    // récente, conflit à version égale et contenu différent, tombstones des tables connues).
    exporterPaquetSync: vi.fn(async () => {
      if (!equipeOuverte()) return ko<FichierEnregistre>(REFUS_EQUIPE);
      const tables = Object.fromEntries([...magasin.tables].map(([t, fs]) => [t, fs.filter((f) => f.est_formation !== true)]));
      const chemin = `/Documents/KORVAN Tavelor/sync-ztr-${etat.maintenantMs + etat.paquetsSync.size}.json`;
      etat.paquetsSync.set(chemin, JSON.stringify({ version_format: 1, appareil_emetteur: 'essai', genere_le: new Date(etat.maintenantMs).toISOString(), tables, tombstones: [] }, null, 2));
      return ok({ chemin, message: `Paquet de synchronisation exporté (incluant 0 suppression(s)). Fichier enregistré dans : ${chemin}` });
    }),
    importerPaquetSync: vi.fn(async (texte: string) => {
      if (!equipeOuverte()) return ko<BilanImportSync>(REFUS_EQUIPE);
      let paquet: unknown;
      try {
        paquet = JSON.parse(texte);
      } catch {
        return ko<BilanImportSync>(PAQUET_INVALIDE);
      }
      if (!estObjetSimple(paquet) || paquet.version_format !== 1 || !estObjetSimple(paquet.tables)) return ko<BilanImportSync>(PAQUET_INVALIDE);
      let ajoutes = 0;
      let misAJour = 0;
      let supprimes = 0;
      const conflits: ConflitSync[] = [];
      for (const t of Array.isArray(paquet.tombstones) ? paquet.tombstones : []) {
        if (!estObjetSimple(t) || typeof t.table !== 'string' || !magasin.tables.has(t.table)) continue;
        const avant = magasin.tables.get(t.table) ?? [];
        const apres = avant.filter((f) => f.id !== t.id);
        supprimes += avant.length - apres.length;
        magasin.tables.set(t.table, apres);
      }
      for (const [table, recus] of Object.entries(paquet.tables)) {
        if (!Array.isArray(recus)) continue;
        const locales = magasin.tables.get(table) ?? [];
        magasin.tables.set(table, locales);
        for (const recu of recus) {
          if (!estObjetSimple(recu) || typeof recu.id !== 'string') continue;
          const i = locales.findIndex((f) => f.id === recu.id);
          const locale = i >= 0 ? locales[i] : undefined;
          if (!locale) {
            locales.push({ ...recu });
            ajoutes++;
          } else if (versionDe(recu) > versionDe(locale)) {
            locales[i] = { ...recu };
            misAJour++;
          } else if (versionDe(recu) === versionDe(locale) && !memeContenu(recu, locale)) {
            conflits.push({ table, id: recu.id, local: { ...locale }, distant: { ...recu }, source: 'paquet' });
          }
        }
      }
      ajouterConflitsSync(conflits);
      const message = `Synchronisation : ${ajoutes} ajouté(s), ${misAJour} mis à jour, ${supprimes} supprimé(s), ${conflits.length} conflit(s) à arbitrer.`;
      return ok({ ajoutes, misAJour, supprimes, conflits, message });
    }),
    conflitsSync: vi.fn(async () => (ouverte() ? ok(etat.conflitsSync.map((c) => ({ ...c }))) : ko<ConflitSync[]>(SANS_SESSION))),
    resoudreConflitSync: vi.fn(async (table: string, id: string, choix: ChoixConflit) => {
      if (!ouverte() || !droitsDuRole(etat.session.compte?.role).peutEcrire) return ko<IssueResolutionSync>('Rôle Lecteur : modification refusée.');
      const i = etat.conflitsSync.findIndex((c) => c.table === table && c.id === id);
      const conflit = etat.conflitsSync[i];
      if (!conflit) return ko<IssueResolutionSync>('Aucun conflit en attente pour cette fiche.');
      const locales = magasin.tables.get(table) ?? [];
      magasin.tables.set(table, locales);
      const j = locales.findIndex((f) => f.id === id);
      const actuelle = locales[j];
      // La fiche a bougé depuis le conflit : un conflit neuf, rien d'écrit.
      if (!actuelle || JSON.stringify(actuelle) !== JSON.stringify(conflit.local)) {
        const neuf = actuelle ? { ...conflit, local: { ...actuelle } } : conflit;
        if (actuelle) etat.conflitsSync[i] = neuf;
        else etat.conflitsSync.splice(i, 1);
        return ok({ resolu: false, message: 'Cette fiche a changé depuis le conflit : comparez de nouveau les deux versions.', conflits: etat.conflitsSync.map((c) => ({ ...c })) });
      }
      const gardee = choix === 'local' ? conflit.local : conflit.distant;
      locales[j] = {
        ...gardee,
        version_enregistrement: Math.max(versionDe(conflit.local), versionDe(conflit.distant)) + 1,
        op_uuid: `op-resolu-${etat.maintenantMs}`,
        modifie_le: new Date(etat.maintenantMs).toISOString(),
      };
      etat.conflitsSync.splice(i, 1);
      const issue = choix === 'local' ? 'version locale conservée' : 'version distante appliquée';
      return ok({ resolu: true, message: `Conflit résolu sur ${id.slice(0, 10)} (${issue}).`, conflits: etat.conflitsSync.map((c) => ({ ...c })) });
    }),
    reporterConflitsSync: vi.fn(async () => {
      if (!ouverte()) return ko<void>(SANS_SESSION);
      etat.conflitsSync = [];
      return ok(undefined);
    }),
    // Pas d'encodeur ici : une image SVG qui porte le texte, assez pour suivre ce qui est demandé.
    qrCodeSvg: vi.fn(async (texte: string, taille: number) =>
      ok(`data:image/svg+xml;charset=utf-8,${encodeURIComponent(`<svg xmlns="http://www.w3.org/2000/svg" width="${taille}" height="${taille}"><desc>${texte}</desc></svg>`)}`),
    ),
  } satisfies SourceDonnees;
  return { source: source as SourceDonnees & typeof source, etat, magasin };
}
