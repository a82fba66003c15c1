// Chemin affiché par le programme, vu du poste qui lance les parcours : sous Wine, le programme
// écrit sous le lecteur Z: du préfixe (la racine du système) et affiche un chemin Windows.
export function cheminLinux(affiche: string): string {
  const windows = /^[Zz]:(\\.*)$/.exec(affiche);
  return windows ? (windows[1] as string).replaceAll('\\', '/') : affiche;
}
