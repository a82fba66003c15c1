// Rejoue les règles de l'accueil de la table partagée avec la suite C++
// (modules/vecteurs-accueil.json) : dates métier, commande livrée, stock bas.
import { describe, expect, it } from 'vitest';
import vecteurs from '@modules/vecteurs-accueil.json';
import { estLivree, estStockBas } from '@/shared/modules/alertes-fiches';
import { jourDeDate } from '@/shared/modules/jours';
import type { ValeursFiche } from '@/shared/modules/types';

describe('vecteurs de l’accueil partagés avec le cœur', () => {
  it.each(vecteurs.jourDeDate.map((c) => [JSON.stringify(c.entree), c]))('jourDeDate(%s)', (_, c) => {
    expect(jourDeDate(c.entree)).toBe(c.jour);
  });

  it.each(vecteurs.estLivree.map((c) => [JSON.stringify(c), c]))('estLivree %s', (_, c) => {
    const fiche: ValeursFiche = 'statut' in c ? { statut: c.statut } : {};
    expect(estLivree(fiche)).toBe(c.livree);
  });

  it.each(vecteurs.estStockBas.map((c) => [JSON.stringify(c.fiche), c]))('estStockBas %s', (_, c) => {
    expect(estStockBas(c.fiche as ValeursFiche)).toBe(c.bas);
  });
});
