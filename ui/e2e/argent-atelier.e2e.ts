// Parcours de l'argent de l'atelier : après « Charger des exemples », chaque carte de l'accueil
// montre ce que les exemples donnent (attendus recalculés des exemples), ouvre sa liste filtrée
// ou sa fiche ; la vue des créances relance un client sur WhatsApp (numéro absent, mal formé,
// puis relance journalisée) ; NIU, RCCM et somme en toutes lettres relus dans les PDF. Chaque
// carte et vue est capturée à 1280 et 360 px dans les deux thèmes.
import { execFile } from 'node:child_process';
import { copyFile, mkdir, readdir } from 'node:fs/promises';
import path from 'node:path';
import { promisify } from 'node:util';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { TAILLES, attendreTexte } from '@e2e/outils/parcours';
import {
  capturer as capturerSiDemande,
  commande,
  creerProprietaire,
  estTelephone,
  ouvrirBanc,
  ouvrirFicheLigne,
  ouvrirModule,
  lignes,
  poserFiches,
  type Banc,
} from '@e2e/modules/outils-modules';
import { argentAtelier, type TablesArgent } from '@/features/accueil/domain/argent-atelier';
import { FILTRE_STOCK_BAS } from '@/shared/modules/filtres-alertes';
import { evaluerCalculs } from '@/shared/modules/calculs';
import { jourLocal } from '@/shared/modules/jours';
import { formaterMontant } from '@/shared/modules/montant';
import { trouverModule } from '@/shared/modules/modules-atelier';

const executer = promisify(execFile);
const TAILLES_REVUE = [TAILLES.bureau, TAILLES.etroit] as const;
const THEMES = ['clair', 'sombre'] as const;

let banc: Banc;
const liens: string[] = [];

// Les exemples tels que la génération les écrit (champs calculés évalués).
function exemples(id: string): Record<string, unknown>[] {
  const m = trouverModule(id);
  if (!m) throw new Error(id);
  return m.exemples.map((e, i) => ({ ...evaluerCalculs(m, e), id: `ex-${id}-${i + 1}` }));
}

beforeAll(async () => {
  banc = await ouvrirBanc(TAILLES.bureau);
  await banc.page.route('**/__korvan/commande/ouvrir_url_externe', async (route) => {
    liens.push((JSON.parse(route.request().postData() ?? '{}') as { url?: string }).url ?? '');
    await route.fulfill({ status: 200, contentType: 'application/json', body: JSON.stringify({ ok: true, resultat: null }) });
  });
  await creerProprietaire(banc);
});

afterAll(async () => {
  await banc?.fermer();
});

async function allerAccueil(page: Page): Promise<void> {
  if (await page.getByTestId('nav-accueil').isVisible()) await page.getByTestId('nav-accueil').click();
  else if (await page.getByTestId('btn-accueil-contextuel').isVisible()) await page.getByTestId('btn-accueil-contextuel').click();
  else {
    await page.getByTestId('bouton-menu-mobile').click();
    await page.getByTestId('drawer-accueil').click();
  }
  await page.getByTestId('argent-atelier').waitFor();
}

// Éléments dont le texte dépasse de sa boîte, et page plus large que la fenêtre.
async function debordements(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const fautifs: string[] = [];
    for (const el of Array.from(document.querySelectorAll<HTMLElement>('[data-testid="argent-atelier"] *, [data-testid="ecran-creances"] *'))) {
      const style = getComputedStyle(el);
      if (el.closest('.masque-visuel')) continue;
      if (el.scrollWidth > el.clientWidth + 1 && el.clientWidth > 1 && style.overflowX !== 'auto') fautifs.push(`${el.className} « ${(el.textContent ?? '').slice(0, 30)} »`);
    }
    if (document.documentElement.scrollWidth > window.innerWidth + 1) fautifs.push('page plus large que la fenêtre');
    return fautifs;
  });
}

// Dans chaque taille et chaque thème : capture (si demandée) et rien ne déborde.
async function revoir(page: Page, nom: string, preparer: () => Promise<void>): Promise<void> {
  for (const taille of TAILLES_REVUE) {
    await page.setViewportSize(taille);
    await preparer();
    for (const theme of THEMES) {
      await page.evaluate((t) => {
        document.documentElement.dataset.theme = t;
      }, theme);
      await page.evaluate(() => document.fonts.ready);
      expect(await debordements(page), `${nom} ${taille.width} ${theme}`).toEqual([]);
      await capturerSiDemande(page, `${nom}-${taille.width}-${theme}`);
    }
  }
  await page.evaluate(() => {
    document.documentElement.dataset.theme = 'clair';
  });
  await page.setViewportSize(TAILLES.bureau);
}

async function texteDuPdf(fichier: string): Promise<string> {
  // Gardé pour relecture avec les captures.
  if (process.env.KORVAN_CAPTURES) await copyFile(fichier, path.join(process.env.KORVAN_CAPTURES, path.basename(fichier)));
  return (await executer('pdftotext', ['-layout', fichier, '-'])).stdout.replace(/\s+/g, ' ');
}

async function dernierPdf(avant: Set<string>): Promise<string> {
  const dossier = path.join(banc.profil, 'Documents', 'KORVAN Tavelor');
  await mkdir(dossier, { recursive: true });
  const fin = Date.now() + 15_000;
  for (;;) {
    const nouveaux = (await readdir(dossier)).filter((n) => n.endsWith('.pdf') && !avant.has(n));
    if (nouveaux.length > 0) return path.join(dossier, nouveaux[0] as string);
    if (Date.now() > fin) throw new Error('aucun PDF écrit');
    await new Promise((r) => setTimeout(r, 100));
  }
}

async function pdfsPresents(): Promise<Set<string>> {
  const dossier = path.join(banc.profil, 'Documents', 'KORVAN Tavelor');
  await mkdir(dossier, { recursive: true });
  return new Set(await readdir(dossier));
}

describe("l'argent de l'atelier", () => {
  it('après les exemples, chaque carte montre ce que les exemples donnent', async () => {
    const { page } = banc;
    await page.getByTestId('charger-exemples-accueil').click();
    await attendreTexte(page.getByTestId('kpi-total-fiches'), '15');
    const tables: TablesArgent = { commandes: exemples('module1'), stocks: exemples('module3'), caisse: exemples('module5') };
    const attendu = argentAtelier(tables, jourLocal(new Date()));
    await attendreTexte(page.getByTestId('valeur-reste-a-recouvrer'), formaterMontant(attendu.resteARecouvrer, 'FCFA'));
    expect(attendu.resteARecouvrer).toBeGreaterThan(0);
    await attendreTexte(page.getByTestId('detail-reste-a-recouvrer'), `${attendu.nbClientsDebiteurs} clients à relancer`);
    await attendreTexte(page.getByTestId('valeur-caisse-mois'), formaterMontant(attendu.caisseMois, 'FCFA'));
    await attendreTexte(page.getByTestId('valeur-solde-caisse'), `Solde de toujours : ${formaterMontant(attendu.soldeCaisse, 'FCFA')}`);
    await attendreTexte(page.getByTestId('livraisons-en-retard'), `${attendu.livraisonsEnRetard.nombre} en retard`);
    await attendreTexte(page.getByTestId('livraisons-sous-7-jours'), `${attendu.livraisonsAVenir.nombre} sous 7 jours`);
    await attendreTexte(page.getByTestId('valeur-stock-bas'), String(attendu.stockBas));
    expect(attendu.stockBas).toBeGreaterThan(0);
    // Graphique : douze mois, le tableau des lecteurs d'écran et le survol disent les montants.
    expect(await page.getByTestId('graphique-tableau').locator('tbody tr').count()).toBe(12);
    const dernier = attendu.mois[11]!;
    expect(await page.getByTestId('graphique-tableau').locator('tbody tr').last().textContent()).toBe(
      `${dernier.libelleLong}${formaterMontant(dernier.recettes, 'FCFA')}${formaterMontant(dernier.depenses, 'FCFA')}`,
    );
    const avecRecettes = attendu.mois.findIndex((m) => m.recettes > 0);
    if (avecRecettes >= 0) {
      const m = attendu.mois[avecRecettes]!;
      await page.getByTestId(`graphique-mois-${avecRecettes}`).hover();
      await attendreTexte(page.getByTestId('graphique-lecture'), `${m.libelleLong} : recettes ${formaterMontant(m.recettes, 'FCFA')}, dépenses ${formaterMontant(m.depenses, 'FCFA')}`);
      expect(await page.getByTestId(`graphique-mois-${avecRecettes}`).getAttribute('title')).toContain(formaterMontant(m.recettes, 'FCFA'));
    }
    await revoir(page, 'accueil-argent', async () => {
      await page.getByTestId('argent-atelier').waitFor();
    });
  });

  it('« Stock bas » ouvre la liste des stocks filtrée, la ligne marquée à côté de son statut', async () => {
    const { page } = banc;
    await page.getByTestId('carte-stock-bas').click();
    await page.getByTestId('module-module3').waitFor();
    expect(await page.getByTestId('filtre-module3').inputValue()).toBe(FILTRE_STOCK_BAS);
    await attendreTexte(page.getByTestId('liste-module3'), /BOI-ZTR-002/);
    expect(await lignes(page, 'module3').count()).toBe(1);
    expect(await page.getByTestId('badge-stock-bas').count()).toBe(1);
    await revoir(page, 'stock-bas', async () => {
      await page.getByTestId('badge-stock-bas').first().waitFor();
    });
    // « Tous » : les trois lignes, une seule marquée.
    await page.getByTestId('filtre-module3').selectOption('TOUS');
    await attendreTexte(page.getByTestId('liste-module3'), /BOI-ZTR-003/);
    expect(await lignes(page, 'module3').count()).toBe(3);
    expect(await page.getByTestId('badge-stock-bas').count()).toBe(1);
    await allerAccueil(page);
  });

  it('« Livraisons » : le compte en retard ouvre la liste filtrée, une ligne ouvre sa fiche', async () => {
    const { page } = banc;
    const n = Number((await page.getByTestId('livraisons-en-retard').textContent())?.match(/\d+/)?.[0]);
    await page.getByTestId('livraisons-en-retard').click();
    await page.getByTestId('module-module1').waitFor();
    await page.getByTestId('liste-module1').waitFor();
    expect(await lignes(page, 'module1').count()).toBe(n);
    await allerAccueil(page);
    const ligne = page.getByTestId('lignes-livraisons-en-retard').getByRole('button').first();
    const numero = (await ligne.locator('.carte-argent__ligne-ref').textContent()) ?? '';
    await ligne.click();
    await page.getByTestId('barre-contextuelle-module').waitFor();
    await attendreTexte(page.getByTestId('module-module1'), new RegExp(numero));
    await allerAccueil(page);
  });

  it('« Caisse » ouvre les opérations du mois', async () => {
    const { page } = banc;
    await page.getByTestId('carte-caisse').click();
    await page.getByTestId('module-module5').waitFor();
    expect(await page.getByTestId('filtre-module5').inputValue()).toMatch(/ce-mois$/);
    await allerAccueil(page);
  });

  it('créances : numéro manquant, mal formé, puis relance WhatsApp journalisée', async () => {
    const { page } = banc;
    await page.getByTestId('carte-reste-a-recouvrer').click();
    await page.getByTestId('ecran-creances').waitFor();
    const creances = page.getByTestId('liste-creances').locator('li.creance');
    await attendreTexte(page.getByTestId('total-creances'), /2 commandes à encaisser · Total dû : 240 000 FCFA/);
    expect(await creances.count()).toBe(2);
    // Sans contact au répertoire : le numéro manque, rien n'est ouvert ni journalisé.
    await creances.first().getByRole('button', { name: 'Relancer sur WhatsApp' }).click();
    await attendreTexte(creances.first().getByRole('alert'), /^Numéro manquant/);
    expect(liens).toEqual([]);

    const [premiere, seconde] = [await creances.nth(0).getAttribute('data-testid'), await creances.nth(1).getAttribute('data-testid')];
    const clients = Object.fromEntries(exemples('module1').map((f) => [`creance-${String(f.id)}`, String(f.nom_client)]));
    await poserFiches(banc, 'personnel_atelier', [
      { nom_complet: `${clients[premiere!]!.replace(/\s*\(.*\)$/, '')} (Client)`, telephone: '+242 06 512 48 90', role_categorie: 'Client particulier' },
      { nom_complet: clients[seconde!]!, telephone: '06 12 AB', role_categorie: 'Client particulier' },
    ]);
    await allerAccueil(page);
    await page.getByTestId('carte-reste-a-recouvrer').click();
    await page.getByTestId('liste-creances').waitFor();
    await creances.nth(1).getByRole('button', { name: 'Relancer sur WhatsApp' }).click();
    await attendreTexte(creances.nth(1).getByRole('alert'), 'Numéro mal formé (06 12 AB) : écrivez-le en chiffres, par exemple +242 06 123 45 67.');
    await creances.first().getByRole('button', { name: 'Relancer sur WhatsApp' }).click();
    await attendreTexte(creances.first().getByRole('status'), "WhatsApp s'est ouvert avec la relance : appuyez sur Envoyer dans WhatsApp.");
    expect(liens).toHaveLength(1);
    const url = new URL(liens[0]!);
    expect(`${url.origin}${url.pathname}`).toBe('https://wa.me/242065124890');
    const texteRelance = url.searchParams.get('text') ?? '';
    expect(texteRelance).toContain('ici Mon Entreprise');
    expect(texteRelance).toMatch(/il reste \d[\d ]* FCFA à régler sur votre commande CMD-ZTR-00\d/);
    await attendreTexte(creances.first().getByTestId('derniere-relance'), /^Dernière relance : \d\d\/\d\d\/\d{4} à \d\d:\d\d$/);
    const journal = await commande<{ action: string; cible: string; details: string }[]>(banc, 'lire_journal_recent');
    const relance = journal.find((e) => e.action === 'RELANCE_CLIENT');
    expect(relance?.cible).toBe(premiere!.replace('creance-', ''));
    expect(relance?.details).toMatch(/^numero_commande=CMD-ZTR-00\d;reste=\d+$/);
    await revoir(page, 'creances', async () => {
      await page.getByTestId('liste-creances').waitFor();
    });
    // La date de la dernière relance vient du cœur : elle reste après être revenu.
    await allerAccueil(page);
    await page.getByTestId('carte-reste-a-recouvrer').click();
    await creances.first().getByTestId('derniere-relance').waitFor();
    await allerAccueil(page);
  });

  it('NIU et RCCM dans les paramètres, l’aperçu et les PDF ; somme arrêtée en toutes lettres', async () => {
    const { page } = banc;
    await page.getByTestId('bouton-parametres').click();
    await page.getByTestId('param-niu').fill('M20');
    await page.getByTestId('btn-sauver-structure').click();
    await attendreTexte(page.getByTestId('message-parametres'), /NIU invalide/);
    await page.getByTestId('param-niu').fill('M2005110000123A');
    await page.getByTestId('param-rccm').fill('CG-BZV-01-2020-B12-00123');
    await attendreTexte(page.getByTestId('apercu-entete-structure'), /NIU : M2005110000123ARCCM : CG-BZV-01-2020-B12-00123/);
    await page.getByTestId('btn-sauver-structure').click();
    await attendreTexte(page.getByTestId('message-parametres'), /Identité et préférences documentaires enregistrées\./);
    const structure = await commande<{ niu?: string; rccm?: string }>(banc, 'lire_structure');
    expect([structure.niu, structure.rccm]).toEqual(['M2005110000123A', 'CG-BZV-01-2020-B12-00123']);

    for (const [id, code, phrase] of [
      ['module1', 'CMD-ZTR-001', 'Arrêté le présent document à la somme de deux cent quarante mille (240 000) francs CFA.'],
      ['module5', 'CAI-ZTR-301', 'Arrêté le présent document à la somme de cinq cent dix mille (510 000) francs CFA.'],
    ] as const) {
      await ouvrirModule(page, id);
      // La liste garde le filtre posé par une carte : on repart de « Tous ».
      await page.getByTestId(`filtre-${id}`).selectOption('TOUS');
      await page.getByTestId(`recherche-${id}`).fill(code);
      await attendreTexte(page.getByTestId(`liste-${id}`), new RegExp(code));
      await ouvrirFicheLigne(page, lignes(page, id).first());
      await page.getByTestId(`pdf-${id}`).waitFor();
      const avant = await pdfsPresents();
      await page.getByTestId(`pdf-${id}`).click();
      const texte = await texteDuPdf(await dernierPdf(avant));
      expect(texte).toContain('NIU : M2005110000123A');
      expect(texte).toContain('RCCM : CG-BZV-01-2020-B12-00123');
      expect(texte).toContain(phrase);
      await page.getByTestId('btn-fermer-vue-module').click();
      await page.getByTestId(`recherche-${id}`).fill('');
    }
    // Une liste n'arrête aucune somme, mais porte l'en-tête.
    expect(estTelephone(page)).toBe(false);
    await allerAccueil(page);
  });
});
