// Jeton du mode --serve : l'exécutable l'ajoute au fragment de l'adresse (#jeton=…) au premier
// chargement. On le garde dans le stockage de session de l'onglet et on l'efface de l'adresse
// visible (historique, signets, captures d'écran), si bien qu'un rechargement marche encore.
export const CLE_JETON_SERVE = 'korvan-jeton-serve';

export interface StockageSession {
  getItem(cle: string): string | null;
  setItem(cle: string, valeur: string): void;
}

export interface EnvironnementJeton {
  location: { hash: string; pathname: string; search: string };
  history: { state: unknown; replaceState(etat: unknown, titre: string, url: string): void };
  sessionStorage: StockageSession | null;
}

// Lit le jeton du fragment s'il y est (et le range), sinon celui du stockage de session.
// Renvoie le jeton connu, ou null. Les erreurs de stockage sont ignorées : le jeton reste alors
// seulement en mémoire pour cette page.
export function recupererJetonServe(env: EnvironnementJeton): string | null {
  const morceaux = env.location.hash.replace(/^#/, '').split('&').filter((m) => m !== '');
  const indice = morceaux.findIndex((m) => m.startsWith('jeton='));

  if (indice >= 0) {
    // decodeURIComponent et non URLSearchParams : un « + » du jeton doit rester un « + ».
    const brut = morceaux[indice]!.slice('jeton='.length);
    let duFragment: string;
    try {
      duFragment = decodeURIComponent(brut);
    } catch {
      duFragment = brut;
    }
    morceaux.splice(indice, 1);
    const reste = morceaux.join('&');
    try {
      env.history.replaceState(
        env.history.state,
        '',
        `${env.location.pathname}${env.location.search}${reste ? `#${reste}` : ''}`,
      );
    } catch {
      // L'adresse garde son fragment : sans conséquence sur le fonctionnement.
    }
    if (duFragment !== '') {
      try {
        env.sessionStorage?.setItem(CLE_JETON_SERVE, duFragment);
      } catch {
        // Stockage refusé : le jeton ne vaut que pour cette page.
      }
      return duFragment;
    }
  }

  try {
    const stocke = env.sessionStorage?.getItem(CLE_JETON_SERVE) ?? null;
    return stocke === '' ? null : stocke;
  } catch {
    return null;
  }
}
