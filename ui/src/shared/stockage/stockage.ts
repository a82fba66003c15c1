// Préférences locales et stockage de session : toute erreur de stockage (navigateur qui refuse,
// quota, accès interdit) est ignorée ; la lecture rend alors null et l'appelant prend ses défauts.
export interface Stockage {
  lire(cle: string): string | null;
  ecrire(cle: string, valeur: string): void;
  retirer(cle: string): void;
}

function envelopper(obtenir: () => Storage): Stockage {
  return {
    lire(cle) {
      try {
        return obtenir().getItem(cle);
      } catch {
        return null;
      }
    },
    ecrire(cle, valeur) {
      try {
        obtenir().setItem(cle, valeur);
      } catch {
        // Préférence non gardée : les défauts serviront au prochain démarrage.
      }
    },
    retirer(cle) {
      try {
        obtenir().removeItem(cle);
      } catch {
        // idem
      }
    },
  };
}

// Les accès à window.localStorage peuvent eux-mêmes lever : ils sont faits à chaque appel.
export const stockageLocal: Stockage = envelopper(() => window.localStorage);
export const stockageSession: Stockage = envelopper(() => window.sessionStorage);

// Stockage en mémoire pour les essais ; `enPanne` simule un stockage qui lève partout.
export function stockageMemoire(initial: Record<string, string> = {}, enPanne = false): Stockage & {
  contenu: Map<string, string>;
} {
  const contenu = new Map(Object.entries(initial));
  const verifier = () => {
    if (enPanne) throw new Error('stockage indisponible');
  };
  const brut = {
    getItem: (cle: string) => (verifier(), contenu.get(cle) ?? null),
    setItem: (cle: string, valeur: string) => (verifier(), void contenu.set(cle, valeur)),
    removeItem: (cle: string) => (verifier(), void contenu.delete(cle)),
  } as unknown as Storage;
  return Object.assign(envelopper(() => brut), { contenu });
}
