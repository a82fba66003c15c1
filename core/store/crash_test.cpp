// Résistance aux pannes : un écrivain (store_ecrivain_crash) est tué (SIGKILL, TerminateProcess) à des instants
// quelconques, y compris pendant l'ouverture et la création du schéma. Après chaque mort, la
// base s'ouvre, est intègre, son journal est intact, chaque fiche a autant de versions que
// d'entrées CREATION/MODIFICATION et tout ce que l'écrivain a annoncé comme validé est là.
// La création du Propriétaire et l'enregistrement de la structure sont entiers ou absents :
// jamais de compte sans sa structure et son entrée "INITIALISATION", jamais de structure sans
// son entrée "MAJ_PARAMETRES".
//
// Nombre de morts : 60 (et 8 installations) par défaut ; KORVAN_TOURS_CRASH et
// KORVAN_TOURS_INSTALLATION le changent pour le banc de bench/store/.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "core/commun/plateforme/processus.h"
#include "core/commun/plateforme/systeme.h"
#include "core/modules/module.h"
#include "core/store/base_donnees.h"
#include "core/store/essai_base.h"

namespace korvan {
namespace {

using essai::DossierTemporaire;
using essai::SqlBrut;
using Cle = std::pair<std::string, std::string>;  // (table, id)

struct Ecrivain {
  std::unique_ptr<systeme::ProcessusEnfant> processus;
  std::string lu;

  Ecrivain(const std::filesystem::path& dossier, std::uint64_t graine, bool installation = false) {
    std::vector<std::string> arguments{systeme::cheminUtf8(dossier), std::to_string(graine)};
    if (installation) arguments.emplace_back("installation");
    auto p = systeme::ProcessusEnfant::lancer(KORVAN_ECRIVAIN_CRASH, arguments);
    if (!p) throw std::runtime_error("lancement de l'écrivain : " + p.message());
    processus = std::move(p.valeur());
  }

  // Lit ce qui arrive jusqu'à l'échéance, ou jusqu'à ce que `assez` dise stop. Faux à la fin
  // du tube.
  template <class Assez>
  bool lireJusqua(std::chrono::steady_clock::time_point echeance, Assez assez) {
    while (!assez()) {
      const auto reste = echeance - std::chrono::steady_clock::now();
      if (reste <= std::chrono::steady_clock::duration::zero()) return true;
      if (!processus->lire(lu, std::chrono::duration_cast<std::chrono::microseconds>(reste))) return false;
    }
    return true;
  }
  bool lireJusqua(std::chrono::steady_clock::time_point echeance) {
    return lireJusqua(echeance, [] { return false; });
  }
  long lignes() const { return static_cast<long>(std::count(lu.begin(), lu.end(), '\n')); }

  // Mort brutale puis lecture de tout ce qui était déjà dans le tube. Vrai si l'écrivain
  // vivait encore (tué, pas sorti de lui-même).
  bool tuer() { return processus->tuer(lu); }
};

struct Annonces {
  std::map<Cle, std::pair<long long, std::string>> ecrites;  // dernière version annoncée et son op
  std::map<Cle, long long> formation;
  std::set<Cle> supprimees;
  std::set<std::string> proprietaires;  // id du compte, ou sous-dossier en installation
  std::vector<std::string> structures;  // nomOrganisme, dans l'ordre

  // Seules les lignes complètes comptent : une ligne coupée par la mort n'a pas été annoncée.
  void lire(const std::string& texte) {
    std::istringstream flux(texte);
    std::string ligne;
    while (std::getline(flux, ligne)) {
      if (flux.eof()) break;  // pas de « \n » final
      // Sortie standard en mode texte sous Windows : fins de ligne CRLF.
      if (!ligne.empty() && ligne.back() == '\r') ligne.pop_back();
      std::vector<std::string> c;
      std::string champ;
      std::istringstream l(ligne);
      while (std::getline(l, champ, '\t')) c.push_back(champ);
      if (c[0] == "U") ecrites[{c[1], c[2]}] = {std::stoll(c[3]), c[4]};
      if (c[0] == "F") formation[{c[1], c[2]}] = std::stoll(c[3]);
      if (c[0] == "D") supprimees.insert({c[1], c[2]});
      if (c[0] == "P") proprietaires.insert(c[1]);
      if (c[0] == "S") structures.push_back(c[1]);
    }
  }
};

int tours(const char* variable, int parDefaut) {
  const char* v = std::getenv(variable);
  const int n = v != nullptr ? std::atoi(v) : 0;
  return n > 0 ? n : parDefaut;
}

// Compte, structure et entrées du journal qui les accompagnent : entiers ou absents. Renvoie
// l'id du compte, vide s'il n'y en a pas.
std::string verifierComptesEtStructure(BaseDonnees& base, const std::vector<EntreeJournal>& chaine) {
  const auto comptes = base.lireTout(kTableComptes);
  const auto structure = base.lireUn(kTableParametres, kCleStructure);
  EXPECT_TRUE(comptes.ok() && structure.ok());
  if (!comptes.ok() || !structure.ok()) return {};
  std::vector<const EntreeJournal*> initialisations, parametres;
  for (const auto& e : chaine) {
    if (e.action == "INITIALISATION") initialisations.push_back(&e);
    if (e.action == "INITIALISATION" || e.action == "MAJ_PARAMETRES") parametres.push_back(&e);
  }
  if (comptes->empty()) {
    EXPECT_FALSE(structure->has_value()) << "structure sans compte";
    EXPECT_TRUE(parametres.empty()) << "entrée de paramètres sans compte";
    return {};
  }
  EXPECT_EQ(comptes->size(), 1u);
  EXPECT_TRUE(structure->has_value()) << "compte sans structure";
  EXPECT_EQ(initialisations.size(), 1u) << "compte sans son entrée INITIALISATION";
  if (!structure->has_value() || initialisations.size() != 1u) return {};
  const Json& compte = comptes->at(0);
  EXPECT_EQ(initialisations[0]->utilisateur, compte.value("identifiant", ""));
  // La structure stockée est celle de la dernière entrée de paramètres.
  EXPECT_EQ((*structure)->at("valeur").value("nomOrganisme", ""), parametres.back()->details);
  return compte.value("id", "");
}

void verifierApresLaMort(const std::filesystem::path& dossier, const Annonces& annonces, int tour) {
  SCOPED_TRACE("tour " + std::to_string(tour));
  auto ouverte = BaseDonnees::ouvrir(dossier, horlogeSysteme());
  ASSERT_TRUE(ouverte.ok()) << ouverte.message();
  BaseDonnees& base = *ouverte.valeur();
  EXPECT_EQ(SqlBrut(dossier / kNomFichierBase).valeur("PRAGMA integrity_check"), "ok");
  const auto verification = base.verifierJournal();
  ASSERT_TRUE(verification.ok()) << verification.message();
  EXPECT_TRUE(verification->intact) << verification->versJson().dump();

  std::map<std::string, int> creations, modifications;
  const auto entrees = base.lireJournalRecent(10000000);
  ASSERT_TRUE(entrees.ok()) << entrees.message();
  for (const auto& e : entrees.valeur()) {
    if (e.action == "CREATION") ++creations[e.cible];
    if (e.action == "MODIFICATION") ++modifications[e.cible];
  }
  const std::vector<EntreeJournal> chaine(entrees->rbegin(), entrees->rend());
  const std::string proprietaire = verifierComptesEtStructure(base, chaine);
  if (!annonces.proprietaires.empty()) {
    EXPECT_TRUE(annonces.proprietaires.count(proprietaire)) << "Propriétaire annoncé absent";
  }
  if (!annonces.structures.empty()) {
    // Chaque structure annoncée a son entrée, et la dernière annoncée ou une plus récente est stockée.
    std::vector<std::string> details;
    for (const auto& e : chaine)
      if (e.action == "MAJ_PARAMETRES") details.push_back(e.details);
    const auto derniere = std::find(details.begin(), details.end(), annonces.structures.back());
    EXPECT_NE(derniere, details.end()) << annonces.structures.back();
    EXPECT_GE(details.size(), annonces.structures.size());
  }
  std::set<Cle> tombstones;
  const auto liste = base.lireTombstones();
  ASSERT_TRUE(liste.ok()) << liste.message();
  for (const auto& t : liste.valeur())
    tombstones.insert({t["table"].get<std::string>(), t["id"].get<std::string>()});

  std::map<Cle, Json> fiches;
  for (const auto& m : modulesAtelier()) {
    const auto table = base.lireTout(m.table);
    ASSERT_TRUE(table.ok()) << table.message();
    for (const auto& f : table.valeur()) {
      const std::string id = f["id"];
      const std::string cible = m.table + ":" + id;
      const long long version = f["version_enregistrement"];
      if (f["est_formation"] == true) {
        EXPECT_EQ(creations[cible] + modifications[cible], 0) << cible;
      } else {
        EXPECT_EQ(creations[cible], 1) << cible;
        EXPECT_EQ(version, creations[cible] + modifications[cible]) << cible;
        EXPECT_FALSE(tombstones.count({m.table, id})) << cible;
      }
      fiches[{m.table, id}] = f;
    }
  }
  // La liste garde les 2000 derniers tombstones : une fois pleine, les plus anciens sont partis
  // et ne prouvent plus une suppression validée mais pas encore annoncée.
  const bool listePleine = tombstones.size() >= kTombstonesMax;
  for (const auto& [cle, attendu] : annonces.ecrites) {
    const auto it = fiches.find(cle);
    if (it == fiches.end()) {
      // Absente : seulement si sa suppression a été validée (annoncée, ou tombstone présent).
      EXPECT_TRUE(listePleine || annonces.supprimees.count(cle) || tombstones.count(cle))
          << cle.first << ":" << cle.second;
      continue;
    }
    const long long version = it->second["version_enregistrement"];
    EXPECT_GE(version, attendu.first) << cle.second;
    if (version == attendu.first) {
      EXPECT_EQ(it->second["op_uuid"], attendu.second) << cle.second;
    }
  }
  for (const auto& [cle, version] : annonces.formation) {
    const auto it = fiches.find(cle);
    ASSERT_NE(it, fiches.end()) << cle.second;
    EXPECT_EQ(it->second["version_enregistrement"], version);
    EXPECT_EQ(it->second["est_formation"], true);
  }
  for (const auto& cle : annonces.supprimees) {
    EXPECT_FALSE(fiches.count(cle)) << cle.second;
    if (!listePleine) {
      EXPECT_TRUE(tombstones.count(cle)) << cle.second;
    }
  }
}

TEST(ResistanceAuxPannes, SigkillAuHasardNeCasseRien) {
  DossierTemporaire dossier;
  const std::uint64_t graine = std::random_device{}();
  SCOPED_TRACE("graine " + std::to_string(graine));
  std::mt19937_64 hasard(graine);
  Annonces annonces;
  const int kTours = tours("KORVAN_TOURS_CRASH", 60);
  std::size_t lignes = 0;
  for (int tour = 0; tour < kTours; ++tour) {
    Ecrivain ecrivain(dossier.chemin(), graine + static_cast<std::uint64_t>(tour));
    const auto debut = std::chrono::steady_clock::now();
    if (tour == 1) {
      // Tant que l'écrivain tient la base, une seconde instance est refusée. Sa première ligne
      // suit la dérivation du PIN du Propriétaire : la borne ne fait que déclarer l'échec (10 s
      // ont été dépassées sur une machine chargée, sous ASan).
      ecrivain.lireJusqua(debut + std::chrono::minutes(2), [&] { return ecrivain.lignes() > 0; });
      ASSERT_GT(ecrivain.lignes(), 0);
      auto seconde = BaseDonnees::ouvrir(dossier.chemin(), horlogeSysteme());
      ASSERT_FALSE(seconde.ok());
      EXPECT_EQ(seconde.err().code, CodeErreur::Conflit) << seconde.message();
    }
    // Mort à un instant quelconque. Un tour sur quatre : dans les premières millisecondes
    // (ouverture, création du schéma). Les autres : après un nombre tiré d'écritures annoncées
    // puis un petit délai, pour tomber au milieu d'une transaction quelle que soit la vitesse
    // du disque.
    if (tour % 4 == 0) {
      ecrivain.lireJusqua(debut + std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(hasard)));
    } else {
      const long attendues = std::uniform_int_distribution<long>(1, 30)(hasard);
      ecrivain.lireJusqua(debut + std::chrono::seconds(10), [&] { return ecrivain.lignes() >= attendues; });
      ecrivain.lireJusqua(std::chrono::steady_clock::now() +
                          std::chrono::microseconds(std::uniform_int_distribution<int>(0, 3000)(hasard)));
    }
    ASSERT_TRUE(ecrivain.tuer()) << "l'écrivain s'est arrêté seul";
    annonces.lire(ecrivain.lu);
    lignes += static_cast<std::size_t>(ecrivain.lignes());
    verifierApresLaMort(dossier.chemin(), annonces, tour);
    if (HasFatalFailure()) return;
  }
  // L'essai n'a de sens que si l'écrivain a vraiment écrit entre les morts.
  EXPECT_GT(lignes, 150u);
  EXPECT_FALSE(annonces.supprimees.empty());
  EXPECT_FALSE(annonces.proprietaires.empty());
  EXPECT_FALSE(annonces.structures.empty());
  RecordProperty("ecritures_annoncees", static_cast<int>(lignes));
}

// Morts pendant des créations du Propriétaire à la chaîne (dérivation, ouverture d'une base
// neuve, transaction) : chaque base est intègre, son journal intact, et elle a soit son compte,
// sa structure et son entrée "INITIALISATION", soit rien.
TEST(ResistanceAuxPannes, SigkillPendantLaCreationDuProprietaire) {
  const std::uint64_t graine = std::random_device{}();
  SCOPED_TRACE("graine " + std::to_string(graine));
  std::mt19937_64 hasard(graine);
  const int kTours = tours("KORVAN_TOURS_INSTALLATION", 8);
  std::size_t creees = 0;
  for (int tour = 0; tour < kTours; ++tour) {
    SCOPED_TRACE("tour " + std::to_string(tour));
    DossierTemporaire dossier;
    Ecrivain ecrivain(dossier.chemin(), graine, true);
    // Une à trois créations (≈ 0,15 s chacune, surtout la dérivation), puis une mort au hasard.
    const auto debut = std::chrono::steady_clock::now();
    ecrivain.lireJusqua(debut + std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 500)(hasard)));
    ASSERT_TRUE(ecrivain.tuer()) << "l'écrivain s'est arrêté seul";
    Annonces annonces;
    annonces.lire(ecrivain.lu);
    for (const auto& sous : std::filesystem::directory_iterator(dossier.chemin())) {
      const std::string nom = sous.path().filename().string();
      SCOPED_TRACE(nom);
      auto ouverte = BaseDonnees::ouvrir(sous.path(), horlogeSysteme());
      ASSERT_TRUE(ouverte.ok()) << ouverte.message();
      BaseDonnees& base = *ouverte.valeur();
      EXPECT_EQ(SqlBrut(sous.path() / kNomFichierBase).valeur("PRAGMA integrity_check"), "ok");
      const auto verification = base.verifierJournal();
      ASSERT_TRUE(verification.ok()) << verification.message();
      EXPECT_TRUE(verification->intact);
      const auto entrees = base.lireJournalRecent(100);
      ASSERT_TRUE(entrees.ok()) << entrees.message();
      const std::string compte =
          verifierComptesEtStructure(base, std::vector<EntreeJournal>(entrees->rbegin(), entrees->rend()));
      if (annonces.proprietaires.count(nom)) {
        EXPECT_FALSE(compte.empty()) << "création annoncée absente";
      }
      if (!compte.empty()) ++creees;
    }
  }
  RecordProperty("proprietaires_crees", static_cast<int>(creees));
}

}  // namespace
}  // namespace korvan
