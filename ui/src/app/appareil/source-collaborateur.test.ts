// La source de données d'un appareil collaborateur, vue par le chemin d'écriture des écrans de
// module : changements soumis au poste, causes d'échec, mode formation dans le navigateur.
import { describe, expect, it, vi } from 'vitest';
import { creerSourceCollaborateur, MESSAGE_REFUS_MAITRE, MESSAGE_SUPPRESSION_REFUSEE, type ClientAppareil } from '@/app/appareil/source-collaborateur';
import { sourceFactice } from '@/app/essais/source-factice';
import type { EtatSecondaire } from '@/features/collaborateur/domain/controleur-secondaire';
import { ecrireFiche, MESSAGE_CONFLIT, MESSAGE_HORS_LIGNE, MESSAGE_MODIFICATION_FAITE, supprimerFiches, type ContexteEcriture } from '@/features/modules/api/ecriture-fiches';
import { STRUCTURE_DEFAUT } from '@/shared/comptes/compte';
import type { Fiche } from '@/shared/donnees/fiche';
import { magasinMemoire } from '@/shared/donnees/magasin-memoire';
import { echoue, reussi, type Resultat } from '@/shared/resultat';

type Reponse = Resultat<Fiche | null>;

function etat(tables: EtatSecondaire['tables'] = {}): EtatSecondaire {
  return { jeton: 'j', compte: null, structure: { ...STRUCTURE_DEFAUT, niveaux: [] }, tables, enLigne: true, file: [], conflits: [], messageRejoindre: '', identifiantRejoindre: '' };
}

function contexte(mutationExterne: ClientAppareil['soumettreChangement'], formation = false) {
  let n = 0;
  const formationNavigateur = magasinMemoire();
  const client: ClientAppareil = { lire: () => etat(), abonner: () => () => undefined, soumettreChangement: mutationExterne, resoudreConflit: vi.fn() };
  const acces = creerSourceCollaborateur({
    client,
    page: sourceFactice().source,
    formation: formationNavigateur,
    maintenant: () => new Date('2026-03-14T09:00:00.000Z'),
    nouvelUuid: () => `uuid-${++n}`,
    relances: { journaliser: vi.fn(async () => reussi('2026-12-19T09:30:00.000Z')), dernieres: vi.fn(async () => reussi({})) },
  });
  const ctx: ContexteEcriture = { acces, table: 'commandes_menuiserie', formation };
  return { ctx, formationNavigateur };
}

describe('écriture chez un collaborateur', () => {
  it('soumet un « upsert » complété (id, op_uuid, version, instants, est_formation)', async () => {
    const mutationExterne = vi.fn(async (): Promise<Reponse> => reussi({ id: 'x', version_enregistrement: 4 }));
    const { ctx } = contexte(mutationExterne);
    const r = await ecrireFiche(ctx, { nom_client: 'A' }, { id: 'x', versionBase: 3 });
    expect(mutationExterne).toHaveBeenCalledWith({
      type: 'upsert',
      table: 'commandes_menuiserie',
      base_version: 3,
      record: {
        nom_client: 'A',
        id: 'x',
        op_uuid: 'uuid-1',
        version_enregistrement: 4,
        cree_le: '2026-03-14T09:00:00.000Z',
        modifie_le: '2026-03-14T09:00:00.000Z',
        est_formation: false,
      },
    });
    expect(r).toEqual({ ok: true, valeur: { fiche: { id: 'x', version_enregistrement: 4 }, message: MESSAGE_MODIFICATION_FAITE } });
    await ecrireFiche(ctx, {}, null);
    expect(mutationExterne.mock.calls[1]).toMatchObject([{ base_version: null, record: { id: 'uuid-2', op_uuid: 'uuid-3', version_enregistrement: 1 } }]);
  });

  it.each<[Reponse, Record<string, unknown>]>([
    [echoue('', 'conflit'), { ok: false, cause: 'conflit', message: MESSAGE_CONFLIT }],
    [echoue('Conflit de version détecté (HTTP 409).', 'conflit'), { ok: false, cause: 'conflit', message: 'Conflit de version détecté (HTTP 409).' }],
    [echoue('', 'horsLigne'), { ok: true, valeur: { fiche: null, message: MESSAGE_HORS_LIGNE } }],
    [echoue('Action refusée pour votre rôle.'), { ok: false, message: 'Action refusée pour votre rôle.' }],
    [echoue(''), { ok: false, message: MESSAGE_REFUS_MAITRE }],
  ])('réponse %j → %j', async (reponse, attendu) => {
    const { ctx } = contexte(async () => reponse);
    expect(await ecrireFiche(ctx, {}, null)).toMatchObject(attendu);
  });

  it('une exception du client est un refus du poste', async () => {
    const { ctx } = contexte(async () => {
      throw new Error('panne');
    });
    expect(await ecrireFiche(ctx, {}, null)).toEqual({ ok: false, message: MESSAGE_REFUS_MAITRE });
    expect(await supprimerFiches(ctx, ['a'])).toEqual({ ok: false, message: MESSAGE_SUPPRESSION_REFUSEE });
  });

  it('suppression : un « delete » par id, arrêt au premier refus (hors ligne compte comme accepté)', async () => {
    const reponses: Reponse[] = [reussi(null), echoue('', 'horsLigne'), echoue(''), reussi(null)];
    const mutationExterne = vi.fn(async () => reponses.shift() ?? reussi(null));
    const { ctx } = contexte(mutationExterne);
    expect(await supprimerFiches(ctx, ['a', 'b', 'c', 'd'])).toEqual({ ok: false, message: MESSAGE_SUPPRESSION_REFUSEE });
    expect(mutationExterne.mock.calls.map((c) => (c as unknown as [{ id: string }])[0].id)).toEqual(['a', 'b', 'c']);
  });

  it('en mode formation, rien ne part au poste : les fiches restent dans le navigateur', async () => {
    const mutationExterne = vi.fn();
    const { ctx, formationNavigateur } = contexte(mutationExterne, true);
    const r = await ecrireFiche(ctx, { nom_client: 'Essai' }, null);
    expect(r.ok).toBe(true);
    const id = String(r.ok && r.valeur.fiche?.id);
    expect(await ctx.acces.lireTable('commandes_menuiserie', true)).toMatchObject({ ok: true, valeur: [{ id, nom_client: 'Essai' }] });
    await supprimerFiches(ctx, [id]);
    expect(formationNavigateur.appels.supprimer).toBe(1);
    expect(mutationExterne).not.toHaveBeenCalled();
  });
});

describe('lecture chez un collaborateur', () => {
  it('la table reçue du poste, sans les fiches de formation ; un changement des tables est signalé une fois', async () => {
    let courant = etat({ commandes_menuiserie: [{ id: 'x' }, { id: 'z', est_formation: true }] });
    const abonnes = new Set<() => void>();
    const client: ClientAppareil = {
      lire: () => courant,
      abonner: (rappel) => (abonnes.add(rappel), () => void abonnes.delete(rappel)),
      soumettreChangement: vi.fn(),
      resoudreConflit: vi.fn(),
    };
    // Une source de page à révisions (celle du poste) : l'appareil ne lit jamais les tables par elle.
    const page = { ...sourceFactice().source, lireTableSiChangee: vi.fn() };
    const source = creerSourceCollaborateur({ client, page, formation: magasinMemoire(), maintenant: () => new Date(), nouvelUuid: () => 'u', relances: { journaliser: vi.fn(async () => reussi('2026-12-19T09:30:00.000Z')), dernieres: vi.fn(async () => reussi({})) } });
    expect(source.lireTableSiChangee).toBeUndefined();
    expect(await source.lireTable('commandes_menuiserie', false)).toEqual({ ok: true, valeur: [{ id: 'x' }] });
    const rappel = vi.fn();
    const fin = source.observerTables!(rappel);
    const changer = (e: EtatSecondaire) => {
      courant = e;
      for (const a of abonnes) a();
    };
    changer({ ...courant, enLigne: false });
    expect(rappel).not.toHaveBeenCalled();
    changer({ ...courant, tables: { commandes_menuiserie: [{ id: 'y' }] } });
    expect(rappel).toHaveBeenCalledOnce();
    fin();
    expect(abonnes.size).toBe(0);
    // Le poste reçoit les changements un à un : pas de lot, sauf en formation (navigateur).
    expect([source.ecritParLots?.(false), source.ecritParLots?.(true)]).toEqual([false, true]);
  });

  it('tableaux de bord : champs demandés et argent de l’atelier des tables reçues, sans appel au cœur du poste', async () => {
    const tables = { commandes_menuiserie: [{ id: 'a', nom_client: 'M. Ngoma', reste_a_payer: 5, note: 'x' }, { id: 'f', reste_a_payer: 1, est_formation: true }] };
    const client: ClientAppareil = { lire: () => etat(tables), abonner: () => () => undefined, soumettreChangement: vi.fn(), resoudreConflit: vi.fn() };
    const page = { ...sourceFactice().source, lireChampsModule: vi.fn(), argentAtelier: vi.fn() };
    const relances = { journaliser: vi.fn(), dernieres: vi.fn() };
    const source = creerSourceCollaborateur({ client, page, formation: magasinMemoire(), maintenant: () => new Date(), nouvelUuid: () => 'u', relances });
    expect(await source.lireChampsModule('commandes_menuiserie', ['reste_a_payer', 'date_livraison'])).toEqual({ ok: true, valeur: [{ id: 'a', reste_a_payer: 5 }] });
    expect(await source.lireChampsModule('caisse_menuiserie', ['montant_entree'])).toEqual({ ok: true, valeur: [] });
    const argent = await source.argentAtelier(20806);
    expect(argent.ok && [argent.valeur.resteARecouvrer, argent.valeur.clientsDebiteurs]).toEqual([5, ['M. Ngoma']]);
    expect(page.lireChampsModule).not.toHaveBeenCalled();
    expect(page.argentAtelier).not.toHaveBeenCalled();
  });

  it('relances : lues et journalisées par le poste (session de l’appareil), jamais par la source de la page', async () => {
    const client: ClientAppareil = { lire: () => etat(), abonner: () => () => undefined, soumettreChangement: vi.fn(), resoudreConflit: vi.fn() };
    const page = sourceFactice().source;
    const relances = {
      journaliser: vi.fn(async () => reussi('2026-12-19T09:30:00.000Z')),
      dernieres: vi.fn(async () => reussi({ c1: '2026-12-18T08:00:00.000Z' })),
    };
    const source = creerSourceCollaborateur({ client, page, formation: magasinMemoire(), maintenant: () => new Date(), nouvelUuid: () => 'u', relances });
    expect(await source.journaliserRelance('c1')).toEqual({ ok: true, valeur: '2026-12-19T09:30:00.000Z' });
    expect(relances.journaliser).toHaveBeenCalledWith('c1');
    expect(await source.dernieresRelances()).toEqual({ ok: true, valeur: { c1: '2026-12-18T08:00:00.000Z' } });
    expect(page.journaliserRelance).not.toHaveBeenCalled();
    expect(page.dernieresRelances).not.toHaveBeenCalled();
  });
});
