import { describe, expect, it } from 'vitest';
import type { EtatCopies } from '@/shared/donnees/copies';
import {
  ligneDerniereCopie,
  TEXTE_AUCUNE_COPIE,
  TEXTE_COPIES_NON_REGLEES,
  texteInstantCopie,
  texteProgression,
  type DecomposerInstant,
} from '@/features/copies/domain/ligne-copie';

// Fuseau fixe (UTC+1, Brazzaville) pour les essais.
const utcPlusUn: DecomposerInstant = (ms) => {
  const d = new Date(ms + 3600000);
  return { jour: d.getUTCDate(), mois: d.getUTCMonth() + 1, annee: d.getUTCFullYear(), heures: d.getUTCHours(), minutes: d.getUTCMinutes() };
};

const BASE: EtatCopies = {
  regle: true,
  dossier: '/media/cle/Copies',
  dossierParDefaut: '/home/a/Documents/KORVAN Tavelor/Copies de sécurité',
  enCours: false,
  progression: 0,
  etape: '',
  derniere: null,
  derniereReussie: null,
  alerte: false,
  raison: '',
};
const reussie = { ok: true, instant: '2026-12-19T16:05:00.000Z', dossier: '/media/cle/Copies', fichier: 'f', raison: '' };

describe('ligne de la dernière copie', () => {
  it.each([
    ['jamais réglée', { ...BASE, regle: false, dossier: '' }, TEXTE_COPIES_NON_REGLEES, true],
    ['réglée, pas encore de copie', { ...BASE, alerte: true }, TEXTE_AUCUNE_COPIE, true],
    ['réussie récente', { ...BASE, derniere: reussie, derniereReussie: reussie }, 'Dernière copie vérifiée : 19/12/2026 17:05 (/media/cle/Copies)', false],
    [
      'dernière tentative en échec',
      { ...BASE, derniere: { ...reussie, ok: false, raison: 'disque plein' }, derniereReussie: reussie, alerte: true, raison: 'disque plein' },
      'Dernière copie vérifiée : 19/12/2026 17:05 (/media/cle/Copies) — disque plein',
      true,
    ],
    [
      'trop ancienne',
      { ...BASE, derniereReussie: reussie, alerte: true, raison: 'La dernière copie vérifiée a plus de deux jours.' },
      'Dernière copie vérifiée : 19/12/2026 17:05 (/media/cle/Copies) — La dernière copie vérifiée a plus de deux jours.',
      true,
    ],
  ] as const)('%s', (_nom, etat, texte, alerte) => {
    expect(ligneDerniereCopie(etat, utcPlusUn)).toEqual({ texte, alerte });
  });

  it('instant illisible rendu tel quel ; progression en pour cent', () => {
    expect(texteInstantCopie('hier', utcPlusUn)).toBe('hier');
    expect(texteProgression({ ...BASE, enCours: true, etape: 'Vérification de la copie', progression: 0.634 })).toBe(
      'Copie en cours : Vérification de la copie (63 %)',
    );
  });
});
