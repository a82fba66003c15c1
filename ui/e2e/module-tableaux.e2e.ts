// Parcours : les tableaux des cinq listes, avec les exemples et une fiche aux valeurs longues, à
// 800 et 1280 pixels dans les deux thèmes. Mesuré dans la page : aucune cellule ne déborde de sa
// case, deux cases d'une rangée ne se chevauchent pas, un en-tête ne se coupe qu'entre les mots,
// codes, dates et montants tiennent sur une ligne, le tableau défile de côté quand il est trop
// large. Puis les outils : même aspect que les boutons secondaires, action désactivée expliquée.
// Enfin, avec les exemples, au téléphone de 360 pixels : aucune valeur cachée sous « ⋮ ».
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import type { Page } from 'playwright-core';
import { capturer, commande, creerProprietaire, ouvrirBanc, ouvrirModule, poserFiches, type Banc } from '@e2e/modules/outils-modules';
import { valeursRecouvertes } from '@e2e/modules/recouvrement';
import { TAILLES } from '@e2e/outils/parcours';

const TELEPHONE_ETROIT = TAILLES.etroit;

const LARGEURS = [800, 1280] as const;

// Fiches aux valeurs longues : un code sans espace, des montants de dix chiffres, des textes longs.
const LONGUES: Record<string, { table: string; fiche: Record<string, unknown> }> = {
  module1: {
    table: 'commandes_menuiserie',
    fiche: {
      numero_commande: 'CMD-2026-BRAZZAVILLE-000123',
      date_commande: '22/11/2026',
      date_livraison: '29/11/2026',
      nom_client: 'Établissements Mabiala-Nkounkou et Fils, chantier de la corniche de Pointe-Noire',
      ouvrage_bois: 'Table à manger + chaises',
      essence_bois: 'Iroko',
      quantite: 12,
      prix_unitaire: 102_880_000,
      montant_verse: 1_000_000,
      mode_paiement: 'Espèces',
      statut: 'En fabrication',
    },
  },
  module2: {
    table: 'catalogue_ouvrages',
    fiche: {
      code_ouvrage: 'MOD-SALON-PRESTIGE-2026-0042',
      designation: 'Salon complet en iroko massif sculpté à la main avec table basse assortie',
      categorie: 'Salon & Salle à manger (Tables, Chaises)',
      cout_revient: 987_654_321,
      prix_unitaire: 1_234_567_890,
      delai_jours: 45,
      statut: 'Disponible',
    },
  },
  module3: {
    table: 'stock_bois_quincaillerie',
    fiche: {
      code_matiere: 'STO-QUINCAILLERIE-2026-9999',
      designation: 'Charnières invisibles laiton pour portes d’armoire à deux battants',
      categorie: 'Planches & Chevrons (Iroko, Sipo, Sapelli)',
      stock_actuel: 1_234_567,
      seuil_alerte: 10,
      prix_unitaire: 987_654,
      statut: 'Disponible',
    },
  },
  module4: {
    table: 'personnel_atelier',
    fiche: {
      code_fiche: 'PER-APPRENTI-2026-00077',
      nom_complet: 'Jean-Baptiste Massamba-Débat Nkounkou Mavoungou',
      role_categorie: 'Apprenti menuisier',
      telephone: '+242 06 123 45 67 / +242 05 765 43 21',
      specialite_quartier: 'Ébénisterie fine et marqueterie, quartier Moungali',
      statut: 'Apprenti en formation',
    },
  },
  module5: {
    table: 'caisse_menuiserie',
    fiche: {
      numero_piece: 'CAI-2026-ENCAISSEMENT-000001',
      date_operation: '22/11/2026',
      type_operation: 'Avance / Solde commande client',
      libelle_operation: 'Solde du salon en iroko massif et des six chaises assorties du chantier Mabiala',
      mode_paiement: 'MTN Mobile Money',
      montant_entree: 1_234_567_890,
      montant_sortie: 0,
      statut: 'Validé',
    },
  },
};

// Colonnes (rang parmi les six) qui ne passent jamais à la ligne : codes, dates, nombres, montants.
const INSECABLES: Record<string, number[]> = {
  module1: [0, 1, 2, 5],
  module2: [0, 3, 4, 5],
  module3: [0, 3, 4, 5],
  module4: [0],
  module5: [0, 1, 5],
};

interface Releve {
  fautes: string[];
  defile: boolean;
}

// Toutes les mesures d'un tableau, faites dans la page.
function mesurerTableau(page: Page, id: string, insecables: number[]): Promise<Releve> {
  return page.evaluate(
    ({ id, insecables }) => {
      const fautes: string[] = [];
      const table = document.querySelector<HTMLElement>(`[data-testid="liste-${id}"]`);
      if (!table) return { fautes: ['tableau absent'], defile: false };
      const defilement = table.parentElement as HTMLElement;
      const nom = (e: Element) => (e.textContent ?? '').trim().slice(0, 40);

      // Lignes de texte d'une plage : un rectangle qui commence sous le bas de la ligne en cours
      // en ouvre une autre (un badge et le texte qui le suit, décalés de quelques pixels, restent une ligne).
      const lignesDe = (r: Range) => {
        let lignes = 0;
        let bas = -Infinity;
        for (const x of Array.from(r.getClientRects()).filter((x) => x.width > 0).sort((a, b) => a.top - b.top)) {
          if (x.top >= bas - 2) lignes++;
          bas = Math.max(bas, x.bottom);
        }
        return lignes;
      };

      if (table.scrollWidth > table.clientWidth + 1) fautes.push(`tableau rogné (${table.scrollWidth} > ${table.clientWidth})`);
      for (const rangee of Array.from(table.querySelectorAll<HTMLElement>('[role="row"]'))) {
        const cases = Array.from(rangee.children) as HTMLElement[];
        if (rangee.scrollWidth > rangee.clientWidth + 1) fautes.push(`rangée plus large que le tableau : ${nom(rangee)}`);
        cases.forEach((c, i) => {
          const r = c.getBoundingClientRect();
          if (c.scrollWidth > c.clientWidth + 1) fautes.push(`case ${i} déborde (${c.scrollWidth} > ${c.clientWidth}) : ${nom(c)}`);
          // Le contenu reste dans la case.
          const plage = document.createRange();
          plage.selectNodeContents(c);
          const contenu = plage.getBoundingClientRect();
          if (contenu.width > 0 && (contenu.left < r.left - 1 || contenu.right > r.right + 1)) fautes.push(`contenu hors de la case ${i} : ${nom(c)}`);
          const suivante = cases[i + 1];
          // La colonne des actions, collée au bord droit d'un tableau qui défile de côté, passe
          // par-dessus les colonnes qui défilent sous elle ; elle doit alors rester tout entière
          // dans la partie visible (« Ouvrir » jamais coupé).
          const collee = suivante !== undefined && getComputedStyle(suivante).position === 'sticky';
          if (suivante && !collee && r.right > suivante.getBoundingClientRect().left + 1) fautes.push(`cases ${i} et ${i + 1} se chevauchent : ${nom(c)}`);
          if ((c.classList.contains('col-actions') || c.classList.contains('col-menu')) && r.right > defilement.getBoundingClientRect().right + 1)
            fautes.push(`actions hors de la partie visible : ${nom(c)}`);
        });
        if (rangee.classList.contains('rangee-liste--entete')) {
          // Chaque mot d'un en-tête tient sur une ligne.
          for (const c of cases) {
            const marcheur = document.createTreeWalker(c, NodeFilter.SHOW_TEXT);
            for (let n = marcheur.nextNode(); n; n = marcheur.nextNode()) {
              const t = n.textContent ?? '';
              for (const m of t.matchAll(/\S+/g)) {
                const r = document.createRange();
                r.setStart(n, m.index);
                r.setEnd(n, m.index + m[0].length);
                if (lignesDe(r) > 1) fautes.push(`en-tête coupé dans le mot « ${m[0]} »`);
              }
            }
          }
        } else {
          for (const i of insecables) {
            const c = cases[i + 1];
            if (!c) continue;
            const r = document.createRange();
            r.selectNodeContents(c);
            if (lignesDe(r) > 1) fautes.push(`valeur sur plusieurs lignes : ${nom(c)}`);
          }
        }
      }
      if (document.documentElement.scrollWidth > window.innerWidth + 1) fautes.push('la page entière défile de côté');
      const defile = getComputedStyle(defilement).overflowX === 'auto' && defilement.scrollWidth > defilement.clientWidth + 1;
      return { fautes, defile };
    },
    { id, insecables },
  );
}

// Libellés de la barre latérale : aucun ne déborde, aucun mot coupé.
function mesurerBarreLaterale(page: Page): Promise<string[]> {
  return page.evaluate(() => {
    const fautes: string[] = [];
    for (const l of Array.from(document.querySelectorAll<HTMLElement>('.barre-laterale .bouton-nav__libelle'))) {
      const bouton = (l.closest('button') as HTMLElement).getBoundingClientRect();
      const plage = document.createRange();
      plage.selectNodeContents(l);
      const texte = plage.getBoundingClientRect();
      // Un libellé centré déborde des deux côtés : le rectangle du texte sort de celui du bouton.
      if (texte.left < bouton.left - 0.5 || texte.right > bouton.right + 0.5) fautes.push(`libellé rogné : ${l.textContent}`);
      const n = l.firstChild;
      if (!n) continue;
      for (const m of (n.textContent ?? '').matchAll(/\S+/g)) {
        const r = document.createRange();
        r.setStart(n, m.index);
        r.setEnd(n, m.index + m[0].length);
        if (new Set(Array.from(r.getClientRects()).map((x) => Math.round(x.top))).size > 1) fautes.push(`libellé coupé dans « ${m[0]} »`);
      }
    }
    return fautes;
  });
}

async function choisirTheme(page: Page, theme: 'clair' | 'sombre'): Promise<void> {
  if ((await page.evaluate(() => document.documentElement.dataset.theme)) !== theme) await page.getByTestId('bouton-theme').click();
  expect(await page.evaluate(() => document.documentElement.dataset.theme)).toBe(theme);
}

describe('tableaux des listes', () => {
  let banc: Banc;

  beforeAll(async () => {
    banc = await ouvrirBanc({ width: 1280, height: 800 });
    await creerProprietaire(banc);
    await commande(banc, 'generer_exemples');
    for (const { table, fiche } of Object.values(LONGUES)) await poserFiches(banc, table, [fiche]);
  });

  afterAll(async () => {
    await banc?.fermer();
  });

  describe.each(LARGEURS)('%i pixels', (largeur) => {
    it.each(['clair', 'sombre'] as const)('thème %s : ni chevauchement, ni débordement, ni mot coupé', async (theme) => {
      const { page } = banc;
      await page.setViewportSize({ width: largeur, height: 800 });
      await choisirTheme(page, theme);
      const fautes: string[] = [];
      for (const [id, { fiche }] of Object.entries(LONGUES)) {
        await ouvrirModule(page, id);
        const table = page.getByTestId(`liste-${id}`);
        await table.waitFor();
        // Les exemples et la fiche longue sont là.
        await table.getByText('EXEMPLE', { exact: true }).first().waitFor();
        await table.locator('.corps-liste [role="row"]', { hasText: String(Object.values(fiche)[0]) }).waitFor();
        await capturer(page, `${largeur}-${theme}-${id}`);
        const releve = await mesurerTableau(page, id, INSECABLES[id] ?? []);
        fautes.push(...releve.fautes.map((f) => `${id} : ${f}`));
        // À 800 pixels, six colonnes et la fiche longue ne tiennent pas : le tableau défile.
        if (largeur === 800 && !releve.defile) fautes.push(`${id} : le tableau ne défile pas de côté`);
        // La barre latérale, avec ce module en entrée active (en gras).
        fautes.push(...(await mesurerBarreLaterale(page)).map((f) => `${id} actif : ${f}`));
      }
      expect(fautes).toEqual([]);
    });
  });

  it.each(['clair', 'sombre'] as const)('thème %s : les outils ont l’aspect secondaire, une action désactivée dit pourquoi', async (theme) => {
    const { page } = banc;
    await page.setViewportSize({ width: 1280, height: 800 });
    await choisirTheme(page, theme);
    await ouvrirModule(page, 'module1');
    await page.getByTestId('liste-module1').waitFor();
    const aspect = (testId: string) =>
      page.getByTestId(testId).evaluate((e) => {
        const s = getComputedStyle(e);
        return { fond: s.backgroundColor, texte: s.color, bordure: s.borderTopColor };
      });
    // Référence : le bouton secondaire « Ouvrir » d'une ligne.
    const reference = await page
      .getByTestId('liste-module1')
      .getByRole('button', { name: 'Ouvrir' })
      .first()
      .evaluate((e) => {
        const s = getComputedStyle(e);
        return { fond: s.backgroundColor, texte: s.color, bordure: s.borderTopColor };
      });
    const outils = ['csv-import-module1', 'csv-export-module1', 'alignement-cellules-module1', 'orientation-liste-portrait', 'orientation-liste-landscape'];
    const actif = (await page.getByTestId('orientation-liste-portrait').getAttribute('aria-pressed')) === 'true' ? 'orientation-liste-portrait' : 'orientation-liste-landscape';
    for (const testId of outils.filter((t) => t !== actif)) expect({ testId, ...(await aspect(testId)) }).toEqual({ testId, ...reference });
    // La barre d'alignement aussi.
    await page.getByTestId('alignement-cellules-module1').click();
    await page.getByTestId('barre-alignement-cellules').waitFor();
    expect(await aspect('align-reset')).toEqual(reference);
    expect(await aspect('align-portee-colonne')).toEqual(reference);
    await page.getByTestId('alignement-cellules-module1').click();

    // Les documents A4 sont branchés : actifs, du même style que les autres outils.
    for (const testId of ['apercu-module1', 'fiche-vierge-module1']) {
      const bouton = page.getByTestId(testId);
      expect(await bouton.isDisabled()).toBe(false);
      expect(await bouton.getAttribute('title')).toBeNull();
      expect({ testId, ...(await aspect(testId)) }).toEqual({ testId, ...reference });
    }
  });

  it('ne relève aucune erreur de page', () => {
    expect(banc.erreurs).toEqual([]);
  });
});

// Au téléphone, avec les exemples : chaque liste tient dans 360 pixels, « ⋮ » (collé au bord)
// ne cache aucune valeur, ligne des totaux comprise.
describe('tableaux des listes au téléphone (360 pixels)', () => {
  let banc: Banc;

  beforeAll(async () => {
    banc = await ouvrirBanc(TELEPHONE_ETROIT);
    await creerProprietaire(banc);
    await commande(banc, 'generer_exemples');
  });

  afterAll(async () => {
    await banc?.fermer();
  });

  it.each(['clair', 'sombre'] as const)('thème %s : aucune valeur sous « ⋮ » ni hors de la partie visible', async (theme) => {
    const { page } = banc;
    // Le bouton du thème n'est que dans l'en-tête large.
    await page.setViewportSize({ width: 1280, height: 800 });
    await choisirTheme(page, theme);
    await page.setViewportSize(TELEPHONE_ETROIT);
    const fautes: string[] = [];
    for (const id of Object.keys(LONGUES)) {
      await ouvrirModule(page, id);
      const table = page.getByTestId(`liste-${id}`);
      await table.getByText('EX', { exact: true }).first().waitFor();
      await capturer(page, `360-${theme}-${id}`);
      fautes.push(...(await valeursRecouvertes(page, id)).map((f) => `${id} : ${f}`));
    }
    expect(fautes).toEqual([]);
    expect(banc.erreurs).toEqual([]);
  });
});
