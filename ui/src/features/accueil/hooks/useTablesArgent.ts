// Tables que lit l'accueil pour l'argent de l'atelier : sur le poste, leurs seuls champs utiles lus
// par la source à chaque nouveau compte des fiches (même moment que les compteurs) ; sur
// l'appareil d'un collaborateur, celles reçues du poste. Le calcul, une passe par table, n'est refait que quand les tables ou
// le jour changent, jamais à un simple rendu.
import { useEffect, useMemo, useState } from 'react';
import { argentAtelier, type ArgentAtelier, type TablesArgent } from '@/features/accueil/domain/argent-atelier';
import type { Fiche } from '@/shared/donnees/fiche';
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { jourLocal } from '@/shared/modules/jours';

export type TablesRecues = Readonly<Record<string, readonly Fiche[] | undefined>>;

const TABLES = { commandes: 'commandes_menuiserie', stocks: 'stock_bois_quincaillerie', caisse: 'caisse_menuiserie' } as const;

// Les seuls champs que lit le calcul : à 50 000 fiches, la lecture reste petite.
export const CHAMPS_ARGENT = {
  commandes: ['numero_commande', 'nom_client', 'date_livraison', 'statut', 'reste_a_payer'],
  stocks: ['stock_actuel', 'seuil_alerte'],
  caisse: ['date_operation', 'montant_entree', 'montant_sortie'],
} as const;

function depuisRecues(t: TablesRecues): TablesArgent {
  return { commandes: t[TABLES.commandes] ?? [], stocks: t[TABLES.stocks] ?? [], caisse: t[TABLES.caisse] ?? [] };
}

export function useArgentAtelier(
  acces: Pick<SourceDonnees, 'lireChampsModule'>,
  recues: TablesRecues | undefined,
  // Change quand les fiches ont pu changer (les compteurs de l'accueil recomptés).
  jeton: unknown,
  maintenant: () => Date = () => new Date(),
): { argent: ArgentAtelier | null; erreur: string } {
  const [lues, setLues] = useState<TablesArgent | null>(null);
  const [erreur, setErreur] = useState('');

  useEffect(() => {
    if (recues) return;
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
  }, [acces, recues, jeton]);

  const tables = useMemo(() => (recues ? depuisRecues(recues) : lues), [recues, lues]);
  const aujourdhui = jourLocal(maintenant());
  const argent = useMemo(() => (tables ? argentAtelier(tables, aujourdhui) : null), [tables, aujourdhui]);
  return { argent, erreur };
}
