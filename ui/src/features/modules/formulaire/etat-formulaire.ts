// État du formulaire d'une fiche, propre à l'écran : valeurs, erreurs du dernier
// enregistrement, fiche éditée, version de base et drapeau « modifié ». Les règles (valeurs
// d'ouverture, brouillon, fiche à écrire) sont celles du domaine.
import { evaluerCalculs } from '@/shared/modules/calculs';
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { ficheAEnregistrer, valeursEdition, valeursNouveauFormulaire, versionBase } from '@/features/modules/domain/valeurs-formulaire';
import { texteStocke } from '@/features/modules/domain/colonne-montant';

export interface EtatFormulaire {
  // Une entrée par clé de champ (et `id` en modification).
  readonly valeurs: Readonly<Record<string, unknown>>;
  readonly erreurs: Readonly<Record<string, string>>;
  readonly idEdite: string | null;
  readonly versionBase: number | null;
  readonly sale: boolean;
}

export function etatCreation(module: ConfigModule, brouillon: ValeursFiche, maintenant: Date): EtatFormulaire {
  return { valeurs: valeursNouveauFormulaire(module, brouillon, maintenant), erreurs: {}, idEdite: null, versionBase: null, sale: false };
}

export function etatEdition(module: ConfigModule, fiche: ValeursFiche): EtatFormulaire {
  return { valeurs: valeursEdition(module, fiche), erreurs: {}, idEdite: texteStocke(fiche.id), versionBase: versionBase(fiche), sale: false };
}

/** Toute frappe salit le formulaire, même un retour à la valeur d'avant. */
export function changerValeur(etat: EtatFormulaire, cle: string, valeur: unknown): EtatFormulaire {
  return { ...etat, valeurs: { ...etat.valeurs, [cle]: valeur }, sale: true };
}

/** Valeurs montrées, vérifiées et enregistrées : chaque champ calculé évalué. */
export function valeursCalculees(module: ConfigModule, etat: EtatFormulaire): Record<string, unknown> {
  return evaluerCalculs(module, etat.valeurs);
}

export function ficheAEcrire(module: ConfigModule, etat: EtatFormulaire): Record<string, unknown> {
  return ficheAEnregistrer(valeursCalculees(module, etat), etat.idEdite);
}
