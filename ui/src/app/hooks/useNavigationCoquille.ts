// Navigation de la coquille : écran courant, module, pile de retour, garde des formulaires
// modifiés et tiroirs. Chaque ouverture remonte l'écran (clé `ouvertures`) et défile en haut.
import { useCallback, useRef, useState } from 'react';
import {
  doitProtegerFormulaire,
  ecranAutorise,
  etatNavigationInitial,
  ouvrirEcran as naviguerVersEcran,
  ouvrirModule as naviguerVersModule,
  retourArriere,
  type EtatNavigation,
} from '@/app/navigation/navigation';
import type { CodeEcran } from '@/app/navigation/table-ecrans';
import type { DroitsRole } from '@/shared/comptes/droits';

function defilerEnHaut() {
  try {
    window.scrollTo(0, 0);
  } catch {
    // environnement sans défilement (essais)
  }
}

export interface ParametresNavigation {
  premierModuleId: string;
  droits: DroitsRole;
  // Appareil collaborateur : les écrans réservés au poste ne s'ouvrent pas.
  secondaire: boolean;
  // L'accueil se rouvre sur des compteurs relus.
  surAccueil: () => void;
}

export function useNavigationCoquille({ premierModuleId, droits, secondaire, surAccueil }: ParametresNavigation) {
  const [nav, setNav] = useState(() => etatNavigationInitial(premierModuleId));
  const [ouvertures, setOuvertures] = useState(0);
  const [tiroirModules, setTiroirModules] = useState(false);
  const [tiroirPlus, setTiroirPlus] = useState(false);
  // Action retenue par la garde des modifications non enregistrées.
  const [enAttente, setEnAttente] = useState<{ action: () => void } | null>(null);

  // Les gestionnaires d'événements de la fenêtre lisent l'état le plus récent.
  const navCourante = useRef(nav);
  navCourante.current = nav;

  const fermerTiroirs = useCallback(() => {
    setTiroirModules(false);
    setTiroirPlus(false);
  }, []);

  const garder = useCallback(
    (action: () => void) => {
      if (doitProtegerFormulaire(navCourante.current)) {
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
        if (ecran === 'accueil') surAccueil();
      });
    },
    [droits, secondaire, garder, fermerTiroirs, surAccueil],
  );

  // Dernière étape du retour : dépiler (rien quand il n'y a nulle part où aller).
  const reculer = useCallback(() => {
    const suite = retourArriere(navCourante.current);
    if (!suite) return;
    setNav(suite);
    if (suite.ecran === 'accueil') surAccueil();
  }, [surAccueil]);

  const changer = (f: (n: EtatNavigation) => EtatNavigation) => setNav(f);

  return {
    nav,
    ouvertures,
    tiroirModules,
    tiroirPlus,
    tiroirOuvert: tiroirModules || tiroirPlus,
    protectionOuverte: enAttente !== null,
    fermerTiroirs,
    basculerTiroirModules: () => {
      setTiroirModules((o) => !o);
      setTiroirPlus(false);
    },
    basculerTiroirPlus: () => {
      setTiroirPlus((o) => !o);
      setTiroirModules(false);
    },
    ouvrirModule,
    ouvrirEcran,
    reculer,
    // Garde : rester sur le formulaire, ou le quitter sans enregistrer et suivre l'action retenue.
    continuerSaisie: useCallback(() => setEnAttente(null), []),
    quitterSansEnregistrer: () => {
      if (!enAttente) return;
      const { action } = enAttente;
      setEnAttente(null);
      setNav((n) => ({ ...n, formulaireModifie: false }));
      action();
    },
    signalerFormulaireModifie: (modifie: boolean) => setNav((n) => (n.formulaireModifie === modifie ? n : { ...n, formulaireModifie: modifie })),
    signalerSousVue: (sousVue: string) => setNav((n) => (n.sousVue === sousVue ? n : { ...n, sousVue })),
    choisirModule: (moduleId: string) => changer((n) => ({ ...n, moduleId })),
  };
}

export type NavigationCoquille = ReturnType<typeof useNavigationCoquille>;
