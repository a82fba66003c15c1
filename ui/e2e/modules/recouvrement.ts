// Valeurs d'un tableau de liste cachées au repos (défilement de côté à zéro) : une colonne collée
// au bord droit (« Ouvrir », « ⋮ ») passe par-dessus celles qui défilent sous elle ; aucune
// valeur ne doit se trouver sous elle, ni hors de la partie visible du tableau. Mesuré sur les
// rangées dessinées, en-tête et ligne des totaux comprises.
import type { Page } from 'playwright-core';

export function valeursRecouvertes(page: Page, idModule: string): Promise<string[]> {
  return page.evaluate((id) => {
    const table = document.querySelector<HTMLElement>(`[data-testid="liste-${id}"]`);
    if (!table) return ['tableau absent'];
    const defilement = table.parentElement as HTMLElement;
    defilement.scrollLeft = 0;
    const bord = defilement.getBoundingClientRect();
    const fautes: string[] = [];
    for (const rangee of Array.from(table.querySelectorAll<HTMLElement>('[role="row"]'))) {
      const cases = Array.from(rangee.children) as HTMLElement[];
      const collees = cases.filter((c) => getComputedStyle(c).position === 'sticky');
      const limite = Math.min(bord.right, ...collees.map((c) => c.getBoundingClientRect().left));
      for (const c of cases) {
        if (collees.includes(c)) continue;
        const plage = document.createRange();
        plage.selectNodeContents(c);
        const cachee = Array.from(plage.getClientRects()).find((r) => r.width > 0 && (r.right > limite + 1 || r.left < bord.left - 1));
        if (cachee)
          fautes.push(`valeur cachée (${Math.round(cachee.left)}–${Math.round(cachee.right)}, visible jusqu'à ${Math.round(limite)}) : ${(c.textContent ?? '').trim().slice(0, 40)}`);
      }
    }
    return fautes;
  }, idModule);
}
