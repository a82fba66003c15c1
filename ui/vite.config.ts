// Construction de l'interface : un seul module JS et une seule feuille de style sous assets/,
// chemins relatifs (servis depuis korvan://app/ comme depuis le serveur local).
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';
import react from '@vitejs/plugin-react';
import { ressourcesInterface } from './scripts/ressources-interface.ts';

const racineUi = fileURLToPath(new URL('.', import.meta.url));
const dossierModules = fileURLToPath(new URL('../modules', import.meta.url));
// Vecteurs d'essai partagés avec le cœur C++ (lus seulement par les tests).
const dossierVecteursCommun = fileURLToPath(new URL('../core/commun/vecteurs', import.meta.url));

export default defineConfig({
  base: './',
  plugins: [react(), ressourcesInterface()],
  resolve: {
    alias: {
      '@/': `${racineUi}src/`,
      '@modules': dossierModules,
      '@vecteurs-commun': dossierVecteursCommun,
    },
  },
  server: {
    fs: { allow: [racineUi, dossierModules] },
  },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: false,
    rolldownOptions: {
      output: {
        codeSplitting: false,
        entryFileNames: 'assets/[name]-[hash].js',
        assetFileNames: 'assets/[name]-[hash][extname]',
      },
    },
  },
  test: {
    include: ['src/**/*.test.{ts,tsx}', 'scripts/**/*.test.ts'],
    environment: 'node',
    restoreMocks: true,
    setupFiles: ['src/shared/essais/attentes-essais.ts'],
    // Borne d'échec d'un essai, pas une mesure : sur une machine chargée, un parcours d'écran
    // juste dépasse les 5 s par défaut. Les durées se mesurent dans bench/.
    testTimeout: 30_000,
    hookTimeout: 30_000,
  },
});
