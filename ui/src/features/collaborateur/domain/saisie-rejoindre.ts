// Règles de l'écran « Rejoindre l'équipe », sans DOM : filtrage des chiffres, lecture des
// réponses du poste, contrôles du formulaire de connexion dans leur ordre, membres envoyés.
import { echoue, reussi, type Resultat } from '@/shared/resultat';
import type { Corps } from '@/shared/reseau-local/client-wifi';

export const MESSAGES_REJOINDRE = {
  codeInvalide: 'Saisissez le code d\'invitation à 6 chiffres fourni par le Propriétaire.',
  codeRefuse: "Code d'invitation refusé par l'appareil maître.",
  reseauRejoindre: "Impossible de joindre l'appareil maître sur le réseau Wi-Fi local.",
  identifiantVide: 'Saisissez votre identifiant collaborateur.',
  pinInvalide: 'Saisissez votre code PIN à 6 chiffres.',
  compteIntrouvable: "Compte collaborateur introuvable sur l'appareil maître.",
  premierAccesDetecte:
    'Premier accès détecté : définissez votre nouveau mot de passe personnel et votre nouveau PIN à 6 chiffres ci-dessous.',
  mdpVide: 'Saisissez votre mot de passe.',
  nouveauMdpCourt: 'Votre nouveau mot de passe personnel doit contenir au moins 6 caractères.',
  confirmationMdp: 'La confirmation du nouveau mot de passe ne correspond pas.',
  mdpIdentique: 'Choisissez un mot de passe différent du mot de passe initial.',
  nouveauPinInvalide: 'Votre nouveau PIN personnel doit comporter exactement 6 chiffres.',
  confirmationPin: 'La confirmation du nouveau PIN ne correspond pas.',
  pinIdentique: 'Choisissez un PIN personnel différent du PIN initial.',
  connexionRefusee: "Connexion refusée par l'appareil maître.",
  reseauConnexion: "Erreur de communication avec l'appareil maître sur le Wi-Fi local.",
} as const;

/** Les chiffres seuls, six au plus. */
export function chiffres(v: string, max = 6): string {
  return v.replace(/\D+/g, '').slice(0, max);
}

export const estSixChiffres = (v: string): boolean => /^\d{6}$/.test(v);

// Longueur en unités UTF-16, comme la règle des mots de passe.
export const longueurMdp = (v: string): number => v.length;

export function normaliserIdentifiant(v: string): string {
  return v.trim().toLowerCase();
}

const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

export interface CompteInvite {
  identifiant: string;
  nomComplet: string;
  sel: string;
  aMotDePasse: boolean;
  premierAcces: boolean;
}

/** Réponse de « rejoindre » : le compte invité, ou le message à montrer. */
export function lireReponseRejoindre(corps: Corps): Resultat<CompteInvite> {
  const identifiant = texte(corps.identifiant);
  const sel = texte(corps.sel_hex);
  if (corps.ok !== true || identifiant === '' || sel === '') {
    return echoue(texte(corps.erreur) || MESSAGES_REJOINDRE.codeRefuse);
  }
  return reussi({ identifiant, nomComplet: texte(corps.nom_complet), sel, aMotDePasse: corps.a_mot_de_passe === true, premierAcces: corps.premier_acces === true });
}

export function messageInvitationValidee(c: Pick<CompteInvite, 'identifiant' | 'nomComplet' | 'premierAcces'>): string {
  const qui = c.nomComplet || c.identifiant;
  return c.premierAcces
    ? `Invitation validée pour ${qui}. Connectez-vous et personnalisez immédiatement votre mot de passe et votre PIN.`
    : `Invitation validée pour ${qui}. Saisissez vos identifiants.`;
}

/** Réponse de « salt » : le sel et l'état du compte, ou le message à montrer. */
export function lireReponseSel(corps: Corps): Resultat<Pick<CompteInvite, 'sel' | 'aMotDePasse' | 'premierAcces'>> {
  const sel = texte(corps.sel_hex);
  if (corps.ok !== true || sel === '') return echoue(texte(corps.erreur) || MESSAGES_REJOINDRE.compteIntrouvable);
  return reussi({ sel, aMotDePasse: corps.a_mot_de_passe === true, premierAcces: corps.premier_acces === true });
}

export interface SaisieConnexion {
  identifiant: string;
  mdp: string;
  pin: string;
  nouveauMdp: string;
  confirmationMdp: string;
  nouveauPin: string;
  confirmationPin: string;
}

/** Contrôles 1 et 2, avant toute question au poste. */
export function controlerAvantSel(s: Pick<SaisieConnexion, 'identifiant' | 'pin'>): string | null {
  if (normaliserIdentifiant(s.identifiant) === '') return MESSAGES_REJOINDRE.identifiantVide;
  if (!estSixChiffres(s.pin)) return MESSAGES_REJOINDRE.pinInvalide;
  return null;
}

/** Contrôles 4 et 5, une fois le sel et l'état du compte connus. */
export function controlerApresSel(s: SaisieConnexion, aMotDePasse: boolean, premierAcces: boolean): string | null {
  if (aMotDePasse && s.mdp === '') return MESSAGES_REJOINDRE.mdpVide;
  if (!premierAcces) return null;
  if (longueurMdp(s.nouveauMdp) < 6) return MESSAGES_REJOINDRE.nouveauMdpCourt;
  if (s.confirmationMdp !== s.nouveauMdp) return MESSAGES_REJOINDRE.confirmationMdp;
  if (aMotDePasse && s.nouveauMdp === s.mdp) return MESSAGES_REJOINDRE.mdpIdentique;
  if (!estSixChiffres(s.nouveauPin)) return MESSAGES_REJOINDRE.nouveauPinInvalide;
  if (s.confirmationPin !== s.nouveauPin) return MESSAGES_REJOINDRE.confirmationPin;
  if (s.nouveauPin === s.pin) return MESSAGES_REJOINDRE.pinIdentique;
  return null;
}

/** Les dérivations à faire, dans l'ordre : [secret, sel]. Sert aussi à compter la progression. */
export interface PlanEmpreintes {
  pin: [string, string];
  mdp: [string, string] | null;
  nouveauPin: [string, string] | null;
  nouveauMdp: [string, string] | null;
  nouveauSel: string;
}

export function planEmpreintes(s: SaisieConnexion, sel: string, aMotDePasse: boolean, premierAcces: boolean, selNeuf: () => string): PlanEmpreintes {
  const pinNeuf = premierAcces && estSixChiffres(s.nouveauPin);
  const nouveauSel = pinNeuf ? selNeuf() : '';
  return {
    pin: [s.pin, sel],
    mdp: aMotDePasse ? [s.mdp, sel] : null,
    nouveauPin: pinNeuf ? [s.nouveauPin, nouveauSel] : null,
    nouveauMdp: pinNeuf && longueurMdp(s.nouveauMdp) >= 6 ? [s.nouveauMdp, nouveauSel] : null,
    nouveauSel,
  };
}
