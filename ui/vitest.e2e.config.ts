// Essais de bout en bout : l'exécutable en mode --serve sur 127.0.0.1, piloté par le Chromium
// de Debian via playwright-core. Un fichier par parcours, nommé <parcours>.e2e.ts.
import { fileURLToPath } from 'node:url';
import { defineConfig } from 'vitest/config';

export default defineConfig({
  resolve: {
    // Les parcours recalculent leurs attendus avec les règles pures de l'interface.
    alias: {
      '@e2e/': fileURLToPath(new URL('./e2e/', import.meta.url)),
      '@/': fileURLToPath(new URL('./src/', import.meta.url)),
      '@modules': fileURLToPath(new URL('../modules', import.meta.url)),
    },
  },
  test: {
    include: ['e2e/**/*.e2e.ts'],
    environment: 'node',
    testTimeout: 60_000,
    hookTimeout: 60_000,
    // Deux cœurs partagés : un parcours à la fois.
    fileParallelism: false,
  },
});
