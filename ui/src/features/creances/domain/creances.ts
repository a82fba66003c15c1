// Créances clients : les commandes qui ont encore un reste à payer, la plus ancienne d'abord
// (depuis la date de livraison, sinon depuis la date de commande), et leur total. Sur le poste,
// le cœur les range et les rend par pages (creances_clients) ; sur l'appareil d'un
// collaborateur, pageCreances fait de même sur les tables reçues.
import { estFicheFormation, type Fiche } from '@/shared/donnees/fiche';
import { jourDeDate } from '@/shared/modules/jours';
import { valeurNumerique } from '@/shared/modules/nombre';
import { texteStocke } from '@/shared/modules/texte-valeur';

/** Une créance telle que la rend le cœur (commande creances_clients). */
export interface CreanceCoeur {
  id: string;
  numero: string;
  client: string;
  reste: number;
  // Jour compté depuis la livraison ou, à défaut, la commande ; null si aucune date n'est lisible.
  jourReference: number | null;
  depuisLivraison: boolean;
}

/** Une page de créances : les lignes demandées, le total et le nombre de toutes. */
export interface PageCreances {
  lignes: CreanceCoeur[];
  total: number;
  nombre: number;
}

export interface Creance extends CreanceCoeur {
  // Jours écoulés depuis le jour de référence (négatif : livraison encore à venir).
  anciennete: number | null;
}

export interface Creances {
  lignes: Creance[];
  total: number;
  nombre: number;
}

const parOctets = (a: string, b: string) => (a < b ? -1 : a > b ? 1 : 0);

// Plus ancienne d'abord ; sans date lisible en dernier ; à égalité, par numéro puis id (même
// ordre que le cœur, qui compare les octets).
function avant(a: CreanceCoeur, b: CreanceCoeur): number {
  if (a.jourReference !== b.jourReference) {
    if (a.jourReference === null) return 1;
    if (b.jourReference === null) return -1;
    return a.jourReference - b.jourReference;
  }
  return parOctets(a.numero, b.numero) || parOctets(a.id, b.id);
}

/** Les créances de `commandes` rangées comme par le cœur, lignes [debut, debut + nombre[. */
export function pageCreances(commandes: readonly Fiche[], debut = 0, nombre = Infinity): PageCreances {
  const lignes: CreanceCoeur[] = [];
  let total = 0;
  for (const f of commandes) {
    if (estFicheFormation(f)) continue;
    const reste = valeurNumerique(f, 'reste_a_payer');
    if (!(reste > 0)) continue;
    total += reste;
    const livraison = jourDeDate(f.date_livraison);
    lignes.push({
      id: texteStocke(f.id),
      numero: texteStocke(f.numero_commande),
      client: texteStocke(f.nom_client),
      reste,
      jourReference: livraison ?? jourDeDate(f.date_commande),
      depuisLivraison: livraison !== null,
    });
  }
  lignes.sort(avant);
  return { lignes: lignes.slice(debut, debut + nombre), total, nombre: lignes.length };
}

/** La page avec l'ancienneté de chaque ligne au jour `aujourdhui`. */
export function avecAnciennete(page: PageCreances, aujourdhui: number): Creances {
  return {
    total: page.total,
    nombre: page.nombre,
    lignes: page.lignes.map((c) => ({ ...c, anciennete: c.jourReference === null ? null : aujourdhui - c.jourReference })),
  };
}

export function creancesClients(commandes: readonly Fiche[], aujourdhui: number): Creances {
  return avecAnciennete(pageCreances(commandes), aujourdhui);
}

const estObjet = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);
const nombreFini = (v: unknown): number => (typeof v === 'number' && Number.isFinite(v) ? v : 0);
const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

/** La réponse de creances_clients lue défensivement ; null si elle n'en a pas la forme. */
export function pageDepuisCoeur(v: unknown): PageCreances | null {
  if (!estObjet(v) || !Array.isArray(v.lignes)) return null;
  return {
    total: nombreFini(v.total),
    nombre: nombreFini(v.nombre),
    lignes: v.lignes.filter(estObjet).map((l) => ({
      id: texte(l.id),
      numero: texte(l.numero),
      client: texte(l.client),
      reste: nombreFini(l.reste),
      jourReference: typeof l.jourReference === 'number' && Number.isInteger(l.jourReference) ? l.jourReference : null,
      depuisLivraison: l.depuisLivraison === true,
    })),
  };
}

/** « depuis 14 jours (livraison) », « livraison dans 3 jours », « date illisible ». */
export function texteAnciennete(c: Creance): string {
  if (c.anciennete === null) return 'Aucune date lisible';
  const origine = c.depuisLivraison ? 'livraison' : 'commande';
  if (c.anciennete < 0) return `Livraison dans ${-c.anciennete} jour${c.anciennete < -1 ? 's' : ''}`;
  if (c.anciennete === 0) return `Depuis aujourd'hui (${origine})`;
  return `Depuis ${c.anciennete} jour${c.anciennete > 1 ? 's' : ''} (${origine})`;
}
