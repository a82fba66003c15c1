// Raccordement du pont à la page réelle : le gestionnaire WebKit de la fenêtre et le jeton du
// mode --serve lu une fois au démarrage (échangé contre la session, présence tenue si le cœur
// l'attend). Appeler initialiserPont() avant tout rendu.
import { creerPont, type GestionnaireMessagesWebKit, type Pont } from '@/shared/pont/pont';
import { echangerJetonServe, recupererJetonServe } from '@/shared/pont/jeton-serve';
import { tenirPresence } from '@/shared/pont/presence';
import { reussi, type Resultat } from '@/shared/resultat';

interface FenetreWebKit {
  webkit?: { messageHandlers?: { korvan?: GestionnaireMessagesWebKit } };
}

function stockageSession(): Storage | null {
  try {
    return window.sessionStorage;
  } catch {
    return null;
  }
}

let pont: Pont | null = null;

export function initialiserPont(): Pont {
  const stockage = stockageSession();
  const lu = recupererJetonServe({ location: window.location, history: window.history, sessionStorage: stockage });
  const fetchPage: typeof fetch = (entree, options) => window.fetch(entree, options);
  // Échange lancé avant le premier rendu ; les commandes l'attendent.
  const session: Promise<Resultat<string>> | null =
    lu === null
      ? null
      : echangerJetonServe(lu, fetchPage, stockage).then((r) => {
          if (!r.ok) return r;
          if (r.valeur.presence) void tenirPresence({ fetch: fetchPage, jeton: r.valeur.jeton });
          return reussi(r.valeur.jeton);
        });
  pont = creerPont({
    gestionnaireFenetre: () => (window as unknown as FenetreWebKit).webkit?.messageHandlers?.korvan ?? null,
    jetonServe: () => session,
    fetch: (entree, options) => window.fetch(entree, options),
  });
  return pont;
}

export function pontCourant(): Pont {
  return pont ?? initialiserPont();
}
