// Choix de l'orientation d'une sorte de document : « Orientation : » avec « Portrait » et
// « Paysage », suivis dans la forme complète de la recommandation.
import {
  NOMS_ORIENTATION,
  ORIENTATIONS_RECOMMANDEES,
  type Orientation,
  type SorteDocument,
} from '@/features/modules/preferences/orientations';

export interface ProprietesSelecteurOrientation {
  prefixe: string;
  sorte: SorteDocument;
  valeur: Orientation;
  complet: boolean;
  surChoix(orientation: Orientation): void;
}

export function SelecteurOrientation({ prefixe, sorte, valeur, complet, surChoix }: ProprietesSelecteurOrientation) {
  const bouton = (o: Orientation) => (
    <button
      type="button"
      className={valeur === o ? 'bouton bouton--petit bouton--secondaire bouton--actif' : 'bouton bouton--petit bouton--secondaire'}
      data-testid={`${prefixe}-${o}`}
      aria-pressed={valeur === o}
      onClick={() => surChoix(o)}
    >
      {NOMS_ORIENTATION[o]}
    </button>
  );
  return (
    <span className="selecteur-orientation" role="group" data-testid={`${prefixe}-selecteur`} aria-label="Orientation">
      <span>Orientation :</span>
      {bouton('portrait')}
      {bouton('landscape')}
      {complet && (
        <span className="selecteur-orientation__recommande">(Recommandé : {NOMS_ORIENTATION[ORIENTATIONS_RECOMMANDEES[sorte]]})</span>
      )}
    </span>
  );
}
