import { describe, expect, it } from 'vitest';
import { creancesClients, pageCreances, pageDepuisCoeur, texteAnciennete } from '@/features/creances/domain/creances';
import {
  indexTelephones,
  messageRelance,
  MESSAGE_NUMERO_MANQUANT,
  nomDeBase,
  numeroWhatsApp,
} from '@/features/creances/domain/relance';
import { jourDeDate } from '@/shared/modules/jours';

const jour = (t: string) => jourDeDate(t) as number;

describe('créances clients', () => {
  it('les commandes dues, la plus ancienne d’abord, et leur total', () => {
    const r = creancesClients(
      [
        { id: 'a', numero_commande: 'A', reste_a_payer: 100, date_livraison: '10/12/2026', date_commande: '01/11/2026' },
        { id: 'b', numero_commande: 'B', reste_a_payer: 50, date_livraison: 'bientôt', date_commande: '20/11/2026' },
        { id: 'c', numero_commande: 'C', reste_a_payer: 0, date_livraison: '01/01/2026' },
        { id: 'd', numero_commande: 'D', reste_a_payer: 7, date_livraison: '', date_commande: '' },
        { id: 'e', numero_commande: 'E', reste_a_payer: 9, date_livraison: '22/12/2026' },
        { id: 'f', numero_commande: 'F', reste_a_payer: 9, date_livraison: '01/01/2020', est_formation: true },
      ],
      jour('19/12/2026'),
    );
    expect(r.total).toBe(166);
    expect(r.lignes.map((l) => [l.numero, l.anciennete, l.depuisLivraison])).toEqual([
      ['B', 29, false],
      ['A', 9, true],
      ['E', -3, true],
      ['D', null, false],
    ]);
    expect(r.lignes.map(texteAnciennete)).toEqual([
      'Depuis 29 jours (commande)',
      'Depuis 9 jours (livraison)',
      'Livraison dans 3 jours',
      'Aucune date lisible',
    ]);
  });
});

describe('pages de créances', () => {
  const commandes = [
    { id: 'z', numero_commande: 'B', reste_a_payer: 10, date_livraison: '05/12/2026' },
    { id: 'y', numero_commande: 'A', reste_a_payer: '20', date_livraison: '05/12/2026' },
    { id: 'x', numero_commande: 'A', reste_a_payer: 5, date_livraison: '05/12/2026' },
    { id: 'w', numero_commande: 'é', reste_a_payer: 1, date_livraison: '05/12/2026' },
    { id: 'v', numero_commande: 'f', reste_a_payer: 1, date_livraison: '05/12/2026' },
  ];

  it('à égalité de jour : par numéro puis par id, en unités de code comme le cœur', () => {
    expect(pageCreances(commandes).lignes.map((l) => l.id)).toEqual(['x', 'y', 'z', 'v', 'w']);
  });

  it.each([
    [0, 2, ['x', 'y']],
    [3, 10, ['v', 'w']],
    [9, 5, []],
  ])('debut %i, nombre %i : les lignes de ce rang, le total et le nombre de toutes', (debut, nombre, ids) => {
    const p = pageCreances(commandes, debut, nombre);
    expect(p.lignes.map((l) => l.id)).toEqual(ids);
    expect([p.total, p.nombre]).toEqual([37, 5]);
  });

  it('réponse du cœur lue défensivement', () => {
    expect(pageDepuisCoeur({ total: 5, nombre: 1, lignes: [{ id: 'a', numero: 'N', client: 'C', reste: 5, jourReference: 20806, depuisLivraison: true }, 'x'] })).toEqual({
      total: 5,
      nombre: 1,
      lignes: [{ id: 'a', numero: 'N', client: 'C', reste: 5, jourReference: 20806, depuisLivraison: true }],
    });
    expect(pageDepuisCoeur({ total: 'x', lignes: [{ jourReference: 1.5 }] })).toEqual({
      total: 0,
      nombre: 0,
      lignes: [{ id: '', numero: '', client: '', reste: 0, jourReference: null, depuisLivraison: false }],
    });
    expect(pageDepuisCoeur([])).toBeNull();
  });
});

describe('numéro WhatsApp', () => {
  it.each([
    ['+242 06 123 45 67', '242061234567'],
    ['00242-06.123.45.67', '242061234567'],
    ['06 123 45 67', '242061234567'],
    ['(+33) 6 12 34 56 78', '33612345678'],
  ])('%s → %s', (brut, chiffres) => {
    expect(numeroWhatsApp(brut, '+242')).toEqual({ ok: true, chiffres });
  });

  it.each(['06 12 AB', '+242 06 123 45 67 ext 2', '1234', '+1234567890123456', '+', '06+12345678'])('mal formé : %s', (brut) => {
    const r = numeroWhatsApp(brut, '+242');
    expect(r.ok).toBe(false);
    if (!r.ok) expect(r.message).toMatch(/^Numéro mal formé/);
  });

  it('absent', () => {
    expect(numeroWhatsApp('  ', '+242')).toEqual({ ok: false, message: MESSAGE_NUMERO_MANQUANT });
    expect(numeroWhatsApp(undefined, '+242')).toEqual({ ok: false, message: MESSAGE_NUMERO_MANQUANT });
  });

  it('retrouvé par le nom, sans parenthèses, accents ni casse', () => {
    const index = indexTelephones([
      { nom_complet: 'Mme Élodie Okemba (Client)', telephone: '+242 06 111 11 11' },
      { nom_complet: 'Mme Elodie OKEMBA', telephone: '+242 05 999 99 99' },
      { nom_complet: 'M. Sans Numéro', telephone: ' ' },
      { nom_complet: 'Mme Formation', telephone: '+242 06 000 00 00', est_formation: true },
    ]);
    expect(index.get(nomDeBase('mme elodie okémba (Bacongo)'))).toBe('+242 06 111 11 11');
    expect(index.has(nomDeBase('M. Sans Numéro'))).toBe(false);
    expect(index.has(nomDeBase('Mme Formation'))).toBe(false);
  });
});

describe('message de relance', () => {
  it("nomme l'organisme, la commande et le montant dû", () => {
    expect(messageRelance({ organisme: 'Atelier Mavoungou', client: 'M. Ngoma (Moungali)', numeroCommande: 'CMD-ZTR-001', reste: 100000, devise: 'FCFA' })).toBe(
      'Bonjour M. Ngoma, ici Atelier Mavoungou. Sauf erreur de notre part, il reste 100 000 FCFA à régler sur votre commande CMD-ZTR-001. ' +
        'Merci de nous dire quand vous pourrez passer. Si le règlement est déjà fait, veuillez ignorer ce message. Cordialement.',
    );
  });
});
