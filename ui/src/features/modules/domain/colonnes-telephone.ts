// Tableau de la liste sur téléphone : trois colonnes prises dans `colonnes`, avec un en-tête
// court, un drapeau argent et un alignement.
import type { ChampModule, ConfigModule } from '@/shared/modules/types';

export type AlignementColonne = 'left' | 'center' | 'right';

export interface ColonneTelephone {
  readonly cle: string;
  readonly champ: ChampModule | undefined;
  readonly entete: string;
  readonly estArgent: boolean;
  readonly alignement: AlignementColonne;
}

const FRAGMENTS_ARGENT = ['montant', 'solde', 'total', 'verse', 'attendu', 'arriere', 'avance', 'cout', 'prix', 'part_'];
const FRAGMENTS_NON_ARGENT = ['moyenne', 'pct'];

/**
 * Colonne argent du téléphone (test propre à ce tableau) : « montant », ou « calcule » dont la
 * clé évoque une somme sans moyenne ni pourcentage.
 */
export function estColonneArgent(champ: ChampModule | undefined): boolean {
  if (!champ) return false;
  if (champ.type === 'montant') return true;
  const cle = champ.cle.toLowerCase();
  return champ.type === 'calcule' && FRAGMENTS_ARGENT.some((f) => cle.includes(f)) && !FRAGMENTS_NON_ARGENT.some((f) => cle.includes(f));
}

// Minuscules, é et e, û et u confondus.
function pourTest(texte: string): string {
  return texte.toLowerCase().replace(/é/g, 'e').replace(/û/g, 'u');
}

const REGLES_ENTETE: readonly (readonly [(t: string) => boolean, string])[] = [
  [(t) => t.startsWith('immatriculation'), 'Véhicule'],
  [(t) => t.startsWith('numero') || t.includes('n°'), 'Réf.'],
  [(t) => t.startsWith('categorie'), 'Cat.'],
  [(t) => t.startsWith('conducteur'), 'Conducteur'],
  [(t) => t.startsWith('statut'), 'Statut'],
  [(t) => t.startsWith('date'), 'Date'],
  [(t) => t.startsWith('montant reellement verse'), 'Versé'],
  [(t) => t.startsWith('montant attendu'), 'Attendu'],
  [(t) => t.startsWith('reste à verser') || t.startsWith('reste a verser') || t.includes('arrier'), 'Arriéré'],
  [(t) => t.startsWith('solde'), 'Solde'],
  [(t) => t.startsWith('cout total'), 'Coût'],
  [(t) => t.startsWith('montant'), 'Montant'],
  [(t) => t.startsWith('prix'), 'Prix'],
];

/**
 * En-tête court d'un libellé : parties entre parenthèses retirées puis rogné ; la première
 * règle de la table qui s'applique, sinon le libellé s'il fait 13 caractères au plus, sinon
 * son premier mot s'il en a 4 à 13, sinon ses 12 premiers caractères.
 */
export function enteteCourt(libelle: string): string {
  const texte = libelle.replace(/\([^()]*\)/g, '').trim();
  const t = pourTest(texte);
  for (const [test, entete] of REGLES_ENTETE) if (test(t)) return entete;
  if (texte.length <= 13) return texte;
  const premier = texte.split(/\s+/)[0] ?? '';
  return premier.length >= 4 && premier.length <= 13 ? premier : texte.slice(0, 12);
}

function alignement(champ: ChampModule | undefined, estArgent: boolean): AlignementColonne {
  if (estArgent || champ?.type === 'entier') return 'right';
  if (champ?.type === 'statut' || champ?.type === 'date') return 'center';
  return 'left';
}

/**
 * Les trois colonnes du téléphone : la première ; puis les autres dans l'ordre, hors statut et
 * argent, jusqu'à 2 places avec une colonne statut (3 sans) ; la colonne argent prend une place
 * libre ou remplace la dernière prise ; la colonne statut vient en dernier.
 */
export function colonnesTelephone(module: ConfigModule): ColonneTelephone[] {
  const champs = module.colonnes.map((cle) => ({ cle, champ: module.champs.find((c) => c.cle === cle) }));
  const [premiere, ...autres] = champs;
  if (!premiere) return [];
  // La première colonne n'est jamais reprise comme colonne statut : elle serait en double.
  const statut = autres.find((c) => c.champ?.type === 'statut');
  const argent = autres.find((c) => estColonneArgent(c.champ));
  const places = statut ? 2 : 3;
  const prises = [premiere];
  for (const c of autres) {
    if (prises.length >= places) break;
    if (c !== statut && c !== argent) prises.push(c);
  }
  if (argent) {
    if (prises.length < places) prises.push(argent);
    else prises[prises.length - 1] = argent;
  }
  if (statut) prises.push(statut);
  // La première colonne porte « Total (<n>) » dans la ligne des totaux : jamais argent.
  return prises.map(({ cle, champ }, i) => {
    const estArgent = i > 0 && estColonneArgent(champ);
    return { cle, champ, entete: enteteCourt(champ?.libelle ?? cle), estArgent, alignement: alignement(champ, estArgent) };
  });
}
