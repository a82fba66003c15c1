// Réponse de la commande infos_application : l'identité que le cœur annonce.
export interface InfosApplication {
  nom: string;
  version: string;
  identifiant: string;
}

// Vérifie la forme de la réponse ; null quand elle ne porte pas les trois textes attendus.
export function lireInfosApplication(valeur: unknown): InfosApplication | null {
  if (!valeur || typeof valeur !== 'object' || Array.isArray(valeur)) return null;
  const { nom, version, identifiant } = valeur as Record<string, unknown>;
  if (typeof nom !== 'string' || nom.trim() === '') return null;
  if (typeof version !== 'string' || version.trim() === '') return null;
  if (typeof identifiant !== 'string' || identifiant.trim() === '') return null;
  return { nom, version, identifiant };
}
