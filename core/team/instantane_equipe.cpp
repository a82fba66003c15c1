/*
 * Builds the full team snapshot as one JSON string, and resolves the structure for both the
 * snapshot and the delta. Small parts are gathered in a JSON object and serialized, then module
 * tables are appended as raw text. The first failed read ends the build with its error.
 */
#include "core/team/instantane_equipe.h"

#include "core/accounts/invitation.h"
#include "core/accounts/structure.h"
#include "core/commun/json.h"
#include "core/modules/module.h"
#include "core/store/base_donnees.h"

namespace korvan {
Resultat<Json> structureStockee(BaseDonnees& base) {
  auto stockee = base.lireUn(kTableParametres, kCleStructure);
  if (!stockee) return stockee.err();
  // Only a failed read is an error; an absent record, or one whose "valeur" is missing or not an
  // object, falls through to the defaults.
  if (stockee.valeur() && stockee.valeur()->is_object()) {
    const auto valeur = stockee.valeur()->find("valeur");
    if (valeur != stockee.valeur()->end() && valeur->is_object()) return fusionnerStructure(*valeur);
  }
  return structureParDefaut();
}

Resultat<std::string> construireSnapshot(BaseDonnees& base, const IdentiteInstantane& identite) {
  auto structure = structureStockee(base);
  if (!structure) return structure.err();
  auto comptes = base.lireTout(kTableComptes);
  if (!comptes) return comptes.err();
  auto invitations = base.lireListeMeta(kCleInvitations);
  if (!invitations) return invitations.err();
  auto tombstones = base.lireTombstones();
  if (!tombstones) return tombstones.err();

  Json tete{{"app_nom", identite.app_nom},
            {"app_version", identite.app_version},
            {"identifiant_paquet", identite.identifiant_paquet},
            {"structure", std::move(structure.valeur())},
            {"comptes", std::move(comptes.valeur())},
            {"invitations", avecExpirationMs(invitations.valeur())},
            {"tombstones", std::move(tombstones.valeur())}};
  // La tête sans son accolade finale, puis les tables en texte brut.
  std::string texte = ecrireJson(tete);
  // Reopens the serialized object: {"a":1} becomes {"a":1 and then {"a":1,"tables":{. The leading
  // comma is valid because the head always has members.
  texte.pop_back();
  texte += ",\"tables\":{";
  bool premiere = true;
  for (const ConfigModule& m : modulesAtelier()) {
    auto fiches = base.lireFichesModule(m.table, false);
    if (!fiches) return fiches.err();
    if (!premiere) texte += ',';
    premiere = false;
    // Serializing the name adds the quotes and any escaping a key needs.
    texte += ecrireJson(Json(m.table));
    texte += ':';
    texte += fiches.valeur();
  }
  // Closes "tables", then the head reopened above.
  texte += "}}";
  return texte;
}

}  // namespace korvan
