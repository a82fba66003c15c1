import { describe, expect, it } from 'vitest';
import { valeurGardee } from '@/features/modules/hooks/valeur-gardee';
import { texteRechercheFiche } from '@/features/modules/domain/recherche';

describe('valeur gardée sur une fiche', () => {
  it('invisible pour Object.values, JSON, la copie et le texte cherché ; gardée même sur une fiche gelée', () => {
    const g = valeurGardee<string>('essai');
    const fiche = { id: 'a', libelle: 'Élevé' };
    const texteAvant = texteRechercheFiche(fiche);
    g.garder(fiche, 'calculé');
    expect(g.lire(fiche)).toBe('calculé');
    expect(Object.values(fiche)).toEqual(['a', 'Élevé']);
    expect(JSON.stringify(fiche)).toBe('{"id":"a","libelle":"Élevé"}');
    expect(g.lire({ ...fiche })).toBeUndefined();
    expect(texteRechercheFiche(fiche)).toBe(texteAvant);

    const gelee = Object.freeze({ id: 'b' });
    expect(g.lire(gelee)).toBeUndefined();
    g.garder(gelee, 'ailleurs');
    expect(g.lire(gelee)).toBe('ailleurs');
    // Deux valeurs gardées distinctes ne se mélangent pas.
    const autre = valeurGardee<string>('essai');
    expect(autre.lire(fiche)).toBeUndefined();
  });
});
