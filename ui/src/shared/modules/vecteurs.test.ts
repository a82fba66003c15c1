// Rejoue la table de vecteurs partagée avec la suite C++ (modules/vecteurs-calculs.json) : les
// deux implémentations des calculs, générateurs et indicateurs doivent y donner les mêmes
// résultats.
import { describe, expect, it } from 'vitest';
import vecteurs from '@modules/vecteurs-calculs.json';
import { calculConnu, calculerNomme, evaluerCalculs } from '@/shared/modules/calculs';
import { codeNumerotation, formaterDateJJMMAAAA } from '@/shared/modules/generateurs';
import { evaluerIndicateurs } from '@/shared/modules/indicateurs';
import { trouverModule } from '@/shared/modules/modules-atelier';
import { valeurNumerique, versNombre } from '@/shared/modules/nombre';
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { valeursInitialesContexte } from '@/shared/modules/valeurs-initiales';

function module(id: string): ConfigModule {
  const m = trouverModule(id);
  if (!m) throw new Error(`module inconnu dans les vecteurs : ${id}`);
  return m;
}

// Comparaison textuelle : ordre des clés et écriture des nombres compris, comme côté C++.
const texte = (v: unknown) => JSON.stringify(v);

describe('vecteurs partagés', () => {
  it('versNombre', () => {
    for (const cas of vecteurs.versNombre) {
      const present = Object.hasOwn(cas, 'entree');
      const entree: unknown = present ? (cas as { entree: unknown }).entree : undefined;
      const fiche: ValeursFiche = present ? { v: entree } : {};
      expect(valeurNumerique(fiche, 'v'), cas.cas).toBe(cas.attendu);
      expect(versNombre(entree), cas.cas).toBe(cas.attendu);
    }
  });

  it('calculs nommés', () => {
    for (const cas of vecteurs.calculsNommes) {
      expect(calculConnu(cas.nom), cas.nom).toBe(true);
      // toBe distingue 0 et -0 : aucun résultat ne doit être un zéro négatif.
      expect(calculerNomme(cas.nom, cas.fiche), `${cas.nom} : ${cas.cas}`).toBe(cas.attendu);
    }
    expect(calculerNomme('inconnu', {})).toBeUndefined();
    expect(calculerNomme('toString', {})).toBeUndefined();
  });

  it('évaluation des champs calculés', () => {
    for (const cas of vecteurs.evaluerCalculs) {
      expect(texte(evaluerCalculs(module(cas.module), cas.fiche)), cas.cas).toBe(texte(cas.attendu));
    }
  });

  it('calculs des exemples', () => {
    for (const cas of vecteurs.exemplesEvalues) {
      const m = module(cas.module);
      expect(m.exemples).toHaveLength(cas.calcules.length);
      m.exemples.forEach((exemple, n) => {
        const attendu: Record<string, unknown> = cas.calcules[n] ?? {};
        expect(texte(evaluerCalculs(m, exemple)), `${m.id} exemple ${n + 1}`).toBe(texte({ ...exemple, ...attendu }));
      });
    }
  });

  it('code de numérotation', () => {
    for (const cas of vecteurs.codeNumerotation) {
      expect(codeNumerotation(cas.prefixe, cas.maintenantMs, cas.annee), cas.cas).toBe(cas.attendu);
    }
  });

  it('date du jour', () => {
    for (const cas of vecteurs.dateDuJour) {
      expect(formaterDateJJMMAAAA(cas.annee, cas.mois, cas.jour)).toBe(cas.attendu);
    }
  });

  it('valeurs initiales', () => {
    for (const cas of vecteurs.valeursInitiales) {
      const contexte = {
        maintenantMs: cas.maintenantMs,
        annee: cas.annee,
        dateLocale: formaterDateJJMMAAAA(cas.annee, cas.mois, cas.jour),
      };
      expect(texte(valeursInitialesContexte(module(cas.module), contexte)), cas.module).toBe(texte(cas.attendu));
    }
  });

  it('indicateurs', () => {
    for (const cas of vecteurs.indicateurs) {
      expect(evaluerIndicateurs(module(cas.module), cas.fiches), `${cas.module} : ${cas.cas}`).toEqual(cas.attendu);
    }
  });
});
