// Parcours : la caisse de l'atelier avec des opérations déjà saisies ; tri par date et par
// montant, recherche sans accents, filtre de statut, sélection qui survit au filtre, suppression
// groupée confirmée. Sur écran large puis sur téléphone (tableau à trois colonnes et totaux).
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import {
  BUREAU,
  TELEPHONE,
  capturer,
  creerProprietaire,
  estTelephone,
  lignes,
  message,
  ouvrirBanc,
  ouvrirFicheLigne,
  ouvrirModule,
  poserFiches,
  texteCompte,
  type Banc,
} from '@e2e/modules/outils-modules';

const OPERATIONS = [
  ['CAI-2026-0001', '31/12/2025', 'Électricité atelier', 10000, 'Validé'],
  ['CAI-2026-0002', '01/01/2026', 'Avance lit Iroko', 9000, 'À pointer'],
  ['CAI-2026-0003', '15/02/2026', 'Achat vernis', 250000, 'Justificatif en attente'],
  ['CAI-2026-0004', '03/01/2026', 'Solde table Sapelli', 1500, 'Validé'],
  ['CAI-2026-0005', '20/01/2026', 'Prime apprenti', 0, 'À pointer'],
] as const;

describe.each([
  ['bureau', BUREAU],
  ['telephone', TELEPHONE],
] as const)('liste de la caisse (%s)', (nom, fenetre) => {
  let banc: Banc;

  beforeAll(async () => {
    banc = await ouvrirBanc(fenetre);
    await creerProprietaire(banc);
    await poserFiches(
      banc,
      'caisse_menuiserie',
      OPERATIONS.map(([numero_piece, date_operation, libelle_operation, montant_entree, statut]) => ({
        numero_piece,
        date_operation,
        type_operation: 'Avance / Solde commande client',
        libelle_operation,
        mode_paiement: 'Espèces',
        montant_entree,
        montant_sortie: 0,
        statut,
      })),
    );
  });

  afterAll(async () => {
    await banc?.fermer();
  });

  const references = async () =>
    (await lignes(banc.page, 'module5').allTextContents()).map((t) => /CAI-2026-000\d/.exec(t)?.[0] ?? '?');

  it('s’ouvre trié par date décroissante ; l’en-tête inverse puis trie par montant', async () => {
    const { page } = banc;
    await ouvrirModule(page, 'module5');
    await page.getByTestId('liste-module5').waitFor();
    expect(await texteCompte(page, 'module5')).toBe('5 éléments');
    expect(await references()).toEqual(['CAI-2026-0003', 'CAI-2026-0005', 'CAI-2026-0004', 'CAI-2026-0002', 'CAI-2026-0001']);
    await capturer(page, `${nom}-liste-caisse`);

    const telephone = estTelephone(page);
    const enteteDate = page.getByTestId('liste-module5').getByRole('columnheader', { name: telephone ? /^Date/ : /^Date opération/ });
    expect(await enteteDate.textContent()).toBe(telephone ? 'Date ▼' : 'Date opération [Z-A]');
    await enteteDate.click();
    expect(await enteteDate.textContent()).toBe(telephone ? 'Date ▲' : 'Date opération [A-Z]');
    expect((await references())[0]).toBe('CAI-2026-0001');

    const enteteMontant = page.getByTestId('liste-module5').getByRole('columnheader', { name: /^Entrée caisse/ });
    await enteteMontant.click();
    // Ordre numérique : 9 000 avant 10 000.
    expect(await references()).toEqual(['CAI-2026-0005', 'CAI-2026-0004', 'CAI-2026-0002', 'CAI-2026-0001', 'CAI-2026-0003']);
    if (telephone) {
      const totaux = page.getByTestId('ligne-totaux-module5');
      expect(await totaux.textContent()).toContain('Total (5)');
      expect(await totaux.textContent()).toContain('270 500 FCFA');
    } else {
      expect(await lignes(page, 'module5').first().textContent()).toContain('0 FCFA');
    }
  });

  it('cherche sans accents et filtre par statut', async () => {
    const { page } = banc;
    await page.getByTestId('recherche-module5').fill('electricite');
    expect(await texteCompte(page, 'module5')).toBe('1 élément');
    expect(await references()).toEqual(['CAI-2026-0001']);
    await page.getByTestId('recherche-module5').fill('pas de telle operation');
    await page.getByText('Aucun résultat ne correspond à votre recherche ou à vos filtres.').waitFor();
    await page.getByRole('button', { name: 'Effacer les filtres' }).click();
    expect(await texteCompte(page, 'module5')).toBe('5 éléments');

    await page.getByTestId('filtre-module5').selectOption('À pointer');
    expect(await texteCompte(page, 'module5')).toBe('2 éléments');
    expect((await references()).sort()).toEqual(['CAI-2026-0002', 'CAI-2026-0005']);
    await page.getByTestId('filtre-module5').selectOption('TOUS');
  });

  it('la sélection survit au filtre ; la suppression groupée confirmée supprime les trois', async () => {
    const { page } = banc;
    for (const ref of ['CAI-2026-0001', 'CAI-2026-0002', 'CAI-2026-0003']) {
      await page.getByRole('checkbox', { name: `Sélectionner ${ref}` }).check();
    }
    await page.getByTestId('filtre-module5').selectOption('À pointer');
    expect(await texteCompte(page, 'module5')).toBe('2 éléments');
    await page.getByRole('button', { name: 'Supprimer (3)' }).click();
    const dialogue = page.getByRole('dialog');
    expect(await dialogue.textContent()).toContain(
      "Voulez-vous supprimer définitivement 3 élément(s) sélectionné(s) ? Cette opération est enregistrée dans le journal d'audit SHA-256.",
    );
    await capturer(page, `${nom}-confirmation-suppression`);
    await page.getByTestId('confirmer-suppression').click();
    await page.getByTestId('message-info-module').waitFor();
    expect(await message(page)).toBe('3 élément(s) supprimé(s) définitivement.');
    await page.getByTestId('filtre-module5').selectOption('TOUS');
    expect(await texteCompte(page, 'module5')).toBe('2 éléments');
    expect((await references()).sort()).toEqual(['CAI-2026-0004', 'CAI-2026-0005']);
  });

  it('garde recherche, filtre et tri du module quand on y revient', async () => {
    const { page } = banc;
    await page.getByTestId('recherche-module5').fill('prime');
    await ouvrirModule(page, 'module1');
    await ouvrirModule(page, 'module5');
    expect(await page.getByTestId('recherche-module5').inputValue()).toBe('prime');
    expect(await texteCompte(page, 'module5')).toBe('1 élément');
  });

  it('aligne une colonne (écran large) ou ouvre les actions d’une ligne (téléphone)', async () => {
    const { page } = banc;
    await page.getByTestId('recherche-module5').fill('');
    if (!estTelephone(page)) {
      const entete = page.getByTestId('liste-module5').getByRole('columnheader', { name: /^Motif & ouvrage/ });
      await entete.dblclick();
      const barre = page.getByTestId('barre-alignement-cellules');
      await barre.waitFor();
      expect(await page.getByTestId('align-cible-label').textContent()).toBe('En-tête · Motif & ouvrage');
      expect(await page.getByTestId('align-portee-colonne').getAttribute('aria-pressed')).toBe('true');
      // Le double clic n'a pas changé le tri.
      expect(await page.getByTestId('liste-module5').getByRole('columnheader', { name: /^Entrée caisse/ }).textContent()).toBe(
        'Entrée caisse [A-Z]',
      );
      await page.getByTestId('align-h-right').click();
      await page.getByTestId('align-pad-confort').click();
      expect(await page.getByTestId('alignement-cellules-module5').textContent()).toBe('Alignement (1)');
      const cellule = lignes(page, 'module5').first().getByRole('cell').nth(4);
      expect(await cellule.evaluate((e) => getComputedStyle(e).textAlign)).toBe('right');
      expect(await cellule.evaluate((e) => getComputedStyle(e).paddingLeft)).toBe('16px');
      await capturer(page, `${nom}-alignement`);
      expect(JSON.parse((await page.evaluate(() => localStorage.getItem('korvan-table-align-v1'))) ?? '{}')).toEqual({
        module5: { densiteGlobale: 'normal', colonnes: { libelle_operation: { h: 'right', pad: 'confort' } }, cellules: {} },
      });
      await page.getByTestId('align-reset').click();
      expect(await page.getByTestId('alignement-cellules-module5').textContent()).toBe('Alignement');
      await page.getByTestId('alignement-cellules-module5').click();
      expect(await barre.count()).toBe(0);
    } else {
      await page.getByTestId('btn-outils-mobile').click();
      await capturer(page, `${nom}-outils`);
      await page.getByTestId('btn-outils-mobile').click();
      await page.getByRole('button', { name: 'Actions pour CAI-2026-0005' }).click();
      const menu = page.getByTestId('menu-actions-ligne-module5');
      await menu.waitFor();
      expect(await menu.getAttribute('aria-label')).toBe('Actions — CAI-2026-0005');
      await capturer(page, `${nom}-actions-ligne`);
      await page.getByTestId('action-ouvrir-module5').click();
      await page.getByTestId('fiche-module5').waitFor();
      await capturer(page, `${nom}-fiche-caisse`);
      await page.getByTestId('btn-fermer-vue-module').click();
      await page.getByTestId('liste-module5').waitFor();
    }
  });

  it('revient à la même hauteur de liste après une fiche ouverte', async () => {
    const { page } = banc;
    if (estTelephone(page)) return;
    await poserFiches(
      banc,
      'catalogue_ouvrages',
      Array.from({ length: 60 }, (_, i) => ({
        code_ouvrage: `CAT-2026-${String(i).padStart(4, '0')}`,
        designation: `Modèle ${i}`,
        categorie: 'Chambre (Lits, Chevets, Armoires)',
        cout_revient: 1000 * i,
        prix_unitaire: 2000 * i,
        marge_unitaire: 1000 * i,
        delai_jours: 7,
        statut: 'Actif',
      })),
    );
    await ouvrirModule(page, 'module2');
    await page.getByTestId('liste-module2').waitFor();
    // Seules les lignes proches de la partie visible sont dessinées : on défile jusqu'à la 41e.
    await page.waitForFunction(
      () => {
        if (document.querySelector('[data-testid="liste-module2"] [aria-rowindex="42"]')) return true;
        window.scrollBy(0, 400);
        return false;
      },
      undefined,
      { polling: 100 },
    );
    const ligne = page.getByTestId('liste-module2').locator('[aria-rowindex="42"]');
    await ligne.scrollIntoViewIfNeeded();
    const texteLigne = await ligne.textContent();
    const avant = await page.evaluate(() => window.scrollY);
    expect(avant).toBeGreaterThan(800);
    await ouvrirFicheLigne(page, ligne);
    await page.getByTestId('fiche-module2').waitFor();
    expect(await page.evaluate(() => window.scrollY)).toBe(0);
    await page.getByTestId('btn-retour-vue-module').click();
    await page.getByTestId('liste-module2').waitFor();
    expect(Math.abs((await page.evaluate(() => window.scrollY)) - avant)).toBeLessThanOrEqual(2);
    // Et la même ligne au même endroit.
    expect(await page.getByTestId('liste-module2').locator('[aria-rowindex="42"]').textContent()).toBe(texteLigne);
  });

  it('ne relève aucune erreur de page', () => {
    expect(banc.erreurs).toEqual([]);
  });
});
