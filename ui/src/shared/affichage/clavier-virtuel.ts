// Clavier à l'écran : sur fenêtre étroite, on le devine ouvert quand la zone visible a fondu ou
// qu'un champ de saisie a le focus ; la barre du bas se cache alors.
export interface EtatClavier {
  largeurFenetre: number;
  hauteurInterieure: number;
  hauteurVisible: number | null; // visualViewport.height, null si absent
  focus: { balise: string; type: string } | null;
}

const TYPES_SANS_CLAVIER = new Set(['checkbox', 'radio', 'range', 'file', 'button', 'submit', 'reset', 'color', 'image']);

export function estChampDeSaisie(balise: string, type: string): boolean {
  const b = balise.toLowerCase();
  if (b === 'textarea' || b === 'select') return true;
  return b === 'input' && !TYPES_SANS_CLAVIER.has(type.toLowerCase());
}

export function clavierOuvert(e: EtatClavier): boolean {
  if (e.largeurFenetre >= 640) return false;
  if (e.hauteurVisible !== null && e.hauteurInterieure > 0 && e.hauteurVisible < 0.78 * e.hauteurInterieure) return true;
  return e.focus !== null && estChampDeSaisie(e.focus.balise, e.focus.type);
}
