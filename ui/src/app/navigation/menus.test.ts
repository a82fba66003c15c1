import { describe, expect, it } from 'vitest';
import { OUTILS_BARRE_LATERALE, OUTILS_TIROIR_MODULES, OUTILS_TIROIR_PLUS, entreesVisibles } from '@/app/navigation/menus';
import { droitsDuRole } from '@/shared/comptes/droits';

const menus = { modules: OUTILS_TIROIR_MODULES, plus: OUTILS_TIROIR_PLUS, barre: OUTILS_BARRE_LATERALE };

describe('entrées des menus selon le rôle', () => {
  it.each([
    ['proprietaire', false, {
      modules: ['parametres', 'equipe', 'journal', 'formation', 'aide', 'apropos'],
      plus: ['accueil', 'parametres', 'equipe', 'journal', 'formation', 'aide', 'apropos'],
      barre: ['equipe', 'journal', 'formation', 'aide', 'apropos'],
    }],
    ['gestionnaire', false, {
      modules: ['journal', 'formation', 'aide', 'apropos'],
      plus: ['accueil', 'journal', 'formation', 'aide', 'apropos'],
      barre: ['journal', 'formation', 'aide', 'apropos'],
    }],
    ['lecteur', false, {
      modules: ['formation', 'aide', 'apropos'],
      plus: ['accueil', 'formation', 'aide', 'apropos'],
      barre: ['formation', 'aide', 'apropos'],
    }],
    ['proprietaire', true, {
      modules: ['formation', 'aide', 'apropos'],
      plus: ['accueil', 'formation', 'aide', 'apropos'],
      barre: ['formation', 'aide', 'apropos'],
    }],
  ] as const)('%s (collaborateur : %s)', (role, secondaire, attendu) => {
    for (const [nom, entrees] of Object.entries(menus)) {
      expect(entreesVisibles(entrees, droitsDuRole(role), secondaire).map((e) => e.ecran), nom).toEqual(attendu[nom as keyof typeof menus]);
    }
  });
});
