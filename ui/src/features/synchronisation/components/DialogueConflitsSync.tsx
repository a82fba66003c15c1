// Boîte de résolution des conflits de synchronisation : montrée au-dessus de tout écran tant
// que la liste en attente n'est pas vide, elle travaille sur le premier conflit. Le choix est
// appliqué par le cœur, qui rend la liste restante (un conflit neuf si la fiche a bougé).
import { useEffect, useRef, useState } from 'react';
import {
  BADGES_SOURCE,
  ligneContexte,
  lignesComparaison,
  titreConflits,
  versionDistanteAffichee,
  versionLocaleAffichee,
} from '@/features/synchronisation/domain/comparaison';
import type { ChoixConflit, ConflitSync, IssueResolutionSync } from '@/shared/donnees/synchronisation';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import type { ConfigModule } from '@/shared/modules/types';
import { Icone } from '@/shared/icone/Icone';
import type { Resultat } from '@/shared/resultat';
import '@/features/synchronisation/components/synchronisation.css';

export const NOM_DIALOGUE_CONFLITS = 'Résolution de conflit de synchronisation';
export const EXPLICATION_CONFLIT =
  "Cette fiche a été modifiée en parallèle sur deux appareils. Comparez les champs ci-dessous et choisissez la version à conserver : aucune donnée n'est écrasée silencieusement.";

export interface ProprietesDialogueConflits {
  conflits: readonly ConflitSync[];
  modules: readonly ConfigModule[];
  // Devise des montants comparés ; « FCFA » à défaut.
  devise?: string | undefined;
  source: Pick<SourceDonnees, 'resoudreConflitSync'>;
  // Issue du cœur (la liste restante comprise) ou son refus.
  surResolution(resultat: Resultat<IssueResolutionSync>): void;
  reporter(): void;
}

export function DialogueConflitsSync(p: ProprietesDialogueConflits) {
  const [enCours, setEnCours] = useState(false);
  const monte = useRef(true);
  const principal = useRef<HTMLButtonElement>(null);
  const conflit = p.conflits[0];

  useEffect(() => {
    monte.current = true;
    return () => {
      monte.current = false;
    };
  }, []);

  useEffect(() => {
    // Sans défiler : au téléphone, le titre et la fiche en cause restent en vue.
    principal.current?.focus({ preventScroll: true });
  }, [conflit]);

  if (!conflit) return null;

  async function choisir(choix: ChoixConflit) {
    if (enCours || !conflit) return;
    setEnCours(true);
    const r = await p.source.resoudreConflitSync(conflit.table, conflit.id, choix);
    if (monte.current) setEnCours(false);
    p.surResolution(r);
  }

  const lignes = lignesComparaison(conflit, p.modules, p.devise);
  const titreLocal = `Ma version locale (v${versionLocaleAffichee(conflit)})`;
  const titreDistant = `Version distante / Maître (v${versionDistanteAffichee(conflit)})`;
  return (
    <div className="voile-dialogue voile-conflits-sync">
      <div
        className="dialogue dialogue-conflits-sync"
        role="dialog"
        aria-modal="true"
        aria-label={NOM_DIALOGUE_CONFLITS}
        aria-busy={enCours}
        data-testid="modal-conflits-sync"
      >
        <div className="dialogue-conflits-sync__entete">
          <div>
            <h2>{titreConflits(p.conflits.length)}</h2>
            <p className="dialogue-conflits-sync__contexte">
              {ligneContexte(conflit, p.modules)}{' '}
              <span className="badge-conflit-sync" data-testid="badge-conflit-sync">
                {BADGES_SOURCE[conflit.source]}
              </span>
            </p>
          </div>
          <button type="button" className="bouton bouton--secondaire" data-testid="conflit-reporter" onClick={p.reporter}>
            <Icone nom="fermer" taille={16} />
            Reporter
          </button>
        </div>
        <p>{EXPLICATION_CONFLIT}</p>
        <div className="dialogue-conflits-sync__table">
          <table>
            <thead>
              <tr>
                <th scope="col">Champ</th>
                <th scope="col">{titreLocal}</th>
                <th scope="col">{titreDistant}</th>
              </tr>
            </thead>
            <tbody>
              {lignes.map((l) => (
                <tr key={l.membre} className={l.differe ? 'ligne-conflit-differe' : undefined} data-differe={l.differe}>
                  <th scope="row">{l.champ}</th>
                  {/* Au téléphone, chaque rangée devient une carte : chaque valeur porte son titre. */}
                  <td data-titre={titreLocal}>{l.local}</td>
                  <td data-titre={titreDistant}>{l.distant}</td>
                </tr>
              ))}
            </tbody>
          </table>
        </div>
        <div className="dialogue__actions dialogue-conflits-sync__decision" data-testid="conflit-decision">
          <button
            type="button"
            className="bouton bouton--secondaire"
            data-testid="conflit-prendre-distant"
            disabled={enCours}
            onClick={() => void choisir('distant')}
          >
            <Icone nom="importer" taille={16} />
            Prendre la version distante
          </button>
          <button
            ref={principal}
            type="button"
            className="bouton bouton--primaire"
            data-testid="conflit-garder-local"
            disabled={enCours}
            onClick={() => void choisir('local')}
          >
            <Icone nom="check" taille={16} />
            Garder ma version locale
          </button>
        </div>
      </div>
    </div>
  );
}
