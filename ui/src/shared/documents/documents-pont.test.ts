import { describe, expect, it, vi } from 'vitest';
import { STRUCTURE_DEFAUT } from '@/shared/comptes/compte';
import { demandeFicheVierge, ficheVierge } from '@/shared/documents/fiche-vierge';
import { dependancesDocuments, enregistrerDocumentPdf, rendrePdfBase64 } from '@/shared/documents/documents-pont';
import { decoupageDocument } from '@/shared/documents/pagination-document';
import { exporterPdf } from '@/shared/documents/exporter-pdf';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { Pont } from '@/shared/pont/pont';
import { echoue, reussi, type Resultat } from '@/shared/resultat';

const MODULE = trouverModule('module1');
if (!MODULE) throw new Error('module1');
const STRUCTURE = { ...STRUCTURE_DEFAUT, niveaux: [] };
const DEMANDE = demandeFicheVierge(MODULE, STRUCTURE, 'portrait', new Date(2026, 0, 2));

function pont(present: boolean, reponse: Resultat<unknown>) {
  const appeler = vi.fn(async () => reponse);
  return { present: () => present, appeler } as unknown as Pont & { appeler: typeof appeler };
}

describe('rendrePdfBase64', () => {
  it.each([
    ['Base64 rendu', { ok: true, valeur: { base64: 'JVBERi0=' } }, { ok: true, valeur: 'JVBERi0=' }],
    ['erreur du cœur', { ok: false, message: 'Session verrouillée.' }, { ok: false, message: 'Session verrouillée.' }],
    ['réponse sans base64', { ok: true, valeur: { autre: 1 } }, { ok: false, message: "réponse inattendue de l'hôte" }],
    ['réponse nulle', { ok: true, valeur: null }, { ok: false, message: "réponse inattendue de l'hôte" }],
  ] as const)('%s', async (_cas, reponse, attendu) => {
    const p = pont(true, reponse as Resultat<unknown>);
    expect(await rendrePdfBase64(p, DEMANDE)).toEqual(attendu);
    expect(p.appeler).toHaveBeenCalledWith('rendre_document_pdf', { demande: DEMANDE });
  });
});

describe('enregistrerDocumentPdf', () => {
  it.each([
    ['écrit', { ok: true, valeur: { ok: true, chemin: '/p/a.pdf', message: 'Fichier enregistré dans : /p/a.pdf' } }, reussi({ chemin: '/p/a.pdf', message: 'Fichier enregistré dans : /p/a.pdf' })],
    ['écrit sans chemin', { ok: true, valeur: { ok: true, chemin: '', message: 'm' } }, echoue('m', 'ecriture')],
    ['écriture refusée', { ok: true, valeur: { ok: false, chemin: '', message: "Échec d'enregistrement Windows : disque plein" } }, echoue("Échec d'enregistrement Windows : disque plein", 'ecriture')],
    ['demande refusée', { ok: false, message: 'Demande de document invalide.' }, echoue('Demande de document invalide.')],
    ['réponse illisible', { ok: true, valeur: 'oui' }, echoue("réponse inattendue de l'hôte")],
  ] as const)('%s', async (_cas, reponse, attendu) => {
    const p = pont(true, reponse as Resultat<unknown>);
    expect(await enregistrerDocumentPdf(p, DEMANDE, 'module1-portrait-1.pdf', true)).toEqual(attendu);
    expect(p.appeler).toHaveBeenCalledWith('enregistrer_document_pdf', { demande: DEMANDE, nomFichier: 'module1-portrait-1.pdf', ouvrirApres: true });
  });
});

describe('dependancesDocuments', () => {
  it('avec le pont, un seul appel rend et enregistre ; les octets ne reviennent pas', async () => {
    const p = pont(true, { ok: true, valeur: { ok: true, chemin: '/d/x.pdf', message: 'Fichier enregistré dans : /d/x.pdf' } });
    const enregistrer = vi.fn();
    const issue = await exporterPdf(dependancesDocuments(p, enregistrer), DEMANDE, 'module1-portrait-5');
    expect(issue).toEqual(reussi({ chemin: '/d/x.pdf', message: 'Fichier enregistré dans : /d/x.pdf' }));
    expect(p.appeler).toHaveBeenCalledOnce();
    // La demande part avec son découpage en pages, celui de l'aperçu.
    expect(p.appeler).toHaveBeenCalledWith('enregistrer_document_pdf', {
      demande: { ...DEMANDE, rangeesParPage: decoupageDocument(DEMANDE) }, nomFichier: 'module1-portrait-5.pdf', ouvrirApres: false,
    });
    expect(enregistrer).not.toHaveBeenCalled();
  });

  it('la fiche vierge passe par le même appel', async () => {
    const p = pont(true, { ok: true, valeur: { ok: true, chemin: '/d/v.pdf', message: 'Fichier enregistré dans : /d/v.pdf' } });
    const { message } = await ficheVierge(dependancesDocuments(p, vi.fn()), MODULE, STRUCTURE, 'landscape', new Date());
    expect(message).toBe('Fichier enregistré dans : /d/v.pdf (Paysage (A4 horizontal))');
    expect((p.appeler.mock.calls as unknown[][])[0]?.[1]).toMatchObject({ nomFichier: 'fiche-vierge-module1-landscape.pdf' });
  });

  it('sans pont, rendu puis aide d’enregistrement', async () => {
    const p = pont(false, { ok: false, message: "Le pont vers le cœur de l'application est absent." });
    const enregistrer = vi.fn(async () => reussi({ chemin: 'a.pdf', message: 'Fichier « a.pdf » téléchargé.' }));
    const issue = await exporterPdf(dependancesDocuments(p, enregistrer), DEMANDE, 'a');
    expect(issue).toEqual(echoue("Le pont vers le cœur de l'application est absent."));
    expect(enregistrer).not.toHaveBeenCalled();
  });
});
