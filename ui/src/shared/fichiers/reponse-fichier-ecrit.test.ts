import { describe, expect, it } from 'vitest';
import { lireReponseFichierEcrit } from '@/shared/fichiers/reponse-fichier-ecrit';
import { echoue, reussi } from '@/shared/resultat';

describe('réponse de l’hôte après l’écriture d’un fichier', () => {
  it('écrit, écriture échouée, forme inattendue', () => {
    expect(lireReponseFichierEcrit({ ok: true, chemin: '/d/ztr-sauvegarde-1.korvan.json', message: 'm' })).toEqual(reussi({ chemin: '/d/ztr-sauvegarde-1.korvan.json', message: 'm' }));
    expect(lireReponseFichierEcrit({ ok: false, message: 'Écriture impossible' })).toEqual(echoue('Écriture impossible', 'ecriture'));
    expect(lireReponseFichierEcrit({ ok: false, message: 'échec' })).toEqual(echoue('échec', 'ecriture'));
    for (const v of [null, 'ok', [], { ok: 'oui', message: 'm' }, { ok: true }]) expect(lireReponseFichierEcrit(v)).toBeNull();
  });
});
