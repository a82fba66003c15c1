// Fenêtre des lignes dessinées d'une liste qui défile avec la page : suit le défilement et la
// taille de la fenêtre, mesure après chaque dessin la hauteur réelle des lignes dessinées (une
// ligne dont le texte se replie est plus haute). Les hauteurs mesurées valent pour la liste
// courante (par rang) ; une autre liste (recherche, tri) repart de la hauteur typique du tableau
// (la plus fréquente des premières lignes mesurées), si bien qu'aucun geste ne parcourt les
// 50 000 lignes pour autre chose qu'une somme.
import { useCallback, useLayoutEffect, useMemo, useRef, useState } from 'react';
import { plageADessiner, type Plage } from '@/features/modules/domain/fenetre-lignes';

export interface FenetreLignes {
  readonly debut: number;
  readonly fin: number;
  // Hauteurs réservées avant et après les lignes dessinées (px).
  readonly avant: number;
  readonly apres: number;
  // À poser sur le conteneur des lignes ; chaque ligne dessinée porte `data-rang` (son rang).
  readonly refCorps: (element: HTMLElement | null) => void;
}

// Partie visible de la liste, dans ses propres coordonnées (0 : haut de la première ligne),
// d'une hauteur de fenêtre au moins : une liste encore sous le bas de l'écran a déjà ses
// premières lignes dessinées.
function bandeVisible(corps: HTMLElement | null): { haut: number; bas: number } {
  const hauteurFenetre = typeof window !== 'undefined' && window.innerHeight > 0 ? window.innerHeight : 800;
  if (!corps) return { haut: 0, bas: hauteurFenetre };
  const haut = Math.max(0, -corps.getBoundingClientRect().top);
  return { haut, bas: haut + hauteurFenetre };
}

// Hauteur la plus fréquente des lignes de chaque tableau, gardée tant que la page vit : revenir
// d'une fiche réserve aussitôt la bonne place aux lignes du dessus, et la position rétablie
// montre les mêmes lignes qu'au départ.
const hauteursTypiques = new Map<string, number>();

interface Mesures {
  liste: unknown;
  // Hauteur mesurée par rang (0 : jamais mesurée).
  hauteurs: Float64Array;
}

/**
 * `liste` : l'identité de la liste montrée (une autre liste oublie les mesures) ; `estimee` :
 * hauteur supposée d'une ligne avant toute mesure, remplacée par la plus fréquente des lignes
 * mesurées, gardée sous `cleTableau`.
 */
export function useFenetreLignes(n: number, liste: unknown, estimee: number, cleTableau: string): FenetreLignes {
  const mesures = useRef<Mesures>({ liste, hauteurs: new Float64Array(n) });
  if (mesures.current.liste !== liste || mesures.current.hauteurs.length !== n) {
    mesures.current = { liste, hauteurs: new Float64Array(n) };
  }
  const [versionMesures, setVersionMesures] = useState(0);
  const [typique, setTypique] = useState(() => hauteursTypiques.get(cleTableau) ?? estimee);
  const corps = useRef<HTMLElement | null>(null);

  const decalages = useMemo(() => {
    const h = mesures.current.hauteurs;
    const d = new Float64Array(n + 1);
    for (let i = 0; i < n; i++) d[i + 1] = (d[i] as number) + ((h[i] as number) || typique);
    return d;
    // versionMesures : des hauteurs mesurées ont changé.
  }, [n, liste, typique, versionMesures]);
  const decalagesRef = useRef(decalages);
  decalagesRef.current = decalages;

  const [plage, setPlage] = useState<Plage>(() => {
    const b = bandeVisible(null);
    return plageADessiner(decalages, b.haut, b.bas, null);
  });
  const plageRef = useRef(plage);

  const recalculer = useCallback(() => {
    const b = bandeVisible(corps.current);
    const suivante = plageADessiner(decalagesRef.current, b.haut, b.bas, plageRef.current);
    if (suivante !== plageRef.current) {
      plageRef.current = suivante;
      setPlage(suivante);
    }
  }, []);

  // Nouvelles lignes ou nouvelles hauteurs : la plage est revue avant la peinture.
  useLayoutEffect(() => {
    recalculer();
  }, [decalages, recalculer]);

  const refCorps = useCallback(
    (element: HTMLElement | null) => {
      corps.current = element;
      if (element) recalculer();
    },
    [recalculer],
  );

  useLayoutEffect(() => {
    window.addEventListener('scroll', recalculer, { passive: true });
    window.addEventListener('resize', recalculer);
    return () => {
      window.removeEventListener('scroll', recalculer);
      window.removeEventListener('resize', recalculer);
    };
  }, [recalculer]);

  // Après chaque dessin : hauteurs réelles des lignes dessinées.
  useLayoutEffect(() => {
    const element = corps.current;
    if (!element) return;
    const h = mesures.current.hauteurs;
    let changees = false;
    const frequences = new Map<number, number>();
    for (const enfant of element.children) {
      const rang = Number((enfant as HTMLElement).dataset.rang);
      if (!Number.isInteger(rang) || rang < 0 || rang >= h.length) continue;
      const mesuree = (enfant as HTMLElement).offsetHeight;
      if (mesuree <= 0) continue;
      frequences.set(mesuree, (frequences.get(mesuree) ?? 0) + 1);
      if (Math.abs((h[rang] as number) - mesuree) >= 1) {
        h[rang] = mesuree;
        changees = true;
      }
    }
    let meilleure = typique;
    let compte = 0;
    for (const [valeur, c] of frequences) if (c > compte) [meilleure, compte] = [valeur, c];
    // La hauteur typique n'est prise qu'une fois par tableau : la changer déplacerait d'un coup
    // toutes les lignes jamais mesurées (50 000 × quelques pixels), la partie visible tomberait
    // sur d'autres lignes, mesurées à leur tour, et ainsi de suite à chaque saut du défilement.
    if (compte > 0 && meilleure !== typique && !hauteursTypiques.has(cleTableau)) {
      hauteursTypiques.set(cleTableau, meilleure);
      setTypique(meilleure);
    }
    if (changees) setVersionMesures((v) => v + 1);
  });

  const debut = Math.min(plage.debut, n);
  const fin = Math.min(plage.fin, n);
  return {
    debut,
    fin,
    avant: decalages[debut] ?? 0,
    apres: (decalages[n] ?? 0) - (decalages[fin] ?? 0),
    refCorps,
  };
}
