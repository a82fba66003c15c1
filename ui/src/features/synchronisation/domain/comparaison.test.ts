import { describe, expect, it } from 'vitest';
import {
  ajouterConflits,
  ligneContexte,
  lignesComparaison,
  titreConflits,
  versionAffichee,
  versionDistanteAffichee,
  versionLocaleAffichee,
} from '@/features/synchronisation/domain/comparaison';
import { modulesAtelier } from '@/shared/modules/modules-atelier';
import type { ConflitSync } from '@/shared/donnees/synchronisation';
import type { ChampModule, ConfigModule } from '@/shared/modules/types';

const champ = (cle: string, libelle: string): ChampModule => ({ cle, libelle, type: 'texte', obligatoire: false, court: false, options: [] });
const stock = { id: 'stock', nom: 'Stock atelier', table: 'stocks', champs: [champ('prix_unitaire', 'Prix unitaire'), champ('designation', 'Désignation')] } as unknown as ConfigModule;
const MODULES = [stock];

const conflit = (local: Record<string, unknown>, distant: Record<string, unknown>, table = 'stocks', id = 'f1'): ConflitSync => ({
  table,
  id,
  local,
  distant,
  source: 'paquet',
});

describe('titre et contexte', () => {
  it.each([
    [1, 'Conflit de synchronisation (1 restant)'],
    [2, 'Conflit de synchronisation (2 restants)'],
    [3, 'Conflit de synchronisation (3 restants)'],
  ])('%i en attente → %s', (n, titre) => expect(titreConflits(n)).toBe(titre));

  it.each([
    ['stocks', 'abcdefghijklmnopq', 'Module : Stock atelier · Fiche abcdefghijkl ·'],
    ['inconnue', 'court', 'Module : inconnue · Fiche court ·'],
  ])('table %s, id %s', (table, id, texte) => expect(ligneContexte(conflit({}, {}, table, id), MODULES)).toBe(texte));

  it('une fiche d’un vrai module est nommée par son code et son libellé principal', () => {
    const atelier = modulesAtelier();
    const c: ConflitSync = { ...conflit({ numero_commande: 'COM-2026-0007', nom_client: 'Mme Ebouka' }, {}, 'commandes_menuiserie', 'uuid-0123456789abcdef') };
    expect(ligneContexte(c, atelier)).toBe('Module : Commandes meubles, portes, fenêtres et devis clients · Fiche COM-2026-0007 — Mme Ebouka ·');
    // La version distante d'abord ; une fiche sans code ni libellé garde le début de son id.
    expect(ligneContexte({ ...c, distant: { numero_commande: 'COM-2026-0008' } }, atelier)).toContain('Fiche COM-2026-0008 — Mme Ebouka ·');
    expect(ligneContexte({ ...c, local: {} }, atelier)).toContain('Fiche uuid-0123456 ·');
  });

  it('les montants sont au format monétaire, les autres valeurs telles quelles', () => {
    const c = conflit({ prix_unitaire: 240000, quantite: 2, nom_client: 'A' }, { prix_unitaire: '150000', quantite: 2, nom_client: 'A' }, 'commandes_menuiserie');
    const lignes = lignesComparaison(c, modulesAtelier(), 'FCFA');
    expect(lignes.find((l) => l.membre === 'prix_unitaire')).toMatchObject({ local: '240 000 FCFA', distant: '150 000 FCFA', differe: true });
    expect(lignes.find((l) => l.membre === 'quantite')).toMatchObject({ local: '2', distant: '2', differe: false });
  });

  it('Wi-Fi : la version locale est celle sur laquelle la modification a été faite', () => {
    const envoyee = { version_enregistrement: 2 };
    expect(versionLocaleAffichee({ ...conflit(envoyee, { version_enregistrement: 2 }), source: 'wifi' })).toBe(1);
    expect(versionLocaleAffichee(conflit(envoyee, { version_enregistrement: 2 }))).toBe(2);
    expect(versionLocaleAffichee({ ...conflit({}, {}), source: 'wifi' })).toBe(1);
  });

  it('collaborateur tiré par le poste : la version distante est celle sur laquelle il a travaillé', () => {
    const k = { ...conflit({ version_enregistrement: 2 }, { version_enregistrement: 2 }), source: 'equipe' as const };
    expect(versionLocaleAffichee(k)).toBe(2);
    expect(versionDistanteAffichee(k)).toBe(1);
    expect(versionDistanteAffichee(conflit({}, { version_enregistrement: 2 }))).toBe(2);
  });

  it.each([
    [{ version_enregistrement: 4 }, 4],
    [{}, 1],
    [{ version_enregistrement: '4' }, 1],
  ])('version affichée de %j : %i', (fiche, v) => expect(versionAffichee(fiche)).toBe(v));
});

describe('lignesComparaison', () => {
  const gestion = { id: 'f1', op_uuid: 'u', cree_le: 'c', modifie_le: 'm', version_enregistrement: 3, est_exemple: false, est_formation: false };

  it.each([
    [
      'membres du local puis du distant, chacun une fois, gestion exclue',
      { ...gestion, designation: 'Vis', prix_unitaire: 100 },
      { ...gestion, op_uuid: 'v', note: 'x', prix_unitaire: 120, designation: 'Vis' },
      [
        ['Désignation', 'Vis', 'Vis', false],
        ['Prix unitaire', '100', '120', true],
        ['note', '—', 'x', true],
      ],
    ],
    [
      'absent et null donnent le tiret, donc aucune différence',
      { designation: null },
      {},
      [['Désignation', '—', '—', false]],
    ],
    [
      'valeurs non textuelles rendues en texte',
      { actif: true, lignes: [{ q: 1 }] },
      { actif: false, lignes: [{ q: 1 }] },
      [
        ['actif', 'true', 'false', true],
        ['lignes', '[{"q":1}]', '[{"q":1}]', false],
      ],
    ],
  ])('%s', (_cas, local, distant, attendu) => {
    const lignes = lignesComparaison(conflit(local, distant), MODULES).map((l) => [l.champ, l.local, l.distant, l.differe]);
    expect(lignes).toEqual(attendu);
  });

  it('sans module pour la table, le nom du membre sert de libellé', () => {
    expect(lignesComparaison(conflit({ prix_unitaire: 1 }, { prix_unitaire: 1 }, 'autre'), MODULES)[0]?.champ).toBe('prix_unitaire');
  });
});

describe('ajouterConflits', () => {
  const a = conflit({ v: 1 }, {}, 'stocks', 'a');
  const b = conflit({ v: 1 }, {}, 'stocks', 'b');
  const a2 = conflit({ v: 2 }, {}, 'stocks', 'a');
  const aAilleurs = conflit({ v: 3 }, {}, 'clients', 'a');
  it.each([
    ['à la fin', [a], [b], [a, b]],
    ['même fiche remplacée à sa place', [a, b], [a2], [a2, b]],
    ['même id dans une autre table : distinct', [a], [aAilleurs], [a, aAilleurs]],
    ['liste vide', [], [a, b], [a, b]],
  ])('%s', (_cas, liste, nouveaux, attendu) => expect(ajouterConflits(liste, nouveaux)).toEqual(attendu));
});
