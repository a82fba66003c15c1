// Badge coloré d'un statut (liste, tableau téléphone, fiche).
import { couleurStatut } from '@/features/modules/domain/statuts';

export function BadgeStatut({ statut }: { statut: string }) {
  const { classe, couleur } = couleurStatut(statut);
  return (
    <span className={`badge-statut badge-statut--${classe}`} style={{ backgroundColor: couleur }}>
      {statut}
    </span>
  );
}
