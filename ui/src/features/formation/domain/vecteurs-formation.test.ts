// Rejoue la table partagée avec la suite C++ (modules/vecteurs-formation.json) : la règle du
// résultat de formation est la même dans le cœur et sur l'appareil d'un collaborateur.
import { describe, expect, it } from 'vitest';
import vecteurs from '@modules/vecteurs-formation.json';
import { appliquerTentative, referenceCertificat, resultatsDeLApprenant } from '@/features/formation/domain/notation';

describe('vecteurs de la formation', () => {
  it.each(vecteurs.cas.map((c) => [c.nom, c] as const))('%s', (_nom, c) => {
    const garde = c.garde === null ? undefined : resultatsDeLApprenant([{ ...c.garde, apprenant_id: 'A', module_id: 'module1' }], 'A').get('module1');
    const t = c.tentative;
    expect(referenceCertificat('module1', t.maintenantMs)).toBe(t.reference);
    const r = appliquerTentative(garde, { apprenant: 'A', moduleId: 'module1', note: t.note, aujourdhui: t.aujourdhui, maintenantMs: t.maintenantMs });
    expect(r).toEqual({ id: 'A::module1', apprenant_id: 'A', module_id: 'module1', ...c.attendu });
  });
});
