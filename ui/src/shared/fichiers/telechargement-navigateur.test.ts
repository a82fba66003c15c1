// @vitest-environment jsdom
import { describe, expect, it, vi } from 'vitest';
import { creerTelechargeur, DELAI_LIBERATION_MS } from '@/shared/fichiers/telechargement-navigateur';

function lireObjet(objet: Blob): Promise<Uint8Array> {
  return new Promise((resoudre, rejeter) => {
    const lecteur = new FileReader();
    lecteur.onload = () => resoudre(new Uint8Array(lecteur.result as ArrayBuffer));
    lecteur.onerror = () => rejeter(lecteur.error);
    lecteur.readAsArrayBuffer(objet);
  });
}

describe('creerTelechargeur', () => {
  it('clique un lien temporaire puis libère l’adresse 1500 ms plus tard', async () => {
    const planifiees: Array<[() => void, number]> = [];
    const objets: Blob[] = [];
    const liberees: string[] = [];
    const clics: Array<{ href: string; download: string; dansDocument: boolean }> = [];
    document.body.addEventListener('click', (e) => {
      const lien = e.target as HTMLAnchorElement;
      clics.push({ href: lien.getAttribute('href') ?? '', download: lien.download, dansDocument: document.body.contains(lien) });
      e.preventDefault();
    });

    creerTelechargeur({
      document,
      creerUrlObjet: (objet) => (objets.push(objet), 'blob:korvan/1'),
      libererUrlObjet: (url) => void liberees.push(url),
      planifier: (action, delai) => void planifiees.push([action, delai]),
    })(new Uint8Array([1, 2, 3]), 'application/pdf', 'devis.pdf');

    expect(clics).toEqual([{ href: 'blob:korvan/1', download: 'devis.pdf', dansDocument: true }]);
    expect(document.querySelectorAll('a')).toHaveLength(0);
    expect(objets[0]!.type).toBe('application/pdf');
    expect(await lireObjet(objets[0]!)).toEqual(new Uint8Array([1, 2, 3]));
    expect(planifiees.map(([, delai]) => delai)).toEqual([DELAI_LIBERATION_MS]);
    expect(DELAI_LIBERATION_MS).toBe(1500);
    expect(liberees).toEqual([]);
    planifiees[0]![0]();
    expect(liberees).toEqual(['blob:korvan/1']);
  });

  it('retire le lien et libère l’adresse même si le clic lève', () => {
    const planifier = vi.fn();
    const lienCasse = document.createElement('a');
    lienCasse.click = () => {
      throw new Error('clic refusé');
    };
    const doc = { createElement: () => lienCasse, body: document.body } as unknown as Document;
    expect(() =>
      creerTelechargeur({ document: doc, creerUrlObjet: () => 'blob:x', libererUrlObjet: vi.fn(), planifier })(
        new Uint8Array(),
        'text/plain',
        'a.txt',
      ),
    ).toThrow('clic refusé');
    expect(document.body.contains(lienCasse)).toBe(false);
    expect(planifier).toHaveBeenCalledWith(expect.any(Function), 1500);
  });
});
