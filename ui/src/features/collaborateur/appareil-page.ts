// Raccordement du client d'un appareil collaborateur à la page réelle : fetch de la page,
// stockages, verrou du rejeu (Web Locks ou bail), dérivateur d'empreintes, description de
// l'appareil. Créé une seule fois, quand la détection conclut à un appareil collaborateur.
import { creerClientWifi, type ClientWifi } from '@/shared/reseau-local/client-wifi';
import { derivateurDeLaPage, nouvelUuid, selAleatoire, type Derivateur } from '@/features/collaborateur/crypto/empreinte';
import { descriptionAppareil } from '@/features/collaborateur/domain/appareil';
import { ControleurSecondaire } from '@/features/collaborateur/domain/controleur-secondaire';
import { importerTransfert, lireTransfert } from '@/features/collaborateur/domain/transfert-file';
import { verrouDeLaPage } from '@/features/collaborateur/domain/verrou-rejeu';
import { modulesAtelier } from '@/shared/modules/modules-atelier';
import { stockageLocal, stockageSession } from '@/shared/stockage/stockage';

export interface AppareilCollaborateur {
  controleur: ControleurSecondaire;
  client: ClientWifi;
  derivateur: Derivateur;
  libelleAppareil: string;
  selNeuf: () => string;
  origine: string;
}

export function creerAppareilPage(): AppareilCollaborateur {
  const client = creerClientWifi({ fetch: (e, o) => window.fetch(e, o), session: stockageSession });
  const locks = (navigator as Navigator & { locks?: Parameters<typeof verrouDeLaPage>[1] }).locks;
  const verrou = verrouDeLaPage(
    { stockage: stockageLocal, maintenant: () => Date.now(), attendre: (ms) => new Promise((r) => setTimeout(r, ms)), onglet: nouvelUuid() },
    locks,
  );
  const origine = window.location.origin;
  // Changements apportés d'une ancienne adresse du poste : ajoutés à la file de celle-ci, puis
  // le fragment est ôté de l'adresse (un rechargement ne les rajoute pas).
  const recus = lireTransfert(window.location.hash);
  if (recus) {
    importerTransfert(stockageLocal, recus);
    try {
      window.history.replaceState(null, '', window.location.pathname + window.location.search);
    } catch {
      // adresse laissée telle quelle : un second import ne doublerait rien (même op_uuid)
    }
  }
  const controleur = new ControleurSecondaire({
    client,
    preferences: stockageLocal,
    session: stockageSession,
    verrou,
    maintenant: () => new Date(),
    nouvelUuid: () => nouvelUuid(),
    origine,
    tablesModules: modulesAtelier().map((m) => m.table),
  });
  return {
    controleur,
    client,
    derivateur: derivateurDeLaPage(),
    libelleAppareil: descriptionAppareil(navigator.userAgent),
    selNeuf: () => selAleatoire(),
    origine,
  };
}
