// Captures de la liste du module 5 à N fiches (données du banc), à 1280 × 800 et 360 × 740 :
// dès les premières lignes (l'aperçu du cœur tant que la table n'est pas lue), haut de la liste,
// puis bas de la liste (dernière ligne), dans le dossier donné.
//   node bench/ui/captures-liste.mjs [exécutable] [fiches] [dossier]
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { commande, EXECUTABLE_PAR_DEFAUT, lancerNavigateur, lancerServeur, ouvrirAccueil, PIN } from './outils-banc.mjs';
import { MODULES, poserFiches } from './fiches-banc.mjs';

const [executable = EXECUTABLE_PAR_DEFAUT, nbTexte = '50000', sortie = tmpdir()] = process.argv.slice(2);
const dossier = mkdtempSync(join(tmpdir(), 'korvan-captures-liste-'));
const { enfant, origine, adresse } = await lancerServeur(executable, dossier);
const navigateur = await lancerNavigateur();
try {
  await commande(origine, 'creer_proprietaire', { identifiant: 'Banc', pin: PIN });
  await poserFiches(origine, MODULES[4], Number(nbTexte));
  for (const [largeur, hauteur] of [[1280, 800], [360, 740]]) {
    const contexte = await navigateur.newContext({ viewport: { width: largeur, height: hauteur } });
    const page = await contexte.newPage();
    await ouvrirAccueil(page, adresse);
    if (largeur > 639) await page.getByTestId('nav-module5').click();
    else {
      await page.getByTestId('btn-nav-plus').click();
      await page.getByTestId('plus-module5').click();
    }
    await page.locator('[data-testid="liste-module5"] .corps-liste [role="row"]').first().waitFor();
    await page.screenshot({ path: join(sortie, `liste-${nbTexte}-${largeur}-premieres.png`) });
    await page.waitForTimeout(800);
    await page.screenshot({ path: join(sortie, `liste-${nbTexte}-${largeur}-haut.png`) });
    await page.evaluate(() => scrollTo(0, document.documentElement.scrollHeight));
    await page.waitForTimeout(800);
    await page.evaluate(() => scrollTo(0, document.documentElement.scrollHeight));
    await page.waitForTimeout(500);
    await page.screenshot({ path: join(sortie, `liste-${nbTexte}-${largeur}-bas.png`) });
    await contexte.close();
  }
} finally {
  await navigateur.close();
  enfant.kill('SIGTERM');
  rmSync(dossier, { recursive: true, force: true });
}
