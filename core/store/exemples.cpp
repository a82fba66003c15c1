// Fiches d'exemple : générées depuis les `exemples` des définitions de modules, effacées
// sans tombstone (elles ne voyagent jamais comme suppressions).
#include "core/modules/module.h"
#include "core/store/base_donnees.h"
#include "core/store/detail/etat_base.h"

namespace korvan {

Resultat<std::size_t> BaseDonnees::genererExemples(std::string_view auteur) {
  return detail::proteger(*etat_, "Génération des exemples", true, [&]() -> std::size_t {
    const std::string maintenant = etat_->maintenantIso();
    std::size_t crees = 0;
    detail::Transaction tx(*etat_->cnx);
    for (const ConfigModule& m : modulesAtelier()) {
      if (!m.exemples.is_array()) continue;
      const detail::DefinitionTable& t = detail::tableModule(m.table);
      std::size_t n = 0;
      for (const Json& exemple : m.exemples) {
        ++n;
        const std::string id = "ex-" + m.id + "-" + std::to_string(n);
        // Un id déjà présent (exemple encore là, ou devenu fiche réelle) n'est jamais écrasé.
        auto q = etat_->cnx->requete("SELECT 1 FROM " + t.nom + " WHERE id = ?1");
        q.lier(1, id);
        if (q.ligne()) continue;
        Json fiche = exemple.is_object() ? exemple : Json::object();
        evaluerCalculs(m, fiche);
        fiche["id"] = id;
        fiche["op_uuid"] = "op-" + id;
        fiche["version_enregistrement"] = 1;
        fiche["cree_le"] = maintenant;
        fiche["modifie_le"] = maintenant;
        fiche["est_exemple"] = true;
        fiche["est_formation"] = false;
        etat_->ecrire(t, id, fiche);
        ++crees;
      }
    }
    etat_->ajouterJournal(auteur, action::kGenerationExemples, "tous_modules", "nb=" + std::to_string(crees));
    tx.valider();
    return crees;
  });
}

Resultat<std::size_t> BaseDonnees::effacerExemples(std::string_view auteur) {
  return detail::proteger(*etat_, "Suppression des exemples", true, [&]() -> std::size_t {
    std::size_t effaces = 0;
    detail::Transaction tx(*etat_->cnx);
    for (const ConfigModule& m : modulesAtelier()) {
      const detail::DefinitionTable& t = detail::tableModule(m.table);
      // Seul `est_exemple` exactement true désigne un exemple : une fiche enregistrée depuis un
      // formulaire porte false et reste.
      auto q = etat_->cnx->requete("DELETE FROM " + t.nom + " WHERE json_type(donnees, '$.est_exemple') = 'true'");
      effaces += static_cast<std::size_t>(q.executer());
      etat_->suivi.noterTable(t.nom);
    }
    etat_->ajouterJournal(auteur, action::kEffacementExemples, "tous_modules", "nb=" + std::to_string(effaces));
    tx.valider();
    return effaces;
  });
}

}  // namespace korvan
