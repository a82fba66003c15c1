// Produit core/commun/table_casse.cpp : la règle de minuscules de l'interface
// (String.prototype.toLowerCase du moteur JavaScript, correspondance de casse Unicode complète)
// rendue en tables compactes pour le cœur C++.
//
//   node outils/generer_minuscules.mjs            écrit le fichier
//   node outils/generer_minuscules.mjs --verifier échoue si le fichier commité diffère
//
// Tout est mesuré sur le moteur lui-même, point de code par point de code : la table suit donc
// la version d'Unicode du Node qui la produit (notée en tête du fichier).
import { fileURLToPath } from 'node:url';
import { arreter, ecrireOuVerifier, hex, lignes, MAX_POINT_DE_CODE as MAX, texteGenere } from './table_generee.mjs';

const OUTIL = 'generer_minuscules';
const SORTIE = fileURLToPath(new URL('../core/commun/table_casse.cpp', import.meta.url));
const SIGMA = 0x3a3;
const estDemiCodet = (c) => c >= 0xd800 && c <= 0xdfff;
const echec = (message) => arreter(OUTIL, message);

// 1. Correspondances hors contexte : un point de code vers un autre (écart constant), ou vers
//    plusieurs (exceptions, comme İ → i̇).
const simples = [];
const multiples = [];
for (let c = 0; c <= MAX; c++) {
  if (estDemiCodet(c) || c === SIGMA) continue;
  const s = String.fromCodePoint(c);
  const bas = s.toLowerCase();
  // Aucune autre dépendance au contexte que le sigma final : on le vérifie entre deux lettres.
  if (`A${s}A`.toLowerCase() !== `a${bas}a`) echec(`${hex(c)} dépend de son contexte`);
  if (bas === s) continue;
  const points = [...bas].map((x) => x.codePointAt(0));
  if (points.length === 1) simples.push([c, points[0] - c]);
  else multiples.push([c, bas]);
}
if (String.fromCodePoint(SIGMA).toLowerCase() !== 'σ') echec('Σ isolé ne donne pas σ');

// Plages : suite de points de code consécutifs (pas 1) ou alternés (pas 2, majuscule/minuscule
// entrelacées comme en latin étendu) qui partagent le même écart.
const plages = [];
for (let k = 0; k < simples.length; ) {
  const [debut, ecart] = simples[k];
  let j = k;
  while (j + 1 < simples.length && simples[j + 1][0] === simples[j][0] + 1 && simples[j + 1][1] === ecart) j++;
  let pas = 1;
  if (j === k) {
    while (j + 1 < simples.length && simples[j + 1][0] === simples[j][0] + 2 && simples[j + 1][1] === ecart) j++;
    if (j > k) pas = 2;
  }
  plages.push([debut, simples[j][0], ecart, pas]);
  k = j + 1;
}

// 2. Classes du sigma final, telles que le moteur les applique : « casse » (une lettre casée
//    qui compte pour le contexte), « ignorable » (sautée en cherchant la lettre voisine).
//    Mesurées des deux côtés ; un désaccord entre les deux côtés arrête la génération.
const estFinal = (t, i) => [...t.toLowerCase()][i] === 'ς';
const classes = [];
for (let c = 0; c <= MAX; c++) {
  if (estDemiCodet(c)) continue;
  const x = String.fromCodePoint(c);
  const avantCasse = estFinal(`${x}Σ`, [...x.toLowerCase()].length);
  const avantVu = estFinal(`Α${x}Σ`, 1 + [...x.toLowerCase()].length);
  const apresCasse = !estFinal(`ΑΣ${x}`, 1);
  const apresVu = !estFinal(`ΑΣ${x}Β`, 1);
  if (avantCasse !== apresCasse || avantVu !== apresVu) echec(`${hex(c)} : classe différente avant et après Σ`);
  const classe = avantCasse ? 'Casse' : avantVu ? 'Ignorable' : null;
  if (!classe) continue;
  const derniere = classes.at(-1);
  if (derniere && derniere[1] === c - 1 && derniere[2] === classe) derniere[1] = c;
  else if (derniere && derniere[2] === classe && derniere[1] + 1 < c && (() => {
    // Une lacune faite seulement de demi-codets ne coupe pas la plage.
    for (let d = derniere[1] + 1; d < c; d++) if (!estDemiCodet(d)) return false;
    return true;
  })()) derniere[1] = c;
  else classes.push([c, c, classe]);
}

// 3. Contrôle : la table relue donne exactement le moteur pour chaque point de code.
function minusculeParTable(c) {
  for (const [debut, fin, ecart, pas] of plages) if (c >= debut && c <= fin && (c - debut) % pas === 0) return c + ecart;
  return c;
}
const exceptions = new Map(multiples);
for (const [c, ecart] of simples) if (minusculeParTable(c) !== c + ecart) echec(`plage fausse pour ${hex(c)}`);
for (let c = 0; c <= MAX; c++) {
  if (estDemiCodet(c) || c === SIGMA || exceptions.has(c)) continue;
  const attendu = String.fromCodePoint(c).toLowerCase().codePointAt(0);
  if (minusculeParTable(c) !== attendu) echec(`table fausse pour ${hex(c)}`);
}

// 4. Écriture.
const octetsUtf8 = (t) => [...Buffer.from(t, 'utf8')].map((o) => `\\x${o.toString(16).padStart(2, '0')}`).join('');
const texte = texteGenere(OUTIL, `#include "core/commun/table_casse.h"

namespace korvan::detail {

const PlageMinuscule kPlagesMinuscules[] = {
${lignes(plages.map(([d, f, e, p]) => `{${hex(d)}, ${hex(f)}, ${e}, ${p}}`), 4)}
};
const std::size_t kNombrePlagesMinuscules = sizeof kPlagesMinuscules / sizeof kPlagesMinuscules[0];

const ExceptionMinuscule kExceptionsMinuscules[] = {
${lignes(multiples.map(([c, bas]) => `{${hex(c)}, "${octetsUtf8(bas)}"}`), 2)}
};
const std::size_t kNombreExceptionsMinuscules = sizeof kExceptionsMinuscules / sizeof kExceptionsMinuscules[0];

const PlageClasse kClassesSigma[] = {
${lignes(classes.map(([d, f, c]) => `{${hex(d)}, ${hex(f)}, ClasseSigma::${c}}`), 3)}
};
const std::size_t kNombreClassesSigma = sizeof kClassesSigma / sizeof kClassesSigma[0];

}  // namespace korvan::detail
`);

ecrireOuVerifier(OUTIL, SORTIE, texte, `${plages.length} plages, ${multiples.length} exception(s), ${classes.length} plages de classes`);
