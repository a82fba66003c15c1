// Ouverture d'une adresse externe (partage WhatsApp, site du fabricant) : par le système via
// la commande ouvrir_url_externe, sinon (pont absent ou adresse refusée) dans un nouveau
// contexte de navigation, sans lien vers cette page.
import type { Pont } from '@/shared/pont/pont';

export type OuvrirFenetre = (url: string, cible: string, options: string) => unknown;

export interface DependancesLien {
  pont: Pont;
  ouvrirFenetre: OuvrirFenetre;
}

export type VoieOuverture = 'systeme' | 'navigateur';

export async function ouvrirLienExterne(deps: DependancesLien, url: string): Promise<VoieOuverture> {
  if (deps.pont.present()) {
    const reponse = await deps.pont.appeler('ouvrir_url_externe', { url });
    if (reponse.ok) return 'systeme';
  }
  deps.ouvrirFenetre(url, '_blank', 'noopener,noreferrer');
  return 'navigateur';
}
