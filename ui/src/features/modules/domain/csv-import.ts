// Import CSV dans un module : en-têtes reconnus par clé ou libellé, nombres lus, champs
// calculés et générés complétés ligne par ligne. Rien d'autre n'est vérifié : chaque ligne
// devient une nouvelle fiche.
import { echoue, reussi, type Resultat } from '@/shared/resultat';
import type { ChampModule, ConfigModule } from '@/shared/modules/types';
import { calculerNomme } from '@/shared/modules/calculs';
import { valeurGeneree, type ContexteGeneration } from '@/shared/modules/generateurs';
import { choisirSeparateur, lireLignesCsv } from '@/features/modules/domain/csv-lecture';
import { retirerNeutralisation } from '@/features/modules/domain/csv-formules';

// Messages du bandeau : rôle sans écriture, fichier sans données, fichier ou écriture en échec.
export const MESSAGE_IMPORT_REFUSE = 'Rôle Lecteur : import CSV refusé.';
export const MESSAGE_CSV_VIDE = 'Le fichier CSV ne contient aucune donnée à importer.';
export const MESSAGE_CSV_ILLISIBLE = "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.";

/** Valeur de l'attribut `accept` du sélecteur de fichier. */
export const ACCEPT_CSV = '.csv,text/csv';

/** Bandeau de fin d'import, avec le nombre d'écritures réussies. */
export function messageImportCsv(nombre: number): string {
  return `${nombre} ligne(s) importée(s) depuis le fichier CSV.`;
}

export interface FichierPrepare {
  // `colonnes[i]` : champ reconnu de la i-ème colonne, ou undefined (colonne ignorée).
  readonly colonnes: readonly (ChampModule | undefined)[];
  readonly lignes: readonly (readonly string[])[];
}

/** Champ d'un en-tête : le premier, dans l'ordre de définition, dont la clé ou le libellé en minuscules égale la cellule en minuscules. */
export function champDeColonne(module: ConfigModule, entete: string): ChampModule | undefined {
  const cherche = entete.toLowerCase();
  return module.champs.find((c) => c.cle.toLowerCase() === cherche || c.libelle.toLowerCase() === cherche);
}

/**
 * Lecture du fichier décodé en UTF-8 : marque d'ordre d'octets retirée, séparateur choisi sur
 * la première ligne non vide, en-têtes reconnus. Moins de deux lignes non vides : le message
 * « aucune donnée ».
 */
export function preparerImportCsv(module: ConfigModule, texte: string): Resultat<FichierPrepare> {
  const sansMarque = texte.startsWith('\uFEFF') ? texte.slice(1) : texte;
  const lignes = lireLignesCsv(sansMarque, choisirSeparateur(sansMarque));
  const [entete, ...donnees] = lignes;
  if (!entete || donnees.length === 0) return echoue(MESSAGE_CSV_VIDE);
  return reussi({ colonnes: entete.map((cellule) => champDeColonne(module, retirerNeutralisation(cellule))), lignes: donnees });
}

const DECIMAL = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;

/**
 * Nombre d'une cellule « entier » ou « montant » : blancs retirés, première virgule en point ;
 * une cellule qui n'est pas un nombre (vide comprise) vaut 0. « 1 500,75 » donne 1500.75.
 */
export function nombreCelluleCsv(cellule: string): number {
  const texte = cellule.replace(/\s/g, '').replace(',', '.');
  if (!DECIMAL.test(texte)) return 0;
  const n = Number(texte);
  return Number.isFinite(n) ? n + 0 : 0;
}

/**
 * Fiche d'une ligne de données : `est_exemple` faux ; chaque colonne reconnue dont la cellule
 * existe sur la ligne (nombre pour « entier » et « montant », texte sinon) ; puis, dans l'ordre
 * de définition, le calcul de chaque champ « calcule » et la valeur générée de chaque champ
 * absent ou vide qui a un générateur. Sans `id` : c'est une nouvelle fiche.
 */
export function ficheDepuisLigneCsv(
  module: ConfigModule,
  colonnes: readonly (ChampModule | undefined)[],
  cellules: readonly string[],
  contexte: ContexteGeneration,
): Record<string, unknown> {
  const fiche: Record<string, unknown> = { est_exemple: false };
  colonnes.forEach((champ, i) => {
    const cellule = cellules[i];
    if (!champ || cellule === undefined) return;
    // L'apostrophe posée à l'export devant un début de formule est retirée : le texte revient exact.
    fiche[champ.cle] = champ.type === 'entier' || champ.type === 'montant' ? nombreCelluleCsv(cellule) : retirerNeutralisation(cellule);
  });
  for (const champ of module.champs) {
    if (champ.type === 'calcule') {
      const valeur = champ.calcule === undefined ? undefined : calculerNomme(champ.calcule, fiche);
      if (valeur !== undefined) fiche[champ.cle] = valeur;
    } else if (champ.auto) {
      const present = Object.hasOwn(fiche, champ.cle) ? fiche[champ.cle] : undefined;
      if (present !== undefined && present !== '') continue;
      fiche[champ.cle] = valeurGeneree(champ.auto, contexte);
    }
  }
  return fiche;
}
