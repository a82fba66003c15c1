// Réglage commun des essais : les attentes de Testing Library (findBy…, waitFor) se terminent
// dès que la condition vaut ; leur borne ne sert qu'à déclarer l'échec. La borne par défaut
// (une seconde) fait échouer sur une machine chargée des essais justes : elle est portée à dix.
// Seuls les essais avec un DOM chargent Testing Library.
if (typeof document !== 'undefined') {
  const { configure } = await import('@testing-library/dom');
  configure({ asyncUtilTimeout: 10_000 });
}

export {};
