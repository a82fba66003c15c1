// Fichiers que la construction ajoute à l'interface sans passer par le code : les 56 icônes
// d'interface (prises dans le paquet lucide-static, jamais recopiées à la main), le logo du
// produit et ses rendus PNG (rastérisés par resvg). Rien n'est écrit dans l'arborescence des
// sources : les octets sont émis dans dist/ par le greffon Vite, et servis en mémoire en
// développement.
import { readFile } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { Resvg } from '@resvg/resvg-js';
import type { Plugin } from 'vite';

// Nom français utilisé par l'interface → nom de l'icône dans lucide-static.
export const ICONES_INTERFACE: Readonly<Record<string, string>> = {
  accueil: 'house',
  aide: 'circle-question-mark',
  ajouter: 'plus',
  alerte: 'triangle-alert',
  annuler: 'undo-2',
  apercu: 'eye',
  archive: 'archive',
  balance: 'scale',
  banque: 'landmark',
  billet: 'banknote',
  'bouton-plus': 'ellipsis',
  cadenas: 'lock',
  calendrier: 'calendar',
  camion: 'truck',
  carte: 'credit-card',
  categorie: 'shapes',
  certificat: 'award',
  check: 'check',
  'chevron-bas': 'chevron-down',
  'chevron-droite': 'chevron-right',
  'chevron-gauche': 'chevron-left',
  cle: 'key-round',
  client: 'user',
  cloche: 'bell',
  'code-qr': 'qr-code',
  colis: 'package',
  compte: 'circle-user',
  copier: 'copy',
  corbeille: 'trash-2',
  crayon: 'pencil',
  dashboard: 'layout-dashboard',
  deconnexion: 'log-out',
  diplome: 'graduation-cap',
  document: 'file-text',
  dossier: 'folder',
  entrepot: 'warehouse',
  equipe: 'users',
  exporter: 'download',
  facture: 'receipt',
  fermer: 'x',
  filtre: 'funnel',
  formation: 'book-open',
  horloge: 'clock',
  importer: 'upload',
  imprimer: 'printer',
  info: 'info',
  inventaire: 'clipboard-list',
  journal: 'scroll-text',
  liste: 'list',
  menu: 'menu',
  'mode-clair': 'sun',
  'mode-sombre': 'moon',
  paiement: 'wallet',
  parametres: 'settings',
  partage: 'share-2',
  recherche: 'search',
};

// Rendus PNG du logo : chemin dans dist → côté en pixels. Les icônes de fenêtre sont rangées
// avec les ressources embarquées pour que l'hôte les prenne dans sa table, sans fichier.
export const RENDUS_LOGO: Readonly<Record<string, number>> = {
  'icon-256.png': 256,
  'icon-512.png': 512,
  'medias/logos/logo-tavelor-512.png': 512,
  'medias/fenetre/32x32.png': 32,
  'medias/fenetre/128x128.png': 128,
  'medias/fenetre/128x128@2x.png': 256,
};

export const CHEMINS_LOGO_SVG = ['favicon.svg', 'medias/logos/logo-tavelor-hdr.svg'] as const;

const racineUi = fileURLToPath(new URL('..', import.meta.url));

export function dossierIconesLucide(): string {
  const require = createRequire(import.meta.url);
  return path.join(path.dirname(require.resolve('lucide-static/package.json')), 'icons');
}

// Lit les icônes d'après la table ; une icône absente du paquet arrête la construction.
export async function lireIcones(
  table: Readonly<Record<string, string>>,
  dossierIcones: string,
): Promise<Map<string, Uint8Array>> {
  const manquantes = Object.entries(table).filter(
    ([, source]) => !existsSync(path.join(dossierIcones, `${source}.svg`)),
  );
  if (manquantes.length > 0) {
    const liste = manquantes.map(([nom, source]) => `${nom} → ${source}`).join(', ');
    throw new Error(`Icônes introuvables dans ${dossierIcones} : ${liste}`);
  }
  const fichiers = new Map<string, Uint8Array>();
  for (const [nom, source] of Object.entries(table)) {
    fichiers.set(`icones/${nom}.svg`, await readFile(path.join(dossierIcones, `${source}.svg`)));
  }
  return fichiers;
}

export function rasteriser(svg: Uint8Array, cote: number): Uint8Array {
  const rendu = new Resvg(Buffer.from(svg), { fitTo: { mode: 'width', value: cote } }).render();
  if (rendu.width !== cote || rendu.height !== cote) {
    throw new Error(`Rendu du logo inattendu : ${rendu.width}×${rendu.height} au lieu de ${cote}×${cote}`);
  }
  return rendu.asPng();
}

export async function produireRessources(
  fichierLogo = path.join(racineUi, 'ressources', 'logo-tavelor.svg'),
  dossierIcones = dossierIconesLucide(),
): Promise<Map<string, Uint8Array>> {
  const fichiers = await lireIcones(ICONES_INTERFACE, dossierIcones);
  const logo = await readFile(fichierLogo);
  for (const chemin of CHEMINS_LOGO_SVG) fichiers.set(chemin, logo);
  for (const [chemin, cote] of Object.entries(RENDUS_LOGO)) fichiers.set(chemin, rasteriser(logo, cote));
  return fichiers;
}

const TYPES: Readonly<Record<string, string>> = { '.svg': 'image/svg+xml', '.png': 'image/png' };

export function ressourcesInterface(): Plugin {
  let cache: Promise<Map<string, Uint8Array>> | undefined;
  const obtenir = () => (cache ??= produireRessources());
  return {
    name: 'korvan-ressources-interface',
    async generateBundle() {
      for (const [fileName, source] of await obtenir()) {
        this.emitFile({ type: 'asset', fileName, source });
      }
    },
    writeBundle(_options, bundle) {
      // L'hôte embarque un seul script module et une seule feuille de style : un découpage
      // ajouté par mégarde doit arrêter la construction plutôt que produire une page cassée.
      // Les fils de calcul (« *.worker-<empreinte>.js », Web Workers) sont des scripts à part, voulus.
      const noms = Object.keys(bundle).filter((nom) => nom.startsWith('assets/'));
      const scripts = noms.filter((nom) => nom.endsWith('.js') && !/\.worker-[^/]+\.js$/.test(nom));
      const styles = noms.filter((nom) => nom.endsWith('.css'));
      if (scripts.length !== 1 || styles.length !== 1) {
        this.error(`Attendu un script et une feuille de style sous assets/, obtenu : ${noms.join(', ')}`);
      }
    },
    configureServer(serveur) {
      serveur.middlewares.use((requete, reponse, suite) => {
        const chemin = decodeURIComponent((requete.url ?? '').split('?')[0] ?? '').replace(/^\/+/, '');
        obtenir().then(
          (fichiers) => {
            const octets = fichiers.get(chemin);
            if (!octets) return suite();
            reponse.setHeader('Content-Type', TYPES[path.extname(chemin)] ?? 'application/octet-stream');
            reponse.end(octets);
          },
          (erreur: unknown) => suite(erreur),
        );
      });
    },
  };
}
