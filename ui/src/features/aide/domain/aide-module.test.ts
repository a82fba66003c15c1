import { describe, expect, it } from 'vitest';
import { champsAReseigner, documentAssocie, libelleOnglet } from '@/features/aide/domain/aide-module';
import { modulesAtelier } from '@/shared/modules/modules-atelier';
import type { ChampModule, ConfigModule } from '@/shared/modules/types';

const champ = (libelle: string, obligatoire: boolean): ChampModule => ({
  cle: libelle.toLowerCase(),
  libelle,
  type: 'texte',
  obligatoire,
  court: false,
  options: [],
});
const base = modulesAtelier()[3]!;
const module = (champs: ChampModule[], extra: Partial<ConfigModule> = {}): ConfigModule => ({ ...base, champs, ...extra });

describe('aide d’un module', () => {
  it.each([
    ['obligatoires seulement', [champ('A', false), champ('B', true), champ('C', true)], 'B, C'],
    ['aucun obligatoire : les quatre premiers', [champ('A', false), champ('B', false), champ('C', false), champ('D', false), champ('E', false)], 'A, B, C, D'],
    ['aucun obligatoire, moins de quatre champs', [champ('A', false), champ('B', false)], 'A, B'],
    ['aucun champ', [], ''],
  ] as const)('%s', (_cas, champs, attendu) => {
    expect(champsAReseigner(module([...champs]))).toBe(attendu);
  });

  it('document associé : le premier, sinon « Document A4 »', () => {
    expect(documentAssocie(module([], { documents: [] }))).toBe('Document A4');
    expect(documentAssocie(modulesAtelier()[0]!)).toBe('Devis officiel et bon de commande menuiserie sur mesure A4');
  });

  it('onglet : le nom court, sinon le nom', () => {
    expect(libelleOnglet(modulesAtelier()[0]!)).toBe('Commandes & Devis');
    expect(libelleOnglet(module([], { nomCourt: undefined }))).toBe(base.nom);
    expect(libelleOnglet(module([], { nomCourt: '' }))).toBe(base.nom);
  });
});
