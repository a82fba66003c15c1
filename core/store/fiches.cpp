// Écritures versionnées des fiches de modules, suppressions avec tombstones, restauration.
#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <unordered_set>

#include "core/commun/aleatoire.h"
#include "core/modules/module.h"
#include "core/store/base_donnees.h"
#include "core/store/detail/etat_base.h"
#include "core/store/detail/tombstones.h"
#include "core/store/regles_ecriture.h"
#include "core/store/taille_fiche.h"

namespace korvan {

using detail::DefinitionTable;
using detail::ErreurMagasin;

namespace {

// Texte d'un identifiant fourni par l'écrivain ; vide quand il est absent ou vide.
std::string identifiantFourni(const Json& partielle, const char* cle) {
  const auto it = partielle.find(cle);
  if (it == partielle.end() || it->is_null()) return {};
  return detail::texteDe(*it);
}

// Retire le tombstone (table, id) s'il existe. Le texte stocké est d'abord cherché tel quel :
// l'id, écrit par le même sérialiseur, y figure forcément s'il a un tombstone, ce qui évite
// de relire 2000 entrées à chaque écriture.
void oterTombstone(BaseDonnees::Etat& etat, const std::string& table, const std::string& id) {
  std::string brut;
  {
    auto q = etat.cnx->requete("SELECT donnees FROM meta WHERE cle = ?1");
    q.lier(1, kCleTombstones);
    if (!q.ligne()) return;
    brut = std::string(q.texte(0));
  }
  std::string motif = ecrireJson(Json(id));
  motif = motif.substr(1, motif.size() - 2);
  if (brut.find(motif) == std::string::npos) return;
  std::vector<Json> liste = etat.lireTombstones();
  if (retirerTombstone(liste, table, id)) etat.ecrireTombstones(liste);
}

// Écrit une fiche dans la transaction en cours de l'appelant : corps commun de
// enregistrerFiche, de enregistrerFiches et de l'écriture d'une transaction composée. Un refus
// lève ErreurMagasin, un échec de stockage ErreurSqlite. Renvoie la fiche écrite, ou la fiche
// stockée si l'opération est déjà appliquée. `versionBase` : la version que l'auteur avait lue ;
// plus ancienne que la version stockée, l'écriture est refusée (code Conflit).
Json ecrireFiche(BaseDonnees::Etat& etat, const DefinitionTable& t, const Json& partielle, std::string_view auteur,
                 bool formation, std::optional<std::uint64_t> versionBase = std::nullopt) {
  if (!partielle.is_object()) throw ErreurMagasin(CodeErreur::Invalide, "Fiche invalide : objet attendu.");
  const std::string maintenant = etat.maintenantIso();
  std::string id = identifiantFourni(partielle, "id");
  if (id.empty()) id = uuidV4();
  std::string op = identifiantFourni(partielle, "op_uuid");
  if (op.empty()) op = uuidV4();

  Json existante;  // null : aucune fiche stockée sous cet id
  if (auto lue = etat.lire(t, id); lue && lue->is_object()) existante = std::move(*lue);
  const bool existe = existante.is_object();
  // Même règle que le miroir du réseau local ; sans versionBase, jamais de conflit.
  const DecisionUpsert decision =
      deciderUpsert(existe ? &existante : nullptr, DemandeUpsert{op, existe ? versionBase : std::nullopt, false});
  switch (decision.issue) {
    case IssueUpsert::DejaAppliquee:  // changement tiré deux fois, file hors ligne rejouée
      return existante;
    case IssueUpsert::VersionEpuisee:
      throw ErreurMagasin(CodeErreur::Invalide, std::string(kMessageVersionEpuisee));
    case IssueUpsert::Conflit:
      throw ErreurMagasin(CodeErreur::Conflit, std::string(kMessageVersionPerimee));
    case IssueUpsert::Ecrire:
      break;
  }
  Json fiche = existe ? existante : Json::object();
  for (const auto& [cle, valeur] : partielle.items()) fiche[cle] = valeur;
  const std::uint64_t version = decision.version;
  fiche["id"] = id;
  fiche["op_uuid"] = op;
  fiche["version_enregistrement"] = version;
  Json creeLe = maintenant;
  if (existe) {
    const auto it = existante.find("cree_le");
    if (it != existante.end() && it->is_string() && !it->get_ref<const std::string&>().empty()) creeLe = *it;
  }
  fiche["cree_le"] = creeLe;
  fiche["modifie_le"] = maintenant;
  fiche["est_formation"] = formation;
  // La fiche telle qu'elle serait stockée : une modification ne la fait pas grossir au-delà.
  if (auto refus = refusTailleFiche(fiche)) throw ErreurMagasin(CodeErreur::Invalide, *refus);
  etat.ecrire(t, id, fiche);
  if (!formation) {
    oterTombstone(etat, t.nom, id);
    etat.ajouterJournal(auteur, existe ? action::kModification : action::kCreation, t.nom + ":" + id,
                        "version=" + std::to_string(version));
  }
  return fiche;
}

// La fiche stockée quand un changement tiré a été fait sur une version plus ancienne qu'elle
// (même règle que l'écriture : une opération déjà appliquée n'est jamais périmée) ; rien sinon.
std::optional<Json> ficheDejaPlusRecente(BaseDonnees::Etat& etat, const DefinitionTable& t, const ChangementFiche& c) {
  if (!c.versionBase || !c.fiche.is_object()) return std::nullopt;
  const std::string id = identifiantFourni(c.fiche, "id");
  if (id.empty()) return std::nullopt;
  auto lue = etat.lire(t, id);
  if (!lue || !lue->is_object()) return std::nullopt;
  const std::string op = identifiantFourni(c.fiche, "op_uuid");
  const DecisionUpsert d = deciderUpsert(&*lue, DemandeUpsert{op, c.versionBase, false});
  if (d.issue != IssueUpsert::Conflit) return std::nullopt;
  return std::move(*lue);
}

// Au-delà, les fiches partent en lot (quelques requêtes sur la liste des ids) plutôt que par un
// DELETE chacune ; en deçà, le lot coûterait plus (compte de la table).
constexpr std::size_t kSuppressionsUneParUne = 64;

// Supprime des fiches dans la transaction en cours : un tombstone par id (donné ou non
// stocké), une entrée "SUPPRESSION_GROUPEE".
void supprimerDansTransaction(BaseDonnees::Etat& etat, const DefinitionTable& t, const std::vector<std::string>& ids,
                              std::string_view auteur) {
  const std::string maintenant = etat.maintenantIso();
  if (ids.size() <= kSuppressionsUneParUne) {
    for (const auto& id : ids) etat.supprimer(t, id);
  } else {
    etat.supprimerEnLot(t, ids);
  }
  // Un tombstone par id donné, stocké ou non : la suppression voyage telle quelle.
  etat.ecrireTombstones(korvan::fusionnerSuppressions(etat.lireTombstones(), t.nom, ids, maintenant, auteur, kMaxTombstones));
  etat.ajouterJournal(auteur, action::kSuppressionGroupee, t.nom, "nb=" + std::to_string(ids.size()));
}

}  // namespace

Resultat<Json> BaseDonnees::enregistrerFiche(std::string_view table, const Json& partielle, std::string_view auteur,
                                             bool formation, std::optional<std::uint64_t> versionBase) {
  return detail::proteger(*etat_, "Enregistrement de la fiche", true, [&]() -> Json {
    const DefinitionTable& t = detail::tableModule(table);
    detail::Transaction tx(*etat_->cnx);
    Json fiche = ecrireFiche(*etat_, t, partielle, auteur, formation, versionBase);
    tx.valider();
    return fiche;
  });
}

Resultat<Json> OperationsTransaction::enregistrerFiche(std::string_view table, const Json& partielle,
                                                       std::string_view auteur, bool formation,
                                                       std::optional<std::uint64_t> versionBase) {
  if (echec_) return *echec_;
  return retenir(detail::convertirEchecs("Enregistrement de la fiche", true, [&] {
    return ecrireFiche(etat_, detail::tableModule(table), partielle, auteur, formation, versionBase);
  }));
}

Resultat<std::vector<Resultat<Json>>> BaseDonnees::enregistrerFiches(std::string_view table, const Json& fiches,
                                                                     std::string_view auteur, bool formation) {
  using Issues = std::vector<Resultat<Json>>;
  return detail::proteger(*etat_, "Enregistrement des fiches", true, [&]() -> Issues {
    const DefinitionTable& t = detail::tableModule(table);
    if (!fiches.is_array()) throw ErreurMagasin(CodeErreur::Invalide, "Lot invalide : liste de fiches attendue.");
    if (fiches.size() > kMaxFichesParLot)
      throw ErreurMagasin(CodeErreur::Invalide, "Lot trop grand : " + std::to_string(fiches.size()) +
                                                    " fiches reçues, au plus " + std::to_string(kMaxFichesParLot) +
                                                    " par envoi. Aucune fiche n'a été enregistrée.");
    Issues issues;
    issues.reserve(fiches.size());
    if (fiches.empty()) return issues;
    // Une seule transaction, donc un seul fsync pour tout le lot. Chaque fiche a son point de
    // reprise : un refus n'y laisse rien, quel que soit l'endroit où il est levé. Un échec de
    // stockage, lui, remonte et annule tout le lot.
    detail::Transaction tx(*etat_->cnx);
    for (const Json& partielle : fiches) {
      etat_->cnx->requete("SAVEPOINT fiche_du_lot").executer();
      try {
        issues.emplace_back(ecrireFiche(*etat_, t, partielle, auteur, formation));
      } catch (const ErreurMagasin& e) {
        etat_->cnx->requete("ROLLBACK TO fiche_du_lot").executer();
        issues.emplace_back(erreur(e.code(), e.what()));
      }
      etat_->cnx->requete("RELEASE fiche_du_lot").executer();
    }
    tx.valider();
    return issues;
  });
}

Resultat<std::size_t> BaseDonnees::supprimerFiches(std::string_view table, const std::vector<std::string>& ids,
                                                   std::string_view auteur) {
  return detail::proteger(*etat_, "Suppression des fiches", true, [&]() -> std::size_t {
    const DefinitionTable& t = detail::tableModule(table);
    if (ids.empty()) return 0;
    detail::Transaction tx(*etat_->cnx);
    supprimerDansTransaction(*etat_, t, ids, auteur);
    tx.valider();
    return ids.size();
  });
}

BilanEcritureGroupee BaseDonnees::ecrireChangements(const std::vector<ChangementFiche>& changements,
                                                    const OptionsEcritureGroupee& options) {
  BilanEcritureGroupee bilan;
  bilan.issues.reserve(changements.size());
  const std::size_t parTransaction = std::max<std::size_t>(1, options.parTransaction);
  std::size_t suivant = 0;
  while (suivant < changements.size()) {
    if (suivant > 0) {
      if (options.continuer && !options.continuer()) break;
      // Une écriture du poste attend : elle passe avant la transaction suivante (elle prend le
      // mutex, puis retire son attente). Borné, pour ne jamais rester bloqué ici.
      for (int i = 0; i < 2000 && etat_->ecrivainsEnAttente.load() > 0; ++i) std::this_thread::yield();
    }
    std::vector<Resultat<void>> issues;
    auto r = detail::proteger(
        *etat_, "Enregistrement des changements du réseau", true,
        [&] {
          issues.clear();
          detail::Transaction tx(*etat_->cnx);
          for (std::size_t i = suivant; i < changements.size() && issues.size() < parTransaction; ++i) {
            const ChangementFiche& c = changements[i];
            etat_->cnx->requete("SAVEPOINT changement_du_groupe").executer();
            try {
              const DefinitionTable& t = detail::tableModule(c.table);
              if (c.suppression) {
                if (c.id.empty()) throw ErreurMagasin(CodeErreur::Invalide, "Suppression sans identifiant.");
                supprimerDansTransaction(*etat_, t, {c.id}, c.auteur);
                issues.emplace_back();
              } else if (auto stockee = ficheDejaPlusRecente(*etat_, t, c)) {
                // Rien n'est écrit : la fiche du poste reste, le conflit garde les deux.
                std::optional<Erreur> refus;
                if (options.surConflit) {
                  OperationsTransaction ops(*etat_);
                  auto pose = options.surConflit(ops, c, *stockee);
                  if (!pose) refus = pose.err();
                  else if (ops.echec_) refus = *ops.echec_;
                }
                // Sans son conflit, le changement serait perdu : la transaction échoue, il attend.
                if (refus) throw std::runtime_error(refus->message);
                issues.emplace_back(erreur(CodeErreur::Conflit, std::string(kMessageVersionPerimee)));
              } else {
                (void)ecrireFiche(*etat_, t, c.fiche, c.auteur, false);
                issues.emplace_back();
              }
            } catch (const ErreurMagasin& e) {
              etat_->cnx->requete("ROLLBACK TO changement_du_groupe").executer();
              issues.emplace_back(erreur(e.code(), e.what()));
            }
            etat_->cnx->requete("RELEASE changement_du_groupe").executer();
            if (etat_->ecrivainsEnAttente.load() > 0) break;
          }
          tx.valider();
        },
        /*prioritaire=*/false);
    if (!r) {
      bilan.echec = r.err();
      break;
    }
    suivant += issues.size();
    for (auto& issue : issues) bilan.issues.push_back(std::move(issue));
  }
  return bilan;
}

Resultat<Json> BaseDonnees::lireTombstones() {
  return detail::protegerLecture(*etat_, "Lecture des tombstones",
                                 [&](detail::Connexion& cnx) { return Json(detail::lireListeTombstones(cnx)); });
}

Resultat<Json> BaseDonnees::fusionnerTombstones(const Json& entrants) {
  return detail::proteger(*etat_, "Fusion des tombstones", true, [&] {
    detail::Transaction tx(*etat_->cnx);
    auto liste =
        korvan::fusionnerTombstones(etat_->lireTombstones(), detail::listeTombstones(entrants), kMaxTombstones);
    etat_->ecrireTombstones(liste);
    tx.valider();
    return Json(std::move(liste));
  });
}

namespace {

// Suppressions reçues, fusion des tombstones et entrée du journal, dans la transaction ouverte.
std::size_t appliquerTombstonesDans(BaseDonnees::Etat& etat, const Json& recus, std::string_view auteur) {
  const std::vector<Json> liste = detail::listeTombstones(recus);
  if (liste.empty()) return 0;
  std::size_t supprimees = 0;
  for (const auto& tomb : liste) {
    const DefinitionTable* t = detail::trouverTable(detail::texteMembre(tomb, "table"));
    const std::string id = detail::texteMembre(tomb, "id");
    if (t == nullptr || t->module == nullptr || id.empty()) continue;
    // La suppression l'emporte toujours, quel que soit le `modifie_le` de la fiche stockée.
    supprimees += static_cast<std::size_t>(etat.supprimer(*t, id));
  }
  etat.ecrireTombstones(korvan::fusionnerTombstones(etat.lireTombstones(), liste, kMaxTombstones));
  if (supprimees > 0)
    etat.ajouterJournal(auteur, action::kSyncTombstones, "sync_locale", "nb=" + std::to_string(supprimees));
  return supprimees;
}

}  // namespace

Resultat<std::size_t> BaseDonnees::appliquerTombstones(const Json& recus, std::string_view auteur) {
  return detail::proteger(*etat_, "Application des suppressions reçues", true, [&]() -> std::size_t {
    if (detail::listeTombstones(recus).empty()) return 0;
    // Une seule transaction : les suppressions, la fusion et l'entrée du journal vont ensemble,
    // jamais de fiche supprimée sans trace après une panne au milieu.
    detail::Transaction tx(*etat_->cnx);
    const std::size_t supprimees = appliquerTombstonesDans(*etat_, recus, auteur);
    tx.valider();
    return supprimees;
  });
}

Resultat<std::size_t> OperationsTransaction::appliquerTombstones(const Json& recus, std::string_view auteur) {
  if (echec_) return *echec_;
  return retenir(detail::convertirEchecs("Application des suppressions reçues", true,
                                         [&] { return appliquerTombstonesDans(etat_, recus, auteur); }));
}

namespace {

// Le document entier déjà lu (essais, bancs) vu comme une source.
class SourceDocument final : public SourceRestauration {
 public:
  explicit SourceDocument(const Json& document) : document_(document) {}
  std::vector<std::string> tables() const override {
    std::vector<std::string> r;
    for (const ConfigModule& m : modulesAtelier())
      if (liste(m.table) != nullptr) r.push_back(m.table);
    return r;
  }
  std::size_t nombre(std::string_view table) const override { return liste(table)->size(); }
  const Json* fiche(std::string_view table, std::size_t i, Json&) const override { return &(*liste(table))[i]; }
  Json structure() const override {
    const auto it = document_.find("structure");
    return it != document_.end() && it->is_object() ? *it : Json();
  }

 private:
  const Json* liste(std::string_view table) const {
    const auto it = document_.find(table);
    return it != document_.end() && it->is_array() ? &*it : nullptr;
  }
  const Json& document_;
};

}  // namespace

Resultat<BilanRestauration> BaseDonnees::remplacerTablesModules(const Json& document, std::string_view auteur) {
  if (!document.is_object()) return erreur(CodeErreur::Invalide, "Sauvegarde invalide : objet attendu.");
  return remplacerTablesModules(SourceDocument(document), auteur);
}

Resultat<BilanRestauration> BaseDonnees::remplacerTablesModules(const SourceRestauration& source,
                                                                std::string_view auteur) {
  return detail::proteger(*etat_, "Restauration des tables", true, [&]() -> BilanRestauration {
    BilanRestauration bilan;
    bilan.horsVersion = source.horsVersionEcartees();
    // Une seule transaction : une fiche refusée au milieu annule aussi les tables déjà vidées.
    detail::Transaction tx(*etat_->cnx);
    Json tampon;
    for (const std::string& table : source.tables()) {
      const DefinitionTable& t = detail::tableModule(table);
      etat_->cnx->requete("DELETE FROM " + t.nom).executer();
      etat_->suivi.noterTable(t.nom);
      // Compte ce qui est stocké, pas ce qui est lu : un id répété remplace sa première fiche.
      std::unordered_set<std::string> ids;
      const std::size_t n = source.nombre(table);
      for (std::size_t i = 0; i < n; ++i) {
        const Json* fiche = source.fiche(table, i, tampon);
        const auto id = fiche != nullptr && fiche->is_object() ? fiche->find("id") : Json::const_iterator();
        if (fiche == nullptr || !fiche->is_object() || id == fiche->end() || !id->is_string() ||
            id->get_ref<const std::string&>().empty())
          throw ErreurMagasin(CodeErreur::Invalide,
                              "Sauvegarde invalide : une fiche de la table " + table + " n'a pas d'identifiant.");
        if (auto refus = refusTailleFiche(*fiche))
          throw ErreurMagasin(CodeErreur::Invalide, "Sauvegarde refusée, rien n'a été restauré : fiche « " +
                                                        id->get<std::string>().substr(0, 64) + " » de la table " +
                                                        table + ". " + *refus);
        if (!versionImportable(*fiche)) {
          ++bilan.horsVersion;
          continue;
        }
        const std::string& cle = id->get_ref<const std::string&>();
        etat_->ecrire(t, cle, *fiche);
        ids.insert(cle);
      }
      bilan.tablesRestaurees += 1;
      bilan.lignesRestaurees += ids.size();
    }
    Json structure = source.structure();
    if (structure.is_object()) {
      etat_->ecrire(*detail::trouverTable(kTableParametres), kCleStructure,
                    Json{{"cle", kCleStructure}, {"valeur", structure}});
      bilan.structure = std::move(structure);
    }
    etat_->ajouterJournal(auteur, action::kRestaurationSauvegarde, "base_locale",
                          "tables=" + std::to_string(bilan.tablesRestaurees) +
                              ";lignes=" + std::to_string(bilan.lignesRestaurees) +
                              (bilan.horsVersion > 0 ? ";hors_version=" + std::to_string(bilan.horsVersion) : ""));
    tx.valider();
    return bilan;
  });
}

}  // namespace korvan
