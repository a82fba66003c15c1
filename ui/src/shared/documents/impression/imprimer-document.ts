// Impression directe d'une demande : la page d'impression est écrite dans un cadre invisible,
// puis la boîte d'impression du système s'ouvre pour ce cadre seul (dans la fenêtre, WebKit
// imprime le cadre par son opération d'impression). Dans un navigateur, le cadre disparaît 3 s
// après : print() y rend la main une fois le document pris. Dans la fenêtre, WebKit dessine les
// pages de la tâche après le retour de print(), page après page : le cadre reste donc jusqu'à
// l'impression suivante, qui retire le précédent, pour ne jamais couper une tâche en cours.
import type { DemandeDocumentA4 } from '@/shared/documents/demande-document';
import { documentImpression } from '@/shared/documents/impression/page-impression';
import { reussi, type Resultat } from '@/shared/resultat';

export const DELAI_AVANT_IMPRESSION_MS = 180;
export const DELAI_RETRAIT_CADRE_MS = 3000;

export const MESSAGE_IMPRESSION_ENVOYEE = "Aperçu d'impression A4 envoyé vers l'imprimante.";
export const MESSAGE_FENETRE_IMPRESSION = "Fenêtre d'impression ouverte.";

export interface EnvironnementImpression {
  document: Document;
  // Impression de toute la fenêtre, le repli.
  imprimerFenetre(): void;
  planifier(action: () => void, delaiMs: number): void;
  // Vrai dans la fenêtre de l'application (WebKitGTK) : le cadre n'est retiré qu'à l'impression
  // suivante.
  garderCadre?: boolean;
}

// L'impression rend la phrase à montrer.
export type IssueImpression = Resultat<{ message: string }>;

// La boîte d'impression elle-même n'échoue jamais aux yeux de l'utilisateur.
function imprimerToutSansEchec(env: EnvironnementImpression): void {
  try {
    env.imprimerFenetre();
  } catch {
    // Rien de plus à proposer : la fenêtre reste telle quelle.
  }
}

/**
 * Construit la page (une erreur de construction est levée : « Erreur impression : … » chez
 * l'appelant), l'écrit dans le cadre et, 180 ms plus tard, imprime le cadre ; rend l'issue
 * une fois la boîte d'impression ouverte.
 */
export function imprimerDocument(env: EnvironnementImpression, demande: DemandeDocumentA4): Promise<IssueImpression> {
  const html = documentImpression(demande);
  const doc = env.document;
  // Les cadres gardés d'une impression déjà lancée partent ; un cadre qui attend encore son tour
  // reste.
  for (const ancien of doc.querySelectorAll('iframe[data-cadre-imprime]')) ancien.remove();
  let cadre: HTMLIFrameElement | null = null;
  try {
    cadre = doc.createElement('iframe');
    cadre.setAttribute('aria-hidden', 'true');
    cadre.setAttribute('tabindex', '-1');
    cadre.setAttribute('title', 'Impression');
    cadre.setAttribute('data-testid', 'cadre-impression');
    Object.assign(cadre.style, { position: 'fixed', right: '0', bottom: '0', width: '0', height: '0', border: '0' });
    doc.body.appendChild(cadre);
    const docCadre = cadre.contentDocument ?? cadre.contentWindow?.document ?? null;
    if (!docCadre) {
      cadre.remove();
      imprimerToutSansEchec(env);
      return Promise.resolve(reussi({ message: MESSAGE_FENETRE_IMPRESSION }));
    }
    docCadre.open();
    docCadre.write(html);
    docCadre.close();
  } catch {
    cadre?.remove();
    imprimerToutSansEchec(env);
    return Promise.resolve(reussi({ message: MESSAGE_FENETRE_IMPRESSION }));
  }

  const cadreEcrit = cadre;
  return new Promise((resoudre) => {
    env.planifier(() => {
      let message = MESSAGE_IMPRESSION_ENVOYEE;
      try {
        const fenetreCadre = cadreEcrit.contentWindow;
        if (!fenetreCadre) throw new Error('cadre sans fenêtre');
        fenetreCadre.focus();
        // Bloque jusqu'à la fermeture de la boîte d'impression dans les navigateurs qui la
        // montrent : le retrait se compte depuis là.
        fenetreCadre.print();
      } catch {
        message = MESSAGE_FENETRE_IMPRESSION;
        imprimerToutSansEchec(env);
      }
      if (env.garderCadre) cadreEcrit.setAttribute('data-cadre-imprime', '');
      else env.planifier(() => cadreEcrit.remove(), DELAI_RETRAIT_CADRE_MS);
      resoudre(reussi({ message }));
    }, DELAI_AVANT_IMPRESSION_MS);
  });
}

/** Raccordement à la page réelle. */
export function imprimerDocumentPage(demande: DemandeDocumentA4): Promise<IssueImpression> {
  return imprimerDocument(
    {
      document: window.document,
      imprimerFenetre: () => window.print(),
      planifier: (action, delaiMs) => void window.setTimeout(action, delaiMs),
      garderCadre: window.location.protocol === 'korvan:',
    },
    demande,
  );
}
