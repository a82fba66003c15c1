import { describe, expect, it } from 'vitest';
import vecteurs from '@modules/vecteurs-accueil.json';
import {
  argentAtelier,
  argentDepuisCoeur,
  LIGNES_LIVRAISON_MAX,
  sommesAtelier,
  type ListeLivraisons,
  type TablesArgent,
} from '@/features/accueil/domain/argent-atelier';
import { pageCreances } from '@/features/creances/domain/creances';
import { estLivree, estStockBas } from '@/shared/modules/alertes-fiches';
import { evaluerCalculs } from '@/shared/modules/calculs';
import { jourDeDate } from '@/shared/modules/jours';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { Fiche } from '@/shared/donnees/fiche';

const jour = (t: string) => jourDeDate(t) as number;
const vide: TablesArgent = { commandes: [], stocks: [], caisse: [] };

function exemples(id: string): Fiche[] {
  const m = trouverModule(id);
  if (!m) throw new Error(id);
  return m.exemples.map((e, i) => ({ ...evaluerCalculs(m, e), id: `ex-${id}-${i + 1}`, est_exemple: true, est_formation: false }));
}

describe('argent de l’atelier', () => {
  it('reste dû : somme et clients comptés une fois, formation à part', () => {
    const r = argentAtelier(
      {
        ...vide,
        commandes: [
          { nom_client: 'Mme Okemba', reste_a_payer: 100000 },
          { nom_client: '  mme  OKÉMBA ', reste_a_payer: '40000' },
          { nom_client: 'M. Ngoma', reste_a_payer: 0 },
          { nom_client: 'M. Itoua', reste_a_payer: 5000, est_formation: true },
        ],
      },
      jour('19/12/2026'),
    );
    expect([r.resteARecouvrer, r.nbClientsDebiteurs]).toEqual([140000, 1]);
  });

  it('livraisons : retard, sous 7 jours, livrées et dates illisibles écartées', () => {
    const c = (numero: string, date_livraison: string, statut = 'Vernissage & Finition') => ({ id: numero, numero_commande: numero, date_livraison, statut });
    const r = argentAtelier(
      {
        ...vide,
        commandes: [
          c('A', '18/12/2026'),
          c('B', '19/12/2026'),
          c('C', '25/12/2026'),
          c('D', '26/12/2026'),
          c('E', '01/12/2026'),
          c('F', '10/12/2026', 'Livré & Soldé'),
          c('G', '31/02/2026'),
        ],
      },
      jour('19/12/2026'),
    );
    expect(r.livraisonsEnRetard.lignes.map((l) => [l.numero, l.ecart])).toEqual([['E', -18], ['A', -1]]);
    expect(r.livraisonsAVenir.lignes.map((l) => [l.numero, l.ecart])).toEqual([['B', 0], ['C', 6]]);
    expect([r.livraisonsEnRetard.nombre, r.livraisonsAVenir.nombre]).toEqual([2, 2]);
  });

  it('caisse : mois courant, solde de toujours et douze mois du graphique', () => {
    const op = (date_operation: string, montant_entree: number, montant_sortie: number) => ({ date_operation, montant_entree, montant_sortie });
    const r = argentAtelier(
      {
        ...vide,
        caisse: [op('02/12/2026', 50000, 0), op('15/12/2026', 0, 20000), op('30/11/2026', 10000, 3000), op('31/12/2025', 7000, 0), op('05/01/2026', 1000, 0), op('??', 500, 0)],
      },
      jour('19/12/2026'),
    );
    expect([r.caisseMois, r.soldeCaisse]).toEqual([30000, 45500]);
    expect(r.mois).toHaveLength(12);
    expect(r.mois[0]).toMatchObject({ libelle: 'janv.', libelleLong: 'janvier 2026', recettes: 1000, depenses: 0 });
    expect(r.mois[10]).toMatchObject({ libelle: 'nov.', recettes: 10000, depenses: 3000 });
    expect(r.mois[11]).toMatchObject({ libelle: 'déc.', libelleLong: 'décembre 2026', recettes: 50000, depenses: 20000 });
  });

  it('les exemples montrent quelque chose sur chaque carte', () => {
    const tables: TablesArgent = { commandes: exemples('module1'), stocks: exemples('module3'), caisse: exemples('module5') };
    const aujourdhui = jour('19/12/2026');
    const r = argentAtelier(tables, aujourdhui);
    // Attendus recalculés des exemples eux-mêmes, par une autre voie que le calcul testé.
    const dues = tables.commandes.filter((f) => Number(f.quantite) * Number(f.prix_unitaire) > Number(f.montant_verse));
    expect(r.resteARecouvrer).toBe(dues.reduce((s, f) => s + Number(f.quantite) * Number(f.prix_unitaire) - Number(f.montant_verse), 0));
    expect(r.resteARecouvrer).toBeGreaterThan(0);
    expect(r.nbClientsDebiteurs).toBe(new Set(dues.map((f) => f.nom_client)).size);
    const solde = tables.caisse.reduce((s, f) => s + Number(f.montant_entree) - Number(f.montant_sortie), 0);
    expect(r.soldeCaisse).toBe(solde);
    expect(r.soldeCaisse).not.toBe(0);
    const enRetard = tables.commandes.filter((f) => !estLivree(f) && (jourDeDate(f.date_livraison) as number) < aujourdhui);
    expect(r.livraisonsEnRetard.nombre).toBe(enRetard.length);
    expect(r.livraisonsEnRetard.nombre).toBeGreaterThan(0);
    for (const l of r.livraisonsEnRetard.lignes) expect(enRetard.map((f) => f.id)).toContain(l.id);
    expect(r.livraisonsEnRetard.lignes).toHaveLength(Math.min(LIGNES_LIVRAISON_MAX, enRetard.length));
    expect(r.stockBas).toBe(tables.stocks.filter((f) => Number(f.stock_actuel) <= Number(f.seuil_alerte)).length);
    expect(r.stockBas).toBe(tables.stocks.filter(estStockBas).length);
    expect(r.stockBas).toBeGreaterThan(0);
    const recettes = r.mois.reduce((s, m) => s + m.recettes, 0);
    expect(recettes).toBe(tables.caisse.reduce((s, f) => s + Number(f.montant_entree), 0));
  });

});

describe('table partagée avec le cœur', () => {
  const numeros = (l: ListeLivraisons) => ({ nombre: l.nombre, numeros: l.lignes.map((x) => x.numero), ecarts: l.lignes.map((x) => x.ecart) });

  it.each(vecteurs.argentAtelier.map((c) => [c.cas, c]))('%s', (_, c) => {
    const tables = c.tables as unknown as TablesArgent;
    const s = sommesAtelier(tables, c.aujourdhui);
    const a = c.attendu;
    expect(s.resteARecouvrer).toBeCloseTo(a.resteARecouvrer, 9);
    expect(s.clientsDebiteurs).toEqual(a.clientsDebiteurs);
    expect([s.caisseMois, s.soldeCaisse, s.stockBas]).toEqual([a.caisseMois, a.soldeCaisse, a.stockBas]);
    expect(numeros(s.livraisonsEnRetard)).toEqual(a.livraisonsEnRetard);
    expect(numeros(s.livraisonsAVenir)).toEqual(a.livraisonsAVenir);
    const mois = a.mois as Record<string, number[]>;
    expect(s.mois.map((m, i) => [m.recettes, m.depenses, i])).toEqual(s.mois.map((_, i) => [...(mois[String(i)] ?? [0, 0]), i]));
    // Les créances de l'appareil d'un collaborateur, rangées comme par le cœur.
    const p = pageCreances(tables.commandes);
    const cr = a.creances as { total: number; nombre: number; numeros: string[]; jours: number[] };
    expect([p.total, p.nombre, p.lignes.map((l) => l.numero), p.lignes.map((l) => l.jourReference)]).toEqual([cr.total, cr.nombre, cr.numeros, cr.jours]);
    // Mise en forme des cartes : clients comptés une fois malgré la casse, les accents et les blancs.
    expect(argentAtelier(tables, c.aujourdhui).nbClientsDebiteurs).toBe(a.nbClientsDebiteurs);
  });

  it('réponse du cœur : mois nommés, forme inattendue refusée', () => {
    const s = sommesAtelier(vide, jour('19/12/2026'));
    const a = argentDepuisCoeur(JSON.parse(JSON.stringify(s)));
    expect(a?.mois[11]).toMatchObject({ libelle: 'déc.', libelleLong: 'décembre 2026' });
    expect(a?.mois[0]).toMatchObject({ libelle: 'janv.', libelleLong: 'janvier 2026' });
    expect(argentDepuisCoeur({ ...s, mois: s.mois.slice(1) })).toBeNull();
    expect(argentDepuisCoeur({ ...s, clientsDebiteurs: 'x' })).toBeNull();
    expect(argentDepuisCoeur(null)).toBeNull();
  });
});
