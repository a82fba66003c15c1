/*
 * Turns the JSON text of a module definition into a ConfigModule, or into an error that says where
 * the first problem is. Small readers check the presence and type of one value each, larger ones
 * assemble fields, indicators and documents from them, and lireModule chains these in order.
 * Fields must be read first, because columns, default sort, indicators and examples are checked
 * against the set of their keys. lireModules then adds the checks that need several modules
 * together.
 */
#include "core/modules/lecture_module.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>

#include "core/modules/calculs.h"

namespace korvan {
namespace {

constexpr std::string_view kTypes[] = {"texte", "textarea", "date", "select",
                                       "statut", "entier", "montant", "calcule"};

// Champs de gestion d'une fiche : un champ métier du même nom écraserait la clé primaire ou la
// version tenues par le magasin.
constexpr std::string_view kClesReservees[] = {"id",         "op_uuid",    "version_enregistrement", "cree_le",
                                               "modifie_le", "est_exemple", "est_formation"};

// Tables du schéma qui ne sont pas des modules.
constexpr std::string_view kTablesReservees[] = {"comptes", "parametres", "journal", "meta", "formation"};

template <class Liste>
bool contient(const Liste& liste, std::string_view valeur) {
  return std::find(std::begin(liste), std::end(liste), valeur) != std::end(liste);
}

// Les noms de table et de clé finissent dans le SQL (nom de table, chemin d'index d'expression) :
// on n'admet que des identifiants simples.
bool estIdentifiant(std::string_view s) {
  // The empty case is tested first because s[0] is read right after. The first character must be a
  // lowercase letter, so "2024_ventes" and "_stock" are refused while "stock_2" passes.
  if (s.empty() || s.size() > 64 || !(s[0] >= 'a' && s[0] <= 'z')) return false;
  return std::all_of(s.begin(), s.end(),
                     [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; });
}

Erreur fautif(const std::string& ou, const std::string& quoi) {
  return erreur(CodeErreur::Invalide, "Définition de module invalide (" + ou + ") : " + quoi + ".");
}

// Refuse les clés inconnues : une faute de frappe (« obligatiore ») serait sinon ignorée en silence.
std::optional<Erreur> clesAdmises(const Json& objet, std::initializer_list<std::string_view> admises,
                                  const std::string& ou) {
  // Returns nothing when all keys are admitted, so callers read a filled optional as a failure. It
  // checks names only; presence and type are left to the readers below.
  for (const auto& [cle, valeur] : objet.items()) {
    if (std::find(admises.begin(), admises.end(), cle) == admises.end())
      return fautif(ou, "clé « " + cle + " » inconnue");
  }
  return std::nullopt;
}

// A wrong type is an error even when the key is optional. With requis false, an absent key and an
// empty text both give an empty string, so the caller cannot tell them apart.
Resultat<std::string> texte(const Json& objet, std::string_view cle, const std::string& ou, bool requis = true) {
  const auto it = objet.find(cle);
  if (it == objet.end()) {
    if (requis) return fautif(ou, "« " + std::string(cle) + " » manquant");
    return std::string();
  }
  if (!it->is_string()) return fautif(ou, "« " + std::string(cle) + " » doit être un texte");
  std::string valeur = it->get<std::string>();
  if (requis && valeur.empty()) return fautif(ou, "« " + std::string(cle) + " » vide");
  return valeur;
}

// An absent key counts as false. Callers must test the Resultat for failure first and then
// dereference it: a successful false is not an error.
Resultat<bool> booleen(const Json& objet, std::string_view cle, const std::string& ou) {
  const auto it = objet.find(cle);
  if (it == objet.end()) return false;
  if (!it->is_boolean()) return fautif(ou, "« " + std::string(cle) + " » doit être un booléen");
  return it->get<bool>();
}

// An absent key gives the same empty list as [], so a caller that needs at least one entry has to
// check that itself.
Resultat<std::vector<std::string>> listeTextes(const Json& objet, std::string_view cle, const std::string& ou) {
  const auto it = objet.find(cle);
  if (it == objet.end()) return std::vector<std::string>{};
  if (!it->is_array()) return fautif(ou, "« " + std::string(cle) + " » doit être une liste");
  std::vector<std::string> valeurs;
  for (const Json& v : *it) {
    if (!v.is_string()) return fautif(ou, "« " + std::string(cle) + " » ne doit contenir que des textes");
    valeurs.push_back(v.get<std::string>());
  }
  return valeurs;
}

// Unlike listeTextes, an absent key is an error here. The pointer returned refers to an element
// inside objet, so it is valid only while that JSON value lives and stays unchanged.
Resultat<const Json*> tableau(const Json& objet, std::string_view cle, const std::string& ou) {
  const auto it = objet.find(cle);
  if (it == objet.end() || !it->is_array()) return fautif(ou, "« " + std::string(cle) + " » doit être une liste");
  return &*it;
}

// The accepted names must match those handled by valeurGeneree, which answers an unknown name with
// an empty text; refusing the name here makes the mistake visible at load time. The prefix is
// required for one generator and refused for the other.
Resultat<GenerateurValeur> lireGenerateur(const Json& j, const std::string& ou) {
  if (!j.is_object()) return fautif(ou, "« auto » doit être un objet");
  if (auto e = clesAdmises(j, {"nom", "prefixe"}, ou)) return *e;
  auto nom = texte(j, "nom", ou);
  if (!nom) return nom.err();
  GenerateurValeur g{*nom, {}};
  if (g.nom == "code_numerotation") {
    auto prefixe = texte(j, "prefixe", ou);
    if (!prefixe) return prefixe.err();
    g.prefixe = *prefixe;
  } else if (g.nom == "date_du_jour") {
    if (j.contains("prefixe")) return fautif(ou, "« date_du_jour » ne prend pas de préfixe");
  } else {
    return fautif(ou, "générateur « " + g.nom + " » inconnu");
  }
  return g;
}

Resultat<ChampModule> lireChamp(const Json& j, const std::string& ou_module) {
  if (!j.is_object()) return fautif(ou_module, "un champ doit être un objet");
  // The key is read before anything else so that later messages can name the field, as in
  // "module1, champ date_commande".
  auto cle = texte(j, "cle", ou_module);
  if (!cle) return cle.err();
  const std::string ou = ou_module + ", champ " + *cle;
  if (!estIdentifiant(*cle)) return fautif(ou, "clé de champ qui n'est pas un identifiant simple");
  if (contient(kClesReservees, *cle)) return fautif(ou, "clé réservée aux champs de gestion");
  if (auto e = clesAdmises(j, {"cle", "libelle", "type", "obligatoire", "court", "options", "auto", "calcule"}, ou))
    return *e;

  ChampModule champ;
  champ.cle = *cle;
  auto libelle = texte(j, "libelle", ou);
  if (!libelle) return libelle.err();
  champ.libelle = *libelle;
  auto type = texte(j, "type", ou);
  if (!type) return type.err();
  if (!contient(kTypes, *type)) return fautif(ou, "type « " + *type + " » inconnu");
  champ.type = *type;
  auto obligatoire = booleen(j, "obligatoire", ou);
  if (!obligatoire) return obligatoire.err();
  champ.obligatoire = *obligatoire;
  auto court = booleen(j, "court", ou);
  if (!court) return court.err();
  champ.court = *court;
  auto options = listeTextes(j, "options", ou);
  if (!options) return options.err();
  // An empty list passes for every type, and a choice field may have no options at all; its
  // starting value is then an empty text.
  if (!options->empty() && champ.type != "select" && champ.type != "statut")
    return fautif(ou, "seuls les champs « select » et « statut » ont des options");
  champ.options = std::move(*options);
  if (const auto it = j.find("auto"); it != j.end()) {
    auto g = lireGenerateur(*it, ou);
    if (!g) return g.err();
    champ.generateur = std::move(*g);
  }
  // The key and the type go together: the key on another type is refused, and so is the type
  // without the key. The name must be in the table of calculs.cpp, because evaluerCalculs leaves a
  // field untouched when its calculation is unknown.
  if (const auto it = j.find("calcule"); it != j.end()) {
    if (champ.type != "calcule") return fautif(ou, "« calcule » réservé au type « calcule »");
    if (!it->is_string() || !calculConnu(it->get<std::string>()))
      return fautif(ou, "calcul « " + it->dump() + " » inconnu");
    champ.calcul = it->get<std::string>();
  } else if (champ.type == "calcule") {
    return fautif(ou, "un champ « calcule » doit nommer son calcul");
  }
  return champ;
}

// cles must already hold every field key of the module, since a sum is checked against it. Without
// that check, a misspelt field would read as absent in each record and the indicator would show 0.
Resultat<Indicateur> lireIndicateur(const Json& j, const std::string& ou, const std::set<std::string>& cles) {
  if (!j.is_object()) return fautif(ou, "un indicateur doit être un objet");
  if (auto e = clesAdmises(j, {"libelle", "estMontant", "formule"}, ou)) return *e;
  Indicateur ind;
  auto libelle = texte(j, "libelle", ou);
  if (!libelle) return libelle.err();
  ind.libelle = *libelle;
  auto montant = booleen(j, "estMontant", ou);
  if (!montant) return montant.err();
  ind.estMontant = *montant;
  const auto f = j.find("formule");
  if (f == j.end() || !f->is_object()) return fautif(ou, "« formule » doit être un objet");
  if (auto e = clesAdmises(*f, {"nom", "champ", "statut"}, ou)) return *e;
  auto nom = texte(*f, "nom", ou);
  if (!nom) return nom.err();
  ind.formule = *nom;
  // Each formula takes its own parameters and refuses those of the others, so a parameter that
  // would have no effect is reported. The names are the ones evaluerIndicateur compares.
  if (ind.formule == "somme") {
    auto champ = texte(*f, "champ", ou);
    if (!champ) return champ.err();
    if (!cles.contains(*champ)) return fautif(ou, "somme d'un champ « " + *champ + " » inconnu");
    if (f->contains("statut")) return fautif(ou, "« somme » ne prend pas de statut");
    ind.champ = *champ;
  } else if (ind.formule == "compte_statut") {
    auto statut = texte(*f, "statut", ou);
    if (!statut) return statut.err();
    if (f->contains("champ")) return fautif(ou, "« compte_statut » ne prend pas de champ");
    ind.statut = *statut;
  } else if (ind.formule == "compte") {
    if (f->contains("champ") || f->contains("statut")) return fautif(ou, "« compte » ne prend aucun paramètre");
  } else {
    return fautif(ou, "formule « " + ind.formule + " » inconnue");
  }
  return ind;
}

// Only validates: the caller keeps the JSON as it is. An empty optional means the document is
// accepted.
std::optional<Erreur> verifierDocument(const Json& j, const std::string& ou) {
  if (!j.is_object()) return fautif(ou, "un document doit être un objet");
  if (auto e = clesAdmises(j, {"id", "nom", "format", "signable"}, ou)) return e;
  for (const char* cle : {"id", "nom", "format"}) {
    auto t = texte(j, cle, ou);
    if (!t) return t.err();
  }
  // at() cannot throw here, because the loop above has already established that the key exists.
  if (j.at("format") != "A4") return fautif(ou, "format de document autre que « A4 »");
  const auto s = j.find("signable");
  // This does not go through booleen, which would turn a missing key into false: each document has
  // to state whether it can be signed.
  if (s == j.end() || !s->is_boolean()) return fautif(ou, "« signable » doit être un booléen");
  return std::nullopt;
}

}  // namespace

Resultat<ConfigModule> lireModule(std::string_view source) {
  // lu owns the parsed tree. The reference j and the pointers returned by tableau all lead into
  // it, so it must outlive the whole function.
  const auto lu = lireJson(source);
  if (!lu || !lu->is_object()) return fautif("texte", "ce n'est pas un objet JSON");
  const Json& j = *lu;

  ConfigModule m;
  // The id comes before the check for unknown keys so that every later message can carry it; until
  // then the place is just "module".
  auto id = texte(j, "id", "module");
  if (!id) return id.err();
  if (!estIdentifiant(*id)) return fautif(*id, "« id » qui n'est pas un identifiant simple");
  m.id = *id;
  const std::string ou = m.id;
  if (auto e = clesAdmises(j, {"id", "nom", "nomCourt", "icone", "table", "objetCentral", "champs", "colonnes",
                               "triDefaut", "indicateurs", "documents", "exemples"},
                           ou))
    return *e;

  // Each tuple pairs a destination in m with its key and whether it is required. Only nomCourt may
  // be missing, and it is then left empty.
  for (auto [cible, cle, requis] : {std::tuple{&m.nom, "nom", true}, std::tuple{&m.nomCourt, "nomCourt", false},
                                    std::tuple{&m.icone, "icone", true}, std::tuple{&m.table, "table", true},
                                    std::tuple{&m.objetCentral, "objetCentral", true}}) {
    auto t = texte(j, cle, ou, requis);
    if (!t) return t.err();
    *cible = std::move(*t);
  }
  if (!estIdentifiant(m.table)) return fautif(ou, "« table » qui n'est pas un identifiant simple");
  if (contient(kTablesReservees, m.table)) return fautif(ou, "« table » réservée au schéma");

  auto champs = tableau(j, "champs", ou);
  if (!champs) return champs.err();
  if ((*champs)->empty()) return fautif(ou, "aucun champ");
  // Collects the field keys for all the cross-checks that follow, so this loop has to finish
  // before columns, sort, indicators or examples are read.
  std::set<std::string> cles;
  for (const Json& jc : **champs) {
    auto champ = lireChamp(jc, ou);
    if (!champ) return champ.err();
    // insert reports false in second when the key was already there, which catches two fields that
    // would write to the same entry of a record.
    if (!cles.insert(champ->cle).second) return fautif(ou, "champ « " + champ->cle + " » en double");
    m.champs.push_back(std::move(*champ));
  }

  auto colonnes = listeTextes(j, "colonnes", ou);
  if (!colonnes) return colonnes.err();
  if (colonnes->empty() || colonnes->size() > 6) return fautif(ou, "il faut de une à six colonnes");
  std::set<std::string> vues;
  // A column must name a known field and appear once: with fields a and b, the list a, b, a fails
  // on its third entry.
  for (const auto& c : *colonnes) {
    if (!cles.contains(c)) return fautif(ou, "colonne « " + c + " » qui n'est pas un champ");
    if (!vues.insert(c).second) return fautif(ou, "colonne « " + c + " » en double");
  }
  m.colonnes = std::move(*colonnes);

  // The default sort is optional, but once present it needs both its column and its direction. The
  // column only has to be a field; it need not be among the displayed columns.
  if (const auto it = j.find("triDefaut"); it != j.end()) {
    if (!it->is_object()) return fautif(ou, "« triDefaut » doit être un objet");
    if (auto e = clesAdmises(*it, {"colonne", "sens"}, ou + ", triDefaut")) return *e;
    auto colonne = texte(*it, "colonne", ou + ", triDefaut");
    if (!colonne) return colonne.err();
    auto sens = texte(*it, "sens", ou + ", triDefaut");
    if (!sens) return sens.err();
    if (!cles.contains(*colonne)) return fautif(ou, "tri sur « " + *colonne + " » qui n'est pas un champ");
    if (*sens != "asc" && *sens != "desc") return fautif(ou, "sens de tri « " + *sens + " » inconnu");
    m.triDefaut = TriDefaut{*colonne, *sens};
  }

  auto indicateurs = tableau(j, "indicateurs", ou);
  if (!indicateurs) return indicateurs.err();
  // An empty list of indicators is accepted, whereas fields and documents need at least one entry.
  for (const Json& ji : **indicateurs) {
    auto ind = lireIndicateur(ji, ou + ", indicateur", cles);
    if (!ind) return ind.err();
    m.indicateurs.push_back(std::move(*ind));
  }

  auto documents = tableau(j, "documents", ou);
  if (!documents) return documents.err();
  if ((*documents)->empty()) return fautif(ou, "aucun document");
  for (const Json& jd : **documents)
    if (auto e = verifierDocument(jd, ou + ", document")) return *e;
  m.documents = **documents;

  auto exemples = tableau(j, "exemples", ou);
  if (!exemples) return exemples.err();
  // An example may leave fields out, but it cannot carry a key that no field declares. Values are
  // kept as written, without being compared to the field types.
  for (const Json& je : **exemples) {
    if (!je.is_object()) return fautif(ou, "un exemple doit être un objet");
    for (const auto& [cle, valeur] : je.items())
      if (!cles.contains(cle)) return fautif(ou, "exemple portant « " + cle + " » qui n'est pas un champ");
  }
  m.exemples = **exemples;

  // Keeps the whole parsed definition beside the fields extracted from it.
  m.definition = j;
  return m;
}

// Stops at the first invalid text and returns its error, so the caller gets either all the
// modules, in the order of the texts, or none.
Resultat<std::vector<ConfigModule>> lireModules(std::span<const std::string_view> textes) {
  std::vector<ConfigModule> modules;
  std::set<std::string> ids;
  std::set<std::string> tables;
  for (const auto t : textes) {
    auto m = lireModule(t);
    if (!m) return m.err();
    // Both names must be unique across the set: two modules with different ids are still refused
    // when they name the same table.
    if (!ids.insert(m->id).second) return fautif(m->id, "« id » en double");
    if (!tables.insert(m->table).second) return fautif(m->id, "table « " + m->table + " » en double");
    modules.push_back(std::move(*m));
  }
  return modules;
}

}  // namespace korvan
