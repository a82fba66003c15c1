// Texte et couleur de la ligne « Dernière copie vérifiée » de l'accueil, et libellés de l'état
// des copies dans les paramètres. Règles pures : l'heure locale est injectée.
import type { EtatCopies } from '@/shared/donnees/copies';

export type DecomposerInstant = (ms: number) => { jour: number; mois: number; annee: number; heures: number; minutes: number };

export const decompositionLocale: DecomposerInstant = (ms) => {
  const d = new Date(ms);
  return { jour: d.getDate(), mois: d.getMonth() + 1, annee: d.getFullYear(), heures: d.getHours(), minutes: d.getMinutes() };
};

const deux = (n: number) => String(n).padStart(2, '0');

/** « JJ/MM/AAAA HH:MM » locale d'un instant ISO ; le texte tel quel s'il est illisible. */
export function texteInstantCopie(iso: string, decomposer: DecomposerInstant = decompositionLocale): string {
  const ms = Date.parse(iso);
  if (!Number.isFinite(ms)) return iso;
  const d = decomposer(ms);
  return `${deux(d.jour)}/${deux(d.mois)}/${d.annee} ${deux(d.heures)}:${deux(d.minutes)}`;
}

export const TEXTE_COPIES_NON_REGLEES = 'Copies de sécurité automatiques non réglées : choisissez un dossier et une phrase dans les paramètres.';
export const TEXTE_AUCUNE_COPIE = 'Aucune copie vérifiée pour le moment.';

export interface LigneCopie {
  texte: string;
  alerte: boolean;
}

/** La ligne de l'accueil ; la raison de l'alerte (dernière tentative en échec, trop ancienne) suit. */
export function ligneDerniereCopie(etat: EtatCopies, decomposer: DecomposerInstant = decompositionLocale): LigneCopie {
  if (!etat.dossier && !etat.derniereReussie) return { texte: TEXTE_COPIES_NON_REGLEES, alerte: true };
  const reussie = etat.derniereReussie;
  const base = reussie
    ? `Dernière copie vérifiée : ${texteInstantCopie(reussie.instant, decomposer)} (${reussie.dossier})`
    : TEXTE_AUCUNE_COPIE;
  const raison = etat.alerte && etat.raison ? ` — ${etat.raison}` : '';
  return { texte: `${base}${raison}`, alerte: etat.alerte || !reussie };
}

/** « Copie en cours : <étape> (NN %) ». */
export function texteProgression(etat: EtatCopies): string {
  return `Copie en cours : ${etat.etape || 'préparation'} (${Math.round(etat.progression * 100)} %)`;
}
