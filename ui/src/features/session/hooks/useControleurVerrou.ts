// Branche le contrôleur de verrouillage sur la fenêtre tant que `actif` : appuis du pointeur et
// touches comme activité, vérification toutes les 15 s, fenêtre cachée puis revenue. L'horloge
// et les minuteries sont injectables ; par défaut, celles de la page.
import { useEffect, useRef } from 'react';
import {
  INTERVALLE_VERIFICATION_MS,
  fenetreMasquee,
  fenetreVisible,
  horlogesAuDemarrage,
  noterActivite,
  verifierInactivite,
  type CauseVerrou,
} from '@/features/session/domain/controleur-verrou';

export interface OptionsControleurVerrou {
  actif: boolean;
  limiteMs: number;
  surVerrou: (cause: CauseVerrou) => void;
  maintenant?: () => number;
  intervalleMs?: number;
}

export function useControleurVerrou({
  actif,
  limiteMs,
  surVerrou,
  maintenant = Date.now,
  intervalleMs = INTERVALLE_VERIFICATION_MS,
}: OptionsControleurVerrou): void {
  const rappel = useRef(surVerrou);
  rappel.current = surVerrou;
  const horloge = useRef(maintenant);
  horloge.current = maintenant;

  useEffect(() => {
    if (!actif) return;
    const now = () => horloge.current();
    let horloges = horlogesAuDemarrage(now());
    let fini = false;

    const verrouiller = (cause: CauseVerrou) => {
      if (fini) return;
      arreter();
      rappel.current(cause);
    };
    const activite = () => {
      horloges = noterActivite(horloges, now());
    };
    const verifier = () => {
      const cause = verifierInactivite(horloges, now(), limiteMs);
      if (cause) verrouiller(cause);
    };
    const visibilite = () => {
      if (document.visibilityState === 'hidden') {
        horloges = fenetreMasquee(horloges, now());
        return;
      }
      const r = fenetreVisible(horloges, now(), limiteMs);
      horloges = r.horloges;
      if (r.cause) verrouiller(r.cause);
    };

    const minuterie = setInterval(verifier, intervalleMs);
    window.addEventListener('pointerdown', activite, true);
    window.addEventListener('keydown', activite, true);
    document.addEventListener('visibilitychange', visibilite);
    function arreter() {
      fini = true;
      clearInterval(minuterie);
      window.removeEventListener('pointerdown', activite, true);
      window.removeEventListener('keydown', activite, true);
      document.removeEventListener('visibilitychange', visibilite);
    }
    return arreter;
  }, [actif, limiteMs, intervalleMs]);
}
