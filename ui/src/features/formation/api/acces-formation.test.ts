import { IDBFactory } from 'fake-indexeddb';
import { creerClientWifi } from '@/shared/reseau-local/client-wifi';
import { creerDocumentPoste } from '@/shared/reseau-local/document-poste';
import { stockageMemoire } from '@/shared/stockage/stockage';
import { describe, expect, it, vi } from 'vitest';
import { accesFormationAppareil, accesFormationPoste } from '@/features/formation/api/acces-formation';
import { ouvrirMagasinFormation } from '@/features/formation/api/magasin-appareil';
import type { DemandeTitre } from '@/features/formation/domain/titre';
import type { AccesFiches } from '@/shared/donnees/source-donnees';
import type { Pont } from '@/shared/pont/pont';
import { reussi } from '@/shared/resultat';

const demande: DemandeTitre = {
  typeTitre: 'certificat',
  apprenant: 'Gaëlle',
  moduleNom: 'Stock',
  note: 16,
  dateReussite: '11/12/2026',
  dateDelivrance: '11/12/2026',
  reference: 'CERT-ZTR-MODULE3-0420',
};

const fichesVides: AccesFiches = {
  lireTable: async () => reussi([{ id: 'a' }, { id: 'b' }]),
  enregistrerFiche: async () => reussi({}),
  enregistrerFiches: async () => reussi([]),
  supprimerFiches: async () => reussi(0),
};

describe('accès de la formation sur le poste (pont)', () => {
  it('envoie la tentative sans apprenant, la référence de cette soumission, et lit le résultat du cœur', async () => {
    const stocke = { id: 'Nom::module1', apprenant_id: 'Nom', module_id: 'module1', etat: 'reussi', note: 16, reference: 'CERT-ZTR-MODULE1-0007' };
    const appeler = vi.fn(async (commande: string) =>
      commande === 'enregistrer_resultat_formation'
        ? { ok: true as const, valeur: stocke }
        : { ok: true as const, valeur: { ok: true, chemin: '/d/Certificat.pdf', message: 'Fichier enregistré dans : /d/Certificat.pdf' } },
    );
    const pont: Pont = { present: () => true, appeler: appeler as Pont['appeler'] };
    const acces = accesFormationPoste(pont, fichesVides);
    const r = await acces.enregistrerTentative({ apprenant: 'Ignoré', moduleId: 'module1', note: 16, aujourdhui: '15/12/2026', maintenantMs: 1_781_000_000_1234 });
    expect(r).toEqual({ ok: true, valeur: stocke });
    expect(appeler).toHaveBeenCalledWith('enregistrer_resultat_formation', {
      moduleId: 'module1',
      note: 16,
      aujourdhui: '15/12/2026',
      reference: 'CERT-ZTR-MODULE1-1234',
    });
    expect(await acces.telechargerTitre(demande)).toEqual({ ok: true, valeur: { chemin: '/d/Certificat.pdf', message: 'Fichier enregistré dans : /d/Certificat.pdf' } });
    expect(appeler).toHaveBeenLastCalledWith('enregistrer_titre_pdf', { demande });
    expect(await acces.compterFichesFormation('commandes')).toEqual({ ok: true, valeur: 2 });
  });

  it('une erreur du cœur revient comme message', async () => {
    const pont: Pont = { present: () => true, appeler: (async () => ({ ok: false, message: 'Session verrouillée' })) as Pont['appeler'] };
    const acces = accesFormationPoste(pont, fichesVides);
    expect(await acces.lireResultats()).toEqual({ ok: false, message: 'Session verrouillée' });
    expect(await acces.telechargerTitre(demande)).toEqual({ ok: false, message: 'Session verrouillée' });
  });
});

describe('accès de la formation sur l’appareil d’un collaborateur', () => {
  // Le titre passe par le client du réseau local et la session de l'appareil.
  function appareil(fetchFn: typeof fetch, jeton: string | null = 'jeton-abc') {
    const telecharger = vi.fn();
    const finir = vi.fn();
    const fabrique = new IDBFactory();
    const client = creerClientWifi({ fetch: fetchFn, session: stockageMemoire() });
    const document = creerDocumentPoste(client, { jeton: () => jeton ?? '', finir });
    const acces = accesFormationAppareil({ magasin: () => ouvrirMagasinFormation(fabrique), document, telecharger });
    return { acces, telecharger, finir };
  }

  it('garde les résultats dans le navigateur, sans réseau', async () => {
    const fetchFn = vi.fn<typeof fetch>(async () => {
      throw new TypeError('Failed to fetch');
    });
    const { acces } = appareil(fetchFn);
    const r = await acces.enregistrerTentative({ apprenant: 'Gaëlle', moduleId: 'module3', note: 20, aujourdhui: '15/12/2026', maintenantMs: 1_781_000_000_0420 });
    expect(r.ok && r.valeur).toMatchObject({ id: 'Gaëlle::module3', etat: 'reussi', reference: 'CERT-ZTR-MODULE3-0420' });
    expect(await acces.lireResultats()).toEqual({ ok: true, valeur: [r.ok && r.valeur] });
    expect(fetchFn).not.toHaveBeenCalled();
    // Hors ligne, le titre attend : message d'échec, rien de téléchargé.
    const hors = await acces.telechargerTitre(demande);
    expect(hors).toEqual({ ok: false, cause: 'horsLigne', message: 'Poste injoignable : Failed to fetch' });
  });

  it('demande le titre au poste (genre « titre », jeton porteur) et le télécharge sous son nom', async () => {
    const octets = new TextEncoder().encode('%PDF-1.7 titre');
    const fetchFn = vi.fn<typeof fetch>(async () => new Response(octets, { status: 200, headers: { 'Content-Type': 'application/pdf' } }));
    const { acces, telecharger } = appareil(fetchFn);
    expect(await acces.telechargerTitre(demande)).toEqual({
      ok: true,
      valeur: { chemin: 'Certificat-KORVAN-CERT-ZTR-MODULE3-0420.pdf', message: 'Fichier « Certificat-KORVAN-CERT-ZTR-MODULE3-0420.pdf » téléchargé.' },
    });
    const [adresse, init] = fetchFn.mock.calls[0]!;
    expect(adresse).toBe('/api/wifi/document');
    expect(init?.method).toBe('POST');
    expect(init?.headers).toMatchObject({ Authorization: 'Bearer jeton-abc', 'Content-Type': 'application/json' });
    expect(JSON.parse(String(init?.body))).toEqual({ genre: 'titre', ...demande });
    expect(telecharger).toHaveBeenCalledWith(octets, 'application/pdf', 'Certificat-KORVAN-CERT-ZTR-MODULE3-0420.pdf');
  });

  it.each([
    { cas: 'refus de l’API', reponse: () => new Response(JSON.stringify({ ok: false, erreur: 'Session inconnue ou expirée.' }), { status: 401 }), message: 'Session inconnue ou expirée.' },
    { cas: 'réponse illisible', reponse: () => new Response('<html>', { status: 502 }), message: 'Erreur HTTP 502' },
  ])('$cas : message, rien de téléchargé ; un 401 finit la session', async ({ reponse, message }) => {
    const { acces, telecharger, finir } = appareil(vi.fn<typeof fetch>(async () => reponse()));
    const r = reponse();
    const revoque = r.status === 401;
    expect(await acces.telechargerTitre(demande)).toEqual({ ok: false, message, ...(revoque ? { cause: 'revoque' } : {}) });
    expect(telecharger).not.toHaveBeenCalled();
    expect(finir.mock.calls).toEqual(revoque ? [[message, 'jeton-abc']] : []);
  });

  it('sans jeton de session : refus sans requête', async () => {
    const fetchFn = vi.fn<typeof fetch>();
    const { acces } = appareil(fetchFn, null);
    expect(await acces.telechargerTitre(demande)).toEqual({ ok: false, message: 'Jeton de session manquant.' });
    expect(fetchFn).not.toHaveBeenCalled();
  });
});
