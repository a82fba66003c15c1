// Produit core/commun/table_lettres_sans_accents.cpp : les caractères non ASCII qui deviennent une
// lettre a–z une fois passés par la règle « sans accents » de l'interface (décomposition NFD,
// marques U+0300–U+036F retirées, puis toLowerCase du moteur JavaScript).
//
//   node outils/generer_lettres_sans_accents.mjs            écrit le fichier
//   node outils/generer_lettres_sans_accents.mjs --verifier échoue si le fichier commité diffère
//
// Mesuré point de code par point de code sur le moteur : la table suit la version d'Unicode du
// Node qui la produit (notée en tête du fichier).
import { fileURLToPath } from 'node:url';
import { arreter, ecrireOuVerifier, hex, lignes, MAX_POINT_DE_CODE as MAX, texteGenere } from './table_generee.mjs';

const OUTIL = 'generer_lettres_sans_accents';
const SORTIE = fileURLToPath(new URL('../core/commun/table_lettres_sans_accents.cpp', import.meta.url));
const sansAccents = (t) => t.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase();
const echec = (message) => arreter(OUTIL, message);

// Le cœur suppose : ASCII → minuscule ASCII ; U+0300–U+036F → rien ; tout autre caractère → une
// seule lettre a–z (la table) ou aucune lettre a–z. On le vérifie ici pour chaque point de code.
const paires = [];
for (let c = 0; c <= MAX; c++) {
  if (c >= 0xd800 && c <= 0xdfff) continue;
  const r = sansAccents(String.fromCodePoint(c));
  if (c < 0x80) {
    if (r !== String.fromCodePoint(c).toLowerCase()) echec(`${hex(c)} : ASCII changé`);
    continue;
  }
  if (c >= 0x300 && c <= 0x36f) {
    if (r !== '') echec(`${hex(c)} : marque gardée`);
    continue;
  }
  if (r === '') echec(`${hex(c)} : retiré hors des marques`);
  if (!/[a-z]/.test(r)) continue;
  if (!/^[a-z]$/.test(r)) echec(`${hex(c)} donne ${JSON.stringify(r)}`);
  paires.push([c, r]);
}

const texte = texteGenere(OUTIL, `#include "core/commun/lettres_sans_accents.h"

namespace korvan::detail {

const LettreSansAccent kLettresSansAccents[] = {
${lignes(paires.map(([c, l]) => `{${hex(c)}, '${l}'}`), 6)}
};
const std::size_t kNombreLettresSansAccents = sizeof kLettresSansAccents / sizeof kLettresSansAccents[0];

}  // namespace korvan::detail
`);

ecrireOuVerifier(OUTIL, SORTIE, texte, `${paires.length} caractères`);
