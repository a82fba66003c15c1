// Largeur de la fenêtre, suivie au redimensionnement (les libellés courts ou longs en dépendent).
import { useEffect, useState } from 'react';

export function largeurFenetre(): number {
  return window.innerWidth || document.documentElement.clientWidth || 1024;
}

export function useLargeurFenetre(): number {
  const [largeur, setLargeur] = useState(largeurFenetre);
  useEffect(() => {
    const suivre = () => setLargeur(largeurFenetre());
    window.addEventListener('resize', suivre);
    window.addEventListener('orientationchange', suivre);
    return () => {
      window.removeEventListener('resize', suivre);
      window.removeEventListener('orientationchange', suivre);
    };
  }, []);
  return largeur;
}
