/*
 * Validates a submitted evaluation, merges it with the result already kept and stores the outcome.
 * Arguments first pass through lireTentativeFormation, and the merge relies on its checks without
 * repeating them. The merge is a plain function of its inputs; enregistrerResultatFormation wraps
 * it in a transaction that supplies the kept result and writes the new one.
 */
#include "core/store/resultats_formation.h"

#include <algorithm>

#include "core/modules/module.h"
#include "core/store/base_donnees.h"

namespace korvan {
namespace {

// Checks the shape only, two digits, two digits and four digits between slashes; 99/99/2026
// passes.
bool estDate(std::string_view d) {
  if (d.size() != 10 || d[2] != '/' || d[5] != '/') return false;
  for (std::size_t i : {0u, 1u, 3u, 4u, 6u, 7u, 8u, 9u})
    if (d[i] < '0' || d[i] > '9') return false;
  return true;
}

// « CERT-ZTR-<MODULE ID EN CAPITALES>-dddd ».
bool estReferenceCertificat(std::string_view r, std::string_view moduleId) {
  // Only ASCII letters are raised, whatever the locale; digits and dashes stay as they are. A
  // module id "abc" accepts CERT-ZTR-ABC-0042.
  std::string prefixe = "CERT-ZTR-";
  for (char c : moduleId) prefixe += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  prefixe += '-';
  // The exact length guarantees that the four characters read below exist and directly follow the
  // prefix.
  if (r.size() != prefixe.size() + 4 || !r.starts_with(prefixe)) return false;
  return std::all_of(r.end() - 4, r.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A missing member, a wrong type and a non-object all give an empty text, so callers have a single
// absent case to handle.
std::string texteOuVide(const Json& j, const char* nom) {
  if (!j.is_object()) return {};
  const auto it = j.find(nom);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Resultat<TentativeFormation> lireTentativeFormation(const Json& args) {
  TentativeFormation t;
  t.moduleId = texteOuVide(args, "moduleId");
  t.aujourdhui = texteOuVide(args, "aujourdhui");
  t.reference = texteOuVide(args, "reference");
  const auto note = args.is_object() ? args.find("note") : args.end();
  // Only JSON integers count: 16 is accepted, 16.0 is not.
  const bool noteEntiere = args.is_object() && note != args.end() && note->is_number_integer();
  if (noteEntiere) {
    const auto n = note->get<std::int64_t>();
    // Within 0 to 20, the multiples of 4 are exactly the six possible notes; 10 and 24 are both
    // refused.
    if (n >= 0 && n <= 20 && n % 4 == 0) t.note = static_cast<int>(n);
    else return erreur(CodeErreur::Invalide, kMessageTentativeInvalide);
  }
  if (!noteEntiere || trouverModule(t.moduleId) == nullptr || !estDate(t.aujourdhui) ||
      !estReferenceCertificat(t.reference, t.moduleId))
    return erreur(CodeErreur::Invalide, kMessageTentativeInvalide);
  return t;
}

// Example: a first attempt at 12 fixes the reference and leaves the dates out. A second at 16
// passes and sets both dates to that day. A third at 8 changes nothing: the maximum stays 16, and
// the reference and dates are already filled.
Json appliquerTentativeFormation(const Json& garde, std::string_view apprenant, const TentativeFormation& t) {
  double noteGardee = 0;
  if (garde.is_object()) {
    const auto n = garde.find("note");
    if (n != garde.end() && n->is_number()) noteGardee = n->get<double>();
  }
  const double note = std::max(noteGardee, static_cast<double>(t.note));
  const bool reussi = note >= kSeuilReussite;
  std::string reference = texteOuVide(garde, "reference");
  if (reference.empty()) reference = t.reference;
  std::string dateReussite = texteOuVide(garde, "date_reussite");
  std::string dateDelivrance = texteOuVide(garde, "date_delivrance");
  // Each date is filled on its own, so a kept result with only one of them gets just the other.
  if (reussi && dateReussite.empty()) dateReussite = t.aujourdhui;
  if (reussi && dateDelivrance.empty()) dateDelivrance = t.aujourdhui;

  Json r = Json::object();
  r["id"] = std::string(apprenant) + "::" + t.moduleId;
  r["apprenant_id"] = std::string(apprenant);
  r["module_id"] = t.moduleId;
  r["etat"] = reussi ? "reussi" : "en_cours";
  // A whole note is written back as an integer, 16 rather than 16.0; a kept fractional note such
  // as 12.5 stays a double.
  if (note == static_cast<double>(static_cast<std::int64_t>(note))) r["note"] = static_cast<std::int64_t>(note);
  else r["note"] = note;
  if (!dateReussite.empty()) r["date_reussite"] = dateReussite;
  if (!dateDelivrance.empty()) r["date_delivrance"] = dateDelivrance;
  r["reference"] = reference;
  return r;
}

Resultat<Json> enregistrerResultatFormation(BaseDonnees& base, std::string_view apprenant, const TentativeFormation& t) {
  const std::string id = std::string(apprenant) + "::" + t.moduleId;
  // Reading and writing share one transaction, so two attempts cannot both start from the same
  // kept result and lose the better one.
  return base.enTransaction<Json>("Résultat de formation", [&](OperationsTransaction& ops) -> Resultat<Json> {
    auto garde = ops.lireUn(kTableFormation, id);
    if (!garde) return garde.err();
    // A missing record is passed as a null value, which the merge treats as having nothing kept.
    Json nouveau = appliquerTentativeFormation(garde.valeur() ? *garde.valeur() : Json(), apprenant, t);
    if (auto pose = ops.poser(kTableFormation, nouveau); !pose) return pose.err();
    return nouveau;
  });
}

Resultat<Json> lireResultatsFormation(BaseDonnees& base, std::string_view apprenant) {
  auto tous = base.lireTout(kTableFormation);
  if (!tous) return tous.err();
  Json siens = Json::array();
  for (auto& r : tous.valeur()) {
    // Compares the stored learner name rather than the start of the id, so a name that begins like
    // another one does not pick up its results.
    if (r.is_object() && texteOuVide(r, "apprenant_id") == apprenant) siens.push_back(std::move(r));
  }
  return siens;
}

}  // namespace korvan
