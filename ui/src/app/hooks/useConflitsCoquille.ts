// Conflits de la coquille, les deux flux : ceux d'un paquet de synchronisation (poste), gardés
// par le cœur et relus à l'ouverture, et ceux du Wi-Fi (appareil collaborateur), gardés par son
// client jusqu'au choix. La boîte est ouverte exactement tant qu'il y a des conflits montrés ;
// ses messages vont à la ligne de l'écran où ils ont été donnés.
import { useCallback, useEffect, useRef, useState } from 'react';
import type { CodeEcran } from '@/app/navigation/table-ecrans';
import { ajouterConflits } from '@/features/synchronisation/domain/comparaison';
import type { AnnonceSync } from '@/features/synchronisation/hooks/usePaquetSync';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import type { ConflitSync, IssueResolutionSync } from '@/shared/donnees/synchronisation';
import type { Resultat } from '@/shared/resultat';

export interface ParametresConflits {
  source: Pick<SourceDonnees, 'conflitsSync' | 'resoudreConflitSync'>;
  // Conflits Wi-Fi gardés par le client d'un appareil collaborateur (seul flux qui existe
  // alors) ; le choix passe par la source, comme pour un paquet.
  conflitsWifi: readonly ConflitSync[] | undefined;
  ecran: CodeEcran;
  // Ligne de message des paramètres (l'écran des paramètres a la sienne).
  annoncerParametres: (annonce: AnnonceSync) => void;
  // Un choix appliqué a changé les tables.
  surTablesChangees: () => void;
}

/** Message de « Reporter » : les conflits restent, et l'on dit où les reprendre. */
export function messageConflitsReportes(n: number): string {
  const conflits = n > 1 ? `${n} conflits restent` : '1 conflit reste';
  return `Conflits reportés : ${conflits} en attente, à résoudre depuis l'écran Équipe.`;
}

export function useConflitsCoquille({ source, conflitsWifi: wifi, ecran, annoncerParametres, surTablesChangees }: ParametresConflits) {
  const secondaire = wifi !== undefined;
  const conflitsWifi = wifi ?? [];
  // Conflits de paquet en attente.
  const [conflits, setConflits] = useState<ConflitSync[]>([]);
  // Message de la boîte pour la ligne de message de l'écran où il a été donné.
  const [annonceSync, setAnnonceSync] = useState<{ annonce: AnnonceSync; ecran: CodeEcran } | null>(null);
  // Conflits Wi-Fi : « Reporter » ne fait que fermer la boîte (nombre de conflits à ce moment),
  // qu'un conflit de plus ou la bannière rouvrent.
  const [wifiReportes, setWifiReportes] = useState<number | null>(null);
  const boiteWifiOuverte = conflitsWifi.length > 0 && (wifiReportes === null || conflitsWifi.length > wifiReportes);
  // Conflits de paquet : « Reporter » ferme la boîte sans rien perdre ; le cœur les garde, l'écran
  // Équipe la rouvre, un paquet qui en apporte de nouveaux aussi.
  const [paquetReporte, setPaquetReporte] = useState(false);
  const montres = secondaire ? (boiteWifiOuverte ? conflitsWifi : []) : paquetReporte ? [] : conflits;

  const ecranCourant = useRef(ecran);
  ecranCourant.current = ecran;
  const rappels = useRef({ annoncerParametres, surTablesChangees });
  rappels.current = { annoncerParametres, surTablesChangees };

  // Un message donné sur un autre écran ne suit pas la navigation.
  useEffect(() => {
    setAnnonceSync((a) => (a && a.ecran !== ecran ? null : a));
  }, [ecran]);

  // Les conflits d'un paquet sont gardés par le cœur jusqu'au choix : relus à l'ouverture.
  useEffect(() => {
    if (secondaire) return undefined;
    let actif = true;
    void source.conflitsSync().then((r) => {
      if (actif && r.ok) setConflits((courants) => ajouterConflits(r.valeur, courants));
    });
    return () => {
      actif = false;
    };
  }, [secondaire, source]);

  // Le message va à la ligne de l'écran courant : celle des paramètres, sinon celle de l'équipe
  // ou, ailleurs, une ligne de la coquille.
  const annoncer = useCallback((annonce: AnnonceSync) => {
    if (ecranCourant.current === 'parametres') rappels.current.annoncerParametres(annonce);
    else setAnnonceSync({ annonce, ecran: ecranCourant.current });
  }, []);

  const surPaquetImporte = useCallback((recus: ConflitSync[]) => {
    rappels.current.surTablesChangees();
    if (recus.length > 0) {
      setConflits((courants) => ajouterConflits(courants, recus));
      setPaquetReporte(false);
    }
  }, []);

  // Un enregistrement du poste refusé pour une version périmée : le cœur a mis le conflit en
  // attente (la saisie comprise) ; la liste est relue et la boîte s'ouvre, même après un report.
  const surConflitEnregistrement = useCallback(() => {
    if (secondaire) return;
    void source.conflitsSync().then((r) => {
      if (!r.ok) return;
      setConflits(r.valeur);
      setPaquetReporte(false);
    });
  }, [secondaire, source]);

  const surResolution = useCallback(
    (r: Resultat<IssueResolutionSync>) => {
      // Conflit Wi-Fi : la liste est celle du client, qui l'a déjà mise à jour.
      if (secondaire) {
        if (!r.ok) annoncer({ texte: r.message, erreur: true });
        return;
      }
      if (r.ok) {
        setConflits(r.valeur.conflits);
        annoncer({ texte: r.valeur.message, erreur: !r.valeur.resolu });
        if (r.valeur.resolu) rappels.current.surTablesChangees();
        return;
      }
      annoncer({ texte: r.message, erreur: true });
      // Refus du cœur : la liste affichée peut ne plus être la sienne (conflit déjà réglé
      // ailleurs) ; elle est relue pour ne pas rester bloquée sur un conflit disparu.
      void source.conflitsSync().then((l) => {
        if (l.ok) setConflits(l.valeur);
      });
    },
    [annoncer, source, secondaire],
  );

  const nombreWifi = conflitsWifi.length;
  const nombrePaquet = conflits.length;
  const reporter = useCallback(() => {
    if (secondaire) {
      setWifiReportes(nombreWifi);
      return;
    }
    setPaquetReporte(true);
    annoncer({ texte: messageConflitsReportes(nombrePaquet), erreur: false });
  }, [annoncer, secondaire, nombreWifi, nombrePaquet]);

  return {
    // Conflits que la boîte montre (vide : boîte fermée).
    montres,
    surResolution,
    reporter,
    surPaquetImporte,
    surConflitEnregistrement,
    // Conflits de paquet reportés (écran Équipe) et leur réouverture.
    reportesPaquet: !secondaire && paquetReporte ? conflits.length : 0,
    rouvrirPaquet: useCallback(() => setPaquetReporte(false), []),
    // Conflits Wi-Fi reportés (compteur de la bannière) et leur réouverture.
    reportesWifi: boiteWifiOuverte ? 0 : conflitsWifi.length,
    rouvrirWifi: useCallback(() => setWifiReportes(null), []),
    // Message pour la ligne de l'écran Équipe, et pour celle de la coquille sur les autres écrans.
    messageEquipe: annonceSync?.ecran === 'equipe' ? annonceSync.annonce : null,
    messageCoquille: annonceSync && annonceSync.ecran !== 'equipe' && annonceSync.ecran === ecran ? annonceSync.annonce : null,
  };
}
