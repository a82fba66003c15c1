// Magasin de la formation sur l'appareil d'un collaborateur : ses résultats et ses fiches
// d'entraînement restent dans le navigateur (IndexedDB), jamais sur le poste. Petit magasin
// versionné : la version de la base dit quelles tables existent ; chaque fiche porte sa
// `version_enregistrement`. Aucun journal sur l'appareil.
//
// Chaque écriture est une transaction readwrite qui relit ce qui est gardé avant d'écrire :
// deux onglets ne perdent pas une meilleure note l'un de l'autre.
import {
  appliquerTentative,
  resultatsDeLApprenant,
  type ResultatFormation,
  type Tentative,
} from '@/features/formation/domain/notation';

export const NOM_BASE_FORMATION = 'korvan-formation-appareil';
export const VERSION_BASE_FORMATION = 1;
const TABLE_RESULTATS = 'formation';
const TABLE_FICHES = 'fiches_formation';

export type FicheFormation = Record<string, unknown> & { id: string; table: string };

export interface MagasinFormation {
  lireResultats(): Promise<unknown[]>;
  // Relit le résultat gardé, applique la tentative et l'écrit, dans une seule transaction.
  enregistrerTentative(t: Tentative): Promise<ResultatFormation>;
  lireFiches(table: string): Promise<FicheFormation[]>;
  // Fiche sans `id` : création ; avec `id` : modification. Même `op_uuid` que la fiche gardée :
  // rien n'est réécrit (rejeu sans effet).
  enregistrerFiche(table: string, fiche: Readonly<Record<string, unknown>>, contexte: ContexteEcriture): Promise<FicheFormation>;
  supprimerFiche(table: string, id: string): Promise<void>;
  fermer(): void;
}

export interface ContexteEcriture {
  maintenantIso: string;
  nouvelId: () => string;
}

function requete<T>(r: IDBRequest<T>): Promise<T> {
  return new Promise((resoudre, rejeter) => {
    r.onsuccess = () => resoudre(r.result);
    r.onerror = () => rejeter(r.error ?? new Error('Erreur IndexedDB'));
  });
}

function finTransaction(tx: IDBTransaction): Promise<void> {
  return new Promise((resoudre, rejeter) => {
    tx.oncomplete = () => resoudre();
    tx.onerror = () => rejeter(tx.error ?? new Error('Erreur IndexedDB'));
    tx.onabort = () => rejeter(tx.error ?? new Error('Transaction IndexedDB annulée'));
  });
}

// Création des tables, version par version : une base ouverte d'une version plus ancienne
// reçoit seulement ce qui lui manque.
function migrer(db: IDBDatabase, ancienne: number): void {
  if (ancienne < 1) {
    const resultats = db.createObjectStore(TABLE_RESULTATS, { keyPath: 'id' });
    resultats.createIndex('apprenant_id', 'apprenant_id');
    resultats.createIndex('module_id', 'module_id');
    resultats.createIndex('etat', 'etat');
    const fiches = db.createObjectStore(TABLE_FICHES, { keyPath: ['table', 'id'] });
    fiches.createIndex('table', 'table');
  }
}

export async function ouvrirMagasinFormation(fabrique: IDBFactory): Promise<MagasinFormation> {
  const ouverture = fabrique.open(NOM_BASE_FORMATION, VERSION_BASE_FORMATION);
  ouverture.onupgradeneeded = (e) => migrer(ouverture.result, e.oldVersion);
  const db = await requete(ouverture);

  return {
    async lireResultats() {
      const tx = db.transaction(TABLE_RESULTATS, 'readonly');
      return requete(tx.objectStore(TABLE_RESULTATS).getAll());
    },

    async enregistrerTentative(t) {
      const tx = db.transaction(TABLE_RESULTATS, 'readwrite');
      const table = tx.objectStore(TABLE_RESULTATS);
      const fin = finTransaction(tx);
      const garde: unknown = await requete(table.get(`${t.apprenant}::${t.moduleId}`));
      const nouveau = appliquerTentative(garde === undefined ? undefined : resultatsDeLApprenant([garde], t.apprenant).get(t.moduleId), t);
      table.put(nouveau);
      await fin;
      return nouveau;
    },

    async lireFiches(nom) {
      const tx = db.transaction(TABLE_FICHES, 'readonly');
      const fiches = (await requete(tx.objectStore(TABLE_FICHES).index('table').getAll(nom))) as FicheFormation[];
      return fiches.sort((a, b) => String(b.modifie_le ?? '').localeCompare(String(a.modifie_le ?? '')));
    },

    async enregistrerFiche(nom, partielle, contexte) {
      const tx = db.transaction(TABLE_FICHES, 'readwrite');
      const table = tx.objectStore(TABLE_FICHES);
      const fin = finTransaction(tx);
      const id = typeof partielle.id === 'string' && partielle.id !== '' ? partielle.id : contexte.nouvelId();
      const gardee = (await requete(table.get([nom, id]))) as FicheFormation | undefined;
      if (gardee && typeof partielle.op_uuid === 'string' && gardee.op_uuid === partielle.op_uuid) {
        await fin;
        return gardee;
      }
      const version = typeof gardee?.version_enregistrement === 'number' ? gardee.version_enregistrement : 0;
      const fiche: FicheFormation = {
        ...gardee,
        ...partielle,
        table: nom,
        id,
        op_uuid: typeof partielle.op_uuid === 'string' ? partielle.op_uuid : contexte.nouvelId(),
        version_enregistrement: version + 1,
        cree_le: typeof gardee?.cree_le === 'string' ? gardee.cree_le : contexte.maintenantIso,
        modifie_le: contexte.maintenantIso,
        est_exemple: false,
        est_formation: true,
      };
      table.put(fiche);
      await fin;
      return fiche;
    },

    async supprimerFiche(nom, id) {
      const tx = db.transaction(TABLE_FICHES, 'readwrite');
      const fin = finTransaction(tx);
      tx.objectStore(TABLE_FICHES).delete([nom, id]);
      await fin;
    },

    fermer: () => db.close(),
  };
}
