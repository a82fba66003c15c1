// Créances clients : les commandes qui ont encore un reste à payer, la plus ancienne d'abord
// (depuis la date de livraison, sinon depuis la date de commande), et leur total.
import { estFicheFormation, type Fiche } from '@/shared/donnees/fiche';
import { jourDeDate } from '@/shared/modules/jours';
import { valeurNumerique } from '@/shared/modules/nombre';
import { texteStocke } from '@/shared/modules/texte-valeur';

export interface Creance {
  id: string;
  numero: string;
  client: string;
  reste: number;
  // Jour compté depuis la livraison ou, à défaut, la commande ; null si aucune date n'est lisible.
  jourReference: number | null;
  depuisLivraison: boolean;
  // Jours écoulés depuis le jour de référence (négatif : livraison encore à venir).
  anciennete: number | null;
}

export interface Creances {
  lignes: Creance[];
  total: number;
}

export function creancesClients(commandes: readonly Fiche[], aujourdhui: number): Creances {
  const lignes: Creance[] = [];
  let total = 0;
  for (const f of commandes) {
    if (estFicheFormation(f)) continue;
    const reste = valeurNumerique(f, 'reste_a_payer');
    if (reste <= 0) continue;
    total += reste;
    const livraison = jourDeDate(f.date_livraison);
    const jourReference = livraison ?? jourDeDate(f.date_commande);
    lignes.push({
      id: texteStocke(f.id),
      numero: texteStocke(f.numero_commande),
      client: texteStocke(f.nom_client),
      reste,
      jourReference,
      depuisLivraison: livraison !== null,
      anciennete: jourReference === null ? null : aujourdhui - jourReference,
    });
  }
  // Plus ancienne d'abord ; sans date lisible en dernier ; à égalité, par numéro.
  lignes.sort((a, b) => {
    if (a.jourReference !== b.jourReference) {
      if (a.jourReference === null) return 1;
      if (b.jourReference === null) return -1;
      return a.jourReference - b.jourReference;
    }
    return a.numero.localeCompare(b.numero, 'fr');
  });
  return { lignes, total };
}

/** « depuis 14 jours (livraison) », « livraison dans 3 jours », « date illisible ». */
export function texteAnciennete(c: Creance): string {
  if (c.anciennete === null) return 'Aucune date lisible';
  const origine = c.depuisLivraison ? 'livraison' : 'commande';
  if (c.anciennete < 0) return `Livraison dans ${-c.anciennete} jour${c.anciennete < -1 ? 's' : ''}`;
  if (c.anciennete === 0) return `Depuis aujourd'hui (${origine})`;
  return `Depuis ${c.anciennete} jour${c.anciennete > 1 ? 's' : ''} (${origine})`;
}
