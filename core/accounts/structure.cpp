/*
 * Supplies the organisation's settings as a JSON object, from a constant table of countries and
 * fixed default texts. A country code selects a row, and that row gives the displayed currency and
 * the two-line mention. The default and initial structures are built with the same members in the
 * same order, so a new member belongs in both; stored settings are laid over the defaults when
 * merged.
 */
#include "core/accounts/structure.h"

#include <array>

#include "core/commun/texte.h"

namespace korvan {
namespace {

// The rows hold views on string literals, so they stay valid for the whole run. The order is
// visible to callers and kIndexCongo depends on it.
constexpr std::array<Pays, 13> kPays{{
    {"Cameroun", "CM", "+237", "XAF", "FCFA"},
    {"République centrafricaine", "CF", "+236", "XAF", "FCFA"},
    {"République du Congo", "CG", "+242", "XAF", "FCFA"},
    {"Gabon", "GA", "+241", "XAF", "FCFA"},
    {"Tchad", "TD", "+235", "XAF", "FCFA"},
    {"Bénin", "BJ", "+229", "XOF", "FCFA"},
    {"Burkina Faso", "BF", "+226", "XOF", "FCFA"},
    {"Côte d'Ivoire", "CI", "+225", "XOF", "FCFA"},
    {"Mali", "ML", "+223", "XOF", "FCFA"},
    {"Niger", "NE", "+227", "XOF", "FCFA"},
    {"Sénégal", "SN", "+221", "XOF", "FCFA"},
    {"Togo", "TG", "+228", "XOF", "FCFA"},
    {"République démocratique du Congo", "CD", "+243", "CDF", "CDF"},
}};
// Position of "CG", counted from 0. Inserting a row above it without changing this number would
// silently change the fallback country.
constexpr std::size_t kIndexCongo = 2;

// Trims before testing for emptiness, so "   " gives the default, and "  Dakar " gives "Dakar".
std::string ouDefaut(const std::string& brut, std::string_view defaut) {
  std::string t(rogner(brut));
  return t.empty() ? std::string(defaut) : t;
}

}  // namespace

Json Pays::versJson() const {
  return Json{{"nom", nom}, {"code", code}, {"indicatif", indicatif}, {"devise", devise},
              {"deviseAffichee", deviseAffichee}};
}

std::span<const Pays> tablePays() { return kPays; }

// The comparison is exact, case included: "cg" matches nothing and falls back to Congo.
const Pays& paysParCode(std::string_view code) {
  for (const auto& p : kPays)
    if (p.code == code) return p;
  return kPays[kIndexCongo];
}

std::string mentionsDuPays(const Pays& pays) {
  return std::string(pays.nom) + "\nDevise : " + std::string(pays.deviseAffichee) + " (" + std::string(pays.devise) +
         ")";
}

Json structureParDefaut() {
  const Pays& congo = kPays[kIndexCongo];
  Json s = Json::object();
  s["nomOrganisme"] = "Mon Entreprise";
  s["niveaux"] = Json::array();
  s["paysCode"] = congo.code;
  s["devise"] = congo.deviseAffichee;
  s["mentionsDroite"] = mentionsDuPays(congo);
  s["villeSignature"] = "Brazzaville";
  s["signataireTitre"] = "";
  s["signataireNom"] = "";
  s["signataireFonction"] = "Le Responsable";
  s["afficherLogo"] = false;
  s["apposerSignature"] = false;
  s["apposerCachet"] = false;
  return s;
}

Json fusionnerStructure(const Json& stockee) {
  Json s = structureParDefaut();
  if (!stockee.is_object()) return s;
  // Replaces whole members, with no merging inside nested values; a stored null also hides the
  // default.
  for (const auto& [cle, valeur] : stockee.items()) s[cle] = valeur;
  return s;
}

Json structureInitiale(const ChampsAssistant& champs) {
  const Pays& pays = paysParCode(rogner(champs.paysCode));
  Json s = Json::object();
  s["nomOrganisme"] = ouDefaut(champs.nomOrganisme, "Mon Entreprise");
  s["niveaux"] = Json::array();
  // Takes the code from the row found, not from the input: "ZZ" is stored as "CG", in keeping with
  // the currency beside it.
  s["paysCode"] = pays.code;
  s["devise"] = pays.deviseAffichee;
  s["mentionsDroite"] = mentionsDuPays(pays);
  s["villeSignature"] = ouDefaut(champs.villeSignature, "Brazzaville");
  s["signataireTitre"] = "";
  // The signatory's name has no fallback and may stay empty.
  s["signataireNom"] = std::string(rogner(champs.signataireNom));
  s["signataireFonction"] = ouDefaut(champs.signataireFonction, "Le Responsable");
  s["afficherLogo"] = false;
  s["apposerSignature"] = false;
  s["apposerCachet"] = false;
  return s;
}

}  // namespace korvan
