// Parcours de l'application installée sous Wine (scripts/windows/essai_installateur.sh) : hors
// de la suite de bout en bout ordinaire, qui ne voit que e2e/**/*.e2e.ts.
import { defineConfig } from 'vitest/config';
import e2e from './vitest.e2e.config.ts';

export default defineConfig({
  resolve: e2e.resolve,
  test: { ...e2e.test, include: ['e2e/windows/**/*.wine.ts'], testTimeout: 240_000 },
});
