// Disposition téléphone mesurée au montage, au redimensionnement, au changement d'orientation
// et quand l'un des `declencheurs` change. La coquille la mesure pour toute l'application ;
// l'écran de module la mesure lui-même quand on ne la lui donne pas.
import { useCallback, useEffect, useLayoutEffect, useState } from 'react';
import { estDispositionTelephone } from '@/shared/affichage/disposition-telephone';

function mesurer(): boolean {
  if (typeof window === 'undefined') return false;
  let pointeurGrossier = false;
  try {
    pointeurGrossier = window.matchMedia?.('(pointer: coarse)').matches ?? false;
  } catch {
    pointeurGrossier = false;
  }
  return estDispositionTelephone({
    largeurInterieure: window.innerWidth,
    largeurClient: document.documentElement?.clientWidth,
    hauteurInterieure: window.innerHeight,
    hauteurClient: document.documentElement?.clientHeight,
    pointeurGrossier,
  });
}

// Classe posée sur la racine du document en disposition téléphone (les styles s'y accrochent).
export const CLASSE_TELEPHONE = 'korvan-apk-phone';

const AUCUN_DECLENCHEUR: readonly unknown[] = [];

export function useDispositionTelephone(declencheurs: readonly unknown[] = AUCUN_DECLENCHEUR): boolean {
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

  return telephone;
}

/** Pose ou retire la classe téléphone de la racine (la coquille seule le fait). */
export function useClasseTelephone(telephone: boolean): void {
  useLayoutEffect(() => {
    document.documentElement.classList.toggle(CLASSE_TELEPHONE, telephone);
  }, [telephone]);
}
