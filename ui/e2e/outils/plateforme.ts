// Le programme essayé tourne-t-il sous Wine (lanceur scripts/windows/korvan-wine.sh) ?
export const programmeSousWine = /korvan-wine\.sh$/.test(process.env.KORVAN_EXE ?? '');

// Sous Wine, les écritures en masse du programme prennent environ trois fois leur durée sous
// Linux (mesuré : 50 lots de 1 000 fiches en ~120 s contre ~40 s, même machine) : la mise en
// place des parcours qui en font attend d'autant plus. Borne de l'attente, jamais une mesure.
export const delaiAttente = (ms: number): number => (programmeSousWine ? 3 * ms : ms);
