import { describe, expect, it } from 'vitest';
import { droitsDuRole, libelleRole } from '@/shared/comptes/droits';

describe('droitsDuRole et libelleRole', () => {
  // écrire, supprimer, équipe, paramètres, audit
  it.each([
    ['proprietaire', 'Propriétaire', [1, 1, 1, 1, 1]],
    ['gestionnaire', 'Gestionnaire', [1, 1, 0, 0, 1]],
    ['operateur', 'Opérateur', [1, 0, 0, 0, 0]],
    ['lecteur', 'Lecteur', [0, 0, 0, 0, 0]],
    ['administrateur', 'Lecteur', [0, 0, 0, 0, 0]],
    ['Proprietaire', 'Lecteur', [0, 0, 0, 0, 0]],
    ['toString', 'Lecteur', [0, 0, 0, 0, 0]],
    ['', 'Lecteur', [0, 0, 0, 0, 0]],
    [null, 'Lecteur', [0, 0, 0, 0, 0]],
    [undefined, 'Lecteur', [0, 0, 0, 0, 0]],
  ] as const)('%s → %s', (role, libelle, [e, s, q, p, a]) => {
    expect(droitsDuRole(role)).toEqual({
      peutEcrire: !!e,
      peutSupprimer: !!s,
      peutGererEquipe: !!q,
      peutGererParametres: !!p,
      peutVoirAudit: !!a,
    });
    expect(libelleRole(role)).toBe(libelle);
  });

  it('rend une copie : modifier le résultat ne touche pas la table', () => {
    droitsDuRole('proprietaire').peutEcrire = false;
    expect(droitsDuRole('proprietaire').peutEcrire).toBe(true);
  });
});
