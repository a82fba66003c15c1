import { describe, expect, it } from 'vitest';
import { lireComptesEquipe, lireQrSvg, lireReponseEquipe } from '@/shared/donnees/equipe';

const invitation = {
  code: '004211',
  collaborateur_id: 'c1',
  identifiant: 'awa',
  nom_complet: 'Awa Mbemba',
  telephone_whatsapp: '+242 06',
  lien_local: 'http://10.0.0.2:47820/rejoindre-equipe?invite=004211',
  cree_le: '2026-03-01T10:00:00.000Z',
  expire_le: '2026-03-01T10:15:00.000Z',
  expire_le_ms: 1772360100000,
  statut: 'active',
};
const compte = { id: 'c1', identifiant: 'awa', nom_complet: 'Awa Mbemba', role: 'lecteur', actif: true, premier_acces: true };

describe('réponses de l’équipe', () => {
  it('lit compte, invitation et message', () => {
    const r = lireReponseEquipe({ compte, invitation, message: 'ok' });
    expect(r?.invitation).toEqual(invitation);
    expect(r?.compte).toMatchObject({ id: 'c1', premier_acces: true, telephone_whatsapp: '' });
    expect(lireReponseEquipe({ compte: null, invitation: null, message: 'm' })).toEqual({ compte: null, invitation: null, message: 'm' });
  });

  it.each([
    ['code de cinq chiffres', { compte, invitation: { ...invitation, code: '12345' }, message: 'm' }],
    ['lien absent', { compte, invitation: { ...invitation, lien_local: 3 }, message: 'm' }],
    ['compte sans id', { compte: { ...compte, id: '' }, invitation, message: 'm' }],
    ['message absent', { compte, invitation }],
  ])('refuse une réponse altérée : %s', (_cas, v) => {
    expect(lireReponseEquipe(v)).toBeNull();
  });

  it('premier accès faux sauf true explicite', () => {
    expect(lireComptesEquipe([{ ...compte, premier_acces: 'oui' }])?.[0]?.premier_acces).toBe(false);
  });

  it("n'accepte qu'une adresse data SVG pour l'image", () => {
    expect(lireQrSvg({ svg: 'data:image/svg+xml;charset=utf-8,%3Csvg' })).toBe('data:image/svg+xml;charset=utf-8,%3Csvg');
    expect(lireQrSvg({ svg: 'javascript:alert(1)' })).toBeNull();
    expect(lireQrSvg({ svg: 'https://exemple.test/qr.svg' })).toBeNull();
  });
});
