// Parcours : créer une commande (calcul en direct, calendrier), la relire sur sa fiche, la
// modifier (version 2), et quitter un formulaire modifié : garde du formulaire, garde de la
// coquille, brouillon retrouvé après « Abandonner ». Sur écran large puis sur téléphone.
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
  texteCompte,
  type Banc,
} from '@e2e/modules/outils-modules';

describe.each([
  ['bureau', BUREAU],
  ['telephone', TELEPHONE],
] as const)('saisie d’une commande (%s)', (nom, fenetre) => {
  let banc: Banc;

  beforeAll(async () => {
    banc = await ouvrirBanc(fenetre);
    await creerProprietaire(banc);
  });

  afterAll(async () => {
    await banc?.fermer();
  });

  it('crée une commande avec calcul en direct et date choisie au calendrier', async () => {
    const { page } = banc;
    await ouvrirModule(page, 'module1');
    await page.getByText('Aucun élément enregistré dans Commandes meubles, portes, fenêtres et devis clients.').waitFor();
    await capturer(page, `${nom}-liste-vide`);
    await page.getByTestId('ajouter-module1').click();
    await page.getByTestId('bouton-enregistrer').waitFor();
    const numero = await page.getByTestId('champ-numero_commande').inputValue();
    expect(numero).toMatch(/^COM-\d{4}-\d{4}$/);
    expect(await page.getByTestId('champ-date_commande').inputValue()).toMatch(/^\d{2}\/\d{2}\/\d{4}$/);

    await page.getByTestId('champ-nom_client').fill('Famille Nkounkou');
    await page.getByTestId('champ-quantite').fill('4');
    await page.getByTestId('champ-prix_unitaire').pressSequentially('85000');
    // Le total suit la frappe, avant même de quitter le champ.
    expect(await page.getByTestId('champ-montant_total').inputValue()).toBe('340 000 FCFA');
    await page.getByTestId('champ-montant_verse').fill('200000');
    expect(await page.getByTestId('champ-reste_a_payer').inputValue()).toBe('140 000 FCFA');
    await page.getByTestId('champ-observations').fill('Portes 210 × 83 cm ; vernis satiné');

    await page.getByTestId('calendrier-date_livraison').click();
    const calendrier = page.getByTestId('calendrier-popover-date_livraison');
    await calendrier.waitFor();
    await page.getByTestId('cal-annee-date_livraison').selectOption('2027');
    await page.getByTestId('cal-mois-date_livraison').selectOption({ label: 'Février' });
    await capturer(page, `${nom}-calendrier`);
    await calendrier.getByRole('button', { name: '26', exact: true }).click();
    expect(await calendrier.count()).toBe(0);
    expect(await page.getByTestId('champ-date_livraison').inputValue()).toBe('26/02/2027');
    await capturer(page, `${nom}-formulaire`);

    await page.getByTestId('bouton-enregistrer').click();
    await page.getByTestId(`liste-module1`).waitFor();
    expect(await message(page)).toBe('Enregistrement créé avec succès.');
    expect(await texteCompte(page, 'module1')).toBe('1 élément');
    expect(await lignes(page, 'module1').first().textContent()).toContain(numero);
    await capturer(page, `${nom}-liste`);
  });

  it('relit la fiche puis la modifie : « Version 2 »', async () => {
    const { page } = banc;
    await ouvrirFicheLigne(page, lignes(page, 'module1').first());
    const fiche = page.getByTestId('fiche-module1');
    await fiche.waitFor();
    expect(await fiche.getByRole('heading').first().textContent()).toMatch(/^Fiche Commande menuiserie — COM-\d{4}-\d{4}$/);
    expect(await fiche.textContent()).toContain('Version 1');
    expect(await fiche.textContent()).toContain('340 000 FCFA');
    await capturer(page, `${nom}-fiche`);

    await page.getByTestId('modifier-fiche-module1').click();
    await page.getByTestId('champ-nom_client').fill('Famille Nkounkou-Mabiala');
    expect(await page.getByTestId('bouton-enregistrer').textContent()).toBe('Mettre à jour');
    await page.getByTestId('bouton-enregistrer').click();
    await page.getByTestId('liste-module1').waitFor();
    expect(await message(page)).toBe('Modifications enregistrées.');
    await ouvrirFicheLigne(page, lignes(page, 'module1').first());
    expect(await page.getByTestId('fiche-module1').textContent()).toContain('Version 2');
    expect(await page.getByTestId('fiche-module1').textContent()).toContain('Famille Nkounkou-Mabiala');
    await page.getByTestId('btn-fermer-vue-module').click();
    await page.getByTestId('liste-module1').waitFor();
  });

  it('garde un formulaire modifié par ses deux dialogues, puis ramène le brouillon après « Abandonner »', async () => {
    const { page } = banc;
    await page.getByTestId('ajouter-module1').click();
    const numero = await page.getByTestId('champ-numero_commande').inputValue();
    await page.getByTestId('champ-nom_client').fill('M. Loemba');

    // Garde du formulaire.
    await page.getByTestId('btn-fermer-vue-module').click();
    const garde = page.getByTestId('modal-protection-saisie');
    await garde.waitFor();
    expect(await garde.textContent()).toContain(
      'Vous avez commencé à renseigner ce formulaire. Souhaitez-vous enregistrer avant de quitter ou abandonner vos modifications ?',
    );
    await capturer(page, `${nom}-garde-formulaire`);
    await page.getByTestId('btn-continuer-saisie').click();
    expect(await garde.count()).toBe(0);

    // Garde de la coquille : un autre module est demandé.
    if (estTelephone(page)) {
      // Sur téléphone la barre du bas est cachée hors de la liste : le tiroir des modules.
      await page.getByTestId('bouton-menu-mobile').click();
      await page.getByTestId('drawer-modules').getByRole('button', { name: /Catalogue modèles bois/ }).click();
    } else {
      await page.getByTestId('nav-module2').click();
    }
    const gardeNavigation = page.getByTestId('modal-protection-nav');
    await gardeNavigation.waitFor();
    expect(await gardeNavigation.textContent()).toContain(
      'Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire ou quitter sans enregistrer ?',
    );
    await gardeNavigation.getByRole('button', { name: 'Continuer la saisie' }).click();
    expect(await gardeNavigation.count()).toBe(0);
    expect(await page.getByTestId('champ-nom_client').inputValue()).toBe('M. Loemba');

    await page.getByTestId('btn-retour-vue-module').click();
    await page.getByTestId('btn-abandonner-saisie').click();
    await page.getByTestId('liste-module1').waitFor();
    expect(await texteCompte(page, 'module1')).toBe('1 élément');

    await page.getByTestId('ajouter-module1').click();
    expect(await page.getByTestId('champ-nom_client').inputValue()).toBe('M. Loemba');
    expect(await page.getByTestId('champ-numero_commande').inputValue()).toBe(numero);
    // Rouvert avec le brouillon mais pas modifié : on sort sans question.
    await page.getByTestId('btn-fermer-vue-module').click();
    await page.getByTestId('liste-module1').waitFor();
    expect(await page.getByTestId('modal-protection-saisie').count()).toBe(0);
  });

  it('ne relève aucune erreur de page', () => {
    expect(banc.erreurs).toEqual([]);
  });
});
