// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { DemandeDocumentA4 } from '@/shared/documents/demande-document';
import {
  DELAI_AVANT_IMPRESSION_MS,
  DELAI_RETRAIT_CADRE_MS,
  imprimerDocument,
  MESSAGE_FENETRE_IMPRESSION,
  MESSAGE_IMPRESSION_ENVOYEE,
  type EnvironnementImpression,
} from '@/shared/documents/impression/imprimer-document';
import { reussi } from '@/shared/resultat';

const DEMANDE: DemandeDocumentA4 = {
  titre: 'Commande menuiserie',
  dateDocument: '27/11/2026',
  structure: {
    nomOrganisme: 'Atelier', niveaux: [], mentionsDroite: '', afficherLogo: false, villeSignature: '',
    signataireTitre: '', signataireNom: '', signataireFonction: '', apposerSignature: false, apposerCachet: false,
  },
  entetes: ['Rubrique', 'Information enregistrée'],
  lignes: [['Client', '<img src=x onerror=alert(1)>']],
  signable: true,
  orientation: 'landscape',
};

// Minuteries à la main : on voit chaque étape de la séquence.
function environnement() {
  const taches: { action: () => void; delaiMs: number }[] = [];
  const env: EnvironnementImpression = {
    document,
    imprimerFenetre: vi.fn(),
    planifier: (action, delaiMs) => void taches.push({ action, delaiMs }),
  };
  const suivante = () => {
    const t = taches.shift();
    if (!t) throw new Error('aucune tâche');
    t.action();
    return t.delaiMs;
  };
  return { env, taches, suivante };
}

const cadres = () => document.querySelectorAll('iframe');

afterEach(() => {
  document.body.innerHTML = '';
});

describe('imprimerDocument', () => {
  it('écrit la page dans un cadre invisible, imprime le cadre 180 ms après, le retire 3000 ms plus tard', async () => {
    const { env, taches, suivante } = environnement();
    const issue = imprimerDocument(env, DEMANDE);
    const cadre = cadres()[0];
    expect(cadre).toBeDefined();
    if (!cadre) return;
    expect(cadre.style.width).toBe('0px');
    expect(cadre.style.height).toBe('0px');
    expect(cadre.style.position).toBe('fixed');
    expect(cadre.style.right).toBe('0px');
    expect(cadre.style.bottom).toBe('0px');
    expect(cadre.style.borderStyle === 'none' || cadre.style.border === '0px' || cadre.style.borderWidth === '0px').toBe(true);
    const docCadre = cadre.contentDocument;
    expect(docCadre?.title).toBe('Commande menuiserie');
    expect(docCadre?.querySelector('td:last-child')?.textContent).toBe('<img src=x onerror=alert(1)>');
    expect(docCadre?.querySelectorAll('img')).toHaveLength(0);

    const print = vi.fn();
    const focus = vi.fn();
    const fenetre = cadre.contentWindow as Window;
    fenetre.print = print;
    fenetre.focus = focus;
    expect(print).not.toHaveBeenCalled();
    expect(suivante()).toBe(DELAI_AVANT_IMPRESSION_MS);
    expect(focus).toHaveBeenCalledOnce();
    expect(print).toHaveBeenCalledOnce();
    expect(env.imprimerFenetre).not.toHaveBeenCalled();
    await expect(issue).resolves.toEqual(reussi({ message: MESSAGE_IMPRESSION_ENVOYEE }));

    expect(cadres()).toHaveLength(1);
    expect(taches.map((t) => t.delaiMs)).toEqual([DELAI_RETRAIT_CADRE_MS]);
    suivante();
    expect(cadres()).toHaveLength(0);
  });

  it('dans la fenêtre, le cadre reste jusqu’à l’impression suivante, qui le remplace', async () => {
    const { env, taches, suivante } = environnement();
    env.garderCadre = true;
    const premiere = imprimerDocument(env, DEMANDE);
    const cadre = cadres()[0] as HTMLIFrameElement;
    (cadre.contentWindow as Window).print = vi.fn();
    suivante();
    await expect(premiere).resolves.toEqual(reussi({ message: MESSAGE_IMPRESSION_ENVOYEE }));
    expect(taches).toHaveLength(0);
    expect(cadres()).toHaveLength(1);
    void imprimerDocument(env, DEMANDE);
    expect(cadres()).toHaveLength(1);
    expect(cadres()[0]).not.toBe(cadre);
  });

  it('le cadre refuse d’imprimer : toute la fenêtre, « Fenêtre d’impression ouverte. »', async () => {
    const { env, suivante } = environnement();
    const issue = imprimerDocument(env, DEMANDE);
    const fenetre = cadres()[0]?.contentWindow as Window;
    fenetre.focus = () => undefined;
    fenetre.print = () => {
      throw new Error('refus');
    };
    suivante();
    await expect(issue).resolves.toEqual(reussi({ message: MESSAGE_FENETRE_IMPRESSION }));
    expect(env.imprimerFenetre).toHaveBeenCalledOnce();
    suivante();
    expect(cadres()).toHaveLength(0);
  });

  it('un cadre sans document est retiré aussitôt et toute la fenêtre s’imprime', async () => {
    const { env, taches } = environnement();
    const creer = document.createElement.bind(document);
    const espion = vi.spyOn(document, 'createElement').mockImplementation((nom: string) => {
      const el = creer(nom);
      if (nom === 'iframe') {
        Object.defineProperty(el, 'contentDocument', { get: () => null });
        Object.defineProperty(el, 'contentWindow', { get: () => null });
      }
      return el;
    });
    try {
      await expect(imprimerDocument(env, DEMANDE)).resolves.toEqual(reussi({ message: MESSAGE_FENETRE_IMPRESSION }));
    } finally {
      espion.mockRestore();
    }
    expect(cadres()).toHaveLength(0);
    expect(env.imprimerFenetre).toHaveBeenCalledOnce();
    expect(taches).toHaveLength(0);
  });

  it('même la fenêtre qui refuse d’imprimer ne fait pas échouer l’impression', async () => {
    const { env, suivante } = environnement();
    env.imprimerFenetre = () => {
      throw new Error('aucune imprimante');
    };
    const issue = imprimerDocument(env, DEMANDE);
    const fenetre = cadres()[0]?.contentWindow as Window;
    fenetre.focus = () => undefined;
    fenetre.print = () => {
      throw new Error('refus');
    };
    suivante();
    await expect(issue).resolves.toEqual(reussi({ message: MESSAGE_FENETRE_IMPRESSION }));
  });

  it('deux impressions ont chacune leur cadre', () => {
    const { env, taches } = environnement();
    void imprimerDocument(env, DEMANDE);
    void imprimerDocument(env, { ...DEMANDE, titre: 'Autre' });
    expect([...cadres()].map((c) => c.contentDocument?.title)).toEqual(['Commande menuiserie', 'Autre']);
    expect(taches).toHaveLength(2);
  });
});
