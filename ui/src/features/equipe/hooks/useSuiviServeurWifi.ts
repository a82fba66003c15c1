// La coquille du poste suit le serveur du réseau local : état lu au démarrage (un serveur laissé
// en marche par une page précédente apparaît en marche), puis relu toutes les 2000 ms tant qu'il
// tourne. Le cycle d'échange lui-même vit dans le cœur ; quand son compteur d'écritures bouge,
// les listes et les compteurs sont relus.
import { useEffect, useRef } from 'react';
import { etatServeurPage, useEtatServeur, type EtatServeurPartage } from '@/features/equipe/domain/etat-serveur-partage';
import { PERIODE_ETAT_WIFI_MS } from '@/features/equipe/domain/reseau-local';
import type { EtatServeurWifi } from '@/shared/donnees/formes';
import type { Resultat } from '@/shared/resultat';

export interface LecteurEtatServeur {
  present(): boolean;
  etatServeurWifi(): Promise<Resultat<EtatServeurWifi>>;
}

export function useSuiviServeurWifi(
  source: LecteurEtatServeur,
  actifSurCePoste: boolean,
  surChangements: () => void,
  partage: EtatServeurPartage = etatServeurPage,
  periodeMs = PERIODE_ETAT_WIFI_MS,
): void {
  const etat = useEtatServeur(partage);
  const rappel = useRef(surChangements);
  rappel.current = surChangements;
  const vu = useRef<number | null>(null);

  // Un changement du compteur (pas la première lecture) : des écritures du réseau sont arrivées.
  const relire = useRef(async () => {});
  relire.current = async () => {
    const r = await source.etatServeurWifi();
    // Échec (session verrouillée, cœur occupé) : l'état connu reste, la relecture suivante dira.
    if (!r.ok) return;
    const precedent = vu.current;
    vu.current = r.valeur.changements;
    partage.publier(r.valeur);
    if (precedent !== null && r.valeur.changements !== precedent) rappel.current();
  };

  useEffect(() => {
    if (!actifSurCePoste || !source.present()) return;
    void relire.current();
  }, [actifSurCePoste, source]);

  useEffect(() => {
    if (!actifSurCePoste || !etat.actif || !source.present()) return undefined;
    const minuteur = setInterval(() => void relire.current(), periodeMs);
    return () => clearInterval(minuteur);
  }, [actifSurCePoste, etat.actif, source, periodeMs]);
}
