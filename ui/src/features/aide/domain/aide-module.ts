// Ce que la page d'aide d'un module tire de sa définition.
import type { ConfigModule } from '@/shared/modules/types';

// Libellés des champs obligatoires ; s'il n'y en a aucun, ceux des quatre premiers champs.
export function champsAReseigner(module: ConfigModule): string {
  const obligatoires = module.champs.filter((c) => c.obligatoire);
  const retenus = obligatoires.length > 0 ? obligatoires : module.champs.slice(0, 4);
  return retenus.map((c) => c.libelle).join(', ');
}

export function documentAssocie(module: ConfigModule): string {
  return module.documents[0]?.nom ?? 'Document A4';
}

export function libelleOnglet(module: ConfigModule): string {
  return module.nomCourt || module.nom;
}
