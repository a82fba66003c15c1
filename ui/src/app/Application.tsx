// Racine de l'interface : séquence de démarrage, puis choix de la surface (chargement, création
// du Propriétaire, déverrouillage, coquille). Tient la session de la fenêtre, la structure, les
// compteurs de l'accueil, le thème, les réglages des formulaires et la disposition téléphone.
import { useCallback, useEffect, useRef, useState } from 'react';
import { Coquille, type ProprietesCoquille } from '@/app/Coquille';
import { EnTeteSimple } from '@/app/chrome/EnTete';
import { executerDemarrage, type ResultatDemarrage } from '@/app/demarrage/sequence-demarrage';
import { useClavierVirtuel } from '@/app/hooks/useClavierVirtuel';
import { useClasseTelephone, useDispositionTelephone } from '@/shared/affichage/useDispositionTelephone';
import { useLargeurFenetre } from '@/app/hooks/useLargeurFenetre';
import { useReglagesFormulaire, useTheme } from '@/app/hooks/usePresentation';
import { choisirSurface } from '@/app/navigation/surface';
import type { CodeEcran } from '@/app/navigation/table-ecrans';
import type { IndicesPage } from '@/features/demarrage/domain/detection-secondaire';
import { EcranCreationProprietaire } from '@/features/session/components/EcranCreationProprietaire';
import { EcranDeverrouillage } from '@/features/session/components/EcranDeverrouillage';
import { LIMITE_INACTIVITE_POSTE_MS, RAISON_VERROU, type CauseVerrou } from '@/features/session/domain/controleur-verrou';
import { CLE_SESSION_UID } from '@/features/session/domain/session-demarrage';
import { useControleurVerrou } from '@/features/session/hooks/useControleurVerrou';
import { STRUCTURE_DEFAUT, type Compte, type Structure } from '@/shared/comptes/compte';
import type { CompteursAccueil } from '@/shared/donnees/formes';
import type { ReponseInfoWifi } from '@/shared/donnees/info-wifi';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { NOM_PRODUIT } from '@/shared/produit';
import type { Stockage } from '@/shared/stockage/stockage';

export interface EnvironnementApplication {
  preferences: Stockage; // préférences locales
  session: Stockage; // stockage de session de la fenêtre
  indicesPage: () => IndicesPage;
  interrogerInfoWifi: () => Promise<ReponseInfoWifi>;
  maintenant?: () => number;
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

  const surface = choisirSurface({
    pret,
    echecDemarrage: demarrage?.type === 'echec',
    secondaire: demarrage?.type === 'secondaire',
    compteCourant: session.compte !== null,
    verrouille: session.verrouille,
  });

  useControleurVerrou({
    actif: surface === 'coquille',
    limiteMs: LIMITE_INACTIVITE_POSTE_MS,
    surVerrou: (cause: CauseVerrou) => verrouiller(cause),
    ...(env.maintenant ? { maintenant: env.maintenant } : {}),
  });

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
    case 'rejoindre':
      // L'écran « Rejoindre l'équipe » de l'appareil collaborateur se monte ici.
      return (
        <>
          <EnTeteSimple telephone={telephone} />
          <main className="ecran-acces" data-testid="ecran-rejoindre" />
        </>
      );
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
    case 'coquille':
      return (
        <Coquille
          source={source}
          compte={session.compte!}
          structure={structure}
          definirStructure={setStructure}
          compteurs={compteurs}
          rafraichirCompteurs={rafraichirCompteurs}
          theme={theme}
          basculerTheme={basculerTheme}
          telephone={telephone}
          largeur={largeur}
          reglagesFormulaire={reglagesFormulaire}
          definirReglagesFormulaire={definirReglagesFormulaire}
          verrouiller={() => verrouiller('manuel')}
          surChangementEcran={setEcran}
          {...(ecrans ? { ecrans } : {})}
        />
      );
  }
}
