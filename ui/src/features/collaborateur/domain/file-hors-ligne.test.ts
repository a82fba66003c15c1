import { describe, expect, it } from 'vitest';
import {
  CLE_FILE_HORS_LIGNE,
  ajouterALaFile,
  corpsEnvoye,
  lireFile,
  retirerChangementsFiche,
  retirerReglees,
  tablesAvecFile,
  type MutationWifi,
} from '@/features/collaborateur/domain/file-hors-ligne';
import { stockageMemoire } from '@/shared/stockage/stockage';

const upsert = (op: string, id: string, extra: Record<string, unknown> = {}): MutationWifi => ({
  op_uuid: op,
  type: 'upsert',
  table: 'stocks',
  record: { id, designation: `fiche ${id}`, ...extra },
  base_version: null,
  cree_le: '2026-01-01T00:00:00.000Z',
});
const suppression = (op: string, id: string): MutationWifi => ({ op_uuid: op, type: 'delete', table: 'stocks', id, cree_le: '' });

describe('lecture de la file stockée', () => {
  it.each([
    ['absente', null, 0],
    ['pas du JSON', '{oups', 0],
    ['un objet', '{"a":1}', 0],
    ['un nombre', '42', 0],
    ['entrées illisibles ignorées', JSON.stringify([{ op_uuid: '' }, 3, { op_uuid: 'a', type: 'delete', table: 't', id: 'x' }]), 1],
  ])('%s → %i entrée(s)', (_cas, valeur, attendu) => {
    const s = stockageMemoire(valeur === null ? {} : { [CLE_FILE_HORS_LIGNE]: valeur });
    expect(lireFile(s)).toHaveLength(attendu);
  });

  it('stockage en panne : file vide, aucune exception', () => {
    expect(lireFile(stockageMemoire({}, true))).toEqual([]);
  });
});

describe('écritures de la file', () => {
  it('même op_uuid : l’ancienne entrée part, la nouvelle va à la fin', () => {
    const s = stockageMemoire();
    ajouterALaFile(s, upsert('a', '1'));
    ajouterALaFile(s, upsert('b', '2'));
    ajouterALaFile(s, upsert('a', '1', { designation: 'neuve' }));
    expect(lireFile(s).map((m) => [m.op_uuid, m.record?.designation])).toEqual([
      ['b', 'fiche 2'],
      ['a', 'neuve'],
    ]);
  });

  it('retirer les réglées relit la file stockée : un ajout venu entre-temps reste', () => {
    const s = stockageMemoire();
    ajouterALaFile(s, upsert('a', '1'));
    ajouterALaFile(s, upsert('b', '2'));
    const luAuDebut = lireFile(s);
    ajouterALaFile(s, upsert('c', '3')); // enregistré pendant le rejeu
    retirerReglees(s, new Set(luAuDebut.map((m) => m.op_uuid)));
    expect(lireFile(s).map((m) => m.op_uuid)).toEqual(['c']);
  });

  it('retirer les changements d’une fiche (upsert par record.id, delete par id)', () => {
    const s = stockageMemoire();
    ajouterALaFile(s, upsert('a', '1'));
    ajouterALaFile(s, suppression('b', '1'));
    ajouterALaFile(s, upsert('c', '2'));
    retirerChangementsFiche(s, 'stocks', '1');
    expect(lireFile(s).map((m) => m.op_uuid)).toEqual(['c']);
  });
});

describe('tables partagées', () => {
  it('copie des tables reçues, file appliquée dans l’ordre ; tables manquantes vides', () => {
    const recues = { stocks: [{ id: '1', v: 'poste' }, { id: '2', v: 'poste' }], caisse: 'pas un tableau' };
    const file = [upsert('a', '1', { v: 'ici' }), upsert('b', '9'), suppression('c', '2'), upsert('d', 'x')];
    const tables = tablesAvecFile(recues, ['stocks', 'caisse', 'personnes'], file);
    expect(tables.stocks!.map((f) => [f.id, f.v ?? ''])).toEqual([
      ['x', ''],
      ['9', ''],
      ['1', 'ici'],
    ]);
    expect(tables.caisse).toEqual([]);
    expect(tables.personnes).toEqual([]);
    expect(recues.stocks).toHaveLength(2);
  });

  it('le corps envoyé porte force et jamais l’origine', () => {
    const corps = corpsEnvoye({ ...upsert('a', '1'), origine: 'http://10.0.0.2:47820' }, false);
    expect(corps.force).toBe(false);
    expect(corps).not.toHaveProperty('origine');
  });
});
