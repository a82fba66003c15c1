import { describe, expect, it } from 'vitest';
import { lireInfosApplication } from '@/features/demarrage/domain/infos-application';

describe('lireInfosApplication', () => {
  it('accepte la réponse du cœur en ne gardant que les trois textes', () => {
    expect(
      lireInfosApplication({ nom: 'KORVAN Tavelor', version: '1.0.1', identifiant: 'com.korvan.tavelor', autre: 1 }),
    ).toEqual({ nom: 'KORVAN Tavelor', version: '1.0.1', identifiant: 'com.korvan.tavelor' });
  });

  it.each([
    null,
    undefined,
    'KORVAN Tavelor',
    [],
    {},
    { nom: 'KORVAN Tavelor', version: '1.0.1' },
    { nom: 'KORVAN Tavelor', version: 101, identifiant: 'com.korvan.tavelor' },
    { nom: '  ', version: '1.0.1', identifiant: 'com.korvan.tavelor' },
    { nom: 'KORVAN Tavelor', version: '1.0.1', identifiant: '' },
  ])('refuse %j', (valeur) => {
    expect(lireInfosApplication(valeur)).toBeNull();
  });
});
