// Formulaire de l'évaluation d'un module : cinq questions à choix unique, annulation ou
// correction.
import { useId, type Ref } from 'react';
import { questionsEvaluation } from '@/features/formation/domain/questions';
import type { ConfigModule } from '@/shared/modules/types';

export interface ProprietesQuiz {
  module: ConfigModule;
  reponses: Readonly<Record<string, number>>;
  occupe: boolean;
  repondre: (questionId: string, option: number) => void;
  annuler: () => void;
  soumettre: () => void;
  ref?: Ref<HTMLFormElement> | undefined;
}

export function QuizFormation({ module, reponses, occupe, repondre, annuler, soumettre, ref }: ProprietesQuiz) {
  const base = useId();
  const questions = questionsEvaluation(module);
  return (
    <form
      ref={ref}
      tabIndex={-1}
      aria-label={`Évaluation — ${module.nom}`}
      className="en-vue quiz-formation"
      data-testid="quiz-formation"
      onSubmit={(e) => {
        e.preventDefault();
        soumettre();
      }}
    >
      <h2 className="quiz-formation__titre">Évaluation vérifiée — {module.nom} (notée sur 20)</h2>
      {questions.map((q, i) => (
        <fieldset key={q.id} className="quiz-formation__question">
          <legend>
            Question {i + 1}/5 — {q.question}
          </legend>
          {q.options.map((option, k) => (
            <label key={option} className="quiz-formation__option">
              <input
                type="radio"
                name={`${base}-${q.id}`}
                value={k}
                checked={reponses[q.id] === k}
                onChange={() => repondre(q.id, k)}
              />
              <span>{option}</span>
            </label>
          ))}
        </fieldset>
      ))}
      <div className="quiz-formation__actions">
        <button type="button" className="bouton" onClick={annuler}>
          Annuler
        </button>
        <button type="submit" className="bouton bouton--primaire" data-testid="soumettre-quiz-formation" disabled={occupe}>
          Corriger et noter (/20)
        </button>
      </div>
    </form>
  );
}
