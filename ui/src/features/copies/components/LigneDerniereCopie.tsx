// Ligne de l'accueil du poste : « Dernière copie vérifiée : <date> (<dossier>) », dans la
// couleur d'alerte quand la dernière réussite a plus de deux jours ou que la dernière
// tentative a échoué (avec sa raison).
import type { SourceDonnees } from '@/shared/donnees/source-donnees';
import { ligneDerniereCopie } from '@/features/copies/domain/ligne-copie';
import { useEtatCopies } from '@/features/copies/hooks/useEtatCopies';
import '@/features/copies/components/copies.css';

export function LigneDerniereCopie({ source }: { source: SourceDonnees }) {
  const { etat } = useEtatCopies(source);
  if (!etat) return null;
  const ligne = ligneDerniereCopie(etat);
  return (
    <p
      className={ligne.alerte ? 'ligne-copie ligne-copie--alerte' : 'ligne-copie'}
      data-testid="ligne-derniere-copie"
      role={ligne.alerte ? 'alert' : 'status'}
    >
      {ligne.texte}
    </p>
  );
}
