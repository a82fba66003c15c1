import { describe, expect, it, vi } from 'vitest';
import { trouverModule } from '@/shared/modules/modules-atelier';
import type { ConfigModule } from '@/shared/modules/types';
import { exporterCsv, importerCsv, TRANCHE_IMPORT, type DependancesImport } from '@/features/modules/api/csv-module';
import type { ResultatEcriture } from '@/features/modules/api/ecriture-fiches';

const module1 = trouverModule('module1') as ConfigModule;
const maintenant = () => new Date(2026, 11, 12, 8, 0);

function dependances(ecrire: DependancesImport['ecrire']) {
  const progressions: [number, number][] = [];
  const deps: DependancesImport = {
    ecrire,
    maintenant,
    progression: (faites, total) => progressions.push([faites, total]),
    ceder: vi.fn(async () => undefined),
  };
  return { deps, progressions };
}

const accepte = async (): Promise<ResultatEcriture> => ({ ok: true, fiche: null, message: null });

describe('export CSV', () => {
  it('nom du fichier, type, contenu Base64 ; message avec celui de l’enregistrement ou seul en échec', async () => {
    const enregistrer = vi.fn(async () => ({ ok: true, chemin: '/x', message: 'Fichier enregistré dans : /x' }));
    const m = await exporterCsv({ enregistrer, maintenant }, module1, [{ numero_commande: 'COM-1' }]);
    expect(m).toBe('1 ligne(s) CSV exportée(s). Fichier enregistré dans : /x');
    expect(enregistrer).toHaveBeenCalledWith(expect.objectContaining({ nomFichier: 'module1-12-12-2026.csv', typeMedia: 'text/csv;charset=utf-8', ouvrirApres: false }));
    enregistrer.mockResolvedValueOnce({ ok: false, chemin: '', message: "Échec d'enregistrement Windows : disque plein" });
    expect(await exporterCsv({ enregistrer, maintenant }, module1, [{}])).toBe("Échec d'enregistrement Windows : disque plein");
    expect(await exporterCsv({ enregistrer, maintenant }, module1, [])).toBeNull();
    expect(enregistrer).toHaveBeenCalledTimes(2);
  });
});

describe('import CSV', () => {
  it('une écriture par ligne, par tranches avec progression, valeur multiligne entière', async () => {
    const ecrites: Record<string, unknown>[] = [];
    const { deps, progressions } = dependances(async (f) => {
      ecrites.push({ ...f });
      return accepte();
    });
    const lignes = ['Nb pièces;prix_unitaire;Dimensions (cm), vernis & pose'];
    for (let i = 0; i < 60; i++) lignes.push(`${i};1 500,5;"a\r\nb"`);
    const r = await importerCsv(deps, module1, async () => `\uFEFF${lignes.join('\r\n')}`);
    expect(r).toEqual({ lu: true, ecrites: 60, message: '60 ligne(s) importée(s) depuis le fichier CSV.' });
    expect(ecrites[3]).toMatchObject({ quantite: 3, prix_unitaire: 1500.5, montant_total: 4501.5, observations: 'a\r\nb', est_exemple: false });
    expect(ecrites[3]?.id).toBeUndefined();
    expect(deps.ceder).toHaveBeenCalledTimes(Math.floor(60 / TRANCHE_IMPORT));
    expect(progressions[0]).toEqual([0, 60]);
    expect(progressions.at(-1)).toEqual([60, 60]);
  });

  it('une ligne refusée est laissée hors du compte ; une erreur arrête avec le message de lecture', async () => {
    let n = 0;
    const { deps } = dependances(async () => (++n === 2 ? { ok: false, conflit: false, message: 'non' } : accepte()));
    const texte = 'numero_commande,quantite\nA,1\nB,2\nC,3';
    expect(await importerCsv(deps, module1, async () => texte)).toMatchObject({ lu: true, ecrites: 2 });
    n = 0;
    const { deps: panne } = dependances(async () => {
      if (++n === 3) throw new Error('pont coupé');
      return accepte();
    });
    expect(await importerCsv(panne, module1, async () => texte)).toEqual({
      lu: false,
      ecrites: 2,
      message: "Impossible de lire ce fichier CSV. Vérifiez l'encodage UTF-8 et les colonnes.",
    });
    expect(await importerCsv(panne, module1, async () => Promise.reject(new Error('illisible')))).toMatchObject({ lu: false, ecrites: 0 });
  });

  it('moins de deux lignes non vides : rien n’est écrit', async () => {
    const ecrire = vi.fn(accepte);
    const { deps } = dependances(ecrire);
    expect(await importerCsv(deps, module1, async () => 'numero_commande\r\n  \r\n')).toEqual({
      lu: false,
      ecrites: 0,
      message: 'Le fichier CSV ne contient aucune donnée à importer.',
    });
    expect(ecrire).not.toHaveBeenCalled();
  });
});
