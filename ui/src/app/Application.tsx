// Coquille de l'interface : tant que le démarrage n'a pas abouti, seul le texte de chargement
// est montré ; ensuite le premier écran, ou le message d'échec du démarrage.
import { useEffect, useState } from 'react';
import { demanderInfosApplication, type ReponseInfos } from '@/features/demarrage/api/demander-infos-application';
import { EcranDemarrage, EcranDemarrageEchec } from '@/features/demarrage/components/EcranDemarrage';
import { NOM_PRODUIT } from '@/shared/produit';
import type { Pont } from '@/shared/pont/pont';

export function Application({ pont }: { pont: Pont }) {
  const [demarrage, setDemarrage] = useState<ReponseInfos | null>(null);

  useEffect(() => {
    let actif = true;
    demanderInfosApplication(pont).then(
      (reponse) => {
        if (actif) setDemarrage(reponse);
      },
      () => {
        // demanderInfosApplication ne lève pas ; garde-fou si un transport le faisait quand même.
        if (actif) setDemarrage({ ok: false, message: "Le cœur de l'application n'a pas répondu." });
      },
    );
    return () => {
      actif = false;
    };
  }, [pont]);

  if (demarrage === null) {
    return (
      <p className="chargement" role="status">
        Chargement de {NOM_PRODUIT}...
      </p>
    );
  }
  if (!demarrage.ok) return <EcranDemarrageEchec nomProduit={NOM_PRODUIT} message={demarrage.message} />;
  return <EcranDemarrage infos={demarrage.infos} />;
}
