// Raccordement du pont à la page réelle : le gestionnaire WebKit de la fenêtre et le jeton du
// mode --serve lu une fois au démarrage. Appeler initialiserPont() avant tout rendu.
import { creerPont, type GestionnaireMessagesWebKit, type Pont } from '@/shared/pont/pont';
import { recupererJetonServe } from '@/shared/pont/jeton-serve';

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
  const jeton = recupererJetonServe({
    location: window.location,
    history: window.history,
    sessionStorage: stockageSession(),
  });
  pont = creerPont({
    gestionnaireFenetre: () => (window as unknown as FenetreWebKit).webkit?.messageHandlers?.korvan ?? null,
    jetonServe: () => jeton,
    fetch: (entree, options) => window.fetch(entree, options),
  });
  return pont;
}

export function pontCourant(): Pont {
  return pont ?? initialiserPont();
}
