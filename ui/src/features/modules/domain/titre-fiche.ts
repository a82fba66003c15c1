// Titre d'une fiche dans les actions de ligne du téléphone et leur confirmation de suppression.
import type { ValeursFiche } from '@/shared/modules/types';
import { texteStocke } from '@/features/modules/domain/colonne-montant';

const CLES_TITRE = [
  'numero_evenement', 'numero_contrat', 'immatriculation', 'nom_complet', 'designation', 'libelle',
  'numero_dossier', 'code_client', 'code_produit', 'reference_article', 'numero',
];

const nonVide = (v: unknown) => texteStocke(v).trim() !== '';

/**
 * Première valeur non vide (après rognage) des clés de titre usuelles ; sinon celle de la
 * première propriété, dans l'ordre de la fiche, dont la clé commence par numero, reference ou
 * code ; sinon l'`id`.
 */
export function titreFiche(fiche: ValeursFiche): string {
  for (const cle of CLES_TITRE) {
    if (Object.hasOwn(fiche, cle) && nonVide(fiche[cle])) return texteStocke(fiche[cle]);
  }
  for (const [cle, valeur] of Object.entries(fiche)) {
    if (/^(numero|reference|code)/.test(cle) && nonVide(valeur)) return texteStocke(valeur);
  }
  return texteStocke(fiche.id);
}
