// Export des lignes visibles en CSV par l'aide d'enregistrement, et import d'un fichier CSV : par
// lots d'une transaction du cœur sur le poste, fiche par fiche par le chemin d'écriture du
// formulaire chez un collaborateur. L'import rend la main à la page entre deux tranches et
// annonce sa progression : un fichier de plusieurs milliers de lignes ne fige pas l'interface.
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';
import type { Fiche } from '@/shared/donnees/fiche';
import { estRefusVerrouillage } from '@/shared/donnees/source-donnees';
import { echoue, reussi, type Resultat } from '@/shared/resultat';
import { contexteDepuisDate } from '@/shared/modules/generateurs';
import type { DemandeEnregistrement, ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import { texteVersBase64 } from '@/shared/fichiers/encoder-texte';
import { dateDuJour } from '@/features/modules/domain/dates';
import { messageExportCsv, nomFichierCsv, texteCsv, TYPE_CSV } from '@/features/modules/domain/csv-export';
import { ficheDepuisLigneCsv, MESSAGE_CSV_ILLISIBLE, preparerImportCsv } from '@/features/modules/domain/csv-import';
import type { FicheEcrite } from '@/features/modules/api/ecriture-fiches';

export interface DependancesExport {
  enregistrer(demande: DemandeEnregistrement): Promise<ResultatEnregistrement>;
  maintenant(): Date;
}

/** Message du bandeau après l'export, ou null quand il n'y a rien à exporter. */
export async function exporterCsv(deps: DependancesExport, module: ConfigModule, lignes: readonly ValeursFiche[]): Promise<string | null> {
  if (lignes.length === 0) return null;
  const texte = texteCsv(module, lignes);
  const r = await deps.enregistrer({
    nomFichier: nomFichierCsv(module.id, dateDuJour(deps.maintenant())),
    typeMedia: TYPE_CSV,
    contenuBase64: texteVersBase64(texte),
    ouvrirApres: false,
  });
  return r.ok ? messageExportCsv(lignes.length, r.valeur.message) : r.message;
}

// Ligne par ligne : lignes écrites entre deux retours à la page.
export const TRANCHE_IMPORT = 25;
// Par lots : lignes envoyées au cœur en une écriture (une transaction), la page reprenant la
// main entre deux lots.
export const TAILLE_LOT_IMPORT = 250;

export type Creation = Readonly<Record<string, unknown>>;

export interface DependancesImport {
  // Même chemin que le formulaire : une écriture par fiche.
  ecrire(fiche: Creation): Promise<Resultat<FicheEcrite>>;
  // Écriture par lots, là où elle existe (sur le poste) : un résultat par fiche, dans l'ordre.
  ecrireLot?: ((fiches: readonly Creation[]) => Promise<Resultat<Resultat<Fiche>[]>>) | null | undefined;
  // Fiches écrites, annoncées dès qu'elles le sont : elles restent acquises même si une erreur
  // arrête ensuite l'import.
  ecrites(fiches: readonly Fiche[]): void;
  maintenant(): Date;
  progression(faites: number, total: number): void;
  // Rend la main à la page (dessin, frappe) avant la tranche suivante.
  ceder(): Promise<void>;
}

// Un lot dont toutes les lignes sont refusées parce que la session est verrouillée : les
// suivants le seraient aussi, et « 0 ligne importée » cacherait la raison.
function lotRefuseParVerrou(issues: readonly Resultat<Fiche>[]): string | null {
  const premier = issues[0];
  if (!premier || premier.ok || !estRefusVerrouillage(premier.message)) return null;
  return issues.every((e) => !e.ok && e.message === premier.message) ? premier.message : null;
}

/**
 * Importe le fichier ; rend le nombre de lignes écrites (une ligne refusée par le cœur ou le
 * poste maître est laissée de côté et l'import continue), ou le message qui a arrêté l'import :
 * une erreur de tout un lot, ou le refus « session verrouillée » qui vaudrait pour toutes.
 */
export async function importerCsv(deps: DependancesImport, module: ConfigModule, lireTexte: () => Promise<string>): Promise<Resultat<number>> {
  let ecrites = 0;
  try {
    const preparation = preparerImportCsv(module, await lireTexte());
    if (!preparation.ok) return preparation;
    const { colonnes, lignes } = preparation.valeur;
    const total = lignes.length;
    const fiche = (i: number) =>
      ficheDepuisLigneCsv(module, colonnes, lignes[i] ?? [], contexteDepuisDate(deps.maintenant()));
    deps.progression(0, total);
    const ecrireLot = deps.ecrireLot;
    if (ecrireLot) {
      for (let debut = 0; debut < total; debut += TAILLE_LOT_IMPORT) {
        const fin = Math.min(debut + TAILLE_LOT_IMPORT, total);
        const lot: Creation[] = [];
        for (let i = debut; i < fin; i++) lot.push(fiche(i));
        const r = await ecrireLot(lot);
        // L'échec d'un lot n'en a rien écrit ; les lots précédents restent.
        if (!r.ok) return echoue(r.message);
        const verrou = lotRefuseParVerrou(r.valeur);
        if (verrou !== null) return echoue(verrou);
        const acceptees = r.valeur.flatMap((e) => (e.ok ? [e.valeur] : []));
        ecrites += acceptees.length;
        if (acceptees.length > 0) deps.ecrites(acceptees);
        if (fin < total) {
          deps.progression(fin, total);
          await deps.ceder();
        }
      }
    } else {
      for (let i = 0; i < total; i++) {
        const r = await deps.ecrire(fiche(i));
        if (r.ok) {
          ecrites++;
          // Une fiche mise en attente (null) se relit de la source avec les autres.
          if (r.valeur.fiche) deps.ecrites([r.valeur.fiche]);
        } else if (estRefusVerrouillage(r.message)) {
          return echoue(r.message);
        }
        if ((i + 1) % TRANCHE_IMPORT === 0 && i + 1 < total) {
          deps.progression(i + 1, total);
          await deps.ceder();
        }
      }
    }
    deps.progression(total, total);
    return reussi(ecrites);
  } catch {
    return echoue(MESSAGE_CSV_ILLISIBLE);
  }
}

/** Texte UTF-8 d'un fichier choisi (Blob.text, ou FileReader là où il manque). */
export function lireTexteFichier(fichier: Blob): Promise<string> {
  if (typeof fichier.text === 'function') return fichier.text();
  return new Promise((resoudre, rejeter) => {
    const lecteur = new FileReader();
    lecteur.onload = () => resoudre(typeof lecteur.result === 'string' ? lecteur.result : '');
    lecteur.onerror = () => rejeter(lecteur.error ?? new Error('lecture impossible'));
    lecteur.readAsText(fichier, 'utf-8');
  });
}
