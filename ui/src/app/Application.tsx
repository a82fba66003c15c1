// Racine de l'interface : séquence de démarrage, puis choix de la surface (chargement, création
// du Propriétaire, déverrouillage, « Rejoindre l'équipe » d'un appareil collaborateur, coquille).
// Tient la session de la fenêtre, la structure, les compteurs de l'accueil, le thème, les
// réglages des formulaires et la disposition téléphone ; sur un appareil collaborateur, le
// client du réseau local (session, tables partagées, boucle de 4 000 ms, inactivité de 5 min).
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Coquille, type ModeSecondaireCoquille, type ProprietesCoquille } from '@/app/Coquille';
import { creerSourceCollaborateur } from '@/app/appareil/source-collaborateur';
import { EnTeteSimple } from '@/app/chrome/EnTete';
import { executerDemarrage, type ResultatDemarrage } from '@/app/demarrage/sequence-demarrage';
import { useClavierVirtuel } from '@/app/hooks/useClavierVirtuel';
import { useClasseTelephone, useDispositionTelephone } from '@/shared/affichage/useDispositionTelephone';
import { useLargeurFenetre } from '@/app/hooks/useLargeurFenetre';
import { useReglagesFormulaire, useTheme } from '@/app/hooks/usePresentation';
import { choisirSurface } from '@/app/navigation/surface';
import type { CodeEcran } from '@/app/navigation/table-ecrans';
import type { IndicesPage } from '@/features/demarrage/domain/detection-secondaire';
import { creerAppareilPage, type AppareilCollaborateur } from '@/features/collaborateur/appareil-page';
import { BlocFileEnAttente } from '@/features/collaborateur/components/BlocFileEnAttente';
import { nouvelUuid } from '@/features/collaborateur/crypto/empreinte';
import { EcranRejoindreEquipe } from '@/features/collaborateur/components/EcranRejoindreEquipe';
import { MESSAGES_SECONDAIRE } from '@/features/collaborateur/domain/controleur-secondaire';
import { compteursDesTables, useBoucleSecondaire, useEtatSecondaire } from '@/features/collaborateur/hooks/useAppareilCollaborateur';
import { fichesFormationAppareil } from '@/features/formation/api/acces-page';
import { LIMITE_INACTIVITE_APPAREIL_MS } from '@/features/session/domain/controleur-verrou';
import { modulesAtelier } from '@/shared/modules/modules-atelier';
import { EcranCreationProprietaire } from '@/features/session/components/EcranCreationProprietaire';
import { EcranDeverrouillage } from '@/features/session/components/EcranDeverrouillage';
import { LIMITE_INACTIVITE_POSTE_MS, RAISON_VERROU, type CauseVerrou } from '@/features/session/domain/controleur-verrou';
import { CLE_SESSION_UID } from '@/features/session/domain/session-demarrage';
import { useControleurVerrou } from '@/features/session/hooks/useControleurVerrou';
import { STRUCTURE_DEFAUT, type Compte, type Structure } from '@/shared/comptes/compte';
import type { CompteursAccueil } from '@/shared/donnees/formes';
import type { ReponseInfoWifi } from '@/shared/donnees/info-wifi';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { creerDocumentPoste } from '@/shared/reseau-local/document-poste';
import { creerRelancesPoste } from '@/shared/reseau-local/relances-poste';
import { NOM_PRODUIT } from '@/shared/produit';
import type { Stockage } from '@/shared/stockage/stockage';

export interface EnvironnementApplication {
  preferences: Stockage; // préférences locales
  session: Stockage; // stockage de session de la fenêtre
  indicesPage: () => IndicesPage;
  interrogerInfoWifi: () => Promise<ReponseInfoWifi>;
  maintenant?: () => number;
  // Client d'un appareil collaborateur, créé quand la détection y conclut (page réelle par défaut).
  appareilCollaborateur?: () => AppareilCollaborateur;
}

interface EtatSession {
  compte: Compte | null;
  comptes: Compte[];
  verrouille: boolean;
  raison: string;
}

export function Application({
  source,
  env,
  ecrans,
}: {
  source: SourceDonnees;
  env: EnvironnementApplication;
  // Table des écrans (les essais en substituent).
  ecrans?: ProprietesCoquille['ecrans'];
}) {
  const [demarrage, setDemarrage] = useState<ResultatDemarrage | null>(null);
  const [session, setSession] = useState<EtatSession>({ compte: null, comptes: [], verrouille: false, raison: '' });
  const [structure, setStructure] = useState<Structure>(() => ({ ...STRUCTURE_DEFAUT, niveaux: [] }));
  const [compteurs, setCompteurs] = useState<CompteursAccueil | null>(null);
  const [ecran, setEcran] = useState<CodeEcran>('accueil');
  // Appareil collaborateur : son client, et la fin de sa reprise de session au démarrage.
  const [appareil, setAppareil] = useState<AppareilCollaborateur | null>(null);
  const [repriseFaite, setRepriseFaite] = useState(false);
  const controleur = appareil?.controleur ?? null;
  const etatSecondaire = useEtatSecondaire(controleur);

  const pret = demarrage !== null;
  const largeur = useLargeurFenetre();
  const telephone = useDispositionTelephone([session.compte?.id, pret, session.verrouille, ecran]);
  useClasseTelephone(telephone);
  const idCompte = session.compte?.id ?? null;
  const [theme, basculerTheme] = useTheme(env.preferences, idCompte);
  const [reglagesFormulaire, definirReglagesFormulaire] = useReglagesFormulaire(env.preferences, idCompte, telephone);
  useClavierVirtuel();

  // La séquence ne se joue qu'une fois, même si React monte deux fois en mode strict.
  const lancee = useRef<Promise<ResultatDemarrage> | null>(null);
  useEffect(() => {
    let actif = true;
    lancee.current ??= executerDemarrage({
      source,
      indices: env.indicesPage(),
      stockageSession: env.session,
      interrogerInfoWifi: env.interrogerInfoWifi,
    }).catch((e: unknown) => ({ type: 'echec' as const, message: "Le cœur de l'application n'a pas répondu : " + String(e) }));
    lancee.current.then((r) => {
      if (!actif) return;
      if (r.type === 'poste') {
        setSession({ compte: r.session.compte, comptes: r.comptes, verrouille: r.session.verrouille, raison: r.session.raison });
        setStructure(r.structure);
        setCompteurs(r.compteurs);
      }
      if (r.type === 'secondaire') {
        const a = (env.appareilCollaborateur ?? creerAppareilPage)();
        setAppareil(a);
        // Un jeton gardé par la fenêtre rouvre la session avant le premier écran.
        void a.controleur.demarrer().finally(() => {
          if (actif) setRepriseFaite(true);
        });
      }
      setDemarrage(r);
    });
    return () => {
      actif = false;
    };
  }, [source, env]);

  // Seule la réponse la plus récente est prise : deux comptages peuvent se croiser.
  const numeroComptage = useRef(0);
  const rafraichirCompteurs = useCallback(async () => {
    const numero = ++numeroComptage.current;
    const r = await source.compteursAccueil();
    if (r.ok && numero === numeroComptage.current) setCompteurs(r.valeur);
  }, [source]);

  const verrouiller = useCallback(
    (motif: CauseVerrou | 'manuel') => {
      env.session.retirer(CLE_SESSION_UID);
      setSession((s) => ({ ...s, verrouille: true, raison: RAISON_VERROU[motif] }));
      // Le cœur ferme aussi sa session ; l'écran de déverrouillage montre la liste à jour.
      void source.verrouiller(motif);
      void source.listeComptes().then((r) => {
        if (r.ok) setSession((s) => ({ ...s, comptes: r.valeur }));
      });
    },
    [env.session, source],
  );

  // Le cœur a pu être verrouillé hors de cette fenêtre (un autre onglet qui démarre, par exemple) :
  // son premier refus « session verrouillée », à n'importe quelle commande, ferme aussi la session
  // de la fenêtre. Avant le démarrage ou déjà verrouillée, rien à faire.
  const sessionCourante = useRef(session);
  sessionCourante.current = session;
  useEffect(
    () =>
      source.observerVerrouillage?.((message) => {
        const s = sessionCourante.current;
        if (s.compte === null || s.verrouille) return;
        sessionCourante.current = { ...s, verrouille: true, raison: message };
        env.session.retirer(CLE_SESSION_UID);
        setSession((actuelle) => ({ ...actuelle, verrouille: true, raison: message }));
        void source.listeComptes().then((r) => {
          if (r.ok) setSession((actuelle) => ({ ...actuelle, comptes: r.valeur }));
        });
      }),
    [source, env.session],
  );

  const ouvrirSession = useCallback(
    (compte: Compte, comptes?: Compte[]) => {
      env.session.ecrire(CLE_SESSION_UID, compte.id);
      setSession((s) => ({ compte, comptes: comptes ?? s.comptes, verrouille: false, raison: '' }));
      void rafraichirCompteurs();
    },
    [env.session, rafraichirCompteurs],
  );

  const secondaire = demarrage?.type === 'secondaire';
  const surface = choisirSurface({
    pret: pret && (!secondaire || repriseFaite),
    echecDemarrage: demarrage?.type === 'echec',
    secondaire,
    compteCourant: secondaire ? etatSecondaire?.compte != null : session.compte !== null,
    verrouille: session.verrouille,
  });

  // Appareil collaborateur : pas d'écran de verrouillage, la déconnexion après 5 minutes le remplace.
  useControleurVerrou({
    actif: surface === 'coquille',
    limiteMs: secondaire ? LIMITE_INACTIVITE_APPAREIL_MS : LIMITE_INACTIVITE_POSTE_MS,
    surVerrou: (cause: CauseVerrou) => {
      if (controleur) controleur.deconnecter(cause === 'inactivite' ? MESSAGES_SECONDAIRE.inactivite : MESSAGES_SECONDAIRE.arrierePlan);
      else verrouiller(cause);
    },
    ...(env.maintenant ? { maintenant: env.maintenant } : {}),
  });
  useBoucleSecondaire(controleur, surface === 'coquille');

  // PDF rendus par le poste pour la session de l'appareil (un 401 la finit).
  const documentPoste = useMemo(
    () => appareil && creerDocumentPoste(appareil.client, { jeton: () => appareil.controleur.lire().jeton, finir: (m, j) => appareil.controleur.finirSession(m, j) }),
    [appareil],
  );
  const modeSecondaire = useMemo<ModeSecondaireCoquille | undefined>(() => {
    if (!appareil || !etatSecondaire || !documentPoste) return undefined;
    const c = appareil.controleur;
    return {
      etat: etatSecondaire,
      synchroniser: () => void c.synchroniser(),
      deconnecter: () => c.deconnecter(MESSAGES_SECONDAIRE.deconnexion),
      documentPoste,
    };
  }, [appareil, etatSecondaire, documentPoste]);

  // Sur l'appareil d'un collaborateur, les écrans lisent et écrivent par sa propre source.
  const sourceAppareil = useMemo(
    () =>
      appareil
        ? creerSourceCollaborateur({
            client: appareil.controleur,
            page: source,
            formation: fichesFormationAppareil,
            maintenant: () => new Date(),
            nouvelUuid: () => nouvelUuid(),
            relances: creerRelancesPoste(appareil.client, {
              jeton: () => appareil.controleur.lire().jeton,
              finir: (m, j) => appareil.controleur.finirSession(m, j),
            }),
          })
        : source,
    [appareil, source],
  );

  switch (surface) {
    case 'chargement':
      return (
        <p className="chargement" role="status">
          Chargement de {NOM_PRODUIT}...
        </p>
      );
    case 'echec':
      return (
        <>
          <EnTeteSimple telephone={telephone} />
          <main className="ecran-acces" data-testid="ecran-demarrage-erreur">
            <p className="message-erreur" role="alert">
              {demarrage?.type === 'echec' ? demarrage.message : ''}
            </p>
          </main>
        </>
      );
    case 'rejoindre': {
      const info = demarrage?.type === 'secondaire' ? demarrage.info : null;
      if (!appareil || !etatSecondaire) return null;
      return (
        <>
          <EnTeteSimple telephone={telephone} />
          <EcranRejoindreEquipe
            key={etatSecondaire.messageRejoindre}
            client={appareil.client}
            derivateur={appareil.derivateur}
            libelleAppareil={appareil.libelleAppareil}
            selNeuf={appareil.selNeuf}
            structureNom={info?.structure_nom}
            inviteParam={info?.inviteParam ?? ''}
            messageRejoindre={etatSecondaire.messageRejoindre}
            identifiantConnu={etatSecondaire.identifiantRejoindre}
            surConnecte={(jeton, compte, structureRecue) => {
              // L'accueil s'ouvre en haut, bannière en vue, quelle que soit la hauteur du formulaire.
              try {
                window.scrollTo(0, 0);
              } catch {
                // environnement sans défilement (essais)
              }
              void appareil.controleur.connecte(jeton, compte, structureRecue);
            }}
            blocFile={<BlocFileEnAttente file={etatSecondaire.file} origine={appareil.origine} />}
          />
        </>
      );
    }
    case 'creation':
      return (
        <>
          <EnTeteSimple telephone={telephone} />
          <EcranCreationProprietaire
            source={source}
            preferences={env.preferences}
            surCree={(creation) => {
              setStructure(creation.structure);
              ouvrirSession(creation.compte, [creation.compte]);
            }}
          />
        </>
      );
    case 'deverrouillage':
      return (
        <>
          <EnTeteSimple telephone={telephone} />
          <EcranDeverrouillage
            source={source}
            comptes={session.comptes}
            raison={session.raison}
            surDeverrouille={(s) => ouvrirSession(s.compte)}
          />
        </>
      );
    case 'coquille': {
      // Ce que la coquille reçoit de même sur le poste et sur l'appareil d'un collaborateur.
      const communes = {
        source: sourceAppareil,
        definirStructure: setStructure,
        theme,
        basculerTheme,
        telephone,
        largeur,
        reglagesFormulaire,
        definirReglagesFormulaire,
        surChangementEcran: setEcran,
        ...(ecrans ? { ecrans } : {}),
      };
      if (modeSecondaire) {
        const e = modeSecondaire.etat;
        return (
          <Coquille
            {...communes}
            compte={e.compte!}
            structure={e.structure}
            compteurs={compteursDesTables(e.tables, modulesAtelier())}
            rafraichirCompteurs={() => appareil!.controleur.rafraichir()}
            verrouiller={modeSecondaire.deconnecter}
            secondaire={modeSecondaire}
          />
        );
      }
      return (
        <Coquille
          {...communes}
          compte={session.compte!}
          structure={structure}
          compteurs={compteurs}
          rafraichirCompteurs={rafraichirCompteurs}
          verrouiller={() => verrouiller('manuel')}
          surCompteModifie={(compte) =>
            setSession((s) => ({ ...s, compte, comptes: s.comptes.map((c) => (c.id === compte.id ? compte : c)) }))
          }
        />
      );
    }
  }
}
