// Téléchargement par le navigateur : objet binaire, adresse d'objet temporaire, lien éphémère
// ajouté puis retiré du document, adresse libérée 1500 ms plus tard (le navigateur doit avoir
// commencé à lire l'objet avant qu'on la révoque).
import type { Telecharger } from '@/shared/fichiers/enregistrer-fichier';

export const DELAI_LIBERATION_MS = 1500;

export interface EnvironnementTelechargement {
  document: Document;
  creerUrlObjet(objet: Blob): string;
  libererUrlObjet(url: string): void;
  planifier(action: () => void, delaiMs: number): unknown;
}

export function creerTelechargeur(env: EnvironnementTelechargement): Telecharger {
  return (octets, typeMedia, nomFichier) => {
    const objet = new Blob([octets as Uint8Array<ArrayBuffer>], { type: typeMedia });
    const url = env.creerUrlObjet(objet);
    try {
      const lien = env.document.createElement('a');
      lien.href = url;
      lien.download = nomFichier;
      lien.rel = 'noopener';
      lien.style.display = 'none';
      env.document.body.appendChild(lien);
      try {
        lien.click();
      } finally {
        lien.remove();
      }
    } finally {
      env.planifier(() => env.libererUrlObjet(url), DELAI_LIBERATION_MS);
    }
  };
}
