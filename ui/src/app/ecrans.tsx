// Point de montage des écrans : chaque code d'écran reçoit les mêmes propriétés de la coquille et
// les adapte à son composant. Les écrans d'un prochain lot (moteur des modules, paramètres,
// équipe, formation) se branchent ici sans toucher au reste de la coquille.
import { useMemo, type ReactElement } from 'react';
import { EcranAccueil } from '@/features/accueil/components/EcranAccueil';
import { EcranCreances } from '@/features/creances/components/EcranCreances';
import { ouvrirCarte, ouvrirCommande, type Ouvreurs } from '@/app/navigation/ouvertures-accueil';
import { enregistrerFichierLocal, ouvrirUrlExterne } from '@/shared/fichiers/fichiers-page';
import { dependancesExportWifi } from '@/features/collaborateur/api/documents-wifi';
import { EcranAide } from '@/features/aide/components/EcranAide';
import { EcranAPropos } from '@/features/apropos/components/EcranAPropos';
import { EcranEquipe } from '@/features/equipe/components/EcranEquipe';
import { accesFormationPage } from '@/features/formation/api/acces-page';
import { EcranFormation } from '@/features/formation/components/EcranFormation';
import { EcranJournal } from '@/features/journal/components/EcranJournal';
import { EcranModule as EcranModuleMetier } from '@/features/modules/components/EcranModule';
import type { DemandeSauvegarde } from '@/features/parametres/components/DialogueSauvegarde';
import { EcranParametres } from '@/features/parametres/components/EcranParametres';
import type { CodeEcran } from '@/app/navigation/table-ecrans';
import type { ReglagesFormulaire } from '@/shared/affichage/reglages-formulaire';
import type { Compte, Structure } from '@/shared/comptes/compte';
import type { DroitsRole } from '@/shared/comptes/droits';
import type { CompteursAccueil } from '@/shared/donnees/formes';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { EDITEUR } from '@/shared/editeur/editeur';
import type { DocumentPoste } from '@/shared/reseau-local/document-poste';
import type { ConfigModule } from '@/shared/modules/types';
import type { ConflitSync } from '@/shared/donnees/synchronisation';
import type { AnnonceSync } from '@/features/synchronisation/hooks/usePaquetSync';
import type { DependancesDocumentsEcran } from '@/features/modules/hooks/documents-page';

// Ce que la coquille donne à chaque écran.
export interface ProprietesEcran {
  source: SourceDonnees;
  compte: Compte;
  droits: DroitsRole;
  structure: Structure;
  secondaire: boolean;
  enLigne: boolean;
  modeFormation: boolean;
  modules: readonly ConfigModule[];
  // Module de l'écran « module » (le dernier ouvert ailleurs).
  module: ConfigModule;
  // Titre de l'écran dans la barre contextuelle.
  titre: string;
  telephone: boolean;
  largeur: number;
  compteurs: CompteursAccueil | null;
  reglagesFormulaire: ReglagesFormulaire;
  messageParametres: string;
  // Le message des paramètres est un échec (enregistrement refusé, image illisible…).
  messageParametresErreur: boolean;

  ouvrirModule: (id: string) => void;
  ouvrirEcran: (ecran: CodeEcran, options?: { racine?: boolean }) => void;
  // L'écran module signale un formulaire modifié (garde de navigation) et sa sous-vue
  // (« liste », « formulaire », « fiche », « apercu » : la barre du bas n'est montrée qu'en liste).
  signalerFormulaireModifie: (modifie: boolean) => void;
  signalerSousVue: (sousVue: string) => void;
  // S'exercer sur ce module : module courant et mode formation.
  formerSurModule: (id: string) => void;
  // Des fiches ont changé : compteurs de l'accueil à recalculer.
  signalerDonneesModifiees: () => void;
  rafraichirCompteurs: () => Promise<void>;
  definirStructure: (structure: Structure) => void;
  // Enregistre la structure (courante aussitôt) ; le message des paramètres devient la
  // confirmation en cas de succès, l'erreur du cœur sinon. Rend vrai si le cœur l'a gardée.
  enregistrerStructure: (structure: Structure, confirmation: string) => Promise<boolean>;
  // Change le nom complet du compte de la session ; le message des paramètres dit l'issue.
  changerNomComplet: (nom: string) => Promise<boolean>;
  definirMessageParametres: (message: string, erreur?: boolean) => void;
  // Ouvre la boîte de la sauvegarde chiffrée (export, ou restauration du texte d'un fichier).
  ouvrirSauvegarde: (demande: DemandeSauvegarde) => void;
  definirReglagesFormulaire: (reglages: ReglagesFormulaire) => void;
  // Paquet de synchronisation importé : tables relues, conflits reçus mis en attente.
  surPaquetImporte: (conflits: ConflitSync[]) => void;
  // Un enregistrement refusé pour conflit de version : la boîte des conflits relit la liste.
  surConflitEnregistrement?: (() => void) | undefined;
  // Message de la boîte des conflits pour la ligne de message de l'écran Équipe.
  messageSync: AnnonceSync | null;
  // Conflits de paquet reportés, et la réouverture de leur boîte (écran Équipe).
  conflitsReportes?: number | undefined;
  rouvrirConflits?: (() => void) | undefined;
  // Appareil collaborateur seulement : PDF (documents, titres) rendus par le poste.
  documentPoste?: DocumentPoste;
}

export type RenduEcran = (p: ProprietesEcran) => ReactElement;
type Rendu = RenduEcran;

// Écran d'un lot à venir : seul son titre (dans la barre contextuelle) est montré.
const ecranAVenir = (ecran: CodeEcran): Rendu =>
  function EcranAVenir() {
    return <section className="ecran-a-venir" data-testid={`ecran-${ecran}`} />;
  };

// Documents des modules sur l'appareil d'un collaborateur : PDF du poste, enregistrés par la page.
function documentsPoste(document: DocumentPoste | undefined): Partial<DependancesDocumentsEcran> | undefined {
  return document && { exportPdf: () => dependancesExportWifi(document, enregistrerFichierLocal) };
}

// Montage du moteur des modules (liste, formulaire, fiche) : le module courant est p.module.
function EcranModule(p: ProprietesEcran) {
  return (
    <EcranModuleMetier
      module={p.module}
      acces={p.source}
      role={p.compte.role}
      devise={p.structure.devise}
      paysCode={p.structure.paysCode}
      structure={p.structure}
      modeFormation={p.modeFormation}
      telephone={p.telephone}
      surVueChangee={(vue) => p.signalerSousVue(vue)}
      surFormulaireModifie={p.signalerFormulaireModifie}
      surDonneesChangees={p.signalerDonneesModifiees}
      surConflit={p.surConflitEnregistrement}
      surEntrainement={p.formerSurModule}
      documents={documentsPoste(p.documentPoste)}
    />
  );
}

// Formation : l'apprenant est le nom complet du compte de la session ; ses résultats vivent dans
// le cœur sur le poste, dans le navigateur sur l'appareil d'un collaborateur.
function EcranFormationMonte(p: ProprietesEcran) {
  const acces = useMemo(() => accesFormationPage(p.documentPoste, p.source), [p.documentPoste, p.source]);
  // S'entraîner : mode formation allumé, puis le module ouvert.
  const entrainer = (id: string) => {
    p.formerSurModule(id);
    p.ouvrirModule(id);
  };
  return <EcranFormation modules={p.modules} apprenant={p.compte.nom_complet} acces={acces} surEntrainement={entrainer} />;
}

const ouvreurs = (p: ProprietesEcran): Ouvreurs => ({
  modules: p.modules,
  ouvrirModule: p.ouvrirModule,
  ouvrirCreances: () => p.ouvrirEcran('creances'),
});

export const ECRANS: Readonly<Record<CodeEcran, Rendu>> = {
  accueil: (p) => (
    <EcranAccueil
      source={p.source}
      structure={p.structure}
      compte={p.compte}
      compteurs={p.compteurs}
      modules={p.modules}
      secondaire={p.secondaire}
      enLigne={p.enLigne}
      peutEcrire={p.droits.peutEcrire}
      etroit={p.largeur < 640}
      ouvrirModule={p.ouvrirModule}
      ouvrirAide={() => p.ouvrirEcran('aide')}
      rafraichirCompteurs={p.rafraichirCompteurs}
      ouvrirCarte={(cible) => ouvrirCarte(ouvreurs(p), cible)}
      ouvrirCommande={(id) => ouvrirCommande(ouvreurs(p), id)}
    />
  ),
  creances: (p) => (
    <EcranCreances
      source={p.source}
      structure={p.structure}
      peutEcrire={p.droits.peutEcrire}
      ouvrirLien={ouvrirUrlExterne}
      ouvrirCommande={(id) => ouvrirCommande(ouvreurs(p), id)}
    />
  ),
  module: (p) => <EcranModule {...p} />,
  parametres: (p) => (
    <EcranParametres
      source={p.source}
      structure={p.structure}
      definirStructure={p.definirStructure}
      enregistrerStructure={p.enregistrerStructure}
      compte={p.compte}
      changerNomComplet={p.changerNomComplet}
      telephone={p.telephone}
      reglagesFormulaire={p.reglagesFormulaire}
      definirReglagesFormulaire={p.definirReglagesFormulaire}
      message={p.messageParametres}
      messageErreur={p.messageParametresErreur}
      definirMessage={p.definirMessageParametres}
      rafraichirCompteurs={p.rafraichirCompteurs}
      ouvrirSauvegarde={p.ouvrirSauvegarde}
      signalerFormulaireModifie={p.signalerFormulaireModifie}
    />
  ),
  equipe: (p) => (
    <EcranEquipe
      source={p.source}
      compte={p.compte}
      structure={p.structure}
      surPaquetImporte={p.surPaquetImporte}
      messageExterne={p.messageSync}
      conflitsReportes={p.conflitsReportes ?? 0}
      rouvrirConflits={p.rouvrirConflits}
    />
  ),
  journal: (p) => <EcranJournal source={p.source} />,
  formation: (p) => <EcranFormationMonte {...p} />,
  aide: (p) => (
    <EcranAide
      modules={p.modules}
      assistanceWhatsApp={EDITEUR.assistanceWhatsApp}
      ouvrirModule={p.ouvrirModule}
      ouvrirFormation={() => p.ouvrirEcran('formation')}
    />
  ),
  apropos: () => <EcranAPropos />,
};
