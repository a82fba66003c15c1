// Titres des documents que l'écran de module produit.
import type { ConfigModule } from '@/shared/modules/types';

/** Liste de toutes les lignes visibles (outil « Aperçu »). */
export function titreEtat(module: Pick<ConfigModule, 'nom'>): string {
  return `État — ${module.nom}`;
}

/** Lignes visibles sélectionnées (« Exporter PDF sélection »). */
export function titreSelection(module: Pick<ConfigModule, 'nom'>): string {
  return `${module.nom} — Sélection`;
}

/** Fiche d'un enregistrement : l'objet central du module. */
export function titreFiche(module: Pick<ConfigModule, 'objetCentral'>): string {
  return module.objetCentral;
}

/** Fiche de saisie à remplir à la main. */
export function titreFicheVierge(module: Pick<ConfigModule, 'nom'>): string {
  return `Fiche de saisie vierge — ${module.nom}`;
}
