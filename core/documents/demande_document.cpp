/*
 * Converts a JSON object into a DemandeDocumentA4. lireDemandeDocument reads the texts first, then
 * fixes the row and column counts and checks them against the limits before building the table.
 * Cells, alignments and widths are then all sized from those counts, so they share the same
 * indexes. A non-object request or an oversized table is refused; other missing or badly typed
 * fields fall back to an empty or default value through the small readers above it. Text fields go
 * through texteImprimable, while image strings are kept raw.
 */
#include "core/documents/demande_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "core/commun/texte.h"
#include "core/commun/utf8.h"

namespace korvan {
namespace {

// The pointer refers into objet and lasts no longer than it. A member holding JSON null still
// gives a non-null pointer, so callers must test the type as well.
const Json* membre(const Json& objet, const char* nom) {
  if (!objet.is_object()) return nullptr;
  const auto it = objet.find(nom);
  return it == objet.end() ? nullptr : &*it;
}

std::string texteDe(const Json& objet, const char* nom, std::size_t octetsMax = kOctetsTexteMax) {
  const Json* v = membre(objet, nom);
  return v && v->is_string() ? texteImprimable(v->get_ref<const std::string&>(), octetsMax) : std::string();
}

// Accepts the JSON literal true alone: 1 or "true" read as false.
bool booleenDe(const Json& objet, const char* nom) {
  const Json* v = membre(objet, nom);
  return v && v->is_boolean() && v->get<bool>();
}

// Data URL gardée brute (l'image est décodée au rendu) ; au-delà de la borne, ignorée.
std::string imageDe(const Json& objet, const char* nom) {
  const Json* v = membre(objet, nom);
  // The size is read by reference before the copy, so an oversized image is not duplicated.
  // Exactly kOctetsImageMax bytes is still accepted.
  if (!v || !v->is_string() || v->get_ref<const std::string&>().size() > kOctetsImageMax) return {};
  return v->get<std::string>();
}

// Cellule : un texte tel quel, un nombre en son écriture JSON, tout le reste vide.
std::string cellule(const Json& v) {
  if (v.is_string()) return texteImprimable(v.get_ref<const std::string&>(), kOctetsCelluleMax);
  if (v.is_number()) return v.dump();
  return {};
}

// Blank lines are skipped and do not count towards maximum; kept lines retain their own leading
// and trailing spaces. "A\n\nB" yields "A" and "B".
std::vector<std::string> lignesNonVides(std::string_view texte, std::size_t maximum) {
  std::vector<std::string> lignes;
  std::size_t debut = 0;
  while (debut <= texte.size() && lignes.size() < maximum) {
    // Without a further '\n', find returns npos and min brings it back to the end of the text;
    // debut then becomes size + 1 and stops the loop.
    const std::size_t fin = std::min(texte.find('\n', debut), texte.size());
    const std::string_view ligne = texte.substr(debut, fin - debut);
    if (!rogner(ligne).empty()) lignes.emplace_back(ligne);
    debut = fin + 1;
  }
  return lignes;
}

// The comparison is exact and case-sensitive. An unknown word gives nullopt rather than a default,
// so "not specified" stays distinct from "left".
std::optional<AlignementH> alignementH(const Json* v) {
  if (!v || !v->is_string()) return std::nullopt;
  const auto& t = v->get_ref<const std::string&>();
  if (t == "left") return AlignementH::Gauche;
  if (t == "center") return AlignementH::Centre;
  if (t == "right") return AlignementH::Droite;
  return std::nullopt;
}

std::optional<AlignementV> alignementV(const Json* v) {
  if (!v || !v->is_string()) return std::nullopt;
  const auto& t = v->get_ref<const std::string&>();
  if (t == "top") return AlignementV::Haut;
  if (t == "middle") return AlignementV::Milieu;
  if (t == "bottom") return AlignementV::Bas;
  return std::nullopt;
}

std::optional<Densite> densite(const Json* v) {
  if (!v || !v->is_string()) return std::nullopt;
  const auto& t = v->get_ref<const std::string&>();
  if (t == "compact") return Densite::Compact;
  if (t == "normal") return Densite::Normal;
  if (t == "confort") return Densite::Confort;
  return std::nullopt;
}

std::optional<AlignementCellule> alignementCellule(const Json& v) {
  if (!v.is_object()) return std::nullopt;
  AlignementCellule a{alignementH(membre(v, "h")), alignementV(membre(v, "v")), densite(membre(v, "pad"))};
  // An object in which nothing was readable is treated as absent. One readable field is enough to
  // keep the rest: {"h":"center","v":"x"} keeps h and leaves v empty.
  if (!a.h && !a.v && !a.pad) return std::nullopt;
  return a;
}

// Liste de N alignements effectifs ; ce qui manque ou ne se lit pas reste vide.
std::vector<std::optional<AlignementCellule>> alignementsRangee(const Json* v, std::size_t n) {
  std::vector<std::optional<AlignementCellule>> r(n);
  if (v && v->is_array())
    for (std::size_t i = 0; i < n && i < v->size(); ++i) r[i] = alignementCellule((*v)[i]);
  return r;
}

// « 34% », « 34 », 34 → 34 ; tout le reste → NaN.
double pourcentage(const Json& v) {
  if (v.is_number()) return v.get<double>();
  if (!v.is_string()) return std::nan("");
  std::string_view t = rogner(v.get_ref<const std::string&>());
  // Trimming again after removing the sign lets "34 %" through as 34.
  if (t.ends_with('%')) t = rogner(t.substr(0, t.size() - 1));
  double x = 0;
  const auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), x);
  // The whole text must be consumed, so "34px" is refused instead of being read as 34. from_chars
  // ignores the locale: the decimal separator is a point.
  if (ec != std::errc() || fin != t.data() + t.size()) return std::nan("");
  return x;
}

// Returns n fractions of the total width. The list is taken whole or not at all: one bad entry, a
// wrong count or an implausible sum gives equal columns.
std::vector<double> largeurs(const Json* v, std::size_t n) {
  std::vector<double> egales(n, n == 0 ? 0.0 : 1.0 / static_cast<double>(n));
  if (!v || !v->is_array() || v->size() != n || n == 0) return egales;
  std::vector<double> p;
  double somme = 0;
  for (const auto& e : *v) {
    const double x = pourcentage(e);
    // NaN from pourcentage is caught here, as is an infinite value, which from_chars can parse
    // from "inf".
    if (!std::isfinite(x) || x <= 0) return egales;
    p.push_back(x);
    somme += x;
  }
  // The tolerance absorbs rounded percentages. 33, 33, 33 adds up to 99 and is accepted, and the
  // division below turns each into 1/3; 50, 50, 50 adds up to 150 and falls back to equal widths.
  if (somme < 99.0 || somme > 101.0) return egales;
  for (double& x : p) x /= somme;
  return p;
}

// Rangées par page : chaque entrée un entier positif, leur somme le nombre de rangées.
std::vector<std::size_t> rangeesParPage(const Json* v, std::size_t nbRangees) {
  // Each entry covers at least one row, so more entries than rows can be refused at once. An empty
  // result means that no usable split was given.
  if (!v || !v->is_array() || v->empty() || v->size() > nbRangees) return {};
  std::vector<std::size_t> r;
  r.reserve(v->size());
  std::size_t somme = 0;
  for (const auto& e : *v) {
    // A number written as 2.0 is a floating-point value in the JSON library and is refused.
    if (!e.is_number_integer()) return {};
    std::uint64_t k = 0;
    // is_number_integer covers signed and unsigned storage. Converting a negative value straight
    // to unsigned would make it huge, so its sign is tested first.
    if (e.is_number_unsigned()) {
      k = e.get<std::uint64_t>();
    } else {
      const std::int64_t signe = e.get<std::int64_t>();
      if (signe <= 0) return {};
      k = static_cast<std::uint64_t>(signe);
    }
    // Comparing with the rows still available avoids an overflowing addition and keeps somme <=
    // nbRangees. With 10 rows, [4, 7] stops here because 7 > 10 - 4.
    if (k == 0 || k > nbRangees - somme) return {};
    somme += static_cast<std::size_t>(k);
    r.push_back(static_cast<std::size_t>(k));
  }
  // Too few rows also rejects the split: for 10 rows, [4, 6] is kept and [4, 5] gives an empty
  // list.
  return somme == nbRangees ? r : std::vector<std::size_t>{};
}

double hauteurMinRangee(const Json* v) {
  if (!v || !v->is_number()) return 0;
  const double h = v->get<double>();
  // 0 stands for no usable minimum. A height above the limit is dropped to 0, not clamped to the
  // limit.
  return std::isfinite(h) && h > 0 && h <= kHauteurMinRangeeMaxPt ? h : 0;
}

}  // namespace

// Invalid UTF-8 is replaced before the walk, so positions in valide fall on whole characters.
// Control characters other than LF, CR and tab are dropped. The result has at most octetsMax
// bytes, counted after these replacements.
std::string texteImprimable(std::string_view brut, std::size_t octetsMax) {
  const std::string valide = utf8AvecRemplacement(brut);
  std::string t;
  t.reserve(std::min(valide.size(), octetsMax));
  std::size_t pos = 0;
  while (pos < valide.size()) {
    const std::size_t debut = pos;
    const char32_t c = lireCodePoint(valide, pos);
    std::string_view morceau(valide.data() + debut, pos - debut);
    std::string remplace;
    if (c == '\r') {
      // "a\r\nb" becomes "a\nb", and a lone CR also becomes one line feed.
      if (pos < valide.size() && valide[pos] == '\n') continue;  // CR LF : le LF suit
      remplace = "\n";
    } else if (c == '\t') {
      remplace = " ";
    } else if ((c < 0x20 && c != '\n') || c == 0x7f || (c >= 0x80 && c < 0xa0)) {
      continue;
    }
    // morceau now points into remplace, which must therefore live until the append at the end of
    // this same iteration.
    if (!remplace.empty()) morceau = remplace;
    // Tested before appending, so text that fits exactly gets no ellipsis. With octetsMax 10 and
    // eleven "a", the eleventh triggers the cut: t shrinks from 10 to 7, then gains 3 bytes and
    // ends at 10.
    if (t.size() + morceau.size() > octetsMax) {
      // Place pour « … » (3 octets) : on retire des caractères entiers jusqu'à ce qu'il tienne.
      while (!t.empty() && t.size() + 3 > octetsMax) {
        // Steps back over continuation bytes to the lead byte, so a multi-byte character is
        // removed whole.
        std::size_t fin = t.size() - 1;
        while (fin > 0 && (static_cast<unsigned char>(t[fin]) & 0xC0) == 0x80) --fin;
        t.resize(fin);
      }
      // Below 3 bytes of limit the ellipsis cannot fit: the loop has emptied t, and an empty text
      // is returned.
      if (t.size() + 3 <= octetsMax) t += "\u2026";
      return t;
    }
    t.append(morceau);
  }
  return t;
}

Resultat<DemandeDocumentA4> lireDemandeDocument(const Json& json) {
  if (!json.is_object()) return erreur(CodeErreur::Invalide, kMessageDemandeInvalide);
  DemandeDocumentA4 d;
  d.titre = texteDe(json, "titre");
  d.reference = texteDe(json, "reference");
  d.dateDocument = texteDe(json, "dateDocument");

  if (const Json* s = membre(json, "structure"); s && s->is_object()) {
    StructureDocument& st = d.structure;
    st.nomOrganisme = texteDe(*s, "nomOrganisme");
    // `niveaux` est une liste de textes ; un texte de plusieurs lignes est accepté aussi.
    if (const Json* n = membre(*s, "niveaux"); n && n->is_array()) {
      for (const auto& e : *n) {
        // The cap counts levels actually kept; entries that are blank or not text use up no place.
        if (st.niveaux.size() >= kLignesEnteteMax) break;
        if (!e.is_string()) continue;
        // An array entry contributes its first non-blank line at most. The returned lines are
        // copies, so they outlive the temporary text they were cut from.
        for (auto& l : lignesNonVides(texteImprimable(e.get_ref<const std::string&>(), kOctetsTexteMax), 1))
          st.niveaux.push_back(std::move(l));
      }
    } else if (n && n->is_string()) {
      st.niveaux = lignesNonVides(texteImprimable(n->get_ref<const std::string&>(), kOctetsTexteMax), kLignesEnteteMax);
    }
    st.mentionsDroite = texteDe(*s, "mentionsDroite", kOctetsTexteMax * 2);
    st.afficherLogo = booleenDe(*s, "afficherLogo");
    st.logoDataUrl = imageDe(*s, "logoDataUrl");
    st.villeSignature = texteDe(*s, "villeSignature");
    st.signataireTitre = texteDe(*s, "signataireTitre");
    st.signataireNom = texteDe(*s, "signataireNom");
    st.signataireFonction = texteDe(*s, "signataireFonction");
    st.apposerSignature = booleenDe(*s, "apposerSignature");
    st.signatureDataUrl = imageDe(*s, "signatureDataUrl");
    st.apposerCachet = booleenDe(*s, "apposerCachet");
    st.cachetDataUrl = imageDe(*s, "cachetDataUrl");
  }

  // Nombre de colonnes : les en-têtes, sinon la plus longue rangée.
  const Json* entetes = membre(json, "entetes");
  const Json* lignes = membre(json, "lignes");
  const Json* totaux = membre(json, "ligneTotaux");
  const std::size_t nbRangees = lignes && lignes->is_array() ? lignes->size() : 0;
  // The limits are checked before the table is built, so a request over them is refused before its
  // cells are copied.
  if (nbRangees > kRangeesMax) return erreur(CodeErreur::Invalide, kMessageDemandeTropGrande);
  std::size_t n = 0;
  if (entetes && entetes->is_array() && !entetes->empty()) {
    n = entetes->size();
  } else if (nbRangees > 0) {
    // A row that is not an array adds no width but still counts as a row. Without headers, rows of
    // 2 and 5 cells give n = 5.
    for (const auto& r : *lignes)
      if (r.is_array()) n = std::max(n, r.size());
  }
  if (n > kColonnesMax) return erreur(CodeErreur::Invalide, kMessageDemandeTropGrande);
  const bool avecTotaux = totaux && totaux->is_array() && !totaux->empty();
  // The totals row counts like the others: 10 rows plus totals over 4 columns make 44 cells.
  if ((nbRangees + (avecTotaux ? 1 : 0)) * n > kCellulesMax)
    return erreur(CodeErreur::Invalide, kMessageDemandeTropGrande);

  d.entetes.assign(n, std::string());
  if (entetes && entetes->is_array())
    for (std::size_t i = 0; i < n && i < entetes->size(); ++i) d.entetes[i] = cellule((*entetes)[i]);

  // Brings a row to exactly n cells: a short one is padded with empty texts, extra cells are
  // ignored, and a non-array becomes a blank row.
  const auto rangee = [n](const Json& r) {
    std::vector<std::string> cellules(n);
    if (r.is_array())
      for (std::size_t i = 0; i < n && i < r.size(); ++i) cellules[i] = cellule(r[i]);
    return cellules;
  };
  d.lignes.reserve(nbRangees);
  // Unreadable rows are kept as blank ones, so index i names the same row here, in
  // alignementsCellules and in the rangeesParPage count.
  for (std::size_t i = 0; i < nbRangees; ++i) d.lignes.push_back(rangee((*lignes)[i]));
  if (avecTotaux) d.ligneTotaux = rangee(*totaux);

  d.alignements.assign(n, std::nullopt);
  if (const Json* a = membre(json, "alignements"); a && a->is_array())
    for (std::size_t i = 0; i < n && i < a->size(); ++i) d.alignements[i] = alignementH(&(*a)[i]);
  d.alignementsEntetes = alignementsRangee(membre(json, "alignementsEntetes"), n);
  const Json* ac = membre(json, "alignementsCellules");
  d.alignementsCellules.reserve(nbRangees);
  // One list for each row, even when the request gives none, so a row index valid for lignes is
  // valid here too.
  for (std::size_t i = 0; i < nbRangees; ++i)
    d.alignementsCellules.push_back(
        alignementsRangee(ac && ac->is_array() && i < ac->size() ? &(*ac)[i] : nullptr, n));

  d.densite = densite(membre(json, "densiteTableau")).value_or(Densite::Normal);
  d.largeurs = largeurs(membre(json, "largeursColonnes"), n);
  d.signable = booleenDe(json, "signable");
  // The split counts body rows alone; the totals row is not part of nbRangees.
  d.rangeesParPage = rangeesParPage(membre(json, "rangeesParPage"), nbRangees);
  d.hauteurMinRangeePt = hauteurMinRangee(membre(json, "hauteurMinRangeePt"));
  d.mentionFinale = texteDe(json, "mentionFinale");
  const Json* o = membre(json, "orientation");
  // Only the exact text "landscape" selects Paysage; a missing or unknown value gives Portrait.
  d.orientation = o && o->is_string() && o->get_ref<const std::string&>() == "landscape" ? Orientation::Paysage
                                                                                      : Orientation::Portrait;
  return d;
}

}  // namespace korvan
