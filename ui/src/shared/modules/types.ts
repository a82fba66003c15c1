// Types des définitions de modules (dossier modules/ à la racine, format décrit dans son
// README). Une définition est constante : tous les membres sont en lecture seule.

export const TYPES_CHAMP = ['texte', 'textarea', 'date', 'select', 'statut', 'entier', 'montant', 'calcule'] as const;
export type TypeChamp = (typeof TYPES_CHAMP)[number];

export const NOMS_CALCULS = ['total_commande', 'reste_a_payer', 'marge_unitaire', 'valeur_stock'] as const;
export type NomCalcul = (typeof NOMS_CALCULS)[number];

export type GenerateurValeur =
  | { readonly nom: 'code_numerotation'; readonly prefixe: string }
  | { readonly nom: 'date_du_jour' };

export interface ChampModule {
  readonly cle: string;
  readonly libelle: string;
  readonly type: TypeChamp;
  readonly obligatoire: boolean;
  readonly court: boolean;
  // Vide pour les champs qui ne sont ni « select » ni « statut ».
  readonly options: readonly string[];
  readonly auto?: GenerateurValeur;
  // Présent pour le type « calcule » seulement.
  readonly calcule?: NomCalcul;
}

export type FormuleIndicateur =
  | { readonly nom: 'somme'; readonly champ: string }
  | { readonly nom: 'compte_statut'; readonly statut: string }
  | { readonly nom: 'compte' };

export interface Indicateur {
  readonly libelle: string;
  readonly estMontant: boolean;
  readonly formule: FormuleIndicateur;
}

export interface TriDefaut {
  readonly colonne: string;
  readonly sens: 'asc' | 'desc';
}

export interface DocumentModule {
  readonly id: string;
  readonly nom: string;
  readonly format: 'A4';
  readonly signable: boolean;
}

// Valeurs d'une fiche (ou d'une fiche partielle) sous les clés de ses champs.
export type ValeursFiche = Readonly<Record<string, unknown>>;

export interface ConfigModule {
  readonly id: string;
  readonly nom: string;
  // Absent : le shell prend `nom`.
  readonly nomCourt?: string;
  readonly icone: string;
  readonly table: string;
  readonly objetCentral: string;
  readonly champs: readonly ChampModule[];
  readonly colonnes: readonly string[];
  readonly triDefaut?: TriDefaut;
  readonly indicateurs: readonly Indicateur[];
  readonly documents: readonly DocumentModule[];
  readonly exemples: readonly ValeursFiche[];
}
