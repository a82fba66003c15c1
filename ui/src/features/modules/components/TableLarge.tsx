// Tableau de la liste sur écran large : case à cocher, les six colonnes du module avec leurs
// libellés complets (marque de tri), une ligne par fiche visible, colonne « Actions ». Les
// alignements et marges de chaque cellule viennent des réglages du module ; en mode alignement,
// un clic cible l'en-tête ou la cellule au lieu de trier.
//
// Le tableau est une grille ARIA (role table, row, cell) à colonnes fixes, ses lignes rangées en
// groupes que le navigateur ne met pas en page hors de l'écran : un tableau HTML de milliers de
// lignes se remet tout entier en page à chaque ligne ajoutée ou retirée.
import { memo, useMemo, type MouseEvent } from 'react';
import type { ChampModule, ConfigModule } from '@/shared/modules/types';
import { Icone } from '@/shared/icone/Icone';
import type { Fiche } from '@/shared/donnees/fiche';
import { estColonneMontant, texteCellule, texteStocke } from '@/features/modules/domain/colonne-montant';
import { estExemple } from '@/features/modules/domain/exemple';
import { estStockBas } from '@/shared/modules/alertes-fiches';
import { BadgeStockBas } from '@/features/modules/components/BadgeStockBas';
import { titreFiche } from '@/features/modules/domain/titre-fiche';
import type { SensTri } from '@/features/modules/domain/tri';
import { LIGNE_ENTETE, type AlignementEffectif } from '@/features/modules/preferences/reglages-alignement';
import { TexteMontant } from '@/features/modules/components/TexteMontant';
import {
  attributsEnteteTri,
  badgeStatut,
  CaseSelection,
  CaseToutSelectionner,
  classesRangee,
  attributsLigne,
  GrilleListe,
  largeurMinDepuisValeurs,
  largeurValeur,
  modeleColonnes,
  poidsColonne,
  type MesureColonne,
} from '@/features/modules/components/table-liste';
import { placesMaximales, placesMemorisees } from '@/features/modules/hooks/places-par-fiche';

export type AlignementDe = (idLigne: string, cle: string, type: string) => AlignementEffectif;

export interface CibleAlignement {
  idLigne: string;
  cle: string;
}

// Alignements par classes : une classe se pose bien plus vite qu'un objet de style par cellule.
function classesAlignement(a: AlignementEffectif): string {
  return `al-h-${a.h} al-v-${a.v} al-pad-${a.pad}`;
}

export interface Colonne {
  cle: string;
  champ: ChampModule | undefined;
  libelle: string;
  montant: boolean;
  // Montants, nombres, dates et le code de la fiche (première colonne) restent sur une ligne.
  insecable: boolean;
}

export function colonnesLarges(module: ConfigModule): Colonne[] {
  return module.colonnes.slice(0, 6).map((cle, i) => {
    const champ = module.champs.find((c) => c.cle === cle);
    const montant = estColonneMontant(champ);
    const insecable = i === 0 || montant || champ?.type === 'date' || champ?.type === 'entier' || champ?.type === 'calcule';
    return { cle, champ, libelle: champ?.libelle ?? cle, montant, insecable };
  });
}

function mesureColonne(c: Colonne): MesureColonne {
  return { libelle: c.libelle, insecable: c.insecable, statut: c.champ?.type === 'statut' };
}

// Place que demandent les valeurs d'une fiche dans chaque colonne du tableau large.
function calculPlaces(colonnes: readonly Colonne[], devise: string): (fiche: Fiche) => number[] {
  const mesures = colonnes.map(mesureColonne);
  // Par valeur distincte de chaque colonne (montants, dates, choix se répètent beaucoup), bornée.
  const parValeur = colonnes.map(() => new Map<unknown, number>());
  const place = (i: number, valeur: unknown, exemple: boolean) => {
    const c = colonnes[i] as Colonne;
    const memo = parValeur[i] as Map<unknown, number>;
    if (exemple || (valeur !== null && typeof valeur === 'object')) return largeurValeur(mesures[i] as MesureColonne, texteCellule(c.champ, valeur, devise), exemple);
    let l = memo.get(valeur);
    if (l === undefined) {
      l = largeurValeur(mesures[i] as MesureColonne, texteCellule(c.champ, valeur, devise), false);
      if (memo.size >= 20000) memo.clear();
      memo.set(valeur, l);
    }
    return l;
  };
  return (fiche: Fiche) => colonnes.map((c, i) => place(i, fiche[c.cle], i === 0 && estExemple(fiche)));
}

/** Places par fiche des colonnes larges du module, gardées par fiche (la même fonction pour les mêmes module et devise). */
export function placesLargesModule(colonnes: readonly Colonne[], devise: string, cleCache: string): (fiche: Fiche) => readonly number[] {
  return placesMemorisees(`large|${cleCache}|${devise}`, calculPlaces(colonnes, devise));
}

/** Largeurs minimales (rem) des colonnes, d'après les en-têtes et toutes les lignes visibles. */
export function largeursMinimales(colonnes: readonly Colonne[], lignes: readonly Fiche[], devise: string, cleCache?: string): number[] {
  const mesures = colonnes.map(mesureColonne);
  const places = cleCache === undefined ? calculPlaces(colonnes, devise) : placesLargesModule(colonnes, devise, cleCache);
  const max = placesMaximales(lignes, colonnes.length, places);
  return mesures.map((m, i) => largeurMinDepuisValeurs(m, [max[i] as number]));
}

export interface ActionsTableLarge {
  cocher(id: string): void;
  toutCocher(): void;
  cliqueEntete(cle: string): void;
  doubleCliqueEntete(cle: string): void;
  cliqueCellule(idLigne: string, cle: string): void;
  doubleCliqueCellule(idLigne: string, cle: string): void;
  ouvrir(fiche: Fiche): void;
  modifier(fiche: Fiche): void;
}

interface ProprietesLigne {
  rang: number;
  fiche: Fiche;
  colonnes: readonly Colonne[];
  selectionnee: boolean;
  devise: string;
  peutEcrire: boolean;
  alignement: AlignementDe;
  // Clé de la cellule ciblée dans cette ligne, sinon null.
  cleCiblee: string | null;
  actions: ActionsTableLarge;
  idModule: string;
}

function contenuCellule(colonne: Colonne, fiche: Fiche, devise: string) {
  const valeur = fiche[colonne.cle];
  const statut = badgeStatut(colonne.champ, valeur);
  if (statut) return statut.badge;
  const texte = texteCellule(colonne.champ, valeur, devise);
  return colonne.montant ? <TexteMontant texte={texte} /> : texte;
}

const LigneLarge = memo(function LigneLarge({
  rang,
  fiche,
  colonnes,
  selectionnee,
  devise,
  peutEcrire,
  alignement,
  cleCiblee,
  actions,
  idModule,
}: ProprietesLigne) {
  const id = texteStocke(fiche.id);
  const titre = titreFiche(fiche);
  return (
    <div role="row" {...attributsLigne(rang)} className={classesRangee(selectionnee)} aria-selected={selectionnee}>
      <CaseSelection selectionnee={selectionnee} titre={titre} surCocher={() => actions.cocher(id)} />
      {colonnes.map((c, i) => (
        <div
          role="cell"
          key={c.cle}
          className={`cellule-liste ${classesAlignement(alignement(id, c.cle, c.champ?.type ?? ''))}${c.insecable ? ' cellule-liste--insecable' : ''}${cleCiblee === c.cle ? ' cellule-liste--ciblee' : ''}`}
          onClick={(e: MouseEvent) => e.detail <= 1 && actions.cliqueCellule(id, c.cle)}
          onDoubleClick={() => actions.doubleCliqueCellule(id, c.cle)}
        >
          {i === 0 && estExemple(fiche) && <span className="badge-exemple">EXEMPLE</span>}
          {i === 0 && estStockBas(fiche) && <BadgeStockBas />}
          {contenuCellule(c, fiche, devise)}
        </div>
      ))}
      <div role="cell" className="col-actions">
        <button type="button" className="bouton bouton--petit bouton--secondaire" onClick={() => actions.ouvrir(fiche)}>
          Ouvrir
        </button>
        {peutEcrire && (
          <button
            type="button"
            className="bouton bouton--petit bouton--secondaire bouton--icone"
            data-testid={`modifier-ligne-${idModule}`}
            aria-label={`Modifier ${titre}`}
            title="Modifier"
            onClick={() => actions.modifier(fiche)}
          >
            <Icone nom="crayon" taille={16} />
          </button>
        )}
      </div>
    </div>
  );
});

export interface ProprietesTableLarge {
  module: ConfigModule;
  colonnes: readonly Colonne[];
  lignes: readonly Fiche[];
  // Toutes les fiches chargées (largeurs des colonnes) ; les lignes visibles à défaut.
  toutes?: readonly Fiche[] | undefined;
  selection: ReadonlySet<string>;
  toutCoche: boolean;
  devise: string;
  peutEcrire: boolean;
  triColonne: string;
  triSens: SensTri;
  modeAlignement: boolean;
  cible: CibleAlignement | null;
  alignement: AlignementDe;
  actions: ActionsTableLarge;
}

export function TableLarge(p: ProprietesTableLarge) {
  const { module, colonnes, actions } = p;
  const infobulle = p.modeAlignement ? 'Cliquer pour aligner cette colonne' : 'Cliquer pour trier (double-clic pour aligner)';
  // Sur toutes les fiches chargées : une frappe dans la recherche ne reparcourt pas la table, et
  // les colonnes ne sautent pas pendant la saisie.
  const toutes = p.toutes ?? p.lignes;
  const minimums = useMemo(() => largeursMinimales(colonnes, toutes, p.devise, module.id), [colonnes, toutes, p.devise, module.id]);
  const fin = p.peutEcrire ? '136px' : '96px';
  const modele = useMemo(
    () =>
      modeleColonnes(
        '44px',
        colonnes.map((c, i) => poidsColonne(c.champ?.type, i === 0, c.montant)),
        fin,
        minimums,
      ),
    [colonnes, fin, minimums],
  );
  // Cases fixes, colonnes de données et les deux bordures du tableau.
  const largeurMin = `calc(46px + ${fin} + ${Math.ceil(minimums.reduce((a, b) => a + b, 0) * 100) / 100}rem)`;
  const entete = (
    <>
      <CaseToutSelectionner coche={p.toutCoche} surBasculer={actions.toutCocher} />
      {colonnes.map((c) => {
        const trie = p.triColonne === c.cle;
        const ciblee = p.cible?.idLigne === LIGNE_ENTETE && p.cible.cle === c.cle;
        return (
          <div
            key={c.cle}
            {...attributsEnteteTri(trie, p.triSens, () => actions.cliqueEntete(c.cle))}
            title={infobulle}
            className={`entete-colonne ${classesAlignement(p.alignement(LIGNE_ENTETE, c.cle, c.champ?.type ?? ''))}${ciblee ? ' entete-colonne--ciblee' : ''}`}
            onClick={(e: MouseEvent) => e.detail <= 1 && actions.cliqueEntete(c.cle)}
            onDoubleClick={() => actions.doubleCliqueEntete(c.cle)}
          >
            {c.libelle}
            {trie && <span className="marque-tri">{p.triSens === 'asc' ? ' [A-Z]' : ' [Z-A]'}</span>}
          </div>
        );
      })}
      <div role="columnheader" className="col-actions">
        Actions
      </div>
    </>
  );
  return (
    <div className="table-defilement">
      <GrilleListe
        libelle={module.nom}
        idModule={module.id}
        className={p.modeAlignement ? 'table-liste table-liste--alignement' : 'table-liste'}
        modele={modele}
        largeurMin={largeurMin}
        entete={entete}
        lignes={p.lignes}
        ligne={(fiche, id, rang) => (
          <LigneLarge
            key={id}
            rang={rang}
            fiche={fiche}
            colonnes={colonnes}
            selectionnee={p.selection.has(id)}
            devise={p.devise}
            peutEcrire={p.peutEcrire}
            alignement={p.alignement}
            cleCiblee={p.cible && p.cible.idLigne === id ? p.cible.cle : null}
            actions={actions}
            idModule={module.id}
          />
        )}
      />
    </div>
  );
}
