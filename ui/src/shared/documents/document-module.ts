// Demande de document d'un module : la fiche d'un enregistrement (portrait : une paire
// libellé / valeur par rangée ; paysage : deux moitiés côte à côte) ou la liste de plusieurs
// enregistrements avec sa ligne des totaux. Fonction pure : l'horloge et les réglages
// d'alignement sont donnés par l'appelant.
import type { Structure } from '@/shared/comptes/compte';
import type {
  AlignementEffectif,
  DemandeDocumentA4,
  Densite,
  Orientation,
  SorteDocumentModule,
} from '@/shared/documents/demande-document';
import { GEOMETRIES_A4 } from '@/shared/documents/geometrie-a4';
import { structureDocument } from '@/shared/documents/structure-document';
import { sommeArretee } from '@/shared/documents/somme-arretee';
import { phraseArrete } from '@/shared/documents/somme-en-lettres';
import type { Fiche } from '@/shared/donnees/fiche';
import { formaterDateJJMMAAAA } from '@/shared/modules/generateurs';
import { deviseOuDefaut, estColonneCumulable, estColonneMontant, formaterMontant } from '@/shared/modules/montant';
import { versNombre } from '@/shared/modules/nombre';
import { texteStocke } from '@/shared/modules/texte-valeur';
import type { ChampModule, ConfigModule } from '@/shared/modules/types';

/** Identifiant de rangée de la ligne des en-têtes dans les réglages d'alignement. */
export const LIGNE_ENTETE_DOCUMENT = '__header__';

/** Réglages d'alignement du module, tels que l'écran de module les tient. */
export interface ReglagesDocument {
  densiteGlobale: Densite;
  alignementEffectif(idLigne: string, cleChamp: string, type: string): AlignementEffectif;
}

export interface ParametresDocumentModule {
  module: ConfigModule;
  fiches: readonly Fiche[];
  titre: string;
  orientation: Orientation;
  sorte: SorteDocumentModule;
  // Vrai à défaut.
  signable?: boolean;
  structure: Structure;
  maintenant: Date;
  alignement: ReglagesDocument;
}

/** Date locale du jour en JJ/MM/AAAA. */
export function dateDocumentDuJour(maintenant: Date): string {
  return formaterDateJJMMAAAA(maintenant.getFullYear(), maintenant.getMonth() + 1, maintenant.getDate());
}

const absent = (v: unknown) => v === undefined || v === null;

function valeur(fiche: Fiche, cle: string): unknown {
  return Object.hasOwn(fiche, cle) ? fiche[cle] : undefined;
}

/**
 * Référence d'une fiche : sa valeur de la première colonne de liste du module (un texte vide
 * reste vide : pas de ligne « Réf. »), ou les 8 premiers caractères de son `id` quand cette
 * valeur est absente.
 */
export function referenceFiche(module: Pick<ConfigModule, 'colonnes'>, fiche: Fiche): string {
  const premiere = module.colonnes[0];
  const v = premiere === undefined ? undefined : valeur(fiche, premiere);
  return absent(v) ? texteStocke(valeur(fiche, 'id')).slice(0, 8) : texteStocke(v);
}

function trouverChamp(module: ConfigModule, cle: string): ChampModule | undefined {
  return module.champs.find((c) => c.cle === cle);
}

// Valeur d'une paire de la fiche : montant formaté (absent = 0), sinon texte rogné ou « — ».
function valeurFiche(champ: ChampModule, v: unknown, devise: string): string {
  if (estColonneMontant(champ)) return formaterMontant(v, devise);
  const t = texteStocke(v).trim();
  return t === '' ? '—' : t;
}

// Commande et reçu de caisse finissent par la somme arrêtée en toutes lettres.
function mentionSomme(module: ConfigModule, fiche: Fiche, devise: string): { mentionFinale?: string } {
  const somme = sommeArretee(module, fiche);
  return somme === null ? {} : { mentionFinale: phraseArrete(somme, devise) };
}

function demandeFiche(p: ParametresDocumentModule, fiche: Fiche): DemandeDocumentA4 {
  const devise = deviseOuDefaut(p.structure.devise);
  const paires = p.module.champs.map((c) => [c.libelle, valeurFiche(c, valeur(fiche, c.cle), devise)] as const);
  const commun = {
    titre: p.module.objetCentral,
    reference: referenceFiche(p.module, fiche),
    dateDocument: dateDocumentDuJour(p.maintenant),
    structure: structureDocument(p.structure),
    signable: p.signable ?? true,
    orientation: p.orientation,
    ...mentionSomme(p.module, fiche, devise),
  };
  if (p.orientation === 'portrait') {
    return {
      ...commun,
      entetes: ['Rubrique', 'Information enregistrée'],
      lignes: paires.map(([l, v]) => [l, v]),
      alignements: ['left', 'left'],
      largeursColonnes: ['34%', '66%'],
    };
  }
  const moitie = Math.ceil(paires.length / 2);
  const lignes: string[][] = [];
  for (let i = 0; i < moitie; i++) {
    const gauche = paires[i];
    const droite = paires[i + moitie];
    lignes.push([gauche?.[0] ?? '', gauche?.[1] ?? '', droite?.[0] ?? '', droite?.[1] ?? '']);
  }
  return {
    ...commun,
    entetes: ['Rubrique', 'Information', 'Rubrique', 'Information'],
    lignes,
    alignements: ['left', 'left', 'left', 'left'],
    largeursColonnes: ['19%', '31%', '19%', '31%'],
  };
}

/**
 * Colonnes d'une liste : celles de la liste du module ; en paysage, les autres champs dans
 * l'ordre des champs (sauf « textarea ») jusqu'au maximum ; coupées au maximum de l'orientation.
 */
export function colonnesListe(module: ConfigModule, orientation: Orientation): string[] {
  const max = GEOMETRIES_A4[orientation].maxColonnes;
  const colonnes = [...module.colonnes];
  if (orientation === 'landscape') {
    for (const champ of module.champs) {
      if (colonnes.length >= max) break;
      if (champ.type === 'textarea' || colonnes.includes(champ.cle)) continue;
      colonnes.push(champ.cle);
    }
  }
  return colonnes.slice(0, max);
}

function demandeListe(p: ParametresDocumentModule): DemandeDocumentA4 {
  const devise = deviseOuDefaut(p.structure.devise);
  const cles = colonnesListe(p.module, p.orientation);
  const champs = cles.map((cle) => trouverChamp(p.module, cle));
  const montants = champs.map((c) => estColonneMontant(c));
  const type = (i: number) => champs[i]?.type ?? '';

  const alignementsEntetes = cles.map((cle, i) => p.alignement.alignementEffectif(LIGNE_ENTETE_DOCUMENT, cle, type(i)));
  const lignes = p.fiches.map((f) =>
    cles.map((cle, i) => (montants[i] ? formaterMontant(valeur(f, cle), devise) : texteStocke(valeur(f, cle)))),
  );
  const alignementsCellules = p.fiches.map((f) => {
    const id = texteStocke(valeur(f, 'id'));
    return cles.map((cle, i) => p.alignement.alignementEffectif(id, cle, type(i)));
  });

  const demande: DemandeDocumentA4 = {
    titre: p.titre,
    dateDocument: dateDocumentDuJour(p.maintenant),
    structure: structureDocument(p.structure),
    entetes: cles.map((cle, i) => champs[i]?.libelle ?? cle),
    lignes,
    alignements: alignementsEntetes.map((a) => a.h),
    alignementsEntetes,
    alignementsCellules,
    densiteTableau: p.alignement.densiteGlobale,
    signable: p.signable ?? true,
    orientation: p.orientation,
  };

  const k = p.fiches.length;
  const cumulables = champs.map((c) => estColonneCumulable(c));
  if (k >= 2 && cumulables.some(Boolean)) {
    // La première cellule porte le libellé, même si sa colonne est un montant.
    const totaux = cles.map((cle, i) => {
      if (i === 0) return `TOTAL (${k})`;
      if (!cumulables[i]) return '';
      const somme = p.fiches.reduce((s, f) => s + versNombre(valeur(f, cle)), 0);
      return formaterMontant(somme, devise);
    });
    const solde = soldeCaisse(p.module, p.fiches);
    if (solde !== null) placerSolde(totaux, cumulables, `Solde : ${formaterMontant(solde, devise)}`);
    demande.ligneTotaux = totaux;
  }
  if (k === 1) {
    const seule = p.fiches[0];
    if (seule) demande.reference = referenceFiche(p.module, seule);
  }
  return demande;
}

const CLE_ENTREE = 'montant_entree';
const CLE_SORTIE = 'montant_sortie';

/**
 * Solde d'un livre de caisse (entrées − sorties des fiches, que les deux colonnes soient
 * imprimées ou non), ou null pour un module qui n'a pas ces deux champs.
 */
export function soldeCaisse(module: ConfigModule, fiches: readonly Fiche[]): number | null {
  if (!trouverChamp(module, CLE_ENTREE) || !trouverChamp(module, CLE_SORTIE)) return null;
  return fiches.reduce((s, f) => s + versNombre(valeur(f, CLE_ENTREE)) - versNombre(valeur(f, CLE_SORTIE)), 0);
}

// Le solde va dans la cellule vide la plus proche avant le premier total, sinon à la suite
// du libellé « TOTAL (k) ».
function placerSolde(totaux: string[], cumulables: readonly boolean[], texte: string): void {
  const premier = cumulables.findIndex((c, i) => c && i > 0);
  for (let i = (premier < 0 ? totaux.length : premier) - 1; i > 0; i--) {
    if (totaux[i] === '') {
      totaux[i] = texte;
      return;
    }
  }
  totaux[0] = `${totaux[0] ?? ''} · ${texte}`;
}

/** La fiche quand la sorte est « fiche » avec exactement un enregistrement, sinon la liste. */
export function documentModule(p: ParametresDocumentModule): DemandeDocumentA4 {
  const seule = p.fiches[0];
  if (p.sorte === 'fiche' && p.fiches.length === 1 && seule) return demandeFiche(p, seule);
  return demandeListe(p);
}
