// Raccordement de l'accès à la formation à la page réelle : pont courant sur le poste ;
// IndexedDB, titres rendus par le poste et téléchargement du navigateur sur l'appareil d'un
// collaborateur.
import { accesFormationAppareil, accesFormationPoste, type AccesFormation } from '@/features/formation/api/acces-formation';
import { accesFichesFormation } from '@/features/formation/api/fiches-appareil';
import { ouvrirMagasinFormation, type MagasinFormation } from '@/features/formation/api/magasin-appareil';
import type { AccesFiches } from '@/shared/donnees/source-donnees';
import { creerTelechargeur } from '@/shared/fichiers/telechargement-navigateur';
import { pontCourant } from '@/shared/pont/pont-navigateur';
import type { DocumentPoste } from '@/shared/reseau-local/document-poste';

let magasin: Promise<MagasinFormation> | null = null;

function magasinPage(): Promise<MagasinFormation> {
  // Un échec d'ouverture n'est pas gardé : la prochaine lecture réessaie.
  magasin ??= ouvrirMagasinFormation(window.indexedDB).catch((e: unknown) => {
    magasin = null;
    throw e;
  });
  return magasin;
}

// `documentPoste` : présent sur l'appareil d'un collaborateur, dont le poste rend les titres.
export function accesFormationPage(documentPoste: DocumentPoste | undefined, fiches: AccesFiches): AccesFormation {
  if (!documentPoste) return accesFormationPoste(pontCourant(), fiches);
  return accesFormationAppareil({
    magasin: magasinPage,
    document: documentPoste,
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
