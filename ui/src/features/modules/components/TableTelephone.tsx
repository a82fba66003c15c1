// Tableau de la liste sur téléphone : case à cocher, trois colonnes à en-têtes courts (marque
// de tri ▲ ▼), bouton « ⋮ » des actions de la ligne, ligne des totaux. Un toucher sur une
// cellule de données ouvre la fiche. Même grille ARIA par groupes que le tableau large.
import { memo, useMemo } from 'react';
import { creerMesureur, type MesureurTexte } from '@/shared/affichage/mesure-texte';
import type { ConfigModule } from '@/shared/modules/types';
import type { Fiche } from '@/shared/donnees/fiche';
import type { ColonneTelephone } from '@/features/modules/domain/colonnes-telephone';
import { texteStocke } from '@/features/modules/domain/colonne-montant';
import { estExemple } from '@/features/modules/domain/exemple';
import { estStockBas } from '@/shared/modules/alertes-fiches';
import { BadgeStockBas } from '@/features/modules/components/BadgeStockBas';
import { colonneInsecable, etenduesTotaux, largeursTelephoneDepuisPlaces, placeTelephone } from '@/features/modules/domain/largeurs-telephone';
import { placesMaximales, placesMemorisees } from '@/features/modules/hooks/places-par-fiche';
import { formaterMontant } from '@/features/modules/domain/nombres';
import { titreFiche } from '@/features/modules/domain/titre-fiche';
import type { TotauxTelephone } from '@/features/modules/domain/totaux-telephone';
import type { SensTri } from '@/features/modules/domain/tri';
import { TexteMontant } from '@/features/modules/components/TexteMontant';
import {
  attributsEnteteTri,
  badgeStatut,
  CaseSelection,
  CaseToutSelectionner,
  classesRangee,
  attributsLigne,
  GrilleListe,
  largeurTexteEm,
  modeleColonnes,
  poidsColonne,
} from '@/features/modules/components/table-liste';

export interface ActionsTableTelephone {
  cocher(id: string): void;
  toutCocher(): void;
  trier(cle: string): void;
  ouvrir(fiche: Fiche): void;
  actionsLigne(fiche: Fiche): void;
}

function contenu(colonne: ColonneTelephone, fiche: Fiche, devise: string) {
  const valeur = fiche[colonne.cle];
  const statut = badgeStatut(colonne.champ, valeur);
  if (statut) return statut.badge;
  return colonne.estArgent ? <TexteMontant texte={formaterMontant(valeur, devise)} /> : texteStocke(valeur);
}

// Codes, nombres, dates et montants restent sur une ligne ; le texte et les badges se replient.
function classesCellule(c: ColonneTelephone, rang: number): string {
  return `cellule-liste cellule-tel alignement-${c.alignement}${colonneInsecable(c, rang) ? ' cellule-tel--insecable' : ''}`;
}

// Sans mesure exacte (environnement d'essai), estimation par excès d'après les glyphes.
const mesureEstimee: MesureurTexte = (texte, police) => largeurTexteEm(texte) * police.tailleRem * 16 * (police.graisse >= 600 ? 1.1 : 1);

// Case à cocher et menu « ⋮ » (module.css) ; le tableau du téléphone n'a pas de bordure de côté.
const CASE_PX = 30;
const MENU_PX = 36;

interface ProprietesLigne {
  rang: number;
  fiche: Fiche;
  colonnes: readonly ColonneTelephone[];
  selectionnee: boolean;
  devise: string;
  actions: ActionsTableTelephone;
  idModule: string;
}

const LigneTelephone = memo(function LigneTelephone({ rang, fiche, colonnes, selectionnee, devise, actions, idModule }: ProprietesLigne) {
  const id = texteStocke(fiche.id);
  const titre = titreFiche(fiche);
  return (
    <div role="row" {...attributsLigne(rang)} className={classesRangee(selectionnee)} aria-selected={selectionnee}>
      <CaseSelection selectionnee={selectionnee} titre={titre} surCocher={() => actions.cocher(id)} />
      {colonnes.map((c, i) => (
        <div role="cell" key={c.cle} className={classesCellule(c, i)} onClick={() => actions.ouvrir(fiche)}>
          {i === 0 && estExemple(fiche) && <span className="badge-exemple">EX</span>}
          {i === 0 && estStockBas(fiche) && <BadgeStockBas />}
          {contenu(c, fiche, devise)}
        </div>
      ))}
      <div role="cell" className="col-menu">
        <button
          type="button"
          className="bouton-menu-ligne"
          data-testid={`btn-actions-ligne-${idModule}`}
          aria-label={`Actions pour ${titre}`}
          onClick={() => actions.actionsLigne(fiche)}
        >
          ⋮
        </button>
      </div>
    </div>
  );
});

export interface ProprietesTableTelephone {
  module: ConfigModule;
  colonnes: readonly ColonneTelephone[];
  lignes: readonly Fiche[];
  // Toutes les fiches chargées (largeurs des colonnes) ; les lignes visibles à défaut.
  toutes?: readonly Fiche[] | undefined;
  selection: ReadonlySet<string>;
  toutCoche: boolean;
  devise: string;
  triColonne: string;
  triSens: SensTri;
  totaux: TotauxTelephone | null;
  actions: ActionsTableTelephone;
}

/** Mesureur des colonnes du téléphone : la police de la page, une estimation sans elle. */
export function mesureurTelephone(): MesureurTexte {
  return creerMesureur() ?? mesureEstimee;
}

/** Places par fiche des colonnes du téléphone, gardées par fiche (une fonction par module, devise et mesureur). */
export function placesTelephoneModule(
  module: ConfigModule,
  colonnes: readonly ColonneTelephone[],
  devise: string,
  mesurer: MesureurTexte,
): (fiche: Fiche) => readonly number[] {
  // Une mesure par valeur distincte de chaque colonne (dates, montants, statuts se répètent), bornée :
  // mesurer un texte sur le canevas coûte bien plus que le retrouver.
  const parValeur = colonnes.map(() => new Map<unknown, number>());
  const place = (rang: number, valeur: unknown) => {
    const c = colonnes[rang] as ColonneTelephone;
    if (valeur !== null && typeof valeur === 'object') return placeTelephone(c, rang, valeur, devise, mesurer);
    const memo = parValeur[rang] as Map<unknown, number>;
    let l = memo.get(valeur);
    if (l === undefined) {
      l = placeTelephone(c, rang, valeur, devise, mesurer);
      if (memo.size >= 20000) memo.clear();
      memo.set(valeur, l);
    }
    return l;
  };
  return placesMemorisees(`telephone|${module.id}|${devise}|${mesurer === mesureEstimee ? 'estimee' : 'police'}`, (f) =>
    colonnes.map((c, rang) => place(rang, f[c.cle])),
  );
}

export function TableTelephone(p: ProprietesTableTelephone) {
  const { module, colonnes, actions } = p;
  // Mesurées sur toutes les fiches chargées, pas seulement les visibles : une frappe dans la
  // recherche ne reparcourt pas la table, et les colonnes ne sautent pas pendant la saisie.
  const toutes = p.toutes ?? p.lignes;
  const mesurer = useMemo(mesureurTelephone, []);
  const placesMax = useMemo(() => {
    return placesMaximales(toutes, colonnes.length, placesTelephoneModule(module, colonnes, p.devise, mesurer));
  }, [colonnes, toutes, p.devise, module.id, mesurer]);
  const minimums = useMemo(() => largeursTelephoneDepuisPlaces(colonnes, placesMax, p.totaux, mesurer), [colonnes, placesMax, p.totaux, mesurer]);
  const modele = useMemo(
    () =>
      modeleColonnes(
        `${CASE_PX}px`,
        colonnes.map((c, i) => (c.estArgent ? 1.3 : poidsColonne(c.champ?.type, i === 0, false))),
        `${MENU_PX}px`,
        minimums,
        'px',
      ),
    [colonnes, minimums],
  );
  const largeurMin = `${CASE_PX + MENU_PX + minimums.reduce((a, b) => a + b, 0)}px`;
  const entete = (
    <>
      <CaseToutSelectionner coche={p.toutCoche} surBasculer={actions.toutCocher} />
      {colonnes.map((c) => {
        const trie = p.triColonne === c.cle;
        return (
          <div
            key={c.cle}
            {...attributsEnteteTri(trie, p.triSens, () => actions.trier(c.cle))}
            className={`entete-colonne alignement-${c.alignement}`}
            title={c.champ?.libelle ?? c.cle}
            onClick={() => actions.trier(c.cle)}
          >
            {c.entete}
            {trie && <span className="marque-tri">{p.triSens === 'asc' ? ' ▲' : ' ▼'}</span>}
          </div>
        );
      })}
      <div role="columnheader" className="col-menu">
        ⋮
      </div>
    </>
  );
  const etendues = useMemo(() => etenduesTotaux(colonnes, p.totaux), [colonnes, p.totaux]);
  const pied = p.totaux && (
    <div role="rowgroup" className="table-liste__pied">
      <div role="row" className="rangee-liste ligne-totaux" data-testid={`ligne-totaux-${module.id}`}>
        <div role="cell" className="col-case" />
        {colonnes.map((c, i) => {
          const etendue = etendues[i] ?? 1;
          if (etendue === 0) return null;
          return (
            <div
              role="cell"
              key={c.cle}
              className={classesCellule(c, i)}
              {...(etendue > 1 ? { 'aria-colspan': etendue, style: { gridColumn: `span ${etendue}` } } : {})}
            >
              {i === 0 ? p.totaux?.libelle : c.estArgent ? <TexteMontant texte={p.totaux?.montants[c.cle] ?? ''} /> : ''}
            </div>
          );
        })}
        <div role="cell" className="col-menu" />
      </div>
    </div>
  );
  // Quand même les largeurs minimales ne tiennent pas (police large, montants énormes), le
  // tableau défile de côté plutôt que de couper un code ou un montant.
  return (
    <div className="table-defilement table-defilement--telephone">
    <GrilleListe
      libelle={module.nom}
      idModule={module.id}
      className="table-liste table-telephone"
      modele={modele}
      largeurMin={largeurMin}
      entete={entete}
      lignes={p.lignes}
      ligne={(fiche, id, rang) => (
        <LigneTelephone
          key={id}
          rang={rang}
          fiche={fiche}
          colonnes={colonnes}
          selectionnee={p.selection.has(id)}
          devise={p.devise}
          actions={actions}
          idModule={module.id}
        />
      )}
      pied={pied}
    />
    </div>
  );
}
