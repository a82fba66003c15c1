// Orientation mémorisée de chaque sorte de document, relue à chaque ouverture de l'écran.
import { useState } from 'react';
import { SelecteurOrientation } from '@/shared/orientation/SelecteurOrientation';
import {
  memoriserOrientation,
  orientationsMemorisees,
  reinitialiserOrientations,
  type SorteDocument,
} from '@/shared/orientation/orientations';
import type { Stockage } from '@/shared/stockage/stockage';
import { MESSAGE_ORIENTATIONS_RETABLIES, messageOrientation } from '@/features/parametres/domain/messages-parametres';

const RANGEES: readonly { sorte: SorteDocument; libelle: string }[] = [
  { sorte: 'fiche', libelle: 'Fiches individuelles' },
  { sorte: 'liste', libelle: 'États récapitulatifs & tableaux' },
  { sorte: 'vierge', libelle: 'Fiches vierges terrain (PDF)' },
];

export function SectionOrientation({ preferences, definirMessage }: { preferences: Stockage; definirMessage(message: string): void }) {
  const [orientations, setOrientations] = useState(() => orientationsMemorisees(preferences));
  return (
    <section className="section-parametres" id="param-orientation" aria-labelledby="titre-param-orientation" data-testid="bloc-orientation-parametres">
      <h2 id="titre-param-orientation">Orientation par défaut des impressions et exports PDF</h2>
      <p className="texte-section">
        Choisissez l'orientation mémorisée (Portrait ou Paysage) pour vos impressions directes et fichiers PDF. Vous pouvez aussi la
        modifier à tout moment juste avant d'imprimer ou d'exporter.
      </p>
      <div className="rangees-orientation">
        {RANGEES.map(({ sorte, libelle }) => (
          <div className="rangee-orientation" key={sorte}>
            <span className="rangee-orientation__libelle">{libelle}</span>
            <SelecteurOrientation
              prefixe={`param-orientation-${sorte}`}
              sorte={sorte}
              valeur={orientations[sorte]}
              complet
              variante="parametres"
              surChoix={(o) => {
                memoriserOrientation(preferences, sorte, o);
                setOrientations(orientationsMemorisees(preferences));
                definirMessage(messageOrientation(sorte, o));
              }}
            />
          </div>
        ))}
      </div>
      <div className="actions-parametres">
        <button
          type="button"
          className="bouton bouton--secondaire"
          data-testid="btn-reset-orientation"
          onClick={() => {
            reinitialiserOrientations(preferences);
            setOrientations(orientationsMemorisees(preferences));
            definirMessage(MESSAGE_ORIENTATIONS_RETABLIES);
          }}
        >
          Rétablir les recommandations (Portrait / Paysage)
        </button>
      </div>
    </section>
  );
}
