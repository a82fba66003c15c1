// Écran de module : le seul écran du moteur générique. Il aiguille entre la liste, le
// formulaire et la fiche d'un module, porte la bannière de messages de toutes ses actions et
// consomme la demande de retour de la coquille quand il a un dialogue, une vue ou un formulaire
// à fermer. Chaque souci (contexte de liste, alignement, édition, suppression, CSV) a son hook.
//
// Changer de module ou de mode formation remet l'écran à zéro (clé de l'écran interne).
import { useEffect, useLayoutEffect, useMemo, useState } from 'react';
import type { ConfigModule } from '@/shared/modules/types';
import { STRUCTURE_DEFAUT, type Structure } from '@/shared/comptes/compte';
import { droitsDuRole } from '@/shared/comptes/droits';
import { ApercuA4 } from '@/shared/documents/apercu/ApercuA4';
import type { Fiche } from '@/shared/donnees/fiche';
import type { AccesFiches } from '@/shared/donnees/source-donnees';
import { enregistrerFichierLocal } from '@/shared/fichiers/fichiers-page';
import type { DemandeEnregistrement, ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import { useDerniere } from '@/shared/react/useDerniere';
import { stockageLocal, type Stockage } from '@/shared/stockage/stockage';
import { useDispositionTelephone } from '@/shared/affichage/useDispositionTelephone';
import type { ContexteEcriture } from '@/features/modules/api/ecriture-fiches';
import { texteStocke } from '@/features/modules/domain/colonne-montant';
import { PAYS_PAR_DEFAUT } from '@/features/modules/domain/exemple-telephone';
import { deviseOuDefaut } from '@/features/modules/domain/nombres';
import { useAlignementListe } from '@/features/modules/hooks/useAlignementListe';
import { useContexteListe } from '@/features/modules/hooks/useContexteListe';
import { useCsvModule } from '@/features/modules/hooks/useCsvModule';
import { useDocumentsModule } from '@/features/modules/hooks/useDocumentsModule';
import { dependancesDocumentsPage, type DependancesDocumentsEcran } from '@/features/modules/hooks/documents-page';
import { useDemandeRetour } from '@/features/modules/hooks/useDemandeRetour';
import { useEditionFiche } from '@/features/modules/hooks/useEditionFiche';
import { useFichesModule } from '@/features/modules/hooks/useFichesModule';
import { useSuppressionFiches } from '@/features/modules/hooks/useSuppressionFiches';
import { DialoguesModule, type DialogueOuvert } from '@/features/modules/components/DialoguesModule';
import { EnteteModule, titreVueModule, type VueModule } from '@/features/modules/components/EnteteModule';
import { OutilsListe } from '@/features/modules/components/OutilsListe';
import { colonnesLarges } from '@/features/modules/components/TableLarge';
import { VueFiche } from '@/features/modules/components/VueFiche';
import { VueFormulaire } from '@/features/modules/components/VueFormulaire';
import { VueListe } from '@/features/modules/components/VueListe';
import { lireContexteListe, prendreFicheDemandee } from '@/features/modules/hooks/contextes-liste';
import { contexteListeInitial, FILTRE_TOUS } from '@/features/modules/domain/lignes-visibles';
import { triSansCollation } from '@/features/modules/domain/tri';
import '@/features/modules/components/module.css';

export type { VueModule } from '@/features/modules/components/EnteteModule';

export const MESSAGE_CREATION_REFUSEE = "Rôle Lecteur : la création d'enregistrements n'est pas autorisée.";
export const MESSAGE_MODIFICATION_REFUSEE = 'Rôle Lecteur : la modification n\'est pas autorisée.';
export const MESSAGE_ENREGISTREMENT_REFUSE = 'Rôle Lecteur : enregistrement refusé (lecture seule).';

export interface ProprietesEcranModule {
  module: ConfigModule;
  role: string | null | undefined;
  // `devise` de la structure ; « FCFA » quand elle est absente.
  devise?: string | null | undefined;
  paysCode?: string | null | undefined;
  // Organisme, signature et visuels des documents A4.
  structure?: Structure | undefined;
  modeFormation: boolean;
  // Les fiches, par la source de données de l'appareil (poste ou collaborateur).
  acces: AccesFiches;
  // Disposition téléphone mesurée par la coquille ; mesurée par l'écran lui-même à défaut.
  telephone?: boolean | undefined;
  surVueChangee?: ((vue: VueModule, titre: string) => void) | undefined;
  surFormulaireModifie?: ((sale: boolean) => void) | undefined;
  surDonneesChangees?: (() => void) | undefined;
  surEntrainement?: ((moduleId: string) => void) | undefined;
  // Enregistrement refusé pour conflit de version (la boîte des conflits doit le montrer).
  surConflit?: (() => void) | undefined;
  // Dépendances, remplacées dans les essais.
  stockage?: Stockage | undefined;
  maintenant?: (() => Date) | undefined;
  enregistrerFichier?: ((demande: DemandeEnregistrement) => Promise<ResultatEnregistrement>) | undefined;
  documents?: Partial<DependancesDocumentsEcran> | undefined;
}

export function EcranModule(props: ProprietesEcranModule) {
  return <EcranModuleInterne key={`${props.module.id}|${props.modeFormation ? 'formation' : 'normal'}`} {...props} />;
}

const horlogeSysteme = () => new Date();

function EcranModuleInterne(props: ProprietesEcranModule) {
  const { module, modeFormation } = props;
  const devise = deviseOuDefaut(props.devise);
  const paysCode = props.paysCode || PAYS_PAR_DEFAUT;
  const droits = useMemo(() => droitsDuRole(props.role), [props.role]);
  const stockage = props.stockage ?? stockageLocal;
  const maintenant = props.maintenant ?? horlogeSysteme;
  const rappels = useDerniere(props);
  const telephoneMesure = useDispositionTelephone();
  const telephone = props.telephone ?? telephoneMesure;
  const colonnes = useMemo(() => colonnesLarges(module), [module]);

  // Première entrée dans le module pendant la vie de la page (aucun contexte de liste : ni
  // recherche ni filtre), triée sans collation : le cœur peut montrer un aperçu.
  const triApercu = useMemo(() => {
    if (lireContexteListe(module.id) !== undefined) return null;
    const depart = contexteListeInitial(module);
    return triSansCollation(module, depart.triColonne) ? { colonne: depart.triColonne, sens: depart.triSens } : null;
  }, [module]);
  const donnees = useFichesModule(module, modeFormation, props.acces, triApercu);
  const apercu = donnees.apercu;
  const [vue, setVue] = useState<VueModule>('liste');
  const [ficheOuverte, setFicheOuverte] = useState<Fiche | null>(null);
  const [dialogue, setDialogue] = useState<DialogueOuvert>(null);
  const [outilsOuverts, setOutilsOuverts] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const structure = useMemo<Structure>(() => ({ ...(props.structure ?? STRUCTURE_DEFAUT), devise }), [props.structure, devise]);

  const contexteEcriture = (): ContexteEcriture => ({
    acces: props.acces,
    table: module.table,
    formation: modeFormation,
  });
  const signalerDonneesChangees = () => rappels.current.surDonneesChangees?.();

  const liste = useContexteListe(module, apercu ? apercu.fiches : donnees.fiches, vue === 'liste' && donnees.charge);
  // Recherche, filtre ou tri changés pendant l'aperçu : il ne montre plus la liste voulue, la
  // carte de chargement le remplace jusqu'à l'arrivée de la table (avant toute peinture).
  const apercuFaux =
    apercu !== null &&
    (liste.recherche !== '' || liste.filtreStatut !== FILTRE_TOUS || liste.tri.triColonne !== triApercu?.colonne || liste.tri.triSens !== triApercu.sens);
  const { oublierApercu } = donnees;
  useLayoutEffect(() => {
    if (apercuFaux) oublierApercu();
  }, [apercuFaux, oublierApercu]);
  const alignement = useAlignementListe(module, stockage, colonnes, liste.visibles);
  const edition = useEditionFiche({ module, formation: modeFormation, stockage, maintenant, contexteEcriture });
  const csv = useCsvModule({
    module,
    peutEcrire: droits.peutEcrire,
    maintenant,
    contexteEcriture,
    enregistrerFichier: props.enregistrerFichier ?? enregistrerFichierLocal,
    annoncer: setMessage,
    integrer: donnees.integrer,
    surDonneesChangees: signalerDonneesChangees,
  });
  const documents = useDocumentsModule({
    module,
    structure,
    stockage,
    maintenant,
    alignement: { densiteGlobale: alignement.densiteGlobale, alignementEffectif: alignement.alignement },
    message,
    annoncer: setMessage,
    dependances: { ...dependancesDocumentsPage(props.enregistrerFichier ?? enregistrerFichierLocal), ...props.documents },
  });
  const suppression = useSuppressionFiches({
    droits,
    contexteEcriture,
    annoncer: setMessage,
    demanderConfirmation: (d) => setDialogue(d && { type: 'suppression', ...d }),
    surSupprimees: (ids) => {
      liste.deselectionner(ids);
      if (vue === 'fiche' && ficheOuverte && ids.includes(texteStocke(ficheOuverte.id))) allerALaListe();
      donnees.retirer(ids);
      signalerDonneesChangees();
    },
  });

  // ---- Rapports à la coquille ------------------------------------------------------------
  const modification = edition.formulaire?.idEdite != null;
  const titre = titreVueModule(module, vue, modification);
  useEffect(() => {
    rappels.current.surVueChangee?.(vue, titre);
  }, [vue, titre, rappels]);
  const sale = vue === 'formulaire' && edition.formulaire !== null && edition.formulaire.sale;
  useEffect(() => {
    rappels.current.surFormulaireModifie?.(sale);
  }, [sale, rappels]);

  // ---- Aiguillage entre les vues ---------------------------------------------------------
  function montrer(suivante: Exclude<VueModule, 'liste'>, fiche: Fiche | null) {
    if (vue === 'liste') liste.memoriserPosition();
    setFicheOuverte(fiche);
    setDialogue(null);
    documents.fermerApercu();
    setVue(suivante);
    window.scrollTo(0, 0);
  }

  // Entrée demandée sur une fiche (ligne de l'accueil) : ouverte dès les fiches lues.
  useEffect(() => {
    if (!donnees.charge) return;
    const id = prendreFicheDemandee(module.id);
    const fiche = id === undefined ? undefined : donnees.fiches.find((f) => texteStocke(f.id) === id);
    if (fiche) montrer('fiche', fiche);
    // montrer ne change qu'avec la vue : seule l'arrivée des fiches compte ici.
  }, [donnees.charge, module.id]);

  function allerALaListe() {
    setVue('liste');
    edition.fermer();
    setFicheOuverte(null);
    setDialogue(null);
    documents.fermerApercu();
    liste.retablirPosition();
  }

  function ouvrirCreation() {
    if (!droits.peutEcrire) return setMessage(MESSAGE_CREATION_REFUSEE);
    edition.ouvrirCreation();
    setOutilsOuverts(false);
    montrer('formulaire', null);
  }

  function ouvrirEdition(fiche: Fiche) {
    if (!droits.peutEcrire) return setMessage(MESSAGE_MODIFICATION_REFUSEE);
    edition.ouvrirEdition(fiche);
    montrer('formulaire', null);
  }

  // Quitter le formulaire : la garde s'ouvre quand il a des modifications non enregistrées.
  function quitterVue() {
    if (vue === 'formulaire' && edition.formulaire?.sale) setDialogue({ type: 'garde' });
    else allerALaListe();
  }

  async function enregistrer() {
    if (!droits.peutEcrire) return setMessage(MESSAGE_ENREGISTREMENT_REFUSE);
    const issue = await edition.enregistrer();
    if (issue === null) return;
    setDialogue(null);
    if (issue.type === 'invalide') return;
    setMessage(issue.message);
    if (issue.type === 'refusee') {
      if (issue.conflit) {
        allerALaListe();
        rappels.current.surConflit?.();
      }
      return;
    }
    allerALaListe();
    if (issue.fiche) donnees.integrer([issue.fiche]);
    signalerDonneesChangees();
  }

  // Actions d'une ligne (téléphone) : la feuille se ferme, l'action suit.
  function depuisActions(action: (fiche: Fiche) => unknown) {
    return (fiche: Fiche) => {
      setDialogue(null);
      void action(fiche);
    };
  }

  // Le retour ferme d'abord la garde, puis les outils, un dialogue, l'aperçu, enfin la vue.
  useDemandeRetour(() => {
    if (dialogue?.type === 'garde') setDialogue(null);
    else if (outilsOuverts) setOutilsOuverts(false);
    else if (dialogue !== null) setDialogue(null);
    else if (documents.apercuOuvert) documents.fermerApercu();
    else if (vue !== 'liste') quitterVue();
    else return false;
    return true;
  });

  return (
    <div className="ecran-module" data-testid={`module-${module.id}`}>
      <EnteteModule
        module={module}
        vue={vue}
        modification={modification}
        visibles={liste.visibles}
        compte={apercu}
        peutEcrire={droits.peutEcrire}
        surQuitter={quitterVue}
      />

      {vue === 'liste' && (
        <OutilsListe
          moduleId={module.id}
          telephone={telephone}
          ouverts={outilsOuverts}
          surBasculer={() => setOutilsOuverts((o) => !o)}
          peutEcrire={droits.peutEcrire}
          // Pendant l'aperçu, l'export et l'état A4 attendent toutes les lignes.
          nombreVisibles={apercu ? 0 : liste.visibles.length}
          orientationListe={documents.orientations.liste}
          surOrientation={(o) => documents.choisirOrientation('liste', o)}
          nombreReglages={alignement.nombreReglages}
          modeAlignement={alignement.actif}
          surAlignement={alignement.basculer}
          surImporter={(f) => void csv.importer(f)}
          surExporter={() => void csv.exporter(liste.visibles)}
          importEnCours={csv.progression !== null}
          surApercu={() => documents.apercuListe(liste.visibles)}
          surFicheVierge={() => void documents.ficheVierge()}
        />
      )}
      {csv.progression !== null && (
        <p className="outils-liste__progression" role="status" data-testid="progression-import">
          Import CSV en cours : {csv.progression.faites} / {csv.progression.total} ligne(s)…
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
        <VueListe
          module={module}
          fiches={apercu ? apercu.fiches : donnees.fiches}
          apercu={apercu}
          enChargement={donnees.chargement && !donnees.charge && !apercu}
          liste={liste}
          alignement={alignement}
          colonnes={colonnes}
          droits={droits}
          devise={devise}
          telephone={telephone}
          surCreer={ouvrirCreation}
          surOuvrir={(fiche) => montrer('fiche', fiche)}
          surModifier={ouvrirEdition}
          surActionsLigne={(fiche) => setDialogue({ type: 'actions', fiche })}
          surSupprimer={suppression.demander}
          surExporterSelection={(fiches) => void documents.exporterSelection(fiches)}
        />
      )}

      {vue === 'formulaire' && edition.formulaire && (
        <VueFormulaire
          module={module}
          creation={edition.formulaire.idEdite === null}
          formation={modeFormation}
          valeurs={edition.valeursMontrees}
          erreurs={edition.formulaire.erreurs}
          devise={devise}
          paysCode={paysCode}
          telephone={telephone}
          enCours={edition.enCours}
          surChangement={edition.changerChamp}
          surEnregistrer={() => void enregistrer()}
          surQuitter={quitterVue}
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
          orientation={documents.orientations.fiche}
          surOrientation={(o) => documents.choisirOrientation('fiche', o)}
          surWhatsApp={() => void documents.partagerWhatsApp(ficheOuverte)}
          surApercu={() => documents.apercuFiche(ficheOuverte)}
          surImprimer={() => void documents.imprimerFiche(ficheOuverte)}
          surExporterPdf={() => (telephone ? documents.apercuFiche(ficheOuverte) : void documents.exporterFiche(ficheOuverte))}
          surModifier={() => ouvrirEdition(ficheOuverte)}
          surSupprimer={() => suppression.demander([texteStocke(ficheOuverte.id)], `cette fiche (${module.objetCentral})`)}
        />
      )}

      <DialoguesModule
        dialogue={dialogue}
        module={module}
        droits={droits}
        enregistrementEnCours={edition.enCours}
        surFermer={() => setDialogue(null)}
        surAbandonner={allerALaListe}
        surEnregistrer={() => void enregistrer()}
        surConfirmerSuppression={(ids) => void suppression.confirmer(ids)}
        surOuvrir={(fiche) => montrer('fiche', fiche)}
        surModifier={ouvrirEdition}
        surSupprimer={suppression.demander}
        surApercu={depuisActions(documents.apercuFiche)}
        surImprimer={depuisActions(documents.imprimerFiche)}
      />

      {documents.proprietesApercu && <ApercuA4 {...documents.proprietesApercu} />}
    </div>
  );
}
