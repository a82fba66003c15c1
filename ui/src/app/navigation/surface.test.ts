import { describe, expect, it } from 'vitest';
import { choisirSurface, type EtatSurface } from '@/app/navigation/surface';

const pret: EtatSurface = { pret: true, echecDemarrage: false, secondaire: false, compteCourant: true, verrouille: false };

describe('choisirSurface', () => {
  it.each([
    ['pas prêt (même avec un compte)', { ...pret, pret: false }, 'chargement'],
    ['échec du démarrage', { ...pret, echecDemarrage: true, compteCourant: false }, 'echec'],
    ['collaborateur sans compte', { ...pret, secondaire: true, compteCourant: false }, 'rejoindre'],
    ['collaborateur sans compte, même « verrouillé »', { ...pret, secondaire: true, compteCourant: false, verrouille: true }, 'rejoindre'],
    ['poste sans compte', { ...pret, compteCourant: false }, 'creation'],
    ['poste sans compte mais verrouillé : création', { ...pret, compteCourant: false, verrouille: true }, 'creation'],
    ['poste verrouillé', { ...pret, verrouille: true }, 'deverrouillage'],
    ['collaborateur connecté : jamais l’écran de déverrouillage', { ...pret, secondaire: true, verrouille: true }, 'coquille'],
    ['session ouverte', pret, 'coquille'],
  ] as const)('%s → %s', (_cas, etat, attendu) => {
    expect(choisirSurface(etat)).toBe(attendu);
  });
});
