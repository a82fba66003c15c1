// Pays proposés dans l'identité : la table du cœur (« liste_pays »). La table de l'interface,
// la même, sert tant que la réponse n'est pas arrivée ou si elle échoue.
import { useEffect, useState } from 'react';
import { PAYS, type Pays } from '@/shared/comptes/pays';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';

export function useListePays(source: Pick<SourceDonnees, 'listePays'>): readonly Pays[] {
  const [pays, setPays] = useState<readonly Pays[]>(PAYS);
  useEffect(() => {
    let actif = true;
    void source.listePays().then((r) => {
      if (actif && r.ok) setPays(r.valeur);
    });
    return () => {
      actif = false;
    };
  }, [source]);
  return pays;
}
