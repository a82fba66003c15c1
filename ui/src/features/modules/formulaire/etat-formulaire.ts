// État du formulaire d'une fiche et ses transitions, sans DOM : ouverture en création (valeurs
// initiales sous le brouillon) ou en modification, changement d'une valeur, fiche à écrire.
import { evaluerCalculs } from '@/shared/modules/calculs';
import { versNombre } from '@/shared/modules/nombre';
import type { ConfigModule } from '@/shared/modules/types';
import { valeursInitiales } from '@/shared/modules/valeurs-initiales';

export interface EtatFormulaire {
  // Une entrée par clé de champ (et `id` en modification).
  readonly valeurs: Readonly<Record<string, unknown>>;
  readonly erreurs: Readonly<Record<string, string>>;
  readonly idEdite: string | null;
  readonly versionBase: number | null;
  readonly sale: boolean;
}

/**
 * Nouveau formulaire : pour chaque champ, la valeur du brouillon quand elle est présente et
 * non vide, sinon la valeur initiale (générateur, date du jour, première option, vide). Un
 * brouillon ramène donc le code et les dates de la tentative où il a été fait.
 */
export function etatCreation(
  module: ConfigModule,
  brouillon: Readonly<Record<string, unknown>>,
  maintenant: Date,
): EtatFormulaire {
  const initiales = valeursInitiales(module, maintenant);
  const valeurs: Record<string, unknown> = {};
  for (const champ of module.champs) {
    const b = Object.hasOwn(brouillon, champ.cle) ? brouillon[champ.cle] : undefined;
    valeurs[champ.cle] = b !== undefined && b !== null && b !== '' ? b : initiales[champ.cle];
  }
  return { valeurs, erreurs: {}, idEdite: null, versionBase: null, sale: false };
}

function versionDe(fiche: Readonly<Record<string, unknown>>): number {
  const v = versNombre(fiche.version_enregistrement);
  return v >= 1 ? v : 1;
}

/** Formulaire de modification : les valeurs de la fiche (vide quand elle n'en a pas) et son id. */
export function etatEdition(module: ConfigModule, fiche: Readonly<Record<string, unknown>>): EtatFormulaire {
  const valeurs: Record<string, unknown> = {};
  for (const champ of module.champs) {
    const v = Object.hasOwn(fiche, champ.cle) ? fiche[champ.cle] : undefined;
    valeurs[champ.cle] = v === undefined || v === null ? '' : v;
  }
  const id = typeof fiche.id === 'string' ? fiche.id : String(fiche.id ?? '');
  valeurs.id = id;
  return { valeurs, erreurs: {}, idEdite: id, versionBase: versionDe(fiche), sale: false };
}

/** Toute frappe salit le formulaire, même un retour à la valeur d'avant. */
export function changerValeur(etat: EtatFormulaire, cle: string, valeur: unknown): EtatFormulaire {
  return { ...etat, valeurs: { ...etat.valeurs, [cle]: valeur }, sale: true };
}

/** Valeurs montrées, vérifiées et enregistrées : chaque champ calculé évalué. */
export function valeursCalculees(module: ConfigModule, etat: EtatFormulaire): Record<string, unknown> {
  return evaluerCalculs(module, etat.valeurs);
}

/**
 * Fiche à écrire : valeurs calculées, `est_exemple` false (enregistrer un exemple en fait une
 * fiche ordinaire), l'id en modification.
 */
export function ficheAEcrire(module: ConfigModule, etat: EtatFormulaire): Record<string, unknown> {
  const fiche = { ...valeursCalculees(module, etat), est_exemple: false };
  if (etat.idEdite !== null) fiche.id = etat.idEdite;
  else delete fiche.id;
  return fiche;
}
