// Coquille complète, une fois la session ouverte : bannières, en-tête, tiroirs, barre latérale,
// zone principale, dialogues et barre du bas. Elle câble ses parties : navigation (écran,
// module, pile de retour, garde des formulaires modifiés), conflits, sauvegarde et retour ; un
// verrouillage la démonte, et le déverrouillage repart de l'accueil avec une pile vide.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { BarreContextuelle, BarreLaterale, BarreNavigationBas } from '@/app/chrome/Barres';
import { BanniereFormation, DialogueProtection } from '@/app/chrome/Dialogues';
import { EnTete } from '@/app/chrome/EnTete';
import { TiroirModules, TiroirPlus } from '@/app/chrome/Tiroirs';
import { ECRANS, type ProprietesEcran, type RenduEcran } from '@/app/ecrans';
import { useConflitsCoquille } from '@/app/hooks/useConflitsCoquille';
import { useDialogueSauvegarde } from '@/app/hooks/useDialogueSauvegarde';
import { useNavigationCoquille } from '@/app/hooks/useNavigationCoquille';
import { demanderRetour, useRetourCoquille } from '@/app/hooks/useRetourCoquille';
import { OUTILS_BARRE_LATERALE, OUTILS_TIROIR_MODULES, OUTILS_TIROIR_PLUS, entreesVisibles } from '@/app/navigation/menus';
import { SOUS_VUE_LISTE, ecranAutorise } from '@/app/navigation/navigation';
import { TABLE_ECRANS, type CodeEcran } from '@/app/navigation/table-ecrans';
import type { ReglagesFormulaire } from '@/shared/affichage/reglages-formulaire';
import type { Theme } from '@/shared/affichage/theme';
import type { Compte, Structure } from '@/shared/comptes/compte';
import { droitsDuRole } from '@/shared/comptes/droits';
import type { CompteursAccueil } from '@/shared/donnees/formes';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import type { DocumentPoste } from '@/shared/reseau-local/document-poste';
import { modulesAtelier } from '@/shared/modules/modules-atelier';
import { BanniereWifi } from '@/features/collaborateur/components/BanniereWifi';
import type { EtatSecondaire } from '@/features/collaborateur/domain/controleur-secondaire';
import { useSuiviServeurWifi } from '@/features/equipe/hooks/useSuiviServeurWifi';
import { prechargerModules } from '@/features/modules/hooks/precharger';
import { deviseOuDefaut } from '@/features/modules/domain/nombres';
import { oublierFichesLues, signalerTablesChangees } from '@/features/modules/hooks/useFichesModule';
import { DialogueSauvegarde } from '@/features/parametres/components/DialogueSauvegarde';
import { MESSAGE_NOM_COMPLET_ENREGISTRE } from '@/features/parametres/domain/messages-parametres';
import { DialogueConflitsSync } from '@/features/synchronisation/components/DialogueConflitsSync';

export { demanderRetour };

// Appareil collaborateur : l'état de son client (bannière, menus, conflits Wi-Fi en attente) et
// ses gestes (synchroniser, se déconnecter), et les PDF rendus par le poste. Ses fiches et ses
// choix de conflit passent par sa source de données, comme sur le poste.
export interface ModeSecondaireCoquille {
  etat: EtatSecondaire;
  synchroniser: () => void;
  deconnecter: () => void;
  documentPoste: DocumentPoste;
}

export interface ProprietesCoquille {
  source: SourceDonnees;
  compte: Compte;
  structure: Structure;
  definirStructure: (s: Structure) => void;
  compteurs: CompteursAccueil | null;
  rafraichirCompteurs: () => Promise<void>;
  theme: Theme;
  basculerTheme: () => void;
  telephone: boolean;
  largeur: number;
  reglagesFormulaire: ReglagesFormulaire;
  definirReglagesFormulaire: (r: ReglagesFormulaire) => void;
  verrouiller: () => void;
  // Le compte de la session a changé (nom complet) : l'application le garde.
  surCompteModifie?: ((compte: Compte) => void) | undefined;
  // Signale l'écran courant à l'application (la disposition téléphone se remesure alors).
  surChangementEcran?: (ecran: CodeEcran) => void;
  // Table des écrans (les essais en substituent).
  ecrans?: Readonly<Record<CodeEcran, RenduEcran>>;
  secondaire?: ModeSecondaireCoquille | undefined;
}

export function Coquille(p: ProprietesCoquille) {
  const modules = modulesAtelier();
  const modeSecondaire = p.secondaire;
  const secondaire = modeSecondaire !== undefined;
  const droits = useMemo(() => droitsDuRole(p.compte.role), [p.compte.role]);
  const { rafraichirCompteurs, surChangementEcran, definirStructure, source } = p;

  const [barreRepliee, setBarreRepliee] = useState(false);
  const [modeFormation, setModeFormation] = useState(false);
  const [messageParametres, setMessageParametres] = useState({ texte: '', erreur: false });
  const definirMessageParametres = useCallback((texte: string, erreur = false) => setMessageParametres({ texte, erreur }), []);

  const navigation = useNavigationCoquille({
    premierModuleId: modules[0]!.id,
    droits,
    secondaire,
    surAccueil: useCallback(() => void rafraichirCompteurs(), [rafraichirCompteurs]),
  });
  const { nav, ouvrirModule, ouvrirEcran } = navigation;

  // Les tables ont changé : lignes des modules oubliées, compteurs relus.
  const tablesChangees = useCallback(() => {
    oublierFichesLues();
    void rafraichirCompteurs();
  }, [rafraichirCompteurs]);

  const conflits = useConflitsCoquille({
    source,
    conflitsWifi: modeSecondaire?.etat.conflits,
    ecran: nav.ecran,
    annoncerParametres: setMessageParametres,
    surTablesChangees: tablesChangees,
  });
  const sauvegarde = useDialogueSauvegarde({ annoncer: definirMessageParametres, definirStructure, rafraichirCompteurs });

  useRetourCoquille({
    protectionOuverte: navigation.protectionOuverte,
    sauvegardeOuverte: sauvegarde.demande !== null,
    conflitsEnAttente: conflits.montres.length > 0,
    tiroirOuvert: navigation.tiroirOuvert,
    fermerProtection: navigation.continuerSaisie,
    fermerSauvegarde: sauvegarde.fermer,
    reporterConflits: conflits.reporter,
    fermerTiroirs: navigation.fermerTiroirs,
    reculer: navigation.reculer,
  });

  // Les tables des modules sont lues d'avance : la première ouverture d'un module est immédiate.
  const deviseModules = deviseOuDefaut(p.structure.devise);
  useEffect(() => prechargerModules(source, modules, { devise: deviseModules }), [source, modules, deviseModules]);

  useEffect(() => {
    surChangementEcran?.(nav.ecran);
  }, [nav.ecran, surChangementEcran]);

  // Poste : le serveur du réseau local est suivi ; les écritures des collaborateurs font relire
  // les listes montrées et les compteurs.
  const surEcrituresReseau = useCallback(() => {
    tablesChangees();
    signalerTablesChangees();
  }, [tablesChangees]);
  useSuiviServeurWifi(source, !secondaire, surEcrituresReseau);

  const enregistrerStructure = useCallback(
    async (structure: Structure, confirmation: string) => {
      definirStructure(structure);
      const r = await source.enregistrerStructure(structure);
      // Un refus du cœur se montre : un réglage perdu ne doit pas passer pour gardé. La
      // structure modifiée reste en usage jusqu'au prochain démarrage.
      setMessageParametres(r.ok ? { texte: confirmation, erreur: false } : { texte: r.message, erreur: true });
      return r.ok;
    },
    [definirStructure, source],
  );

  const { surCompteModifie } = p;
  const changerNomComplet = useCallback(
    async (nom: string) => {
      const r = await source.changerNomComplet(nom);
      if (r.ok) surCompteModifie?.(r.valeur);
      setMessageParametres(r.ok ? { texte: MESSAGE_NOM_COMPLET_ENREGISTRE, erreur: false } : { texte: r.message, erreur: true });
      return r.ok;
    },
    [source, surCompteModifie],
  );

  const module = modules.find((m) => m.id === nav.moduleId) ?? modules[0]!;
  const definition = TABLE_ECRANS[nav.ecran];
  const proprietes: ProprietesEcran = {
    source: p.source,
    compte: p.compte,
    droits,
    structure: p.structure,
    secondaire,
    enLigne: modeSecondaire?.etat.enLigne ?? true,
    modeFormation,
    modules,
    module,
    titre: definition.titreDefaut,
    telephone: p.telephone,
    largeur: p.largeur,
    compteurs: p.compteurs,
    reglagesFormulaire: p.reglagesFormulaire,
    messageParametres: messageParametres.texte,
    messageParametresErreur: messageParametres.erreur,
    ouvrirModule,
    ouvrirEcran,
    signalerFormulaireModifie: navigation.signalerFormulaireModifie,
    signalerSousVue: navigation.signalerSousVue,
    formerSurModule: (id) => {
      setModeFormation(true);
      navigation.choisirModule(id);
    },
    signalerDonneesModifiees: () => void rafraichirCompteurs(),
    rafraichirCompteurs,
    definirStructure: p.definirStructure,
    enregistrerStructure,
    changerNomComplet,
    definirMessageParametres,
    ouvrirSauvegarde: sauvegarde.ouvrir,
    definirReglagesFormulaire: p.definirReglagesFormulaire,
    surPaquetImporte: conflits.surPaquetImporte,
    surConflitEnregistrement: conflits.surConflitEnregistrement,
    messageSync: conflits.messageEquipe,
    conflitsReportes: conflits.reportesPaquet,
    rouvrirConflits: conflits.rouvrirPaquet,
    ...(modeSecondaire ? { documentPoste: modeSecondaire.documentPoste } : {}),
  };

  const outilsTiroir = entreesVisibles(OUTILS_TIROIR_MODULES, droits, secondaire);
  const outilsPlus = entreesVisibles(OUTILS_TIROIR_PLUS, droits, secondaire);
  const outilsBarre = entreesVisibles(OUTILS_BARRE_LATERALE, droits, secondaire);
  const barreBas = definition.afficherBarreInferieure && !(nav.ecran === 'module' && nav.sousVue !== SOUS_VUE_LISTE);
  const communTiroirs = {
    ecran: nav.ecran,
    moduleId: nav.moduleId,
    theme: p.theme,
    secondaire,
    fermer: navigation.fermerTiroirs,
    ouvrirModule,
    ouvrirEcran: (ecran: CodeEcran, racine?: boolean) => ouvrirEcran(ecran, { racine: racine ?? false }),
    basculerTheme: p.basculerTheme,
    verrouiller: p.verrouiller,
  };
  const Ecran = (p.ecrans ?? ECRANS)[nav.ecran];
  const messageCoquille = conflits.messageCoquille;

  return (
    <div className={barreRepliee ? 'coquille coquille--repliee' : 'coquille'}>
      {modeSecondaire && (
        <BanniereWifi
          enLigne={modeSecondaire.etat.enLigne}
          nomComplet={p.compte.nom_complet}
          role={p.compte.role}
          enAttente={modeSecondaire.etat.file.length}
          conflitsReportes={conflits.reportesWifi}
          synchroniser={modeSecondaire.synchroniser}
          deconnecter={modeSecondaire.deconnecter}
          rouvrirConflits={conflits.rouvrirWifi}
        />
      )}
      {modeFormation && <BanniereFormation quitter={() => setModeFormation(false)} />}
      <EnTete
        telephone={p.telephone}
        surAccueil={nav.ecran === 'accueil'}
        theme={p.theme}
        barreRepliee={barreRepliee}
        tiroirModulesOuvert={navigation.tiroirModules}
        afficherParametres={ecranAutorise('parametres', droits, secondaire)}
        identifiant={p.compte.identifiant}
        secondaire={secondaire}
        retour={demanderRetour}
        basculerTiroirModules={navigation.basculerTiroirModules}
        basculerBarre={() => setBarreRepliee((r) => !r)}
        basculerTheme={p.basculerTheme}
        ouvrirParametres={() => ouvrirEcran('parametres')}
        verrouiller={p.verrouiller}
      />
      {navigation.tiroirModules && <TiroirModules {...communTiroirs} modules={modules} outils={outilsTiroir} />}
      <div className="corps">
        {!barreRepliee && (
          <BarreLaterale
            ecran={nav.ecran}
            moduleId={nav.moduleId}
            modules={modules}
            outils={outilsBarre}
            nomsComplets={p.largeur >= 1024}
            ouvrirModule={ouvrirModule}
            ouvrirEcran={(ecran) => ouvrirEcran(ecran)}
          />
        )}
        <main className={barreBas ? 'zone-principale zone-principale--barre-bas' : 'zone-principale'}>
          {definition.afficherBarreContextuelle && (
            <BarreContextuelle definition={definition} retour={demanderRetour} accueil={() => ouvrirEcran('accueil', { racine: true })} />
          )}
          {messageCoquille && (
            <p className={messageCoquille.erreur ? 'message-erreur' : 'message-succes'} data-testid="message-sync" role={messageCoquille.erreur ? 'alert' : 'status'}>
              {messageCoquille.texte}
            </p>
          )}
          <Ecran key={`${nav.ecran}:${nav.ecran === 'module' ? nav.moduleId : ''}:${navigation.ouvertures}`} {...proprietes} />
        </main>
      </div>
      {navigation.protectionOuverte && <DialogueProtection continuer={navigation.continuerSaisie} quitter={navigation.quitterSansEnregistrer} />}
      {sauvegarde.demande && (
        <DialogueSauvegarde
          demande={sauvegarde.demande}
          source={p.source}
          structure={p.structure}
          surAnnuler={sauvegarde.fermer}
          surExporte={sauvegarde.surExporte}
          surRestaure={sauvegarde.surRestaure}
        />
      )}
      {navigation.tiroirPlus && <TiroirPlus {...communTiroirs} autresModules={modules.slice(3)} outils={outilsPlus} />}
      {barreBas && (
        <BarreNavigationBas
          ecran={nav.ecran}
          moduleId={nav.moduleId}
          premiersModules={modules.slice(0, 3)}
          plusOuvert={navigation.tiroirPlus}
          ouvrirModule={ouvrirModule}
          basculerPlus={navigation.basculerTiroirPlus}
        />
      )}
      {conflits.montres.length > 0 && (
        <DialogueConflitsSync
          conflits={conflits.montres}
          modules={modules}
          devise={p.structure.devise}
          source={p.source}
          surResolution={conflits.surResolution}
          reporter={conflits.reporter}
        />
      )}
    </div>
  );
}
