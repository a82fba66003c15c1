// @vitest-environment jsdom
import { describe, expect, it } from 'vitest';
import type { DemandeDocumentA4, StructureDocument } from '@/shared/documents/demande-document';
import { estimerRangeesParPage } from '@/shared/documents/pagination-document';
import { documentImpression, echapperHtml } from '@/shared/documents/impression/page-impression';

const PNG = 'data:image/png;base64,iVBORw0KGgo=';
const JPEG = 'data:image/jpeg;base64,/9j/4AAQ';

const STRUCTURE: StructureDocument = {
  nomOrganisme: 'Atelier Iroko',
  niveaux: ['République du Congo'],
  mentionsDroite: 'RCCM CG-BZV\nNIU 123',
  afficherLogo: false,
  villeSignature: 'Brazzaville',
  signataireTitre: 'M.',
  signataireNom: 'Ngoma',
  signataireFonction: '',
  apposerSignature: false,
  apposerCachet: false,
};

function demande(partiel: Partial<DemandeDocumentA4> = {}): DemandeDocumentA4 {
  return {
    titre: 'État — Commandes',
    dateDocument: '27/11/2026',
    structure: STRUCTURE,
    entetes: ['N°', 'Client', 'Total'],
    lignes: [
      ['C-1', 'Makanda', '240 000 FCFA'],
      ['C-2', 'Bouanga', '3 000 FCFA'],
    ],
    ligneTotaux: ['TOTAL (2)', '', '243 000 FCFA'],
    alignements: ['center', 'left', 'right'],
    signable: true,
    orientation: 'portrait',
    ...partiel,
  };
}

// La page lue par le navigateur (jsdom) : ce que l'impression montrerait vraiment.
function lire(html: string): Document {
  return new DOMParser().parseFromString(html, 'text/html');
}

describe('echapperHtml', () => {
  it.each([
    ['a & b', 'a &amp; b'],
    ['<img src=x onerror=alert(1)>', '&lt;img src=x onerror=alert(1)&gt;'],
    ['" onmouseover="x', '&quot; onmouseover=&quot;x'],
    ['&lt;', '&amp;lt;'],
    ["l'été", "l'été"],
  ])('%s → %s', (brut, attendu) => {
    expect(echapperHtml(brut)).toBe(attendu);
  });
});

describe('documentImpression', () => {
  it('en-tête, titre, tableau, totaux, signature et pied, dans cet ordre', () => {
    const html = documentImpression(demande({ reference: 'C-1' }));
    const doc = lire(html);
    expect(doc.documentElement.lang).toBe('fr');
    expect(doc.title).toBe('État — Commandes');
    expect(doc.querySelector('.organisme')?.textContent).toBe('Atelier Iroko');
    expect(doc.querySelector('.droite')?.textContent).toBe('RCCM CG-BZV\nNIU 123\nRéf. : C-1\nDate : 27/11/2026');
    expect([...doc.querySelectorAll('th')].map((t) => t.textContent)).toEqual(['N°', 'Client', 'Total']);
    expect([...doc.querySelectorAll('tbody tr')].map((r) => r.textContent)).toEqual([
      'C-1Makanda240 000 FCFA',
      'C-2Bouanga3 000 FCFA',
      'TOTAL (2)243 000 FCFA',
    ]);
    expect(doc.querySelector('tr.totaux')).not.toBeNull();
    const signature = [...doc.querySelectorAll('.signature p')].map((p) => p.textContent);
    expect(signature).toEqual(['Fait à Brazzaville, le 27/11/2026', 'Le Responsable', 'Signature et cachet', 'M. Ngoma']);
    expect([...doc.querySelectorAll('.pied span')].map((s) => s.textContent)).toEqual(['A4 Portrait', 'Page 1 / 1']);
    const ordre = ['class="bande"', 'class="entete"', 'class="titre"', '<table', 'class="signature"', 'class="pied"'].map((m) => html.indexOf(m));
    expect(ordre.every((i, k) => i > 0 && (k === 0 || i > (ordre[k - 1] ?? 0)))).toBe(true);
  });

  it('page A4 dans l’orientation, marge 12 mm en portrait et 10 mm en paysage, texte 12 / 11 px', () => {
    expect(documentImpression(demande())).toContain('@page{size:A4 portrait;margin:12mm}');
    const paysage = documentImpression(demande({ orientation: 'landscape' }));
    expect(paysage).toContain('@page{size:A4 landscape;margin:10mm}');
    expect(paysage).toContain('font-size:11px');
    expect(lire(paysage).querySelector('.pied span')?.textContent).toBe('A4 Paysage');
    // Orientation inconnue : portrait.
    expect(documentImpression(demande({ orientation: 'oblique' as never }))).toContain('size:A4 portrait');
  });

  it('le texte des données est imprimé tel quel, jamais interprété', () => {
    const piege = '<img src=x onerror=alert(1)>';
    const d = demande({
      titre: `Titre ${piege}`,
      reference: '"><script>alert(2)</script>',
      entetes: ['A & B', `"${piege}`],
      lignes: [[piege, '</td></tr></table><script>alert(3)</script>']],
      ligneTotaux: undefined,
      structure: { ...STRUCTURE, nomOrganisme: `Org ${piege}`, villeSignature: '<b>Pointe</b>', signataireNom: '" onclick="x' },
    });
    const html = documentImpression(d);
    const doc = lire(html);
    expect(doc.querySelectorAll('script')).toHaveLength(0);
    expect(doc.querySelectorAll('img')).toHaveLength(0);
    expect(doc.querySelectorAll('[onerror], [onclick]')).toHaveLength(0);
    expect(doc.querySelectorAll('b')).toHaveLength(0);
    expect(doc.title).toBe(`Titre ${piege}`);
    expect(doc.querySelector('.organisme')?.textContent).toBe(`Org ${piege}`);
    expect([...doc.querySelectorAll('th')].map((t) => t.textContent)).toEqual(['A & B', `"${piege}`]);
    expect([...doc.querySelectorAll('td')].map((t) => t.textContent)).toEqual([piege, '</td></tr></table><script>alert(3)</script>']);
    expect(doc.querySelector('.signature p')?.textContent).toBe('Fait à <b>Pointe</b>, le 27/11/2026');
    expect(html).toContain('&lt;img src=x onerror=alert(1)&gt;');
  });

  it('interdit tout script par sa politique de sécurité', () => {
    const meta = lire(documentImpression(demande())).querySelector('meta[http-equiv="Content-Security-Policy"]');
    expect(meta?.getAttribute('content')).toBe("default-src 'none'; img-src data:; style-src 'unsafe-inline'");
  });

  it.each([
    ['PNG affiché', true, PNG, 1],
    ['JPEG affiché', true, JPEG, 1],
    ['WebP affiché', true, 'data:image/webp;base64,UklGRg==', 1],
    ['logo désactivé', false, PNG, 0],
    ['adresse externe', true, 'https://exemple.invalid/logo.png', 0],
    ['javascript:', true, 'javascript:alert(1)', 0],
    ['SVG', true, 'data:image/svg+xml;base64,PHN2Zz4=', 0],
    ['guillemet dans l’adresse', true, 'data:image/png;base64,AA" onerror="alert(1)', 0],
  ])('logo : %s', (_cas, afficher, url, nombre) => {
    const doc = lire(documentImpression(demande({ structure: { ...STRUCTURE, afficherLogo: afficher, logoDataUrl: url } })));
    const imgs = doc.querySelectorAll('.logo img');
    expect(imgs).toHaveLength(nombre);
    if (nombre === 1) {
      expect(imgs[0]?.getAttribute('src')).toBe(url);
      expect(imgs[0]?.getAttribute('alt')).toBe('Logo');
    }
  });

  it.each([
    ['signature seule', { apposerSignature: true, signatureDataUrl: PNG }, ['sig'], 'Signature importée'],
    ['cachet seul', { apposerCachet: true, cachetDataUrl: JPEG }, ['cachet'], 'Signature importée'],
    ['les deux', { apposerSignature: true, signatureDataUrl: PNG, apposerCachet: true, cachetDataUrl: JPEG }, ['sig', 'cachet'], 'Signature importée'],
    ['cachet coché sans image', { apposerCachet: true }, [], 'Signature et cachet'],
    ['signature fabriquée', { apposerSignature: true, signatureDataUrl: 'data:text/html;base64,PHNjcmlwdD4=' }, [], 'Signature et cachet'],
    ['image présente, interrupteur éteint', { signatureDataUrl: PNG }, [], 'Signature et cachet'],
  ])('signature : %s', (_cas, partiel, classes, mention) => {
    const doc = lire(documentImpression(demande({ structure: { ...STRUCTURE, ...partiel } })));
    expect([...doc.querySelectorAll('.signature img')].map((i) => i.className)).toEqual(classes);
    expect(doc.querySelector('.signature')?.textContent).toContain(mention);
  });

  it('ville vide : « ________ » ; pas de signataire : aucune ligne ; pas de bloc sans signable', () => {
    const vide = lire(documentImpression(demande({ structure: { ...STRUCTURE, villeSignature: '  ', signataireTitre: '', signataireNom: '' } })));
    expect(vide.querySelector('.signature p')?.textContent).toBe('Fait à ________, le 27/11/2026');
    expect(vide.querySelector('.signataire')).toBeNull();
    expect(lire(documentImpression(demande({ signable: false }))).querySelector('.signature')).toBeNull();
  });

  it('alignements : effectif de la cellule, sinon colonne, sinon gauche ; totaux par colonne, au milieu', () => {
    const doc = lire(
      documentImpression(
        demande({
          alignements: ['center', 'bogus' as never, 'right'],
          alignementsEntetes: [{ h: 'right', v: 'bottom', pad: 'compact' }],
          alignementsCellules: [[{ h: 'left', v: 'top', pad: 'confort' }]],
          densiteTableau: 'compact',
        }),
      ),
    );
    const styles = (sel: string) => [...doc.querySelectorAll(sel)].map((c) => c.getAttribute('style'));
    expect(styles('th')).toEqual([
      'text-align:right;vertical-align:bottom;padding:6px 9px',
      'text-align:left;vertical-align:middle;padding:6px 9px',
      'text-align:right;vertical-align:middle;padding:6px 9px',
    ]);
    expect(styles('tbody tr:first-child td')).toEqual([
      'text-align:left;vertical-align:top;padding:14px 16px',
      'text-align:left;vertical-align:middle;padding:6px 9px',
      'text-align:right;vertical-align:middle;padding:6px 9px',
    ]);
    expect(styles('tr.totaux td')).toEqual([
      'text-align:center;vertical-align:middle;padding:6px 9px',
      'text-align:left;vertical-align:middle;padding:6px 9px',
      'text-align:right;vertical-align:middle;padding:6px 9px',
    ]);
  });

  it('largeurs données quand il y en a une par en-tête, sinon parts égales', () => {
    const cols = (d: DemandeDocumentA4) => [...lire(documentImpression(d)).querySelectorAll('table:first-of-type col')].map((c) => c.getAttribute('style'));
    expect(cols(demande({ largeursColonnes: ['20%', '30%', '50%'] }))).toEqual(['width:20%', 'width:30%', 'width:50%']);
    expect(cols(demande({ largeursColonnes: ['20%', '80%'] }))).toEqual(Array(3).fill(`width:${100 / 3}%`));
    expect(cols(demande({ largeursColonnes: ['20%', '30%', '50%;background:url(x)'] }))).toEqual(Array(3).fill(`width:${100 / 3}%`));
  });

  it('coupe le tableau comme l’aperçu et le PDF : aux rangées de la demande, totaux sur la dernière page', () => {
    const lignes = Array.from({ length: 17 }, (_, i) => [`C-${i + 1}`, 'Client', '1 000 FCFA']);
    const doc = lire(documentImpression(demande({ lignes, rangeesParPage: [16, 1] })));
    const tables = doc.querySelectorAll('table');
    expect(tables).toHaveLength(2);
    expect(tables[0]?.querySelectorAll('tbody tr')).toHaveLength(16);
    expect(tables[0]?.querySelector('tr.totaux')).toBeNull();
    expect(tables[1]?.classList.contains('suite')).toBe(true);
    expect(tables[1]?.querySelectorAll('thead th')).toHaveLength(3);
    expect([...(tables[1]?.querySelectorAll('tbody tr') ?? [])].map((r) => r.textContent)).toEqual(['C-17Client1 000 FCFA', 'TOTAL (2)243 000 FCFA']);
    expect(doc.querySelectorAll('.pied span')[1]?.textContent).toBe('Page 2 / 2');
    // Sans découpage porté : celui de l'estimation, 17 rangées courtes tiennent sur une page.
    expect(lire(documentImpression(demande({ lignes }))).querySelectorAll('table')).toHaveLength(1);
    const longues = Array.from({ length: 60 }, (_, i) => [`C-${i + 1}`, 'Client', '1 000 FCFA']);
    const paysage = lire(documentImpression(demande({ lignes: longues, orientation: 'landscape' })));
    expect(paysage.querySelectorAll('table')).toHaveLength(estimerRangeesParPage(demande({ lignes: longues, orientation: 'landscape' })).length);
    expect(paysage.querySelectorAll('table').length).toBeGreaterThan(2);
  });

  it('une demande mal formée s’imprime sans planter', () => {
    const d = {
      ...demande(),
      lignes: [['ok', { objet: 1 }, 3], 'pas une rangée', null],
      ligneTotaux: 'non',
      largeursColonnes: 'non',
      structure: { ...STRUCTURE, nomOrganisme: 42, mentionsDroite: null },
    } as unknown as DemandeDocumentA4;
    const doc = lire(documentImpression(d));
    expect([...doc.querySelectorAll('tbody tr')].map((r) => r.textContent)).toEqual(['ok3', '', '']);
    expect(doc.querySelector('.organisme')?.textContent).toBe('42');
  });
});
