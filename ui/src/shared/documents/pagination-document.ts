// Découpage des rangées d'une demande en pages A4, estimé comme le moteur de rendu met en page
// (mêmes marges, tailles de police, espacements et blocs), sans police à mesurer : chaque
// largeur de caractère est prise un peu au-dessus de celle de Roboto. L'estimation ne peut donc
// que trouver plus de lignes que le moteur, jamais moins ; la demande porte le découpage, le
// moteur le suit, et l'aperçu, la page d'impression et le PDF coupent aux mêmes rangées.
import type { AlignementEffectif, DemandeDocumentA4, Densite } from '@/shared/documents/demande-document';
import { GEOMETRIES_A4 } from '@/shared/documents/geometrie-a4';

const MARGE_BAS_PT = 42;
// Hauteur d'une ligne de Roboto (ascendante + descendante), en tailles de police, arrondie au-dessus.
const INTERLIGNE = 1.18;
// Marge de sécurité sur les largeurs de caractère.
const MARGE_LARGEUR = 1.06;
const LARGEUR_LOGO = 108;
const HAUTEUR_LOGO_MAX = 54;
const ECART_COLONNES = 10;
const LARGEUR_SIGNATURE = 240;

// La demande peut venir mal formée (page d'impression d'une demande reçue) : toute valeur qui
// n'est pas du texte compte pour un texte vide.
const t = (v: unknown): string => (typeof v === 'string' ? v : typeof v === 'number' && Number.isFinite(v) ? String(v) : '');
const liste = <T>(v: unknown): T[] => (Array.isArray(v) ? (v as T[]) : []);

const ETROITS = new Set([...' il.,;:!|\'’`Ij']);
const MI_ETROITS = new Set([...'frt()[]{}-/"«»']);

// Largeur d'un caractère de Roboto, en tailles de police (légèrement par excès).
function largeurCaractere(c: string): number {
  if (ETROITS.has(c)) return 0.27;
  if (MI_ETROITS.has(c)) return 0.37;
  if (c === 'm') return 0.88;
  if (c === 'w') return 0.77;
  if (c === 'M' || c === 'W' || c === '@' || c === '%') return 0.9;
  if (c >= '0' && c <= '9') return 0.57;
  if (c.toLowerCase() !== c) return 0.7;
  return 0.58;
}

function largeurTexte(texte: string, taille: number, gras: boolean): number {
  let l = 0;
  for (const c of texte) l += largeurCaractere(c);
  return l * taille * (gras ? 1.04 : 1) * MARGE_LARGEUR;
}

/** Nombre de lignes d'un texte coupé aux espaces dans `largeur` points (un mot trop long coupé entre caractères). */
export function lignesTexte(texte: string, taille: number, gras: boolean, largeur: number): number {
  const utile = Math.max(1, largeur);
  const espace = largeurTexte(' ', taille, gras);
  let total = 0;
  for (const paragraphe of texte.split('\n')) {
    let lignes = 1;
    let courante = 0;
    for (const mot of paragraphe.split(' ')) {
      if (mot === '') {
        courante += espace;
        continue;
      }
      const l = largeurTexte(mot, taille, gras);
      if (courante > 0 && courante + espace + l <= utile) {
        courante += espace + l;
        continue;
      }
      if (courante > 0) lignes += 1;
      const morceaux = Math.max(1, Math.ceil(l / utile));
      lignes += morceaux - 1;
      courante = l - (morceaux - 1) * utile;
    }
    total += lignes;
  }
  return total;
}

function hauteurTexte(texte: string, taille: number, gras: boolean, largeur: number): number {
  return lignesTexte(texte, taille, gras, largeur) * taille * INTERLIGNE;
}

const ESPACEMENTS: Readonly<Record<Densite, { h: number; v: number }>> = {
  compact: { h: 3.5, v: 3 },
  normal: { h: 5, v: 4.8 },
  confort: { h: 7.5, v: 7.2 },
};

function espaceVertical(a: AlignementEffectif | undefined): number {
  if (!a || typeof a !== 'object') return 0;
  const c = a.pad === 'confort' ? 4 : a.pad === 'compact' ? 1.5 : 2.5;
  if (a.v === 'top' || a.v === 'bottom') return 2 * c;
  return a.v === 'middle' && a.pad === 'confort' ? 2 * c : 0;
}

function largeursColonnes(d: DemandeDocumentA4, largeurUtile: number): number[] {
  const n = liste(d.entetes).length;
  const pct = liste<unknown>(d.largeursColonnes).map((v) => Number.parseFloat(t(v)));
  const somme = pct.reduce((s, v) => s + v, 0);
  if (pct.length === n && pct.every((v) => Number.isFinite(v) && v > 0) && somme >= 99 && somme <= 101) {
    return pct.map((v) => (largeurUtile * v) / somme);
  }
  return Array.from({ length: n }, () => largeurUtile / Math.max(1, n));
}

function lignesNonVides(texte: string): string[] {
  return texte.split('\n').filter((l) => l.trim() !== '');
}

// Hauteur de la bande, de l'en-tête, du double filet et du titre de la première page.
function hauteurDebut(d: DemandeDocumentA4, largeurUtile: number): number {
  const s: Partial<DemandeDocumentA4['structure']> = d.structure ?? {};
  const laterale = (largeurUtile - LARGEUR_LOGO - 2 * ECART_COLONNES) / 2;
  const gauche = [t(s.nomOrganisme), ...liste<unknown>(s.niveaux).map(t)].filter((l) => l.trim() !== '').join('\n');
  const droite = [
    ...lignesNonVides(t(s.mentionsDroite)),
    ...(t(d.reference) ? [`Réf. : ${t(d.reference)}`] : []),
    `Date : ${t(d.dateDocument)}`,
  ].join('\n');
  let entete = hauteurTexte(droite, 8.5, false, laterale);
  if (gauche !== '') entete = Math.max(entete, hauteurTexte(gauche, 9.5, true, laterale));
  if (s.afficherLogo === true && t(s.logoDataUrl)) entete = Math.max(entete, HAUTEUR_LOGO_MAX);
  return 15 + entete + 10 + 18.2 + hauteurTexte(t(d.titre).toUpperCase(), 13.5, true, largeurUtile) + 12;
}

function hauteurSignature(d: DemandeDocumentA4): number {
  if (d.signable !== true) return 0;
  const s: Partial<DemandeDocumentA4['structure']> = d.structure ?? {};
  const l = LARGEUR_SIGNATURE;
  let h = 22 + hauteurTexte(`Fait à ${t(s.villeSignature).trim() || '________'}, le ${t(d.dateDocument)}`, 8.5, false, l) + 5;
  h += hauteurTexte(t(s.signataireFonction).trim() || 'Le Responsable', 10, true, l) + 8;
  const images = (s.apposerSignature === true && t(s.signatureDataUrl)) || (s.apposerCachet === true && t(s.cachetDataUrl));
  h += images ? 2 + 72 + 6 + 7 * INTERLIGNE + 4 : 18 + 8 * INTERLIGNE + 32;
  const nom = [t(s.signataireTitre), t(s.signataireNom)].map((v) => v.trim()).filter(Boolean).join(' ');
  if (nom !== '') h += hauteurTexte(nom, 10, true, l);
  return h;
}

/**
 * Nombre de rangées du corps sur chaque page (au moins une page ; une page sans rangée
 * seulement pour un document sans rangée). La dernière page garde de quoi tenir les totaux, la
 * mention finale et la signature : ils ne partent jamais seuls sur une page.
 */
export function estimerRangeesParPage(d: DemandeDocumentA4): number[] {
  const g = GEOMETRIES_A4[d.orientation === 'landscape' ? 'landscape' : 'portrait'];
  const bas = g.hauteurPt - MARGE_BAS_PT;
  const entetes = liste<unknown>(d.entetes).map(t);
  const corps = liste<unknown>(d.lignes).map((l) => liste<unknown>(l).map(t));
  const n = entetes.length;
  if (n === 0 || corps.length === 0) return [corps.length];
  const taille = d.orientation === 'landscape' ? (n >= 8 ? 8 : 8.5) : n >= 6 ? 8.2 : 9;
  const e = ESPACEMENTS[d.densiteTableau === 'compact' || d.densiteTableau === 'confort' ? d.densiteTableau : 'normal'];
  const pad = { h: d.orientation === 'landscape' ? e.h : Math.max(3.5, e.h - 0.5), v: e.v };
  const largeurs = largeursColonnes(d, g.largeurUtilePt);
  const minimum = typeof d.hauteurMinRangeePt === 'number' && Number.isFinite(d.hauteurMinRangeePt) ? Math.max(0, d.hauteurMinRangeePt) : 0;
  const alignementsCellules = liste<unknown>(d.alignementsCellules).map((r) => liste<AlignementEffectif>(r));
  const rangee = (cellules: readonly string[], gras: boolean, alignements?: readonly AlignementEffectif[]) => {
    let h = 0;
    largeurs.forEach((l, i) => {
      h = Math.max(h, hauteurTexte(cellules[i] ?? '', taille, gras, l - 2 * pad.h) + espaceVertical(alignements?.[i]));
    });
    return Math.max(h + 2 * pad.v, gras ? 0 : minimum);
  };
  const entete = Math.min(rangee(entetes, true, liste<AlignementEffectif>(d.alignementsEntetes)), (bas - g.margePt) / 3);
  const totaux = liste<unknown>(d.ligneTotaux).map(t);
  const mention = t(d.mentionFinale).trim() === '' ? 0 : 10 + hauteurTexte(t(d.mentionFinale), 9.5, false, g.largeurUtilePt);
  const fin = (totaux.length > 0 ? rangee(totaux, true) : 0) + mention + hauteurSignature(d);

  const pages: number[] = [0];
  let y = g.margePt + hauteurDebut(d, g.largeurUtilePt) + entete;
  corps.forEach((cellules, k) => {
    const h = rangee(cellules, false, alignementsCellules[k]);
    const reserve = k === corps.length - 1 ? fin : 0;
    const courante = pages.length - 1;
    if (y + h + reserve > bas && (pages[courante] ?? 0) > 0) {
      pages.push(0);
      y = g.margePt + entete;
    }
    pages[pages.length - 1] = (pages[pages.length - 1] ?? 0) + 1;
    y += h;
  });
  return pages;
}

/** Découpage porté par la demande quand il couvre exactement ses rangées, sinon estimé. */
export function decoupageDocument(d: DemandeDocumentA4): number[] {
  const porte = d.rangeesParPage;
  const valide =
    Array.isArray(porte) &&
    porte.length > 0 &&
    porte.every((v) => Number.isInteger(v) && v > 0) &&
    porte.reduce((s, v) => s + v, 0) === liste(d.lignes).length;
  return valide ? [...porte] : estimerRangeesParPage(d);
}
