// Raccordement des documents de l'écran de module à la page réelle : commandes de l'hôte par
// le pont courant, impression par un cadre de la page, liens par l'ouvreur de liens.
import { dependancesDocuments } from '@/shared/documents/documents-pont';
import { imprimerDocumentPage } from '@/shared/documents/impression/imprimer-document';
import type { DemandeEnregistrement, ResultatEnregistrement } from '@/shared/fichiers/enregistrer-fichier';
import { ouvrirUrlExterne } from '@/shared/fichiers/fichiers-page';
import { pontCourant } from '@/shared/pont/pont-navigateur';
import type { DependancesDocumentsEcran } from '@/features/modules/hooks/useDocumentsModule';

export type { DependancesDocumentsEcran } from '@/features/modules/hooks/useDocumentsModule';

export function dependancesDocumentsPage(
  enregistrer: (demande: DemandeEnregistrement) => Promise<ResultatEnregistrement>,
): DependancesDocumentsEcran {
  return {
    exportPdf: () => dependancesDocuments(pontCourant(), enregistrer),
    imprimer: imprimerDocumentPage,
    ouvrirLien: ouvrirUrlExterne,
  };
}
