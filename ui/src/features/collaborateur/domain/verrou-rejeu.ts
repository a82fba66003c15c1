// Un seul rejeu de la file à la fois pour tout le navigateur (les onglets de la même adresse
// partagent la file). Web Locks quand la page l'offre ; sur une adresse http:// du réseau local
// (pas un contexte sûr) il manque, et un bail daté dans les préférences locales le remplace :
// écrit, relu après un court délai (un autre onglet a pu écrire en même temps), renouvelé à
// chaque envoi, abandonné par un onglet fermé au bout de sa durée.
import { lireJson, estObjetJson, type Stockage } from '@/shared/stockage/stockage';

export const NOM_VERROU_REJEU = 'korvan-wifi-rejeu';
export const CLE_BAIL_REJEU = 'korvan-wifi-rejeu-bail';
export const DUREE_BAIL_MS = 30_000;
export const DELAI_CONFIRMATION_MS = 60;

export type IssueVerrou<T> = { obtenu: true; valeur: T } | { obtenu: false };

export interface VerrouRejeu {
  // `renouveler` prolonge le bail pendant un long rejeu.
  tenter<T>(travail: (renouveler: () => void) => Promise<T>): Promise<IssueVerrou<T>>;
}

interface GestionnaireVerrous {
  request<T>(nom: string, options: { ifAvailable: boolean }, rappel: (verrou: unknown) => Promise<T>): Promise<T>;
}

export function verrouWebLocks(locks: GestionnaireVerrous): VerrouRejeu {
  return {
    tenter: <T>(travail: (renouveler: () => void) => Promise<T>) =>
      locks.request<IssueVerrou<T>>(NOM_VERROU_REJEU, { ifAvailable: true }, async (verrou) =>
        verrou ? { obtenu: true, valeur: await travail(() => undefined) } : { obtenu: false },
      ),
  };
}

export interface DependancesBail {
  stockage: Stockage;
  maintenant: () => number;
  attendre: (ms: number) => Promise<void>;
  // Identifiant de cet onglet, tiré au hasard au chargement.
  onglet: string;
}

function lireBail(stockage: Stockage): { proprietaire: string; expire: number } | null {
  const v = lireJson(stockage, CLE_BAIL_REJEU);
  if (!estObjetJson(v) || typeof v.proprietaire !== 'string' || typeof v.expire !== 'number') return null;
  return { proprietaire: v.proprietaire, expire: v.expire };
}

export function verrouParBail(d: DependancesBail): VerrouRejeu {
  let occupeIci = false;
  const poser = () => d.stockage.ecrire(CLE_BAIL_REJEU, JSON.stringify({ proprietaire: d.onglet, expire: d.maintenant() + DUREE_BAIL_MS }));
  const aMoi = () => lireBail(d.stockage)?.proprietaire === d.onglet;
  return {
    async tenter<T>(travail: (renouveler: () => void) => Promise<T>): Promise<IssueVerrou<T>> {
      if (occupeIci) return { obtenu: false };
      occupeIci = true;
      try {
        const bail = lireBail(d.stockage);
        if (bail && bail.proprietaire !== d.onglet && bail.expire > d.maintenant()) return { obtenu: false };
        poser();
        await d.attendre(DELAI_CONFIRMATION_MS);
        if (!aMoi()) return { obtenu: false };
        try {
          return {
            obtenu: true,
            valeur: await travail(() => {
              if (aMoi()) poser();
            }),
          };
        } finally {
          if (aMoi()) d.stockage.retirer(CLE_BAIL_REJEU);
        }
      } finally {
        occupeIci = false;
      }
    },
  };
}

/** Le verrou de la page : Web Locks s'il existe, sinon le bail. */
export function verrouDeLaPage(d: DependancesBail, locks: GestionnaireVerrous | undefined): VerrouRejeu {
  return locks && typeof locks.request === 'function' ? verrouWebLocks(locks) : verrouParBail(d);
}
