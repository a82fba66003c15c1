// Export CSV des lignes visibles : UTF-8 avec marque d'ordre d'octets, « ; », CR LF entre les
// lignes, libellés des champs en en-tête, seules les valeurs des champs du module.
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import { texteStocke } from '@/features/modules/domain/colonne-montant';
import { neutraliserFormule } from '@/features/modules/domain/csv-formules';

/** Type du fichier remis à l'enregistrement. */
export const TYPE_CSV = 'text/csv;charset=utf-8';

/**
 * Cellule écrite : un texte qui serait pris pour une formule reçoit une apostrophe de tête
 * (csv-formules), puis entre guillemets (guillemets intérieurs doublés) s'il contient « ; »,
 * « " », CR ou LF.
 */
export function celluleCsv(valeur: string): string {
  const texte = neutraliserFormule(valeur);
  return /[;"\r\n]/.test(texte) ? `"${texte.replace(/"/g, '""')}"` : texte;
}

/**
 * Texte du fichier : U+FEFF, l'en-tête des `libelle` puis une ligne par fiche, champs dans
 * l'ordre de définition (rien pour une valeur absente, les nombres en chiffres avec un point),
 * lignes jointes par CR LF, sans fin de ligne finale. `id`, versions, dates techniques et
 * drapeaux ne sont jamais écrits.
 */
export function texteCsv(module: ConfigModule, fiches: readonly ValeursFiche[]): string {
  const entete = module.champs.map((c) => celluleCsv(c.libelle)).join(';');
  const lignes = fiches.map((f) => module.champs.map((c) => celluleCsv(texteStocke(Object.hasOwn(f, c.cle) ? f[c.cle] : undefined))).join(';'));
  return `\uFEFF${[entete, ...lignes].join('\r\n')}`;
}

/** « <id du module>-<date du jour, tirets au lieu des barres>.csv » (module1-12-12-2026.csv). */
export function nomFichierCsv(moduleId: string, dateDuJour: string): string {
  return `${moduleId}-${dateDuJour.replace(/\//g, '-')}.csv`;
}

/** Bandeau après un export réussi : « <n> ligne(s) CSV exportée(s). <message de l'enregistrement> ». */
export function messageExportCsv(nombreLignes: number, messageEnregistrement: string): string {
  return `${nombreLignes} ligne(s) CSV exportée(s). ${messageEnregistrement}`.trimEnd();
}
