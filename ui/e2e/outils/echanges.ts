// Preuve qu'une boucle périodique de la page a tourné sans rien ramener : on compte ses
// échanges observés (requête partie après l'appel, réponse reçue en entier), jamais une durée.
import type { Page } from 'playwright-core';

export async function attendreEchanges(page: Page, chemin: string, nombre: number, delaiMs = 20_000): Promise<void> {
  for (let i = 0; i < nombre; i++) {
    const requete = await page.waitForRequest((r) => new URL(r.url()).pathname === chemin, { timeout: delaiMs });
    const reponse = await requete.response();
    await reponse?.finished();
  }
}

// Chemin d'une commande du pont en mode --serve.
export const cheminCommande = (nom: string): string => `/__korvan/commande/${encodeURIComponent(nom)}`;
