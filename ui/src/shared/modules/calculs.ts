// Calculs nommés des champs « calcule », et leur évaluation sur une fiche. Chaque nom existe
// aussi en C++ (core/modules/calculs.cpp) ; modules/vecteurs-calculs.json les tient égaux.
import { nombreNormalise, valeurNumerique } from '@/shared/modules/nombre';
import type { ConfigModule, NomCalcul, ValeursFiche } from '@/shared/modules/types';

function totalCommande(f: ValeursFiche): number {
  return Math.max(0, valeurNumerique(f, 'quantite') * valeurNumerique(f, 'prix_unitaire'));
}

const CALCULS: Readonly<Record<NomCalcul, (f: ValeursFiche) => number>> = {
  total_commande: totalCommande,
  // Repart des opérandes et non du montant_total stocké, qui peut venir d'un import.
  reste_a_payer: (f) => Math.max(0, totalCommande(f) - valeurNumerique(f, 'montant_verse')),
  // Une marge négative reste visible : elle signale un ouvrage vendu à perte.
  marge_unitaire: (f) => valeurNumerique(f, 'prix_unitaire') - valeurNumerique(f, 'cout_revient'),
  valeur_stock: (f) => valeurNumerique(f, 'stock_actuel') * valeurNumerique(f, 'prix_unitaire'),
};

export function calculConnu(nom: string): nom is NomCalcul {
  return Object.hasOwn(CALCULS, nom);
}

// Résultat normalisé (non fini → 0, jamais -0) ; undefined pour un nom inconnu.
export function calculerNomme(nom: string, fiche: ValeursFiche): number | undefined {
  if (!calculConnu(nom)) return undefined;
  return nombreNormalise(CALCULS[nom](fiche));
}

// Nouvelle fiche où chaque champ calculé, dans l'ordre de définition, porte son résultat : un
// calcul voit ceux qui le précèdent. Une clé existante garde sa place, une nouvelle va à la fin ;
// les autres clés sont conservées. La fiche reçue n'est pas modifiée.
export function evaluerCalculs(module: ConfigModule, fiche: ValeursFiche): Record<string, unknown> {
  const resultat: Record<string, unknown> = { ...fiche };
  for (const champ of module.champs) {
    if (champ.type !== 'calcule' || champ.calcule === undefined) continue;
    const valeur = calculerNomme(champ.calcule, resultat);
    if (valeur !== undefined) resultat[champ.cle] = valeur;
  }
  return resultat;
}
