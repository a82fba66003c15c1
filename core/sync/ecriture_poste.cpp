/*
 * Settles whether a form's input is written or set aside as a conflict. The stored record is read,
 * judged by deciderUpsert against the version the form was opened on, then written or queued
 * through the same OperationsTransaction. Input with nothing to compare goes to the store's own
 * write.
 */
#include "core/sync/ecriture_poste.h"

#include <string>
#include <vector>

#include "core/commun/aleatoire.h"
#include "core/store/regles_ecriture.h"
#include "core/sync/conflits_sync.h"

namespace korvan {
namespace {

// An id that is absent or not a string gives an empty string, which sends the input down the path
// without comparison.
std::string idSaisi(const Json& saisie) {
  const auto it = saisie.is_object() ? saisie.find("id") : saisie.end();
  return it != saisie.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

Json saisieEnConflit(const Json& stockee, const Json& saisie, std::uint64_t versionBase) {
  Json local = stockee.is_object() ? stockee : Json::object();
  for (const auto& [cle, valeur] : saisie.items()) local[cle] = valeur;
  // Set after the loop so that a version, op_uuid or est_formation found in the input cannot win
  // over these.
  local["version_enregistrement"] = versionBase;
  local["op_uuid"] = uuidV4();
  local["est_formation"] = false;
  return local;
}

Resultat<IssueEnregistrementPoste> enregistrerFicheDuPoste(BaseDonnees& base, std::string_view table,
                                                           const Json& saisie, std::string_view auteur,
                                                           bool formation, std::optional<std::uint64_t> versionBase) {
  const std::string id = idSaisi(saisie);
  if (formation || !versionBase || id.empty() || !saisie.is_object()) {
    auto fiche = base.enregistrerFiche(table, saisie, auteur, formation);
    if (!fiche) return fiche.err();
    return IssueEnregistrementPoste{std::move(fiche).valeur(), std::nullopt};
  }
  return base.enTransaction<IssueEnregistrementPoste>(
      "Enregistrement de la fiche", [&](OperationsTransaction& ops) -> Resultat<IssueEnregistrementPoste> {
        auto stockee = ops.lireUn(table, id);
        if (!stockee) return stockee.err();
        const bool existe = stockee.valeur() && stockee.valeur()->is_object();
        // La même décision que l'écriture (ordre compris : une opération déjà appliquée n'est
        // jamais un conflit).
        const std::string op = saisie.contains("op_uuid") && saisie["op_uuid"].is_string()
                                   ? saisie["op_uuid"].get<std::string>()
                                   : std::string();
        // The conflict branch dereferences the stored record, so it relies on Conflit not being
        // answered for a null pointer.
        const DecisionUpsert decision =
            deciderUpsert(existe ? &*stockee.valeur() : nullptr, DemandeUpsert{op, versionBase, false});
        if (decision.issue == IssueUpsert::Conflit) {
          ConflitSync c{std::string(table), id, saisieEnConflit(*stockee.valeur(), saisie, *versionBase),
                        *stockee.valeur(), std::string(kSourcePoste)};
          if (auto r = ajouterConflits(ops, {c}); !r) return r.err();
          // A conflict is returned as a success with a null fiche, so callers must test conflit
          // before using the record.
          return IssueEnregistrementPoste{Json(), std::move(c)};
        }
        // Passing versionBase keeps the new version above both known ones: stored 3 and read 9
        // give 10.
        auto fiche = ops.enregistrerFiche(table, saisie, auteur, false, versionBase);
        if (!fiche) return fiche.err();
        return IssueEnregistrementPoste{std::move(fiche).valeur(), std::nullopt};
      });
}

}  // namespace korvan
