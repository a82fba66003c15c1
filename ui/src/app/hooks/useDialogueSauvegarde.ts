// Boîte de la sauvegarde chiffrée ouverte par la coquille : demande en cours (export, ou
// restauration du texte d'un fichier) et suites de chaque issue.
import { useCallback, useState } from 'react';
import type { DemandeSauvegarde } from '@/features/parametres/components/DialogueSauvegarde';
import { oublierFichesLues } from '@/features/modules/hooks/useFichesModule';
import { fusionnerStructure, type Structure } from '@/shared/comptes/compte';
import type { ResultatRestauration } from '@/shared/donnees/sauvegarde';
import type { ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';

export interface ParametresSauvegarde {
  // Ligne de message des paramètres.
  annoncer: (texte: string, erreur: boolean) => void;
  definirStructure: (s: Structure) => void;
  rafraichirCompteurs: () => Promise<void>;
}

export function useDialogueSauvegarde({ annoncer, definirStructure, rafraichirCompteurs }: ParametresSauvegarde) {
  const [demande, setDemande] = useState<DemandeSauvegarde | null>(null);
  const fermer = useCallback(() => setDemande(null), []);

  const surExporte = useCallback(
    (r: ResultatEnregistrement) => {
      setDemande(null);
      annoncer(r.ok ? r.valeur.message : r.message, !r.ok);
    },
    [annoncer],
  );

  // Les tables changent toutes : les lignes gardées en mémoire par les modules sont oubliées,
  // la structure restaurée devient celle en usage, les compteurs sont relus.
  const surRestaure = useCallback(
    (r: ResultatRestauration) => {
      oublierFichesLues();
      if (r.structure !== null) definirStructure(fusionnerStructure(r.structure));
      setDemande(null);
      annoncer(r.message, false);
      void rafraichirCompteurs();
    },
    [annoncer, definirStructure, rafraichirCompteurs],
  );

  return { demande, ouvrir: setDemande, fermer, surExporte, surRestaure };
}
