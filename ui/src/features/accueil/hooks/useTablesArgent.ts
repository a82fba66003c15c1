// L'argent de l'atelier de l'accueil, demandé à la source à chaque nouveau compte des fiches
// (même moment que les compteurs), quand elle annonce des tables changées (appareil d'un
// collaborateur) et quand le jour change. Sur le poste, le cœur fait les sommes (commande
// argent_atelier, quelques Ko quelle que soit la taille des tables) ; sur l'appareil d'un
// collaborateur, la source les fait par les mêmes règles sur les tables reçues.
import { useEffect, useState } from 'react';
import { argentDepuisCoeur, type ArgentAtelier } from '@/features/accueil/domain/argent-atelier';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { jourLocal } from '@/shared/modules/jours';

export const MESSAGE_REPONSE_ARGENT = "Réponse inattendue du cœur pour l'argent de l'atelier.";

export function useArgentAtelier(
  acces: Pick<SourceDonnees, 'argentAtelier' | 'observerTables'>,
  // Change quand les fiches ont pu changer (les compteurs de l'accueil recomptés).
  jeton: unknown,
  maintenant: () => Date = () => new Date(),
): { argent: ArgentAtelier | null; erreur: string } {
  const [argent, setArgent] = useState<ArgentAtelier | null>(null);
  const [erreur, setErreur] = useState('');
  const [revision, setRevision] = useState(0);
  const aujourdhui = jourLocal(maintenant());

  useEffect(() => acces.observerTables?.(() => setRevision((n) => n + 1)), [acces]);

  useEffect(() => {
    let annule = false;
    void (async () => {
      const r = await acces.argentAtelier(aujourdhui);
      if (annule) return;
      if (!r.ok) return setErreur(r.message);
      const lu = argentDepuisCoeur(r.valeur);
      setErreur(lu ? '' : MESSAGE_REPONSE_ARGENT);
      setArgent(lu);
    })();
    return () => {
      annule = true;
    };
  }, [acces, jeton, revision, aujourdhui]);

  return { argent, erreur };
}
