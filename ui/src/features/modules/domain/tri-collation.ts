// Tri rapide et exact par collation française de grandes listes de textes. Comparer 50 000
// textes par Intl.Collator coûte ~250 ms ; on trie d'abord par une clé simple (lettres sans
// accents ni casse, chiffres, ponctuation et blancs avant les chiffres) qui suit presque
// toujours la collation, puis un passage d'insertion avec le vrai comparateur remet chaque
// écart à sa place. Le résultat est donc celui de la collation, quelle que soit la clé ; si la
// clé s'écarte trop (écritures hors de l'alphabet latin), le tri complet par la collation prend
// le relais.

const COLLATION = new Intl.Collator('fr');

export function comparerCollation(a: string, b: string): number {
  return COLLATION.compare(a, b);
}

// Caractère ASCII → code de la clé : ponctuation et blancs d'abord (dans l'ordre des codes),
// puis les chiffres, puis les lettres sans casse.
const TABLE_ASCII: number[] = (() => {
  const t: number[] = [];
  let rangPonctuation = 1;
  for (let c = 0; c < 128; c++) {
    if (c >= 0x30 && c <= 0x39) t.push(0x40 + c - 0x30);
    else if (c >= 0x61 && c <= 0x7a) t.push(c);
    else if (c >= 0x41 && c <= 0x5a) t.push(c + 0x20);
    else t.push(rangPonctuation++);
  }
  return t;
})();
const ASCII = /^[\x00-\x7f]*$/;
// Tampon des clés : trois niveaux de la longueur du texte et deux séparateurs.
let tampon = new Uint16Array(256);

/**
 * Clé approchée d'un texte, en trois niveaux comme la collation : lettres sans accents ni casse
 * (ponctuation et blancs avant les chiffres, chiffres avant les lettres), puis les accents de
 * chaque lettre, puis sa casse (minuscule d'abord). Des textes d'ordre différent par collation
 * ont presque toujours des clés dans le même ordre.
 */
export function cleCollation(texte: string): string {
  const ascii = ASCII.test(texte);
  const base = ascii ? texte : texte.normalize('NFD');
  if (tampon.length < 3 * base.length + 2) tampon = new Uint16Array(3 * base.length + 2);
  // Premier passage : les lettres (niveau 1) ; les accents et la casse suivent, par lettre.
  const lettres: number[] = [];
  const accents: number[] = [];
  const casses: number[] = [];
  for (let i = 0; i < base.length; i++) {
    const c = base.charCodeAt(i);
    if (!ascii && c >= 0x300 && c <= 0x36f) {
      // Accent de la lettre qui précède, à la place de la marque « sans accent ».
      if (accents.length > 0) accents[accents.length - 1] = c;
      continue;
    }
    let minuscule = c;
    if (c < 128) minuscule = TABLE_ASCII[c] as number;
    else {
      const bas = (base[i] as string).toLowerCase();
      minuscule = bas.length === 1 ? bas.charCodeAt(0) : c;
    }
    lettres.push(minuscule);
    accents.push(1);
    casses.push((c >= 65 && c <= 90) || (c >= 128 && (base[i] as string) !== (base[i] as string).toLowerCase()) ? 2 : 1);
  }
  let k = 0;
  for (const l of lettres) tampon[k++] = l;
  tampon[k++] = 0;
  if (!ascii) for (const a of accents) tampon[k++] = a;
  tampon[k++] = 0;
  for (const c of casses) tampon[k++] = c;
  return String.fromCharCode.apply(null, tampon.subarray(0, k) as unknown as number[]);
}

/**
 * Ordre décroissant tiré d'un ordre croissant déjà fait et stable (ou l'inverse) : les groupes
 * de valeurs égales pris du dernier au premier, chacun gardant l'ordre reçu ; `egales` compare
 * deux voisins.
 */
export function renverserStable<T>(croissant: readonly T[], egales: (a: T, b: T) => boolean): T[] {
  const n = croissant.length;
  const sortie: T[] = new Array<T>(n);
  let k = 0;
  let fin = n;
  while (fin > 0) {
    let debut = fin - 1;
    while (debut > 0 && egales(croissant[debut - 1] as T, croissant[debut] as T)) debut--;
    for (let i = debut; i < fin; i++) sortie[k++] = croissant[i] as T;
    fin = debut;
  }
  return sortie;
}

/**
 * Rangs 0..n-1 des textes (ordre de sortie), par collation croissante ou décroissante, à
 * égalité dans l'ordre reçu.
 */
export function ordreCollation(textes: readonly string[], signe: 1 | -1): number[] {
  const n = textes.length;
  const cles = textes.map(cleCollation);
  const ordre = Array.from({ length: n }, (_, i) => i);
  ordre.sort((a, b) => {
    const x = cles[a] as string;
    const y = cles[b] as string;
    return x < y ? -signe : x > y ? signe : a - b;
  });
  const exact = (a: number, b: number) => signe * COLLATION.compare(textes[a] as string, textes[b] as string) || a - b;
  // Insertion : chaque élément recule tant qu'il précède son voisin ; borné pour rester linéaire.
  let budget = 4 * n + 64;
  for (let i = 1; i < n; i++) {
    const courant = ordre[i] as number;
    let j = i - 1;
    while (j >= 0 && exact(ordre[j] as number, courant) > 0) {
      ordre[j + 1] = ordre[j] as number;
      j--;
      if (--budget < 0) {
        // L'élément en cours reprend la place libérée : l'ordre reste une permutation.
        ordre[j + 1] = courant;
        return ordre.sort(exact);
      }
    }
    ordre[j + 1] = courant;
  }
  return ordre;
}
