// Aide d'enregistrement d'un document produit par l'interface (PDF, CSV, sauvegarde, paquet…).
// Dans la fenêtre (pont présent) : commande enregistrer_fichier_local, fichier réel dans
// Documents/<produit>. Chez un collaborateur (pont absent) : téléchargement du navigateur.
// Une fois le pont essayé, on ne se rabat jamais sur le navigateur : l'utilisateur doit savoir
// que le fichier n'a pas été écrit là où il l'attend.
import { base64VersOctets } from '@/shared/fichiers/base64';
import { nomDossierProduit } from '@/shared/fichiers/nom-dossier-produit';
import { messageErreur } from '@/shared/message-erreur';
import type { Pont } from '@/shared/pont/pont';
import { echoue, reussi, type Resultat } from '@/shared/resultat';

export interface DemandeEnregistrement {
  nomFichier: string;
  typeMedia: string;
  contenuBase64: string;
  ouvrirApres?: boolean;
}

// Où le fichier a été écrit, et la phrase qui l'annonce.
export interface FichierEnregistre {
  chemin: string;
  message: string;
}

export type ResultatEnregistrement = Resultat<FichierEnregistre>;

// Déclenche le téléchargement des octets sous ce nom ; peut lever.
export type Telecharger = (octets: Uint8Array, typeMedia: string, nomFichier: string) => void;

export interface DependancesEnregistrement {
  pont: Pont;
  nomProduit: string;
  telecharger: Telecharger;
}

export async function enregistrerFichier(
  deps: DependancesEnregistrement,
  demande: DemandeEnregistrement,
): Promise<ResultatEnregistrement> {
  const { nomFichier, typeMedia, contenuBase64, ouvrirApres = false } = demande;

  if (deps.pont.present()) {
    const reponse = await deps.pont.appeler<unknown>('enregistrer_fichier_local', {
      dossierApp: nomDossierProduit(deps.nomProduit),
      nomFichier,
      contenuBase64,
      ouvrirApres,
    });
    if (!reponse.ok) {
      return echoue("Échec d'enregistrement Windows : " + reponse.message);
    }
    if (typeof reponse.valeur !== 'string' || reponse.valeur === '') {
      return echoue("Échec d'enregistrement Windows : réponse inattendue de l'hôte");
    }
    return reussi({ chemin: reponse.valeur, message: 'Fichier enregistré dans : ' + reponse.valeur });
  }

  try {
    deps.telecharger(base64VersOctets(contenuBase64), typeMedia, nomFichier);
    return reussi({ chemin: nomFichier, message: `Fichier « ${nomFichier} » téléchargé.` });
  } catch (erreur) {
    return echoue('Échec du téléchargement : ' + messageErreur(erreur));
  }
}
