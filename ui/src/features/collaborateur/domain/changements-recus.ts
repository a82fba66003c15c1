// Rafraîchissement « depuis » la révision tenue : le poste ne renvoie que les fiches changées et
// les identifiants retirés ; on les pose sur les tables du dernier instantané reçu, dans l'ordre
// du miroir du poste (une fiche nouvelle va à la fin, une fiche connue garde sa place).
// Fonctions pures.

type Objet = Record<string, unknown>;

const estObjet = (v: unknown): v is Objet => typeof v === 'object' && v !== null && !Array.isArray(v);
const idDe = (f: unknown): string => (estObjet(f) && typeof f.id === 'string' ? f.id : '');

/** Tables reçues mises à jour par les `fiches` et `supprimees` d'une réponse ; `recues` n'est pas modifié. */
export function appliquerChangementsRecus(recues: unknown, fiches: unknown, supprimees: unknown): Objet {
  const tables: Objet = estObjet(recues) ? { ...recues } : {};
  if (estObjet(supprimees)) {
    for (const [table, ids] of Object.entries(supprimees)) {
      if (!Array.isArray(ids) || !Array.isArray(tables[table])) continue;
      const retirer = new Set(ids.filter((i): i is string => typeof i === 'string'));
      tables[table] = (tables[table] as unknown[]).filter((f) => !retirer.has(idDe(f)));
    }
  }
  if (estObjet(fiches)) {
    for (const [table, liste] of Object.entries(fiches)) {
      if (!Array.isArray(liste)) continue;
      const courantes = Array.isArray(tables[table]) ? [...(tables[table] as unknown[])] : [];
      const positions = new Map<string, number>();
      courantes.forEach((f, i) => {
        const id = idDe(f);
        if (id !== '' && !positions.has(id)) positions.set(id, i);
      });
      for (const f of liste) {
        const id = idDe(f);
        if (id === '') continue;
        const p = positions.get(id);
        if (p === undefined) {
          positions.set(id, courantes.length);
          courantes.push(f);
        } else {
          courantes[p] = f;
        }
      }
      tables[table] = courantes;
    }
  }
  return tables;
}
