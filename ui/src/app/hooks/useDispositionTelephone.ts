// Disposition téléphone mesurée au démarrage, au redimensionnement, au changement d'orientation
// et quand l'un des `declencheurs` change ; pose la classe « korvan-apk-phone » sur la racine.
import { useCallback, useEffect, useLayoutEffect, useState } from 'react';
import { estDispositionTelephone } from '@/shared/affichage/disposition-telephone';

export const CLASSE_TELEPHONE = 'korvan-apk-phone';

function mesurer(): boolean {
  let pointeurGrossier = false;
  try {
    pointeurGrossier = window.matchMedia?.('(pointer: coarse)').matches ?? false;
  } catch {
    pointeurGrossier = false;
  }
  return estDispositionTelephone({
    largeurInterieure: window.innerWidth,
    largeurClient: document.documentElement.clientWidth,
    hauteurInterieure: window.innerHeight,
    hauteurClient: document.documentElement.clientHeight,
    pointeurGrossier,
  });
}

export function useDispositionTelephone(declencheurs: readonly unknown[]): boolean {
  const [telephone, setTelephone] = useState(mesurer);
  const remesurer = useCallback(() => setTelephone(mesurer()), []);

  useEffect(() => {
    window.addEventListener('resize', remesurer);
    window.addEventListener('orientationchange', remesurer);
    return () => {
      window.removeEventListener('resize', remesurer);
      window.removeEventListener('orientationchange', remesurer);
    };
  }, [remesurer]);

  useEffect(remesurer, declencheurs);

  useLayoutEffect(() => {
    document.documentElement.classList.toggle(CLASSE_TELEPHONE, telephone);
  }, [telephone]);

  return telephone;
}
