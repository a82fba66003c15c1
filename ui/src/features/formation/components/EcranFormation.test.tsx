// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { AccesFormation, TitreEcrit } from '@/features/formation/api/acces-formation';
import { EcranFormation } from '@/features/formation/components/EcranFormation';
import { appliquerTentative, resultatsDeLApprenant, type ResultatFormation } from '@/features/formation/domain/notation';
import { questionsEvaluation } from '@/features/formation/domain/questions';
import type { DemandeTitre } from '@/features/formation/domain/titre';
import { modulesAtelier } from '@/shared/modules/modules-atelier';
import { echoue, reussi, type Resultat } from '@/shared/resultat';

afterEach(cleanup);

const modules = modulesAtelier();
const APPRENANT = 'Gaëlle Tchicaya';
// 15/12/2026 10:00 locale, 1 781 517 600 123 ms environ : seuls les 4 derniers chiffres comptent.
const horloge = () => new Date(2026, 11, 15, 10, 0, 0, 123);

function accesMemoire(initiaux: ResultatFormation[] = [], issue: Resultat<TitreEcrit> = reussi({ chemin: '/d/x.pdf', message: '' })) {
  const stockes = new Map(initiaux.map((r) => [r.id, r]));
  const titres: DemandeTitre[] = [];
  const acces: AccesFormation = {
    lireResultats: async () => reussi([...stockes.values()]),
    enregistrerTentative: async (t) => {
      const id = `${t.apprenant}::${t.moduleId}`;
      const garde = stockes.has(id) ? resultatsDeLApprenant([stockes.get(id)], t.apprenant).get(t.moduleId) : undefined;
      const r = appliquerTentative(garde, t);
      stockes.set(id, r);
      return reussi(r);
    },
    compterFichesFormation: async (table) => reussi(table === 'commandes_menuiserie' ? 3 : 0),
    telechargerTitre: async (d) => {
      titres.push(d);
      return issue;
    },
  };
  return { acces, stockes, titres };
}

const reussiPour = (moduleId: string, note = 16): ResultatFormation => ({
  id: `${APPRENANT}::${moduleId}`,
  apprenant_id: APPRENANT,
  module_id: moduleId,
  etat: note >= 14 ? 'reussi' : 'en_cours',
  note,
  date_reussite: '01/12/2026',
  date_delivrance: '01/12/2026',
  reference: `CERT-ZTR-${moduleId.toUpperCase()}-0007`,
});

async function monter(acces: AccesFormation, surEntrainement = vi.fn()) {
  render(<EcranFormation modules={modules} apprenant={APPRENANT} acces={acces} horloge={horloge} surEntrainement={surEntrainement} />);
  await act(async () => {});
  return surEntrainement;
}

function repondre(justes: number) {
  const quiz = screen.getByTestId('quiz-formation');
  const questions = questionsEvaluation(modules[0]!);
  questions.forEach((q, i) => {
    const groupe = within(quiz).getAllByRole('group')[i]!;
    const choix = i < justes ? q.bonne : (q.bonne + 1) % 3;
    fireEvent.click(within(groupe).getAllByRole('radio')[choix]!);
  });
}

const carte = (id: string) => screen.getByTestId(`carte-formation-${id}`);

describe('écran de formation', () => {
  it('montre l’apprenant, la progression et une carte par module', async () => {
    const { acces } = accesMemoire([reussiPour('module2'), reussiPour('module3', 8)]);
    const entrainer = await monter(acces);
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Formation officielle — KORVAN Tavelor');
    expect(screen.getByTestId('ecran-formation').textContent).toContain(
      `Apprenant : ${APPRENANT} · Progression : 1 module(s) réussi(s) sur 5 (seuil de réussite : 14/20).`,
    );
    expect(within(carte('module1')).getByText('À commencer')).toBeTruthy();
    expect(carte('module1').textContent).toContain(`Exercice guidé sur « ${modules[0]!.objetCentral} » · Fiches d'entraînement créées : 3 · Note : À évaluer`);
    expect(within(carte('module2')).getByText('Réussi')).toBeTruthy();
    expect(carte('module2').textContent).toContain('Note : 16/20');
    expect(within(carte('module3')).getByText('À reprendre')).toBeTruthy();
    expect(screen.queryByTestId('certificat-module1')).toBeNull();
    expect(screen.getByTestId('certificat-module2')).toBeTruthy();
    expect(screen.queryByTestId('certificat-module3')).toBeNull();
    expect(screen.queryByText('Ouvrir le diplôme officiel KORVAN')).toBeNull();
    fireEvent.click(within(carte('module4')).getByRole('button', { name: /S'entraîner en mode formation/ }));
    expect(entrainer).toHaveBeenCalledWith('module4');
  });

  it('refuse une évaluation incomplète sans rien stocker, puis note et garde la réussite', async () => {
    const { acces, stockes } = accesMemoire();
    await monter(acces);
    fireEvent.click(screen.getByTestId('evaluer-module1'));
    expect(screen.getByRole('heading', { level: 2, name: `Évaluation vérifiée — ${modules[0]!.nom} (notée sur 20)` })).toBeTruthy();
    expect(within(screen.getByTestId('quiz-formation')).getAllByRole('group')[0]!.textContent).toContain(
      `Question 1/5 — Quel objet métier principal gère le module « ${modules[0]!.nom} » ?`,
    );
    fireEvent.click(screen.getByTestId('soumettre-quiz-formation'));
    await act(async () => {});
    expect(screen.getByRole('status').textContent).toContain("Répondez à l'ensemble des 5 questions avant de valider votre évaluation.");
    expect(screen.getByTestId('quiz-formation')).toBeTruthy();
    expect(stockes.size).toBe(0);

    repondre(4);
    fireEvent.click(screen.getByTestId('soumettre-quiz-formation'));
    await act(async () => {});
    expect(screen.getByRole('status').textContent).toContain(
      `Évaluation réussie pour « ${modules[0]!.nom} » : 16/20 (4/5 bonnes réponses). Certificat officiel débloqué !`,
    );
    expect(screen.queryByTestId('quiz-formation')).toBeNull();
    expect(within(carte('module1')).getByText('Réussi')).toBeTruthy();
    expect(stockes.get(`${APPRENANT}::module1`)).toMatchObject({ note: 16, reference: 'CERT-ZTR-MODULE1-0123', date_reussite: '15/12/2026' });

    // Échec ensuite : message d'échec, réussite gardée ; le formulaire rouvert est vierge.
    fireEvent.click(screen.getByTestId('evaluer-module1'));
    expect(screen.queryByRole('status')).toBeNull();
    expect(within(screen.getByTestId('quiz-formation')).getAllByRole('radio').some((r) => (r as HTMLInputElement).checked)).toBe(false);
    repondre(3);
    fireEvent.click(screen.getByTestId('soumettre-quiz-formation'));
    await act(async () => {});
    expect(screen.getByRole('status').textContent).toContain('Note obtenue : 12/20 (3/5). Le seuil requis est de 14/20 — relisez le guide et réessayez.');
    expect(within(carte('module1')).getByText('Réussi')).toBeTruthy();
    expect(carte('module1').textContent).toContain('Note : 16/20');
    fireEvent.click(within(screen.getByRole('status')).getByRole('button', { name: 'Fermer' }));
    expect(screen.queryByRole('status')).toBeNull();
  });

  it('« Annuler » ferme l’évaluation et oublie les réponses', async () => {
    await monter(accesMemoire().acces);
    fireEvent.click(screen.getByTestId('evaluer-module1'));
    repondre(5);
    fireEvent.click(screen.getByRole('button', { name: 'Annuler' }));
    expect(screen.queryByTestId('quiz-formation')).toBeNull();
    fireEvent.click(screen.getByTestId('evaluer-module1'));
    expect(within(screen.getByTestId('quiz-formation')).getAllByRole('radio').some((r) => (r as HTMLInputElement).checked)).toBe(false);
  });

  it('aperçu du certificat, téléchargement et message « Titre PDF généré. » quand il n’y en a pas', async () => {
    const { acces, titres } = accesMemoire([reussiPour('module2', 20)]);
    await monter(acces);
    fireEvent.click(screen.getByTestId('certificat-module2'));
    const apercu = screen.getByRole('dialog', { name: 'Titre officiel KORVAN' });
    const texte = apercu.textContent ?? '';
    for (const attendu of [
      'Certificat de réussite KORVAN',
      'Réf. : CERT-ZTR-MODULE2-0007',
      'Réussite : 01/12/2026',
      'Délivré le : 01/12/2026',
      'CERTIFICAT OFFICIEL DE RÉUSSITE DE MODULE',
      APPRENANT,
      `KORVAN certifie que ${APPRENANT} a réussi le module « ${modules[1]!.nom} » de KORVAN Tavelor avec la note vérifiée de 20/20.`,
      'Fait à Brazzaville, le 01/12/2026',
      'POUR KORVAN',
    ]) {
      expect(texte).toContain(attendu);
    }
    fireEvent.click(screen.getByTestId('telecharger-titre-pdf'));
    await act(async () => {});
    expect(titres).toEqual([
      { typeTitre: 'certificat', apprenant: APPRENANT, moduleNom: modules[1]!.nom, note: 20, dateReussite: '01/12/2026', dateDelivrance: '01/12/2026', reference: 'CERT-ZTR-MODULE2-0007' },
    ]);
    // Dans la boîte, là où l'on regarde, et non derrière son voile.
    expect(within(apercu).getByRole('status').textContent).toContain('Titre PDF généré.');
    expect(screen.getByRole('dialog', { name: 'Titre officiel KORVAN' })).toBeTruthy();
    fireEvent.click(within(apercu).getByRole('button', { name: 'Fermer' }));
    expect(screen.queryByRole('dialog')).toBeNull();
    // Échap ferme aussi l'aperçu.
    fireEvent.click(screen.getByTestId('certificat-module2'));
    fireEvent.keyDown(screen.getByRole('dialog', { name: 'Titre officiel KORVAN' }), { key: 'Escape' });
    expect(screen.queryByRole('dialog')).toBeNull();
  });

  it('l’évaluation ouverte depuis une carte prend le focus', async () => {
    const { acces } = accesMemoire([]);
    await monter(acces);
    fireEvent.click(screen.getByTestId('evaluer-module3'));
    expect(document.activeElement).toBe(screen.getByTestId('quiz-formation'));
  });

  it('un échec d’enregistrement du titre montre son message', async () => {
    const { acces } = accesMemoire([reussiPour('module1')], echoue("Échec d'enregistrement Windows : disque plein"));
    await monter(acces);
    fireEvent.click(screen.getByTestId('certificat-module1'));
    fireEvent.click(screen.getByTestId('telecharger-titre-pdf'));
    await act(async () => {});
    expect(screen.getByRole('status').textContent).toContain("Échec d'enregistrement Windows : disque plein");
  });

  it('le diplôme n’apparaît qu’avec les cinq modules réussis, chaque ouverture tire une référence', async () => {
    const { acces } = accesMemoire(modules.map((m) => reussiPour(m.id)));
    let ms = 1_781_000_000_0001;
    render(
      <EcranFormation modules={modules} apprenant={APPRENANT} acces={acces} horloge={() => new Date((ms += 111))} surEntrainement={vi.fn()} />,
    );
    await act(async () => {});
    expect(screen.getByText('Diplôme officiel KORVAN de fin de formation acquis')).toBeTruthy();
    expect(screen.getByText('Tous les 5 modules ont atteint le seuil de 14/20.')).toBeTruthy();
    const references: string[] = [];
    for (let i = 0; i < 2; i++) {
      fireEvent.click(screen.getByRole('button', { name: 'Ouvrir le diplôme officiel KORVAN' }));
      const apercu = screen.getByRole('dialog', { name: 'Titre officiel KORVAN' });
      expect(apercu.textContent).toContain('DIPLÔME OFFICIEL KORVAN DE FIN DE FORMATION');
      expect(apercu.textContent).toContain(`KORVAN certifie que ${APPRENANT} a réussi l'intégralité des 5 modules de formation à l'utilisation de KORVAN Tavelor.`);
      references.push(/Réf\. : (DIPL-ZTR-\d{4})/.exec(apercu.textContent ?? '')![1]!);
      fireEvent.click(within(apercu).getByRole('button', { name: 'Fermer' }));
    }
    expect(references[0]).not.toBe(references[1]);
  });
});
