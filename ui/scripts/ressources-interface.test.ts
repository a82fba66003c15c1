import { mkdtemp, writeFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { describe, expect, it } from 'vitest';
import { ICONES_INTERFACE, lireIcones, produireRessources } from './ressources-interface';

// Les noms que l'interface emploie ; la table de correspondance doit les couvrir exactement.
const NOMS_ATTENDUS = `accueil aide ajouter alerte annuler apercu archive balance banque billet bouton-plus
cadenas calendrier camion carte categorie certificat check chevron-bas chevron-droite chevron-gauche cle
client cloche code-qr colis compte copier corbeille crayon dashboard deconnexion diplome document dossier
entrepot equipe exporter facture fermer filtre formation horloge importer imprimer info inventaire journal
liste menu mode-clair mode-sombre paiement parametres partage recherche`.split(/\s+/);

function dimensionsPng(octets: Uint8Array): { largeur: number; hauteur: number } {
  const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];
  expect([...octets.subarray(0, 8)]).toEqual(signature);
  const vue = new DataView(octets.buffer, octets.byteOffset, octets.byteLength);
  return { largeur: vue.getUint32(16), hauteur: vue.getUint32(20) };
}

describe('ressources produites à la construction', () => {
  it('la table des icônes couvre exactement les 56 noms, sans doublon de source', () => {
    expect(Object.keys(ICONES_INTERFACE).sort()).toEqual([...NOMS_ATTENDUS].sort());
    expect(new Set(Object.values(ICONES_INTERFACE)).size).toBe(56);
  });

  it('une icône absente du paquet arrête la construction en la nommant', async () => {
    const dossier = await mkdtemp(path.join(tmpdir(), 'icones-'));
    await writeFile(path.join(dossier, 'house.svg'), '<svg/>');
    await expect(lireIcones({ accueil: 'house', aide: 'inexistante' }, dossier)).rejects.toThrow(
      /aide → inexistante/,
    );
    const lues = await lireIcones({ accueil: 'house' }, dossier);
    expect(new TextDecoder().decode(lues.get('icones/accueil.svg'))).toBe('<svg/>');
  });

  it('produit icônes SVG, logo et rendus PNG aux bonnes tailles', async () => {
    const fichiers = await produireRessources();
    for (const nom of NOMS_ATTENDUS) {
      const texte = new TextDecoder().decode(fichiers.get(`icones/${nom}.svg`));
      expect(texte, nom).toMatch(/<svg[\s\S]*<\/svg>\s*$/);
    }
    const favicon = fichiers.get('favicon.svg');
    expect(favicon).toBeDefined();
    expect(fichiers.get('medias/logos/logo-tavelor-hdr.svg')).toEqual(favicon);
    expect(new TextDecoder().decode(favicon)).toContain('#1D3F91');
    expect(fichiers.get('medias/logos/logo-tavelor-512.png')).toEqual(fichiers.get('icon-512.png'));

    const tailles: Array<[string, number]> = [
      ['icon-256.png', 256],
      ['icon-512.png', 512],
      ['medias/fenetre/32x32.png', 32],
      ['medias/fenetre/128x128.png', 128],
      ['medias/fenetre/128x128@2x.png', 256],
    ];
    for (const [chemin, cote] of tailles) {
      const png = fichiers.get(chemin);
      expect(png, chemin).toBeDefined();
      expect(dimensionsPng(png!)).toEqual({ largeur: cote, hauteur: cote });
    }
  });
});
