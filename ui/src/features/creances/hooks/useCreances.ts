// Ce que montre la vue des créances : les `montrees` plus anciennes commandes dues (avec le total
// et le nombre de toutes), rangées par la source (le cœur sur le poste, les tables reçues sur
// l'appareil d'un collaborateur), les téléphones du répertoire et la dernière relance de chaque
// commande, relus quand la source annonce des tables changées.
import { useCallback, useEffect, useMemo, useState } from 'react';
import { avecAnciennete, pageDepuisCoeur, type Creances, type PageCreances } from '@/features/creances/domain/creances';
import { indexTelephones } from '@/features/creances/domain/relance';
import type { Fiche } from '@/shared/donnees/fiche';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { jourLocal } from '@/shared/modules/jours';

const CONTACTS = 'personnel_atelier';
const CHAMPS_CONTACTS = ['nom_complet', 'telephone'] as const;
const MESSAGE_REPONSE = 'Réponse inattendue du programme : les créances ne peuvent pas être lues.';

export interface EtatCreances {
  creances: Creances | null;
  telephones: Map<string, string>;
  relances: Readonly<Record<string, string>>;
  erreur: string;
  noterRelance: (id: string, horodatage: string) => void;
}

export function useCreances(
  source: Pick<SourceDonnees, 'creancesClients' | 'lireChampsModule' | 'dernieresRelances' | 'observerTables'>,
  montrees: number,
  maintenant: () => Date = () => new Date(),
): EtatCreances {
  const [page, setPage] = useState<PageCreances | null>(null);
  const [contacts, setContacts] = useState<readonly Fiche[]>([]);
  const [relances, setRelances] = useState<Readonly<Record<string, string>>>({});
  const [erreur, setErreur] = useState('');
  const [revision, setRevision] = useState(0);

  useEffect(() => source.observerTables?.(() => setRevision((n) => n + 1)), [source]);

  useEffect(() => {
    let annule = false;
    void (async () => {
      const [lue, lus, dernieres] = await Promise.all([
        source.creancesClients(0, montrees),
        source.lireChampsModule(CONTACTS, CHAMPS_CONTACTS),
        source.dernieresRelances(),
      ]);
      if (annule) return;
      if (!lue.ok) return setErreur(lue.message);
      if (!lus.ok) return setErreur(lus.message);
      const p = pageDepuisCoeur(lue.valeur);
      if (!p) return setErreur(MESSAGE_REPONSE);
      setErreur('');
      setPage(p);
      setContacts(lus.valeur);
      if (dernieres.ok) setRelances(dernieres.valeur);
      else setErreur(dernieres.message);
    })();
    return () => {
      annule = true;
    };
  }, [source, revision, montrees]);

  const aujourdhui = jourLocal(maintenant());
  const creances = useMemo(() => (page ? avecAnciennete(page, aujourdhui) : null), [page, aujourdhui]);
  const telephones = useMemo(() => indexTelephones(contacts), [contacts]);
  const noterRelance = useCallback((id: string, horodatage: string) => setRelances((r) => ({ ...r, [id]: horodatage })), []);
  return { creances, telephones, relances, erreur, noterRelance };
}
