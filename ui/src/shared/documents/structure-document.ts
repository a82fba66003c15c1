// Partie de la `Structure` que porte une demande de document. Une image n'y entre que si son
// drapeau l'active : le rendu serait le même, et une demande voyage sur le réseau local.
import type { Structure } from '@/shared/comptes/compte';
import type { StructureDocument } from '@/shared/documents/demande-document';
import { lignesIdentifiantsLegaux } from '@/shared/documents/identifiants-legaux';

const texte = (v: unknown): string => (typeof v === 'string' ? v : '');

export function structureDocument(s: Structure): StructureDocument {
  const doc: StructureDocument = {
    nomOrganisme: texte(s.nomOrganisme),
    // NIU et RCCM suivent les lignes sous le nom : le moteur de rendu les imprime comme elles.
    niveaux: [...(Array.isArray(s.niveaux) ? s.niveaux.filter((n): n is string => typeof n === 'string') : []), ...lignesIdentifiantsLegaux(s)],
    mentionsDroite: texte(s.mentionsDroite),
    afficherLogo: s.afficherLogo === true,
    villeSignature: texte(s.villeSignature),
    signataireTitre: texte(s.signataireTitre),
    signataireNom: texte(s.signataireNom),
    signataireFonction: texte(s.signataireFonction),
    apposerSignature: s.apposerSignature === true,
    apposerCachet: s.apposerCachet === true,
  };
  if (doc.afficherLogo && texte(s.logoDataUrl) !== '') doc.logoDataUrl = texte(s.logoDataUrl);
  if (doc.apposerSignature && texte(s.signatureDataUrl) !== '') doc.signatureDataUrl = texte(s.signatureDataUrl);
  if (doc.apposerCachet && texte(s.cachetDataUrl) !== '') doc.cachetDataUrl = texte(s.cachetDataUrl);
  return doc;
}
