/*
 * Converts accounts to and from JSON, and turns a role code into rights and a label. An account
 * has two JSON forms: the stored record, with salt and digests, which `depuisJson` reads back, and
 * the public view, built member by member so that nothing secret enters it by default. Reading
 * goes through three small helpers that treat a mistyped member as a missing one.
 */
#include "core/accounts/compte.h"

namespace korvan {
namespace {

std::string texte(const Json& j, const char* cle) {
  const auto it = j.find(cle);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Unlike `texte`, keeps absent apart from empty: an absent member is left out again by `versJson`,
// an empty string is written back.
std::optional<std::string> texteFacultatif(const Json& j, const char* cle) {
  const auto it = j.find(cle);
  if (it == j.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<bool> booleenFacultatif(const Json& j, const char* cle) {
  const auto it = j.find(cle);
  if (it == j.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

}  // namespace

Json Compte::versJson() const {
  Json j = Json::object();
  j["id"] = id;
  j["identifiant"] = identifiant;
  j["nom_affiche"] = nom_affiche;
  j["nom_complet"] = nom_complet;
  j["role"] = role;
  j["sel_hex"] = sel_hex;
  j["pin_hash_hex"] = pin_hash_hex;
  if (mot_de_passe_hash_hex) j["mot_de_passe_hash_hex"] = *mot_de_passe_hash_hex;
  j["actif"] = actif;
  if (premier_acces) j["premier_acces"] = *premier_acces;
  if (telephone_whatsapp) j["telephone_whatsapp"] = *telephone_whatsapp;
  j["cree_le"] = cree_le;
  return j;
}

Compte Compte::depuisJson(const Json& j) {
  Compte c;
  // An array, a number or null gives the default account: empty fields and inactive.
  if (!j.is_object()) return c;
  c.id = texte(j, "id");
  c.identifiant = texte(j, "identifiant");
  c.nom_affiche = texte(j, "nom_affiche");
  c.nom_complet = texte(j, "nom_complet");
  c.role = texte(j, "role");
  c.sel_hex = texte(j, "sel_hex");
  c.pin_hash_hex = texte(j, "pin_hash_hex");
  c.mot_de_passe_hash_hex = texteFacultatif(j, "mot_de_passe_hash_hex");
  // 1 and "true" are not booleans, so they end up as false, like a missing member.
  c.actif = booleenFacultatif(j, "actif").value_or(false);
  c.premier_acces = booleenFacultatif(j, "premier_acces");
  c.telephone_whatsapp = texteFacultatif(j, "telephone_whatsapp");
  c.cree_le = texte(j, "cree_le");
  return c;
}

Json Compte::vuePublique() const {
  Json j = Json::object();
  j["id"] = id;
  j["identifiant"] = identifiant;
  j["nom_affiche"] = nom_affiche;
  j["nom_complet"] = nom_complet;
  j["role"] = role;
  // An unknown code is shown as "Lecteur" here, while `role` keeps the raw code.
  j["libelle_role"] = libelleRole(role);
  j["actif"] = actif;
  if (premier_acces) j["premier_acces"] = *premier_acces;
  if (telephone_whatsapp) j["telephone_whatsapp"] = *telephone_whatsapp;
  j["cree_le"] = cree_le;
  // An empty digest counts as no password.
  j["a_mot_de_passe"] = mot_de_passe_hash_hex.has_value() && !mot_de_passe_hash_hex->empty();
  return j;
}

Json DroitsRole::versJson() const {
  return Json{{"peutEcrire", peutEcrire},
              {"peutSupprimer", peutSupprimer},
              {"peutGererEquipe", peutGererEquipe},
              {"peutGererParametres", peutGererParametres},
              {"peutVoirAudit", peutVoirAudit}};
}

DroitsRole droitsDuRole(std::optional<std::string_view> codeRole) {
  if (!codeRole) return {};
  // The values are positional, in the order of the members of DroitsRole: write, delete, team,
  // settings, audit. A boolean inserted in the middle of that struct would shift the rights
  // without any compile error.
  if (*codeRole == role::kProprietaire) return {true, true, true, true, true};
  if (*codeRole == role::kGestionnaire) return {true, true, false, false, true};
  if (*codeRole == role::kOperateur) return {true, false, false, false, false};
  // `kLecteur` has no branch of its own: it lands here with the unknown codes, every right false.
  return {};
}

std::string libelleRole(std::string_view codeRole) {
  if (codeRole == role::kProprietaire) return "Propriétaire";
  if (codeRole == role::kGestionnaire) return "Gestionnaire";
  if (codeRole == role::kOperateur) return "Opérateur";
  return "Lecteur";
}

}  // namespace korvan
