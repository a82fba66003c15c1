// Formulaire d'une fiche : ouverture en création (avec le brouillon du module) ou en
// modification, frappe gardée comme brouillon pour une création, vérification puis écriture.
// Après l'écriture, la fiche rendue par le cœur prend place dans la liste sans la relire.
import { useCallback, useEffect, useMemo, useState } from 'react';
import type { ConfigModule } from '@/shared/modules/types';
import type { Fiche } from '@/shared/donnees/fiche';
import { useDerniere } from '@/shared/react/useDerniere';
import { ecrireFiche, type ContexteEcriture } from '@/features/modules/api/ecriture-fiches';
import { validerFormulaire } from '@/features/modules/domain/validation-formulaire';
import { changerValeur, etatCreation, etatEdition, ficheAEcrire, valeursCalculees, type EtatFormulaire } from '@/features/modules/formulaire/etat-formulaire';
import { ecrireBrouillon, effacerBrouillon, lireBrouillon } from '@/features/modules/preferences/brouillon';
import type { Stockage } from '@/shared/stockage/stockage';

export interface DependancesEdition {
  module: ConfigModule;
  formation: boolean;
  stockage: Stockage;
  maintenant: () => Date;
  contexteEcriture: () => ContexteEcriture;
}

// Issue d'un enregistrement pour l'écran : message du bandeau, et s'il faut revenir à la liste.
export type IssueEnregistrement =
  | { type: 'invalide' }
  // `fiche` null : mise en attente, la liste la relit de la source.
  | { type: 'ecrite'; fiche: Fiche | null; message: string }
  | { type: 'refusee'; message: string; conflit: boolean };

export function useEditionFiche(d: DependancesEdition) {
  const { module, formation, stockage } = d;
  const [formulaire, setFormulaire] = useState<EtatFormulaire | null>(null);
  const [enCours, setEnCours] = useState(false);
  const formulaireRef = useDerniere(formulaire);
  const deps = useDerniere(d);

  // Chaque frappe d'une création est gardée comme brouillon (l'édition n'en a jamais).
  const valeursBrouillon = formulaire !== null && formulaire.idEdite === null && formulaire.sale ? formulaire.valeurs : null;
  useEffect(() => {
    if (valeursBrouillon !== null) ecrireBrouillon(stockage, module.id, formation, valeursBrouillon);
  }, [valeursBrouillon, stockage, module.id, formation]);

  const changerChamp = useCallback((cle: string, valeur: unknown) => {
    setFormulaire((etat) => (etat ? changerValeur(etat, cle, valeur) : etat));
  }, []);

  async function enregistrer(): Promise<IssueEnregistrement | null> {
    const etat = formulaireRef.current;
    if (!etat || enCours) return null;
    const erreurs = validerFormulaire(module, valeursCalculees(module, etat));
    if (Object.keys(erreurs).length > 0) {
      setFormulaire({ ...etat, erreurs });
      return { type: 'invalide' };
    }
    setEnCours(true);
    const creation = etat.idEdite === null;
    const r = await ecrireFiche(
      deps.current.contexteEcriture(),
      ficheAEcrire(module, etat),
      creation ? null : { id: etat.idEdite as string, versionBase: etat.versionBase ?? 1 },
    );
    setEnCours(false);
    if (!r.ok) return { type: 'refusee', message: r.message, conflit: r.cause === 'conflit' };
    if (creation) effacerBrouillon(stockage, module.id, formation);
    return { type: 'ecrite', fiche: r.valeur.fiche, message: r.valeur.message };
  }

  const valeursMontrees = useMemo(() => (formulaire ? valeursCalculees(module, formulaire) : {}), [module, formulaire]);

  return {
    formulaire,
    enCours,
    valeursMontrees,
    changerChamp,
    enregistrer,
    ouvrirCreation() {
      setFormulaire(etatCreation(module, lireBrouillon(stockage, module.id, formation), deps.current.maintenant()));
    },
    ouvrirEdition(fiche: Fiche) {
      setFormulaire(etatEdition(module, fiche));
    },
    fermer() {
      setFormulaire(null);
    },
  };
}

export type EditionFiche = ReturnType<typeof useEditionFiche>;
