// Parcours des documents de l'atelier : l'aperçu A4 coupe ses pages comme le PDF ; les totaux
// d'une liste n'additionnent que de vrais montants (jamais un prix unitaire) ; le livre de
// caisse montre son solde ; la fiche vierge porte prix, quantité et avance sur une page pleine ;
// un code long n'est jamais coupé ; la marge d'un ouvrage est un montant dans la liste. PDF
// relus par pdftotext et pdfinfo, à 1280 × 800 et 360 × 740.
import { execFile } from 'node:child_process';
import { copyFile, readdir, stat } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TAILLES } from '@e2e/outils/parcours';
import { BUREAU, capturer, creerProprietaire, estTelephone, ouvrirBanc, ouvrirModule, outil, poserFiches, type Banc } from '@e2e/modules/outils-modules';

const executer = promisify(execFile);
const CODE_LONG = 'CMD-ZTR-2026-000123';

function commande(n: number): Record<string, unknown> {
  const num = String(n).padStart(2, '0');
  return {
    numero_commande: n === 1 ? CODE_LONG : `COM-2026-01${num}`,
    date_commande: '02/03/2026',
    date_livraison: '20/03/2026',
    nom_client: `Client ${num}`,
    ouvrage_bois: 'Lit',
    essence_bois: 'Iroko massif',
    quantite: 2,
    prix_unitaire: 100000,
    montant_total: 200000,
    montant_verse: 50000,
    reste_a_payer: 150000,
  };
}

const CAISSE = [
  { numero_piece: 'CAI-2026-0001', date_operation: '02/03/2026', type_operation: 'Avance / Solde commande client', libelle_operation: 'Avance lit', mode_paiement: 'Espèces', montant_entree: 300000, montant_sortie: 0, statut: 'Validé' },
  { numero_piece: 'CAI-2026-0002', date_operation: '03/03/2026', type_operation: 'Achat planches scierie & panneaux', libelle_operation: 'Planches iroko', mode_paiement: 'Espèces', montant_entree: 0, montant_sortie: 65000, statut: 'Validé' },
  { numero_piece: 'CAI-2026-0003', date_operation: '04/03/2026', type_operation: 'Réparation / Pose rapide', libelle_operation: 'Pose porte', mode_paiement: 'Wave', montant_entree: 20000, montant_sortie: 0, statut: 'Validé' },
];

const CATALOGUE = [
  { code_ouvrage: 'CAT-2026-0001', designation: 'Lit 2 places', categorie: 'Chambre (Lits, Chevets, Armoires)', cout_revient: 60000, prix_unitaire: 95000, marge_unitaire: 35000, delai_jours: 10, statut: 'Actif' },
  { code_ouvrage: 'CAT-2026-0002', designation: 'Chevet', categorie: 'Chambre (Lits, Chevets, Armoires)', cout_revient: 10000, prix_unitaire: 15000, marge_unitaire: 5000, delai_jours: 3, statut: 'Actif' },
];

async function pdftotext(fichier: string): Promise<string> {
  if (process.env.KORVAN_CAPTURES) {
    const cible = path.join(process.env.KORVAN_CAPTURES, path.basename(fichier));
    await copyFile(fichier, cible);
    await executer('pdftoppm', ['-png', '-r', '60', cible, cible.replace(/\.pdf$/, '')]);
  }
  return (await executer('pdftotext', ['-layout', fichier, '-'])).stdout;
}

async function pagesPdf(fichier: string): Promise<number> {
  const info = (await executer('pdfinfo', [fichier])).stdout;
  return Number(/Pages:\s+(\d+)/.exec(info)?.[1]);
}

describe.each([
  ['1280', BUREAU],
  ['360', TAILLES.etroit],
])('documents de l’atelier à %s px', (largeur, taille) => {
  let banc: Banc;
  let dossier: string;

  beforeAll(async () => {
    banc = await ouvrirBanc(taille);
    dossier = path.join(banc.profil, 'Documents', 'KORVAN Tavelor');
    await creerProprietaire(banc);
    await poserFiches(banc, 'commandes_menuiserie', Array.from({ length: 20 }, (_, i) => commande(i + 1)));
    await poserFiches(banc, 'caisse_menuiserie', CAISSE);
    await poserFiches(banc, 'catalogue_ouvrages', CATALOGUE);
  });

  afterAll(async () => {
    await banc?.fermer();
  });

  // Aperçu de la liste, puis « Enregistrer PDF » : rend le chemin du PDF apparu dans Documents
  // (le nouveau nom, jamais « le plus récent » : deux fichiers d'une même seconde se
  // confondraient sous charge) et le nombre de pages de l'aperçu.
  async function apercuPuisPdf(id: string, nomCapture: string): Promise<{ fichier: string; pagesApercu: number }> {
    const { page } = banc;
    await (await outil(page, `apercu-${id}`)).click();
    await page.getByTestId('apercu-a4').waitFor();
    const indicateur = (await page.getByTestId('doc-page-ind').textContent()) ?? '';
    const pagesApercu = Number(/\/ (\d+)$/.exec(indicateur)?.[1]);
    await page.screenshot({ path: process.env.KORVAN_CAPTURES ? path.join(process.env.KORVAN_CAPTURES, `${nomCapture}-${largeur}.png`) : undefined });
    const avant = new Set(await readdir(dossier).catch(() => []));
    const nouveaux = async () => (await readdir(dossier).catch(() => [])).filter((n) => !avant.has(n) && n.startsWith(`${id}-`) && n.endsWith('.pdf'));
    await page.getByTestId('apercu-telecharger-pdf').click();
    await expect.poll(async () => (await nouveaux()).length, { timeout: 15_000 }).toBe(1);
    await page.getByTestId('fermer-apercu').click();
    await page.getByTestId('apercu-a4').waitFor({ state: 'detached' });
    return { fichier: path.join(dossier, (await nouveaux())[0] ?? ''), pagesApercu };
  }

  it('20 commandes en portrait : une page dans l’aperçu comme dans le PDF ; total des vrais montants seulement', async () => {
    const { page } = banc;
    await ouvrirModule(page, 'module1');
    await page.getByTestId('liste-module1').waitFor();
    await (await outil(page, 'orientation-liste-portrait')).click();
    const { fichier, pagesApercu } = await apercuPuisPdf('module1', 'atelier-apercu-portrait');
    expect(pagesApercu).toBe(1);
    expect(await pagesPdf(fichier)).toBe(1);
    const texte = await pdftotext(fichier);
    expect(texte).toMatch(/TOTAL \(20\)\s+4 000 000 FCFA/);
    expect(texte).toContain('A4 Portrait · Page 1 sur 1');
  });

  it('en paysage : les pages de l’aperçu sont celles du PDF ; le prix unitaire n’est pas additionné ; le code long reste entier', async () => {
    const { page } = banc;
    await (await outil(page, 'orientation-liste-landscape')).click();
    const { fichier, pagesApercu } = await apercuPuisPdf('module1', 'atelier-apercu-paysage');
    expect(await pagesPdf(fichier)).toBe(pagesApercu);
    const texte = await pdftotext(fichier);
    expect(texte).toContain('Prix unitaire');
    const totaux = texte.split('\n').find((l) => l.includes('TOTAL (20)')) ?? '';
    expect(totaux).toContain('4 000 000 FCFA');
    // 20 × 100 000 : la somme des prix unitaires n'a pas de sens et n'est pas imprimée.
    expect(totaux).not.toContain('2 000 000 FCFA');
    expect(texte).toContain(CODE_LONG);
  });

  it('la fiche vierge en portrait : client, ouvrage, quantité, prix et avance, sur une seule page pleine', async () => {
    const { page } = banc;
    await (await outil(page, 'orientation-liste-portrait')).click();
    await (await outil(page, 'fiche-vierge-module1')).click();
    const fichier = path.join(dossier, 'fiche-vierge-module1-portrait.pdf');
    await expect.poll(() => stat(fichier).then(() => true, () => false), { timeout: 15_000 }).toBe(true);
    expect(await pagesPdf(fichier)).toBe(1);
    const texte = await pdftotext(fichier);
    for (const entete of ['Nb pièces', 'Avance reçue', 'Prix unitaire', 'Réf. app']) expect(texte).toContain(entete);
    expect(texte).not.toContain('N° commande');
    const rangees = texte.split('\n').filter((l) => /^\s*\d+\s+\[ ?\]\s*$/.test(l)).length;
    expect(rangees).toBeGreaterThanOrEqual(18);
  });

  it('le livre de caisse : les entrées et le solde (entrées − sorties) sur la ligne des totaux', async () => {
    const { page } = banc;
    await ouvrirModule(page, 'module5');
    await page.getByTestId('liste-module5').waitFor();
    await (await outil(page, 'orientation-liste-portrait')).click();
    const { fichier } = await apercuPuisPdf('module5', 'atelier-apercu-caisse');
    const texte = await pdftotext(fichier);
    const totaux = texte.split('\n').find((l) => l.includes('TOTAL (3)')) ?? '';
    expect(totaux).toContain('Solde : 255 000 FCFA');
    expect(totaux).toContain('320 000 FCFA');
  });

  it('la marge d’un ouvrage est un montant formaté dans la liste', async () => {
    const { page } = banc;
    await ouvrirModule(page, 'module2');
    await page.getByTestId('liste-module2').waitFor();
    await capturer(page, `atelier-catalogue-${largeur}`);
    if (estTelephone(page)) return;  // le téléphone ne montre pas cette colonne
    await page.getByTestId('liste-module2').getByText('35 000 FCFA').first().waitFor();
    expect(await page.getByTestId('liste-module2').getByText(/^35000$/).count()).toBe(0);
  });
});
