import { describe, expect, it } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { lignesVisibles } from '@/features/modules/domain/lignes-visibles';
import type { SensTri } from '@/features/modules/domain/tri';
import { ordresColonne, valeursColonne } from '@/features/modules/domain/ordres-tri';
import { filtrer, noterDerivation, trier } from '@/features/modules/hooks/lignes-visibles-rapides';
import { retenirOrdres } from '@/features/modules/hooks/tris-prepares';
import { avecFichesEcrites } from '@/features/modules/hooks/useFichesModule';

const module1 = trouverModule('module1') as ConfigModule;

// Générateur pseudo-aléatoire reproductible : beaucoup d'égalités pour éprouver la stabilité.
function fiches(n: number) {
  let graine = 7;
  const hasard = (m: number) => (graine = (graine * 1103515245 + 12345) % 2147483648) % m;
  const statuts = module1.champs.find((c) => c.cle === 'statut')?.options ?? [];
  return Array.from({ length: n }, (_, i) => ({
    id: `id-${i}`,
    numero_commande: `COM-2026-${String(hasard(20)).padStart(4, '0')}`,
    date_livraison: `${String(1 + hasard(28)).padStart(2, '0')}/0${1 + hasard(3)}/202${hasard(3)}`,
    nom_client: ['Élodie', 'eloise', 'Marc', 'marc', ''][hasard(5)],
    montant_total: hasard(4) === 0 ? '' : hasard(5) * 1000,
    statut: statuts[hasard(statuts.length)],
  }));
}

describe('lignes visibles rapides', () => {
  const donnees = fiches(300);
  it.each([
    ['', 'TOUS', '', 'desc'],
    ['elo', 'TOUS', 'nom_client', 'asc'],
    ['', 'Livré & Soldé', 'date_livraison', 'desc'],
    ['marc', 'Vernissage & Finition', 'montant_total', 'asc'],
    ['2026', 'TOUS', 'numero_commande', 'desc'],
    ['  ÉLO ', 'TOUS', 'cle_inconnue', 'asc'],
  ] as const)('recherche %j, filtre %j, tri %j %j : mêmes lignes que la règle du domaine', (recherche, filtreStatut, triColonne, triSens) => {
    const contexte = { recherche, filtreStatut, triColonne, triSens: triSens as SensTri };
    const attendu = lignesVisibles(module1, donnees, contexte).map((f) => f.id);
    const obtenu = filtrer(module1, trier(module1, donnees, triColonne, triSens), filtreStatut, recherche).map((f) => f.id);
    expect(obtenu).toEqual(attendu);
  });

  it('une saisie lettre après lettre, effacée puis reprise, ou sous un autre filtre, donne les lignes de la règle du domaine', () => {
    const triees = trier(module1, donnees, 'nom_client', 'asc');
    for (const [recherche, filtreStatut] of [
      ['e', 'TOUS'], ['el', 'TOUS'], ['elo', 'TOUS'], ['el', 'TOUS'], ['elo', 'Livré & Soldé'], ['eloi', 'Livré & Soldé'],
      ['eloi', 'TOUS'], ['', 'TOUS'], ['m', 'TOUS'], ['ma', 'TOUS'], ['xma', 'TOUS'],
    ] as const) {
      const attendu = lignesVisibles(module1, donnees, { recherche, filtreStatut, triColonne: 'nom_client', triSens: 'asc' }).map((f) => f.id);
      expect(filtrer(module1, triees, filtreStatut, recherche).map((f) => f.id), `${recherche}|${filtreStatut}`).toEqual(attendu);
    }
  });

  it('un sens tiré de l’autre déjà fait donne le tri de la règle du domaine, égalités dans l’ordre reçu', () => {
    const donnees = fiches(400);
    for (const colonne of ['nom_client', 'montant_total', 'date_livraison', 'numero_commande']) {
      for (const premier of ['asc', 'desc'] as const) {
        const copie = [...donnees];
        trier(module1, copie, colonne, premier);
        const second = premier === 'asc' ? 'desc' : 'asc';
        expect(trier(module1, copie, colonne, second).map((f) => f.id), `${colonne} ${second}`).toEqual(
          lignesVisibles(module1, copie, { recherche: '', filtreStatut: 'TOUS', triColonne: colonne, triSens: second }).map((f) => f.id),
        );
      }
    }
  });

  it('après des écritures et des suppressions, les tris tirés des précédents sont ceux de la règle du domaine', () => {
    let liste = fiches(500).map((f, i) => ({ ...f, modifie_le: `2026-01-01T00:00:${String(59 - (i % 60)).padStart(2, '0')}.000Z` }));
    liste.sort((a, b) => (a.modifie_le < b.modifie_le ? 1 : a.modifie_le > b.modifie_le ? -1 : 0));
    const colonnes = ['nom_client', 'montant_total', 'date_livraison', 'numero_commande', 'statut'];
    const attendu = (l: typeof liste, colonne: string, sens: SensTri) =>
      lignesVisibles(module1, l, { recherche: '', filtreStatut: 'TOUS', triColonne: colonne, triSens: sens }).map((f) => f.id);
    for (const colonne of colonnes) for (const sens of ['asc', 'desc'] as const) trier(module1, liste, colonne, sens);
    const etapes: { ecrire: number[]; supprimer: number[] }[] = [
      { ecrire: [3], supprimer: [] },
      { ecrire: [], supprimer: [0, 10, 499] },
      { ecrire: [7, 8, 9], supprimer: [] },
      // Une fiche nouvelle (absente de la liste) et une récrite de même clé que beaucoup d'autres.
      { ecrire: [-1, 42], supprimer: [] },
    ];
    let seconde = 0;
    for (const etape of etapes) {
      let suivante: typeof liste;
      if (etape.ecrire.length > 0) {
        const ecrites = etape.ecrire.map((i) => {
          const base = i < 0 ? { ...liste[0]!, id: `neuve-${seconde}` } : liste[i]!;
          return { ...base, nom_client: i % 2 === 0 ? 'Marc' : 'Élodie', montant_total: 2000, modifie_le: `2026-02-01T00:00:${String(seconde++).padStart(2, '0')}.000Z` };
        });
        const r = avecFichesEcrites(liste, ecrites);
        expect(r.entrees).not.toBeNull();
        noterDerivation(liste, r.suivantes, r.retirees, r.entrees ?? []);
        suivante = r.suivantes as typeof liste;
      } else {
        const ecartes = new Set(etape.supprimer.map((i) => liste[i]!.id));
        suivante = liste.filter((f) => !ecartes.has(f.id));
        noterDerivation(liste, suivante, ecartes, []);
      }
      for (const colonne of colonnes)
        for (const sens of ['asc', 'desc'] as const)
          expect(trier(module1, suivante, colonne, sens).map((f) => f.id), `${JSON.stringify(etape)} ${colonne} ${sens}`).toEqual(attendu(suivante, colonne, sens));
      liste = suivante;
    }
  });

  it('une colonne jamais triée avant une écriture : son tri se tire de l’ordre préparé de la liste précédente', () => {
    const liste = fiches(300).map((f, i) => ({ ...f, modifie_le: `2026-01-01T00:00:${String(59 - (i % 60)).padStart(2, '0')}.000Z` }));
    liste.sort((a, b) => (a.modifie_le < b.modifie_le ? 1 : a.modifie_le > b.modifie_le ? -1 : 0));
    const colonnes = ['nom_client', 'montant_total', 'date_livraison', 'numero_commande'];
    for (const colonne of colonnes) {
      const { asc, desc } = ordresColonne(valeursColonne(module1, liste, colonne));
      retenirOrdres(module1, liste, colonne, asc, desc);
    }
    // L'ordre préparé est cru tel quel : un ordre de chargement posé pour « statut » se retrouve
    // dans le tri tiré, preuve que la liste n'a pas été retriée.
    const chargement = Int32Array.from(liste, (_, i) => i);
    retenirOrdres(module1, liste, 'statut', chargement, chargement);
    const ecrites = [3, 200].map((i, k) => ({ ...liste[i]!, nom_client: 'Élodie', montant_total: 2000, modifie_le: `2026-02-01T00:00:0${k}.000Z` }));
    const r = avecFichesEcrites(liste, ecrites);
    expect(r.entrees).not.toBeNull();
    noterDerivation(liste, r.suivantes, r.retirees, r.entrees ?? []);
    const suivante = r.suivantes as typeof liste;
    for (const colonne of colonnes)
      for (const sens of ['asc', 'desc'] as const)
        expect(trier(module1, suivante, colonne, sens).map((f) => f.id), `${colonne} ${sens}`).toEqual(
          lignesVisibles(module1, suivante, { recherche: '', filtreStatut: 'TOUS', triColonne: colonne, triSens: sens }).map((f) => f.id),
        );
    const ecritesIds = new Set(ecrites.map((f) => f.id));
    expect(trier(module1, suivante, 'statut', 'asc').filter((f) => !ecritesIds.has(f.id)).map((f) => f.id)).toEqual(
      liste.filter((f) => !ecritesIds.has(f.id)).map((f) => f.id),
    );
  });

  it('des fiches écrites plus anciennes que la liste (horloge d’un autre appareil) : liste rangée de nouveau, pas de tri tiré', () => {
    const liste = [
      { id: 'a', modifie_le: '2026-03-01T00:00:00.000Z' },
      { id: 'b', modifie_le: '2026-02-01T00:00:00.000Z' },
    ];
    const r = avecFichesEcrites(liste, [{ id: 'c', modifie_le: '2026-01-01T00:00:00.000Z' }]);
    expect(r.entrees).toBeNull();
    expect(r.suivantes.map((f) => f.id)).toEqual(['a', 'b', 'c']);
  });
});
