import { describe, expect, it, vi } from 'vitest';
import { STRUCTURE_DEFAUT } from '@/shared/comptes/compte';
import type { DemandeDocumentA4 } from '@/shared/documents/demande-document';
import { exporterPdf, messageIssueExport } from '@/shared/documents/exporter-pdf';
import { formatA4, orientationOuPortrait, tailleA4Mm } from '@/shared/documents/geometrie-a4';
import {
  messageErreurImpression,
  messageExport,
  messageFicheVierge,
  messageImpression,
  statutEnregistrement,
  statutImpression,
  statutPartagePret,
} from '@/shared/documents/messages-documents';
import { avecExtensionPdf, nomFichierExport, nomFichierPartage, nomFichierVierge } from '@/shared/documents/noms-fichiers';
import { structureDocument } from '@/shared/documents/structure-document';
import { titreEtat, titreFiche, titreFicheVierge, titreSelection } from '@/shared/documents/titres-documents';
import { echoue, reussi } from '@/shared/resultat';

describe('noms de fichiers', () => {
  it.each([
    [nomFichierExport('module1', 'portrait', 1732700000123), 'module1-portrait-1732700000123.pdf'],
    [nomFichierExport('module5', 'landscape', 1732700000123.9), 'module5-landscape-1732700000123.pdf'],
    [nomFichierVierge('module2', 'landscape'), 'fiche-vierge-module2-landscape.pdf'],
    [nomFichierPartage('module3', 'portrait'), 'module3-portrait.pdf'],
    [avecExtensionPdf('rapport'), 'rapport.pdf'],
    [avecExtensionPdf('rapport.pdf'), 'rapport.pdf'],
    [avecExtensionPdf('rapport.pdf.txt'), 'rapport.pdf.txt.pdf'],
    [avecExtensionPdf(''), '.pdf'],
  ])('%s', (obtenu, attendu) => {
    expect(obtenu).toBe(attendu);
  });
});

describe('titres', () => {
  const m = { nom: 'Stocks bois', objetCentral: 'Matière' };
  it.each([
    [titreEtat(m), 'État — Stocks bois'],
    [titreSelection(m), 'Stocks bois — Sélection'],
    [titreFiche(m), 'Matière'],
    [titreFicheVierge(m), 'Fiche de saisie vierge — Stocks bois'],
  ])('%s', (obtenu, attendu) => expect(obtenu).toBe(attendu));
});

describe('orientation, format et taille', () => {
  it.each([
    ['portrait', 'A4 Portrait', '210 × 297 mm'],
    ['landscape', 'A4 Paysage', '297 × 210 mm'],
  ] as const)('%s', (o, format, taille) => {
    expect(formatA4(o)).toBe(format);
    expect(tailleA4Mm(o)).toBe(taille);
  });
  it.each([['landscape', 'landscape'], ['portrait', 'portrait'], ['paysage', 'portrait'], [undefined, 'portrait'], [1, 'portrait']])(
    'orientation lue %s → %s', (v, attendu) => expect(orientationOuPortrait(v)).toBe(attendu),
  );
});

describe('messages', () => {
  it.each([
    ['export, message rendu', messageExport(reussi({ message: 'Fichier enregistré dans : /d/a.pdf' }), 'portrait'), 'Fichier enregistré dans : /d/a.pdf (Portrait (A4 vertical))'],
    ['export, échec avec message', messageExport(echoue('Échec du téléchargement : x'), 'landscape'), 'Échec du téléchargement : x (Paysage (A4 horizontal))'],
    ['export réussi sans message', messageExport(reussi({}), 'landscape'), 'Export PDF terminé (Paysage (A4 horizontal)).'],
    ['export réussi, message vide', messageExport(reussi({ message: '' }), 'portrait'), 'Export PDF terminé (Portrait (A4 vertical)).'],
    ['export échoué sans message', messageExport(echoue(''), 'portrait'), "Échec de l'export PDF."],
    ['vierge, message rendu', messageFicheVierge(reussi({ message: 'Fichier « f.pdf » téléchargé.' }), 'landscape'), 'Fichier « f.pdf » téléchargé. (Paysage (A4 horizontal))'],
    ['vierge réussie sans message', messageFicheVierge(reussi({}), 'portrait'), 'Fiche vierge PDF générée (Portrait (A4 vertical)).'],
    ['vierge échouée sans message', messageFicheVierge(echoue(''), 'portrait'), 'Échec fiche vierge.'],
    ['impression, message rendu', messageImpression(reussi({ message: 'Boîte ouverte' }), 'portrait'), 'Boîte ouverte (Portrait (A4 vertical))'],
    ['impression réussie sans message', messageImpression(reussi({}), 'landscape'), 'Impression prête (Paysage (A4 horizontal)).'],
    ['impression échouée sans message', messageImpression(echoue(''), 'landscape'), 'Impression impossible.'],
    ['impression qui lève', messageErreurImpression('cadre absent'), 'Erreur impression : cadre absent'],
    ['état impression', statutImpression('landscape'), "Ouverture de la boîte d'impression A4 Paysage…"],
    ['état enregistrement', statutEnregistrement('portrait'), 'Enregistrement du PDF A4 Portrait…'],
    ['partage prêt, chemin', statutPartagePret('/d/module1-portrait.pdf', 'module1-portrait.pdf'), 'Fichier prêt à partager : /d/module1-portrait.pdf'],
    ['partage prêt, sans chemin', statutPartagePret('', 'module1-portrait.pdf'), 'Fichier prêt à partager : module1-portrait.pdf'],
  ])('%s', (_, obtenu, attendu) => expect(obtenu).toBe(attendu));
});

describe('exporterPdf', () => {
  const DEMANDE: DemandeDocumentA4 = {
    titre: 'T', dateDocument: '01/01/2026', structure: structureDocument({ ...STRUCTURE_DEFAUT, niveaux: [] }),
    entetes: ['A'], lignes: [['1']], signable: true, orientation: 'portrait',
  };
  const enregistrer = vi.fn(async (d: { nomFichier: string }) => reussi({ chemin: `/d/${d.nomFichier}`, message: `Fichier enregistré dans : /d/${d.nomFichier}` }));

  it.each([
    ['module1-portrait-1', 'module1-portrait-1.pdf'],
    ['module1-portrait-1.pdf', 'module1-portrait-1.pdf'],
  ])('« %s » est enregistré sous « %s », ouverture transmise', async (nom, attendu) => {
    const issue = await exporterPdf({ genererPdfBase64: async () => reussi('QUJD'), enregistrer }, DEMANDE, nom, true);
    expect(enregistrer).toHaveBeenLastCalledWith({ nomFichier: attendu, typeMedia: 'application/pdf', contenuBase64: 'QUJD', ouvrirApres: true });
    expect(issue).toEqual(reussi({ chemin: `/d/${attendu}`, message: `Fichier enregistré dans : /d/${attendu}` }));
    expect(messageIssueExport(issue, 'portrait')).toBe(`Fichier enregistré dans : /d/${attendu} (Portrait (A4 vertical))`);
  });

  it.each([
    ['rendu refusé : rien n’est enregistré', async () => echoue('demande invalide'), 'Erreur export PDF : demande invalide'],
    ['rendu qui lève', async () => { throw new Error('pont coupé'); }, 'Erreur export PDF : pont coupé'],
  ])('%s', async (_, generer, attendu) => {
    const enr = vi.fn();
    const issue = await exporterPdf({ genererPdfBase64: generer, enregistrer: enr }, DEMANDE, 'x');
    expect(enr).not.toHaveBeenCalled();
    expect(messageIssueExport(issue, 'landscape')).toBe(attendu);
  });

  it('enregistrement refusé : le message de l’enregistrement et le libellé', async () => {
    const issue = await exporterPdf(
      { genererPdfBase64: async () => reussi('QUJD'), enregistrer: async () => echoue("Échec d'enregistrement Windows : refus") },
      DEMANDE, 'x',
    );
    expect(messageIssueExport(issue, 'landscape')).toBe("Échec d'enregistrement Windows : refus (Paysage (A4 horizontal))");
  });
});
