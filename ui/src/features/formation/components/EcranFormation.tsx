// Écran de formation : une carte par module (exercice en mode formation, évaluation notée sur
// 20, certificat), le diplôme quand les cinq modules sont réussis, et l'aperçu d'un titre.
import type { AccesFormation } from '@/features/formation/api/acces-formation';
import { ApercuTitre } from '@/features/formation/components/ApercuTitre';
import { QuizFormation } from '@/features/formation/components/QuizFormation';
import { badge, estReussi, SEUIL_REUSSITE } from '@/features/formation/domain/notation';
import { useFormation } from '@/features/formation/hooks/useFormation';
import { useEnVue } from '@/shared/affichage/useEnVue';
import type { ConfigModule } from '@/shared/modules/types';
import { Icone } from '@/shared/icone/Icone';
import { NOM_PRODUIT } from '@/shared/produit';
import '@/features/formation/components/formation.css';

export interface ProprietesEcranFormation {
  modules: readonly ConfigModule[];
  apprenant: string;
  acces: AccesFormation;
  horloge?: () => Date;
  // S'entraîner : mode formation allumé, module ouvert (coquille).
  surEntrainement: (moduleId: string) => void;
}

const maintenant = () => new Date();

const CLASSE_BADGE = { 'À commencer': 'badge-formation', Réussi: 'badge-formation badge-formation--reussi', 'À reprendre': 'badge-formation badge-formation--reprendre' } as const;

export function EcranFormation({ modules, apprenant, acces, horloge = maintenant, surEntrainement }: ProprietesEcranFormation) {
  const f = useFormation(acces, modules, apprenant, horloge);
  const reussis = modules.filter((m) => estReussi(f.resultats.get(m.id)?.note)).length;
  const tousReussis = modules.length > 0 && reussis === modules.length;
  // Le quiz s'ouvre en haut de l'écran, le message aussi : amenés sous les yeux (et le quiz
  // prend le focus) même quand le bouton était sur une carte du bas.
  const carteMessage = useEnVue<HTMLDivElement>(f.message);
  const quiz = useEnVue<HTMLFormElement>(f.evaluation?.module.id, true);

  return (
    <section className="ecran-formation" data-testid="ecran-formation">
      <h1 className="formation__titre">Formation officielle — {NOM_PRODUIT}</h1>
      <p className="formation__progression">
        Apprenant : <strong>{apprenant}</strong> · Progression : <strong>{reussis}</strong> module(s) réussi(s) sur {modules.length}{' '}
        (seuil de réussite : {SEUIL_REUSSITE}/20).
      </p>

      {/* Aperçu d'un titre ouvert : son message est dans la boîte, pas derrière le voile. */}
      {f.message !== '' && !f.apercu && (
        <div ref={carteMessage} className="en-vue carte-message-formation" role="status">
          <span>{f.message}</span>
          <button type="button" className="bouton" onClick={f.effacerMessage}>
            Fermer
          </button>
        </div>
      )}

      {f.evaluation && (
        <QuizFormation
          ref={quiz}
          module={f.evaluation.module}
          reponses={f.evaluation.reponses}
          occupe={f.occupe}
          repondre={f.repondre}
          annuler={f.annulerEvaluation}
          soumettre={() => void f.soumettre()}
        />
      )}

      <div className="grille-formation">
        {modules.map((m) => {
          const note = f.resultats.get(m.id)?.note;
          const etiquette = badge(note);
          return (
            <article key={m.id} className="carte-formation" data-testid={`carte-formation-${m.id}`}>
              <div className="carte-formation__entete">
                <h2 className="carte-formation__nom">{m.nom}</h2>
                <span className={CLASSE_BADGE[etiquette]}>{etiquette}</span>
              </div>
              <p className="carte-formation__detail">
                Exercice guidé sur « {m.objetCentral} » · Fiches d'entraînement créées : {f.fichesFormation[m.table] ?? 0} · Note :{' '}
                {note === undefined ? 'À évaluer' : `${note}/20`}
              </p>
              <div className="carte-formation__actions">
                <button type="button" className="bouton" onClick={() => surEntrainement(m.id)}>
                  <Icone nom="formation" taille={18} />
                  S'entraîner en mode formation
                </button>
                <button type="button" className="bouton bouton--primaire" data-testid={`evaluer-${m.id}`} onClick={() => f.ouvrirEvaluation(m)}>
                  Passer l'évaluation (/20)
                </button>
                {estReussi(note) && (
                  <button type="button" className="bouton" data-testid={`certificat-${m.id}`} onClick={() => f.ouvrirCertificat(m)}>
                    <Icone nom="certificat" taille={18} />
                    Certificat officiel
                  </button>
                )}
              </div>
            </article>
          );
        })}
      </div>

      {tousReussis && (
        <article className="carte-formation carte-formation--diplome">
          <h2 className="carte-formation__nom">Diplôme officiel KORVAN de fin de formation acquis</h2>
          <p className="carte-formation__detail">Tous les 5 modules ont atteint le seuil de {SEUIL_REUSSITE}/20.</p>
          <div className="carte-formation__actions">
            <button type="button" className="bouton bouton--primaire" onClick={f.ouvrirDiplome}>
              Ouvrir le diplôme officiel KORVAN
            </button>
          </div>
        </article>
      )}

      {f.apercu && (
        <ApercuTitre demande={f.apercu} occupe={f.occupe} message={f.message} fermer={f.fermerApercu} telecharger={() => void f.telecharger()} />
      )}
    </section>
  );
}
