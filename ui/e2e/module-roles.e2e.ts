// Parcours : les droits du rôle dans l'écran de module. Un « lecteur » lit, cherche et exporte
// mais ne voit ni ajout, ni import, ni modification, ni suppression, et sa liste dit « · Lecture
// seule » ; un « operateur » saisit et modifie sans pouvoir supprimer. Faute d'écran de création
// des collaborateurs, les comptes sont posés dans la base, programme arrêté.
import { mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { poserCompte } from '@e2e/outils/base-essai';
import { envoyerCommande } from '@e2e/outils/commandes';
import { lancerNavigateur, releverErreurs, type Navigateur } from '@e2e/outils/navigateur';
import { attendreTexte, creerProprietaire, deverrouiller, ouvrirOnglet, TAILLES } from '@e2e/outils/parcours';
import { lancerServeur, type ServeurKorvan } from '@e2e/outils/serveur-korvan';
import { JETON, lignes, ouvrirFicheLigne, ouvrirModule, outil } from '@e2e/modules/outils-modules';

let dossier: string;
let serveur: ServeurKorvan;
let navigateur: Navigateur;

const commande = (nom: string, args: Record<string, unknown>) => envoyerCommande(serveur, nom, args);

beforeAll(async () => {
  dossier = await mkdtemp(path.join(tmpdir(), 'korvan-e2e-roles-modules-'));
  navigateur = await lancerNavigateur();
  serveur = await lancerServeur(JETON, { dossierDonnees: dossier });
  const page = await ouvrirOnglet(navigateur, serveur);
  await creerProprietaire(page);
  await page.close();
  for (const [numero, client] of [['COM-2026-0201', 'Mme Nzaba'], ['COM-2026-0202', 'M. Kimbembe']]) {
    const r = await commande('enregistrer_fiche', {
      table: 'commandes_menuiserie',
      fiche: { numero_commande: numero, date_commande: '05/03/2026', date_livraison: '25/03/2026', nom_client: client, ouvrage_bois: 'Porte pleine / Isoplane', essence_bois: 'Iroko massif', quantite: 1, prix_unitaire: 50000, montant_total: 50000, montant_verse: 0, reste_a_payer: 50000, mode_paiement: 'Espèces', statut: 'Vernissage & Finition' },
    });
    expect(r.ok).toBe(true);
  }
  await serveur.arreter();
  await poserCompte(dossier, { id: 'ffffffff-0000-4000-8000-0000000000b1', identifiant: 'lea', nomComplet: 'Léa Moukoko', role: 'lecteur', pin: '246802' });
  await poserCompte(dossier, { id: 'ffffffff-0000-4000-8000-0000000000b2', identifiant: 'oscar', nomComplet: 'Oscar Itoua', role: 'operateur', pin: '975310' });
  serveur = await lancerServeur(JETON, { dossierDonnees: dossier });
});

afterAll(async () => {
  await navigateur?.fermer();
  await serveur?.arreter();
  await rm(dossier, { recursive: true, force: true });
});

describe('droits du rôle dans les modules', () => {
  it.each([
    ['bureau', TAILLES.bureau],
    ['telephone', TAILLES.telephone],
  ] as const)('lecteur (%s) : « · Lecture seule », lecture et export, aucune écriture', async (_nom, taille) => {
    const page = await ouvrirOnglet(navigateur, serveur, taille);
    const erreurs = releverErreurs(page);
    await deverrouiller(page, 'lea', '246802');
    await page.getByTestId('accueil').waitFor();
    await ouvrirModule(page, 'module1');
    // La table se lit après l'ouverture du module : le compte est attendu, pas lu au vol.
    expect(await attendreTexte(page.getByTestId('compte-module1'), '2 éléments · Lecture seule')).toBe('2 éléments · Lecture seule');
    for (const id of ['ajouter-module1', 'modifier-ligne-module1']) expect(await page.getByTestId(id).count(), id).toBe(0);
    expect(await (await outil(page, 'csv-export-module1')).isEnabled()).toBe(true);
    expect(await page.getByTestId('csv-import-module1').count()).toBe(0);

    await page.getByRole('checkbox', { name: 'Sélectionner COM-2026-0201' }).check();
    expect(await page.getByRole('button', { name: /^Supprimer/ }).count()).toBe(0);

    await ouvrirFicheLigne(page, lignes(page, 'module1').first());
    await page.getByTestId('fiche-module1').waitFor();
    expect(await page.getByTestId('modifier-fiche-module1').count()).toBe(0);
    expect(await page.getByTestId('supprimer-fiche-module1').count()).toBe(0);

    // Le cœur refuse aussi l'écriture par un autre chemin.
    const refus = await commande('enregistrer_fiche', { table: 'commandes_menuiserie', fiche: { nom_client: 'X' } });
    expect(refus).toEqual({ ok: false, erreur: 'Rôle Lecteur : enregistrement refusé (lecture seule).' });
    expect(erreurs).toEqual([]);
    await page.close();
  });

  it('operateur : saisit et modifie, sans aucune suppression', async () => {
    const page = await ouvrirOnglet(navigateur, serveur);
    await deverrouiller(page, 'oscar', '975310');
    await page.getByTestId('accueil').waitFor();
    await ouvrirModule(page, 'module1');
    expect(await attendreTexte(page.getByTestId('compte-module1'), '2 éléments')).toBe('2 éléments');
    await page.getByRole('checkbox', { name: 'Sélectionner COM-2026-0202' }).check();
    expect(await page.getByRole('button', { name: /^Supprimer/ }).count()).toBe(0);
    await ouvrirFicheLigne(page, lignes(page, 'module1').first());
    expect(await page.getByTestId('supprimer-fiche-module1').count()).toBe(0);
    await page.getByTestId('modifier-fiche-module1').click();
    await page.getByTestId('champ-montant_verse').fill('10000');
    await page.getByTestId('bouton-enregistrer').click();
    await page.getByText('Modifications enregistrées.').waitFor();
    await page.close();
  });
});
