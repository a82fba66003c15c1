// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { ApercuA4, type ProprietesApercuA4 } from '@/shared/documents/apercu/ApercuA4';
import { STRUCTURE_DEFAUT } from '@/shared/comptes/compte';
import type { DemandeDocumentA4, Orientation } from '@/shared/documents/demande-document';
import { structureDocument } from '@/shared/documents/structure-document';
import { echoue, reussi } from '@/shared/resultat';

afterEach(cleanup);

const PNG = 'data:image/png;base64,iVBORw0KGgo=';

function liste(n: number, orientation: Orientation, p: Partial<DemandeDocumentA4> = {}): DemandeDocumentA4 {
  return {
    titre: 'État — Commandes',
    dateDocument: '27/11/2026',
    structure: structureDocument({ ...STRUCTURE_DEFAUT, niveaux: ['Atelier de Poto-Poto'], nomOrganisme: 'Atelier Iroko' }),
    entetes: ['N°', 'Client', 'Total'],
    lignes: Array.from({ length: n }, (_v, i) => [`CMD-${i + 1}`, `Client ${i + 1}`, `${i + 1} 000 FCFA`]),
    ligneTotaux: ['TOTAL (17)', '', '153 000 FCFA'],
    alignements: ['center', 'left', 'right'],
    signable: true,
    orientation,
    ...p,
  };
}

function proprietes(p: Partial<ProprietesApercuA4> = {}): ProprietesApercuA4 {
  return {
    demande: liste(17, 'portrait', { rangeesParPage: [16, 1] }),
    sorte: 'liste',
    nomFichierPartage: 'module1-portrait.pdf',
    surOrientation: vi.fn(),
    surImprimer: vi.fn(),
    surEnregistrer: vi.fn(),
    surOuvrirExterne: vi.fn(),
    surFermer: vi.fn(),
    ...p,
  };
}

const feuille = () => screen.getByTestId('apercu-feuille-a4');
const texte = (id: string) => screen.getByTestId(id).textContent;
const cliquer = (id: string, fois = 1) => {
  for (let i = 0; i < fois; i++) fireEvent.click(screen.getByTestId(id));
};

function attendre<T = void>() {
  let resoudre!: (v: T) => void;
  let rejeter!: (e: unknown) => void;
  const promesse = new Promise<T>((r, j) => {
    resoudre = r;
    rejeter = j;
  });
  return { promesse, resoudre, rejeter };
}

describe('pages', () => {
  it.each([
    ['portrait', 17, 16],
    ['landscape', 11, 10],
  ] as const)('%s, %i rangées coupées par la demande après %i : 2 pages, totaux et signature sur la dernière seulement', (o, n, parPage) => {
    render(<ApercuA4 {...proprietes({ demande: liste(n, o, { rangeesParPage: [parPage, n - parPage] }) })} />);
    expect(feuille().getAttribute('data-orientation')).toBe(o);
    expect(texte('doc-page-ind')).toBe('Page 1 / 2');
    expect(screen.getByTestId('doc-page-prec')).toHaveProperty('disabled', true);
    expect(within(feuille()).getAllByRole('row')).toHaveLength(1 + parPage);
    expect(screen.queryByTestId('apercu-ligne-totaux')).toBeNull();
    expect(screen.queryByTestId('apercu-signature')).toBeNull();
    expect(feuille().textContent).toContain(`A4 ${o === 'portrait' ? 'Portrait' : 'Paysage'} · Page 1 / 2`);

    cliquer('doc-page-suiv');
    expect(texte('doc-page-ind')).toBe('Page 2 / 2');
    expect(screen.getByTestId('doc-page-suiv')).toHaveProperty('disabled', true);
    // L'en-tête, la rangée restante, les totaux.
    const rangees = within(feuille()).getAllByRole('row');
    expect(rangees).toHaveLength(3);
    expect(rangees[1]?.textContent).toBe(`CMD-${n}Client ${n}${n} 000 FCFA`);
    expect(screen.getByTestId('apercu-ligne-totaux').textContent).toBe('TOTAL (17)153 000 FCFA');
    expect(screen.getByTestId('apercu-signature')).toBeTruthy();
    cliquer('doc-page-prec');
    expect(texte('doc-page-ind')).toBe('Page 1 / 2');
  });

  it.each([
    ['portrait', 20, 1],
    ['portrait', 80, 3],
    ['landscape', 12, 1],
    ['landscape', 40, 3],
  ] as const)('sans découpage dans la demande, %s, %i rangées courtes : %i page(s) pleines, comme le PDF', (o, n, pages) => {
    render(<ApercuA4 {...proprietes({ demande: liste(n, o) })} />);
    expect(texte('doc-page-ind')).toBe(`Page 1 / ${pages}`);
  });

  it('un découpage qui ne couvre pas les rangées est ignoré', () => {
    render(<ApercuA4 {...proprietes({ demande: liste(17, 'portrait', { rangeesParPage: [5, 5] }) })} />);
    expect(texte('doc-page-ind')).toBe('Page 1 / 1');
  });

  it('document sans rangée : une page, totaux et signature', () => {
    render(<ApercuA4 {...proprietes({ demande: liste(0, 'portrait') })} />);
    expect(texte('doc-page-ind')).toBe('Page 1 / 1');
    expect(screen.getByTestId('doc-page-suiv')).toHaveProperty('disabled', true);
    expect(screen.getByTestId('apercu-signature')).toBeTruthy();
  });

  it('document non signable : pas de bloc de signature', () => {
    render(<ApercuA4 {...proprietes({ demande: liste(2, 'portrait', { signable: false }) })} />);
    expect(screen.queryByTestId('apercu-signature')).toBeNull();
  });
});

describe('contenu de la feuille', () => {
  it('en-tête, titre en majuscules, format et colonnes', () => {
    render(<ApercuA4 {...proprietes({ demande: liste(3, 'landscape', { reference: 'CMD-ZTR-001' }) })} />);
    const t = feuille().textContent ?? '';
    for (const attendu of [
      'Atelier Iroko', 'Atelier de Poto-Poto', 'République du Congo', 'Devise : FCFA (XAF)', 'Réf. : CMD-ZTR-001',
      'Date : 27/11/2026', 'Format : A4 Paysage', 'ÉTAT — COMMANDES', 'Format Paysage (A4 horizontal) (297 × 210 mm) · 3 colonnes',
    ]) {
      expect(t).toContain(attendu);
    }
  });

  it('sans référence ni date : pas de « Réf. », la date du jour', () => {
    render(<ApercuA4 {...proprietes({ demande: liste(1, 'portrait', { dateDocument: '' }), maintenant: () => new Date(2026, 1, 3) })} />);
    const t = feuille().textContent ?? '';
    expect(t).not.toContain('Réf.');
    expect(t).toContain('Date : 03/02/2026');
    expect(t).toContain('Fait à Brazzaville, le 03/02/2026');
  });

  it.each<[string, Record<string, unknown>, string[], string[], number]>([
    ['ville vide, fonction vide, aucune image', { villeSignature: '', signataireFonction: '' }, ['Fait à ________, le 27/11/2026', 'Le Responsable', 'Signature et cachet'], ['importée'], 0],
    ['cachet demandé mais absent', { apposerCachet: true }, ['Signature et cachet'], ['importée'], 0],
    ['signature importée et signataire', { apposerSignature: true, signatureDataUrl: PNG, signataireTitre: 'M.', signataireNom: 'Okemba' }, ['Signature importée', 'M. Okemba'], ['Signature et cachet'], 1],
    ['adresse d’image fabriquée : écartée', { apposerSignature: true, signatureDataUrl: 'javascript:alert(1)' }, ['Signature et cachet'], ['importée'], 0],
    ['titre sans nom : rien sous la fonction', { signataireTitre: 'Dr' }, ['Le Responsable'], ['Dr'], 0],
  ])('signature : %s', (_, s, presents, absents, images) => {
    const demande = liste(1, 'portrait', { structure: { ...liste(1, 'portrait').structure, ...s } });
    render(<ApercuA4 {...proprietes({ demande })} />);
    const bloc = screen.getByTestId('apercu-signature');
    for (const a of presents) expect(bloc.textContent).toContain(a);
    for (const a of absents) expect(bloc.textContent).not.toContain(a);
    expect(bloc.querySelectorAll('img')).toHaveLength(images);
  });

  it('logo seulement quand il est demandé et sûr', () => {
    const base = liste(1, 'portrait').structure;
    const { rerender } = render(<ApercuA4 {...proprietes({ demande: liste(1, 'portrait', { structure: { ...base, afficherLogo: true, logoDataUrl: PNG } }) })} />);
    expect(feuille().querySelector('.feuille-a4__logo img')?.getAttribute('src')).toBe(PNG);
    rerender(<ApercuA4 {...proprietes({ demande: liste(1, 'portrait', { structure: { ...base, afficherLogo: true, logoDataUrl: 'data:image/svg+xml;base64,PHN2Zz4=' } }) })} />);
    expect(feuille().querySelector('.feuille-a4__logo img')).toBeNull();
  });

  it('fiche : colonnes de rubriques (1re et 3e) marquées ; texte tel quel, sans balisage', () => {
    const demande = liste(1, 'landscape', {
      entetes: ['Rubrique', 'Information', 'Rubrique', 'Information'],
      lignes: [['Client', '<img src=x onerror=alert(1)>', 'Total', '5 & 6']],
      ligneTotaux: undefined,
    });
    render(<ApercuA4 {...proprietes({ demande, sorte: 'fiche' })} />);
    const cellules = within(feuille()).getAllByRole('cell');
    expect(cellules.map((c) => c.className)).toEqual(['feuille-a4__rubrique', '', 'feuille-a4__rubrique', '']);
    expect(cellules[1]?.textContent).toBe('<img src=x onerror=alert(1)>');
    expect(feuille().querySelectorAll('img')).toHaveLength(0);
  });

  it('alignements de la demande appliqués aux cellules et aux totaux', () => {
    render(<ApercuA4 {...proprietes({ demande: liste(1, 'portrait', { alignementsCellules: [[{ h: 'right', v: 'top', pad: 'compact' }]] }) })} />);
    const [premiere, seconde] = within(feuille()).getAllByRole('cell');
    expect(premiere?.style.textAlign).toBe('right');
    expect(premiere?.style.verticalAlign).toBe('top');
    expect(premiere?.style.padding).toBe('6px 9px');
    expect(seconde?.style.textAlign).toBe('left');
    expect(seconde?.style.padding).toBe('10px 12px');
  });
});

describe('zoom', () => {
  it('« + » s’arrête à 200 %, « − » à 20 % ; « Largeur » et « Page » reprennent l’ajustement', () => {
    render(<ApercuA4 {...proprietes()} />);
    // Zone non mesurée (jsdom) : 240 px comptés, 240 / 794.
    expect(texte('doc-zoom-pct')).toBe('30 %');
    expect(screen.getByTestId('doc-zoom-fit').getAttribute('aria-pressed')).toBe('true');
    cliquer('doc-zoom-plus', 20);
    expect(texte('doc-zoom-pct')).toBe('200 %');
    expect(screen.getByTestId('doc-zoom-fit').getAttribute('aria-pressed')).toBe('false');
    cliquer('doc-zoom-moins', 30);
    expect(texte('doc-zoom-pct')).toBe('20 %');
    cliquer('doc-zoom-fit');
    expect(texte('doc-zoom-pct')).toBe('30 %');
    cliquer('doc-zoom-page');
    expect(texte('doc-zoom-pct')).toBe('21 %');
  });

  it('zone mesurée : « Largeur » plafonnée à 100 %, « Page » à la hauteur', () => {
    vi.spyOn(HTMLElement.prototype, 'clientWidth', 'get').mockReturnValue(1000);
    vi.spyOn(HTMLElement.prototype, 'clientHeight', 'get').mockReturnValue(900);
    render(<ApercuA4 {...proprietes()} />);
    expect(texte('doc-zoom-pct')).toBe('100 %');
    cliquer('doc-zoom-page');
    expect(texte('doc-zoom-pct')).toBe('78 %');
    cliquer('doc-zoom-plus');
    expect(texte('doc-zoom-pct')).toBe('90 %');
  });

  it('plein écran puis réduire', () => {
    render(<ApercuA4 {...proprietes()} />);
    expect(texte('doc-plein-ecran')).toBe('Plein écran');
    cliquer('doc-plein-ecran');
    expect(texte('doc-plein-ecran')).toBe('Réduire');
    expect(screen.getByTestId('apercu-a4').className).toContain('apercu-a4--plein-ecran');
    cliquer('doc-plein-ecran');
    expect(texte('doc-plein-ecran')).toBe('Plein écran');
  });
});

describe('remise à la page 1 et à « Largeur »', () => {
  it.each([
    ['orientation changée', liste(17, 'landscape', { rangeesParPage: [10, 7] })],
    ['titre changé', liste(17, 'portrait', { titre: 'Commandes — Sélection', rangeesParPage: [16, 1] })],
  ])('%s', (_, nouvelle) => {
    const p = proprietes();
    const { rerender } = render(<ApercuA4 {...p} />);
    cliquer('doc-page-suiv');
    cliquer('doc-zoom-plus', 3);
    expect(texte('doc-page-ind')).toBe('Page 2 / 2');
    expect(texte('doc-zoom-pct')).not.toBe('30 %');
    // Les mêmes rangées sous le même titre et la même orientation : rien ne bouge.
    rerender(<ApercuA4 {...p} demande={{ ...p.demande }} />);
    expect(texte('doc-page-ind')).toBe('Page 2 / 2');
    rerender(<ApercuA4 {...p} demande={nouvelle} />);
    expect(texte('doc-page-ind')).toMatch(/^Page 1 \//);
    expect(screen.getByTestId('doc-zoom-fit').getAttribute('aria-pressed')).toBe('true');
  });

  it('moins de rangées : la page reste dans les bornes', () => {
    const p = proprietes();
    const { rerender } = render(<ApercuA4 {...p} />);
    cliquer('doc-page-suiv');
    rerender(<ApercuA4 {...p} demande={liste(3, 'portrait')} />);
    expect(texte('doc-page-ind')).toBe('Page 1 / 1');
  });
});

describe('commandes', () => {
  it('« Retour », « Fermer » et Échap ferment ; les boutons d’orientation appellent l’appelant', () => {
    const p = proprietes();
    render(<ApercuA4 {...p} />);
    cliquer('doc-btn-retour');
    cliquer('fermer-apercu');
    fireEvent.keyDown(document, { key: 'Escape' });
    expect(p.surFermer).toHaveBeenCalledTimes(3);
    cliquer('orientation-apercu-portrait');
    expect(p.surOrientation).not.toHaveBeenCalled();
    cliquer('orientation-apercu-landscape');
    expect(p.surOrientation).toHaveBeenCalledWith('landscape');
    expect(screen.getByTestId('apercu-ouvrir-externe').getAttribute('title')).toBe('Ouvrir dans une application PDF externe (facultatif)');
  });

  it.each([
    ['apercu-imprimer', 'surImprimer', "Ouverture de la boîte d'impression A4 Paysage…"],
    ['apercu-telecharger-pdf', 'surEnregistrer', 'Enregistrement du PDF A4 Paysage…'],
    ['apercu-ouvrir-externe', 'surOuvrirExterne', 'Enregistrement du PDF A4 Paysage…'],
  ] as const)('%s : état pendant l’action, puis le message de l’appelant', async (id, rappel, enCours) => {
    const a = attendre();
    const p = proprietes({ demande: liste(2, 'landscape'), statut: 'Bandeau du module', [rappel]: vi.fn(() => a.promesse) });
    render(<ApercuA4 {...p} />);
    expect(texte('apercu-statut')).toBe('Bandeau du module');
    cliquer(id);
    expect(texte('apercu-statut')).toBe(enCours);
    expect(screen.getByTestId('apercu-imprimer')).toHaveProperty('disabled', true);
    await act(async () => a.resoudre());
    expect(texte('apercu-statut')).toBe('Bandeau du module');
    expect(screen.getByTestId('apercu-imprimer')).toHaveProperty('disabled', false);
  });

  it.each([
    ['apercu-imprimer', 'surImprimer', 'Erreur impression : cadre refusé'],
    ['apercu-telecharger-pdf', 'surEnregistrer', 'Erreur export PDF : cadre refusé'],
  ] as const)('%s qui lève : le message reste, l’aperçu aussi', async (id, rappel, attendu) => {
    const p = proprietes({ [rappel]: vi.fn(async () => { throw new Error('cadre refusé'); }) });
    render(<ApercuA4 {...p} />);
    await act(async () => cliquer(id));
    expect(texte('apercu-statut')).toBe(attendu);
    expect(p.surFermer).not.toHaveBeenCalled();
  });

  it('pas de partage offert : pas de bouton', () => {
    render(<ApercuA4 {...proprietes()} />);
    expect(screen.queryByTestId('apercu-partager')).toBeNull();
  });

  it('une seule fiche : WhatsApp, pas de PDF', () => {
    const whatsapp = vi.fn();
    const pdf = vi.fn();
    render(<ApercuA4 {...proprietes({ partagerWhatsApp: whatsapp, partagerPdf: pdf })} />);
    cliquer('apercu-partager');
    expect(whatsapp).toHaveBeenCalledTimes(1);
    expect(pdf).not.toHaveBeenCalled();
  });

  it.each([
    ['chemin rendu', async () => reussi({ chemin: '/home/u/Documents/KORVAN Tavelor/module1-portrait.pdf' }), 'Fichier prêt à partager : /home/u/Documents/KORVAN Tavelor/module1-portrait.pdf'],
    ['sans chemin : le nom', async () => reussi({ chemin: '' }), 'Fichier prêt à partager : module1-portrait.pdf'],
    ['enregistrement refusé : son message', async () => echoue("Échec d'enregistrement Windows : refus"), "Échec d'enregistrement Windows : refus"],
    ['erreur', async () => { throw new Error('x'); }, 'Partage PDF impossible.'],
  ])('partage PDF, %s', async (_, partagerPdf, attendu) => {
    const a = attendre();
    const pdf = vi.fn(async (_nom: string) => {
      await a.promesse;
      return partagerPdf();
    });
    render(<ApercuA4 {...proprietes({ partagerPdf: pdf })} />);
    cliquer('apercu-partager');
    expect(texte('apercu-statut')).toBe('Préparation du partage PDF…');
    await act(async () => a.resoudre());
    expect(pdf).toHaveBeenCalledWith('module1-portrait.pdf');
    expect(texte('apercu-statut')).toBe(attendu);
  });
});
