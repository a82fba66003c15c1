// Coquille complète, une fois la session ouverte : bannières, en-tête, tiroirs, barre latérale,
// zone principale, dialogues et barre du bas. Elle tient la navigation (écran courant, module,
// pile de retour, garde des formulaires modifiés) ; un verrouillage la démonte, et le
// déverrouillage repart de l'accueil avec une pile vide.
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { BarreContextuelle, BarreLaterale, BarreNavigationBas } from '@/app/chrome/Barres';
import { BanniereFormation, DialogueProtection } from '@/app/chrome/Dialogues';
import { EnTete } from '@/app/chrome/EnTete';
import { TiroirModules, TiroirPlus } from '@/app/chrome/Tiroirs';
import { ECRANS, type ProprietesEcran, type RenduEcran } from '@/app/ecrans';
import { OUTILS_BARRE_LATERALE, OUTILS_TIROIR_MODULES, OUTILS_TIROIR_PLUS, entreesVisibles } from '@/app/navigation/menus';
import {
  SOUS_VUE_LISTE,
  doitProtegerFormulaire,
  ecranAutorise,
  etatNavigationInitial,
  ouvrirEcran as naviguerVersEcran,
  ouvrirModule as naviguerVersModule,
  premierRetour,
  retourArriere,
} from '@/app/navigation/navigation';
import { TABLE_ECRANS, type CodeEcran } from '@/app/navigation/table-ecrans';
import type { ReglagesFormulaire } from '@/shared/affichage/reglages-formulaire';
import type { Theme } from '@/shared/affichage/theme';
import type { Compte, Structure } from '@/shared/comptes/compte';
import { droitsDuRole } from '@/shared/comptes/droits';
import type { CompteursAccueil } from '@/shared/donnees/formes';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { modulesAtelier } from '@/shared/modules/modules-atelier';
import { prechargerModules } from '@/features/modules/hooks/precharger';
import { useSuiviServeurWifi } from '@/features/equipe/hooks/useSuiviServeurWifi';
import { oublierFichesLues, signalerTablesChangees } from '@/features/modules/hooks/useFichesModule';
import { DialogueSauvegarde, type DemandeSauvegarde } from '@/features/parametres/components/DialogueSauvegarde';
import { fusionnerStructure } from '@/shared/comptes/compte';
import type { ResultatExport, ResultatRestauration } from '@/shared/donnees/sauvegarde';
import { DialogueConflitsSync } from '@/features/synchronisation/components/DialogueConflitsSync';
import { ajouterConflits } from '@/features/synchronisation/domain/comparaison';
import type { AnnonceSync } from '@/features/synchronisation/hooks/usePaquetSync';
import type { ConflitSync, IssueResolutionSync } from '@/shared/donnees/synchronisation';
import type { Resultat } from '@/shared/resultat';
import { EVENEMENT_RETOUR, EVENEMENT_RETOUR_CALENDRIER, EVENEMENT_RETOUR_MODULE } from '@/shared/navigation/evenements-retour';
import { BanniereWifi } from '@/features/collaborateur/components/BanniereWifi';
import type { ChangementSoumis, EtatSecondaire, ReponseSoumission } from '@/features/collaborateur/domain/controleur-secondaire';
import type { DependancesExportPdf } from '@/shared/documents/exporter-pdf';
import type { ChoixConflit } from '@/shared/donnees/synchronisation';


export function demanderRetour(): void {
  window.dispatchEvent(new Event(EVENEMENT_RETOUR));
}

function defilerEnHaut() {
  try {
    window.scrollTo(0, 0);
  } catch {
    // environnement sans défilement (essais)
  }
}

// Appareil collaborateur : l'état de son client et ses opérations (bannière, tables partagées
// des modules, changements soumis au poste, conflits Wi-Fi, PDF rendus par le poste).
export interface ModeSecondaireCoquille {
  etat: EtatSecondaire;
  synchroniser: () => void;
  deconnecter: () => void;
  soumettreChangement: (c: ChangementSoumis) => Promise<ReponseSoumission>;
  resoudreConflit: (table: string, id: string, choix: ChoixConflit) => Promise<Resultat<IssueResolutionSync>>;
  exportPdf: () => DependancesExportPdf;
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

  const [nav, setNav] = useState(() => etatNavigationInitial(modules[0]!.id));
  const [ouvertures, setOuvertures] = useState(0);
  const [tiroirModules, setTiroirModules] = useState(false);
  const [tiroirPlus, setTiroirPlus] = useState(false);
  const [barreRepliee, setBarreRepliee] = useState(false);
  const [enAttente, setEnAttente] = useState<{ action: () => void } | null>(null);
  const [modeFormation, setModeFormation] = useState(false);
  const [messageParametres, setMessageParametres] = useState({ texte: '', erreur: false });
  const [sauvegarde, setSauvegarde] = useState<DemandeSauvegarde | null>(null);
  const definirMessageParametres = useCallback((texte: string, erreur = false) => setMessageParametres({ texte, erreur }), []);
  // Conflits de synchronisation en attente : la boîte est ouverte exactement tant qu'il y en a.
  const [conflits, setConflits] = useState<ConflitSync[]>([]);
  // Message de la boîte des conflits pour la ligne de message de l'écran où il a été donné.
  const [annonceSync, setAnnonceSync] = useState<{ annonce: AnnonceSync; ecran: CodeEcran } | null>(null);
  // Conflits Wi-Fi : gardés par le client jusqu'au choix ; « Reporter » ne fait que fermer la
  // boîte (nombre de conflits à ce moment), qu'un conflit de plus ou la bannière rouvrent.
  const [wifiReportes, setWifiReportes] = useState<number | null>(null);
  const conflitsWifi = modeSecondaire?.etat.conflits ?? [];
  const boiteWifiOuverte = conflitsWifi.length > 0 && (wifiReportes === null || conflitsWifi.length > wifiReportes);
  const conflitsMontres = secondaire ? (boiteWifiOuverte ? conflitsWifi : []) : conflits;

  // Les gestionnaires d'événements de la fenêtre lisent l'état le plus récent.
  const etat = useRef({
    nav,
    enAttente,
    tiroirOuvert: tiroirModules || tiroirPlus,
    sauvegardeOuverte: sauvegarde !== null,
    conflitsEnAttente: conflitsMontres.length > 0,
  });
  etat.current = {
    nav,
    enAttente,
    tiroirOuvert: tiroirModules || tiroirPlus,
    sauvegardeOuverte: sauvegarde !== null,
    conflitsEnAttente: conflitsMontres.length > 0,
  };

  // Les tables des modules sont lues d'avance : la première ouverture d'un module est immédiate.
  const sourceDonnees = p.source;
  useEffect(() => (secondaire ? undefined : prechargerModules(sourceDonnees, modules)), [secondaire, sourceDonnees, modules]);

  const { rafraichirCompteurs, surChangementEcran } = p;
  useEffect(() => {
    surChangementEcran?.(nav.ecran);
    setAnnonceSync((a) => (a && a.ecran !== nav.ecran ? null : a));
  }, [nav.ecran, surChangementEcran]);

  // Les conflits d'un paquet sont gardés par le cœur jusqu'au choix : relus à l'ouverture.
  useEffect(() => {
    if (secondaire) return undefined;
    let actif = true;
    void sourceDonnees.conflitsSync().then((r) => {
      if (actif && r.ok) setConflits((courants) => ajouterConflits(r.valeur, courants));
    });
    return () => {
      actif = false;
    };
  }, [secondaire, sourceDonnees]);

  // Les tables ont changé : lignes des modules oubliées, compteurs relus.
  const tablesChangees = useCallback(() => {
    oublierFichesLues();
    void rafraichirCompteurs();
  }, [rafraichirCompteurs]);

  // Poste : le serveur du réseau local est suivi ; les écritures des collaborateurs font relire
  // les listes montrées et les compteurs.
  const surEcrituresReseau = useCallback(() => {
    tablesChangees();
    signalerTablesChangees();
  }, [tablesChangees]);
  useSuiviServeurWifi(sourceDonnees, !secondaire, surEcrituresReseau);

  const surPaquetImporte = useCallback(
    (recus: ConflitSync[]) => {
      tablesChangees();
      if (recus.length > 0) setConflits((courants) => ajouterConflits(courants, recus));
    },
    [tablesChangees],
  );

  // Le message va à la ligne de l'écran courant : celle des paramètres, sinon celle de l'équipe
  // ou, ailleurs, une ligne de la coquille.
  const annoncerSync = useCallback((annonce: AnnonceSync) => {
    if (etat.current.nav.ecran === 'parametres') setMessageParametres(annonce);
    else setAnnonceSync({ annonce, ecran: etat.current.nav.ecran });
  }, []);

  const surResolution = useCallback(
    (r: Resultat<IssueResolutionSync>) => {
      // Conflit Wi-Fi : la liste est celle du client, qui l'a déjà mise à jour.
      if (secondaire) {
        if (!r.ok) annoncerSync({ texte: r.message, erreur: true });
        return;
      }
      if (r.ok) {
        setConflits(r.valeur.conflits);
        annoncerSync({ texte: r.valeur.message, erreur: !r.valeur.resolu });
        if (r.valeur.resolu) tablesChangees();
        return;
      }
      annoncerSync({ texte: r.message, erreur: true });
      // Refus du cœur : la liste affichée peut ne plus être la sienne (conflit déjà réglé
      // ailleurs) ; elle est relue pour ne pas rester bloquée sur un conflit disparu.
      void sourceDonnees.conflitsSync().then((l) => {
        if (l.ok) setConflits(l.valeur);
      });
    },
    [annoncerSync, tablesChangees, sourceDonnees, secondaire],
  );

  const reporterConflits = useCallback(() => {
    if (secondaire) {
      setWifiReportes(conflitsWifi.length);
      return;
    }
    setConflits([]);
    void sourceDonnees.reporterConflitsSync().then((r) => {
      if (!r.ok) annoncerSync({ texte: r.message, erreur: true });
    });
  }, [sourceDonnees, annoncerSync, secondaire, conflitsWifi.length]);

  const fermerTiroirs = useCallback(() => {
    setTiroirModules(false);
    setTiroirPlus(false);
  }, []);

  const garder = useCallback(
    (action: () => void) => {
      if (doitProtegerFormulaire(etat.current.nav)) {
        fermerTiroirs();
        setEnAttente({ action });
      } else {
        action();
      }
    },
    [fermerTiroirs],
  );

  const ouvrirModule = useCallback(
    (id: string) =>
      garder(() => {
        setNav((n) => naviguerVersModule(n, id));
        setOuvertures((o) => o + 1);
        fermerTiroirs();
        defilerEnHaut();
      }),
    [garder, fermerTiroirs],
  );

  const ouvrirEcran = useCallback(
    (ecran: CodeEcran, options?: { racine?: boolean }) => {
      if (!ecranAutorise(ecran, droits, secondaire)) return;
      garder(() => {
        setNav((n) => naviguerVersEcran(n, ecran, options?.racine ?? false));
        setOuvertures((o) => o + 1);
        fermerTiroirs();
        defilerEnHaut();
        if (ecran === 'accueil') void rafraichirCompteurs();
      });
    },
    [droits, secondaire, garder, fermerTiroirs, rafraichirCompteurs],
  );

  useEffect(() => {
    const surRetour = () => {
      const { nav: n, enAttente: attente, tiroirOuvert, sauvegardeOuverte, conflitsEnAttente } = etat.current;
      const premier = premierRetour({
        calendrierOuvert: document.querySelector('.korvan-cal-popover') !== null,
        protectionOuverte: attente !== null,
        sauvegardeOuverte,
        conflitsEnAttente,
        tiroirOuvert,
      });
      switch (premier) {
        case 'calendrier':
          window.dispatchEvent(new Event(EVENEMENT_RETOUR_CALENDRIER));
          return;
        case 'protection':
          setEnAttente(null);
          return;
        case 'tiroirs':
          fermerTiroirs();
          return;
        case 'sauvegarde':
          setSauvegarde(null);
          return;
        case 'conflits':
          reporterConflits();
          return;
        case 'module': {
          const demande = new Event(EVENEMENT_RETOUR_MODULE, { cancelable: true });
          if (!window.dispatchEvent(demande)) return;
          const suite = retourArriere(n);
          if (!suite) return;
          setNav(suite);
          if (suite.ecran === 'accueil') void rafraichirCompteurs();
        }
      }
    };
    window.addEventListener(EVENEMENT_RETOUR, surRetour);
    return () => window.removeEventListener(EVENEMENT_RETOUR, surRetour);
  }, [fermerTiroirs, rafraichirCompteurs, reporterConflits]);

  const { definirStructure, source } = p;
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

  const surExporte = useCallback((r: ResultatExport) => {
    setSauvegarde(null);
    setMessageParametres({ texte: r.message, erreur: !r.ok });
  }, []);

  // Les tables changent toutes : les lignes gardées en mémoire par les modules sont oubliées,
  // la structure restaurée devient celle en usage, les compteurs sont relus.
  const surRestaure = useCallback(
    (r: ResultatRestauration) => {
      oublierFichesLues();
      if (r.structure !== null) definirStructure(fusionnerStructure(r.structure));
      setSauvegarde(null);
      setMessageParametres({ texte: r.message, erreur: false });
      void rafraichirCompteurs();
    },
    [definirStructure, rafraichirCompteurs],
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
    signalerFormulaireModifie: (modifie) => setNav((n) => (n.formulaireModifie === modifie ? n : { ...n, formulaireModifie: modifie })),
    signalerSousVue: (sousVue) => setNav((n) => (n.sousVue === sousVue ? n : { ...n, sousVue })),
    formerSurModule: (id) => {
      setModeFormation(true);
      setNav((n) => ({ ...n, moduleId: id }));
    },
    signalerDonneesModifiees: () => void rafraichirCompteurs(),
    rafraichirCompteurs,
    definirStructure: p.definirStructure,
    enregistrerStructure,
    definirMessageParametres,
    ouvrirSauvegarde: setSauvegarde,
    definirReglagesFormulaire: p.definirReglagesFormulaire,
    surPaquetImporte,
    messageSync: annonceSync?.ecran === 'equipe' ? annonceSync.annonce : null,
    ...(modeSecondaire
      ? {
          tablesExternes: modeSecondaire.etat.tables,
          mutationExterne: modeSecondaire.soumettreChangement,
          documentsModule: { exportPdf: modeSecondaire.exportPdf },
        }
      : {}),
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
    fermer: fermerTiroirs,
    ouvrirModule,
    ouvrirEcran: (ecran: CodeEcran, racine?: boolean) => ouvrirEcran(ecran, { racine: racine ?? false }),
    basculerTheme: p.basculerTheme,
    verrouiller: p.verrouiller,
  };
  const Ecran = (p.ecrans ?? ECRANS)[nav.ecran];

  return (
    <div className={barreRepliee ? 'coquille coquille--repliee' : 'coquille'}>
      {modeSecondaire && (
        <BanniereWifi
          enLigne={modeSecondaire.etat.enLigne}
          nomComplet={p.compte.nom_complet}
          role={p.compte.role}
          enAttente={modeSecondaire.etat.file.length}
          conflitsReportes={boiteWifiOuverte ? 0 : conflitsWifi.length}
          synchroniser={modeSecondaire.synchroniser}
          deconnecter={modeSecondaire.deconnecter}
          rouvrirConflits={() => setWifiReportes(null)}
        />
      )}
      {modeFormation && <BanniereFormation quitter={() => setModeFormation(false)} />}
      <EnTete
        telephone={p.telephone}
        surAccueil={nav.ecran === 'accueil'}
        theme={p.theme}
        barreRepliee={barreRepliee}
        tiroirModulesOuvert={tiroirModules}
        afficherParametres={ecranAutorise('parametres', droits, secondaire)}
        identifiant={p.compte.identifiant}
        secondaire={secondaire}
        retour={demanderRetour}
        basculerTiroirModules={() => {
          setTiroirModules((o) => !o);
          setTiroirPlus(false);
        }}
        basculerBarre={() => setBarreRepliee((r) => !r)}
        basculerTheme={p.basculerTheme}
        ouvrirParametres={() => ouvrirEcran('parametres')}
        verrouiller={p.verrouiller}
      />
      {tiroirModules && <TiroirModules {...communTiroirs} modules={modules} outils={outilsTiroir} />}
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
          {annonceSync && annonceSync.ecran !== 'equipe' && annonceSync.ecran === nav.ecran && (
            <p
              className={annonceSync.annonce.erreur ? 'message-erreur' : 'message-succes'}
              data-testid="message-sync"
              role={annonceSync.annonce.erreur ? 'alert' : 'status'}
            >
              {annonceSync.annonce.texte}
            </p>
          )}
          <Ecran key={`${nav.ecran}:${nav.ecran === 'module' ? nav.moduleId : ''}:${ouvertures}`} {...proprietes} />
        </main>
      </div>
      {enAttente && (
        <DialogueProtection
          continuer={() => setEnAttente(null)}
          quitter={() => {
            const { action } = enAttente;
            setEnAttente(null);
            setNav((n) => ({ ...n, formulaireModifie: false }));
            action();
          }}
        />
      )}
      {sauvegarde && (
        <DialogueSauvegarde
          demande={sauvegarde}
          source={p.source}
          structure={p.structure}
          surAnnuler={() => setSauvegarde(null)}
          surExporte={surExporte}
          surRestaure={surRestaure}
        />
      )}
      {tiroirPlus && <TiroirPlus {...communTiroirs} autresModules={modules.slice(3)} outils={outilsPlus} />}
      {barreBas && (
        <BarreNavigationBas
          ecran={nav.ecran}
          moduleId={nav.moduleId}
          premiersModules={modules.slice(0, 3)}
          plusOuvert={tiroirPlus}
          ouvrirModule={ouvrirModule}
          basculerPlus={() => {
            setTiroirPlus((o) => !o);
            setTiroirModules(false);
          }}
        />
      )}
      {conflitsMontres.length > 0 && (
        <DialogueConflitsSync
          conflits={conflitsMontres}
          modules={modules}
          source={modeSecondaire ? { resoudreConflitSync: modeSecondaire.resoudreConflit } : p.source}
          surResolution={surResolution}
          reporter={reporterConflits}
        />
      )}
    </div>
  );
}
