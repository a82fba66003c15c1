// Tableau de la liste sur téléphone : case à cocher, trois colonnes à en-têtes courts (marque
// de tri ▲ ▼), bouton « ⋮ » des actions de la ligne, ligne des totaux. Un toucher sur une
// cellule de données ouvre la fiche.
import { memo } from 'react';
import type { ConfigModule } from '@/shared/modules/types';
import type { Fiche } from '@/features/modules/api/acces-fiches';
import type { ColonneTelephone } from '@/features/modules/domain/colonnes-telephone';
import { texteStocke } from '@/features/modules/domain/colonne-montant';
import { estExemple } from '@/features/modules/domain/exemple';
import { formaterMontant } from '@/features/modules/domain/nombres';
import { titreFiche } from '@/features/modules/domain/titre-fiche';
import type { TotauxTelephone } from '@/features/modules/domain/totaux-telephone';
import type { SensTri } from '@/features/modules/domain/tri';
import { BadgeStatut } from '@/features/modules/components/BadgeStatut';

export interface ActionsTableTelephone {
  cocher(id: string): void;
  toutCocher(): void;
  trier(cle: string): void;
  ouvrir(fiche: Fiche): void;
  actionsLigne(fiche: Fiche): void;
}

function contenu(colonne: ColonneTelephone, fiche: Fiche, devise: string) {
  const valeur = fiche[colonne.cle];
  if (colonne.champ?.type === 'statut') {
    const texte = texteStocke(valeur);
    return texte === '' ? null : <BadgeStatut statut={texte} />;
  }
  return colonne.estArgent ? formaterMontant(valeur, devise) : texteStocke(valeur);
}

// Montants, nombres et dates restent sur une ligne ; le texte et les badges se replient.
function insecable(c: ColonneTelephone): boolean {
  return c.estArgent || c.champ?.type === 'entier' || c.champ?.type === 'date';
}

interface ProprietesLigne {
  fiche: Fiche;
  colonnes: readonly ColonneTelephone[];
  selectionnee: boolean;
  devise: string;
  actions: ActionsTableTelephone;
  idModule: string;
}

const LigneTelephone = memo(function LigneTelephone({ fiche, colonnes, selectionnee, devise, actions, idModule }: ProprietesLigne) {
  const id = texteStocke(fiche.id);
  const titre = titreFiche(fiche);
  return (
    <tr className={selectionnee ? 'ligne-liste ligne-liste--selectionnee' : 'ligne-liste'}>
      <td className="col-case">
        <input type="checkbox" checked={selectionnee} aria-label={`Sélectionner ${titre}`} onChange={() => actions.cocher(id)} />
      </td>
      {colonnes.map((c, i) => (
        <td key={c.cle} className={`cellule-liste cellule-tel alignement-${c.alignement}${insecable(c) ? ' cellule-tel--insecable' : ''}`} onClick={() => actions.ouvrir(fiche)}>
          {i === 0 && estExemple(fiche) && <span className="badge-exemple">EX</span>}
          {contenu(c, fiche, devise)}
        </td>
      ))}
      <td className="col-menu">
        <button
          type="button"
          className="bouton-menu-ligne"
          data-testid={`btn-actions-ligne-${idModule}`}
          aria-label={`Actions pour ${titre}`}
          onClick={() => actions.actionsLigne(fiche)}
        >
          ⋮
        </button>
      </td>
    </tr>
  );
});

export interface ProprietesTableTelephone {
  module: ConfigModule;
  colonnes: readonly ColonneTelephone[];
  lignes: readonly Fiche[];
  limite: number;
  selection: ReadonlySet<string>;
  toutCoche: boolean;
  devise: string;
  triColonne: string;
  triSens: SensTri;
  totaux: TotauxTelephone | null;
  actions: ActionsTableTelephone;
}

export function TableTelephone(p: ProprietesTableTelephone) {
  const { module, colonnes, actions } = p;
  const rendues = p.limite < p.lignes.length ? p.lignes.slice(0, p.limite) : p.lignes;
  return (
    <div className="table-defilement">
      <table className="table-liste table-telephone" data-testid={`liste-${module.id}`}>
        <thead>
          <tr>
            <th className="col-case">
              <input type="checkbox" aria-label="Tout sélectionner" checked={p.toutCoche} onChange={actions.toutCocher} />
            </th>
            {colonnes.map((c) => {
              const trie = p.triColonne === c.cle;
              return (
                <th
                  key={c.cle}
                  scope="col"
                  className={`entete-colonne alignement-${c.alignement}`}
                  title={c.champ?.libelle ?? c.cle}
                  aria-sort={trie ? (p.triSens === 'asc' ? 'ascending' : 'descending') : undefined}
                  tabIndex={0}
                  onClick={() => actions.trier(c.cle)}
                  onKeyDown={(e) => {
                    if (e.key !== 'Enter' && e.key !== ' ') return;
                    e.preventDefault();
                    actions.trier(c.cle);
                  }}
                >
                  {c.entete}
                  {trie ? (p.triSens === 'asc' ? ' ▲' : ' ▼') : ''}
                </th>
              );
            })}
            <th className="col-menu" scope="col">
              ⋮
            </th>
          </tr>
        </thead>
        <tbody>
          {rendues.map((fiche) => {
            const id = texteStocke(fiche.id);
            return (
              <LigneTelephone
                key={id}
                fiche={fiche}
                colonnes={colonnes}
                selectionnee={p.selection.has(id)}
                devise={p.devise}
                actions={actions}
                idModule={module.id}
              />
            );
          })}
        </tbody>
        {p.totaux && (
          <tfoot>
            <tr className="ligne-totaux" data-testid={`ligne-totaux-${module.id}`}>
              <td className="col-case" />
              {colonnes.map((c, i) => (
                <td key={c.cle} className={`cellule-tel alignement-${c.alignement}${insecable(c) ? ' cellule-tel--insecable' : ''}`}>
                  {i === 0 ? p.totaux?.libelle : (p.totaux?.montants[c.cle] ?? '')}
                </td>
              ))}
              <td className="col-menu" />
            </tr>
          </tfoot>
        )}
      </table>
    </div>
  );
}
