// Raccordement des aides de fichiers et de liens à la page réelle (pont courant, document,
// minuteries du navigateur). Les écrans appellent ces deux fonctions.
import { enregistrerFichier, type DemandeEnregistrement, type ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import { ouvrirLienExterne, type VoieOuverture } from '@/shared/fichiers/ouvrir-lien';
import { creerTelechargeur } from '@/shared/fichiers/telechargement-navigateur';
import { NOM_PRODUIT } from '@/shared/produit';
import { pontCourant } from '@/shared/pont/pont-navigateur';

export function enregistrerFichierLocal(demande: DemandeEnregistrement): Promise<ResultatEnregistrement> {
  return enregistrerFichier(
    {
      pont: pontCourant(),
      nomProduit: NOM_PRODUIT,
      telecharger: creerTelechargeur({
        document: window.document,
        creerUrlObjet: (objet) => URL.createObjectURL(objet),
        libererUrlObjet: (url) => URL.revokeObjectURL(url),
        planifier: (action, delaiMs) => window.setTimeout(action, delaiMs),
      }),
    },
    demande,
  );
}

export function ouvrirUrlExterne(url: string): Promise<VoieOuverture> {
  return ouvrirLienExterne(
    { pont: pontCourant(), ouvrirFenetre: (adresse, cible, options) => window.open(adresse, cible, options) },
    url,
  );
}
