// Valeurs du formulaire : à l'ouverture (nouvelle fiche avec brouillon, ou édition), après une
// frappe, et fiche à écrire à l'enregistrement.
import type { ChampModule, ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { valeursInitiales } from '@/shared/modules/valeurs-initiales';
import { lireNombreSaisi } from '@/features/modules/domain/nombres';

const estVide = (v: unknown) => v === undefined || v === null || v === '';

/**
 * Valeurs d'une nouvelle fiche : pour chaque champ, la valeur du brouillon quand elle est
 * présente et non vide, sinon la valeur initiale du module à l'instant `maintenant` (générateur,
 * date du jour, première option, vide). Le brouillon ramène donc le code et les dates de la
 * tentative où il a été écrit.
 */
export function valeursNouveauFormulaire(module: ConfigModule, brouillon: ValeursFiche, maintenant: Date): Record<string, unknown> {
  const initiales = valeursInitiales(module, maintenant);
  const valeurs: Record<string, unknown> = {};
  for (const champ of module.champs) {
    const duBrouillon = Object.hasOwn(brouillon, champ.cle) ? brouillon[champ.cle] : undefined;
    valeurs[champ.cle] = estVide(duBrouillon) ? initiales[champ.cle] : duBrouillon;
  }
  return valeurs;
}

/** Valeurs d'édition : la valeur de la fiche pour chaque champ (vide quand elle n'en a pas), plus son `id`. */
export function valeursEdition(module: ConfigModule, fiche: ValeursFiche): Record<string, unknown> {
  const valeurs: Record<string, unknown> = {};
  for (const champ of module.champs) {
    const v = Object.hasOwn(fiche, champ.cle) ? fiche[champ.cle] : undefined;
    valeurs[champ.cle] = v === undefined || v === null ? '' : v;
  }
  valeurs.id = fiche.id;
  return valeurs;
}

/** Version de base d'une édition : `version_enregistrement` de la fiche, ou 1 quand elle n'en a pas. */
export function versionBase(fiche: ValeursFiche): number {
  const v = fiche.version_enregistrement;
  return typeof v === 'number' && Number.isFinite(v) ? v : 1;
}

/** Valeur stockée après une frappe : le nombre lu (ou le texte vide) pour « entier » et « montant », sinon le texte. */
export function valeurSaisie(champ: ChampModule, texte: string): unknown {
  return champ.type === 'entier' || champ.type === 'montant' ? lireNombreSaisi(texte) : texte;
}

/**
 * Fiche à écrire : les valeurs calculées, `est_exemple` faux (une fiche d'exemple enregistrée
 * depuis le formulaire devient ordinaire), et l'`id` édité en édition.
 */
export function ficheAEnregistrer(valeursCalculees: ValeursFiche, idEdite: string | null): Record<string, unknown> {
  const fiche: Record<string, unknown> = { ...valeursCalculees, est_exemple: false };
  if (idEdite !== null) fiche.id = idEdite;
  else delete fiche.id;
  return fiche;
}

export interface EnvoiHote {
  // `id` édité, ou null pour une création.
  readonly idEdite: string | null;
  // Version de base de l'édition ; null pour une création.
  readonly versionBase: number | null;
  readonly nouvelUuid: () => string;
  // Instant courant en ISO-8601.
  readonly maintenantIso: string;
}

/**
 * Fiche soumise à l'appareil maître par un collaborateur : complétée d'un `id` (l'édité ou un
 * nouveau), d'un `op_uuid` neuf, de la version base + 1 (1 pour une création), des instants de
 * création et de modification (l'hôte garde sa création) et de `est_formation` faux.
 */
export function ficheSoumiseHote(fiche: ValeursFiche, envoi: EnvoiHote): Record<string, unknown> {
  return {
    ...fiche,
    id: envoi.idEdite ?? envoi.nouvelUuid(),
    op_uuid: envoi.nouvelUuid(),
    version_enregistrement: envoi.versionBase === null ? 1 : envoi.versionBase + 1,
    cree_le: envoi.maintenantIso,
    modifie_le: envoi.maintenantIso,
    est_formation: false,
  };
}
