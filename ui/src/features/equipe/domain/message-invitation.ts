// Message WhatsApp d'une invitation : 18 lignes jointes par des sauts de ligne, les astérisques
// sont le gras de WhatsApp. L'heure d'expiration est l'heure locale de `expire_le`.
import type { InvitationEquipe } from '@/shared/donnees/equipe';

export const NOM_WIFI_DEFAUT = 'Wi-Fi Équipe';
const WIFI_SANS_NOM = "le réseau Wi-Fi de l'équipe";

// Heure et minute locales d'un instant : injectée pour que les essais fixent le fuseau.
export type HorlogeLocale = (instantMs: number) => { heures: number; minutes: number };

export const horlogeSysteme: HorlogeLocale = (instantMs) => {
  const d = new Date(instantMs);
  return { heures: d.getHours(), minutes: d.getMinutes() };
};

const deuxChiffres = (n: number) => String(n).padStart(2, '0');

/** « HH:MM » locale de l'expiration ; `expire_le_ms` quand le texte ISO est illisible. */
export function heureExpiration(invitation: Pick<InvitationEquipe, 'expire_le' | 'expire_le_ms'>, horloge: HorlogeLocale = horlogeSysteme): string {
  const lu = Date.parse(invitation.expire_le);
  const ms = Number.isFinite(lu) ? lu : invitation.expire_le_ms;
  if (ms === null || !Number.isFinite(ms)) return '--:--';
  const { heures, minutes } = horloge(ms);
  return `${deuxChiffres(heures)}:${deuxChiffres(minutes)}`;
}

export function messageInvitation(
  nomApplication: string,
  invitation: InvitationEquipe,
  nomWifi: string,
  nomProprietaire: string,
  horloge: HorlogeLocale = horlogeSysteme,
): string {
  const wifi = nomWifi.trim() === '' ? WIFI_SANS_NOM : nomWifi;
  return [
    "*KORVAN | Invitation à rejoindre l'équipe*",
    '',
    `Bonjour *${invitation.nom_complet}*,`,
    '',
    `Votre accès collaborateur à *${nomApplication}* est prêt.`,
    '',
    "*1. Rejoignez le Wi-Fi de l'équipe*",
    `Connectez votre appareil à ${wifi}. L'appareil maître doit être allumé et le partage local actif.`,
    '',
    '*2. Ouvrez votre invitation*',
    invitation.lien_local,
    `Code d'invitation : *${invitation.code}*`,
    `Valable jusqu'à *${heureExpiration(invitation, horloge)}*, soit 15 minutes après sa génération.`,
    '',
    '*3. Connectez-vous à votre compte*',
    `Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *${invitation.identifiant}*, votre mot de passe et votre PIN personnel à six chiffres.`,
    '',
    `Si votre invitation a expiré, demandez-en une nouvelle à ${nomProprietaire}.`,
  ].join('\n');
}
