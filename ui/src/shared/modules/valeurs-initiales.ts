// Valeurs d'une nouvelle fiche, champ par champ dans l'ordre de définition : le générateur du
// champ s'il en a un ; sinon la date du jour pour un champ « date » ; sinon la première option
// d'un « select » ou « statut » qui en a ; sinon le texte vide. Le brouillon éventuel du
// formulaire se pose ensuite par-dessus.
import { contexteDepuisDate, valeurGeneree, type ContexteGeneration } from '@/shared/modules/generateurs';
import type { ConfigModule } from '@/shared/modules/types';

export function valeursInitialesContexte(module: ConfigModule, contexte: ContexteGeneration): Record<string, unknown> {
  const fiche: Record<string, unknown> = {};
  for (const champ of module.champs) {
    const premiereOption = champ.options[0];
    if (champ.auto) fiche[champ.cle] = valeurGeneree(champ.auto, contexte);
    else if (champ.type === 'date') fiche[champ.cle] = contexte.dateLocale;
    else if ((champ.type === 'select' || champ.type === 'statut') && premiereOption !== undefined)
      fiche[champ.cle] = premiereOption;
    else fiche[champ.cle] = '';
  }
  return fiche;
}

// `maintenant` est l'horloge de l'appelant : date et année locales de l'appareil.
export function valeursInitiales(module: ConfigModule, maintenant: Date): Record<string, unknown> {
  return valeursInitialesContexte(module, contexteDepuisDate(maintenant));
}
