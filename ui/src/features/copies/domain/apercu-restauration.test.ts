import { describe, expect, it } from 'vitest';
import { erreurSaisieRestauration, lignesApercu } from '@/features/copies/domain/apercu-restauration';

const utc = (ms: number) => {
  const d = new Date(ms);
  return { jour: d.getUTCDate(), mois: d.getUTCMonth() + 1, annee: d.getUTCFullYear(), heures: d.getUTCHours(), minutes: d.getUTCMinutes() };
};

describe('aperçu d’une copie à restaurer', () => {
  it('dit l’organisation, la date, les comptes, le journal et chaque module', () => {
    const lignes = lignesApercu(
      {
        fichier: 'ztr-copie-20261129-100000.korvan-copie',
        organisme: 'Atelier Mbemba',
        derniereActivite: '2026-11-29T10:00:00.000Z',
        comptes: 3,
        entreesJournal: 1,
        modules: [
          { nom: 'Commandes', fiches: 1204 },
          { nom: 'Caisse', fiches: 0 },
        ],
      },
      utc,
    );
    expect(lignes).toEqual([
      'Organisation : Atelier Mbemba',
      'Dernière activité : 29/11/2026 10:00',
      'Comptes : 3',
      "Journal d'audit : 1 entrée, chaîne vérifiée",
      `Commandes : ${(1204).toLocaleString('fr-FR')} fiches`,
      'Caisse : 0 fiche',
    ]);
  });

  it('refuse une saisie incomplète avant tout appel', () => {
    expect(erreurSaisieRestauration('  ', 'phrase longue')).toBe('Choisissez le fichier de copie à restaurer.');
    expect(erreurSaisieRestauration('/x.korvan-copie', 'court')).toBe('La phrase des copies doit contenir au moins 6 caractères.');
    expect(erreurSaisieRestauration('/x.korvan-copie', 'phrase longue')).toBe('');
  });
});
