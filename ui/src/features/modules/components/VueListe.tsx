// Vue liste d'un module : indicateurs, recherche et filtre, barre de sélection, barre
// d'alignement, puis le tableau (large ou téléphone) ou l'état vide. Les clics du tableau
// trient, ciblent une cellule en mode alignement, ouvrent ou modifient une fiche.
import { useMemo, useRef } from 'react';
import type { ConfigModule } from '@/shared/modules/types';
import { champStatut } from '@/shared/modules/champ-statut';
import { filtresAlertes } from '@/shared/modules/filtres-alertes';
import type { DroitsRole } from '@/shared/comptes/droits';
import type { Fiche } from '@/shared/donnees/fiche';
import { useDerniere } from '@/shared/react/useDerniere';
import { texteStocke } from '@/shared/modules/texte-valeur';
import { colonnesTelephone } from '@/features/modules/domain/colonnes-telephone';
import { cartesDepuisValeurs, cartesIndicateursRapides } from '@/features/modules/hooks/indicateurs-rapides';
import type { ApercuListe } from '@/shared/donnees/source-donnees';
import { FILTRE_TOUS } from '@/features/modules/domain/lignes-visibles';
import { basculerSelection, basculerToutSelectionner, toutEstSelectionne } from '@/features/modules/domain/selection';
import { totauxTelephone } from '@/features/modules/domain/totaux-telephone';
import { triApresClic } from '@/features/modules/domain/tri';
import { LIGNE_ENTETE } from '@/features/modules/preferences/reglages-alignement';
import type { AlignementListe } from '@/features/modules/hooks/useAlignementListe';
import type { ContexteListeModule, TriListe } from '@/features/modules/hooks/useContexteListe';
import { BarreAlignement } from '@/features/modules/components/BarreAlignement';
import { CartesIndicateurs } from '@/features/modules/components/CartesIndicateurs';
import { TableLarge, type ActionsTableLarge, type Colonne } from '@/features/modules/components/TableLarge';
import { TableTelephone, type ActionsTableTelephone } from '@/features/modules/components/TableTelephone';

export interface ProprietesVueListe {
  module: ConfigModule;
  fiches: readonly Fiche[];
  // Aperçu du cœur montré en attendant la table : ses cartes ; la sélection attend toutes les lignes.
  apercu?: ApercuListe | null;
  // Première lecture pas encore arrivée.
  enChargement: boolean;
  liste: ContexteListeModule;
  alignement: AlignementListe;
  colonnes: readonly Colonne[];
  droits: DroitsRole;
  devise: string;
  telephone: boolean;
  surCreer(): void;
  surOuvrir(fiche: Fiche): void;
  surModifier(fiche: Fiche): void;
  surActionsLigne(fiche: Fiche): void;
  surSupprimer(ids: readonly string[], libelle: string): void;
  // Lignes visibles sélectionnées, dans l'ordre de la liste.
  surExporterSelection(fiches: readonly Fiche[]): void;
}

export function VueListe(p: ProprietesVueListe) {
  const { module, liste, alignement, droits, devise, telephone, colonnes } = p;
  const { visibles, selection, setSelection, setTri } = liste;
  const statut = champStatut(module);
  const alertes = useMemo(() => filtresAlertes(module), [module]);
  const colonnesTel = useMemo(() => colonnesTelephone(module), [module]);
  const apercu = p.apercu ?? null;
  const cartes = useMemo(
    () => (apercu ? cartesDepuisValeurs(module, apercu.indicateurs, devise) : cartesIndicateursRapides(module, visibles, devise)),
    [module, visibles, devise, apercu],
  );
  // Le total du téléphone clôt la liste entière : pas avant qu'elle soit là.
  const totaux = useMemo(
    () => (telephone && !apercu ? totauxTelephone(colonnesTel, visibles, devise) : null),
    [telephone, colonnesTel, visibles, devise, apercu],
  );
  const apercuRef = useDerniere(apercu);

  const visiblesRef = useDerniere(visibles);
  const rappels = useDerniere(p);
  // Tri d'avant le premier clic d'un double clic d'en-tête : le double clic le rétablit.
  const triAvantClic = useRef<TriListe | null>(null);
  const { actifRef, choisirCible, activerSur } = alignement;

  const actionsLarge: ActionsTableLarge = useMemo(
    () => ({
      cocher: (id) => {
        if (!apercuRef.current) setSelection((s) => basculerSelection(s, id));
      },
      toutCocher: () => {
        if (!apercuRef.current) setSelection((s) => basculerToutSelectionner(s, visiblesRef.current));
      },
      cliqueEntete: (cle) => {
        triAvantClic.current = null;
        if (actifRef.current) {
          choisirCible({ idLigne: LIGNE_ENTETE, cle });
          return;
        }
        setTri((t) => {
          triAvantClic.current = t;
          return triApresClic(t, cle);
        });
      },
      doubleCliqueEntete: (cle) => {
        const avant = triAvantClic.current;
        if (avant) setTri(avant);
        triAvantClic.current = null;
        activerSur({ idLigne: LIGNE_ENTETE, cle });
      },
      cliqueCellule: (idLigne, cle) => {
        if (actifRef.current) choisirCible({ idLigne, cle });
      },
      doubleCliqueCellule: (idLigne, cle) => activerSur({ idLigne, cle }),
      ouvrir: (fiche) => rappels.current.surOuvrir(fiche),
      modifier: (fiche) => rappels.current.surModifier(fiche),
    }),
    [setSelection, setTri, visiblesRef, actifRef, choisirCible, activerSur, rappels, apercuRef],
  );

  const actionsTelephone: ActionsTableTelephone = useMemo(
    () => ({
      cocher: actionsLarge.cocher,
      toutCocher: actionsLarge.toutCocher,
      trier: (cle) => setTri((t) => triApresClic(t, cle)),
      ouvrir: (fiche) => rappels.current.surOuvrir(fiche),
      actionsLigne: (fiche) => rappels.current.surActionsLigne(fiche),
    }),
    [actionsLarge, setTri, rappels],
  );

  const toutCoche = toutEstSelectionne(selection, visibles.length);

  let tableau;
  if (p.enChargement) {
    tableau = <div className="carte carte--vide">Chargement des données locales...</div>;
  } else if (visibles.length === 0 && p.fiches.length === 0) {
    tableau = (
      <div className="carte carte--vide">
        <p>Aucun élément enregistré dans {module.nom}.</p>
        {droits.peutEcrire && (
          <button type="button" className="bouton bouton--primaire" onClick={p.surCreer}>
            Créer le premier élément
          </button>
        )}
      </div>
    );
  } else if (visibles.length === 0) {
    tableau = (
      <div className="carte carte--vide">
        <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
        <button type="button" className="bouton bouton--secondaire" onClick={liste.effacerFiltres}>
          Effacer les filtres
        </button>
      </div>
    );
  } else if (telephone && !alignement.actif) {
    tableau = (
      <TableTelephone
        module={module}
        colonnes={colonnesTel}
        lignes={visibles}
        toutes={p.fiches}
        selection={selection}
        toutCoche={toutCoche}
        devise={devise}
        triColonne={liste.tri.triColonne}
        triSens={liste.tri.triSens}
        totaux={totaux}
        actions={actionsTelephone}
      />
    );
  } else {
    tableau = (
      <TableLarge
        module={module}
        colonnes={colonnes}
        lignes={visibles}
        toutes={p.fiches}
        selection={selection}
        toutCoche={toutCoche}
        devise={devise}
        peutEcrire={droits.peutEcrire}
        triColonne={liste.tri.triColonne}
        triSens={liste.tri.triSens}
        modeAlignement={alignement.actif}
        cible={alignement.cible}
        alignement={alignement.alignement}
        actions={actionsLarge}
      />
    );
  }

  return (
    <>
      <CartesIndicateurs cartes={cartes} />

      <div className="barre-liste">
        <input
          type="search"
          className="barre-liste__recherche"
          data-testid={`recherche-${module.id}`}
          aria-label={`Rechercher dans ${module.nom}`}
          placeholder="Rechercher…"
          value={liste.recherche}
          onChange={(e) => liste.setRecherche(e.target.value)}
        />
        {((statut && statut.options.length > 0) || alertes.length > 0) && (
          <select
            className="barre-liste__filtre"
            data-testid={`filtre-${module.id}`}
            aria-label="Filtrer par statut"
            value={liste.filtreStatut}
            onChange={(e) => liste.setFiltreStatut(e.target.value)}
          >
            <option value={FILTRE_TOUS}>Tous</option>
            {statut?.options.map((o) => (
              <option key={o} value={o}>
                {o}
              </option>
            ))}
            {alertes.length > 0 && (
              <optgroup label="Alertes">
                {alertes.map((a) => (
                  <option key={a.valeur} value={a.valeur}>
                    {a.libelle}
                  </option>
                ))}
              </optgroup>
            )}
          </select>
        )}
        {droits.peutEcrire && (
          <button
            type="button"
            className="bouton bouton--primaire barre-liste__ajouter"
            data-testid={`ajouter-${module.id}`}
            aria-label={`Ajouter ${module.objetCentral}`}
            title={`Ajouter ${module.objetCentral}`}
            onClick={p.surCreer}
          >
            +
          </button>
        )}
      </div>

      {selection.size > 0 && (
        <div className="barre-selection">
          {droits.peutSupprimer && (
            <button
              type="button"
              className="bouton bouton--danger"
              onClick={() => p.surSupprimer([...selection], `${selection.size} élément(s) sélectionné(s)`)}
            >
              Supprimer ({selection.size})
            </button>
          )}
          <button
            type="button"
            className="bouton bouton--secondaire"
            data-testid={`exporter-selection-${module.id}`}
            onClick={() => p.surExporterSelection(visibles.filter((f) => selection.has(texteStocke(f.id))))}
          >
            Exporter PDF sélection
          </button>
        </div>
      )}

      {alignement.actif && (
        <BarreAlignement
          texteCible={alignement.texteCible}
          portee={alignement.portee}
          courant={alignement.courant}
          surPortee={alignement.setPortee}
          surHorizontal={(h) => alignement.appliquer({ h })}
          surVertical={(v) => alignement.appliquer({ v })}
          surMarges={(pad) => alignement.appliquer({ pad })}
          surReinitialiser={alignement.reinitialiser}
        />
      )}

      {tableau}
      {apercu && !p.enChargement && apercu.total > apercu.fiches.length && (
        <p className="outils-liste__progression" role="status" data-testid={`lecture-liste-${module.id}`}>
          Lecture des {apercu.total - apercu.fiches.length} autres éléments…
        </p>
      )}
    </>
  );
}
