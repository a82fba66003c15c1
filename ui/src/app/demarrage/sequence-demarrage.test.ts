import { describe, expect, it, vi } from 'vitest';
import { MESSAGE_COEUR_INTROUVABLE, executerDemarrage, numeroWhatsappInitial } from '@/app/demarrage/sequence-demarrage';
import { compteEssai, sourceFactice } from '@/app/essais/source-factice';
import type { IndicesPage } from '@/features/demarrage/domain/detection-secondaire';
import { RAISON_DEMARRAGE } from '@/features/session/domain/session-demarrage';
import { stockageMemoire } from '@/shared/stockage/stockage';

const POSTE: IndicesPage = { invite: '', cheminRejoindre: false, metaWifi: false, pontPresent: true };
const proprio = compteEssai('p1', 'Patron');

function entrees(source: ReturnType<typeof sourceFactice>['source'], indices = POSTE, session: Record<string, string> = {}) {
  const interrogerInfoWifi = vi.fn(async () => ({ statut: 'json' as const, corps: { mode_principal: true, structure_nom: 'Atelier' } }));
  return { source, indices, stockageSession: stockageMemoire(session), interrogerInfoWifi };
}

describe('executerDemarrage', () => {
  it('poste : ni question au serveur local, comptes, session, état initial du serveur et compteurs', async () => {
    const { source } = sourceFactice({ comptes: [proprio], session: { compte: proprio, verrouille: false, raison: '' } });
    const e = entrees(source, POSTE, { 'korvan-session-uid': 'p1' });
    const r = await executerDemarrage(e);
    expect(e.interrogerInfoWifi).not.toHaveBeenCalled();
    expect(r).toMatchObject({
      type: 'poste',
      comptes: [proprio],
      session: { compte: proprio, verrouille: false, raison: '' },
      numeroWhatsappInitial: '+242 ',
      etatServeur: { actif: false, ip: '127.0.0.1', port: 47820, url_base: '', revision: 0 },
      compteurs: { total: 0 },
    });
  });

  it.each<[string, Parameters<typeof sourceFactice>[0]]>([
    ['verrouillé', { comptes: [proprio], session: { compte: proprio, verrouille: true, raison: RAISON_DEMARRAGE } }],
    ['sans compte', {}],
  ])('poste %s : les compteurs ne sont pas demandés au cœur, qui les refuserait', async (_cas, initial) => {
    const { source } = sourceFactice(initial);
    const r = await executerDemarrage(entrees(source));
    expect(source.compteursAccueil).not.toHaveBeenCalled();
    expect(r).toMatchObject({ type: 'poste', compteurs: null });
  });

  it('poste ouvert à une adresse d’invitation : le serveur local est interrogé et décide', async () => {
    const { source } = sourceFactice();
    const e = entrees(source, { ...POSTE, invite: '123456' });
    const r = await executerDemarrage(e);
    expect(e.interrogerInfoWifi).toHaveBeenCalledTimes(1);
    expect(r).toEqual({ type: 'secondaire', info: { estSecondaire: true, inviteParam: '123456', structure_nom: 'Atelier' } });
    expect(source.etatDemarrage).not.toHaveBeenCalled();
  });

  it('page de navigateur sans méta ni invitation, sans pont : poste, et le dit', async () => {
    const { source } = sourceFactice();
    source.present.mockReturnValue(false);
    const e = entrees(source, { ...POSTE, pontPresent: false });
    expect(await executerDemarrage(e)).toEqual({ type: 'echec', message: MESSAGE_COEUR_INTROUVABLE });
    expect(e.interrogerInfoWifi).not.toHaveBeenCalled();
  });

  it('session ouverte dans le cœur sans la clé de cette fenêtre : verrouillée des deux côtés', async () => {
    const { source } = sourceFactice({ comptes: [proprio], session: { compte: proprio, verrouille: false, raison: '' } });
    const r = await executerDemarrage(entrees(source, POSTE, { 'korvan-session-uid': 'autre' }));
    expect(source.verrouiller).toHaveBeenCalledWith('demarrage');
    expect(r).toMatchObject({ type: 'poste', session: { verrouille: true, raison: RAISON_DEMARRAGE } });
  });

  it('état du serveur lu quand la commande répond', async () => {
    const { source } = sourceFactice({ comptes: [proprio], session: { compte: proprio, verrouille: false, raison: '' } });
    source.etatServeurWifi.mockResolvedValueOnce({ ok: true, valeur: { actif: true, ip: '192.168.1.5', port: 47820, url_base: 'http://192.168.1.5:47820', sessions: [], revision: 3, changements: 0, erreur_echange: '' } });
    source.compteursAccueil.mockResolvedValueOnce({ ok: false, message: 'x' });
    const r = await executerDemarrage(entrees(source, POSTE, { 'korvan-session-uid': 'p1' }));
    expect(source.compteursAccueil).toHaveBeenCalledTimes(1);
    expect(r).toMatchObject({ type: 'poste', etatServeur: { actif: true, revision: 3 }, compteurs: null });
  });

  it.each([
    [false, 'SN', '+242 '],
    [true, 'SN', '+221 '],
    [true, 'CD', '+243 '],
    [true, 'ZZ', '+242 '],
  ] as const)('numéro WhatsApp initial (structure enregistrée : %s, pays %s) → %j', (enregistree, pays, attendu) => {
    expect(numeroWhatsappInitial(enregistree, pays)).toBe(attendu);
  });
});
