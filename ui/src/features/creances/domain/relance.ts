// Relance d'un client sur WhatsApp : son numéro retrouvé dans le répertoire (module des contacts),
// vérifié et mis à la forme internationale, et le message courtois.
import type { Fiche } from '@/shared/donnees/fiche';
import { sansAccents } from '@/shared/modules/alertes-fiches';
import { formaterMontant } from '@/shared/modules/montant';
import { texteStocke } from '@/shared/modules/texte-valeur';

export const MESSAGE_NUMERO_MANQUANT =
  'Numéro manquant : ajoutez ce client avec son téléphone dans « Apprentis & Clients » (même nom que sur la commande).';

export function messageNumeroMalForme(brut: string): string {
  return `Numéro mal formé (${brut.trim()}) : écrivez-le en chiffres, par exemple +242 06 123 45 67.`;
}

/** Nom sans ses parenthèses (quartier, précision), sans accents ni casse : « Mme Okemba (Bacongo) » → « mme okemba ». */
export function nomDeBase(nom: unknown): string {
  return sansAccents(texteStocke(nom).replace(/\([^)]*\)/g, ' ')).replace(/\s+/g, ' ').trim();
}

/** Le premier téléphone non vide de chaque nom du répertoire. */
export function indexTelephones(contacts: readonly Fiche[]): Map<string, string> {
  const index = new Map<string, string>();
  for (const c of contacts) {
    if (c.est_formation === true) continue;
    const nom = nomDeBase(c.nom_complet);
    const tel = texteStocke(c.telephone).trim();
    if (nom !== '' && tel !== '' && !index.has(nom)) index.set(nom, tel);
  }
  return index;
}

export type NumeroWhatsApp = { ok: true; chiffres: string } | { ok: false; message: string };

/**
 * Chiffres de l'adresse wa.me : « +242 06 123 45 67 » ou « 00242… » tels quels ; un numéro
 * local (sans indicatif) reçoit celui du pays de l'atelier. Espaces, points, tirets et
 * parenthèses sont admis ; toute autre marque, ou moins de 8 et plus de 15 chiffres au total
 * (plan international), rendent le numéro mal formé.
 */
export function numeroWhatsApp(brut: string | undefined, indicatif: string): NumeroWhatsApp {
  const texte = (brut ?? '').trim();
  if (texte === '') return { ok: false, message: MESSAGE_NUMERO_MANQUANT };
  const compact = texte.replace(/[\s.\-()/]/g, '');
  let chiffres: string;
  if (/^\+\d+$/.test(compact)) chiffres = compact.slice(1);
  else if (/^00\d+$/.test(compact)) chiffres = compact.slice(2);
  else if (/^\d+$/.test(compact)) chiffres = indicatif.replace(/\D/g, '') + compact;
  else return { ok: false, message: messageNumeroMalForme(texte) };
  if (chiffres.length < 8 || chiffres.length > 15) return { ok: false, message: messageNumeroMalForme(texte) };
  return { ok: true, chiffres };
}

export interface SujetRelance {
  organisme: string;
  client: string;
  numeroCommande: string;
  reste: number;
  devise: string;
}

/** Message de relance : l'organisme, la commande et le montant dû au format de l'application. */
export function messageRelance(s: SujetRelance): string {
  const client = texteStocke(s.client).replace(/\s*\([^)]*\)/g, '').trim();
  const salut = client === '' ? 'Bonjour,' : `Bonjour ${client},`;
  const organisme = s.organisme.trim() === '' ? 'votre menuisier' : s.organisme.trim();
  return (
    `${salut} ici ${organisme}. Sauf erreur de notre part, il reste ${formaterMontant(s.reste, s.devise)} ` +
    `à régler sur votre commande ${s.numeroCommande}. Merci de nous dire quand vous pourrez passer. ` +
    `Si le règlement est déjà fait, veuillez ignorer ce message. Cordialement.`
  );
}
