// L'argent de l'atelier d'un coup d'œil : ce qui reste dû, la caisse, les livraisons proches ou
// en retard, le stock à racheter et les recettes et dépenses des douze derniers mois, sur les
// mêmes fiches que les compteurs (fiches de formation à part) ; le jour est donné par l'appelant.
// Sur le poste, le cœur fait les sommes (commande argent_atelier, mêmes règles, tenues égales par
// modules/vecteurs-accueil.json) et argentDepuisCoeur met sa réponse en forme ; sur l'appareil
// d'un collaborateur, argentAtelier les fait en une passe par table reçue.
import { estFicheFormation, type Fiche } from '@/shared/donnees/fiche';
import { estLivree, estStockBas, sansAccents } from '@/shared/modules/alertes-fiches';
import { jourDeDate, moisDeJour } from '@/shared/modules/jours';
import { valeurNumerique } from '@/shared/modules/nombre';
import { texteStocke } from '@/shared/modules/texte-valeur';

/** Horizon des livraisons à venir, en jours, aujourd'hui compris. */
export const HORIZON_LIVRAISON_JOURS = 7;
export const NB_MOIS_GRAPHIQUE = 12;
// Lignes gardées par liste de livraisons : la carte reste une carte, la liste filtrée montre le reste.
export const LIGNES_LIVRAISON_MAX = 3;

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

export interface ListeLivraisons {
  nombre: number;
  // Les LIGNES_LIVRAISON_MAX premières, par écart puis par numéro.
  lignes: LigneLivraison[];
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
  livraisonsAVenir: ListeLivraisons;
  livraisonsEnRetard: ListeLivraisons;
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

/** La réponse de la commande argent_atelier du cœur, calculée sur des tables en mémoire. */
export interface SommesAtelier {
  resteARecouvrer: number;
  // Noms de client tels qu'écrits, distincts, des commandes qui ont un reste à payer.
  clientsDebiteurs: string[];
  caisseMois: number;
  soldeCaisse: number;
  livraisonsAVenir: ListeLivraisons;
  livraisonsEnRetard: ListeLivraisons;
  stockBas: number;
  mois: { mois: number; recettes: number; depenses: number }[];
}

// Par écart, puis par numéro et id en unités de code (le cœur compare les octets : même ordre
// pour des numéros de commande).
const parOctets = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);
const parEcart = (a: LigneLivraison, b: LigneLivraison) => a.ecart - b.ecart || parOctets(a.numero, b.numero) || parOctets(a.id, b.id);

/** Les sommes du cœur (BaseDonnees::argentAtelier), mêmes règles, sur les tables données. */
export function sommesAtelier(tables: TablesArgent, aujourdhui: number): SommesAtelier {
  let resteARecouvrer = 0;
  const clients = new Set<string>();
  const livraisonsAVenir: LigneLivraison[] = [];
  const livraisonsEnRetard: LigneLivraison[] = [];
  for (const f of tables.commandes) {
    if (estFicheFormation(f)) continue;
    const reste = valeurNumerique(f, 'reste_a_payer');
    if (reste > 0) {
      resteARecouvrer += reste;
      clients.add(texteStocke(f.nom_client));
    }
    if (estLivree(f)) continue;
    const jour = jourDeDate(f.date_livraison);
    if (jour === null) continue;
    if (jour < aujourdhui) livraisonsEnRetard.push(ligneLivraison(f, jour, aujourdhui));
    else if (jour - aujourdhui < HORIZON_LIVRAISON_JOURS) livraisonsAVenir.push(ligneLivraison(f, jour, aujourdhui));
  }
  livraisonsAVenir.sort(parEcart);
  livraisonsEnRetard.sort(parEcart);

  let stockBas = 0;
  for (const f of tables.stocks) if (!estFicheFormation(f) && estStockBas(f)) stockBas++;

  const moisCourant = moisDeJour(aujourdhui);
  const premier = moisCourant - (NB_MOIS_GRAPHIQUE - 1);
  const mois = Array.from({ length: NB_MOIS_GRAPHIQUE }, (_, i) => ({ mois: premier + i, recettes: 0, depenses: 0 }));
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
    clientsDebiteurs: [...clients].sort(),
    caisseMois,
    soldeCaisse,
    livraisonsAVenir: { nombre: livraisonsAVenir.length, lignes: livraisonsAVenir.slice(0, LIGNES_LIVRAISON_MAX) },
    livraisonsEnRetard: { nombre: livraisonsEnRetard.length, lignes: livraisonsEnRetard.slice(0, LIGNES_LIVRAISON_MAX) },
    stockBas,
    mois,
  };
}

/** L'argent de l'atelier des cartes, calculé ici (appareil d'un collaborateur). */
export function argentAtelier(tables: TablesArgent, aujourdhui: number): ArgentAtelier {
  return argentDepuisCoeur(sommesAtelier(tables, aujourdhui)) as ArgentAtelier;
}

function moisVide(m: number): MoisCaisse {
  return {
    mois: m,
    libelle: MOIS_COURTS[((m % 12) + 12) % 12] as string,
    libelleLong: `${MOIS_LONGS[((m % 12) + 12) % 12] as string} ${Math.floor(m / 12)}`,
    recettes: 0,
    depenses: 0,
  };
}

const estObjet = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const nombre = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

function listeDepuisCoeur(v: unknown): ListeLivraisons {
  const o = estObjet(v) ? v : {};
  const lignes = Array.isArray(o.lignes) ? o.lignes.filter(estObjet) : [];
  return {
    nombre: nombre(o.nombre),
    lignes: lignes.slice(0, LIGNES_LIVRAISON_MAX).map((l) => ({
      id: texte(l.id),
      numero: texte(l.numero),
      client: texte(l.client),
      date: texte(l.date),
      ecart: nombre(l.ecart),
    })),
  };
}

/**
 * La réponse de argent_atelier mise en forme pour les cartes : mois nommés, clients débiteurs
 * comptés une fois par cleClient (le cœur rend leurs noms tels qu'écrits). Une réponse qui n'a
 * pas la forme attendue rend null.
 */
export function argentDepuisCoeur(reponse: unknown): ArgentAtelier | null {
  if (!estObjet(reponse) || !Array.isArray(reponse.mois) || !Array.isArray(reponse.clientsDebiteurs)) return null;
  const mois = reponse.mois.filter(estObjet).map((m) => ({ ...moisVide(nombre(m.mois)), recettes: nombre(m.recettes), depenses: nombre(m.depenses) }));
  if (mois.length !== NB_MOIS_GRAPHIQUE) return null;
  return {
    resteARecouvrer: nombre(reponse.resteARecouvrer),
    nbClientsDebiteurs: new Set(reponse.clientsDebiteurs.map(cleClient)).size,
    caisseMois: nombre(reponse.caisseMois),
    soldeCaisse: nombre(reponse.soldeCaisse),
    livraisonsAVenir: listeDepuisCoeur(reponse.livraisonsAVenir),
    livraisonsEnRetard: listeDepuisCoeur(reponse.livraisonsEnRetard),
    stockBas: nombre(reponse.stockBas),
    mois,
  };
}
