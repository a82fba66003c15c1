// Écrivain de l'essai de résistance aux pannes : écrit et supprime des fiches sans fin dans la
// base du dossier donné, et annonce sur sa sortie chaque écriture validée, juste après sa
// validation. Le test le tue par SIGKILL à un instant quelconque puis vérifie la base.
//
// Au démarrage, il crée le Propriétaire par la session des comptes s'il n'y a aucun compte,
// sinon il déverrouille ; il enregistre aussi de temps en temps la structure par la session.
// En mode « installation », il ne fait que créer des Propriétaires, chacun dans une base neuve
// (sous-dossiers 0, 1, 2…), pour que les morts tombent souvent dans cette création.
//
// Lignes émises (séparées par des tabulations) :
//   U <table> <id> <version> <op_uuid>   fiche écrite (hors formation)
//   F <table> <id> <version>             fiche de formation écrite
//   D <table> <id>                       fiche supprimée (une ligne par id)
//   P <id du compte>                     Propriétaire créé (en installation : le sous-dossier)
//   S <nomOrganisme>                     structure enregistrée
// Les ids supprimés ne sont jamais réécrits : toute fiche présente a toute son histoire au journal.
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/accounts/session.h"
#include "core/commun/aleatoire.h"
#include "core/modules/module.h"
#include "core/store/base_donnees.h"

namespace {

void annoncer(const std::string& ligne) {
  // Vidée aussitôt : la ligne est dans le tube dès le retour, avant toute mort suivante.
  if (std::fwrite(ligne.data(), 1, ligne.size(), stdout) != ligne.size() || std::fflush(stdout) != 0) std::_Exit(3);
}

constexpr const char* kIdentifiant = "Patron";
constexpr const char* kPin = "135790";

korvan::DemandeProprietaire demande() {
  return korvan::DemandeProprietaire{kIdentifiant, kPin, {"Atelier initial", "CG", "Brazzaville", "", ""}};
}

// Crée sans fin un Propriétaire par base neuve.
int installer(const std::filesystem::path& dossier) {
  for (int n = 0;; ++n) {
    const auto sous = dossier / std::to_string(n);
    auto base = korvan::BaseDonnees::ouvrir(sous, korvan::horlogeSysteme());
    if (!base) return 1;
    auto session = korvan::Session::demarrer(*base.valeur(), korvan::horlogeSysteme());
    if (!session) return 1;
    if (!session.valeur()->creerProprietaire(demande())) return 1;
    annoncer("P\t" + std::to_string(n) + "\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage : %s <dossier> <graine> [installation]\n", argv[0]);
    return 2;
  }
  if (argc == 4) return installer(argv[1]);
  auto base = korvan::BaseDonnees::ouvrir(argv[1], korvan::horlogeSysteme());
  if (!base) {
    std::fprintf(stderr, "%s\n", base.message().c_str());
    return 1;
  }
  korvan::BaseDonnees& db = *base.valeur();
  auto demarree = korvan::Session::demarrer(db, korvan::horlogeSysteme());
  if (!demarree) return 1;
  korvan::Session& session = *demarree.valeur();
  if (!session.etat().compte) {
    auto cree = session.creerProprietaire(demande());
    if (!cree) return 1;
    annoncer("P\t" + cree->compte.id + "\n");
  } else if (!session.deverrouiller(kIdentifiant, kPin)) {
    return 1;
  }
  std::mt19937_64 hasard(std::strtoull(argv[2], nullptr, 10));
  const auto& modules = korvan::modulesAtelier();

  // Fiches vivantes (hors formation), reprises de la base à chaque démarrage.
  std::vector<std::pair<std::string, std::string>> vivantes;
  for (const auto& m : modules) {
    auto fiches = db.lireTout(m.table);
    if (!fiches) return 1;
    for (const auto& f : fiches.valeur())
      if (!f.value("est_formation", false)) vivantes.emplace_back(m.table, f.value("id", ""));
  }

  for (std::uint64_t tour = 0;; ++tour) {
    const auto tirage = hasard() % 100;
    const auto& m = modules[hasard() % modules.size()];
    if (tirage < 4) {
      const std::string nom = "structure " + std::string(argv[2]) + "-" + std::to_string(tour);
      if (!session.enregistrerStructure(korvan::Json{{"nomOrganisme", nom}})) return 1;
      annoncer("S\t" + nom + "\n");
    } else if (tirage < 10 && !vivantes.empty()) {
      // Suppression de une à trois fiches vivantes d'une même table, plus parfois un id inconnu.
      const auto [table, premier] = vivantes[hasard() % vivantes.size()];
      std::vector<std::string> ids{premier};
      for (const auto& [t, id] : vivantes)
        if (t == table && id != premier && ids.size() < 1 + hasard() % 3) ids.push_back(id);
      if (hasard() % 4 == 0) ids.push_back("inconnu-" + korvan::uuidV4());
      // Parfois toute la table et des ids inconnus : suppression en lot (table vidée, fiches de
      // formation reposées), tuée au milieu comme les autres.
      if (hasard() % 8 == 0) {
        for (const auto& [t, id] : vivantes)
          if (t == table && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        while (ids.size() < 80) ids.push_back("inconnu-" + korvan::uuidV4());
      }
      auto r = db.supprimerFiches(table, ids, "ecrivain");
      if (!r) return 1;
      std::erase_if(vivantes, [&](const auto& v) {
        return v.first == table && std::find(ids.begin(), ids.end(), v.second) != ids.end();
      });
      std::string lignes;
      for (const auto& id : ids) lignes += "D\t" + table + "\t" + id + "\n";
      annoncer(lignes);
    } else if (tirage < 16) {
      korvan::Json fiche{{"observations", "formation " + std::to_string(tour)}};
      auto r = db.enregistrerFiche(m.table, fiche, "ecrivain", true);
      if (!r) return 1;
      annoncer("F\t" + m.table + "\t" + r->at("id").get<std::string>() + "\t" +
               std::to_string(r->at("version_enregistrement").get<long long>()) + "\n");
    } else {
      korvan::Json fiche{{"observations", "tour " + std::to_string(tour)}, {"quantite", tour % 17}};
      std::string table = m.table;
      if (tirage < 60 && !vivantes.empty()) {
        const auto& [t, id] = vivantes[hasard() % vivantes.size()];
        table = t;
        fiche["id"] = id;
      }
      auto r = db.enregistrerFiche(table, fiche, "ecrivain");
      if (!r) return 1;
      const std::string id = r->at("id").get<std::string>();
      if (!fiche.contains("id")) vivantes.emplace_back(table, id);
      annoncer("U\t" + table + "\t" + id + "\t" + std::to_string(r->at("version_enregistrement").get<long long>()) +
               "\t" + r->at("op_uuid").get<std::string>() + "\n");
    }
  }
}
