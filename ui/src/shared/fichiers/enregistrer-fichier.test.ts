import { describe, expect, it, vi } from 'vitest';
import { enregistrerFichier, type Telecharger } from '@/shared/fichiers/enregistrer-fichier';
import type { Pont } from '@/shared/pont/pont';
import type { Resultat } from '@/shared/resultat';

function pontFactice(present: boolean, reponse: Resultat<unknown>) {
  const appeler = vi.fn(async () => reponse);
  return { pont: { present: () => present, appeler } as unknown as Pont, appeler };
}

const demande = { nomFichier: 'devis.pdf', typeMedia: 'application/pdf', contenuBase64: 'JVBERi0=' };

describe('enregistrerFichier avec le pont', () => {
  it('appelle enregistrer_fichier_local dans le dossier du produit et annonce le chemin', async () => {
    const { pont, appeler } = pontFactice(true, { ok: true, valeur: '/home/a/Documents/KORVAN Tavelor/devis.pdf' });
    const telecharger = vi.fn<Telecharger>();
    const resultat = await enregistrerFichier({ pont, nomProduit: 'KORVAN Tavelor', telecharger }, { ...demande, ouvrirApres: true });
    expect(appeler).toHaveBeenCalledWith('enregistrer_fichier_local', {
      dossierApp: 'KORVAN Tavelor',
      nomFichier: 'devis.pdf',
      contenuBase64: 'JVBERi0=',
      ouvrirApres: true,
    });
    expect(resultat).toEqual({
      ok: true,
      valeur: { chemin: '/home/a/Documents/KORVAN Tavelor/devis.pdf', message: 'Fichier enregistré dans : /home/a/Documents/KORVAN Tavelor/devis.pdf' },
    });
    expect(telecharger).not.toHaveBeenCalled();
  });

  it('ouvrirApres vaut false par défaut et le dossier perd ses accents', async () => {
    const { pont, appeler } = pontFactice(true, { ok: true, valeur: 'C:\\x.pdf' });
    await enregistrerFichier({ pont, nomProduit: 'Créations Île', telecharger: vi.fn() }, demande);
    expect(appeler).toHaveBeenCalledWith('enregistrer_fichier_local', expect.objectContaining({ dossierApp: 'Creations Ile', ouvrirApres: false }));
  });

  it.each([
    [{ ok: false, message: 'Écriture fichier impossible : Permission denied' } as const, "Échec d'enregistrement Windows : Écriture fichier impossible : Permission denied"],
    [{ ok: true, valeur: null } as const, "Échec d'enregistrement Windows : réponse inattendue de l'hôte"],
  ])('échec de l’hôte %j : message, et jamais de repli sur le navigateur', async (reponse, message) => {
    const { pont } = pontFactice(true, reponse);
    const telecharger = vi.fn<Telecharger>();
    const resultat = await enregistrerFichier({ pont, nomProduit: 'KORVAN Tavelor', telecharger }, demande);
    expect(resultat).toEqual({ ok: false, message });
    expect(telecharger).not.toHaveBeenCalled();
  });
});

describe('enregistrerFichier sans le pont (navigateur d’un collaborateur)', () => {
  it('télécharge les octets décodés sous le nom donné', async () => {
    const { pont, appeler } = pontFactice(false, { ok: true, valeur: '' });
    const telecharger = vi.fn<Telecharger>();
    const resultat = await enregistrerFichier(
      { pont, nomProduit: 'KORVAN Tavelor', telecharger },
      { nomFichier: 'stocks.csv', typeMedia: 'text/csv;charset=utf-8', contenuBase64: 'w6k7MQ==', ouvrirApres: true },
    );
    expect(appeler).not.toHaveBeenCalled();
    expect(telecharger).toHaveBeenCalledWith(new Uint8Array([0xc3, 0xa9, 0x3b, 0x31]), 'text/csv;charset=utf-8', 'stocks.csv');
    expect(resultat).toEqual({ ok: true, valeur: { chemin: 'stocks.csv', message: 'Fichier « stocks.csv » téléchargé.' } });
  });

  it.each([
    ['contenu Base64 invalide', 'QU-D', () => undefined, 'Échec du téléchargement : Caractère base64 invalide'],
    ['téléchargement qui lève', 'QUJD', () => { throw new Error('Blob refusé'); }, 'Échec du téléchargement : Blob refusé'],
  ])('%s', async (_cas, contenuBase64, comportement, message) => {
    const { pont } = pontFactice(false, { ok: true, valeur: '' });
    const resultat = await enregistrerFichier(
      { pont, nomProduit: 'KORVAN Tavelor', telecharger: comportement },
      { ...demande, contenuBase64 },
    );
    expect(resultat).toEqual({ ok: false, message });
  });
});
