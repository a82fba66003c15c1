// Aperçu de la liste d'un module à son ouverture : le compte, les cartes d'indicateurs et les
// premières fiches dans l'ordre du tri, calculés ici sur toute la table pendant que la page lit
// la table entière. Seuls les valeurs voulues (tri, statut, exemple, champs sommés) sont lues
// de chaque fiche ; le JSON complet ne sort que pour les premières. Mêmes règles que la liste :
// ordre de chargement (`modifie_le` décroissant), tri stable numérique ou par date, cartes sur
// les fiches réelles (toutes à défaut), sommes dans l'ordre des lignes.
#include <algorithm>
#include <array>
#include <numeric>
#include <string>
#include <vector>

#include "core/commun/utf8.h"
#include "core/modules/indicateurs.h"
#include "core/modules/nombre.h"
#include "core/store/base_donnees.h"
#include "core/store/detail/etat_base.h"
#include "core/store/detail/index_apercu.h"
#include "core/store/detail/schema.h"

namespace korvan {
namespace {

// Règle des colonnes de montants de la liste : type montant, ou calculé dont la clé dit un montant.
bool estColonneMontant(const ChampModule& c) {
  if (c.type == "montant") return true;
  if (c.type != "calcule") return false;
  static constexpr std::array<std::string_view, 6> kMots{"total", "reste", "valeur", "montant", "cout", "recette"};
  return std::any_of(kMots.begin(), kMots.end(), [&](std::string_view m) { return c.cle.find(m) != std::string::npos; });
}

enum class SorteTri { Aucun, Nombre, Date };

// Valeur JSON d'un membre lu par json_type / json_extract (objets et listes : leur texte JSON).
Json membre(std::string_view type, const Json& extrait) {
  if (type.empty() || type == "null") return nullptr;
  if (type == "true" || type == "false") return type == "true";
  return extrait;
}

// Texte d'une valeur tel que la liste le compare (absent : vide ; booléen en lettres ; nombre
// écrit au plus court ; objet ou liste : son texte JSON).
std::string texteStocke(std::string_view type, const Json& extrait) {
  if (type.empty() || type == "null") return "";
  if (type == "true" || type == "false") return std::string(type);
  if (extrait.is_string()) return extrait.get<std::string>();
  return extrait.dump();
}

// « JJ/MM/AAAA » réécrite « AAAA-MM-JJ » ; tout autre texte inchangé.
std::string cleDate(std::string texte) {
  const auto chiffre = [&](std::size_t i) { return texte[i] >= '0' && texte[i] <= '9'; };
  if (texte.size() != 10 || texte[2] != '/' || texte[5] != '/') return texte;
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
    if (!chiffre(i)) return texte;
  return texte.substr(6, 4) + "-" + texte.substr(3, 2) + "-" + texte.substr(0, 2);
}

// Comparaison des textes comme en JavaScript : par unités UTF-16. L'ordre des octets UTF-8 est
// celui des points de code ; il n'en diffère que quand un caractère hors du plan de base
// (4 octets, unités de substitution D800–DFFF) rencontre U+E000–U+FFFF : ce cas seul repasse
// par les unités UTF-16.
std::u16string unitesUtf16(std::string_view texte) {
  std::u16string u;
  u.reserve(texte.size());
  for (std::size_t pos = 0; pos < texte.size();) {
    const char32_t c = lireCodePoint(texte, pos);
    if (c >= 0x10000) {
      u.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
      u.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      u.push_back(static_cast<char16_t>(c));
    }
  }
  return u;
}

bool avantUtf16(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  std::size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  if (i == n) return a.size() < b.size();
  const auto x = static_cast<unsigned char>(a[i]);
  const auto y = static_cast<unsigned char>(b[i]);
  if (x < 0x80 && y < 0x80) return x < y;
  return unitesUtf16(a) < unitesUtf16(b);
}

struct Ligne {
  std::int64_t rowid = 0;
  double nombre = 0.0;
  std::string texte;
  std::string modification;  // clé de l'ordre de chargement
  bool exemple = false;
  bool annulee = false;
  bool aStatut = false;  // le statut est un texte
  std::string statut;
  std::vector<double> valeurs;  // une par champ sommé
};

}  // namespace

Resultat<std::string> BaseDonnees::apercuListeModule(std::string_view table, bool formation, std::string_view tri,
                                                     bool decroissant, std::size_t limite) {
  return detail::protegerLecture(*etat_, "Lecture de la table", [&](detail::Connexion& cnx) {
    const detail::DefinitionTable* t = detail::trouverTable(table);
    if (t == nullptr || t->module == nullptr)
      throw detail::ErreurMagasin(CodeErreur::Invalide, "Table de module inconnue : " + std::string(table));
    const ConfigModule& module = *t->module;
    SorteTri sorte = SorteTri::Aucun;
    if (!tri.empty()) {
      const auto c = std::find_if(module.champs.begin(), module.champs.end(), [&](const ChampModule& x) { return x.cle == tri; });
      // Un tri par collation française ne se refait pas ici : la page le fait sur la table lue.
      if (c == module.champs.end()) throw detail::ErreurMagasin(CodeErreur::Invalide, "Argument invalide : tri");
      if (estColonneMontant(*c) || c->type == "entier")
        sorte = SorteTri::Nombre;
      else if (c->type == "date")
        sorte = SorteTri::Date;
      else
        throw detail::ErreurMagasin(CodeErreur::Invalide, "Argument invalide : tri");
    }
    const std::vector<std::string> sommes = detail::sommesApercu(module);

    // Les expressions de l'index de l'aperçu, mot pour mot (seules des clés de la définition du
    // module y entrent) : avec le tri d'ouverture, la lecture se fait dans l'index.
    const std::vector<std::string> expressions = detail::expressionsApercu(module, sorte == SorteTri::Aucun ? "" : tri);
    std::string colonnes = "rowid";
    for (std::size_t i = 3; i < expressions.size(); ++i) colonnes += ", " + expressions[i];
    auto q = cnx.requete("SELECT " + colonnes + ", " + expressions[2] + " FROM " + t->nom + " WHERE " + expressions[0] +
                         " = 'object' AND " + expressions[1] + " = ?1");
    q.lier(1, std::int64_t{formation ? 1 : 0});
    std::vector<Ligne> lignes;
    while (q.ligne()) {
      Ligne l;
      l.rowid = q.entier(0);
      // Exemple : le booléen true, ou le nombre 1.
      const std::string_view typeExemple = q.texte(1);
      l.exemple = typeExemple == "true" || (typeExemple == "integer" && q.entier(2) == 1) ||
                  (typeExemple == "real" && q.valeur(2) == Json(1.0));
      l.aStatut = q.texte(3) == "text";
      if (l.aStatut) l.statut = std::string(q.texte(4));
      l.annulee = l.aStatut && l.statut == kStatutAnnule;
      int col = 5;
      if (sorte != SorteTri::Aucun) {
        const std::string type(q.texte(col));
        const Json v = q.valeur(col + 1);
        if (sorte == SorteTri::Nombre)
          l.nombre = versNombre(membre(type, v));
        else
          l.texte = cleDate(texteStocke(type, v));
        col += 2;
      }
      for (std::size_t k = 0; k < sommes.size(); ++k, col += 2) l.valeurs.push_back(versNombre(membre(q.texte(col), q.valeur(col + 1))));
      l.modification = std::string(q.texte(col));
      lignes.push_back(std::move(l));
    }

    // Ordre de chargement : dernière modification d'abord, puis ordre d'insertion.
    std::vector<std::size_t> ordre(lignes.size());
    std::iota(ordre.begin(), ordre.end(), std::size_t{0});
    std::sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
      const Ligne& x = lignes[a];
      const Ligne& y = lignes[b];
      return x.modification != y.modification ? avantUtf16(y.modification, x.modification) : x.rowid < y.rowid;
    });
    // Tri stable : les égales gardent l'ordre de chargement, dans les deux sens.
    if (sorte == SorteTri::Nombre)
      std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
        return decroissant ? lignes[b].nombre < lignes[a].nombre : lignes[a].nombre < lignes[b].nombre;
      });
    else if (sorte == SorteTri::Date)
      std::stable_sort(ordre.begin(), ordre.end(), [&](std::size_t a, std::size_t b) {
        return decroissant ? avantUtf16(lignes[b].texte, lignes[a].texte) : avantUtf16(lignes[a].texte, lignes[b].texte);
      });

    // Cartes sur les fiches réelles, ou sur toutes quand aucune ne l'est ; sommes dans l'ordre des lignes.
    const std::size_t n = module.indicateurs.size();
    std::vector<double> reelles(n, 0.0), toutes(n, 0.0);
    std::size_t nbReelles = 0;
    for (std::size_t i : ordre) {
      const Ligne& l = lignes[i];
      if (!l.exemple) ++nbReelles;
      for (std::size_t k = 0; k < n; ++k) {
        const Indicateur& ind = module.indicateurs[k];
        double part = 0.0;
        if (ind.formule == "somme") {
          if (l.annulee) continue;
          part = l.valeurs[static_cast<std::size_t>(std::find(sommes.begin(), sommes.end(), ind.champ) - sommes.begin())];
        } else if (ind.formule == "compte_statut") {
          part = l.aStatut && l.statut == ind.statut ? 1.0 : 0.0;
        } else if (ind.formule == "compte") {
          part = 1.0;
        }
        toutes[k] += part;
        if (!l.exemple) reelles[k] += part;
      }
    }
    const std::vector<double>& totaux = nbReelles > 0 ? reelles : toutes;
    Json cartes = Json::array();
    for (std::size_t k = 0; k < n; ++k)
      cartes.push_back(nombreJson(module.indicateurs[k].formule == "somme" ? nombreNormalise(totaux[k]) : totaux[k]));

    // Les premières fiches, en JSON tel qu'il est stocké, dans l'ordre.
    const std::size_t premieres = std::min(limite, ordre.size());
    std::string fiches = "[";
    const std::string parRowid = "SELECT donnees FROM " + t->nom + " WHERE rowid = ?1";
    for (std::size_t k = 0; k < premieres; ++k) {
      // Une requête par fiche (empruntée au cache, remise à zéro à sa fin).
      auto une = cnx.requete(parRowid);
      une.lier(1, lignes[ordre[k]].rowid);
      if (!une.ligne()) continue;
      if (fiches.size() > 1) fiches.push_back(',');
      fiches.append(une.texte(0));
    }
    fiches.push_back(']');
    Json entete{{"total", lignes.size()}, {"exemples", !lignes.empty() && nbReelles == 0}, {"indicateurs", std::move(cartes)}};
    std::string texte = entete.dump();
    texte.pop_back();
    return texte + ",\"fiches\":" + fiches + "}";
  });
}

}  // namespace korvan
