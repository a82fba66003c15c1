// Présence de la fenêtre de l'application : la page tient en permanence une requête
// « présence » que le cœur garde quelques secondes puis rend ; la suivante part aussitôt.
// Rythmée par les réponses et non par une minuterie (qu'un navigateur ralentit dans une
// fenêtre réduite), elle dit au cœur qu'une fenêtre est ouverte ; quand plus aucune ne l'est
// depuis un court délai, le programme s'arrête proprement.
export interface OptionsPresence {
  fetch: typeof fetch;
  jeton: string;
  // Pause après un échec du réseau (cœur en train de s'arrêter, veille du poste).
  attendre?: (ms: number) => Promise<void>;
  pauseMs?: number;
}

const pauseParDefaut = (ms: number) => new Promise<void>((resoudre) => setTimeout(resoudre, ms));

// Finit quand le cœur dit qu'il n'y a plus de présence à tenir (arrêt, refus) ; ne lève jamais.
export async function tenirPresence(options: OptionsPresence): Promise<void> {
  const attendre = options.attendre ?? pauseParDefaut;
  const pauseMs = options.pauseMs ?? 1000;
  for (;;) {
    let reponse: Response;
    try {
      reponse = await options.fetch('/__korvan/presence', {
        method: 'POST',
        headers: { 'X-Korvan-Jeton': options.jeton },
        cache: 'no-store',
        credentials: 'same-origin',
      });
    } catch {
      await attendre(pauseMs);
      continue;
    }
    if (reponse.status === 403 || reponse.status === 404) return;
    let suite = false;
    try {
      const corps = (await reponse.json()) as { ok?: unknown; resultat?: { suite?: unknown } };
      suite = corps.ok === true && corps.resultat?.suite === true;
      if (corps.ok === true && !suite) return;
    } catch {
      suite = false;
    }
    if (!reponse.ok || !suite) await attendre(pauseMs);
  }
}
