// Tableau de la liste sur écran large : case à cocher, les six colonnes du module avec leurs
// libellés complets (marque de tri), une ligne par fiche visible, colonne « Actions ». Les
// alignements et marges de chaque cellule viennent des réglages du module ; en mode alignement,
// un clic cible l'en-tête ou la cellule au lieu de trier.
import { memo, type CSSProperties, type MouseEvent } from 'react';
import type { ChampModule, ConfigModule } from '@/shared/modules/types';
import type { Fiche } from '@/features/modules/api/acces-fiches';
import { estColonneMontant, texteCellule, texteStocke } from '@/features/modules/domain/colonne-montant';
import { estExemple } from '@/features/modules/domain/exemple';
import { titreFiche } from '@/features/modules/domain/titre-fiche';
import type { SensTri } from '@/features/modules/domain/tri';
import { LIGNE_ENTETE, MARGES_CELLULE, type AlignementEffectif } from '@/features/modules/preferences/reglages-alignement';
import { BadgeStatut } from '@/features/modules/components/BadgeStatut';
import { Icone } from '@/shared/icone/Icone';

export type AlignementDe = (idLigne: string, cle: string, type: string) => AlignementEffectif;

export interface CibleAlignement {
  idLigne: string;
  cle: string;
}

function styleCellule(a: AlignementEffectif): CSSProperties {
  return { textAlign: a.h, verticalAlign: a.v, padding: MARGES_CELLULE[a.pad] };
}

export interface Colonne {
  cle: string;
  champ: ChampModule | undefined;
  libelle: string;
  montant: boolean;
  // Montants, nombres et dates restent sur une ligne.
  insecable: boolean;
}

export function colonnesLarges(module: ConfigModule): Colonne[] {
  return module.colonnes.slice(0, 6).map((cle) => {
    const champ = module.champs.find((c) => c.cle === cle);
    const montant = estColonneMontant(champ);
    const insecable = montant || champ?.type === 'date' || champ?.type === 'entier' || champ?.type === 'calcule';
    return { cle, champ, libelle: champ?.libelle ?? cle, montant, insecable };
  });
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
  if (colonne.champ?.type === 'statut') {
    const texte = texteStocke(valeur);
    return texte === '' ? null : <BadgeStatut statut={texte} />;
  }
  return texteCellule(colonne.champ, valeur, devise);
}

const LigneLarge = memo(function LigneLarge({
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
    <tr className={selectionnee ? 'ligne-liste ligne-liste--selectionnee' : 'ligne-liste'}>
      <td className="col-case">
        <input type="checkbox" checked={selectionnee} aria-label={`Sélectionner ${titre}`} onChange={() => actions.cocher(id)} />
      </td>
      {colonnes.map((c, i) => (
        <td
          key={c.cle}
          className={`cellule-liste${c.insecable || i === 0 ? ' cellule-liste--insecable' : ''}${cleCiblee === c.cle ? ' cellule-liste--ciblee' : ''}`}
          style={styleCellule(alignement(id, c.cle, c.champ?.type ?? ''))}
          onClick={(e: MouseEvent) => e.detail <= 1 && actions.cliqueCellule(id, c.cle)}
          onDoubleClick={() => actions.doubleCliqueCellule(id, c.cle)}
        >
          {i === 0 && estExemple(fiche) && <span className="badge-exemple">EXEMPLE</span>}
          {contenuCellule(c, fiche, devise)}
        </td>
      ))}
      <td className="col-actions">
        <button type="button" className="bouton bouton--petit" onClick={() => actions.ouvrir(fiche)}>
          Ouvrir
        </button>
        {peutEcrire && (
          <button
            type="button"
            className="bouton bouton--petit bouton--icone"
            data-testid={`modifier-ligne-${idModule}`}
            aria-label={`Modifier ${titre}`}
            title="Modifier"
            onClick={() => actions.modifier(fiche)}
          >
            <Icone nom="crayon" taille={16} />
          </button>
        )}
      </td>
    </tr>
  );
});

export interface ProprietesTableLarge {
  module: ConfigModule;
  colonnes: readonly Colonne[];
  lignes: readonly Fiche[];
  // Nombre de lignes déjà dessinées (rendu par tranches).
  limite: number;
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
  const rendues = p.limite < p.lignes.length ? p.lignes.slice(0, p.limite) : p.lignes;
  return (
    <div className="table-defilement">
      <table className={p.modeAlignement ? 'table-liste table-liste--alignement' : 'table-liste'} data-testid={`liste-${module.id}`}>
        <thead>
          <tr>
            <th className="col-case">
              <input type="checkbox" aria-label="Tout sélectionner" checked={p.toutCoche} onChange={actions.toutCocher} />
            </th>
            {colonnes.map((c) => {
              const trie = p.triColonne === c.cle;
              const ciblee = p.cible?.idLigne === LIGNE_ENTETE && p.cible.cle === c.cle;
              return (
                <th
                  key={c.cle}
                  scope="col"
                  title={infobulle}
                  className={ciblee ? 'entete-colonne entete-colonne--ciblee' : 'entete-colonne'}
                  style={styleCellule(p.alignement(LIGNE_ENTETE, c.cle, c.champ?.type ?? ''))}
                  aria-sort={trie ? (p.triSens === 'asc' ? 'ascending' : 'descending') : undefined}
                  tabIndex={0}
                  onClick={(e: MouseEvent) => e.detail <= 1 && actions.cliqueEntete(c.cle)}
                  onDoubleClick={() => actions.doubleCliqueEntete(c.cle)}
                  onKeyDown={(e) => {
                    if (e.key !== 'Enter' && e.key !== ' ') return;
                    e.preventDefault();
                    actions.cliqueEntete(c.cle);
                  }}
                >
                  {c.libelle}
                  {trie ? (p.triSens === 'asc' ? ' [A-Z]' : ' [Z-A]') : ''}
                </th>
              );
            })}
            <th className="col-actions" scope="col">
              Actions
            </th>
          </tr>
        </thead>
        <tbody>
          {rendues.map((fiche) => {
            const id = texteStocke(fiche.id);
            return (
              <LigneLarge
                key={id}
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
            );
          })}
        </tbody>
      </table>
    </div>
  );
}
