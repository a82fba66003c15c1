import { describe, expect, it } from 'vitest';
import { heureExpiration, messageInvitation, type HorlogeLocale } from '@/features/equipe/domain/message-invitation';
import type { InvitationEquipe } from '@/shared/donnees/equipe';

const invitation: InvitationEquipe = {
  code: '004211',
  collaborateur_id: 'c1',
  identifiant: 'awa',
  nom_complet: 'Awa Mbemba',
  telephone_whatsapp: '+242 06 555 12 12',
  lien_local: 'http://192.168.1.20:47820/rejoindre-equipe?invite=004211',
  cree_le: '2026-03-01T06:50:00.000Z',
  expire_le: '2026-03-01T07:05:00.000Z',
  expire_le_ms: Date.UTC(2026, 2, 1, 7, 5),
  statut: 'active',
};

// Horloge d'un fuseau fixe, décalé de `minutes` sur UTC.
const fuseau = (minutes: number): HorlogeLocale => (ms) => {
  const d = new Date(ms + minutes * 60_000);
  return { heures: d.getUTCHours(), minutes: d.getUTCMinutes() };
};

describe('messageInvitation', () => {
  it('compose les 18 lignes exactes', () => {
    const texte = messageInvitation('KORVAN Tavelor', invitation, 'Atelier-5G', 'Jean Okemba', fuseau(60));
    expect(texte.split('\n')).toEqual([
      "*KORVAN | Invitation à rejoindre l'équipe*",
      '',
      'Bonjour *Awa Mbemba*,',
      '',
      'Votre accès collaborateur à *KORVAN Tavelor* est prêt.',
      '',
      "*1. Rejoignez le Wi-Fi de l'équipe*",
      "Connectez votre appareil à Atelier-5G. L'appareil maître doit être allumé et le partage local actif.",
      '',
      '*2. Ouvrez votre invitation*',
      'http://192.168.1.20:47820/rejoindre-equipe?invite=004211',
      "Code d'invitation : *004211*",
      "Valable jusqu'à *08:05*, soit 15 minutes après sa génération.",
      '',
      '*3. Connectez-vous à votre compte*',
      "Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *awa*, votre mot de passe et votre PIN personnel à six chiffres.",
      '',
      'Si votre invitation a expiré, demandez-en une nouvelle à Jean Okemba.',
    ]);
  });

  it.each(['', '   '])('nom Wi-Fi vide (%j) : le réseau de l’équipe', (nom) => {
    const ligne = messageInvitation('KORVAN Tavelor', invitation, nom, 'Jean', fuseau(0)).split('\n')[7];
    expect(ligne).toBe("Connectez votre appareil à le réseau Wi-Fi de l'équipe. L'appareil maître doit être allumé et le partage local actif.");
  });
});

describe('heureExpiration', () => {
  it.each([
    ['fuseau UTC', invitation, fuseau(0), '07:05'],
    ['minuit passé', { ...invitation, expire_le: '2026-03-01T23:59:00.000Z' }, fuseau(61), '01:00'],
    ['fuseau négatif', { ...invitation, expire_le: '2026-03-01T00:03:00.000Z' }, fuseau(-5 * 60), '19:03'],
    ['texte illisible : les millisecondes', { ...invitation, expire_le: 'hier' }, fuseau(0), '07:05'],
    ['rien de lisible', { ...invitation, expire_le: '', expire_le_ms: null }, fuseau(0), '--:--'],
  ])('%s', (_cas, inv, horloge, attendu) => {
    expect(heureExpiration(inv, horloge)).toBe(attendu);
  });
});
