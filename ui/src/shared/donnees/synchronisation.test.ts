import { describe, expect, it } from 'vitest';
import { lireBilanImportSync, lireConflits, lireIssueResolutionSync } from '@/shared/donnees/synchronisation';

const conflit = { table: 'stocks', id: 'f1', local: { id: 'f1', a: 1 }, distant: { id: 'f1', a: 2 }, source: 'paquet' };

describe('lecture des réponses de synchronisation', () => {
  it.each([
    ['liste valide', [conflit, { ...conflit, id: 'f2', source: 'wifi' }, { ...conflit, id: 'f3', source: 'equipe' }], 3],
    ['liste vide', [], 0],
    ['pas une liste', { conflit }, null],
    ['source inconnue', [{ ...conflit, source: 'usb' }], null],
    ['local absent', [{ table: 'stocks', id: 'f1', distant: conflit.distant, source: 'paquet' }], null],
    // Le cœur rend null le côté d'ici d'une fiche disparue depuis le conflit.
    ['local null (fiche disparue ici)', [{ ...conflit, local: null }], 1],
    ['distant null (saisie du poste, fiche supprimée)', [{ ...conflit, distant: null, source: 'poste' }], 1],
    ['local non objet', [{ ...conflit, local: 3 }], null],
    ['id non texte', [{ ...conflit, id: 7 }], null],
  ])('conflits : %s', (_cas, entree, attendu) => {
    const lus = lireConflits(entree);
    expect(lus === null ? null : lus.length).toBe(attendu);
  });

  it.each([
    ['complet', { ajoutes: 1, misAJour: 2, supprimes: 0, conflits: [conflit], message: 'm' }, true],
    ['compte négatif', { ajoutes: -1, misAJour: 2, supprimes: 0, conflits: [], message: 'm' }, false],
    ['conflits illisibles', { ajoutes: 1, misAJour: 2, supprimes: 0, conflits: [{}], message: 'm' }, false],
    ['sans message', { ajoutes: 1, misAJour: 2, supprimes: 0, conflits: [] }, false],
  ])('bilan d’import : %s', (_cas, entree, lisible) => {
    expect(lireBilanImportSync(entree) !== null).toBe(lisible);
  });

  it('lit l’issue d’une résolution', () => {
    expect(lireIssueResolutionSync({ resolu: false, message: 'm', conflits: [conflit] })).toEqual({ resolu: false, message: 'm', conflits: [conflit] });
    expect(lireIssueResolutionSync({ resolu: true, message: 'm' })).toBeNull();
  });
});
