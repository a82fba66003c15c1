// Parcours des documents A4 : une fiche exportée en PDF par le cœur dans Documents, une fiche
// vierge, l'aperçu d'une liste de 17 fiches, le zoom borné, l'impression (neutralisée : la page
// du cadre est relevée) d'une fiche piégée, l'adresse WhatsApp d'une fiche.
import { execFile } from 'node:child_process';
import { copyFile, readdir, writeFile } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { cheminLinux } from '@e2e/outils/chemins';
import { TAILLES, attendreTexte } from '@e2e/outils/parcours';
import {
  BUREAU,
  capturer,
  creerProprietaire,
  message,
  ouvrirBanc,
  ouvrirFicheLigne,
  ouvrirModule,
  outil,
  poserFiches,
  type Banc,
} from '@e2e/modules/outils-modules';

const executer = promisify(execFile);
const PIEGE = '<img src=x onerror=window.__pirate=1>';

function commande(n: number, extra: Record<string, unknown> = {}): Record<string, unknown> {
  const num = String(n).padStart(2, '0');
  return {
    numero_commande: `COM-2026-01${num}`,
    date_commande: '02/03/2026',
    date_livraison: '20/03/2026',
    nom_client: `Client ${num}`,
    ouvrage_bois: 'Lit',
    quantite: 1,
    prix_unitaire: 10000 * n,
    montant_total: 10000 * n,
    montant_verse: 0,
    reste_a_payer: 10000 * n,
    ...extra,
  };
}

async function texteDuPdf(fichier: string): Promise<string> {
  // Gardé pour relecture avec les captures.
  if (process.env.KORVAN_CAPTURES) await copyFile(fichier, path.join(process.env.KORVAN_CAPTURES, path.basename(fichier)));
  return (await executer('pdftotext', ['-layout', fichier, '-'])).stdout;
}

interface Impression {
  fenetre?: boolean;
  html?: string;
  images?: number;
  cellules?: string[];
  tables?: number;
}

/** Pages d'impression relevées dans la page (impression neutralisée). */
function impressions(banc: Banc): Promise<Impression[]> {
  return banc.page.evaluate(() => (window as unknown as { __impressions: Impression[] }).__impressions);
}

/** Pour relecture : la page d'impression telle que Chromium l'imprimerait, en PDF puis PNG. */
async function garderImpression(banc: Banc, nom: string, html: string): Promise<void> {
  const dossier = process.env.KORVAN_CAPTURES;
  if (!dossier) return;
  await writeFile(path.join(dossier, `${nom}.html`), html);
  const page = await banc.navigateur.contexte.newPage();
  await page.setContent(html);
  await page.pdf({ path: path.join(dossier, `${nom}.pdf`), preferCSSPageSize: true, printBackground: true });
  await page.close();
}

describe('documents A4 d’un module', () => {
  let banc: Banc;
  let dossier: string;
  const liens: string[] = [];

  beforeAll(async () => {
    banc = await ouvrirBanc(BUREAU);
    dossier = path.join(banc.profil, 'Documents', 'KORVAN Tavelor');
    // Impression neutralisée : au lieu d'ouvrir la boîte d'impression, le cadre rend sa page.
    await banc.page.addInitScript(() => {
      if (window.top !== window) return;
      const w = window as unknown as { __impressions: unknown[] };
      w.__impressions = [];
      window.print = () => void w.__impressions.push({ fenetre: true });
      setInterval(() => {
        for (const cadre of Array.from(document.querySelectorAll('iframe'))) {
          const f = cadre.contentWindow as (Window & { __piege?: boolean }) | null;
          if (!f || f.__piege) continue;
          f.__piege = true;
          f.print = () => {
            const d = cadre.contentDocument as Document;
            w.__impressions.push({
              html: d.documentElement.outerHTML,
              images: d.images.length,
              cellules: Array.from(d.querySelectorAll('td')).map((td) => td.textContent ?? ''),
              tables: d.querySelectorAll('table').length,
            });
          };
        }
      }, 10);
    });
    // Les liens externes ne quittent pas l'essai : la commande est interceptée.
    await banc.page.route('**/__korvan/commande/ouvrir_url_externe', async (route) => {
      const corps = JSON.parse(route.request().postData() ?? '{}') as { url?: string };
      liens.push(corps.url ?? '');
      await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: true, resultat: null }) });
    });
    await creerProprietaire(banc);
    const fiches = Array.from({ length: 16 }, (_, i) => commande(i + 1));
    fiches.push(commande(17, { nom_client: PIEGE, observations: 'Vernis & pose < 2 jours' }));
    await poserFiches(banc, 'commandes_menuiserie', fiches);
    await ouvrirModule(banc.page, 'module1');
    await banc.page.getByTestId('liste-module1').waitFor();
  });

  afterAll(async () => {
    await banc?.fermer();
  });

  async function ouvrirFiche(numero: string) {
    const { page } = banc;
    await page.getByTestId('recherche-module1').fill(numero);
    await ouvrirFicheLigne(page, page.getByTestId('liste-module1').locator('.corps-liste [role="row"]').first());
    await page.getByTestId('fiche-module1').waitFor();
  }

  async function retourListe() {
    await banc.page.getByTestId('btn-fermer-vue-module').click();
    await banc.page.getByTestId('liste-module1').waitFor();
    await banc.page.getByTestId('recherche-module1').fill('');
  }

  it('exporte une fiche dans Documents/KORVAN Tavelor/module1-portrait-<ms>.pdf, rendue par le cœur', async () => {
    const { page } = banc;
    await ouvrirFiche('COM-2026-0103');
    await capturer(page, 'documents-fiche-1280');
    const avant = Date.now();
    await page.getByTestId('pdf-module1').click();
    await page.getByTestId('message-info-module').waitFor();
    const texteMessage = await message(page);
    const noms = (await readdir(dossier)).filter((n) => /^module1-portrait-\d+\.pdf$/.test(n));
    expect(noms).toHaveLength(1);
    const nom = noms[0] as string;
    const ms = Number(/-(\d+)\.pdf$/.exec(nom)?.[1]);
    expect(ms).toBeGreaterThanOrEqual(avant - 5000);
    expect(ms).toBeLessThanOrEqual(Date.now());
    const fichier = path.join(dossier, nom);
    const affiche = /^Fichier enregistré dans : (.*) \(Portrait \(A4 vertical\)\)$/.exec(texteMessage)?.[1] ?? texteMessage;
    expect(cheminLinux(affiche)).toBe(fichier);
    const texte = await texteDuPdf(fichier);
    expect(texte).toContain('COMMANDE MENUISERIE');
    expect(texte).toContain('Réf. : COM-2026-0103');
    expect(texte).toMatch(/N° commande \/ devis\s+COM-2026-0103/);
    expect(texte).toMatch(/Client particulier \/ Chantier\s+Client 03/);
    expect(texte).toMatch(/Total commande\s+30 000 FCFA/);
    expect(texte).toContain('A4 Portrait · Page 1 sur 1');
    await retourListe();
  });

  it('enregistre une fiche vierge dans l’orientation mémorisée (paysage)', async () => {
    const { page } = banc;
    await (await outil(page, 'fiche-vierge-module1')).click();
    await page.getByText(/^Fichier enregistré dans : .*fiche-vierge-module1-landscape\.pdf \(Paysage \(A4 horizontal\)\)$/).waitFor();
    const texte = await texteDuPdf(path.join(dossier, 'fiche-vierge-module1-landscape.pdf'));
    expect(texte).toContain('FICHE DE SAISIE VIERGE');
    expect(texte).toMatch(/Repère\s+Date commande/);
    expect(texte).toContain('Réf. app');
    // pdftotext serre les espaces : « [ ] » peut sortir « [] ».
    expect(texte).toMatch(/^\s*1\s+\[ ?\]\s*$/m);
    const info = (await executer('pdfinfo', [path.join(dossier, 'fiche-vierge-module1-landscape.pdf')])).stdout;
    expect(info).toMatch(/Page size:\s+841\.89 x 595\.2/);
  });

  it('prévisualise 17 fiches en paysage, coupées comme le PDF, les totaux sur la dernière page seulement ; le zoom s’arrête à 200 %', async () => {
    const { page } = banc;
    await (await outil(page, 'orientation-liste-landscape')).click();
    await capturer(page, 'documents-liste-1280');
    await (await outil(page, 'apercu-module1')).click();
    await page.getByTestId('apercu-a4').waitFor();
    // 17 rangées, les totaux et la signature ne tiennent pas sur une page paysage.
    expect(await page.getByTestId('doc-page-ind').textContent()).toBe('Page 1 / 2');
    expect(await page.getByTestId('apercu-feuille-a4').getAttribute('data-orientation')).toBe('landscape');
    expect(await page.getByTestId('apercu-ligne-totaux').count()).toBe(0);
    expect(await page.getByTestId('apercu-signature').count()).toBe(0);
    await page.screenshot({ path: process.env.KORVAN_CAPTURES ? path.join(process.env.KORVAN_CAPTURES, 'documents-apercu-1280.png') : undefined });
    await page.getByTestId('doc-page-suiv').click();
    expect(await page.getByTestId('doc-page-ind').textContent()).toBe('Page 2 / 2');
    expect(await page.getByTestId('doc-page-suiv').isDisabled()).toBe(true);
    const totaux = page.getByTestId('apercu-ligne-totaux');
    expect(await totaux.textContent()).toContain('TOTAL (17)');
    expect(await totaux.textContent()).toContain('1 530 000 FCFA');
    expect(await page.getByTestId('apercu-signature').count()).toBe(1);

    for (let i = 0; i < 25; i++) await page.getByTestId('doc-zoom-plus').click();
    expect(await page.getByTestId('doc-zoom-pct').textContent()).toBe('200 %');

    // « Imprimer » de l'aperçu : la même liste, coupée comme l'aperçu.
    await page.getByTestId('apercu-imprimer').click();
    await page.getByText("Aperçu d'impression A4 envoyé vers l'imprimante. (Paysage (A4 horizontal))").first().waitFor();
    const [liste] = await impressions(banc);
    expect(liste?.tables).toBe(2);
    expect(liste?.html).toContain('Page 2 / 2');
    expect(liste?.cellules).toContain('TOTAL (17)');
    await garderImpression(banc, 'impression-liste', liste?.html ?? '');
    await page.getByTestId('doc-zoom-fit').click();
    expect(Number.parseInt((await page.getByTestId('doc-zoom-pct').textContent()) ?? '', 10)).toBeLessThanOrEqual(100);
    await page.getByTestId('fermer-apercu').click();
    await page.getByTestId('apercu-a4').waitFor({ state: 'detached' });
    await (await outil(page, 'orientation-liste-portrait')).click();
  });

  it('exporte la sélection visible dans l’ordre de la liste', async () => {
    const { page } = banc;
    for (const n of ['0102', '0115', '0107']) await page.getByRole('checkbox', { name: `Sélectionner COM-2026-${n}` }).click();
    await page.getByTestId('exporter-selection-module1').click();
    await page.getByText(/^Fichier enregistré dans : .*module1-portrait-\d+\.pdf \(Portrait \(A4 vertical\)\)$/).waitFor();
    const chemin = cheminLinux((await message(page)).replace(/^Fichier enregistré dans : /, '').replace(/ \(Portrait \(A4 vertical\)\)$/, ''));
    const texte = await texteDuPdf(chemin);
    expect(texte).toContain('COMMANDES MEUBLES, PORTES, FENÊTRES ET DEVIS CLIENTS — SÉLECTION');
    const ordre = ['COM-2026-0115', 'COM-2026-0107', 'COM-2026-0102'].map((n) => texte.indexOf(n));
    expect(ordre.every((i, k) => i >= 0 && (k === 0 || i > (ordre[k - 1] ?? 0)))).toBe(true);
    expect(texte).toMatch(/TOTAL \(3\)\s+240 000 FCFA/);
    expect(texte).not.toContain('COM-2026-0101');
    await page.getByRole('checkbox', { name: 'Tout sélectionner' }).click();
    await page.getByRole('checkbox', { name: 'Tout sélectionner' }).click();
  });

  it('imprime une fiche piégée : la page du cadre montre « <img …> » comme du texte, sans image ni script', async () => {
    const { page } = banc;
    await ouvrirFiche('COM-2026-0117');
    await page.getByTestId('imprimer-module1').click();
    await page.getByText("Aperçu d'impression A4 envoyé vers l'imprimante. (Portrait (A4 vertical))").waitFor();
    const relevees = await impressions(banc);
    expect(relevees).toHaveLength(2);
    const imp = relevees[1];
    await garderImpression(banc, 'impression-fiche', imp?.html ?? '');
    expect(imp?.fenetre).toBeUndefined();
    expect(imp?.images).toBe(0);
    expect(imp?.cellules).toContain(PIEGE);
    expect(imp?.cellules).toContain('Vernis & pose < 2 jours');
    expect(imp?.html).toContain('&lt;img src=x onerror=window.__pirate=1&gt;');
    expect(imp?.html).not.toContain('<img');
    expect(await page.evaluate(() => (window as unknown as { __pirate?: number }).__pirate)).toBeUndefined();
    // Le cadre disparaît 3 s après l'impression.
    await page.waitForFunction(() => document.querySelectorAll('iframe').length === 0, undefined, { timeout: 6000 });
  });

  it('partage la fiche sur WhatsApp : adresse wa.me de l’assistance avec le récapitulatif', async () => {
    const { page } = banc;
    await page.getByTestId('whatsapp-module1').click();
    await page.getByText('WhatsApp ouvert avec le récapitulatif de la fiche.').waitFor();
    expect(liens).toHaveLength(1);
    const url = new URL(liens[0] as string);
    expect(`${url.origin}${url.pathname}`).toBe('https://wa.me/242065124890');
    expect(url.searchParams.get('text')?.split('\n')).toEqual([
      '*Mon Entreprise — Commande menuiserie*',
      '- N° commande / devis : COM-2026-0117',
      '- Date commande : 02/03/2026',
      '- Date livraison / pose : 20/03/2026',
      `- Client particulier / Chantier : ${PIEGE}`,
      "- Type d'ouvrage bois : Lit",
      '- Nb pièces : 1',
      '- Prix unitaire ouvrage : 170 000 FCFA',
      '- Total commande : 170 000 FCFA',
      '- Avance reçue : 0 FCFA',
      '- Reste à payer : 170 000 FCFA',
      '- Dimensions (cm), vernis & pose : Vernis & pose < 2 jours',
    ]);
    expect(banc.erreurs).toEqual([]);
  });

  it('sur téléphone : la fiche, ses boutons et l’aperçu « PDF interne »', async () => {
    const { page } = banc;
    await page.setViewportSize(TAILLES.etroit);
    // Le libellé suit la largeur une fois la page redessinée : attendu, pas lu sur-le-champ.
    await attendreTexte(page.getByTestId('pdf-module1'), 'PDF interne');
    await capturer(page, 'documents-fiche-360');
    await page.getByTestId('pdf-module1').click();
    await page.getByTestId('apercu-a4').waitFor();
    await page.screenshot({ path: process.env.KORVAN_CAPTURES ? path.join(process.env.KORVAN_CAPTURES, 'documents-apercu-360.png') : undefined });
    await page.getByTestId('fermer-apercu').click();
    await retourListe();
    await capturer(page, 'documents-liste-360');
    await page.setViewportSize(BUREAU);
  });
});
