// Parcours de l'application installée sous Wine (scripts/windows/essai_installateur.sh) : hors
// de la suite de bout en bout ordinaire, qui ne voit que e2e/**/*.e2e.ts. Délai large : chaque
// attente du parcours a sa propre borne, et une machine très chargée ralentit Wine de 5 à 10 fois.
import { defineConfig } from 'vitest/config';
import e2e from './vitest.e2e.config.ts';

export default defineConfig({
  resolve: e2e.resolve,
  test: { ...e2e.test, include: ['e2e/windows/**/*.wine.ts'], testTimeout: 600_000 },
});
