// Filtres d'alerte d'une liste de module, proposés après les statuts dans le même choix : ils
// portent sur ce que l'utilisateur ne choisit pas (stock sous son seuil, livraison proche ou
// en retard, reste à payer, opérations du mois) et s'ouvrent depuis les cartes de l'accueil.
// Leurs valeurs ne peuvent pas être celles d'un statut : le préfixe les en distingue.
import { estLivree, estStockBas } from '@/shared/modules/alertes-fiches';
import { jourDeDate, moisDeJour } from '@/shared/modules/jours';
import { valeurNumerique } from '@/shared/modules/nombre';
import type { ConfigModule, ValeursFiche } from '@/shared/modules/types';

export const PREFIXE_ALERTE = '~alerte:';
export const FILTRE_STOCK_BAS = `${PREFIXE_ALERTE}stock-bas`;
export const FILTRE_LIVRAISON_EN_RETARD = `${PREFIXE_ALERTE}livraison-en-retard`;
export const FILTRE_LIVRAISON_SOUS_7_JOURS = `${PREFIXE_ALERTE}livraison-sous-7-jours`;
export const FILTRE_RESTE_A_PAYER = `${PREFIXE_ALERTE}reste-a-payer`;
export const FILTRE_CE_MOIS = `${PREFIXE_ALERTE}ce-mois`;

export interface FiltreAlerte {
  valeur: string;
  libelle: string;
  // Champs que le module doit avoir pour que le filtre lui soit proposé.
  champs: readonly string[];
  garder: (fiche: ValeursFiche, aujourdhui: number) => boolean;
}

const echeance = (f: ValeursFiche): number | null => (estLivree(f) ? null : jourDeDate(f.date_livraison));

const FILTRES: readonly FiltreAlerte[] = [
  { valeur: FILTRE_STOCK_BAS, libelle: 'Stock bas', champs: ['stock_actuel', 'seuil_alerte'], garder: (f) => estStockBas(f) },
  {
    valeur: FILTRE_LIVRAISON_EN_RETARD,
    libelle: 'Livraison en retard',
    champs: ['date_livraison', 'statut'],
    garder: (f, j) => {
      const e = echeance(f);
      return e !== null && e < j;
    },
  },
  {
    valeur: FILTRE_LIVRAISON_SOUS_7_JOURS,
    libelle: 'À livrer sous 7 jours',
    champs: ['date_livraison', 'statut'],
    garder: (f, j) => {
      const e = echeance(f);
      return e !== null && e >= j && e - j < 7;
    },
  },
  { valeur: FILTRE_RESTE_A_PAYER, libelle: 'Reste à payer', champs: ['reste_a_payer'], garder: (f) => valeurNumerique(f, 'reste_a_payer') > 0 },
  {
    valeur: FILTRE_CE_MOIS,
    libelle: 'Opérations de ce mois',
    champs: ['date_operation'],
    garder: (f, j) => {
      const d = jourDeDate(f.date_operation);
      return d !== null && moisDeJour(d) === moisDeJour(j);
    },
  },
];

/** Filtres d'alerte proposés pour ce module, dans l'ordre. */
export function filtresAlertes(module: ConfigModule): readonly FiltreAlerte[] {
  const cles = new Set(module.champs.map((c) => c.cle));
  return FILTRES.filter((f) => f.champs.every((c) => cles.has(c)));
}

export function estFiltreAlerte(valeur: string): boolean {
  return valeur.startsWith(PREFIXE_ALERTE);
}

/** Fiches gardées par un filtre d'alerte ; un filtre inconnu ou inapplicable ne garde rien. */
export function filtrerParAlerte<T extends ValeursFiche>(module: ConfigModule, fiches: readonly T[], valeur: string, aujourdhui: number): T[] {
  const filtre = filtresAlertes(module).find((f) => f.valeur === valeur);
  if (!filtre) return [];
  return fiches.filter((f) => filtre.garder(f, aujourdhui));
}
