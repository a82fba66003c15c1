// Point d'entrée : le jeton du mode --serve est lu (et ôté de l'adresse) avant le premier rendu.
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { Application, type EnvironnementApplication } from '@/app/Application';
import { lireIndicesPage } from '@/features/demarrage/domain/detection-secondaire';
import { interrogerInfoWifi } from '@/shared/donnees/info-wifi';
import { creerSourcePont } from '@/shared/donnees/source-donnees';
import { initialiserPont } from '@/shared/pont/pont-navigateur';
import { stockageLocal, stockageSession } from '@/shared/stockage/stockage';

const pont = initialiserPont();
const source = creerSourcePont(pont);
const env: EnvironnementApplication = {
  preferences: stockageLocal,
  session: stockageSession,
  indicesPage: () =>
    lireIndicesPage(window.location, document.querySelector('meta[name="korvan-wifi-host"]') !== null, pont.present()),
  interrogerInfoWifi: () => interrogerInfoWifi((entree, options) => window.fetch(entree, options)),
};

const racine = document.getElementById('root');
if (racine) {
  createRoot(racine).render(
    <StrictMode>
      <Application source={source} env={env} />
    </StrictMode>,
  );
}
