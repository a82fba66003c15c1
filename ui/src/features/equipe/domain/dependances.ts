// Ce qui sort de la page pour l'écran Équipe : presse-papiers, liens, origine, heure locale.
// Remplacé dans les essais.
import { ecrirePressePapiersNavigateur, type EcrirePressePapiers } from '@/features/equipe/domain/copie';
import { horlogeSysteme, type HorlogeLocale } from '@/features/equipe/domain/message-invitation';
import { ouvrirUrlExterne } from '@/shared/fichiers/fichiers-page';

export interface DependancesEquipe {
  ecrirePressePapiers: EcrirePressePapiers;
  ouvrirLien(url: string): Promise<unknown>;
  // Origine de la page (« korvan://app » ou « null » dans la fenêtre, http en mode serve).
  originePage(): string | null;
  horloge: HorlogeLocale;
}

export const DEPENDANCES_PAGE: DependancesEquipe = {
  ecrirePressePapiers: ecrirePressePapiersNavigateur,
  ouvrirLien: ouvrirUrlExterne,
  originePage: () => (typeof window === 'undefined' ? null : window.location.origin),
  horloge: horlogeSysteme,
};
