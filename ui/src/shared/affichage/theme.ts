// Thème clair ou sombre, mémorisé globalement et par compte : chaque compte retrouve le thème
// qu'il a utilisé en dernier.
import type { Stockage } from '@/shared/stockage/stockage';

export type Theme = 'clair' | 'sombre';

export const CLE_THEME = 'korvan-theme';

const cleCompte = (idCompte: string) => `${CLE_THEME}-${idCompte}`;

export function lireTheme(stockage: Stockage, idCompte?: string | null): Theme {
  if (idCompte) {
    const duCompte = stockage.lire(cleCompte(idCompte));
    if (duCompte === 'clair' || duCompte === 'sombre') return duCompte;
  }
  return stockage.lire(CLE_THEME) === 'sombre' ? 'sombre' : 'clair';
}

export function ecrireTheme(stockage: Stockage, theme: Theme, idCompte?: string | null): void {
  stockage.ecrire(CLE_THEME, theme);
  if (idCompte) stockage.ecrire(cleCompte(idCompte), theme);
}

export function themeInverse(theme: Theme): Theme {
  return theme === 'clair' ? 'sombre' : 'clair';
}
