// Contrôleur de verrouillage automatique, sans minuterie ni DOM : l'instant « maintenant » est
// toujours passé par l'appelant, ce qui permet d'en éprouver chaque règle sans attendre.
export const LIMITE_INACTIVITE_POSTE_MS = 900_000;
export const LIMITE_INACTIVITE_APPAREIL_MS = 300_000;
export const INTERVALLE_VERIFICATION_MS = 15_000;

export type CauseVerrou = 'inactivite' | 'arriere_plan';

export interface HorlogesVerrou {
  derniereActivite: number;
  cacheDepuis: number | null;
}

// Démarrage du contrôleur (création du Propriétaire, déverrouillage, connexion) : l'horloge
// d'inactivité repart de zéro.
export function horlogesAuDemarrage(maintenant: number): HorlogesVerrou {
  return { derniereActivite: maintenant, cacheDepuis: null };
}

// Un appui du pointeur ou une touche : seule activité reconnue.
export function noterActivite(h: HorlogesVerrou, maintenant: number): HorlogesVerrou {
  return { ...h, derniereActivite: maintenant };
}

export function verifierInactivite(h: HorlogesVerrou, maintenant: number, limiteMs: number): CauseVerrou | null {
  return maintenant - h.derniereActivite >= limiteMs ? 'inactivite' : null;
}

export function fenetreMasquee(h: HorlogesVerrou, maintenant: number): HorlogesVerrou {
  return { ...h, cacheDepuis: maintenant };
}

export function fenetreVisible(
  h: HorlogesVerrou,
  maintenant: number,
  limiteMs: number,
): { horloges: HorlogesVerrou; cause: CauseVerrou | null } {
  if (h.cacheDepuis !== null && maintenant - h.cacheDepuis >= limiteMs) return { horloges: h, cause: 'arriere_plan' };
  return { horloges: { ...h, cacheDepuis: null }, cause: null };
}

export const RAISON_VERROU = {
  inactivite: "Verrouillage automatique après 15 minutes d'inactivité.",
  arriere_plan: 'Verrouillage automatique après 15 minutes en arrière-plan.',
  manuel: 'Session verrouillée manuellement.',
} as const;
