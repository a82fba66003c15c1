// Le poste maître a changé d'adresse (autre IP, autre port) : la file hors ligne est gardée par
// le navigateur pour l'ancienne origine seulement. Deux voies pour ne rien perdre : ouvrir la
// nouvelle adresse avec la file dans le fragment (jamais envoyé au serveur), que la page
// ajoute à sa propre file ; ou l'exporter en paquet de synchronisation à importer sur le poste.
import { CLE_FILE_HORS_LIGNE, lireFile, lireMutations, type MutationWifi } from '@/features/collaborateur/domain/file-hors-ligne';
import type { Stockage } from '@/shared/stockage/stockage';

export const PREFIXE_TRANSFERT = 'korvan-file=';
// Bornes d'un fragment reçu : il vient d'une adresse, donc de n'importe qui.
export const TAILLE_MAX_TRANSFERT = 8_000_000;
export const ENTREES_MAX_TRANSFERT = 5_000;

function base64UrlDepuisTexte(texte: string): string {
  const octets = new TextEncoder().encode(texte);
  let binaire = '';
  for (let i = 0; i < octets.length; i += 0x8000) binaire += String.fromCharCode(...octets.subarray(i, i + 0x8000));
  return btoa(binaire).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function texteDepuisBase64Url(b64: string): string | null {
  try {
    const binaire = atob(b64.replace(/-/g, '+').replace(/_/g, '/'));
    return new TextDecoder('utf-8', { fatal: true }).decode(Uint8Array.from(binaire, (c) => c.charCodeAt(0)));
  } catch {
    return null;
  }
}

/**
 * Adresse de la nouvelle page, file comprise, depuis ce que l'utilisateur a saisi (le lien
 * d'invitation reçu, ou l'adresse seule). null quand ce n'est pas une adresse http(s).
 */
export function adresseTransfert(saisie: string, file: readonly MutationWifi[]): string | null {
  let texte = saisie.trim();
  if (texte === '') return null;
  if (!/^[a-z]+:\/\//i.test(texte)) texte = `http://${texte}`;
  let url: URL;
  try {
    url = new URL(texte);
  } catch {
    return null;
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') return null;
  const chemin = url.pathname.startsWith('/rejoindre-equipe') ? url.pathname : '/rejoindre-equipe';
  return `${url.origin}${chemin}${url.search}#${PREFIXE_TRANSFERT}${base64UrlDepuisTexte(JSON.stringify(file))}`;
}

/** Les changements portés par le fragment de l'adresse, ou null s'il n'en porte pas. */
export function lireTransfert(fragment: string): MutationWifi[] | null {
  const f = fragment.replace(/^#/, '');
  if (!f.startsWith(PREFIXE_TRANSFERT) || f.length > TAILLE_MAX_TRANSFERT) return null;
  const texte = texteDepuisBase64Url(f.slice(PREFIXE_TRANSFERT.length));
  if (texte === null) return null;
  try {
    return lireMutations(JSON.parse(texte)).slice(0, ENTREES_MAX_TRANSFERT);
  } catch {
    return null;
  }
}

/** Ajoute à la file les changements reçus qu'elle n'a pas déjà (même op_uuid). Rend le nombre ajouté. */
export function importerTransfert(stockage: Stockage, recus: readonly MutationWifi[]): number {
  const file = lireFile(stockage);
  const connus = new Set(file.map((m) => m.op_uuid));
  let ajoutes = 0;
  for (const m of recus) {
    if (connus.has(m.op_uuid)) continue;
    connus.add(m.op_uuid);
    file.push(m);
    ajoutes++;
  }
  if (ajoutes > 0) stockage.ecrire(CLE_FILE_HORS_LIGNE, JSON.stringify(file));
  return ajoutes;
}

/** Origines (autres que celle-ci) où des changements en attente ont été faits. */
export function originesEtrangeres(file: readonly MutationWifi[], origine: string): string[] {
  return [...new Set(file.map((m) => m.origine).filter((o): o is string => typeof o === 'string' && o !== '' && o !== origine))];
}

/**
 * Paquet de synchronisation des changements en attente, à importer sur le poste : la dernière
 * version de chaque fiche modifiée, et une suppression par fiche supprimée.
 */
export function paquetDeLaFile(file: readonly MutationWifi[], maintenant: Date, auteur: string): { nomFichier: string; texte: string } {
  const tables: Record<string, Record<string, unknown>[]> = {};
  const tombstones: Record<string, unknown>[] = [];
  const derniers = new Map<string, MutationWifi>();
  for (const m of file) derniers.set(`${m.table}\u0000${m.type === 'upsert' ? String(m.record?.id ?? '') : (m.id ?? '')}`, m);
  for (const m of derniers.values()) {
    if (m.type === 'upsert' && m.record) (tables[m.table] ??= []).push({ ...m.record });
    else if (m.type === 'delete' && m.id) tombstones.push({ table: m.table, id: m.id, deleted_at: m.cree_le || maintenant.toISOString(), deleted_by: auteur });
  }
  const paquet = { version_format: 1, appareil_emetteur: 'appareil collaborateur', genere_le: maintenant.toISOString(), tables, tombstones };
  return { nomFichier: `sync-ztr-${maintenant.getTime()}.json`, texte: JSON.stringify(paquet, null, 2) };
}
