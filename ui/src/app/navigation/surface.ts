// Ce que la fenêtre montre, réévalué à chaque changement d'état ; la première règle l'emporte.
export type Surface = 'chargement' | 'echec' | 'rejoindre' | 'creation' | 'deverrouillage' | 'coquille';

export interface EtatSurface {
  pret: boolean;
  // Le démarrage n'a pas pu joindre le cœur (poste sans pont, réponse illisible).
  echecDemarrage: boolean;
  secondaire: boolean;
  compteCourant: boolean;
  verrouille: boolean;
}

export function choisirSurface(e: EtatSurface): Surface {
  if (!e.pret) return 'chargement';
  if (e.echecDemarrage) return 'echec';
  if (e.secondaire && !e.compteCourant) return 'rejoindre';
  if (!e.compteCourant) return 'creation';
  if (e.verrouille && !e.secondaire) return 'deverrouillage';
  return 'coquille';
}
