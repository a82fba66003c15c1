// Écran de module : le seul écran du moteur générique. Il montre la liste, le formulaire ou la
// fiche d'un module, porte la bannière de messages de toutes ses actions et consomme la demande
// de retour de la coquille quand il a un dialogue, une vue ou un formulaire à fermer.
//
// Changer de module ou de mode formation remet l'écran à zéro (clé de l'écran interne).
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { ConfigModule } from '@/shared/modules/types';
import { champStatut } from '@/shared/modules/champ-statut';
import { droitsDuRole } from '@/shared/comptes/droits';
import { enregistrerFichierLocal } from '@/shared/fichiers/fichiers-page';
import type { DemandeEnregistrement, ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import type { Fiche } from '@/shared/donnees/fiche';
import type { AccesFiches } from '@/shared/donnees/source-donnees';
import { ecrireFiche, ecritureParLots, supprimerFiches, type ContexteEcriture, type MutationExterne } from '@/features/modules/api/ecriture-fiches';
import { uuidV4 } from '@/features/modules/api/uuid';
import { exporterCsv, importerCsv, lireTexteFichier } from '@/features/modules/api/csv-module';
import { MESSAGE_IMPORT_REFUSE, messageImportCsv } from '@/features/modules/domain/csv-import';
import { texteStocke } from '@/features/modules/domain/colonne-montant';
import { colonnesTelephone } from '@/features/modules/domain/colonnes-telephone';
import { texteNombreElements } from '@/features/modules/domain/entete-liste';
import { cartesIndicateurs } from '@/features/modules/domain/indicateurs-liste';
import { contexteListeInitial, FILTRE_TOUS, type ContexteListe } from '@/features/modules/domain/lignes-visibles';
import { deviseOuDefaut } from '@/features/modules/domain/nombres';
import { PAYS_PAR_DEFAUT } from '@/features/modules/domain/exemple-telephone';
import { basculerSelection, basculerToutSelectionner, retirerDeSelection, toutEstSelectionne } from '@/features/modules/domain/selection';
import { titreFiche } from '@/features/modules/domain/titre-fiche';
import { totauxTelephone } from '@/features/modules/domain/totaux-telephone';
import { triApresClic, type SensTri } from '@/features/modules/domain/tri';
import { ecrireBrouillon, effacerBrouillon, lireBrouillon } from '@/features/modules/preferences/brouillon';
import type { StockagePreferences } from '@/features/modules/preferences/stockage';
import { validerFormulaire } from '@/features/modules/domain/validation-formulaire';
import { changerValeur, etatCreation, etatEdition, ficheAEcrire, valeursCalculees, type EtatFormulaire } from '@/features/modules/formulaire/etat-formulaire';
import { ecrireContexteListe, lireContexteListe } from '@/features/modules/hooks/contextes-liste';
import { filtrer, preparerRecherche, trier } from '@/features/modules/hooks/lignes-visibles-rapides';
import { useDispositionTelephone } from '@/features/modules/hooks/useDispositionTelephone';
import { useFichesModule, type TablesExternes } from '@/features/modules/hooks/useFichesModule';
import { useRenduProgressif } from '@/features/modules/hooks/useRenduProgressif';
import { CartesIndicateurs } from '@/features/modules/components/CartesIndicateurs';
import { Dialogue } from '@/features/modules/components/Dialogue';
import { TableLarge, colonnesLarges, type ActionsTableLarge, type AlignementDe, type CibleAlignement } from '@/features/modules/components/TableLarge';
import { BarreAlignement, type Portee } from '@/features/modules/components/BarreAlignement';
import { OutilsListe } from '@/features/modules/components/OutilsListe';
import { enregistrerAlignement, lireAlignement, reinitialiserAlignement } from '@/features/modules/preferences/alignement';
import {
  LIGNE_ENTETE,
  alignementEffectif,
  alignerCellule,
  alignerColonne,
  changerDensite,
  nombreReglages,
  type AlignementCellule,
  type AlignementEffectif,
  type ReglagesAlignement,
} from '@/features/modules/preferences/reglages-alignement';
import { memoriserOrientation, orientationsMemorisees, type Orientation } from '@/features/modules/preferences/orientations';
import { TableTelephone, type ActionsTableTelephone } from '@/features/modules/components/TableTelephone';
import { VueFiche } from '@/features/modules/components/VueFiche';
import { VueFormulaire } from '@/features/modules/components/VueFormulaire';
import '@/features/modules/components/module.css';

export type VueModule = 'liste' | 'formulaire' | 'fiche';

// Demande de retour que la coquille envoie (annulable) avant de dépiler sa propre navigation.
export const EVENEMENT_RETOUR_MODULE = 'korvan-back-module';

export const MESSAGE_CREATION_REFUSEE = "Rôle Lecteur : la création d'enregistrements n'est pas autorisée.";
export const MESSAGE_MODIFICATION_REFUSEE = 'Rôle Lecteur : la modification n\'est pas autorisée.';
export const MESSAGE_ENREGISTREMENT_REFUSE = 'Rôle Lecteur : enregistrement refusé (lecture seule).';
export const MESSAGE_SUPPRESSION_REFUSEE = "Votre rôle ne permet pas la suppression d'enregistrements.";

export interface ProprietesEcranModule {
  module: ConfigModule;
  role: string | null | undefined;
  // `devise` de la structure ; « FCFA » quand elle est absente.
  devise?: string | null | undefined;
  paysCode?: string | null | undefined;
  modeFormation: boolean;
  // Disposition téléphone mesurée par la coquille ; mesurée par l'écran lui-même à défaut.
  telephone?: boolean | undefined;
  // Appareil d'un collaborateur seulement : tables reçues du poste et soumission d'un changement.
  tablesExternes?: TablesExternes | undefined;
  mutationExterne?: MutationExterne | undefined;
  surVueChangee?: ((vue: VueModule, titre: string) => void) | undefined;
  surFormulaireModifie?: ((sale: boolean) => void) | undefined;
  surDonneesChangees?: (() => void) | undefined;
  surEntrainement?: ((moduleId: string) => void) | undefined;
  // Les fiches, par la source de données de la coquille.
  acces: AccesFiches;
  // Dépendances, remplacées dans les essais.
  stockage?: StockagePreferences | undefined;
  maintenant?: (() => Date) | undefined;
  enregistrerFichier?: ((demande: DemandeEnregistrement) => Promise<ResultatEnregistrement>) | undefined;
}

export function EcranModule(props: ProprietesEcranModule) {
  return <EcranModuleInterne key={`${props.module.id}|${props.modeFormation ? 'formation' : 'normal'}`} {...props} />;
}

type DialogueOuvert =
  | { type: 'garde' }
  | { type: 'suppression'; ids: readonly string[]; libelle: string }
  | { type: 'actions'; fiche: Fiche }
  | null;

const horlogeSysteme = () => new Date();

// localStorage de la page, atteint à chaque appel (son accès même peut lever ; les préférences
// l'attrapent).
const stockagePage: StockagePreferences = {
  getItem: (cle) => window.localStorage.getItem(cle),
  setItem: (cle, valeur) => window.localStorage.setItem(cle, valeur),
  removeItem: (cle) => window.localStorage.removeItem(cle),
};

// Dernière valeur d'une prop de rappel, lue au moment de l'appel : la coquille peut en donner une
// nouvelle à chaque rendu sans relancer les effets.
function useDerniere<T>(valeur: T) {
  const ref = useRef(valeur);
  ref.current = valeur;
  return ref;
}

function EcranModuleInterne(props: ProprietesEcranModule) {
  const { module, modeFormation } = props;
  const devise = deviseOuDefaut(props.devise);
  const paysCode = props.paysCode || PAYS_PAR_DEFAUT;
  const droits = useMemo(() => droitsDuRole(props.role), [props.role]);
  const stockage = props.stockage ?? stockagePage;
  const maintenant = props.maintenant ?? horlogeSysteme;
  const acces = props.acces;
  const rappels = useDerniere(props);
  const telephoneMesure = useDispositionTelephone();
  const telephone = props.telephone ?? telephoneMesure;

  const { fiches, chargement, charge, integrer, retirer } = useFichesModule(module, modeFormation, acces, props.tablesExternes);

  const contexteDepart = useMemo(() => lireContexteListe(module.id) ?? contexteListeInitial(module), [module]);
  const [recherche, setRecherche] = useState(contexteDepart.recherche);
  const [filtreStatut, setFiltreStatut] = useState(contexteDepart.filtreStatut);
  const [tri, setTri] = useState<{ triColonne: string; triSens: SensTri }>({
    triColonne: contexteDepart.triColonne,
    triSens: contexteDepart.triSens,
  });
  const scrollListe = useRef(contexteDepart.scrollY);

  const [vue, setVue] = useState<VueModule>('liste');
  const [selection, setSelection] = useState<ReadonlySet<string>>(() => new Set());
  const [message, setMessage] = useState<string | null>(null);
  const [ficheOuverte, setFicheOuverte] = useState<Fiche | null>(null);
  const [formulaire, setFormulaire] = useState<EtatFormulaire | null>(null);
  const [enregistrement, setEnregistrement] = useState(false);
  const [dialogue, setDialogue] = useState<DialogueOuvert>(null);
  const [outilsOuverts, setOutilsOuverts] = useState(false);
  const [modeAlignement, setModeAlignement] = useState(false);
  const [cible, setCible] = useState<CibleAlignement | null>(null);
  const [portee, setPortee] = useState<Portee>('cellule');
  const [reglages, setReglages] = useState<ReglagesAlignement>(() => lireAlignement(stockage, module.id));
  const [orientations, setOrientations] = useState(() => orientationsMemorisees(stockage));
  // La fiche vierge prend l'orientation des listes dès qu'elle a été changée sur cet écran.
  const orientationListeChangee = useRef(false);
  // Position à retrouver au prochain dessin de la liste (null : rien à faire).
  const [scrollARetablir, setScrollARetablir] = useState<number | null>(contexteDepart.scrollY > 0 ? contexteDepart.scrollY : null);

  const statut = champStatut(module);
  const colonnes = useMemo(() => colonnesLarges(module), [module]);
  const colonnesTel = useMemo(() => colonnesTelephone(module), [module]);

  // ---- Lignes visibles -------------------------------------------------------------------
  const triees = useMemo(() => trier(module, fiches, tri.triColonne, tri.triSens), [module, fiches, tri]);
  const visibles = useMemo(() => filtrer(module, triees, filtreStatut, recherche), [module, triees, filtreStatut, recherche]);
  // Les textes cherchés se préparent dès le chargement, pendant que la liste se dessine.
  useEffect(() => preparerRecherche(fiches), [fiches]);
  const cartes = useMemo(() => cartesIndicateurs(module, visibles, devise), [module, visibles, devise]);
  const totaux = useMemo(() => (telephone ? totauxTelephone(colonnesTel, visibles, devise) : null), [telephone, colonnesTel, visibles, devise]);

  // ---- Contexte de liste -----------------------------------------------------------------
  const contexteCourant = useCallback(
    (scrollY: number): ContexteListe => ({ recherche, filtreStatut, triColonne: tri.triColonne, triSens: tri.triSens, scrollY }),
    [recherche, filtreStatut, tri],
  );
  useEffect(() => {
    ecrireContexteListe(module.id, contexteCourant(scrollListe.current));
  }, [module.id, contexteCourant]);

  // La position de la liste suit le défilement tant que la liste est montrée.
  useEffect(() => {
    if (vue !== 'liste' || !charge) return;
    const suivre = () => {
      scrollListe.current = window.scrollY;
    };
    window.addEventListener('scroll', suivre, { passive: true });
    return () => window.removeEventListener('scroll', suivre);
  }, [vue, charge]);
  const contexteRef = useDerniere(contexteCourant);
  useEffect(
    () => () => {
      ecrireContexteListe(module.id, contexteRef.current(scrollListe.current));
    },
    [module.id, contexteRef],
  );

  function memoriserPosition() {
    scrollListe.current = window.scrollY;
    ecrireContexteListe(module.id, contexteCourant(scrollListe.current));
  }

  const limiteMinimale = scrollARetablir !== null ? Math.ceil((scrollARetablir + window.innerHeight * 2) / 28) : 0;
  const limite = useRenduProgressif(visibles.length, visibles, limiteMinimale);

  useLayoutEffect(() => {
    if (vue !== 'liste' || scrollARetablir === null || !charge) return;
    window.scrollTo(0, scrollARetablir);
    scrollListe.current = scrollARetablir;
    setScrollARetablir(null);
  }, [vue, scrollARetablir, charge]);

  // ---- Rapports à la coquille ------------------------------------------------------------
  const titre =
    vue === 'liste'
      ? module.nom
      : vue === 'fiche'
        ? `Fiche — ${module.objetCentral}`
        : `${formulaire?.idEdite != null ? 'Modifier' : 'Nouveau'} — ${module.objetCentral}`;
  useEffect(() => {
    rappels.current.surVueChangee?.(vue, titre);
  }, [vue, titre, rappels]);

  const sale = vue === 'formulaire' && formulaire !== null && formulaire.sale;
  useEffect(() => {
    rappels.current.surFormulaireModifie?.(sale);
  }, [sale, rappels]);

  // ---- Navigation entre les vues ---------------------------------------------------------
  function allerALaListe() {
    setVue('liste');
    setFormulaire(null);
    setFicheOuverte(null);
    setDialogue(null);
    setScrollARetablir(scrollListe.current);
  }

  function ouvrirCreation() {
    if (!droits.peutEcrire) {
      setMessage(MESSAGE_CREATION_REFUSEE);
      return;
    }
    if (vue === 'liste') memoriserPosition();
    const brouillon = lireBrouillon(stockage, module.id, modeFormation);
    setFormulaire(etatCreation(module, brouillon, maintenant()));
    setFicheOuverte(null);
    setDialogue(null);
    setOutilsOuverts(false);
    setVue('formulaire');
    window.scrollTo(0, 0);
  }

  function ouvrirEdition(fiche: Fiche) {
    if (!droits.peutEcrire) {
      setMessage(MESSAGE_MODIFICATION_REFUSEE);
      return;
    }
    if (vue === 'liste') memoriserPosition();
    setFormulaire(etatEdition(module, fiche));
    setFicheOuverte(null);
    setDialogue(null);
    setVue('formulaire');
    window.scrollTo(0, 0);
  }

  function ouvrirFiche(fiche: Fiche) {
    if (vue === 'liste') memoriserPosition();
    setFicheOuverte(fiche);
    setDialogue(null);
    setVue('fiche');
    window.scrollTo(0, 0);
  }

  // Quitter le formulaire : la garde s'ouvre quand il a des modifications non enregistrées.
  function quitterFormulaire() {
    if (formulaire?.sale) {
      setDialogue({ type: 'garde' });
      return;
    }
    allerALaListe();
  }

  function quitterVue() {
    if (vue === 'formulaire') quitterFormulaire();
    else allerALaListe();
  }

  // ---- Formulaire ------------------------------------------------------------------------
  const formulaireRef = useDerniere(formulaire);
  const surChangementChamp = useCallback(
    (cle: string, valeur: unknown) => {
      setFormulaire((etat) => {
        if (!etat) return etat;
        const suivant = changerValeur(etat, cle, valeur);
        // Chaque frappe d'une création est gardée comme brouillon (l'édition n'en a jamais).
        if (suivant.idEdite === null) ecrireBrouillon(stockage, module.id, modeFormation, suivant.valeurs);
        return suivant;
      });
    },
    [stockage, module.id, modeFormation],
  );

  const contexteEcriture = (): ContexteEcriture => ({
    acces,
    table: module.table,
    formation: modeFormation,
    mutationExterne: props.mutationExterne,
    maintenant,
    nouvelUuid: () => uuidV4(),
  });

  async function enregistrer() {
    const etat = formulaireRef.current;
    if (!etat || enregistrement) return;
    if (!droits.peutEcrire) {
      setMessage(MESSAGE_ENREGISTREMENT_REFUSE);
      return;
    }
    const erreurs = validerFormulaire(module, valeursCalculees(module, etat));
    if (Object.keys(erreurs).length > 0) {
      setFormulaire({ ...etat, erreurs });
      setDialogue(null);
      return;
    }
    setEnregistrement(true);
    const creation = etat.idEdite === null;
    const r = await ecrireFiche(
      contexteEcriture(),
      ficheAEcrire(module, etat),
      creation ? null : { id: etat.idEdite as string, versionBase: etat.versionBase ?? 1 },
    );
    setEnregistrement(false);
    setDialogue(null);
    if (!r.ok) {
      setMessage(r.message);
      if (r.conflit) allerALaListe();
      return;
    }
    if (creation) effacerBrouillon(stockage, module.id, modeFormation);
    setMessage(r.valeur.message);
    allerALaListe();
    integrer([r.valeur.fiche]);
    rappels.current.surDonneesChangees?.();
  }

  // ---- Suppression -----------------------------------------------------------------------
  function demanderSuppression(ids: readonly string[], libelle: string) {
    if (!droits.peutSupprimer) {
      setMessage(MESSAGE_SUPPRESSION_REFUSEE);
      return;
    }
    setDialogue({ type: 'suppression', ids, libelle });
  }

  async function confirmerSuppression(ids: readonly string[]) {
    const r = await supprimerFiches(contexteEcriture(), ids);
    setDialogue(null);
    if (!r.ok) {
      setMessage(r.message);
      return;
    }
    setSelection((s) => retirerDeSelection(s, ids));
    if (vue === 'fiche' && ficheOuverte && ids.includes(texteStocke(ficheOuverte.id))) allerALaListe();
    retirer(ids);
    rappels.current.surDonneesChangees?.();
    setMessage(`${ids.length} élément(s) supprimé(s) définitivement.`);
  }

  // ---- CSV -------------------------------------------------------------------------------
  const [progressionImport, setProgressionImport] = useState<{ faites: number; total: number } | null>(null);

  async function exporter() {
    const enregistrerFichier = props.enregistrerFichier ?? enregistrerFichierLocal;
    const m = await exporterCsv({ enregistrer: enregistrerFichier, maintenant }, module, visibles);
    if (m !== null) setMessage(m);
  }

  async function importer(fichier: File) {
    if (!droits.peutEcrire) {
      setMessage(MESSAGE_IMPORT_REFUSE);
      return;
    }
    if (progressionImport !== null) return;
    const ctx = contexteEcriture();
    setProgressionImport({ faites: 0, total: 0 });
    let ecrites = 0;
    const r = await importerCsv(
      {
        ecrire: (fiche) => ecrireFiche(ctx, fiche, null),
        ecrireLot: ecritureParLots(ctx),
        ecrites: (lot) => {
          ecrites += lot.length;
          integrer(lot);
        },
        maintenant,
        progression: (faites, total) => setProgressionImport({ faites, total }),
        ceder: () => new Promise((resoudre) => setTimeout(resoudre, 0)),
      },
      module,
      () => lireTexteFichier(fichier),
    );
    setProgressionImport(null);
    // Les fiches déjà écrites sont montrées même quand une erreur a arrêté l'import.
    if (ecrites > 0) rappels.current.surDonneesChangees?.();
    setMessage(r.ok ? messageImportCsv(r.valeur) : r.message);
  }

  // ---- Demande de retour de la coquille --------------------------------------------------
  const retourRef = useDerniere(() => {
    if (dialogue?.type === 'garde') {
      setDialogue(null);
      return true;
    }
    if (outilsOuverts) {
      setOutilsOuverts(false);
      return true;
    }
    if (dialogue !== null) {
      setDialogue(null);
      return true;
    }
    if (vue !== 'liste') {
      quitterVue();
      return true;
    }
    return false;
  });
  useEffect(() => {
    const surRetour = (e: Event) => {
      if (retourRef.current()) e.preventDefault();
    };
    window.addEventListener(EVENEMENT_RETOUR_MODULE, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR_MODULE, surRetour);
  }, [retourRef]);

  // ---- Tables et mode alignement ----------------------------------------------------------
  const visiblesRef = useDerniere(visibles);
  const modeAlignementRef = useDerniere(modeAlignement);
  const ouvrirFicheRef = useDerniere(ouvrirFiche);
  const ouvrirEditionRef = useDerniere(ouvrirEdition);
  // Tri d'avant le premier clic d'un double clic d'en-tête : le double clic le rétablit.
  const triAvantClic = useRef<{ triColonne: string; triSens: SensTri } | null>(null);
  const alignement: AlignementDe = useCallback((idLigne, cle, type) => alignementEffectif(reglages, idLigne, cle, type), [reglages]);

  // Cibler un en-tête choisit la portée « Colonne », une cellule la portée « Cellule ».
  const choisirCible = useCallback((c: CibleAlignement) => {
    setCible(c);
    setPortee(c.idLigne === LIGNE_ENTETE ? 'colonne' : 'cellule');
  }, []);

  const actionsLarge: ActionsTableLarge = useMemo(
    () => ({
      cocher: (id) => setSelection((s) => basculerSelection(s, id)),
      toutCocher: () => setSelection((s) => basculerToutSelectionner(s, visiblesRef.current)),
      cliqueEntete: (cle) => {
        triAvantClic.current = null;
        if (modeAlignementRef.current) {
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
        choisirCible({ idLigne: LIGNE_ENTETE, cle });
        setModeAlignement(true);
      },
      cliqueCellule: (idLigne, cle) => {
        if (modeAlignementRef.current) choisirCible({ idLigne, cle });
      },
      doubleCliqueCellule: (idLigne, cle) => {
        choisirCible({ idLigne, cle });
        setModeAlignement(true);
      },
      ouvrir: (fiche) => ouvrirFicheRef.current(fiche),
      modifier: (fiche) => ouvrirEditionRef.current(fiche),
    }),
    [visiblesRef, modeAlignementRef, ouvrirFicheRef, ouvrirEditionRef, choisirCible],
  );

  const actionsTelephone: ActionsTableTelephone = useMemo(
    () => ({
      cocher: actionsLarge.cocher,
      toutCocher: actionsLarge.toutCocher,
      trier: (cle) => setTri((t) => triApresClic(t, cle)),
      ouvrir: (fiche) => ouvrirFicheRef.current(fiche),
      actionsLigne: (fiche) => setDialogue({ type: 'actions', fiche }),
    }),
    [actionsLarge, ouvrirFicheRef],
  );

  function basculerAlignement() {
    if (modeAlignement) {
      setModeAlignement(false);
      return;
    }
    setModeAlignement(true);
    // Sans cible, la première cellule de la première ligne visible.
    const premiere = visibles[0];
    const premiereCle = colonnes[0]?.cle;
    if (cible === null && premiere && premiereCle !== undefined) choisirCible({ idLigne: texteStocke(premiere.id), cle: premiereCle });
  }

  function appliquerAlignement(partiel: AlignementCellule) {
    let suivants: ReglagesAlignement;
    if (cible) {
      suivants =
        portee === 'colonne' ? alignerColonne(reglages, cible.cle, partiel) : alignerCellule(reglages, cible.idLigne, cible.cle, partiel);
    } else if (partiel.pad !== undefined) {
      suivants = changerDensite(reglages, partiel.pad);
    } else {
      return;
    }
    setReglages(enregistrerAlignement(stockage, module.id, suivants));
  }

  const colonneCible = cible ? colonnes.find((c) => c.cle === cible.cle) : undefined;
  const rangCible = cible && cible.idLigne !== LIGNE_ENTETE ? visibles.findIndex((f) => texteStocke(f.id) === cible.idLigne) : -1;
  let texteCible = 'Cliquez sur une cellule du tableau';
  if (cible && colonneCible) {
    if (cible.idLigne === LIGNE_ENTETE) texteCible = `En-tête · ${colonneCible.libelle}`;
    else if (rangCible >= 0) texteCible = `Ligne ${rangCible + 1} · ${colonneCible.libelle}`;
  }
  const alignementCourant: AlignementEffectif =
    cible && colonneCible
      ? alignementEffectif(reglages, cible.idLigne, cible.cle, colonneCible.champ?.type ?? '')
      : { h: 'left', v: 'middle', pad: reglages.densiteGlobale };

  function choisirOrientation(sorte: 'fiche' | 'liste', o: Orientation) {
    memoriserOrientation(stockage, sorte, o);
    if (sorte === 'liste') orientationListeChangee.current = true;
    setOrientations((prec) => ({ ...prec, [sorte]: o }));
  }

  // ---- Rendu -----------------------------------------------------------------------------
  const etatFormulaire = formulaire;
  const valeursMontrees = useMemo(() => (etatFormulaire ? valeursCalculees(module, etatFormulaire) : {}), [module, etatFormulaire]);
  const toutCoche = toutEstSelectionne(selection, visibles.length);
  const tableTelephone = telephone && !modeAlignement;

  return (
    <div className="ecran-module" data-testid={`module-${module.id}`}>
      {vue !== 'liste' && (
        <div className="barre-contextuelle-module" data-testid="barre-contextuelle-module">
          <button type="button" className="bouton bouton--secondaire" data-testid="btn-retour-vue-module" onClick={quitterVue}>
            Retour
          </button>
          <span className="barre-contextuelle-module__titre">
            {vue === 'fiche' ? 'Fiche' : formulaire?.idEdite != null ? 'Modifier' : 'Nouveau'} · {module.objetCentral}
          </span>
          <button type="button" className="bouton bouton--secondaire" data-testid="btn-fermer-vue-module" onClick={quitterVue}>
            {vue === 'fiche' ? 'Fermer' : 'Annuler'}
          </button>
        </div>
      )}

      <header className="entete-module">
        <div className="entete-module__titres">
          <h1 className="entete-module__nom">{module.nom}</h1>
          {vue === 'liste' && (
            <p className="entete-module__compte" data-testid={`compte-${module.id}`}>
              {texteNombreElements(visibles, droits.peutEcrire)}
            </p>
          )}
        </div>
        {vue !== 'liste' && (
          <button type="button" className="bouton bouton--secondaire masque-telephone" onClick={quitterVue}>
            Retour à la liste
          </button>
        )}
      </header>

      {vue === 'liste' && (
        <OutilsListe
          moduleId={module.id}
          telephone={telephone}
          ouverts={outilsOuverts}
          surBasculer={() => setOutilsOuverts((o) => !o)}
          peutEcrire={droits.peutEcrire}
          nombreVisibles={visibles.length}
          orientationListe={orientations.liste}
          surOrientation={(o) => choisirOrientation('liste', o)}
          nombreReglages={nombreReglages(reglages)}
          modeAlignement={modeAlignement}
          surAlignement={basculerAlignement}
          surImporter={(f) => void importer(f)}
          surExporter={() => void exporter()}
          importEnCours={progressionImport !== null}
        />
      )}
      {progressionImport !== null && (
        <p className="outils-liste__progression" role="status" data-testid="progression-import">
          Import CSV en cours : {progressionImport.faites} / {progressionImport.total} ligne(s)…
        </p>
      )}

      {message !== null && (
        <div className="message-module" role="status" data-testid="message-info-module">
          <span>{message}</span>
          <button type="button" className="bouton bouton--petit" aria-label="Fermer le message" onClick={() => setMessage(null)}>
            Fermer
          </button>
        </div>
      )}

      {vue === 'liste' && (
        <>
          <CartesIndicateurs cartes={cartes} />

          <div className="barre-liste">
            <input
              type="search"
              className="barre-liste__recherche"
              data-testid={`recherche-${module.id}`}
              aria-label={`Rechercher dans ${module.nom}`}
              placeholder="Rechercher…"
              value={recherche}
              onChange={(e) => setRecherche(e.target.value)}
            />
            {statut && statut.options.length > 0 && (
              <select
                className="barre-liste__filtre"
                data-testid={`filtre-${module.id}`}
                aria-label="Filtrer par statut"
                value={filtreStatut}
                onChange={(e) => setFiltreStatut(e.target.value)}
              >
                <option value={FILTRE_TOUS}>Tous</option>
                {statut.options.map((o) => (
                  <option key={o} value={o}>
                    {o}
                  </option>
                ))}
              </select>
            )}
            {droits.peutEcrire && (
              <button
                type="button"
                className="bouton bouton--primaire barre-liste__ajouter"
                data-testid={`ajouter-${module.id}`}
                aria-label={`Ajouter ${module.objetCentral}`}
                title={`Ajouter ${module.objetCentral}`}
                onClick={ouvrirCreation}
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
                  onClick={() => demanderSuppression([...selection], `${selection.size} élément(s) sélectionné(s)`)}
                >
                  Supprimer ({selection.size})
                </button>
              )}
              {/* Les documents A4 se branchent avec le module des documents. */}
              <button type="button" className="bouton bouton--secondaire" disabled>
                Exporter PDF sélection
              </button>
            </div>
          )}

          {modeAlignement && (
            <BarreAlignement
              texteCible={texteCible}
              portee={portee}
              courant={alignementCourant}
              surPortee={setPortee}
              surHorizontal={(h) => appliquerAlignement({ h })}
              surVertical={(v) => appliquerAlignement({ v })}
              surMarges={(pad) => appliquerAlignement({ pad })}
              surReinitialiser={() => setReglages(reinitialiserAlignement(stockage, module.id))}
            />
          )}

          {chargement && !charge ? (
            <div className="carte carte--vide">Chargement des données locales...</div>
          ) : visibles.length === 0 ? (
            fiches.length === 0 ? (
              <div className="carte carte--vide">
                <p>Aucun élément enregistré dans {module.nom}.</p>
                {droits.peutEcrire && (
                  <button type="button" className="bouton bouton--primaire" onClick={ouvrirCreation}>
                    Créer le premier élément
                  </button>
                )}
              </div>
            ) : (
              <div className="carte carte--vide">
                <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
                <button
                  type="button"
                  className="bouton bouton--secondaire"
                  onClick={() => {
                    setRecherche('');
                    setFiltreStatut(FILTRE_TOUS);
                  }}
                >
                  Effacer les filtres
                </button>
              </div>
            )
          ) : tableTelephone ? (
            <TableTelephone
              module={module}
              colonnes={colonnesTel}
              lignes={visibles}
              limite={limite}
              selection={selection}
              toutCoche={toutCoche}
              devise={devise}
              triColonne={tri.triColonne}
              triSens={tri.triSens}
              totaux={totaux}
              actions={actionsTelephone}
            />
          ) : (
            <TableLarge
              module={module}
              colonnes={colonnes}
              lignes={visibles}
              limite={limite}
              selection={selection}
              toutCoche={toutCoche}
              devise={devise}
              peutEcrire={droits.peutEcrire}
              triColonne={tri.triColonne}
              triSens={tri.triSens}
              modeAlignement={modeAlignement}
              cible={cible}
              alignement={alignement}
              actions={actionsLarge}
            />
          )}
        </>
      )}

      {vue === 'formulaire' && formulaire && (
        <VueFormulaire
          module={module}
          creation={formulaire.idEdite === null}
          formation={modeFormation}
          valeurs={valeursMontrees}
          erreurs={formulaire.erreurs}
          devise={devise}
          paysCode={paysCode}
          telephone={telephone}
          enCours={enregistrement}
          surChangement={surChangementChamp}
          surEnregistrer={() => void enregistrer()}
          surQuitter={quitterFormulaire}
          surEntrainement={() => rappels.current.surEntrainement?.(module.id)}
          maintenant={maintenant}
        />
      )}

      {vue === 'fiche' && ficheOuverte && (
        <VueFiche
          module={module}
          fiche={ficheOuverte}
          devise={devise}
          paysCode={paysCode}
          telephone={telephone}
          peutEcrire={droits.peutEcrire}
          peutSupprimer={droits.peutSupprimer}
          orientation={orientations.fiche}
          surOrientation={(o) => choisirOrientation('fiche', o)}
          surModifier={() => ouvrirEdition(ficheOuverte)}
          surSupprimer={() => demanderSuppression([texteStocke(ficheOuverte.id)], `cette fiche (${module.objetCentral})`)}
        />
      )}

      {dialogue?.type === 'garde' && (
        <Dialogue titre="Modifications non enregistrées" testId="modal-protection-saisie" surFermer={() => setDialogue(null)}>
          <p>Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos modifications ?</p>
          <div className="dialogue__actions">
            <button type="button" className="bouton bouton--secondaire" data-testid="btn-continuer-saisie" onClick={() => setDialogue(null)}>
              Continuer la saisie
            </button>
            <button type="button" className="bouton bouton--danger" data-testid="btn-abandonner-saisie" onClick={allerALaListe}>
              Abandonner
            </button>
            <button
              type="button"
              className="bouton bouton--primaire"
              data-testid="btn-enregistrer-quitter"
              disabled={enregistrement}
              onClick={() => void enregistrer()}
            >
              Enregistrer
            </button>
          </div>
        </Dialogue>
      )}

      {dialogue?.type === 'suppression' && (
        <Dialogue titre="Confirmer la suppression" testId="modal-suppression" surFermer={() => setDialogue(null)}>
          <p>
            Voulez-vous supprimer définitivement {dialogue.libelle} ? Cette opération est enregistrée dans le journal d'audit SHA-256.
          </p>
          <div className="dialogue__actions">
            <button type="button" className="bouton bouton--secondaire" onClick={() => setDialogue(null)}>
              Annuler
            </button>
            <button
              type="button"
              className="bouton bouton--danger"
              data-testid="confirmer-suppression"
              onClick={() => void confirmerSuppression(dialogue.ids)}
            >
              Confirmer la suppression
            </button>
          </div>
        </Dialogue>
      )}

      {dialogue?.type === 'actions' && (
        <Dialogue
          titre={titreFiche(dialogue.fiche)}
          testId={`menu-actions-ligne-${module.id}`}
          libelle={`Actions — ${titreFiche(dialogue.fiche)}`}
          className="dialogue--feuille"
          surFermer={() => setDialogue(null)}
        >
          <div className="feuille-actions__haut">
            <button type="button" className="bouton bouton--secondaire" data-testid="btn-retour-actions-ligne" onClick={() => setDialogue(null)}>
              Retour
            </button>
            <button type="button" className="bouton bouton--secondaire" data-testid="btn-fermer-actions-ligne" onClick={() => setDialogue(null)}>
              Fermer
            </button>
          </div>
          <div className="feuille-actions__liste">
            <button type="button" className="bouton bouton--action" data-testid={`action-ouvrir-${module.id}`} onClick={() => ouvrirFiche(dialogue.fiche)}>
              Ouvrir la fiche détaillée
            </button>
            {droits.peutEcrire && (
              <button type="button" className="bouton bouton--action" data-testid={`modifier-ligne-${module.id}`} onClick={() => ouvrirEdition(dialogue.fiche)}>
                Modifier l'enregistrement
              </button>
            )}
            <button type="button" className="bouton bouton--action" data-testid={`action-pdf-ligne-${module.id}`} disabled>
              Consulter / PDF A4 interne
            </button>
            <button type="button" className="bouton bouton--action" disabled>
              Imprimer A4
            </button>
            {droits.peutSupprimer && (
              <button
                type="button"
                className="bouton bouton--action bouton--danger-texte"
                onClick={() => demanderSuppression([texteStocke(dialogue.fiche.id)], titreFiche(dialogue.fiche))}
              >
                Supprimer
              </button>
            )}
          </div>
        </Dialogue>
      )}
    </div>
  );
}
