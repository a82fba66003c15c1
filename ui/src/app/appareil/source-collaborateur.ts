// La source de données de l'appareil d'un collaborateur. Les fiches sont les tables reçues du
// poste, file d'attente appliquée ; chaque écriture part au poste par son client, une à une
// (hors ligne, elle attend en file) ; les conflits Wi-Fi se règlent par le même client. Le mode
// formation reste dans le navigateur. Les tableaux de bord (accueil, créances) lisent les mêmes
// tables (l'argent de l'atelier y est calculé par les règles du cœur) ; les relances des clients
// sont lues et journalisées par le poste. Les autres commandes sont celles de la source de la page.
import type { ChangementSoumis, EtatSecondaire } from '@/features/collaborateur/domain/controleur-secondaire';
import { sommesAtelier } from '@/features/accueil/domain/argent-atelier';
import { pageCreances } from '@/features/creances/domain/creances';
import { ficheSoumiseHote } from '@/features/modules/domain/valeurs-formulaire';
import { estFicheFormation, type Fiche } from '@/shared/donnees/fiche';
import type { AccesFiches, SourceDonnees } from '@/shared/donnees/source-donnees';
import type { ChoixConflit, IssueResolutionSync } from '@/shared/donnees/synchronisation';
import type { RelancesPoste } from '@/shared/reseau-local/relances-poste';
import { echoue, reussi, type Resultat } from '@/shared/resultat';

export const MESSAGE_REFUS_MAITRE = "Enregistrement refusé par l'appareil maître.";
export const MESSAGE_SUPPRESSION_REFUSEE = "Suppression refusée par l'appareil maître.";

// Ce que la source demande au client de l'appareil.
export interface ClientAppareil {
  lire(): EtatSecondaire;
  abonner(rappel: () => void): () => void;
  soumettreChangement(c: ChangementSoumis): Promise<Resultat<Fiche | null>>;
  resoudreConflit(table: string, id: string, choix: ChoixConflit): Promise<Resultat<IssueResolutionSync>>;
}

export interface DependancesSourceCollaborateur {
  client: ClientAppareil;
  // Source de la page, pour les commandes que l'appareil ne réalise pas lui-même.
  page: SourceDonnees;
  // Fiches d'entraînement, gardées dans le navigateur.
  formation: AccesFiches;
  maintenant: () => Date;
  nouvelUuid: () => string;
  // Relances des clients, journalisées par le poste au nom de la session de l'appareil.
  relances: RelancesPoste;
}

// La fiche réduite à son `id` et aux champs demandés, comme la lecture du cœur.
function reduite(fiche: Fiche, champs: readonly string[]): Fiche {
  const r: Record<string, unknown> = { id: fiche.id };
  for (const c of champs) if (Object.hasOwn(fiche, c)) r[c] = fiche[c];
  return r;
}

export function creerSourceCollaborateur(d: DependancesSourceCollaborateur): SourceDonnees {
  const soumettre = async (c: ChangementSoumis, refus: string): Promise<Resultat<Fiche | null>> => {
    try {
      const r = await d.client.soumettreChangement(c);
      // Sans message ni cause, le refus du poste reçoit le sien ; une cause garde le texte de l'écran.
      return r.ok || r.cause !== undefined || r.message.trim() !== '' ? r : echoue(refus);
    } catch {
      return echoue(refus);
    }
  };

  const fiches: AccesFiches = {
    async lireTable(table, formation) {
      if (formation) return d.formation.lireTable(table, true);
      return reussi((d.client.lire().tables[table] ?? []).filter((f) => !estFicheFormation(f)));
    },

    async enregistrerFiche(table, fiche, formation, versionBase) {
      if (formation) return d.formation.enregistrerFiche(table, fiche, true);
      const idEdite = typeof fiche.id === 'string' && fiche.id !== '' ? fiche.id : null;
      const base = idEdite === null ? null : (versionBase ?? null);
      const record = ficheSoumiseHote(fiche, {
        idEdite,
        versionBase: base,
        nouvelUuid: d.nouvelUuid,
        maintenantIso: d.maintenant().toISOString(),
      });
      const r = await soumettre({ type: 'upsert', table, record, base_version: base }, MESSAGE_REFUS_MAITRE);
      return r.ok ? reussi(r.valeur ?? record) : r;
    },

    // Le poste reçoit les changements un à un : pas de lot hors formation.
    ecritParLots: (formation) => formation,

    async enregistrerFiches(table, lot, formation) {
      if (formation) return d.formation.enregistrerFiches(table, lot, true);
      const issues: Resultat<Fiche>[] = [];
      for (const fiche of lot) issues.push(await fiches.enregistrerFiche(table, fiche, false));
      return reussi(issues);
    },

    // Un « delete » par id, arrêt au premier refus (les ids déjà soumis le restent) ; un
    // changement mis en attente hors ligne compte comme fait.
    async supprimerFiches(table, ids, formation) {
      if (formation) return d.formation.supprimerFiches(table, ids, true);
      for (const id of ids) {
        const r = await soumettre({ type: 'delete', table, id }, MESSAGE_SUPPRESSION_REFUSEE);
        if (!r.ok && r.cause !== 'horsLigne') return echoue(r.message);
      }
      return reussi(ids.length);
    },

    // Les tables changent à chaque instantané du poste et à chaque passage de la file.
    observerTables(rappel) {
      let tables = d.client.lire().tables;
      return d.client.abonner(() => {
        const suivantes = d.client.lire().tables;
        if (suivantes === tables) return;
        tables = suivantes;
        rappel();
      });
    },
  };

  // La lecture par révision de la source de la page lirait les tables par le cœur du poste :
  // l'appareil lit toujours les siennes.
  // L'aperçu de liste du cœur aussi : l'appareil a ses tables en mémoire.
  const { lireTableSiChangee: _lectureDuPoste, apercuListe: _apercuDuPoste, ...commandesPage } = d.page;
  return {
    ...commandesPage,
    ...fiches,
    async lireChampsModule(table, champs) {
      const reelles = (d.client.lire().tables[table] ?? []).filter((f) => !estFicheFormation(f));
      return reussi(reelles.map((f) => reduite(f, champs)));
    },
    // Les sommes du cœur du poste, par les mêmes règles, sur les tables reçues.
    async argentAtelier(aujourdhui) {
      const reelles = (table: string) => (d.client.lire().tables[table] ?? []).filter((f) => !estFicheFormation(f));
      const tables = { commandes: reelles('commandes_menuiserie'), stocks: reelles('stock_bois_quincaillerie'), caisse: reelles('caisse_menuiserie') };
      return reussi({ ...sommesAtelier(tables, aujourdhui) });
    },
    // Les créances rangées comme par le cœur du poste, sur la table reçue.
    async creancesClients(debut, nombre) {
      return reussi({ ...pageCreances(d.client.lire().tables.commandes_menuiserie ?? [], debut, nombre) });
    },
    resoudreConflitSync: (table, id, choix) => d.client.resoudreConflit(table, id, choix),
    journaliserRelance: (id) => d.relances.journaliser(id),
    dernieresRelances: () => d.relances.dernieres(),
  };
}
