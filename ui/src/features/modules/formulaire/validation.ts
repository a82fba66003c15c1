// Vérification d'une fiche au moment de l'enregistrer, champ par champ dans l'ordre de
// définition, sur les valeurs calculées : la première règle en défaut donne le message du champ.
import type { ConfigModule } from '@/shared/modules/types';
import { versNombre } from '@/shared/modules/nombre';
import { verifierDate } from '@/features/modules/domain/dates';

export function messageObligatoire(libelle: string): string {
  return `Le champ « ${libelle} » est obligatoire.`;
}

export function messageNegatif(libelle: string): string {
  return `Le champ « ${libelle} » ne peut pas être négatif.`;
}

function texteDe(v: unknown): string {
  if (v === undefined || v === null) return '';
  return typeof v === 'string' ? v : String(v);
}

/** Messages par clé de champ ; objet vide quand la fiche peut être enregistrée. */
export function validerFiche(module: ConfigModule, valeurs: Readonly<Record<string, unknown>>): Record<string, string> {
  const erreurs: Record<string, string> = {};
  for (const champ of module.champs) {
    const brut = Object.hasOwn(valeurs, champ.cle) ? valeurs[champ.cle] : undefined;
    const texte = texteDe(brut).trim();
    if (champ.obligatoire && texte === '') {
      erreurs[champ.cle] = messageObligatoire(champ.libelle);
      continue;
    }
    if (champ.type === 'date' && texte !== '') {
      const verif = verifierDate(texte);
      if (!verif.valide) erreurs[champ.cle] = verif.message;
      continue;
    }
    if ((champ.type === 'entier' || champ.type === 'montant') && texte !== '' && versNombre(brut) < 0) {
      erreurs[champ.cle] = messageNegatif(champ.libelle);
    }
  }
  return erreurs;
}
