// Choix de l'orientation d'une sorte de document : « Orientation : » avec « Portrait » et
// « Paysage », suivis dans la forme complète de la recommandation. Deux variantes : celle des
// outils d'un module (boutons bascule) et celle des paramètres, un groupe radio nommé pour les
// lecteurs d'écran, où une seule valeur est cochée.
import type { KeyboardEvent } from 'react';
import {
  NOMS_ORIENTATION,
  ORIENTATIONS_RECOMMANDEES,
  type Orientation,
  type SorteDocument,
} from '@/shared/orientation/orientations';

export interface ProprietesSelecteurOrientation {
  prefixe: string;
  sorte: SorteDocument;
  valeur: Orientation;
  complet: boolean;
  variante?: 'module' | 'parametres';
  surChoix(orientation: Orientation): void;
}

export const LIBELLE_GROUPE_PARAMETRES = 'Orientation du document A4 (impression et PDF)';

const ORDRE: readonly Orientation[] = ['portrait', 'landscape'];

export function SelecteurOrientation({ prefixe, sorte, valeur, complet, variante = 'module', surChoix }: ProprietesSelecteurOrientation) {
  const radio = variante === 'parametres';
  // Groupe radio : les flèches passent d'une valeur à l'autre, comme dans tout groupe radio.
  const surTouche = (e: KeyboardEvent<HTMLButtonElement>, o: Orientation) => {
    if (!['ArrowLeft', 'ArrowRight', 'ArrowUp', 'ArrowDown'].includes(e.key)) return;
    e.preventDefault();
    const autre = ORDRE[(ORDRE.indexOf(o) + 1) % ORDRE.length]!;
    surChoix(autre);
    const groupe = e.currentTarget.parentElement;
    groupe?.querySelector<HTMLButtonElement>(`[data-testid="${prefixe}-${autre}"]`)?.focus();
  };
  const bouton = (o: Orientation) => (
    <button
      type="button"
      className={valeur === o ? 'bouton bouton--petit bouton--secondaire bouton--actif' : 'bouton bouton--petit bouton--secondaire'}
      data-testid={`${prefixe}-${o}`}
      {...(radio
        ? { role: 'radio', 'aria-checked': valeur === o, tabIndex: valeur === o ? 0 : -1, onKeyDown: (e: KeyboardEvent<HTMLButtonElement>) => surTouche(e, o) }
        : { 'aria-pressed': valeur === o })}
      onClick={() => surChoix(o)}
    >
      {NOMS_ORIENTATION[o]}
    </button>
  );
  return (
    <span
      className="selecteur-orientation"
      role={radio ? 'radiogroup' : 'group'}
      data-testid={`${prefixe}-selecteur`}
      aria-label={radio ? LIBELLE_GROUPE_PARAMETRES : 'Orientation'}
    >
      <span>Orientation :</span>
      {bouton('portrait')}
      {bouton('landscape')}
      {complet && (
        <span className="selecteur-orientation__recommande">(Recommandé : {NOMS_ORIENTATION[ORIENTATIONS_RECOMMANDEES[sorte]]})</span>
      )}
    </span>
  );
}
