// État des copies lu du cœur à l'ouverture, puis relu toutes les 700 ms tant qu'une copie est
// en cours (la progression des paramètres et la ligne de l'accueil suivent sans bloquer).
import { useCallback, useEffect, useRef, useState } from 'react';
import type { EtatCopies } from '@/shared/donnees/copies';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';

export const PERIODE_SUIVI_COPIE_MS = 700;

export function useEtatCopies(source: SourceDonnees) {
  const [etat, setEtat] = useState<EtatCopies | null>(null);
  const [erreur, setErreur] = useState('');
  const monte = useRef(true);

  const relire = useCallback(async () => {
    const r = await source.etatCopies();
    if (!monte.current) return;
    if (r.ok) {
      setEtat(r.valeur);
      setErreur('');
    } else {
      setErreur(r.message);
    }
  }, [source]);

  useEffect(() => {
    monte.current = true;
    void relire();
    return () => {
      monte.current = false;
    };
  }, [relire]);

  const enCours = etat?.enCours === true;
  useEffect(() => {
    if (!enCours) return undefined;
    const minuteur = window.setInterval(() => void relire(), PERIODE_SUIVI_COPIE_MS);
    return () => window.clearInterval(minuteur);
  }, [enCours, relire]);

  return { etat, erreur, definirEtat: setEtat, relire };
}
