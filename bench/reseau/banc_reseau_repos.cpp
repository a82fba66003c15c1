// Banc du réseau d'équipe au repos et au changement (pas un test) : vraie base SQLite, vrai
// serveur du réseau local sur 127.0.0.1, contrôleur du cœur, cinq « téléphones » (un fil
// chacun, une connexion par rafraîchissement toutes les 4 s, phase tirée au hasard). Pour
// chaque taille de base, deux manières dans la même exécution :
//   avant : à chaque cycle de 2 s, l'instantané entier reconstruit et poussé ; chaque
//           téléphone télécharge l'instantané entier, sans compression ;
//   après : le cycle ne pousse que ce qui a changé (rien au repos) ; chaque téléphone demande
//           « depuis » sa révision, réponses compressées.
// Mesures : temps CPU du processus pendant le repos (fils des téléphones déduits) ; octets
// reçus (tête et corps) par rafraîchissement au repos, par rafraîchissement qui porte une
// fiche changée, par premier chargement (instantané et interface) ; latence d'une fiche
// écrite sur le poste jusqu'à sa réception par chaque téléphone (p50, p95).
//
//   banc_reseau_repos [tailles=1000,25000,100000] [repos_s=20] [changements=8] [dist=ui/dist]
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <time.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/commun/horloge.h"
#include "core/store/base_donnees.h"
#include "core/team/controleur_equipe.h"
#include "host/http/client_essai.h"
#include "host/http/socket.h"
#include "host/lan/runtime_wifi.h"

namespace {

using namespace korvan;
using Montre = std::chrono::steady_clock;

constexpr int kTelephones = 5;
constexpr auto kPeriodeTelephone = std::chrono::milliseconds(4000);
const char* kTables[] = {"commandes_menuiserie", "catalogue_ouvrages", "stock_bois_quincaillerie", "personnel_atelier",
                         "caisse_menuiserie"};

double centile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

double cpuProcessus() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Temps CPU (s) d'un fil du processus, lu dans /proc (utime + stime, en tops d'horloge).
double cpuDuFil(long tid) {
  std::FILE* f = std::fopen(("/proc/self/task/" + std::to_string(tid) + "/stat").c_str(), "r");
  if (f == nullptr) return 0;
  char tampon[1024];
  const std::size_t n = std::fread(tampon, 1, sizeof tampon - 1, f);
  std::fclose(f);
  tampon[n] = '\0';
  const char* p = std::strrchr(tampon, ')');
  if (p == nullptr) return 0;
  // Après « ) » : état (3e champ), puis les champs 4 à 15 ; utime et stime sont les 14e et 15e.
  unsigned long long utime = 0, stime = 0;
  if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %llu %llu", &utime, &stime) != 2) return 0;
  return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double cpuFil() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

std::string degzipper(const std::string& octets) {
  z_stream z{};
  if (inflateInit2(&z, 15 + 32) != Z_OK) return {};
  std::string sortie;
  char tampon[1 << 16];
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(octets.data()));
  z.avail_in = static_cast<uInt>(octets.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = reinterpret_cast<Bytef*>(tampon);
    z.avail_out = sizeof tampon;
    rc = inflate(&z, Z_NO_FLUSH);
    sortie.append(tampon, sizeof tampon - z.avail_out);
  }
  inflateEnd(&z);
  return sortie;
}

struct Echange {
  std::size_t octets = 0;  // tête et corps reçus
  int statut = 0;
  std::string corps;  // décompressé
};

Echange obtenir(std::uint16_t port, const std::string& cible, const std::string& jeton, bool gzip) {
  std::vector<std::pair<std::string, std::string>> entetes;
  if (!jeton.empty()) entetes.emplace_back("Authorization", "Bearer " + jeton);
  if (gzip) entetes.emplace_back("Accept-Encoding", "gzip, deflate");
  essai::OptionsEnvoi envoi;
  envoi.delai = std::chrono::seconds(60);
  const std::string brut = essai::echanger(port, essai::requete("GET", cible, {}, entetes), envoi);
  Echange e;
  e.octets = brut.size();
  if (auto lue = essai::analyserReponse(brut)) {
    e.statut = lue->statut;
    const std::string* codage = lue->entete("Content-Encoding");
    e.corps = codage && *codage == "gzip" ? degzipper(lue->corps) : lue->corps;
  }
  return e;
}

std::string jetonDe(std::uint16_t port, const std::string& identifiant) {
  essai::OptionsEnvoi envoi;
  envoi.delai = std::chrono::seconds(30);
  const std::string corps = ecrireJson(Json{{"identifiant", identifiant}, {"pin_hash_hex", std::string(64, 'a')}});
  const auto lue = essai::analyserReponse(
      essai::echanger(port, essai::requete("POST", "/api/wifi/login", corps, {{"Content-Type", "application/json"}}), envoi));
  if (!lue) return {};
  return lireJson(lue->corps).value_or(Json::object()).value("token", "");
}

Json ficheRealiste(const std::string& id, int k) {
  return Json{{"id", id},
              {"numero", "N-" + std::to_string(k)},
              {"nom_client", "Client Ngoma " + std::to_string(k % 700)},
              {"telephone", "+242 06 " + std::to_string(100000 + k % 899999)},
              {"designation", "Porte isoplane iroko, cadre 7x5, quincaillerie laiton"},
              {"quantite", k % 9 + 1},
              {"prix_unitaire", 45000 + (k % 50) * 500},
              {"statut", k % 3 == 0 ? "Livrée" : "En cours"},
              {"date", "12/03/2026"},
              {"notes", "Livraison au chantier de Moungali, prévoir deux manœuvres."}};
}

struct Mesure {
  double cpuPourCent = 0;           // d'un cœur, pendant le repos, fils des téléphones déduits
  double cpuBrutPourCent = 0;       // d'un cœur, tout le processus (téléphones compris)
  double octetsRepos = 0;           // moyenne par rafraîchissement au repos
  double octetsChangement = 0;      // moyenne par rafraîchissement qui porte la fiche changée
  std::size_t octetsPremier = 0;    // instantané entier + interface
  std::vector<double> latences;     // ms, écriture sur le poste → réception par un téléphone
};

// Un téléphone : rafraîchit toutes les 4 s jusqu'à `fin` ; note les octets de chaque réponse et,
// pour chaque marque attendue, l'instant de sa première réception.
struct Telephone {
  std::string jeton;
  std::uint64_t revision = 0;
  bool avecRevision = false;
  std::vector<std::size_t> octets;
  std::vector<std::pair<std::string, Montre::time_point>> vues;  // marque, instant
  std::vector<std::size_t> octetsAvecMarque;
  double cpu = 0;
  std::atomic<long> tid{0};
};

Mesure mesurer(BaseDonnees& base, ControleurEquipe& controleur, std::uint16_t port, bool apres, int repos_s,
               int changements, const std::vector<std::string>& interface) {
  Mesure m;
  // Premier chargement : l'interface puis l'instantané entier.
  const std::string jetonPremier = jetonDe(port, "banc0");
  for (const auto& chemin : interface) m.octetsPremier += obtenir(port, chemin, {}, apres).octets;
  m.octetsPremier += obtenir(port, "/api/wifi/snapshot", jetonPremier, apres).octets;

  std::vector<Telephone> telephones(kTelephones);
  for (int i = 0; i < kTelephones; ++i) telephones[i].jeton = jetonDe(port, "banc" + std::to_string(i));

  std::atomic<bool> fin{false};
  std::mutex mm;
  std::vector<std::string> marquesAttendues;  // sous mm
  std::mt19937 alea(42);
  std::vector<std::thread> fils;
  for (int i = 0; i < kTelephones; ++i) {
    const auto decalage = std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 3999)(alea));
    fils.emplace_back([&, i, decalage] {
      Telephone& t = telephones[i];
      t.tid.store(static_cast<long>(::syscall(SYS_gettid)));
      const double cpu0 = cpuFil();
      auto prochain = Montre::now() + decalage;
      while (!fin.load()) {
        std::this_thread::sleep_until(prochain);
        prochain += kPeriodeTelephone;
        if (fin.load()) break;
        const std::string cible = apres && t.avecRevision ? "/api/wifi/snapshot?depuis=" + std::to_string(t.revision)
                                                          : std::string("/api/wifi/snapshot");
        const Echange e = obtenir(port, cible, t.jeton, apres);
        const auto recu = Montre::now();
        if (e.statut != 200) continue;
        {
          std::lock_guard l(mm);
          t.octets.push_back(e.octets);
        }
        const auto j = lireJson(e.corps);
        if (j && j->contains("revision")) {
          t.revision = (*j)["revision"].get<std::uint64_t>();
          t.avecRevision = true;
        }
        std::vector<std::string> attendues;
        {
          std::lock_guard l(mm);
          attendues = marquesAttendues;
        }
        bool marque = false;
        for (const auto& a : attendues) {
          if (e.corps.find(a) == std::string::npos) continue;
          if (std::none_of(t.vues.begin(), t.vues.end(), [&](const auto& v) { return v.first == a; })) {
            t.vues.emplace_back(a, recu);
            marque = true;
          }
        }
        if (marque) t.octetsAvecMarque.push_back(e.octets);
      }
      t.cpu = cpuFil() - cpu0;
    });
  }

  // Repos : rien ne change.
  // Chaque téléphone a reçu son premier instantané entier (lent à 100 000 fiches) : ce n'est
  // pas du repos.
  for (int attente = 0; attente < 600; ++attente) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::lock_guard l(mm);
    if (std::all_of(telephones.begin(), telephones.end(), [](const Telephone& t) { return !t.octets.empty(); })) break;
  }
  std::this_thread::sleep_for(std::chrono::seconds(1));
  std::vector<std::size_t> dejaVus;
  {
    std::lock_guard l(mm);
    for (auto& t : telephones) dejaVus.push_back(t.octets.size());
  }
  const auto cpuTelephones = [&] {
    double c = 0;
    for (auto& t : telephones) c += cpuDuFil(t.tid.load());
    return c;
  };
  const double cpu0 = cpuProcessus(), tel0 = cpuTelephones();
  const auto debutRepos = Montre::now();
  std::this_thread::sleep_for(std::chrono::seconds(repos_s));
  const double cpu1 = cpuProcessus(), tel1 = cpuTelephones();
  const double duree = std::chrono::duration<double>(Montre::now() - debutRepos).count();
  std::vector<std::size_t> octetsRepos;
  {
    std::lock_guard l(mm);
    for (std::size_t i = 0; i < telephones.size(); ++i)
      octetsRepos.insert(octetsRepos.end(), telephones[i].octets.begin() + static_cast<std::ptrdiff_t>(dejaVus[i]),
                         telephones[i].octets.end());
  }

  // Changements : une fiche écrite sur le poste toutes les 2,5 s, cycle déclenché comme après
  // un enregistrement du Propriétaire.
  std::vector<std::pair<std::string, Montre::time_point>> ecrites;
  for (int c = 0; c < changements; ++c) {
    const std::string marque = "MARQUE-" + std::string(apres ? "A" : "B") + "-" + std::to_string(c) + "-" +
                               std::to_string(std::chrono::steady_clock::now().time_since_epoch().count() % 100000);
    {
      std::lock_guard l(mm);
      marquesAttendues.push_back(marque);
    }
    const auto t0 = Montre::now();
    (void)base.enregistrerFiche("commandes_menuiserie", Json{{"id", "chg-0"}, {"numero", marque}}, "proprietaire");
    controleur.declencher();
    ecrites.emplace_back(marque, t0);
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(6500));
  fin.store(true);
  for (auto& f : fils) f.join();

  std::vector<std::size_t> octetsChangement;
  for (auto& t : telephones) {
    octetsChangement.insert(octetsChangement.end(), t.octetsAvecMarque.begin(), t.octetsAvecMarque.end());
    for (const auto& [marque, quand] : ecrites)
      for (const auto& [vue, recu] : t.vues)
        if (vue == marque) m.latences.push_back(std::chrono::duration<double, std::milli>(recu - quand).count());
  }
  // CPU des fils téléphones pendant le repos, lu fil par fil dans /proc.
  const double cpuPoste = std::max(0.0, (cpu1 - cpu0) - (tel1 - tel0));
  m.cpuPourCent = 100.0 * cpuPoste / duree;
  m.cpuBrutPourCent = 100.0 * (cpu1 - cpu0) / duree;
  const auto moyenne = [](const std::vector<std::size_t>& v) {
    double s = 0;
    for (auto x : v) s += static_cast<double>(x);
    return v.empty() ? 0.0 : s / static_cast<double>(v.size());
  };
  m.octetsRepos = moyenne(octetsRepos);
  m.octetsChangement = moyenne(octetsChangement);
  return m;
}

// Manière d'avant : un instantané entier poussé à chaque cycle.
struct PousseeEntiere {
  ControleurEquipe* controleur = nullptr;
  std::atomic<bool> actif{false};
};

std::vector<std::string> ressourcesInterface(const std::filesystem::path& dist) {
  std::vector<std::string> chemins{"/"};
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dist / "assets", ec)) {
    const std::string nom = e.path().filename().string();
    if (nom.ends_with(".js") && nom.find("worker") == std::string::npos) chemins.push_back("/assets/" + nom);
    if (nom.ends_with(".css")) chemins.push_back("/assets/" + nom);
  }
  return chemins;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> tailles{1000, 25000, 100000};
  if (argc > 1) {
    tailles.clear();
    std::stringstream ss(argv[1]);
    for (std::string t; std::getline(ss, t, ',');) tailles.push_back(std::atoi(t.c_str()));
  }
  const int repos_s = argc > 2 ? std::atoi(argv[2]) : 20;
  const int changements = argc > 3 ? std::atoi(argv[3]) : 8;
  const std::filesystem::path dist = argc > 4 ? argv[4] : KORVAN_DIST_BANC;
  const auto interface = ressourcesInterface(dist);

  std::printf("taille,maniere,cpu_repos_pct_coeur,cpu_repos_brut_pct_coeur,octets_rafraichissement_repos,octets_rafraichissement_changement,"
              "octets_premier_chargement,latence_p50_ms,latence_p95_ms,echantillons\n");
  for (const int taille : tailles) {
    const auto dossier = std::filesystem::temp_directory_path() / ("korvan-banc-reseau-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dossier);
    auto ouverte = BaseDonnees::ouvrir(dossier, horlogeSysteme());
    if (!ouverte) {
      std::fprintf(stderr, "%s\n", ouverte.message().c_str());
      return 1;
    }
    BaseDonnees& base = *ouverte.valeur();
    for (int i = 0; i < kTelephones; ++i)
      (void)base.poser(kTableComptes, Json{{"id", "c" + std::to_string(i)}, {"identifiant", "banc" + std::to_string(i)},
                                           {"nom_complet", "Téléphone " + std::to_string(i)}, {"role", "gestionnaire"},
                                           {"sel_hex", std::string(32, '0')}, {"pin_hash_hex", std::string(64, 'a')},
                                           {"actif", true}, {"premier_acces", false}});
    for (int debut = 0; debut < taille; debut += 1000) {
      Json lot = Json::array();
      for (int k = debut; k < std::min(taille, debut + 1000); ++k) lot.push_back(ficheRealiste("f" + std::to_string(k), k));
      (void)base.enregistrerFiches(kTables[(debut / 1000) % 5], lot, "proprietaire");
    }

    for (const bool apres : {false, true}) {
      OptionsWifi ow;
      ow.donneesLocales = [] { return std::optional<std::filesystem::path>(); };
      ow.interfaces = [] { return std::vector<InterfaceReseau>{}; };
      ow.ressources = [](std::string_view) { return std::optional<RessourceDecompressee>(); };
      ow.dossierDist = dist;
      ow.adresseEcoute = "127.0.0.1";
      ow.lier = [](std::string_view ip, std::uint16_t) { return lierEcoute(ip, 0); };
      WifiRuntime serveur(std::move(ow));
      PousseeEntiere entiere;
      OptionsControleurEquipe oc;
      oc.identite = {"KORVAN Tavelor", "banc", "com.korvan.tavelor"};
      oc.journalTechnique = [](const std::string&) {};
      // Avant : chaque cycle finit par l'instantané entier reconstruit et poussé.
      oc.apresCycle = [&entiere](const BilanCycle&) {
        if (entiere.actif.load()) (void)entiere.controleur->pousser();
      };
      ControleurEquipe controleur(base, serveur, oc);
      entiere.controleur = &controleur;
      entiere.actif.store(!apres);
      auto rapport = controleur.demarrerServeur(0);
      if (!rapport) {
        std::fprintf(stderr, "%s\n", rapport.message().c_str());
        return 1;
      }
      const auto port = rapport.valeur()["port"].get<std::uint16_t>();
      controleur.lancerMinuteur();
      const Mesure m = mesurer(base, controleur, port, apres, repos_s, changements, interface);
      entiere.actif.store(false);
      serveur.arreter();
      std::printf("%d,%s,%.2f,%.2f,%.0f,%.0f,%zu,%.0f,%.0f,%zu\n", taille, apres ? "apres" : "avant", m.cpuPourCent,
                  m.cpuBrutPourCent,
                  m.octetsRepos, m.octetsChangement, m.octetsPremier, centile(m.latences, 50), centile(m.latences, 95),
                  m.latences.size());
      std::fflush(stdout);
    }
    ouverte.valeur().reset();
    std::filesystem::remove_all(dossier);
  }
  return 0;
}
