import { describe, expect, it } from 'vitest';
import {
  appliquerTentative,
  badge,
  corriger,
  MESSAGE_EVALUATION_INCOMPLETE,
  messageTentative,
  referenceCertificat,
  referenceDiplome,
  resultatsDeLApprenant,
  type ResultatGarde,
  type Tentative,
} from '@/features/formation/domain/notation';
import { questionsEvaluation } from '@/features/formation/domain/questions';
import { trouverModule } from '@/shared/modules/modules-atelier';

const module1 = trouverModule('module1')!;
const questions = questionsEvaluation(module1);

// Réponses : `justes` premières questions bien répondues, les autres fausses.
function reponses(justes: number): Record<string, number> {
  return Object.fromEntries(questions.map((q, i) => [q.id, i < justes ? q.bonne : (q.bonne + 1) % q.options.length]));
}

const tentative = (note: number, aujourdhui = '12/12/2026', maintenantMs = 1_781_234_560_042): Tentative => ({
  apprenant: 'Mireille Ngoma',
  moduleId: 'module1',
  note,
  aujourdhui,
  maintenantMs,
});

describe('notation', () => {
  it.each([
    { justes: 5, note: 20, badge: 'Réussi', etat: 'reussi', message: 'Évaluation réussie pour « Commandes & Devis » : 20/20 (5/5 bonnes réponses). Certificat officiel débloqué !' },
    { justes: 4, note: 16, badge: 'Réussi', etat: 'reussi', message: 'Évaluation réussie pour « Commandes & Devis » : 16/20 (4/5 bonnes réponses). Certificat officiel débloqué !' },
    { justes: 3, note: 12, badge: 'À reprendre', etat: 'en_cours', message: 'Note obtenue : 12/20 (3/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.' },
    { justes: 0, note: 0, badge: 'À reprendre', etat: 'en_cours', message: 'Note obtenue : 0/20 (0/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.' },
  ])('$justes bonnes réponses : $note/20, « $badge »', ({ justes, note, badge: attendu, etat, message }) => {
    const c = corriger(questions, reponses(justes));
    expect(c).toEqual({ complete: true, bonnes: justes, note });
    const r = appliquerTentative(undefined, tentative(note));
    expect(r.etat).toBe(etat);
    expect(badge(r.note)).toBe(attendu);
    expect(messageTentative('Commandes & Devis', note, justes)).toBe(message);
    if (etat === 'reussi') expect([r.date_reussite, r.date_delivrance]).toEqual(['12/12/2026', '12/12/2026']);
    else expect('date_reussite' in r || 'date_delivrance' in r).toBe(false);
  });

  it('sans note gardée : « À commencer »', () => {
    expect(badge(undefined)).toBe('À commencer');
    expect(badge(14)).toBe('Réussi');
    expect(badge(13)).toBe('À reprendre');
  });

  it('refuse une évaluation incomplète', () => {
    const quatre = reponses(5);
    delete quatre.q3;
    expect(corriger(questions, quatre)).toEqual({ complete: false, message: MESSAGE_EVALUATION_INCOMPLETE });
    expect(corriger(questions, {})).toEqual({ complete: false, message: MESSAGE_EVALUATION_INCOMPLETE });
  });

  it('un échec après une réussite garde la réussite, sa note, ses dates et sa référence', () => {
    const suite: { note: number; jour: string; ms: number; attendu: ResultatGarde & { etat: string } }[] = [
      // Premier essai raté : la référence est fixée, aucune date.
      { note: 8, jour: '10/12/2026', ms: 1_000_000_0007, attendu: { etat: 'en_cours', note: 8, reference: 'CERT-ZTR-MODULE1-0007' } },
      { note: 16, jour: '11/12/2026', ms: 1_000_000_1111, attendu: { etat: 'reussi', note: 16, reference: 'CERT-ZTR-MODULE1-0007', date_reussite: '11/12/2026', date_delivrance: '11/12/2026' } },
      { note: 12, jour: '12/12/2026', ms: 1_000_000_2222, attendu: { etat: 'reussi', note: 16, reference: 'CERT-ZTR-MODULE1-0007', date_reussite: '11/12/2026', date_delivrance: '11/12/2026' } },
      { note: 20, jour: '13/12/2026', ms: 1_000_000_3333, attendu: { etat: 'reussi', note: 20, reference: 'CERT-ZTR-MODULE1-0007', date_reussite: '11/12/2026', date_delivrance: '11/12/2026' } },
    ];
    let garde: ResultatGarde | undefined;
    for (const e of suite) {
      const r = appliquerTentative(garde, tentative(e.note, e.jour, e.ms));
      expect(r).toEqual({ id: 'Mireille Ngoma::module1', apprenant_id: 'Mireille Ngoma', module_id: 'module1', ...e.attendu });
      expect(badge(r.note)).toBe(e.note === 8 ? 'À reprendre' : 'Réussi');
      garde = resultatsDeLApprenant([r], 'Mireille Ngoma').get('module1');
    }
  });

  it.each([
    ['module1', 1_781_234_560_042, 'CERT-ZTR-MODULE1-0042'],
    ['module5', 1_781_234_569_999, 'CERT-ZTR-MODULE5-9999'],
    ['module3', 5, 'CERT-ZTR-MODULE3-0005'],
  ])('référence du certificat de %s à %d ms : %s', (id, ms, attendu) => {
    expect(referenceCertificat(id, ms)).toBe(attendu);
    expect(attendu).toMatch(/^CERT-ZTR-[A-Z0-9]+-\d{4}$/);
  });

  it.each([
    [1_781_234_560_042, 'DIPL-ZTR-0042'],
    [1_781_234_561_234, 'DIPL-ZTR-1234'],
  ])('référence du diplôme à %d ms : %s', (ms, attendu) => {
    expect(referenceDiplome(ms)).toBe(attendu);
  });

  it('relit les résultats de l’apprenant seulement, membres du bon type', () => {
    const lus: unknown[] = [
      { apprenant_id: 'Jean', module_id: 'module1', note: 16, date_reussite: '01/12/2026', date_delivrance: '01/12/2026', reference: 'CERT-ZTR-MODULE1-0001' },
      { apprenant_id: 'Jeanne', module_id: 'module1', note: 20 },
      { apprenant_id: 'Jean', module_id: 2, note: 20 },
      { apprenant_id: 'Jean', module_id: 'module2', note: '20', reference: 7, date_reussite: null },
      null,
      'texte',
    ];
    const g = resultatsDeLApprenant(lus, 'Jean');
    expect([...g.keys()]).toEqual(['module1', 'module2']);
    expect(g.get('module1')).toEqual({ note: 16, date_reussite: '01/12/2026', date_delivrance: '01/12/2026', reference: 'CERT-ZTR-MODULE1-0001' });
    expect(g.get('module2')).toEqual({});
    // Un identifiant d'apprenant non textuel est comparé en texte.
    expect(resultatsDeLApprenant([{ apprenant_id: 42, module_id: 'module1', note: 4 }], '42').get('module1')).toEqual({ note: 4 });
  });
});
