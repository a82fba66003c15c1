// Validation du formulaire à l'enregistrement, champ par champ dans l'ordre de définition, sur
// les valeurs calculées : obligation, date réelle, nombre non négatif.
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { versNombre } from '@/shared/modules/nombre';
import { texteStocke } from '@/features/modules/domain/colonne-montant';
import { verifierDate } from '@/features/modules/domain/dates';

/** « Le champ « <libelle> » est obligatoire. » */
export function messageObligatoire(libelle: string): string {
  return `Le champ « ${libelle} » est obligatoire.`;
}

/** « Le champ « <libelle> » ne peut pas être négatif. » */
export function messageNegatif(libelle: string): string {
  return `Le champ « ${libelle} » ne peut pas être négatif.`;
}

/**
 * Erreurs par clé de champ (objet vide quand tout passe). Pour chaque champ, la première règle
 * qui s'applique : obligatoire et vide après rognage (0 compte comme rempli) ; date non vide
 * invalide (message de la vérification complète) ; entier ou montant non vide inférieur à 0.
 */
export function validerFormulaire(module: ConfigModule, valeurs: ValeursFiche): Record<string, string> {
  const erreurs: Record<string, string> = {};
  for (const champ of module.champs) {
    const valeur = Object.hasOwn(valeurs, champ.cle) ? valeurs[champ.cle] : undefined;
    const texte = texteStocke(valeur).trim();
    if (champ.obligatoire && texte === '') {
      erreurs[champ.cle] = messageObligatoire(champ.libelle);
      continue;
    }
    if (champ.type === 'date' && texte !== '') {
      const verif = verifierDate(texte);
      if (!verif.valide) erreurs[champ.cle] = verif.message;
      continue;
    }
    if ((champ.type === 'entier' || champ.type === 'montant') && texte !== '' && versNombre(valeur) < 0) {
      erreurs[champ.cle] = messageNegatif(champ.libelle);
    }
  }
  return erreurs;
}
