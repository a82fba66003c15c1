// Point d'entrée : le jeton du mode --serve est lu (et ôté de l'adresse) avant le premier rendu.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { Application } from '@/app/Application';
import { initialiserPont } from '@/shared/pont/pont-navigateur';

const pont = initialiserPont();
const racine = document.getElementById('root');
if (racine) {
  createRoot(racine).render(
    <StrictMode>
      <Application pont={pont} />
    </StrictMode>,
  );
}
