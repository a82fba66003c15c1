// Ce qu'ouvrent les cartes de l'argent de l'atelier : la vue des créances, ou la liste d'un
// module posée sur son filtre d'alerte (recherche vidée), ou la fiche d'une commande.
import type { CibleCarte } from '@/features/accueil/components/CartesArgent';
import { contexteListeInitial } from '@/features/modules/domain/lignes-visibles';
import { demanderFiche, ecrireContexteListe, lireContexteListe } from '@/features/modules/hooks/contextes-liste';
import {
  FILTRE_CE_MOIS,
  FILTRE_LIVRAISON_EN_RETARD,
  FILTRE_LIVRAISON_SOUS_7_JOURS,
  FILTRE_STOCK_BAS,
} from '@/shared/modules/filtres-alertes';
import type { ConfigModule } from '@/shared/modules/types';

const LISTES: Readonly<Record<Exclude<CibleCarte, 'creances'>, { moduleId: string; filtre: string }>> = {
  'caisse-mois': { moduleId: 'module5', filtre: FILTRE_CE_MOIS },
  'livraisons-en-retard': { moduleId: 'module1', filtre: FILTRE_LIVRAISON_EN_RETARD },
  'livraisons-sous-7-jours': { moduleId: 'module1', filtre: FILTRE_LIVRAISON_SOUS_7_JOURS },
  'stock-bas': { moduleId: 'module3', filtre: FILTRE_STOCK_BAS },
};

export interface Ouvreurs {
  modules: readonly ConfigModule[];
  ouvrirModule: (id: string) => void;
  ouvrirCreances: () => void;
}

export function ouvrirCarte(o: Ouvreurs, cible: CibleCarte): void {
  if (cible === 'creances') return o.ouvrirCreances();
  const { moduleId, filtre } = LISTES[cible];
  const module = o.modules.find((m) => m.id === moduleId);
  if (!module) return;
  const avant = lireContexteListe(moduleId) ?? contexteListeInitial(module);
  ecrireContexteListe(moduleId, { ...avant, recherche: '', filtreStatut: filtre, scrollY: 0 });
  o.ouvrirModule(moduleId);
}

export function ouvrirCommande(o: Ouvreurs, id: string): void {
  demanderFiche('module1', id);
  o.ouvrirModule('module1');
}
