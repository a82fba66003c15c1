// Une table lue d'avance se prépare pendant les temps morts de la page, par petites tranches :
// parts des cartes et place des valeurs dans les colonnes (tableau large ou téléphone, selon la
// disposition du moment), puis l'ordre du tri d'ouverture dans le fil de calcul ; le texte
// cherché de chaque fiche vient ensuite, pendant que la table suivante se lit. La première ouverture du module n'a plus qu'à additionner des parts, prendre
// des maxima gardés et relire un ordre prêt : ce qui croît avec la table est fait avant le clic.
import type { ConfigModule } from '@/shared/modules/types';
import type { Fiche } from '@/shared/donnees/fiche';
import { CLASSE_TELEPHONE } from '@/shared/affichage/useDispositionTelephone';
import { colonnesTelephone } from '@/features/modules/domain/colonnes-telephone';
import { contexteListeInitial } from '@/features/modules/domain/lignes-visibles';
import { colonnesLarges, largeursMinimales, placesLargesModule } from '@/features/modules/components/TableLarge';
import { mesureurTelephone, placesTelephoneModule } from '@/features/modules/components/TableTelephone';
import { lireContexteListe } from '@/features/modules/hooks/contextes-liste';
import { preparerParts } from '@/features/modules/hooks/indicateurs-rapides';
import { preparerRecherche } from '@/features/modules/hooks/lignes-visibles-rapides';
import { placesMaximales } from '@/features/modules/hooks/places-par-fiche';
import { preparerTris } from '@/features/modules/hooks/tris-prepares';

export interface CadrePreparation {
  devise: string;
  // Disposition de la page au moment de préparer ; lue sur la racine du document à défaut.
  telephone?: boolean;
}

export interface Preparation {
  // Résolue quand ce qui sert à l'ouverture est prêt (ou annulé) : la table suivante se lit alors.
  readonly fin: Promise<void>;
  annuler(): void;
}

function dispositionTelephone(): boolean {
  return typeof document !== 'undefined' && document.documentElement.classList.contains(CLASSE_TELEPHONE);
}

export function preparerListe(module: ConfigModule, fiches: readonly Fiche[], cadre: CadrePreparation, tranche = 400): Preparation {
  const telephone = cadre.telephone ?? dispositionTelephone();
  const larges = colonnesLarges(module);
  const tel = colonnesTelephone(module);
  const places = telephone ? placesTelephoneModule(module, tel, cadre.devise, mesureurTelephone()) : placesLargesModule(larges, cadre.devise, module.id);
  let annule = false;
  let minuterie: ReturnType<typeof setTimeout> | undefined;
  let annulerTri: (() => void) | null = null;
  let annulerRecherche: (() => void) | null = null;
  let terminer: () => void = () => {};
  const fin = new Promise<void>((ok) => {
    terminer = ok;
  });
  let i = 0;
  const suite = () => {
    minuterie = undefined;
    if (annule) return;
    const bout = Math.min(fiches.length, i + tranche);
    preparerParts(module, fiches, i, bout);
    for (let k = i; k < bout; k++) places(fiches[k] as Fiche);
    i = bout;
    if (i < fiches.length) {
      minuterie = setTimeout(suite, 0);
      return;
    }
    // Maxima de toute la liste, gardés pour elle : l'ouverture les relit.
    if (telephone) placesMaximales(fiches, tel.length, places);
    else largeursMinimales(larges, fiches, cadre.devise, module.id);
    const contexte = lireContexteListe(module.id) ?? contexteListeInitial(module);
    if (contexte.triColonne !== '') annulerTri = preparerTris(module, fiches, [contexte.triColonne], 0);
    annulerRecherche = preparerRecherche(fiches);
    terminer();
  };
  minuterie = setTimeout(suite, 0);
  return {
    fin,
    annuler() {
      annule = true;
      if (minuterie !== undefined) clearTimeout(minuterie);
      annulerTri?.();
      annulerRecherche?.();
      terminer();
    },
  };
}
