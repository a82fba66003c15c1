// Thème et réglages des formulaires du compte courant. Quand le compte (ou la disposition)
// change, les valeurs sont relues pour lui AVANT toute écriture : chaque compte retrouve les
// siennes au lieu de recevoir celles du compte précédent.
import { useCallback, useLayoutEffect, useState } from 'react';
import { ecrireTheme, lireTheme, themeInverse, type Theme } from '@/shared/affichage/theme';
import {
  bornerReglages,
  ecrireReglagesFormulaire,
  lireReglagesFormulaire,
  type ReglagesFormulaire,
} from '@/shared/affichage/reglages-formulaire';
import type { Stockage } from '@/shared/stockage/stockage';

export function useTheme(stockage: Stockage, idCompte: string | null): [Theme, () => void] {
  const [etat, setEtat] = useState(() => ({ idCompte, theme: lireTheme(stockage, idCompte) }));
  let courant = etat;
  if (etat.idCompte !== idCompte) {
    courant = { idCompte, theme: lireTheme(stockage, idCompte) };
    setEtat(courant);
  }
  const { theme } = courant;

  useLayoutEffect(() => {
    document.documentElement.setAttribute('data-theme', theme);
    ecrireTheme(stockage, theme, idCompte);
  }, [stockage, theme, idCompte]);

  const basculer = useCallback(() => setEtat((e) => ({ ...e, theme: themeInverse(e.theme) })), []);
  return [theme, basculer];
}

export function useReglagesFormulaire(
  stockage: Stockage,
  idCompte: string | null,
  telephone: boolean,
): [ReglagesFormulaire, (r: ReglagesFormulaire) => void] {
  const lire = () => ({ idCompte, telephone, reglages: lireReglagesFormulaire(stockage, telephone, idCompte) });
  const [etat, setEtat] = useState(lire);
  let courant = etat;
  if (etat.idCompte !== idCompte || etat.telephone !== telephone) {
    courant = lire();
    setEtat(courant);
  }
  const { reglages } = courant;

  useLayoutEffect(() => {
    const bornes = ecrireReglagesFormulaire(stockage, telephone, reglages, idCompte);
    const racine = document.documentElement.style;
    racine.setProperty('--korvan-field-height', `${bornes.hauteurChampPx}px`);
    racine.setProperty('--korvan-label-gap', `${bornes.espacementLibellePx}px`);
  }, [stockage, telephone, idCompte, reglages]);

  const definir = useCallback(
    (r: ReglagesFormulaire) => setEtat((e) => ({ ...e, reglages: bornerReglages(r, e.telephone) })),
    [],
  );
  return [reglages, definir];
}
