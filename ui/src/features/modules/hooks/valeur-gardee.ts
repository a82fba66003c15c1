// Valeur calculée d'une fiche gardée sur la fiche elle-même, sous un symbole non énumérable : ni
// Object.values, ni JSON, ni une copie {...fiche} ne la voient. Lire une propriété coûte bien moins
// qu'une recherche dans une WeakMap, ce qui compte à 50 000 fiches par frappe. Une fiche gelée
// (ou qui refuse la propriété) garde sa valeur dans une WeakMap. Les fiches ne changent jamais
// en place (une écriture en fait une nouvelle) : la valeur vaut tant que la fiche vit.

export interface ValeurGardee<V> {
  lire(fiche: object): V | undefined;
  garder(fiche: object, valeur: V): void;
}

export function valeurGardee<V>(nom: string): ValeurGardee<V> {
  const cle = Symbol(nom);
  const secours = new WeakMap<object, V>();
  return {
    lire(fiche) {
      const v = (fiche as Record<symbol, V | undefined>)[cle];
      return v !== undefined ? v : secours.get(fiche);
    },
    garder(fiche, valeur) {
      if (Object.isExtensible(fiche)) {
        try {
          Object.defineProperty(fiche, cle, { value: valeur, enumerable: false, writable: true, configurable: true });
          return;
        } catch {
          // Objet qui refuse la propriété (mandataire) : la WeakMap.
        }
      }
      secours.set(fiche, valeur);
    },
  };
}
