// L'argent de l'atelier d'un coup d'œil : ce qui reste dû, la caisse, les livraisons proches ou
// en retard, le stock à racheter et les recettes et dépenses des douze derniers mois. Une passe
// par table, sur les mêmes fiches que les compteurs (fiches de formation à part) ; le jour est
// donné par l'appelant.
import { estFicheFormation, type Fiche } from '@/shared/donnees/fiche';
import { estLivree, estStockBas, sansAccents } from '@/shared/modules/alertes-fiches';
import { jourDeDate, moisDeJour } from '@/shared/modules/jours';
import { valeurNumerique } from '@/shared/modules/nombre';
import { texteStocke } from '@/shared/modules/texte-valeur';

/** Horizon des livraisons à venir, en jours, aujourd'hui compris. */
export const HORIZON_LIVRAISON_JOURS = 7;
export const NB_MOIS_GRAPHIQUE = 12;

export interface TablesArgent {
  commandes: readonly Fiche[];
  stocks: readonly Fiche[];
  caisse: readonly Fiche[];
}

export interface LigneLivraison {
  id: string;
  numero: string;
  client: string;
  date: string;
  // Jours jusqu'à la livraison (négatif : jours de retard).
  ecart: number;
}

export interface MoisCaisse {
  // Année × 12 + mois − 1.
  mois: number;
  libelle: string;
  libelleLong: string;
  recettes: number;
  depenses: number;
}

export interface ArgentAtelier {
  resteARecouvrer: number;
  nbClientsDebiteurs: number;
  caisseMois: number;
  soldeCaisse: number;
  livraisonsAVenir: LigneLivraison[];
  livraisonsEnRetard: LigneLivraison[];
  stockBas: number;
  mois: MoisCaisse[];
}

const MOIS_COURTS = ['janv.', 'févr.', 'mars', 'avr.', 'mai', 'juin', 'juil.', 'août', 'sept.', 'oct.', 'nov.', 'déc.'];
const MOIS_LONGS = ['janvier', 'février', 'mars', 'avril', 'mai', 'juin', 'juillet', 'août', 'septembre', 'octobre', 'novembre', 'décembre'];

/** Nom d'un client pour le compter une fois : sans accents, casse ni blancs répétés. */
export function cleClient(nom: unknown): string {
  return sansAccents(texteStocke(nom)).replace(/\s+/g, ' ').trim();
}

function ligneLivraison(f: Fiche, jour: number, aujourdhui: number): LigneLivraison {
  return {
    id: texteStocke(f.id),
    numero: texteStocke(f.numero_commande),
    client: texteStocke(f.nom_client),
    date: texteStocke(f.date_livraison).trim(),
    ecart: jour - aujourdhui,
  };
}

export function argentAtelier(tables: TablesArgent, aujourdhui: number): ArgentAtelier {
  let resteARecouvrer = 0;
  const clients = new Set<string>();
  const livraisonsAVenir: LigneLivraison[] = [];
  const livraisonsEnRetard: LigneLivraison[] = [];
  for (const f of tables.commandes) {
    if (estFicheFormation(f)) continue;
    const reste = valeurNumerique(f, 'reste_a_payer');
    if (reste > 0) {
      resteARecouvrer += reste;
      clients.add(cleClient(f.nom_client));
    }
    if (estLivree(f)) continue;
    const jour = jourDeDate(f.date_livraison);
    if (jour === null) continue;
    if (jour < aujourdhui) livraisonsEnRetard.push(ligneLivraison(f, jour, aujourdhui));
    else if (jour - aujourdhui < HORIZON_LIVRAISON_JOURS) livraisonsAVenir.push(ligneLivraison(f, jour, aujourdhui));
  }
  const parEcart = (a: LigneLivraison, b: LigneLivraison) => a.ecart - b.ecart || a.numero.localeCompare(b.numero, 'fr');
  livraisonsAVenir.sort(parEcart);
  livraisonsEnRetard.sort(parEcart);

  let stockBas = 0;
  for (const f of tables.stocks) if (!estFicheFormation(f) && estStockBas(f)) stockBas++;

  const moisCourant = moisDeJour(aujourdhui);
  const premier = moisCourant - (NB_MOIS_GRAPHIQUE - 1);
  const mois: MoisCaisse[] = Array.from({ length: NB_MOIS_GRAPHIQUE }, (_, i) => {
    const m = premier + i;
    const annee = Math.floor(m / 12);
    return {
      mois: m,
      libelle: MOIS_COURTS[m % 12] as string,
      libelleLong: `${MOIS_LONGS[m % 12] as string} ${annee}`,
      recettes: 0,
      depenses: 0,
    };
  });
  let soldeCaisse = 0;
  let caisseMois = 0;
  for (const f of tables.caisse) {
    if (estFicheFormation(f)) continue;
    const net = valeurNumerique(f, 'montant_entree') - valeurNumerique(f, 'montant_sortie');
    soldeCaisse += net;
    const jour = jourDeDate(f.date_operation);
    if (jour === null) continue;
    const m = moisDeJour(jour);
    if (m === moisCourant) caisseMois += net;
    const case_ = mois[m - premier];
    if (case_) {
      case_.recettes += valeurNumerique(f, 'montant_entree');
      case_.depenses += valeurNumerique(f, 'montant_sortie');
    }
  }

  return {
    resteARecouvrer,
    nbClientsDebiteurs: clients.size,
    caisseMois,
    soldeCaisse,
    livraisonsAVenir,
    livraisonsEnRetard,
    stockBas,
    mois,
  };
}
