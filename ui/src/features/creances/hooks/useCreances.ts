// Ce que montre la vue des créances : les commandes dues, les téléphones du répertoire et la
// dernière relance de chaque commande, lus par la source, et relus quand elle annonce des tables
// changées (appareil d'un collaborateur, dont le journal des relances reste sur le poste).
import { useCallback, useEffect, useMemo, useState } from 'react';
import { creancesClients, type Creances } from '@/features/creances/domain/creances';
import { indexTelephones } from '@/features/creances/domain/relance';
import type { Fiche } from '@/shared/donnees/fiche';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { jourLocal } from '@/shared/modules/jours';

const COMMANDES = 'commandes_menuiserie';
const CONTACTS = 'personnel_atelier';
// Les seuls champs que lit la vue : à 50 000 fiches, la lecture reste petite.
const CHAMPS_COMMANDES = ['numero_commande', 'nom_client', 'reste_a_payer', 'date_livraison', 'date_commande'] as const;
const CHAMPS_CONTACTS = ['nom_complet', 'telephone'] as const;

export interface EtatCreances {
  creances: Creances | null;
  telephones: Map<string, string>;
  relances: Readonly<Record<string, string>>;
  erreur: string;
  noterRelance: (id: string, horodatage: string) => void;
}

export function useCreances(
  source: Pick<SourceDonnees, 'lireChampsModule' | 'dernieresRelances' | 'observerTables'>,
  maintenant: () => Date = () => new Date(),
): EtatCreances {
  const [tables, setTables] = useState<{ commandes: readonly Fiche[]; contacts: readonly Fiche[] } | null>(null);
  const [relances, setRelances] = useState<Readonly<Record<string, string>>>({});
  const [erreur, setErreur] = useState('');
  const [revision, setRevision] = useState(0);

  useEffect(() => source.observerTables?.(() => setRevision((n) => n + 1)), [source]);

  useEffect(() => {
    let annule = false;
    void (async () => {
      const [commandes, contacts, dernieres] = await Promise.all([
        source.lireChampsModule(COMMANDES, CHAMPS_COMMANDES),
        source.lireChampsModule(CONTACTS, CHAMPS_CONTACTS),
        source.dernieresRelances(),
      ]);
      if (annule) return;
      if (!commandes.ok) return setErreur(commandes.message);
      if (!contacts.ok) return setErreur(contacts.message);
      setTables({ commandes: commandes.valeur, contacts: contacts.valeur });
      if (dernieres.ok) setRelances(dernieres.valeur);
      else setErreur(dernieres.message);
    })();
    return () => {
      annule = true;
    };
  }, [source, revision]);

  const aujourdhui = jourLocal(maintenant());
  const creances = useMemo(() => (tables ? creancesClients(tables.commandes, aujourdhui) : null), [tables, aujourdhui]);
  const telephones = useMemo(() => indexTelephones(tables?.contacts ?? []), [tables]);
  const noterRelance = useCallback((id: string, horodatage: string) => setRelances((r) => ({ ...r, [id]: horodatage })), []);
  return { creances, telephones, relances, erreur, noterRelance };
}
