// Parcours : s'entraîner depuis un nouveau formulaire ; la fiche d'entraînement n'apparaît ni
// dans la liste du mode opérationnel ni dans les compteurs de l'accueil, et le brouillon
// d'entraînement reste à part.
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { BUREAU, creerProprietaire, message, ouvrirBanc, ouvrirModule, poserFiches, texteCompte, type Banc } from '@e2e/modules/outils-modules';

describe('mode formation depuis le formulaire', () => {
  let banc: Banc;

  beforeAll(async () => {
    banc = await ouvrirBanc(BUREAU);
    await creerProprietaire(banc);
    await poserFiches(banc, 'personnel_atelier', [
      { code_fiche: 'PER-2026-0001', nom_complet: 'Arsène Mouanda', role_categorie: 'Apprenti menuisier', telephone: '+242 06 000 00 01', specialite_quartier: 'Bacongo', statut: 'Apprenti en formation' },
    ]);
  });

  afterAll(async () => {
    await banc?.fermer();
  });

  it('crée une fiche d’entraînement, invisible ensuite en mode opérationnel et dans les compteurs', async () => {
    const { page } = banc;
    await ouvrirModule(page, 'module4');
    // La fiche a été posée par commande après la lecture d'avance des tables : la liste montre
    // d'abord la lecture d'avance, puis la lecture fraîche.
    await expect.poll(() => texteCompte(page, 'module4')).toBe('1 élément');
    await page.getByTestId('ajouter-module4').click();
    await page.getByRole('button', { name: "S'entraîner sur ce formulaire" }).click();
    await page.getByTestId('banniere-formation').waitFor();
    await page.getByText('Aucun élément enregistré dans Personnel atelier, apprentis et clients particuliers.').waitFor();

    await page.getByTestId('ajouter-module4').click();
    expect(await page.getByRole('button', { name: "S'entraîner sur ce formulaire" }).count()).toBe(0);
    await page.getByTestId('champ-nom_complet').fill('Stagiaire Essai');
    await page.getByTestId('champ-telephone').fill('+242 06 111 22 33');
    await page.getByTestId('champ-specialite_quartier').fill('Poto-Poto');
    expect(await page.evaluate(() => localStorage.getItem('korvan-draft-module4-form'))).toContain('Stagiaire Essai');
    expect(await page.evaluate(() => localStorage.getItem('korvan-draft-module4-op'))).toBeNull();
    await page.getByTestId('bouton-enregistrer').click();
    await page.getByTestId('liste-module4').waitFor();
    expect(await message(page)).toBe('Enregistrement créé avec succès.');
    expect(await texteCompte(page, 'module4')).toBe('1 élément');
    expect(await page.getByTestId('liste-module4').textContent()).toContain('Stagiaire Essai');

    await page.getByRole('button', { name: 'Revenir au mode opérationnel' }).click();
    await page.getByTestId('banniere-formation').waitFor({ state: 'detached' });
    await page.getByTestId('liste-module4').waitFor();
    expect(await texteCompte(page, 'module4')).toBe('1 élément');
    expect(await page.getByTestId('liste-module4').textContent()).not.toContain('Stagiaire Essai');

    await page.getByTestId('nav-accueil').click();
    await page.getByTestId('accueil').waitFor();
    expect(await page.getByTestId('acces-module4').locator('.badge-compteur').textContent()).toBe('1');
    expect(await page.getByTestId('kpi-total-fiches').textContent()).toBe('1');
  });

  it('ne relève aucune erreur de page', () => {
    expect(banc.erreurs).toEqual([]);
  });
});
