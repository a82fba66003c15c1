// Cette fenêtre est-elle un appareil collaborateur servi par le serveur du réseau local, ou le
// poste maître ? Indices de la page d'abord ; « /api/wifi/info » seulement s'ils le demandent.
import type { ReponseInfoWifi } from '@/shared/donnees/info-wifi';

export interface IndicesPage {
  invite: string; // paramètre « invite » de l'adresse, rogné
  cheminRejoindre: boolean; // le chemin contient « /rejoindre-equipe »
  metaWifi: boolean; // la page porte la méta « korvan-wifi-host »
  pontPresent: boolean;
}

export interface InfoSecondaire {
  estSecondaire: boolean;
  app_nom?: string;
  app_version?: string;
  structure_nom?: string;
  revision?: number;
  inviteParam?: string;
}

export function lireIndicesPage(adresse: { search: string; pathname: string }, metaWifi: boolean, pontPresent: boolean): IndicesPage {
  let invite = '';
  try {
    invite = (new URLSearchParams(adresse.search).get('invite') ?? '').trim();
  } catch {
    invite = '';
  }
  return { invite, cheminRejoindre: adresse.pathname.includes('/rejoindre-equipe'), metaWifi, pontPresent };
}

// Faut-il demander « /api/wifi/info » ? Sinon, la fenêtre est le poste.
export function doitInterrogerServeur(i: IndicesPage): boolean {
  const invitation = i.cheminRejoindre || i.invite !== '';
  if (i.pontPresent && !invitation) return false;
  if (!i.metaWifi && !invitation) return false;
  return true;
}

export function conclureDetection(i: IndicesPage, reponse: ReponseInfoWifi): InfoSecondaire {
  const invitation = i.cheminRejoindre || i.invite !== '';
  if (reponse.statut === 'echec') return { estSecondaire: invitation };
  if (reponse.statut === 'non-json') return { estSecondaire: false };
  const corps = reponse.corps;
  if (typeof corps === 'object' && corps !== null && (corps as { mode_principal?: unknown }).mode_principal === true) {
    const c = corps as Record<string, unknown>;
    const info: InfoSecondaire = { estSecondaire: true, inviteParam: i.invite };
    if (typeof c.app_nom === 'string') info.app_nom = c.app_nom;
    if (typeof c.app_version === 'string') info.app_version = c.app_version;
    if (typeof c.structure_nom === 'string') info.structure_nom = c.structure_nom;
    if (typeof c.revision === 'number') info.revision = c.revision;
    return info;
  }
  return { estSecondaire: invitation };
}
