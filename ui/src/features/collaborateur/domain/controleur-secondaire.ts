// Le client d'un appareil collaborateur, hors de React : jeton, compte, structure, tables
// partagées (dernier instantané du poste avec la file appliquée), drapeau « en ligne », copie de
// la file pour le compteur, conflits Wi-Fi en attente et message de l'écran « Rejoindre ».
// Les écrans s'y abonnent ; chaque réponse qui arrive après la fin de la session qui l'a
// demandée est ignorée.
import type { ClientWifi, ReponseChangement } from '@/shared/reseau-local/client-wifi';
import { CLE_JETON_SECONDAIRE } from '@/shared/reseau-local/client-wifi';
import { ajouterConflitsWifi, lireConflitsWifi, retirerConflitWifi } from '@/features/collaborateur/domain/conflits-wifi';
import {
  ajouterALaFile,
  appliquerChangement,
  corpsEnvoye,
  lireFile,
  retirerChangementsFiche,
  tablesAvecFile,
  type MutationWifi,
} from '@/features/collaborateur/domain/file-hors-ligne';
import { appliquerChangementsRecus } from '@/features/collaborateur/domain/changements-recus';
import { conflitDeReponse, rejouerFile } from '@/features/collaborateur/domain/rejeu';
import type { VerrouRejeu } from '@/features/collaborateur/domain/verrou-rejeu';
import { fusionnerStructure, lireCompte, STRUCTURE_DEFAUT, type Compte, type Structure } from '@/shared/comptes/compte';
import type { Fiche } from '@/shared/donnees/fiche';
import type { ChoixConflit, ConflitSync, IssueResolutionSync } from '@/shared/donnees/synchronisation';
import { echoue, reussi, type Resultat } from '@/shared/resultat';
import type { Stockage } from '@/shared/stockage/stockage';

export const MESSAGES_SECONDAIRE = {
  rafraichirRevoque: 'Votre session a été révoquée ou a expiré.',
  sansJeton: 'Session Wi-Fi non active.',
  soumettreRevoque: 'Session révoquée ou expirée par le Propriétaire.',
  horsLigne: 'Hors ligne : opération mise en brouillon local et sera synchronisée au retour du Wi-Fi.',
  conflit: 'Conflit de version détecté (HTTP 409) : choisissez la version à conserver.',
  refus: "Action refusée par l'appareil maître.",
  deconnexion: "Vous avez été déconnecté de l'équipe.",
  inactivite: "Session Wi-Fi expirée après 5 minutes d'inactivité.",
  arrierePlan: "Session Wi-Fi fermée après 5 minutes d'inactivité.",
} as const;

export interface EtatSecondaire {
  jeton: string;
  compte: Compte | null;
  structure: Structure;
  tables: Readonly<Record<string, readonly Fiche[]>>;
  enLigne: boolean;
  file: readonly MutationWifi[];
  conflits: readonly ConflitSync[];
  messageRejoindre: string;
  // Identifiant de la dernière session ouverte dans cette fenêtre : l'écran « Rejoindre » le
  // reprend après une fin de session (expiration, révocation), pour qu'il ne reste que les secrets.
  identifiantRejoindre: string;
}

// Dans le stockage de la session de la fenêtre, comme le jeton, mais gardé à la fin de session.
export const CLE_IDENTIFIANT_SECONDAIRE = 'korvan-wifi-secondary-identifiant';

export interface ChangementSoumis {
  type: 'upsert' | 'delete';
  table: string;
  record?: Record<string, unknown>;
  id?: string;
  base_version?: number | null;
}

export interface DependancesControleur {
  client: ClientWifi;
  preferences: Stockage;
  session: Stockage;
  verrou: VerrouRejeu;
  maintenant: () => Date;
  nouvelUuid: () => string;
  // Origine de la page, notée sur chaque changement mis en file.
  origine: string;
  tablesModules: readonly string[];
}

const estObjet = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const texte = (v: unknown): string | null => (typeof v === 'string' && v !== '' ? v : null);

function revisionDe(v: unknown): number | null {
  return typeof v === 'number' && Number.isSafeInteger(v) && v >= 0 ? v : null;
}

function versionDe(f: Fiche): number | null {
  const v = f.version_enregistrement;
  return typeof v === 'number' && Number.isInteger(v) && v >= 0 ? v : null;
}

export class ControleurSecondaire {
  private etat: EtatSecondaire;
  private readonly abonnes = new Set<() => void>();
  // Tables du dernier instantané, telles que reçues : la file est réappliquée dessus.
  private recues: unknown = {};
  // Révision du poste à laquelle `recues` correspond ; null : le prochain rafraîchissement
  // demande tout.
  private revisionRecue: number | null = null;
  private rafraichissementEnCours: Promise<void> | null = null;

  constructor(private readonly d: DependancesControleur) {
    this.etat = {
      jeton: '',
      compte: null,
      structure: { ...STRUCTURE_DEFAUT, niveaux: [] },
      tables: tablesAvecFile({}, d.tablesModules, []),
      enLigne: true,
      file: lireFile(d.preferences),
      conflits: lireConflitsWifi(d.preferences),
      messageRejoindre: '',
      identifiantRejoindre: d.session.lire(CLE_IDENTIFIANT_SECONDAIRE) ?? '',
    };
  }

  private retenirIdentifiant(compte: Compte): Partial<EtatSecondaire> {
    if (compte.identifiant) this.d.session.ecrire(CLE_IDENTIFIANT_SECONDAIRE, compte.identifiant);
    return compte.identifiant ? { identifiantRejoindre: compte.identifiant } : {};
  }

  lire = (): EtatSecondaire => this.etat;

  abonner = (rappel: () => void): (() => void) => {
    this.abonnes.add(rappel);
    return () => void this.abonnes.delete(rappel);
  };

  private changer(partiel: Partial<EtatSecondaire>): void {
    this.etat = { ...this.etat, ...partiel };
    for (const a of [...this.abonnes]) a();
  }

  /** File et conflits relus du stockage (après une écriture ici ou dans un autre onglet). */
  relireStockage = (): void => {
    const file = lireFile(this.d.preferences);
    this.changer({
      file,
      conflits: lireConflitsWifi(this.d.preferences),
      tables: tablesAvecFile(this.recues, this.d.tablesModules, file),
    });
  };

  /** Démarrage : un jeton gardé par la fenêtre rouvre la session s'il vaut encore. */
  async demarrer(): Promise<void> {
    const jeton = this.d.session.lire(CLE_JETON_SECONDAIRE);
    if (!jeton) return;
    const r = await this.d.client.snapshot(jeton);
    const compte = r.ok === true ? lireCompte(r.compte) : null;
    if (r.ok === true && compte) {
      this.recues = estObjet(r.tables) ? r.tables : {};
      this.revisionRecue = revisionDe(r.revision);
      const file = lireFile(this.d.preferences);
      this.changer({
        jeton,
        compte,
        structure: fusionnerStructure(r.structure),
        file,
        tables: tablesAvecFile(this.recues, this.d.tablesModules, file),
        ...this.retenirIdentifiant(compte),
      });
      return;
    }
    this.d.session.retirer(CLE_JETON_SECONDAIRE);
    this.changer({ messageRejoindre: texte(r.erreur) ?? '' });
  }

  /** Connexion réussie sur l'écran « Rejoindre » ; un rafraîchissement suit. */
  connecte(jeton: string, compte: Compte, structure: unknown): Promise<void> {
    this.revisionRecue = null;
    this.changer({ jeton, compte, structure: fusionnerStructure(structure), messageRejoindre: '', enLigne: true, ...this.retenirIdentifiant(compte) });
    return this.rafraichir();
  }

  /** Fin de session : jeton oublié, compte et tables effacés, message pour l'écran « Rejoindre ». */
  finirSession(message: string, jetonAttendu?: string): void {
    if (jetonAttendu !== undefined && this.etat.jeton !== jetonAttendu) return;
    this.d.session.retirer(CLE_JETON_SECONDAIRE);
    this.recues = {};
    this.revisionRecue = null;
    const file = lireFile(this.d.preferences);
    this.changer({ jeton: '', compte: null, tables: tablesAvecFile({}, this.d.tablesModules, file), file, messageRejoindre: message });
  }

  /** Déconnexion voulue (bannière, inactivité) : le poste est prévenu, l'échec ignoré. */
  deconnecter(message: string): void {
    const jeton = this.etat.jeton;
    this.finirSession(message);
    if (jeton) void this.d.client.deconnecter(jeton);
  }

  rafraichir(): Promise<void> {
    this.rafraichissementEnCours ??= this.rafraichirUneFois().finally(() => {
      this.rafraichissementEnCours = null;
    });
    return this.rafraichissementEnCours;
  }

  private async rafraichirUneFois(): Promise<void> {
    const jeton = this.etat.jeton;
    if (!jeton) return;
    const r = await this.d.client.snapshot(jeton, this.revisionRecue ?? undefined);
    if (this.etat.jeton !== jeton) return;
    if (r.revoque) {
      this.finirSession(texte(r.erreur) ?? MESSAGES_SECONDAIRE.rafraichirRevoque, jeton);
      return;
    }
    if (r.ok !== true) {
      this.changer({ enLigne: false });
      return;
    }
    // Une réponse partielle (rien de changé, ou les seules fiches changées) ne porte la structure
    // que si elle a changé : sinon on garde celle qu'on a.
    const partiel: Partial<EtatSecondaire> = { enLigne: true };
    if (Object.hasOwn(r, 'structure')) partiel.structure = fusionnerStructure(r.structure);
    const compte = lireCompte(r.compte);
    if (compte) partiel.compte = compte;
    const file = lireFile(this.d.preferences);
    partiel.file = file;
    if (Object.hasOwn(r, 'tables')) {
      this.recues = estObjet(r.tables) ? r.tables : {};
    } else if (Object.hasOwn(r, 'fiches') || Object.hasOwn(r, 'supprimees')) {
      this.recues = appliquerChangementsRecus(this.recues, r.fiches, r.supprimees);
    }
    this.revisionRecue = revisionDe(r.revision);
    partiel.tables = tablesAvecFile(this.recues, this.d.tablesModules, file);
    this.changer(partiel);
  }

  /** Rejeu quand la file n'est pas vide, sinon rafraîchissement (boucle et bouton « Synchroniser »). */
  synchroniser(): Promise<void> {
    return lireFile(this.d.preferences).length > 0 ? this.rejouer() : this.rafraichir();
  }

  async rejouer(): Promise<void> {
    const jeton = this.etat.jeton;
    if (!jeton) return;
    const issue = await rejouerFile({
      preferences: this.d.preferences,
      verrou: this.d.verrou,
      // Une session finie pendant le rejeu l'arrête : rien ne part sous un jeton abandonné.
      changer: (m) =>
        this.etat.jeton === jeton
          ? this.d.client.changer(jeton, corpsEnvoye(m, false))
          : Promise.resolve<ReponseChangement>({ ok: false, revoque: true, erreur: '' }),
    });
    this.relireStockage();
    switch (issue.etat) {
      case 'revoque':
        this.finirSession(issue.message, jeton);
        return;
      case 'horsLigne':
        if (this.etat.jeton === jeton) this.changer({ enLigne: false });
        return;
      case 'termine':
      case 'vide':
        await this.rafraichir();
        return;
      case 'occupe':
        return;
    }
  }

  private requete(c: ChangementSoumis): MutationWifi {
    const opRecord = c.record && typeof c.record.op_uuid === 'string' && c.record.op_uuid !== '' ? c.record.op_uuid : null;
    const m: MutationWifi = {
      op_uuid: opRecord ?? this.d.nouvelUuid(),
      type: c.type,
      table: c.table,
      cree_le: this.d.maintenant().toISOString(),
      origine: this.d.origine,
    };
    if (c.record) m.record = c.record;
    if (c.id !== undefined) m.id = c.id;
    if (c.base_version !== undefined) m.base_version = c.base_version;
    return m;
  }

  private mettreEnFile(m: MutationWifi): void {
    const file = ajouterALaFile(this.d.preferences, m);
    this.changer({ enLigne: false, file, tables: tablesAvecFile(this.recues, this.d.tablesModules, file) });
  }

  /**
   * Changement soumis au poste. Réussite : la fiche stockée (null pour une suppression). Échec
   * « horsLigne » : le changement attend en file ; « conflit » : gardé pour la boîte des
   * conflits ; « revoque » : la session est finie, le changement attend la prochaine connexion.
   */
  soumettreChangement = async (c: ChangementSoumis): Promise<Resultat<Fiche | null>> => {
    const jeton = this.etat.jeton;
    if (!jeton) return echoue(MESSAGES_SECONDAIRE.sansJeton);
    const m = this.requete(c);
    const r = await this.d.client.changer(jeton, corpsEnvoye(m, false));
    if (r.revoque) {
      const message = texte(r.erreur) ?? MESSAGES_SECONDAIRE.soumettreRevoque;
      // La session finit, le formulaire aussi : le changement attend en file la prochaine connexion.
      ajouterALaFile(this.d.preferences, m);
      this.finirSession(message, jeton);
      return echoue(message, 'revoque');
    }
    if (r.horsLigne) {
      this.mettreEnFile(m);
      return echoue(MESSAGES_SECONDAIRE.horsLigne, 'horsLigne');
    }
    const conflit = conflitDeReponse(m, r);
    if (conflit) {
      this.changer({ conflits: ajouterConflitsWifi(this.d.preferences, [conflit]) });
      return echoue(MESSAGES_SECONDAIRE.conflit, 'conflit');
    }
    if (r.ok === true) {
      const record = estObjet(r.record) ? (r.record as Fiche) : m.record;
      // La fiche stockée prend place aussitôt ; l'instantané qui suit la confirme.
      if (this.etat.jeton === jeton) {
        const applique = { ...m, ...(record ? { record } : {}) };
        const tables = { ...this.etat.tables };
        const table = tables[m.table];
        if (table) tables[m.table] = appliquerChangement(table, applique);
        this.changer({ enLigne: true, tables });
      }
      void this.rafraichir();
      return reussi(record ?? null);
    }
    return echoue(texte(r.erreur) ?? MESSAGES_SECONDAIRE.refus);
  };

  /**
   * Choix dans la boîte des conflits pour un conflit Wi-Fi. « Garder ma version locale » part
   * forcé sur la version distante ; hors ligne, il attend en file comme tout changement, avec
   * cette version distante pour base. Le conflit ne quitte la liste gardée qu'une fois le
   * choix parti ou mis en file.
   */
  resoudreConflit = async (table: string, id: string, choix: ChoixConflit): Promise<Resultat<IssueResolutionSync>> => {
    const jeton = this.etat.jeton;
    const conflit = this.etat.conflits.find((c) => c.table === table && c.id === id);
    if (!jeton) return echoue(MESSAGES_SECONDAIRE.sansJeton);
    if (!conflit) return reussi({ resolu: true, message: '', conflits: [...this.etat.conflits] });
    retirerChangementsFiche(this.d.preferences, table, id);
    if (choix === 'local') {
      const m: MutationWifi = {
        op_uuid: this.d.nouvelUuid(),
        type: 'upsert',
        table,
        record: conflit.local,
        base_version: versionDe(conflit.distant),
        cree_le: this.d.maintenant().toISOString(),
        origine: this.d.origine,
      };
      const r = await this.d.client.changer(jeton, corpsEnvoye(m, true));
      if (r.revoque) {
        // Le conflit reste gardé : il reviendra à la prochaine connexion.
        this.relireStockage();
        const message = texte(r.erreur) ?? MESSAGES_SECONDAIRE.soumettreRevoque;
        this.finirSession(message, jeton);
        return echoue(message);
      }
      if (r.horsLigne) this.mettreEnFile(m);
      else if (r.ok === true) this.changer({ enLigne: true });
    }
    const conflits = retirerConflitWifi(this.d.preferences, table, id);
    this.relireStockage();
    void this.rafraichir();
    return reussi({ resolu: true, message: '', conflits });
  };
}
