// Suppression de fiches : refusée d'emblée sans le droit, confirmée par un dialogue, puis les
// fiches quittent la liste sans la relire.
import type { DroitsRole } from '@/shared/comptes/droits';
import { supprimerFiches, type ContexteEcriture } from '@/features/modules/api/ecriture-fiches';

export const MESSAGE_SUPPRESSION_REFUSEE = "Votre rôle ne permet pas la suppression d'enregistrements.";

export interface DependancesSuppression {
  droits: DroitsRole;
  contexteEcriture: () => ContexteEcriture;
  annoncer: (message: string) => void;
  // Ouvre le dialogue de confirmation, ou le ferme (null).
  demanderConfirmation: (demande: { ids: readonly string[]; libelle: string } | null) => void;
  surSupprimees: (ids: readonly string[]) => void;
}

export function useSuppressionFiches(d: DependancesSuppression) {
  return {
    demander(ids: readonly string[], libelle: string) {
      if (!d.droits.peutSupprimer) {
        d.annoncer(MESSAGE_SUPPRESSION_REFUSEE);
        return;
      }
      d.demanderConfirmation({ ids, libelle });
    },
    async confirmer(ids: readonly string[]) {
      const r = await supprimerFiches(d.contexteEcriture(), ids);
      d.demanderConfirmation(null);
      if (!r.ok) {
        d.annoncer(r.message);
        return;
      }
      d.surSupprimees(ids);
      d.annoncer(`${ids.length} élément(s) supprimé(s) définitivement.`);
    },
  };
}
