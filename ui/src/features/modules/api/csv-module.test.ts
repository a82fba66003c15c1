import { describe, expect, it, vi } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import type { Fiche } from '@/shared/donnees/fiche';
import type { ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import { echoue, reussi, type Resultat } from '@/shared/resultat';
import { exporterCsv, importerCsv, TAILLE_LOT_IMPORT, TRANCHE_IMPORT, type Creation, type DependancesImport } from '@/features/modules/api/csv-module';
import type { FicheEcrite } from '@/features/modules/api/ecriture-fiches';
import { MESSAGE_SESSION_VERROUILLEE } from '@/shared/donnees/source-donnees';

const module1 = trouverModule('module1') as ConfigModule;
const maintenant = () => new Date(2026, 11, 12, 8, 0);

function dependances(ecrire: DependancesImport['ecrire'], ecrireLot?: DependancesImport['ecrireLot']) {
  const progressions: [number, number][] = [];
  const gardees: Fiche[] = [];
  const deps: DependancesImport = {
    ecrire,
    ecrireLot,
    ecrites: (fiches) => gardees.push(...fiches),
    maintenant,
    progression: (faites, total) => progressions.push([faites, total]),
    ceder: vi.fn(async () => undefined),
  };
  return { deps, progressions, gardees };
}

const accepte = async (): Promise<Resultat<FicheEcrite>> => ({ ok: true, valeur: { fiche: {}, message: 'Enregistrement créé avec succès.' } });

describe('export CSV', () => {
  it('nom du fichier, type, contenu Base64 ; message avec celui de l’enregistrement ou seul en échec', async () => {
    const enregistrer = vi.fn(async (): Promise<ResultatEnregistrement> => ({ ok: true, valeur: { chemin: '/x', message: 'Fichier enregistré dans : /x' } }));
    const m = await exporterCsv({ enregistrer, maintenant }, module1, [{ numero_commande: 'COM-1' }]);
    expect(m).toBe('1 ligne(s) CSV exportée(s). Fichier enregistré dans : /x');
    expect(enregistrer).toHaveBeenCalledWith(expect.objectContaining({ nomFichier: 'module1-12-12-2026.csv', typeMedia: 'text/csv;charset=utf-8', ouvrirApres: false }));
    enregistrer.mockResolvedValueOnce({ ok: false, message: "Échec d'enregistrement Windows : disque plein" });
    expect(await exporterCsv({ enregistrer, maintenant }, module1, [{}])).toBe("Échec d'enregistrement Windows : disque plein");
    expect(await exporterCsv({ enregistrer, maintenant }, module1, [])).toBeNull();
    expect(enregistrer).toHaveBeenCalledTimes(2);
  });
});

describe('import CSV', () => {
  it('une écriture par ligne, par tranches avec progression, valeur multiligne entière', async () => {
    const ecrites: Record<string, unknown>[] = [];
    const { deps, progressions, gardees } = dependances(async (f) => {
      ecrites.push({ ...f });
      return accepte();
    });
    const lignes = ['Nb pièces;prix_unitaire;Dimensions (cm), vernis & pose'];
    for (let i = 0; i < 60; i++) lignes.push(`${i};1 500,5;"a\r\nb"`);
    const r = await importerCsv(deps, module1, async () => `\uFEFF${lignes.join('\r\n')}`);
    expect(r).toEqual({ ok: true, valeur: 60 });
    expect(gardees).toHaveLength(60);
    expect(ecrites[3]).toMatchObject({ quantite: 3, prix_unitaire: 1500.5, montant_total: 4501.5, observations: 'a\r\nb', est_exemple: false });
    expect(ecrites[3]?.id).toBeUndefined();
    expect(deps.ceder).toHaveBeenCalledTimes(Math.floor(60 / TRANCHE_IMPORT));
    expect(progressions[0]).toEqual([0, 60]);
    expect(progressions.at(-1)).toEqual([60, 60]);
  });

  it('une ligne refusée est laissée hors du compte ; une erreur arrête avec le message de lecture', async () => {
    let n = 0;
    const { deps, gardees } = dependances(async () => (++n === 2 ? { ok: false, conflit: false, message: 'non' } : accepte()));
    const texte = 'numero_commande,quantite\nA,1\nB,2\nC,3';
    expect(await importerCsv(deps, module1, async () => texte)).toEqual({ ok: true, valeur: 2 });
    expect(gardees).toHaveLength(2);
    n = 0;
    const { deps: panne, gardees: gardeesPanne } = dependances(async () => {
      if (++n === 3) throw new Error('pont coupé');
      return accepte();
    });
    expect(await importerCsv(panne, module1, async () => texte)).toEqual({
      ok: false,
      message: "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.",
    });
    expect(gardeesPanne).toHaveLength(2);
    const { deps: illisible, gardees: rien } = dependances(accepte);
    expect(await importerCsv(illisible, module1, async () => Promise.reject(new Error('illisible')))).toMatchObject({ ok: false });
    expect(rien).toHaveLength(0);
  });

  it('moins de deux lignes non vides : rien n’est écrit', async () => {
    const ecrire = vi.fn(accepte);
    const { deps } = dependances(ecrire);
    expect(await importerCsv(deps, module1, async () => 'numero_commande\r\n  \r\n')).toEqual({
      ok: false,
      message: 'Le fichier CSV ne contient aucune donnée à importer.',
    });
    expect(ecrire).not.toHaveBeenCalled();
  });
});

describe('import CSV par lots', () => {
  // Fichier de `n` lignes dont la quantité vaut le rang (0, 1, 2…).
  const fichier = (n: number) => async () => ['numero_commande;quantite', ...Array.from({ length: n }, (_, i) => `C${i};${i}`)].join('\n');

  // Écriture par lots qui accepte tout sauf les rangs `refuses`, et lève l'erreur du cœur au
  // lot numéro `lotEnEchec` (compté depuis 1).
  function lots(refuses: readonly number[] = [], lotEnEchec = 0) {
    const tailles: number[] = [];
    const ecrireLot = vi.fn(async (fiches: readonly Creation[]): Promise<Resultat<Resultat<Fiche>[]>> => {
      tailles.push(fiches.length);
      if (tailles.length === lotEnEchec) return echoue('Base de données verrouillée : écriture impossible.');
      return reussi(fiches.map((f) => (refuses.includes(Number(f.quantite)) ? echoue('Quantité refusée') : reussi<Fiche>({ ...f, id: `id-${String(f.quantite)}` }))));
    });
    return { ecrireLot, tailles };
  }

  it.each([
    ['un lot partiel', 7, [7], [[0, 7], [7, 7]]],
    ['un lot plein exactement', TAILLE_LOT_IMPORT, [TAILLE_LOT_IMPORT], [[0, TAILLE_LOT_IMPORT], [TAILLE_LOT_IMPORT, TAILLE_LOT_IMPORT]]],
    ['des lots pleins puis le reste', 2 * TAILLE_LOT_IMPORT + 1, [TAILLE_LOT_IMPORT, TAILLE_LOT_IMPORT, 1], [[0, 501], [250, 501], [500, 501], [501, 501]]],
  ] as const)('%s : taille des lots et progression annoncée entre deux lots', async (_cas, n, attendues, progressionsAttendues) => {
    const ecrire = vi.fn(accepte);
    const { ecrireLot, tailles } = lots();
    const { deps, progressions, gardees } = dependances(ecrire, ecrireLot);
    expect(await importerCsv(deps, module1, fichier(n))).toEqual({ ok: true, valeur: n });
    expect(tailles).toEqual(attendues);
    expect(progressions).toEqual(progressionsAttendues);
    expect(deps.ceder).toHaveBeenCalledTimes(attendues.length - 1);
    expect(gardees.map((f) => f.id)).toEqual(Array.from({ length: n }, (_, i) => `id-${i}`));
    expect(ecrire).not.toHaveBeenCalled();
  });

  it('une ligne refusée est laissée de côté et non comptée ; les autres de son lot sont gardées', async () => {
    const { ecrireLot } = lots([3, 260]);
    const { deps, gardees } = dependances(accepte, ecrireLot);
    expect(await importerCsv(deps, module1, fichier(300))).toEqual({ ok: true, valeur: 298 });
    expect(gardees.map((f) => f.id)).not.toContain('id-3');
    expect(gardees.map((f) => f.id)).not.toContain('id-260');
    expect(gardees).toHaveLength(298);
  });

  it('une erreur du cœur arrête l’import avec son message ; les lots déjà écrits restent', async () => {
    const { ecrireLot, tailles } = lots([1], 2);
    const { deps, gardees, progressions } = dependances(accepte, ecrireLot);
    expect(await importerCsv(deps, module1, fichier(600))).toEqual({ ok: false, message: 'Base de données verrouillée : écriture impossible.' });
    expect(tailles).toEqual([TAILLE_LOT_IMPORT, TAILLE_LOT_IMPORT]);
    expect(gardees).toHaveLength(TAILLE_LOT_IMPORT - 1);
    expect(progressions.at(-1)).toEqual([TAILLE_LOT_IMPORT, 600]);
  });

  it('les fiches d’un lot sont celles du fichier, dans l’ordre, sans id', async () => {
    const { ecrireLot } = lots();
    const { deps } = dependances(accepte, ecrireLot);
    await importerCsv(deps, module1, fichier(3));
    const envoyees = ecrireLot.mock.calls[0]?.[0] ?? [];
    expect(envoyees.map((f) => [f.numero_commande, f.quantite, f.id])).toEqual([['C0', 0, undefined], ['C1', 1, undefined], ['C2', 2, undefined]]);
  });
});

describe('import CSV dans une session verrouillée ailleurs', () => {
  const fichier = (n: number) => async () => ['numero_commande;quantite', ...Array.from({ length: n }, (_, i) => `C${i};${i}`)].join('\n');
  const verrou = echoue(MESSAGE_SESSION_VERROUILLEE);

  it.each([
    // Le cœur refuse la commande entière (cas du poste).
    ['lot refusé en bloc', () => ({ ecrire: vi.fn(accepte), ecrireLot: vi.fn(async () => verrou) })],
    // Chaque entrée d'un lot porte le refus.
    ['lot dont chaque entrée est refusée', () => ({ ecrire: vi.fn(accepte), ecrireLot: vi.fn(async (f: readonly Creation[]) => reussi(f.map(() => verrou))) })],
    // Ligne par ligne (chemin sans lots) : arrêt à la première ligne.
    ['ligne par ligne', () => ({ ecrire: vi.fn(async (): Promise<Resultat<FicheEcrite>> => verrou), ecrireLot: null })],
  ] as const)('%s : arrêt au premier refus, message du cœur, rien de compté', async (_cas, fabriquer) => {
    const { ecrire, ecrireLot } = fabriquer();
    const { deps, gardees } = dependances(ecrire, ecrireLot);
    expect(await importerCsv(deps, module1, fichier(2 * TAILLE_LOT_IMPORT))).toEqual({ ok: false, message: MESSAGE_SESSION_VERROUILLEE });
    expect(gardees).toEqual([]);
    expect((ecrireLot ?? ecrire).mock.calls).toHaveLength(1);
  });

  it('un lot où d’autres refus se mêlent continue : seules les lignes refusées manquent', async () => {
    const ecrireLot = vi.fn(async (f: readonly Creation[]) =>
      reussi(f.map((x, i): Resultat<Fiche> => (i === 0 ? verrou : i === 1 ? echoue('Quantité refusée') : reussi({ ...x, id: `id-${i}` })))),
    );
    const { deps } = dependances(accepte, ecrireLot);
    expect(await importerCsv(deps, module1, fichier(5))).toEqual({ ok: true, valeur: 3 });
  });
});
