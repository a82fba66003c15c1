// Tables que lit l'accueil pour l'argent de l'atelier : leurs seuls champs utiles, lus par la
// source à chaque nouveau compte des fiches (même moment que les compteurs) et quand la source
// annonce des tables changées (appareil d'un collaborateur). Le calcul, une passe par table,
// n'est refait que quand les tables ou le jour changent, jamais à un simple rendu.
import { useEffect, useMemo, useState } from 'react';
import { argentAtelier, type ArgentAtelier, type TablesArgent } from '@/features/accueil/domain/argent-atelier';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { jourLocal } from '@/shared/modules/jours';

const TABLES = { commandes: 'commandes_menuiserie', stocks: 'stock_bois_quincaillerie', caisse: 'caisse_menuiserie' } as const;

// Les seuls champs que lit le calcul : à 50 000 fiches, la lecture reste petite.
export const CHAMPS_ARGENT = {
  commandes: ['numero_commande', 'nom_client', 'date_livraison', 'statut', 'reste_a_payer'],
  stocks: ['stock_actuel', 'seuil_alerte'],
  caisse: ['date_operation', 'montant_entree', 'montant_sortie'],
} as const;

export function useArgentAtelier(
  acces: Pick<SourceDonnees, 'lireChampsModule' | 'observerTables'>,
  // Change quand les fiches ont pu changer (les compteurs de l'accueil recomptés).
  jeton: unknown,
  maintenant: () => Date = () => new Date(),
): { argent: ArgentAtelier | null; erreur: string } {
  const [lues, setLues] = useState<TablesArgent | null>(null);
  const [erreur, setErreur] = useState('');
  const [revision, setRevision] = useState(0);

  useEffect(() => acces.observerTables?.(() => setRevision((n) => n + 1)), [acces]);

  useEffect(() => {
    let annule = false;
    void (async () => {
      const [commandes, stocks, caisse] = await Promise.all([
        acces.lireChampsModule(TABLES.commandes, CHAMPS_ARGENT.commandes),
        acces.lireChampsModule(TABLES.stocks, CHAMPS_ARGENT.stocks),
        acces.lireChampsModule(TABLES.caisse, CHAMPS_ARGENT.caisse),
      ]);
      if (annule) return;
      const echec = [commandes, stocks, caisse].find((r) => !r.ok);
      if (echec && !echec.ok) {
        setErreur(echec.message);
        return;
      }
      setErreur('');
      if (commandes.ok && stocks.ok && caisse.ok) setLues({ commandes: commandes.valeur, stocks: stocks.valeur, caisse: caisse.valeur });
    })();
    return () => {
      annule = true;
    };
  }, [acces, jeton, revision]);

  const aujourdhui = jourLocal(maintenant());
  const argent = useMemo(() => (lues ? argentAtelier(lues, aujourdhui) : null), [lues, aujourdhui]);
  return { argent, erreur };
}
