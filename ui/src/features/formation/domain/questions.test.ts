import { describe, expect, it } from 'vitest';
import { questionsEvaluation } from '@/features/formation/domain/questions';
import { modulesAtelier } from '@/shared/modules/modules-atelier';
import type { ChampModule, ConfigModule } from '@/shared/modules/types';

const champ = (cle: string, libelle: string, obligatoire: boolean): ChampModule => ({ cle, libelle, type: 'texte', obligatoire, court: false, options: [] });

const moduleEssai = (champs: ChampModule[], documents: ConfigModule['documents'] = []): ConfigModule => ({
  id: 'module9',
  nom: 'Essai',
  icone: 'x',
  table: 'essai',
  objetCentral: 'Objet essai',
  champs,
  colonnes: [],
  indicateurs: [],
  documents,
  exemples: [],
});

describe('questions de l’évaluation', () => {
  it('cinq questions dans l’ordre, la bonne réponse tirée du module', () => {
    for (const m of modulesAtelier()) {
      const q = questionsEvaluation(m);
      expect(q.map((x) => x.id)).toEqual(['q1', 'q2', 'q3', 'q4', 'q5']);
      expect(q[0]!.question).toBe(`Quel objet métier principal gère le module « ${m.nom} » ?`);
      expect(q[0]!.options[q[0]!.bonne]).toBe(m.objetCentral);
      expect(q[1]!.options[q[1]!.bonne]).toBe(m.champs.find((c) => c.obligatoire)!.libelle);
      expect(q[2]!.options[q[2]!.bonne]).toBe(m.documents[0]?.nom ?? `Document ${m.nom} A4`);
      expect(q.map((x) => x.bonne)).toEqual([0, 1, 1, 0, 1]);
    }
  });

  it.each([
    { cas: 'premier champ obligatoire', champs: [champ('a', 'Notes', false), champ('b', 'Client', true)], attendu: 'Client' },
    { cas: 'tous facultatifs : le premier champ', champs: [champ('a', 'Notes', false), champ('b', 'Client', false)], attendu: 'Notes' },
    { cas: 'aucun champ', champs: [], attendu: 'Référence' },
  ])('q2, $cas', ({ champs, attendu }) => {
    const q2 = questionsEvaluation(moduleEssai(champs))[1]!;
    expect(q2.options).toEqual(['Clé API distante', attendu, 'Mot de passe serveur']);
  });

  it('q3 sans document : « Document <nom> A4 »', () => {
    expect(questionsEvaluation(moduleEssai([]))[2]!.options[1]).toBe('Document Essai A4');
    expect(questionsEvaluation(moduleEssai([], [{ id: 'd', nom: 'Bon de commande', format: 'A4', signable: true }]))[2]!.options[1]).toBe('Bon de commande');
  });
});
