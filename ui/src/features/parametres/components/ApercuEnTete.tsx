// Aperçu de l'en-tête des documents A4 tel que la structure courante l'imprime : nom, lignes
// sous le nom (NIU et RCCM compris) et mentions de droite.
import type { Structure } from '@/shared/comptes/compte';
import { structureDocument } from '@/shared/documents/structure-document';

export function ApercuEnTete({ structure }: { structure: Structure }) {
  const doc = structureDocument(structure);
  const mentions = doc.mentionsDroite.split('\n').filter((l) => l.trim() !== '');
  return (
    <div className="apercu-entete" data-testid="apercu-entete-structure" aria-label="Aperçu de l'en-tête des documents A4">
      <div className="apercu-entete__gauche">
        <strong>{doc.nomOrganisme}</strong>
        {doc.niveaux
          .filter((l) => l.trim() !== '')
          .map((l, i) => (
            <span key={i}>{l}</span>
          ))}
      </div>
      <div className="apercu-entete__droite">
        {mentions.map((l, i) => (
          <span key={i}>{l}</span>
        ))}
      </div>
    </div>
  );
}
