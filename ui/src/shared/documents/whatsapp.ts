// Partage WhatsApp : récapitulatif d'une fiche en texte, et adresse de discussion publique
// de WhatsApp (https://wa.me/<chiffres>?text=…), ouverte par l'ouvreur de liens de l'hôte.
// Sans numéro, c'est la discussion de l'assistance de l'éditeur qui s'ouvre.
import type { Structure } from '@/shared/comptes/compte';
import type { Fiche } from '@/shared/donnees/fiche';
import { EDITEUR } from '@/shared/editeur/editeur';
import { deviseOuDefaut, estColonneMontant, formaterMontant } from '@/shared/modules/montant';
import { texteStocke } from '@/shared/modules/texte-valeur';
import type { ConfigModule } from '@/shared/modules/types';

export const PREFIXE_WHATSAPP = 'https://wa.me/';

export const MESSAGE_WHATSAPP_ENVOYE = "WhatsApp s'est ouvert avec votre message : appuyez sur Envoyer dans WhatsApp.";

/**
 * « *<organisme> — <objet>* », puis « - <libellé> : <valeur> » pour chaque champ rempli, dans
 * l'ordre des champs : montant au format monétaire, sinon la valeur telle quelle (non rognée).
 */
export function resumeWhatsApp(module: ConfigModule, fiche: Fiche, structure: Pick<Structure, 'nomOrganisme' | 'devise'>): string {
  const devise = deviseOuDefaut(structure.devise);
  const lignes = [`*${texteStocke(structure.nomOrganisme)} — ${module.objetCentral}*`];
  for (const champ of module.champs) {
    const v = Object.hasOwn(fiche, champ.cle) ? fiche[champ.cle] : undefined;
    const t = texteStocke(v);
    if (t.trim() === '') continue;
    lignes.push(`- ${champ.libelle} : ${estColonneMontant(champ) ? formaterMontant(v, devise) : t}`);
  }
  return lignes.join('\n');
}

/** Chiffres seuls du numéro ; ceux de l'assistance quand il n'en reste aucun. */
export function chiffresDestinataire(numero?: string | null): string {
  const chiffres = (numero ?? '').replace(/\D/g, '');
  return chiffres !== '' ? chiffres : EDITEUR.assistanceWhatsApp.replace(/\D/g, '');
}

export function adresseWhatsApp(message: string, numero?: string | null): string {
  return `${PREFIXE_WHATSAPP}${chiffresDestinataire(numero)}?text=${encodeURIComponent(message)}`;
}

/**
 * Ouvre la discussion ; rend toujours le message de réussite (un lien qui ne s'ouvre pas n'a
 * pas d'autre message). `ouvrir` est l'ouvreur de liens (commande ouvrir_url_externe, sinon
 * une nouvelle fenêtre sans lien vers la page).
 */
export async function ouvrirWhatsApp(
  ouvrir: (url: string) => Promise<unknown>,
  message: string,
  numero?: string | null,
): Promise<string> {
  try {
    await ouvrir(adresseWhatsApp(message, numero));
  } catch {
    // Voir plus haut : pas de message d'échec.
  }
  return MESSAGE_WHATSAPP_ENVOYE;
}
