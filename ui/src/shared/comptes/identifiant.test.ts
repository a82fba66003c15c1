// Rejoue la table partagée avec la suite C++ (core/commun/vecteurs/identifiants.json) : le
// déverrouillage du poste, le serveur du réseau local et l'interface doivent normaliser un
// identifiant de la même façon.
import { describe, expect, it } from 'vitest';
import vecteurs from '@vecteurs-commun/identifiants.json';
import { identifiantCorrespond, normaliserIdentifiant } from '@/shared/comptes/identifiant';

describe('normaliserIdentifiant', () => {
  it('donne ligne pour ligne ce qu’attend la table partagée', () => {
    expect(vecteurs.length).toBeGreaterThan(0);
    for (const { cas, entree, attendu } of vecteurs) expect(normaliserIdentifiant(entree), cas).toBe(attendu);
  });

  it('retrouve un identifiant stocké avec sa casse, pas un autre', () => {
    expect(identifiantCorrespond('Proprietaire', normaliserIdentifiant('  PROPRIETAIRE '))).toBe(true);
    expect(identifiantCorrespond('ǄAN', normaliserIdentifiant('ǆan'))).toBe(true);
    expect(identifiantCorrespond('ΟΔΥΣΣΕΥΣ', normaliserIdentifiant('οδυσσευς'))).toBe(true);
    expect(identifiantCorrespond('jean', normaliserIdentifiant('jeanne'))).toBe(false);
    // Le stocké n'est pas rogné : il l'a été à l'enregistrement.
    expect(identifiantCorrespond(' jean', normaliserIdentifiant('jean'))).toBe(false);
  });
});
