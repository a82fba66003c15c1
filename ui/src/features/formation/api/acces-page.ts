// Raccordement de l'accès à la formation à la page réelle : pont courant sur le poste ;
// IndexedDB, jeton de session et téléchargement du navigateur sur l'appareil d'un collaborateur.
import { accesFormationAppareil, accesFormationPoste, type AccesFormation } from '@/features/formation/api/acces-formation';
import { accesFichesFormation } from '@/features/formation/api/fiches-appareil';
import { ouvrirMagasinFormation, type MagasinFormation } from '@/features/formation/api/magasin-appareil';
import type { AccesFiches } from '@/shared/donnees/source-donnees';
import { creerTelechargeur } from '@/shared/fichiers/telechargement-navigateur';
import { pontCourant } from '@/shared/pont/pont-navigateur';

// Clé du jeton de session du collaborateur (stockage de session de l'onglet).
const CLE_JETON_COLLABORATEUR = 'korvan-wifi-secondary-token';

let magasin: Promise<MagasinFormation> | null = null;

function magasinPage(): Promise<MagasinFormation> {
  // Un échec d'ouverture n'est pas gardé : la prochaine lecture réessaie.
  magasin ??= ouvrirMagasinFormation(window.indexedDB).catch((e: unknown) => {
    magasin = null;
    throw e;
  });
  return magasin;
}

export function accesFormationPage(secondaire: boolean, fiches: AccesFiches): AccesFormation {
  if (!secondaire) return accesFormationPoste(pontCourant(), fiches);
  return accesFormationAppareil({
    magasin: magasinPage,
    jeton: () => {
      try {
        return window.sessionStorage.getItem(CLE_JETON_COLLABORATEUR);
      } catch {
        return null;
      }
    },
    fetch: (entree, init) => window.fetch(entree, init),
    telecharger: creerTelechargeur({
      document: window.document,
      creerUrlObjet: (objet) => URL.createObjectURL(objet),
      libererUrlObjet: (url) => URL.revokeObjectURL(url),
      planifier: (action, delaiMs) => window.setTimeout(action, delaiMs),
    }),
  });
}

// Fiches d'entraînement de l'appareil d'un collaborateur (mode formation) : dans son navigateur.
export const fichesFormationAppareil: AccesFiches = accesFichesFormation({
  magasin: magasinPage,
  maintenant: () => new Date(),
  aleatoire: (octets) => window.crypto.getRandomValues(octets),
});
