import { describe, expect, it } from 'vitest';
import {
  CLE_ORIENTATIONS,
  memoriserOrientation,
  orientationMemorisee,
  orientationsMemorisees,
  reinitialiserOrientations,
} from '@/shared/orientation/orientations';
import { stockageMemoire } from '@/shared/stockage/stockage';

const RECOMMANDEES = { fiche: 'portrait', liste: 'landscape', vierge: 'landscape' };

describe('orientations mémorisées', () => {
  it.each([
    [undefined, RECOMMANDEES],
    ['pas du json', RECOMMANDEES],
    ['[]', RECOMMANDEES],
    ['"landscape"', RECOMMANDEES],
    ['{"fiche":"landscape","liste":"n\'importe","vierge":"portrait"}', { fiche: 'landscape', liste: 'landscape', vierge: 'portrait' }],
    ['{"fiche":"Portrait","liste":"portrait"}', { fiche: 'portrait', liste: 'portrait', vierge: 'landscape' }],
  ])('%j → %j', (texte, attendu) => {
    const s = stockageMemoire(texte === undefined ? {} : { [CLE_ORIENTATIONS]: texte });
    expect(orientationsMemorisees(s)).toEqual(attendu);
  });

  it('mémoriser une sorte garde les autres ; réinitialiser rend les recommandations', () => {
    const s = stockageMemoire({ [CLE_ORIENTATIONS]: '{"vierge":"portrait"}' });
    memoriserOrientation(s, 'fiche', 'landscape');
    expect(orientationMemorisee(s, 'fiche')).toBe('landscape');
    expect(orientationMemorisee(s, 'vierge')).toBe('portrait');
    expect(orientationMemorisee(s, 'liste')).toBe('landscape');
    reinitialiserOrientations(s);
    expect(s.contenu.has(CLE_ORIENTATIONS)).toBe(false);
    expect(orientationsMemorisees(s)).toEqual(RECOMMANDEES);
  });

  it('relue à chaque appel', () => {
    const s = stockageMemoire();
    expect(orientationMemorisee(s, 'liste')).toBe('landscape');
    s.ecrire(CLE_ORIENTATIONS, '{"liste":"portrait"}');
    expect(orientationMemorisee(s, 'liste')).toBe('portrait');
  });
});
