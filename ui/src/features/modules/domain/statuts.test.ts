import { describe, expect, it } from 'vitest';
import { modulesAtelier } from '@/shared/modules/modules-atelier';
import { couleurStatut } from '@/features/modules/domain/statuts';

const VERT = { classe: 'vert', couleur: '#15803D' };
const ORANGE = { classe: 'orange', couleur: '#B45309' };
const ROUGE = { classe: 'rouge', couleur: '#DC2626' };
const GRIS = { classe: 'gris', couleur: '#6B7280' };
const BLEU = { classe: 'aucune', couleur: '#2563EB' };

describe('couleurStatut', () => {
  it.each([
    ['Payé', VERT],
    ['VALIDÉ', VERT],
    ['Terminé', VERT],
    ['En service', VERT],
    ['Confirmée', VERT],
    ['En attente', ORANGE],
    ['En cours', ORANGE],
    ['Planifié', ORANGE],
    ['Au garage', ORANGE],
    ['Suivi client', ORANGE],
    ['Annulée', ROUGE],
    ['Rejeté', ROUGE],
    ['En retard', ROUGE],
    ['Suspendu', ROUGE],
    ['Archivé', GRIS],
    // Le premier groupe qui correspond décide.
    ['Payé, reçu en attente', VERT],
    ['Paiement en attente', ORANGE],
    ['Annulé en cours', ORANGE],
    ['', BLEU],
  ])('%j', (statut, attendu) => {
    expect(couleurStatut(statut)).toEqual(attendu);
  });

  // Badges attendus des cinq modules ; toute autre option est bleue.
  const NON_BLEUS: Readonly<Record<string, object>> = {
    'Devis validé / Débit bois': VERT,
    Actif: VERT,
    'Stock bas à racheter': ORANGE,
    "Actif à l'atelier": VERT,
    Validé: VERT,
    'Justificatif en attente': ORANGE,
  };

  it.each(modulesAtelier().flatMap((m) => m.champs.filter((c) => c.type === 'statut').flatMap((c) => c.options.map((o) => [m.id, o]))))(
    '%s : %j',
    (_id, option) => {
      expect(couleurStatut(option)).toEqual(NON_BLEUS[option] ?? BLEU);
    },
  );
});
