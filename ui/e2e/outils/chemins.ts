import { programmeSousWine } from '@e2e/outils/plateforme';

// Chemin affiché par le programme, vu du poste qui lance les parcours : sous Wine, le programme
// écrit sous le lecteur Z: du préfixe (la racine du système) et affiche un chemin Windows.
export function cheminLinux(affiche: string): string {
  const windows = /^[Zz]:(\\.*)$/.exec(affiche);
  return windows ? (windows[1] as string).replaceAll('\\', '/') : affiche;
}

// Chemin saisi dans un écran du programme : sous Wine (lanceur korvan-wine.sh), sa forme
// Windows, seule complète pour le programme ; ailleurs, tel quel.
export function cheminPourLeProgramme(linux: string): string {
  return programmeSousWine ? `Z:${linux.replaceAll('/', '\\')}` : linux;
}
