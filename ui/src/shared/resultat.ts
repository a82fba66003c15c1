// Le seul type de résultat que voient les écrans et la source de données : une valeur, ou le
// message français à montrer tel quel (celui du cœur quand il en donne un). Jamais d'exception
// ni de message absent : un écran n'a pas à inventer son propre texte d'échec.
export type Reussite<T> = { ok: true; valeur: T };
export type Echec = { ok: false; message: string };
export type Resultat<T> = Reussite<T> | Echec;

export function reussi<T>(valeur: T): Reussite<T> {
  return { ok: true, valeur };
}

export function echoue(message: string): Echec {
  return { ok: false, message };
}
