import { describe, expect, it, vi } from 'vitest';
import { STRUCTURE_DEFAUT, type Structure } from '@/shared/comptes/compte';
import type { DemandeDocumentA4 } from '@/shared/documents/demande-document';
import type { DependancesExportPdf } from '@/shared/documents/exporter-pdf';
import { demandeFicheVierge, ficheVierge, orientationFicheVierge } from '@/shared/documents/fiche-vierge';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { echoue, reussi } from '@/shared/resultat';

const MAINTENANT = new Date(2026, 0, 5, 23, 59);
const STRUCTURE: Structure = { ...STRUCTURE_DEFAUT, niveaux: [] };
const MODULE1 = trouverModule('module1') as ConfigModule;

describe('demande de fiche vierge', () => {
  it.each([
    ['portrait', 12, ['Repère', 'N° commande / devis', 'Date commande', 'Date livraison / pose', 'Client particulier / Chantier', "Type d'ouvrage bois", 'Reporté', 'Réf. app']],
    // 8 champs non calculés : « Total commande » (calcule) est sauté.
    ['landscape', 10, ['Repère', 'N° commande / devis', 'Date commande', 'Date livraison / pose', 'Client particulier / Chantier', "Type d'ouvrage bois", 'Essence / Matériau', 'Nb pièces', 'Prix unitaire ouvrage', 'Reporté', 'Réf. app']],
  ] as const)('%s : %i rangées, en-têtes', (orientation, rangees, entetes) => {
    const d = demandeFicheVierge(MODULE1, STRUCTURE, orientation, MAINTENANT);
    expect(d.entetes).toEqual(entetes);
    expect(d.lignes).toHaveLength(rangees);
    d.lignes.forEach((ligne, i) => {
      expect(ligne).toEqual([String(i + 1), ...Array(entetes.length - 3).fill(''), '[ ]', '']);
    });
    expect(d).toMatchObject({
      titre: 'Fiche de saisie vierge — Commandes meubles, portes, fenêtres et devis clients',
      dateDocument: '05/01/2026', signable: false, densiteTableau: 'normal', orientation,
    });
    expect(d.alignements).toEqual(Array(entetes.length).fill('left'));
    expect(d.reference).toBeUndefined();
    expect(d.largeursColonnes).toBeUndefined();
    expect(d.ligneTotaux).toBeUndefined();
  });

  it('un module aux seuls champs calculés : trois colonnes', () => {
    const m: ConfigModule = {
      ...MODULE1,
      champs: MODULE1.champs.filter((c) => c.type === 'calcule'),
    };
    const d = demandeFicheVierge(m, STRUCTURE, 'portrait', MAINTENANT);
    expect(d.entetes).toEqual(['Repère', 'Reporté', 'Réf. app']);
    expect(d.lignes[11]).toEqual(['12', '[ ]', '']);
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
