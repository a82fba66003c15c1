// Le seul module qui appelle les commandes de l'hôte et du cœur, quel que soit le transport :
// - fenêtre : gestionnaire de messages WebKit « korvan » avec réponse (une promesse) ;
// - mode --serve : POST /__korvan/commande/<nom>, corps JSON, en-tête X-Korvan-Jeton.
// « Le pont est présent » signifie qu'un des deux transports l'est ; on le vérifie à chaque
// appel. Les échecs reviennent comme valeurs portant un message français, jamais comme
// exceptions.
import { messageErreur } from '@/shared/message-erreur';
import { echoue, reussi, type Resultat } from '@/shared/resultat';
import { posterAuCoeur } from './poster-au-coeur';

export type ArgumentsCommande = Record<string, unknown>;

export interface Pont {
  present(): boolean;
  appeler<T = unknown>(commande: string, args?: ArgumentsCommande): Promise<Resultat<T>>;
}

export interface GestionnaireMessagesWebKit {
  postMessage(message: { commande: string; args: ArgumentsCommande }): unknown;
}

export interface EnvironnementPont {
  // Le gestionnaire « korvan » de la fenêtre, lu à chaque appel (il peut apparaître tard).
  gestionnaireFenetre(): GestionnaireMessagesWebKit | null;
  // Jeton du mode --serve (ou sa promesse : échange en cours), null hors de ce mode.
  jetonServe(): string | Promise<Resultat<string>> | null;
  fetch: typeof fetch;
}

export const MESSAGE_PONT_ABSENT = "Le pont vers le cœur de l'application est absent.";

const CHEMIN_COMMANDES = '/__korvan/commande/';

const echec = (erreur: string) => echoue(erreur);

async function appelerFenetre<T>(
  gestionnaire: GestionnaireMessagesWebKit,
  commande: string,
  args: ArgumentsCommande,
): Promise<Resultat<T>> {
  try {
    const reponse = gestionnaire.postMessage({ commande, args });
    if (!reponse || typeof (reponse as PromiseLike<unknown>).then !== 'function') {
      return echec("La fenêtre n'a pas renvoyé de réponse à la commande « " + commande + ' ».');
    }
    return reussi((await reponse) as T);
  } catch (erreur) {
    return echec(messageErreur(erreur));
  }
}

async function appelerServe<T>(
  fetchFn: typeof fetch,
  jeton: string,
  commande: string,
  args: ArgumentsCommande,
): Promise<Resultat<T>> {
  const poste = await posterAuCoeur(fetchFn, CHEMIN_COMMANDES + encodeURIComponent(commande), jeton, args);
  if (!poste.ok) return poste;
  const { reponse, enveloppe } = poste.valeur;
  const erreurRecue = typeof enveloppe?.erreur === 'string' ? enveloppe.erreur : null;

  if (reponse.status === 403) {
    return echec(erreurRecue ?? "Accès refusé par le cœur de l'application (jeton de session invalide).");
  }
  if (reponse.status === 404) {
    return echec(erreurRecue ?? `Commande inconnue : ${commande}`);
  }
  if (!reponse.ok || !enveloppe || typeof enveloppe.ok !== 'boolean') {
    return echec(erreurRecue ?? `Réponse illisible du cœur de l'application (statut ${reponse.status}).`);
  }
  if (enveloppe.ok) return reussi(enveloppe.resultat as T);
  return echec(erreurRecue ?? 'Erreur inconnue');
}

export function creerPont(env: EnvironnementPont): Pont {
  const gestionnaire = (): GestionnaireMessagesWebKit | null => {
    try {
      return env.gestionnaireFenetre();
    } catch {
      return null;
    }
  };
  return {
    present: () => gestionnaire() !== null || env.jetonServe() !== null,
    async appeler<T>(commande: string, args: ArgumentsCommande = {}) {
      const fenetre = gestionnaire();
      if (fenetre) return appelerFenetre<T>(fenetre, commande, args);
      const jeton = env.jetonServe();
      if (typeof jeton === 'string') return appelerServe<T>(env.fetch, jeton, commande, args);
      if (jeton !== null) {
        const session = await jeton;
        return session.ok ? appelerServe<T>(env.fetch, session.valeur, commande, args) : echec(session.message);
      }
      return echec(MESSAGE_PONT_ABSENT);
    },
  };
}
