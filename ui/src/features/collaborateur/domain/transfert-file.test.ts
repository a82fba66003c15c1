import { describe, expect, it } from 'vitest';
import { CLE_FILE_HORS_LIGNE, ajouterALaFile, lireFile, type MutationWifi } from '@/features/collaborateur/domain/file-hors-ligne';
import { adresseTransfert, importerTransfert, lireTransfert, originesEtrangeres, paquetDeLaFile } from '@/features/collaborateur/domain/transfert-file';
import { stockageMemoire } from '@/shared/stockage/stockage';

const ancienne = 'http://192.168.1.20:47820';
const file: MutationWifi[] = [
  { op_uuid: 'a', type: 'upsert', table: 'stocks', record: { id: '1', designation: 'Planche d’okoumé é' }, base_version: 2, cree_le: 't1', origine: ancienne },
  { op_uuid: 'b', type: 'delete', table: 'stocks', id: '9', cree_le: '2026-03-01T10:00:00.000Z', origine: ancienne },
  { op_uuid: 'c', type: 'upsert', table: 'stocks', record: { id: '1', designation: 'Planche v2' }, base_version: 3, cree_le: 't2', origine: ancienne },
];

describe('transfert de la file vers une nouvelle adresse du poste', () => {
  it('aller-retour par le fragment : la nouvelle page ajoute ce qu’elle n’a pas, une seule fois', () => {
    const adresse = adresseTransfert('192.168.1.31:47821/rejoindre-equipe?invite=123456', file)!;
    const url = new URL(adresse);
    expect(`${url.origin}${url.pathname}${url.search}`).toBe('http://192.168.1.31:47821/rejoindre-equipe?invite=123456');
    const recus = lireTransfert(url.hash)!;
    expect(recus).toEqual(file);
    const s = stockageMemoire();
    ajouterALaFile(s, { op_uuid: 'a', type: 'upsert', table: 'stocks', record: { id: '1' }, cree_le: '' });
    expect(importerTransfert(s, recus)).toBe(2);
    expect(importerTransfert(s, recus)).toBe(0);
    expect(lireFile(s).map((m) => m.op_uuid)).toEqual(['a', 'b', 'c']);
    expect(originesEtrangeres(lireFile(s), 'http://192.168.1.31:47821')).toEqual([ancienne]);
  });

  it.each([
    ['rien', ''],
    ['autre fragment', '#jeton=abc'],
    ['base64 cassé', '#korvan-file=%%%'],
    ['pas du JSON', `#korvan-file=${btoa('oups')}`],
    ['trop long', `#korvan-file=${'A'.repeat(8_000_001)}`],
  ])('fragment hostile ou absent (%s) : rien', (_cas, fragment) => {
    const r = lireTransfert(fragment);
    expect(r === null || r.length === 0).toBe(true);
  });

  it('adresse refusée quand ce n’est pas du http(s)', () => {
    expect(adresseTransfert('   ', file)).toBeNull();
    expect(adresseTransfert('javascript:alert(1)', file)).toBeNull();
    expect(adresseTransfert('ftp://poste/x', file)).toBeNull();
  });

  it('paquet de synchronisation : dernière version de chaque fiche, suppressions en tombstones', () => {
    const { nomFichier, texte } = paquetDeLaFile(file, new Date(1_700_000_000_000), 'collaborateur');
    expect(nomFichier).toBe('sync-ztr-1700000000000.json');
    const paquet = JSON.parse(texte);
    expect(paquet.version_format).toBe(1);
    expect(paquet.tables).toEqual({ stocks: [{ id: '1', designation: 'Planche v2' }] });
    expect(paquet.tombstones).toEqual([{ table: 'stocks', id: '9', deleted_at: '2026-03-01T10:00:00.000Z', deleted_by: 'collaborateur' }]);
    expect(JSON.parse(stockageMemoire({ [CLE_FILE_HORS_LIGNE]: JSON.stringify(file) }).lire(CLE_FILE_HORS_LIGNE)!)).toHaveLength(3);
  });
});
