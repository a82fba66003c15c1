// Contexte de la liste d'un module : recherche, filtre de statut, tri et position de
// défilement, gardés pour le retour sur le module ; lignes visibles qui en découlent ;
// sélection des lignes.
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from 'react';
import type { ConfigModule } from '@/shared/modules/types';
import type { Fiche } from '@/shared/donnees/fiche';
import { useDerniere } from '@/shared/react/useDerniere';
import { contexteListeInitial, FILTRE_TOUS, type ContexteListe } from '@/features/modules/domain/lignes-visibles';
import { retirerDeSelection } from '@/features/modules/domain/selection';
import type { SensTri } from '@/features/modules/domain/tri';
import { ecrireContexteListe, lireContexteListe } from '@/features/modules/hooks/contextes-liste';
import { filtrer, preparerRecherche, trier } from '@/features/modules/hooks/lignes-visibles-rapides';
import { preparerTris } from '@/features/modules/hooks/tris-prepares';
import { colonnesTelephone } from '@/features/modules/domain/colonnes-telephone';

export interface TriListe {
  triColonne: string;
  triSens: SensTri;
}

export function useContexteListe(module: ConfigModule, fiches: readonly Fiche[], listeMontree: boolean) {
  const depart = useMemo(() => lireContexteListe(module.id) ?? contexteListeInitial(module), [module]);
  const [recherche, setRecherche] = useState(depart.recherche);
  const [filtreStatut, setFiltreStatut] = useState(depart.filtreStatut);
  const [tri, setTri] = useState<TriListe>({ triColonne: depart.triColonne, triSens: depart.triSens });
  const [selection, setSelection] = useState<ReadonlySet<string>>(() => new Set());
  const scrollListe = useRef(depart.scrollY);
  // Position à retrouver au prochain dessin de la liste (null : rien à faire).
  const [scrollARetablir, setScrollARetablir] = useState<number | null>(depart.scrollY > 0 ? depart.scrollY : null);

  const triees = useMemo(() => trier(module, fiches, tri.triColonne, tri.triSens), [module, fiches, tri]);
  const visibles = useMemo(() => filtrer(module, triees, filtreStatut, recherche), [module, triees, filtreStatut, recherche]);
  // Les textes cherchés se préparent dès le chargement, pendant que la liste se dessine.
  useEffect(() => preparerRecherche(fiches), [fiches]);
  // Puis les ordres de chaque colonne triable (tableau large et téléphone), hors du fil de la page.
  const triables = useMemo(() => [...module.colonnes.slice(0, 6), ...colonnesTelephone(module).map((c) => c.cle)], [module]);
  useEffect(() => preparerTris(module, fiches, triables), [module, fiches, triables]);

  const contexteCourant = useCallback(
    (scrollY: number): ContexteListe => ({ recherche, filtreStatut, triColonne: tri.triColonne, triSens: tri.triSens, scrollY }),
    [recherche, filtreStatut, tri],
  );
  useEffect(() => {
    ecrireContexteListe(module.id, contexteCourant(scrollListe.current));
  }, [module.id, contexteCourant]);

  // La position suit le défilement tant que la liste est montrée.
  useEffect(() => {
    if (!listeMontree) return;
    const suivre = () => {
      scrollListe.current = window.scrollY;
    };
    window.addEventListener('scroll', suivre, { passive: true });
    return () => window.removeEventListener('scroll', suivre);
  }, [listeMontree]);
  const contexteRef = useDerniere(contexteCourant);
  useEffect(
    () => () => {
      ecrireContexteListe(module.id, contexteRef.current(scrollListe.current));
    },
    [module.id, contexteRef],
  );

  useLayoutEffect(() => {
    if (!listeMontree || scrollARetablir === null) return;
    window.scrollTo(0, scrollARetablir);
    scrollListe.current = scrollARetablir;
    setScrollARetablir(null);
  }, [listeMontree, scrollARetablir]);

  return {
    recherche,
    setRecherche,
    filtreStatut,
    setFiltreStatut,
    tri,
    setTri,
    visibles,
    selection,
    setSelection,
    effacerFiltres() {
      setRecherche('');
      setFiltreStatut(FILTRE_TOUS);
    },
    deselectionner(ids: readonly string[]) {
      setSelection((s) => retirerDeSelection(s, ids));
    },
    // Avant de quitter la liste : la position courante est gardée.
    memoriserPosition() {
      scrollListe.current = window.scrollY;
      ecrireContexteListe(module.id, contexteCourant(scrollListe.current));
    },
    // En revenant à la liste : la position gardée est rétablie au prochain dessin.
    retablirPosition() {
      setScrollARetablir(scrollListe.current);
    },
  };
}

export type ContexteListeModule = ReturnType<typeof useContexteListe>;
