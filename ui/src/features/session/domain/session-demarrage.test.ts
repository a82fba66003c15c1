import { describe, expect, it } from 'vitest';
import { RAISON_DEMARRAGE, sessionAuDemarrage } from '@/features/session/domain/session-demarrage';
import type { Compte, SessionCoeur } from '@/shared/comptes/compte';

const compte = (id: string, actif = true): Compte => ({
  id,
  identifiant: `u-${id}`,
  nom_affiche: `u-${id}`,
  nom_complet: `U ${id}`,
  role: 'proprietaire',
  actif,
  cree_le: '',
});
const a = compte('a');
const b = compte('b');
const ouverte = (c: Compte | null): SessionCoeur => ({ compte: c, verrouille: false, raison: '' });
const fermee = (c: Compte, raison: string): SessionCoeur => ({ compte: c, verrouille: true, raison });

describe('sessionAuDemarrage', () => {
  it.each([
    ['aucun compte, même avec une clé stockée', [], ouverte(null), 'a', { compte: null, verrouille: false, raison: '', verrouillerCoeur: false }],
    ['rechargement : session du cœur ouverte et clé de la fenêtre', [a, b], ouverte(b), 'b', { compte: b, verrouille: false, raison: '', verrouillerCoeur: false }],
    ['nouvelle fenêtre : session du cœur ouverte, pas de clé', [a, b], ouverte(b), null, { compte: b, verrouille: true, raison: RAISON_DEMARRAGE, verrouillerCoeur: true }],
    ['clé d’un autre compte', [a, b], ouverte(b), 'a', { compte: b, verrouille: true, raison: RAISON_DEMARRAGE, verrouillerCoeur: true }],
    ['nouveau lancement : le cœur verrouille le premier compte', [a, b], fermee(a, RAISON_DEMARRAGE), 'a', { compte: a, verrouille: true, raison: RAISON_DEMARRAGE, verrouillerCoeur: false }],
    ['verrouillée manuellement puis rechargée', [a], fermee(a, 'Session verrouillée manuellement.'), null, { compte: a, verrouille: true, raison: 'Session verrouillée manuellement.', verrouillerCoeur: false }],
    ['compte ouvert mais révoqué', [a, compte('r', false)], ouverte(compte('r', false)), 'r', { compte: compte('r', false), verrouille: true, raison: RAISON_DEMARRAGE, verrouillerCoeur: true }],
    ['session du cœur sans compte alors que des comptes existent : le premier, verrouillé', [a, b], fermee(a, ''), null, { compte: a, verrouille: true, raison: '', verrouillerCoeur: false }],
  ] as const)('%s', (_cas, comptes, session, uid, attendu) => {
    expect(sessionAuDemarrage(comptes, session, uid)).toEqual(attendu);
  });
});
