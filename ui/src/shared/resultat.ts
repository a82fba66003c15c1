// Le seul type de résultat que voient les écrans et la source de données : une valeur, ou le
// message français à montrer tel quel (celui du cœur quand il en donne un). Jamais d'exception
// ni de message absent : un écran n'a pas à inventer son propre texte d'échec.
//
// Un échec peut dire sa cause quand l'écran doit en faire quelque chose : « conflit » (une autre
// version existe, à arbitrer), « horsLigne » (le poste est injoignable ; une écriture est alors
// mise en attente), « revoque » (la session a été fermée par le poste), « ecriture » (le
// fichier a été produit, chiffré ou rendu, mais son écriture a échoué : disque plein, droit).
export type CauseEchec = 'conflit' | 'horsLigne' | 'revoque' | 'ecriture';
export type Reussite<T> = { ok: true; valeur: T };
export type Echec = { ok: false; message: string; cause?: CauseEchec };
export type Resultat<T> = Reussite<T> | Echec;

export function reussi<T>(valeur: T): Reussite<T> {
  return { ok: true, valeur };
}

export function echoue(message: string, cause?: CauseEchec): Echec {
  return cause === undefined ? { ok: false, message } : { ok: false, message, cause };
}
