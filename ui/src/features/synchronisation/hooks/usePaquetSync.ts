// Export et import du paquet de synchronisation depuis l'écran Équipe. Le cœur écrit le fichier,
// fusionne le paquet et garde les conflits ; l'écran annonce son message et confie à la coquille
// la suite (tables relues, compteurs recalculés, conflits en attente).
import { useRef, useState, type ChangeEvent } from 'react';
import { lireTexteFichier } from '@/shared/fichiers/lire-fichier';
import type { ConflitSync } from '@/shared/donnees/synchronisation';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';

export const MESSAGE_PAQUET_INVALIDE = 'Fichier de synchronisation invalide.';
// Le cœur refuse au-delà : inutile de lire en mémoire un fichier qu'il rejettera.
export const TAILLE_MAX_PAQUET_SYNC = 256 * 1024 * 1024;

export interface AnnonceSync {
  texte: string;
  erreur: boolean;
}

export function usePaquetSync(
  source: Pick<SourceDonnees, 'exporterPaquetSync' | 'importerPaquetSync'>,
  annoncer: (m: AnnonceSync) => void,
  // Appelé après toute tentative d'import qui a atteint le cœur : ce qui a été écrit avant un
  // échec reste, les tables sont donc à relire dans tous les cas.
  surImporte: (conflits: ConflitSync[]) => void,
) {
  const [occupe, setOccupe] = useState(false);
  const enCours = useRef(false);

  async function une<T>(action: () => Promise<T>): Promise<T | undefined> {
    if (enCours.current) return undefined;
    enCours.current = true;
    setOccupe(true);
    try {
      return await action();
    } finally {
      enCours.current = false;
      setOccupe(false);
    }
  }

  const exporter = () =>
    une(async () => {
      const r = await source.exporterPaquetSync();
      annoncer(r.ok ? { texte: r.valeur.message, erreur: false } : { texte: r.message, erreur: true });
    });

  async function choisirFichier(e: ChangeEvent<HTMLInputElement>) {
    const fichier = e.target.files?.[0];
    // Vidé aussitôt : le même fichier peut être choisi de nouveau.
    e.target.value = '';
    if (!fichier) return;
    await une(async () => {
      if (fichier.size > TAILLE_MAX_PAQUET_SYNC) {
        annoncer({ texte: MESSAGE_PAQUET_INVALIDE, erreur: true });
        return;
      }
      let texte: string;
      try {
        texte = await lireTexteFichier(fichier);
      } catch {
        annoncer({ texte: MESSAGE_PAQUET_INVALIDE, erreur: true });
        return;
      }
      const r = await source.importerPaquetSync(texte);
      annoncer(r.ok ? { texte: r.valeur.message, erreur: false } : { texte: r.message, erreur: true });
      surImporte(r.ok ? r.valeur.conflits : []);
    });
  }

  return { occupe, exporter, choisirFichier };
}
