// Disposition téléphone de l'écran de module, mesurée à chaque redimensionnement et changement
// d'orientation de la fenêtre.
import { useEffect, useState } from 'react';
import { estDispositionTelephone } from '@/shared/affichage/disposition-telephone';

function mesurer(): boolean {
  if (typeof window === 'undefined') return false;
  let grossier = false;
  try {
    grossier = window.matchMedia?.('(pointer: coarse)').matches ?? false;
  } catch {
    grossier = false;
  }
  return estDispositionTelephone({
    largeurInterieure: window.innerWidth,
    largeurClient: document.documentElement?.clientWidth,
    hauteurInterieure: window.innerHeight,
    hauteurClient: document.documentElement?.clientHeight,
    pointeurGrossier: grossier,
  });
}

export function useDispositionTelephone(): boolean {
  const [telephone, setTelephone] = useState(mesurer);
  useEffect(() => {
    const surChangement = () => setTelephone(mesurer());
    window.addEventListener('resize', surChangement);
    window.addEventListener('orientationchange', surChangement);
    return () => {
      window.removeEventListener('resize', surChangement);
      window.removeEventListener('orientationchange', surChangement);
    };
  }, []);
  return telephone;
}
