// Dernière valeur d'une prop ou d'une fonction, lue au moment de l'appel : un rappel ou un
// gestionnaire d'événement voit l'état courant sans relancer les effets qui le tiennent.
import { useRef } from 'react';

export function useDerniere<T>(valeur: T) {
  const ref = useRef(valeur);
  ref.current = valeur;
  return ref;
}
