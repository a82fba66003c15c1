import { describe, expect, it } from 'vitest';
import { evaluerIndicateurs } from '@/shared/modules/indicateurs';
import { modulesAtelier, trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import type { ContexteGeneration } from '@/shared/modules/generateurs';
import { texteCsv } from '@/features/modules/domain/csv-export';
import {
  champDeColonne,
  ficheDepuisLigneCsv,
  MESSAGE_CSV_VIDE,
  messageImportCsv,
  nombreCelluleCsv,
  preparerImportCsv,
} from '@/features/modules/domain/csv-import';

const module1 = trouverModule('module1') as ConfigModule;
const CONTEXTE: ContexteGeneration = { maintenantMs: 1_790_000_001_234, dateLocale: '12/12/2026', annee: 2026 };

// Import complet d'un texte : la fiche de chaque ligne de données.
function importer(module: ConfigModule, texte: string): Record<string, unknown>[] {
  const preparation = preparerImportCsv(module, texte);
  if (!preparation.ok) throw new Error(preparation.message);
  return preparation.valeur.lignes.map((cellules) => ficheDepuisLigneCsv(module, preparation.valeur.colonnes, cellules, CONTEXTE));
}

describe('preparerImportCsv', () => {
  it.each([[''], ['\uFEFF'], ['a;b'], ['a;b\r\n\r\n   \r\n'], ['\n\nnumero_commande\n']])('%j : aucune donnée', (texte) => {
    expect(preparerImportCsv(module1, texte)).toEqual({ ok: false, message: MESSAGE_CSV_VIDE });
  });

  it('en-têtes par clé séparés par des virgules', () => {
    const p = preparerImportCsv(module1, 'numero_commande,date_commande,quantite\nC1,20/11/2026,3');
    expect(p.ok && p.valeur.colonnes.map((c) => c?.cle)).toEqual(['numero_commande', 'date_commande', 'quantite']);
    expect(p.ok && p.valeur.lignes).toEqual([['C1', '20/11/2026', '3']]);
  });

  it.each([
    ['Nb pièces', 'quantite'],
    ['NB PIÈCES', 'quantite'],
    ['NUMERO_COMMANDE', 'numero_commande'],
    ['Quantité', undefined],
    ['id', undefined],
  ])('en-tête %j → %s', (entete, cle) => {
    expect(champDeColonne(module1, entete)?.cle).toBe(cle);
  });
});

describe('nombreCelluleCsv', () => {
  it.each([
    ['1 500,75', 1500.75],
    ['1\u00A0500', 1500],
    ['', 0],
    ['abc', 0],
    ['-12', -12],
    ['0x10', 0],
    ['1,5,2', 0],
  ])('%j → %d', (cellule, attendu) => {
    expect(nombreCelluleCsv(cellule)).toBe(attendu);
  });
});

describe('fiche d’une ligne', () => {
  it('nombres, calculs refaits, générateurs pour les vides, champs sans colonne absents', () => {
    const [fiche] = importer(module1, 'Nb pièces;prix_unitaire;Total commande;numero_commande;date_livraison;colonne inconnue\r\n2;100;999999;;01/01/2026;x');
    expect(fiche).toEqual({
      est_exemple: false,
      quantite: 2,
      prix_unitaire: 100,
      montant_total: 200,
      numero_commande: 'COM-2026-1234',
      date_livraison: '01/01/2026',
      reste_a_payer: 200,
      date_commande: '12/12/2026',
    });
  });

  it('cellules vides ou de lettres d’un montant : 0 ; ligne courte : pas de valeur, sauf générateurs', () => {
    const [pleine, courte] = importer(module1, 'montant_verse;nom_client;prix_unitaire\r\n;Ngoma;abc\r\nx');
    expect(pleine).toMatchObject({ montant_verse: 0, nom_client: 'Ngoma', prix_unitaire: 0 });
    expect(courte).toMatchObject({ montant_verse: 0 });
    expect(courte).not.toHaveProperty('nom_client');
    expect(courte).not.toHaveProperty('prix_unitaire');
    expect(courte).toMatchObject({ numero_commande: 'COM-2026-1234', date_commande: '12/12/2026' });
  });

  it('rien n’est vérifié : statut « Annulée », négatifs, choix hors options', () => {
    const fiches = importer(module1, 'statut;montant_total;quantite;prix_unitaire;essence_bois\r\nAnnulée;0;1;500;Teck\r\nLivré & Soldé;0;-2;100;');
    expect(fiches[0]).toMatchObject({ statut: 'Annulée', essence_bois: 'Teck', montant_total: 500 });
    expect(fiches[1]).toMatchObject({ quantite: -2, montant_total: 0 });
    // Les sommes ignorent la fiche annulée ; les comptes la voient.
    expect(evaluerIndicateurs(module1, fiches)).toEqual([0, 0, 0, 2]);
  });

  it('message de fin', () => {
    expect(messageImportCsv(3)).toBe('3 ligne(s) importée(s) depuis le fichier CSV.');
  });
});

describe('export puis import', () => {
  it('une observation sur plusieurs lignes revient entière', () => {
    const fiches = [
      {
        id: 'u1',
        numero_commande: 'COM-2026-0001',
        date_commande: '20/11/2026',
        nom_client: 'Famille "Ngoma"; quartier Moungali',
        quantite: 4,
        prix_unitaire: 85000,
        montant_total: 340000,
        montant_verse: 200000,
        reste_a_payer: 140000,
        statut: 'Vernissage & Finition',
        observations: 'Portes 210 × 83 cm\r\nCadres en sipo\n\nPose comprise ; "urgent"',
      },
      { id: 'u2', numero_commande: 'COM-2026-0002', nom_client: 'Bakala', quantite: 1, prix_unitaire: 5, observations: 'une ligne' },
    ];
    const relues = importer(module1, texteCsv(module1, fiches));
    expect(relues).toHaveLength(2);
    const { id: _id, ...sansId } = fiches[0] as Record<string, unknown>;
    expect(relues[0]).toMatchObject(sansId);
    expect(relues[0]).not.toHaveProperty('id');
    expect(relues[1]).toMatchObject({ numero_commande: 'COM-2026-0002', nom_client: 'Bakala', observations: 'une ligne', montant_total: 5 });
  });

  it.each(modulesAtelier().map((m) => [m.id, m] as const))('%s : les exemples reviennent avec leurs valeurs', (_id, m) => {
    const exemples = m.exemples.map((e) => ({ ...e }));
    const relues = importer(m, texteCsv(m, exemples));
    expect(relues).toHaveLength(exemples.length);
    relues.forEach((relue, i) => {
      for (const [cle, valeur] of Object.entries(exemples[i] as object)) expect(relue[cle], `${m.id}.${cle}`).toEqual(valeur);
    });
  });

  it('des formules tapées dans des textes sortent neutralisées et reviennent exactes', () => {
    const formules = ["=cmd|' /C calc'!A0", '@SUM(1+1)', '-2+3+4', '=HYPERLINK("http://x";"clic")'];
    const fiches = formules.map((nom_client, i) => ({ numero_commande: `COM-${i}`, nom_client, observations: "'=déjà" }));
    const texte = texteCsv(module1, fiches);
    for (const ligne of texte.split('\r\n').slice(1)) expect(ligne.split(';')[3]).toMatch(/^"?'/);
    const relues = importer(module1, texte);
    relues.forEach((relue, i) => {
      expect(relue.nom_client).toBe(formules[i]);
      expect(relue.observations).toBe("'=déjà");
    });
  });
});
