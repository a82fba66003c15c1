import { IDBFactory } from 'fake-indexeddb';
import { describe, expect, it } from 'vitest';
import { NOM_BASE_FORMATION, ouvrirMagasinFormation, VERSION_BASE_FORMATION } from '@/features/formation/api/magasin-appareil';

const tentative = (note: number, aujourdhui: string, maintenantMs: number, apprenant = 'Gaëlle') => ({
  apprenant,
  moduleId: 'module2',
  note,
  aujourdhui,
  maintenantMs,
});

function contexte(iso: string) {
  let n = 0;
  return { maintenantIso: iso, nouvelId: () => `id-${++n}` };
}

describe('magasin de la formation sur l’appareil (IndexedDB)', () => {
  it('garde les résultats d’une ouverture à l’autre et ne les fait jamais reculer', async () => {
    const fabrique = new IDBFactory();
    const m = await ouvrirMagasinFormation(fabrique);
    await m.enregistrerTentative(tentative(12, '10/12/2026', 1_781_000_000_0031));
    await m.enregistrerTentative(tentative(16, '11/12/2026', 1_781_000_000_0032));
    const apres = await m.enregistrerTentative(tentative(4, '12/12/2026', 1_781_000_000_0033));
    await m.enregistrerTentative(tentative(20, '12/12/2026', 1_781_000_000_0034, 'Jean'));
    expect(apres).toEqual({
      id: 'Gaëlle::module2',
      apprenant_id: 'Gaëlle',
      module_id: 'module2',
      etat: 'reussi',
      note: 16,
      reference: 'CERT-ZTR-MODULE2-0031',
      date_reussite: '11/12/2026',
      date_delivrance: '11/12/2026',
    });
    m.fermer();

    // Navigateur relancé : la même base, la même version, les mêmes résultats.
    const relu = await ouvrirMagasinFormation(fabrique);
    const resultats = await relu.lireResultats();
    expect(resultats).toHaveLength(2);
    expect(resultats).toContainEqual(apres);
    relu.fermer();
    const brute = await new Promise<IDBDatabase>((ok) => {
      const r = fabrique.open(NOM_BASE_FORMATION);
      r.onsuccess = () => ok(r.result);
    });
    expect(brute.version).toBe(VERSION_BASE_FORMATION);
    expect([...brute.objectStoreNames].sort()).toEqual(['fiches_formation', 'formation']);
    expect([...brute.transaction('formation').objectStore('formation').indexNames].sort()).toEqual(['apprenant_id', 'etat', 'module_id']);
    brute.close();
  });

  it('fiches d’entraînement versionnées, rejeu d’un même op_uuid sans effet, suppression', async () => {
    const m = await ouvrirMagasinFormation(new IDBFactory());
    const creee = await m.enregistrerFiche('commandes', { nom_client: 'Client A', op_uuid: 'op-1' }, contexte('2026-12-10T08:00:00.000Z'));
    expect(creee).toMatchObject({
      id: 'id-1',
      table: 'commandes',
      nom_client: 'Client A',
      op_uuid: 'op-1',
      version_enregistrement: 1,
      cree_le: '2026-12-10T08:00:00.000Z',
      modifie_le: '2026-12-10T08:00:00.000Z',
      est_formation: true,
      est_exemple: false,
    });
    const rejeu = await m.enregistrerFiche('commandes', { id: 'id-1', nom_client: 'Autre', op_uuid: 'op-1' }, contexte('2026-12-11T08:00:00.000Z'));
    expect(rejeu).toEqual(creee);
    const modifiee = await m.enregistrerFiche('commandes', { id: 'id-1', nom_client: 'Client B', op_uuid: 'op-2' }, contexte('2026-12-12T08:00:00.000Z'));
    expect(modifiee).toMatchObject({ version_enregistrement: 2, cree_le: '2026-12-10T08:00:00.000Z', modifie_le: '2026-12-12T08:00:00.000Z', nom_client: 'Client B' });
    await m.enregistrerFiche('stocks', { designation: 'Planche' }, contexte('2026-12-12T09:00:00.000Z'));
    expect((await m.lireFiches('commandes')).map((f) => f.nom_client)).toEqual(['Client B']);
    expect(await m.lireFiches('stocks')).toHaveLength(1);
    await m.supprimerFiche('commandes', 'id-1');
    expect(await m.lireFiches('commandes')).toEqual([]);
    expect(await m.lireFiches('stocks')).toHaveLength(1);
    m.fermer();
  });
});

describe('accès aux fiches du mode formation de l’appareil', () => {
  it('lit, écrit et supprime dans le navigateur ; refuse les fiches réelles', async () => {
    const { accesFichesFormation, MESSAGE_HORS_FORMATION, uuidV4 } = await import('@/features/formation/api/fiches-appareil');
    const fabrique = new IDBFactory();
    let graine = 0;
    const aleatoire = (o: Uint8Array<ArrayBuffer>) => o.map(() => graine++ & 0xff);
    const acces = accesFichesFormation({ magasin: () => ouvrirMagasinFormation(fabrique), maintenant: () => new Date('2026-12-15T09:00:00.000Z'), aleatoire });
    const ecrite = await acces.enregistrerFiche('caisse_menuiserie', { libelle: 'Essai' }, true);
    expect(ecrite.ok && ecrite.valeur).toMatchObject({ libelle: 'Essai', est_formation: true, version_enregistrement: 1, modifie_le: '2026-12-15T09:00:00.000Z' });
    expect(ecrite.ok && 'table' in ecrite.valeur).toBe(false);
    expect(ecrite.ok && String(ecrite.valeur.id)).toMatch(/^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$/);
    const lues = await acces.lireTable('caisse_menuiserie', true);
    expect(lues.ok && lues.valeur.length).toBe(1);
    expect(await acces.lireTable('caisse_menuiserie', false)).toEqual({ ok: false, message: MESSAGE_HORS_FORMATION });
    expect(await acces.supprimerFiches('caisse_menuiserie', [String(ecrite.ok && ecrite.valeur.id)])).toEqual({ ok: true, valeur: 1 });
    expect(await acces.lireTable('caisse_menuiserie', true)).toEqual({ ok: true, valeur: [] });
    expect(uuidV4((o) => o.fill(0xff))).toBe('ffffffff-ffff-4fff-bfff-ffffffffffff');
  });
});
