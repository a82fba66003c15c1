// Partage Wi-Fi local côté poste : textes de l'écran, lecture des sessions rapportées par le
// cœur, lien d'invitation sur l'adresse du serveur, heure de dernière activité.
import type { EtatServeurWifi } from '@/shared/donnees/formes';

export const PORT_WIFI = 47820;
// Le cœur tient le cycle d'échange toutes les 2000 ms ; la page relit l'état au même rythme.
export const PERIODE_ETAT_WIFI_MS = 2000;

export const TEXTE_SANS_PONT =
  "Le serveur Wi-Fi local intégré s'exécute nativement sur l'application Windows (.exe) et Android (.apk). En aperçu navigateur, utilisez les paquets de synchronisation (.json) ou lancez l'application installée.";
export const TEXTE_ARRET = 'Partage Wi-Fi local arrêté. Aucun appareil secondaire ne peut plus se connecter.';
export const PREFIXE_ECHEC_BASCULE = 'Impossible de basculer le serveur Wi-Fi local : ';
export const TEXTE_AUCUN_APPAREIL =
  'Aucun collaborateur connecté pour le moment. Créez un collaborateur ci-dessous et partagez-lui son QR Code ou son lien d\'invitation (15 min).';

export function texteDemarrage(urlBase: string): string {
  return `Partage Wi-Fi local actif sur ${urlBase}. Vos collaborateurs peuvent scanner le QR Code ou ouvrir le lien d'invitation.`;
}

export function texteRevocation(libelle: string): string {
  return `Appareil « ${libelle} » déconnecté et révoqué immédiatement.`;
}

export interface SessionWifi {
  token: string;
  identifiant: string;
  nom_complet: string;
  role: string;
  device_label: string;
  derniere_activite_ms: number | null;
}

const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

// Les sessions du rapport, dans leur ordre ; une entrée sans jeton ne peut pas être révoquée et
// n'est pas montrée.
export function lireSessionsWifi(sessions: readonly unknown[]): SessionWifi[] {
  const lues: SessionWifi[] = [];
  for (const s of sessions) {
    if (typeof s !== 'object' || s === null) continue;
    const o = s as Record<string, unknown>;
    const token = texte(o.token);
    if (token === '') continue;
    const activite = o.derniere_activite_ms;
    lues.push({
      token,
      identifiant: texte(o.identifiant),
      nom_complet: texte(o.nom_complet),
      role: texte(o.role),
      device_label: texte(o.device_label),
      derniere_activite_ms: typeof activite === 'number' && Number.isFinite(activite) ? activite : null,
    });
  }
  return lues;
}

export function libelleSession(s: SessionWifi): string {
  return `${s.identifiant} (${s.device_label})`;
}

// Heure locale HH:MM:SS (deux chiffres chacun) ; `fuseau` pour les essais.
export function heureActivite(ms: number | null, fuseau?: string): string {
  if (ms === null) return '—';
  const options: Intl.DateTimeFormatOptions = { hour: '2-digit', minute: '2-digit', second: '2-digit', hour12: false };
  if (fuseau) options.timeZone = fuseau;
  return new Intl.DateTimeFormat('fr-FR', options).format(new Date(ms));
}

// Lien d'invitation sur l'adresse du serveur : `url_base` sans ses « / » finaux.
export function lienSurServeur(urlBase: string, code: string): string {
  return `${urlBase.replace(/\/+$/, '')}/rejoindre-equipe?invite=${code}`;
}

export function badgeServeur(etat: Pick<EtatServeurWifi, 'actif' | 'url_base'>): string {
  return etat.actif ? `Actif · ${etat.url_base}` : 'Serveur Wi-Fi arrêté';
}
