// Début des liens d'invitation. Dans la fenêtre, la page est chargée depuis korvan://app, qu'aucun
// téléphone ne peut ouvrir : on prend l'adresse du serveur du réseau local quand il tourne ; sinon
// l'origine de la page quand elle est servie en http(s) (mode serve) ; sinon l'adresse que le
// serveur annoncerait (interfaces de la machine), à défaut la dernière qu'il a connue, sur son
// port par défaut.
import type { EtatServeurWifi } from '@/shared/donnees/formes';

export const PORT_WIFI_DEFAUT = 47820;

const sansBarresFinales = (adresse: string) => adresse.replace(/\/+$/, '');
const estHttp = (adresse: string) => /^https?:\/\/[^\s/]+/i.test(adresse);

const estIpv4 = (ip: string) => /^\d{1,3}(\.\d{1,3}){3}$/.test(ip);

export function adresseBaseLiens(
  etat: Pick<EtatServeurWifi, 'actif' | 'url_base' | 'ip'> | null,
  originePage: string | null,
  ipDecouverte: string | null = null,
): string {
  if (etat?.actif && estHttp(etat.url_base)) return sansBarresFinales(etat.url_base);
  if (originePage !== null && estHttp(originePage)) return sansBarresFinales(originePage);
  const ip = ipDecouverte !== null && estIpv4(ipDecouverte) ? ipDecouverte : etat && estIpv4(etat.ip) ? etat.ip : '127.0.0.1';
  return `http://${ip}:${PORT_WIFI_DEFAUT}`;
}
