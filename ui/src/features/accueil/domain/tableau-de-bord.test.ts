import { describe, expect, it } from 'vitest';
import { afficherBoutonExemples, compteurModule, totalFiches } from '@/features/accueil/domain/tableau-de-bord';
import { modulesAtelier } from '@/shared/modules/modules-atelier';

const modules = modulesAtelier();
const vides = { module1: 0, module2: 0, module3: 0, module4: 0, module5: 0, total: 0 };
const pleins = { module1: 3, module2: 3, module3: 3, module4: 3, module5: 3, total: 15 };

describe('tableau de bord', () => {
  it('total et compteurs (0 avant le premier comptage)', () => {
    expect(totalFiches(pleins, modules)).toBe(15);
    expect(totalFiches(null, modules)).toBe(0);
    expect(compteurModule(null, 'module2')).toBe(0);
    expect(compteurModule({ module2: 4 }, 'module2')).toBe(4);
  });

  it.each([
    ['installation vide, poste, rôle qui écrit', vides, false, true, true],
    ['après chargement des exemples', pleins, false, true, false],
    ['lecteur sur installation vide', vides, false, false, false],
    ['appareil collaborateur', vides, true, true, false],
    ['compteurs pas encore connus', null, false, true, false],
  ] as const)('%s → %s', (_cas, compteurs, secondaire, peutEcrire, attendu) => {
    expect(afficherBoutonExemples(compteurs, modules, secondaire, peutEcrire)).toBe(attendu);
  });
});
