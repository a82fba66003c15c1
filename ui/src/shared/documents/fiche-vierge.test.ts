import { describe, expect, it, vi } from 'vitest';
import { STRUCTURE_DEFAUT, type Structure } from '@/shared/comptes/compte';
import type { DemandeDocumentA4 } from '@/shared/documents/demande-document';
import type { DependancesExportPdf } from '@/shared/documents/exporter-pdf';
import { demandeFicheVierge, ficheVierge, orientationFicheVierge } from '@/shared/documents/fiche-vierge';
import { estimerRangeesParPage } from '@/shared/documents/pagination-document';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { echoue, reussi } from '@/shared/resultat';

const MAINTENANT = new Date(2026, 0, 5, 23, 59);
const STRUCTURE: Structure = { ...STRUCTURE_DEFAUT, niveaux: [] };
const MODULE1 = trouverModule('module1') as ConfigModule;

describe('demande de fiche vierge', () => {
  it.each([
    // Les montants et quantités d'abord ; jamais le code numéroté (« Réf. app ») ni un calcul.
    ['portrait', ['Repère', 'Client particulier / Chantier', "Type d'ouvrage bois", 'Nb pièces', 'Prix unitaire ouvrage', 'Avance reçue', 'Reporté', 'Réf. app']],
    ['landscape', ['Repère', 'Date commande', 'Client particulier / Chantier', "Type d'ouvrage bois", 'Essence / Matériau', 'Nb pièces', 'Prix unitaire ouvrage', 'Avance reçue', 'Paiement', 'Reporté', 'Réf. app']],
  ] as const)('%s : les champs utiles, des rangées à écrire à la main qui remplissent une page', (orientation, entetes) => {
    const d = demandeFicheVierge(MODULE1, STRUCTURE, orientation, MAINTENANT);
    expect(d.entetes).toEqual(entetes);
    expect(d.hauteurMinRangeePt).toBeGreaterThanOrEqual((9 / 25.4) * 72);
    // Une page pleine : une rangée de plus en ferait deux.
    expect(estimerRangeesParPage(d)).toEqual([d.lignes.length]);
    const plus = { ...d, lignes: [...d.lignes, [...(d.lignes[0] ?? [])]] };
    expect(estimerRangeesParPage(plus)).toHaveLength(2);
    expect(d.lignes.length).toBeGreaterThanOrEqual(orientation === 'portrait' ? 18 : 11);
    d.lignes.forEach((ligne, i) => {
      expect(ligne).toEqual([String(i + 1), ...Array(entetes.length - 3).fill(''), '[ ]', '']);
    });
    expect(d).toMatchObject({
      titre: 'Fiche de saisie vierge — Commandes meubles, portes, fenêtres et devis clients',
      dateDocument: '05/01/2026', signable: false, densiteTableau: 'normal', orientation,
    });
    expect(d.alignements).toEqual(Array(entetes.length).fill('left'));
    expect(d.reference).toBeUndefined();
    const largeurs = (d.largeursColonnes ?? []).map((l) => Number.parseFloat(l));
    expect(largeurs).toHaveLength(entetes.length);
    expect(largeurs.reduce((s, v) => s + v, 0)).toBeCloseTo(100, 0);
    expect(d.ligneTotaux).toBeUndefined();
  });

  it.each([
    ['module3', ['Repère', 'Bois / Vernis / Quincaillerie', 'Famille', 'Quantité / Planches', 'Seuil alerte', 'Prix achat unitaire', 'Reporté', 'Réf. app']],
    ['module5', ['Repère', 'Type opération', 'Motif & ouvrage', 'Mode paiement', 'Entrée caisse', 'Sortie / Dépense', 'Reporté', 'Réf. app']],
  ])('%s en portrait', (id, entetes) => {
    expect(demandeFicheVierge(trouverModule(id) as ConfigModule, STRUCTURE, 'portrait', MAINTENANT).entetes).toEqual(entetes);
  });

  it('un module aux seuls champs calculés : trois colonnes', () => {
    const m: ConfigModule = {
      ...MODULE1,
      champs: MODULE1.champs.filter((c) => c.type === 'calcule'),
    };
    const d = demandeFicheVierge(m, STRUCTURE, 'portrait', MAINTENANT);
    expect(d.entetes).toEqual(['Repère', 'Reporté', 'Réf. app']);
    expect(d.lignes[11]).toEqual(['12', '[ ]', '']);
    expect(d.largeursColonnes).toBeUndefined();
  });
});

describe('orientation de la fiche vierge', () => {
  it.each([
    ['liste changée dans la vue : elle l’emporte', 'portrait', 'landscape', 'portrait'],
    ['liste non changée : celle mémorisée', null, 'portrait', 'portrait'],
    ['liste non changée, mémorisée paysage', null, 'landscape', 'landscape'],
  ] as const)('%s', (_, liste, memorisee, attendu) => {
    expect(orientationFicheVierge(liste, memorisee)).toBe(attendu);
  });
});

describe('ficheVierge', () => {
  function deps(p: Partial<DependancesExportPdf>): DependancesExportPdf {
    return {
      genererPdfBase64: vi.fn(async () => reussi('JVBERi0=')),
      enregistrer: vi.fn(async (d) => reussi({ chemin: `/doc/${d.nomFichier}`, message: `Fichier enregistré dans : /doc/${d.nomFichier}` })),
      ...p,
    };
  }

  it('enregistre sous « fiche-vierge-<id>-<orientation>.pdf » et annonce le message avec le libellé', async () => {
    const d = deps({});
    const { issue, message } = await ficheVierge(d, MODULE1, STRUCTURE, 'landscape', MAINTENANT);
    expect(issue.ok).toBe(true);
    expect(d.enregistrer).toHaveBeenCalledWith({
      nomFichier: 'fiche-vierge-module1-landscape.pdf', typeMedia: 'application/pdf', contenuBase64: 'JVBERi0=', ouvrirApres: false,
    });
    const demande = vi.mocked(d.genererPdfBase64).mock.calls[0]?.[0] as DemandeDocumentA4;
    expect(demande.orientation).toBe('landscape');
    expect(message).toBe('Fichier enregistré dans : /doc/fiche-vierge-module1-landscape.pdf (Paysage (A4 horizontal))');
  });

  it.each([
    ['enregistrement refusé : son message et le libellé', deps({ enregistrer: async () => echoue("Échec d'enregistrement Windows : disque plein") }),
      "Échec d'enregistrement Windows : disque plein (Portrait (A4 vertical))"],
    ['rendu refusé', deps({ genererPdfBase64: async () => echoue('police absente') }), 'Erreur export PDF : police absente'],
    ['rendu qui lève', deps({ genererPdfBase64: async () => { throw new Error('coupure'); } }), 'Erreur export PDF : coupure'],
  ])('%s', async (_, d, attendu) => {
    const { issue, message } = await ficheVierge(d, MODULE1, STRUCTURE, 'portrait', MAINTENANT);
    expect(issue.ok).toBe(false);
    expect(message).toBe(attendu);
  });
});
