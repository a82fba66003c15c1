// Banc de charge du cycle d'échange (pas un test) : un vrai serveur du réseau local sur
// 127.0.0.1, une vraie base SQLite dans un dossier temporaire, le contrôleur du cœur avec son
// minuteur de 2000 ms, et N collaborateurs simulés (un fil chacun, une connexion par requête)
// qui créent puis modifient chacun ses 50 fiches, sur une base de 5 000 fiches (la taille d'un
// atelier après quelques années), pendant la durée voulue. Pendant ce temps, un fil « poste » mesure
// la latence de deux commandes du bureau (lecture de la liste du module 1, écriture d'une fiche
// de caisse) ; la même mesure, sans charge, sert de référence dans la même exécution, et un
// jumeau (autre base, ni serveur ni collaborateur) la refait pendant la charge.
// À la fin : changements acceptés par le serveur contre fiches et entrées de journal en base
// (égaux : rien de perdu, rien de doublé), durées des cycles.
//
//   banc_cycle_equipe [collaborateurs=32] [duree_s=60] [reference_s=10] [fiches_initiales=5000]
//                     [changements_par_transaction=64]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/commun/aleatoire.h"
#include "core/commun/horloge.h"
#include "core/store/base_donnees.h"
#include "core/team/controleur_equipe.h"
#include "host/http/client_essai.h"
#include "host/http/socket.h"
#include "host/lan/runtime_wifi.h"

namespace {

using namespace korvan;
using Horloge_ = std::chrono::steady_clock;

double centile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const auto i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(v.size() - 1) + 0.5);
  return v[std::min(i, v.size() - 1)];
}

struct Latences {
  std::vector<double> lecture, ecriture;
};

struct Reponse {
  int statut = 0;
  Json json;
};

Reponse poster(std::uint16_t port, const std::string& cible, const Json& corps, const std::string& jeton = {}) {
  std::vector<std::pair<std::string, std::string>> entetes{{"Content-Type", "application/json"}};
  if (!jeton.empty()) entetes.emplace_back("Authorization", "Bearer " + jeton);
  Reponse r;
  essai::OptionsEnvoi envoi;
  envoi.delai = std::chrono::seconds(60);  // une réponse lente reste une réponse
  if (auto lue = essai::analyserReponse(essai::echanger(port, essai::requete("POST", cible, ecrireJson(corps), entetes), envoi))) {
    r.statut = lue->statut;
    r.json = lireJson(lue->corps).value_or(Json());
  }
  return r;
}

// Mesure les deux commandes du poste jusqu'à `fin` : une écriture toutes les 20 ms, une
// lecture de la liste toutes les cinq (assez d'écritures pour que leur p99 ne tienne pas à
// une ou deux mesures).
Latences mesurerPoste(BaseDonnees& base, const std::atomic<bool>& fin, const std::string& prefixe) {
  Latences l;
  int n = 0;
  while (!fin.load()) {
    if (n % 5 == 0) {
      const auto t0 = Horloge_::now();
      (void)base.lireFichesModule("commandes_menuiserie", false);
      l.lecture.push_back(std::chrono::duration<double, std::milli>(Horloge_::now() - t0).count());
    }
    const auto t1 = Horloge_::now();
    (void)base.enregistrerFiche("caisse_menuiserie", Json{{"id", prefixe + std::to_string(n++)}, {"libelle", "poste"}}, "proprietaire");
    l.ecriture.push_back(std::chrono::duration<double, std::milli>(Horloge_::now() - t1).count());
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return l;
}

void imprimerLatences(const char* nom, const Latences& l) {
  std::printf("| %-22s | %6zu | %8.2f | %8.2f | %8.2f | %8.2f | %8.2f | %8.2f |\n", nom, l.ecriture.size(), centile(l.lecture, 50),
              centile(l.lecture, 95), centile(l.lecture, 99), centile(l.ecriture, 50), centile(l.ecriture, 95),
              centile(l.ecriture, 99));
}

}  // namespace

int main(int argc, char** argv) {
  const int collaborateurs = argc > 1 ? std::atoi(argv[1]) : 32;
  const int duree_s = argc > 2 ? std::atoi(argv[2]) : 60;
  const int reference_s = argc > 3 ? std::atoi(argv[3]) : 10;
  const int initiales = argc > 4 ? std::atoi(argv[4]) : 5000;
  const std::size_t parTransaction = argc > 5 ? static_cast<std::size_t>(std::atoi(argv[5])) : kChangementsParTransaction;
  constexpr int kFichesParCollaborateur = 50;
  const auto dossier = std::filesystem::temp_directory_path() / ("korvan-banc-cycle-" + uuidV4());
  std::filesystem::create_directories(dossier);

  int code = 0;
  {
    auto ouverte = BaseDonnees::ouvrir(dossier, horlogeSysteme());
    if (!ouverte) {
      std::fprintf(stderr, "%s\n", ouverte.message().c_str());
      return 1;
    }
    BaseDonnees& base = *ouverte.valeur();
    const std::string empreinte(64, 'a');
    for (int i = 0; i < collaborateurs; ++i)
      (void)base.poser(kTableComptes, Json{{"id", "c" + std::to_string(i)}, {"identifiant", "collab" + std::to_string(i)},
                                           {"nom_complet", "Collaborateur " + std::to_string(i)}, {"role", "operateur"},
                                           {"sel_hex", std::string(32, '0')}, {"pin_hash_hex", empreinte}, {"actif", true},
                                           {"premier_acces", false}});

    for (int debut = 0; debut < initiales; debut += 1000) {
      Json lot = Json::array();
      for (int k = debut; k < std::min(initiales, debut + 1000); ++k)
        lot.push_back(Json{{"id", "ini-" + std::to_string(k)}, {"numero_commande", "CMD-" + std::to_string(k)},
                           {"nom_client", "Client " + std::to_string(k)}, {"quantite", k % 9 + 1}});
      (void)base.enregistrerFiches("commandes_menuiserie", lot, "proprietaire");
    }

    OptionsWifi ow;
    ow.donneesLocales = [] { return std::optional<std::filesystem::path>(); };
    ow.interfaces = [] { return std::vector<InterfaceReseau>{}; };
    ow.ressources = [](std::string_view) { return std::optional<RessourceDecompressee>(); };
    ow.adresseEcoute = "127.0.0.1";
    ow.lier = [](std::string_view ip, std::uint16_t) { return lierEcoute(ip, 0); };
    WifiRuntime serveur(std::move(ow));

    std::mutex m;
    std::vector<double> durees;
    std::size_t ecritesCycles = 0, ignorees = 0, echecs = 0;
    OptionsControleurEquipe oc;
    oc.identite = {"KORVAN Tavelor", "banc", "com.korvan.tavelor"};
    oc.journalTechnique = [](const std::string&) {};
    oc.changementsParTransaction = parTransaction;
    std::atomic<bool> vidage{false};  // cycles de fin, lancés à la main : hors des durées
    oc.apresCycle = [&](const BilanCycle& b) {
      std::lock_guard l(m);
      if (!vidage.load()) durees.push_back(static_cast<double>(b.dureeUs) / 1000.0);
      if (std::getenv("KORVAN_BANC_DETAIL"))
        std::fprintf(stderr, "cycle : %zu écrites, %lld ms (tirage %lld, écriture %lld, poussée %lld), attente %zu\n", b.ecrites,
                     static_cast<long long>(b.dureeUs / 1000), static_cast<long long>(b.tirageUs / 1000),
                     static_cast<long long>(b.ecritureUs / 1000), static_cast<long long>(b.pousseeUs / 1000), b.enAttente);
      ecritesCycles += b.ecrites;
      ignorees += b.ignorees;
      if (!b.echec.empty()) ++echecs;
    };
    ControleurEquipe controleur(base, serveur, oc);
    auto rapport = controleur.demarrerServeur(0);
    if (!rapport) {
      std::fprintf(stderr, "%s\n", rapport.message().c_str());
      return 1;
    }
    const auto port = rapport.valeur().at("port").get<std::uint16_t>();
    controleur.lancerMinuteur();

    // Référence : le poste seul, serveur en marche mais sans collaborateur.
    std::atomic<bool> fin{false};
    std::thread ref([&] {
      std::this_thread::sleep_for(std::chrono::seconds(reference_s));
      fin = true;
    });
    const Latences sansCharge = mesurerPoste(base, fin, "ref-");
    ref.join();

    std::vector<std::string> jetons(static_cast<std::size_t>(collaborateurs));
    for (int i = 0; i < collaborateurs; ++i) {
      auto r = poster(port, "/api/wifi/login",
                      Json{{"identifiant", "collab" + std::to_string(i)}, {"pin_hash_hex", empreinte}, {"device_label", "banc"}});
      if (r.statut != 200) {
        std::fprintf(stderr, "connexion refusée (%d) pour collab%d\n", r.statut, i);
        return 1;
      }
      jetons[static_cast<std::size_t>(i)] = r.json.at("token").get<std::string>();
    }

    fin = false;
    std::atomic<std::size_t> acceptees{0}, refusees{0}, sansReponse{0};
    std::vector<double> latencesMutation;
    std::vector<std::thread> fils;
    for (int i = 0; i < collaborateurs; ++i) {
      fils.emplace_back([&, i] {
        std::vector<double> locales;
        int n = 0;
        while (!fin.load()) {
          const std::string id = "c" + std::to_string(i) + "-" + std::to_string(n % kFichesParCollaborateur);
          const std::string op = "op-c" + std::to_string(i) + "-" + std::to_string(n++);
          const auto t0 = Horloge_::now();
          // Sans base_version : la dernière écriture l'emporte, aucun conflit attendu ici.
          const auto r = poster(port, "/api/wifi/mutate",
                                Json{{"type", "upsert"}, {"table", "commandes_menuiserie"}, {"op_uuid", op},
                                     {"record", {{"id", id}, {"nom_client", "Client " + id}, {"quantite", n}}}},
                                jetons[static_cast<std::size_t>(i)]);
          locales.push_back(std::chrono::duration<double, std::milli>(Horloge_::now() - t0).count());
          if (r.statut == 200 && !r.json.value("idempotent", false)) acceptees++;
          else if (r.statut == 0) sansReponse++;
          else refusees++;
        }
        std::lock_guard l(m);
        latencesMutation.insert(latencesMutation.end(), locales.begin(), locales.end());
      });
    }
    std::thread minuterie([&] {
      std::this_thread::sleep_for(std::chrono::seconds(duree_s));
      fin = true;
    });
    // Jumeau : la même mesure, au même moment, sur une autre base sans serveur ni
    // collaborateur. Il subit la même charge de la machine (disque, processeurs) : l'écart
    // entre les deux est ce que l'équipe coûte au poste, le reste est la machine.
    Latences jumelle;
    std::thread jumeau([&] {
      auto autre = BaseDonnees::ouvrir(dossier / "jumeau", horlogeSysteme());
      if (autre) jumelle = mesurerPoste(*autre.valeur(), fin, "jumeau-");
    });
    const Latences sousCharge = mesurerPoste(base, fin, "charge-");
    minuterie.join();
    jumeau.join();
    for (auto& f : fils) f.join();

    // Les derniers changements : des cycles jusqu'à ce que rien n'attende plus, ici ni dans
    // la file du serveur, puis on vérifie en base.
    vidage = true;
    const auto debutVidage = Horloge_::now();
    int cyclesVidage = 0;
    for (; cyclesVidage < 1000; ++cyclesVidage) {
      const BilanCycle b = controleur.executerCycle();
      if (b.enAttente == 0 && b.ecrites == 0 && b.ignorees == 0 && b.echec.empty()) break;
    }
    const double vidageMs = std::chrono::duration<double, std::milli>(Horloge_::now() - debutVidage).count();
    const auto compteurs = base.compteursAccueil();
    const std::size_t enBase = compteurs ? compteurs.valeur().value("module1", std::size_t{0}) : 0;
    std::size_t journalCollab = 0;
    if (auto j = base.lireJournalRecent(10'000'000))
      for (const auto& e : j.valeur())
        if ((e.action == "CREATION" || e.action == "MODIFICATION") && e.utilisateur.rfind("collab", 0) == 0) ++journalCollab;
    const std::size_t fichesAttendues = static_cast<std::size_t>(initiales + collaborateurs * kFichesParCollaborateur);

    std::lock_guard l(m);
    std::printf("\n## Cycle d'échange : %d collaborateurs, %d s, %d fiches au départ (référence sans charge : %d s)\n\n", collaborateurs, duree_s, initiales, reference_s);
    std::printf("| mesure | valeur |\n|---|---|\n");
    std::printf("| changements acceptés par le serveur | %zu |\n", acceptees.load());
    std::printf("| requêtes refusées (autre que 200) / sans réponse | %zu / %zu |\n", refusees.load(), sansReponse.load());
    std::printf("| fiches du module 1 en base (attendues) | %zu (%zu) |\n", enBase, fichesAttendues);
    std::printf("| entrées CREATION + MODIFICATION des collaborateurs | %zu |\n", journalCollab);
    std::printf("| écrites par les cycles / ignorées / cycles en échec | %zu / %zu / %zu |\n", ecritesCycles, ignorees, echecs);
    std::printf("| cycles pendant la charge | %zu |\n", durees.size());
    std::printf("| arriéré écrit après la charge : cycles / durée (ms) | %d / %.0f |\n", cyclesVidage, vidageMs);
    std::printf("| durée d'un cycle p50 / p95 / p99 / max (ms) | %.1f / %.1f / %.1f / %.1f |\n", centile(durees, 50),
                centile(durees, 95), centile(durees, 99), durees.empty() ? 0.0 : *std::max_element(durees.begin(), durees.end()));
    std::printf("| latence d'une mutation p50 / p95 / p99 (ms) | %.1f / %.1f / %.1f |\n", centile(latencesMutation, 50),
                centile(latencesMutation, 95), centile(latencesMutation, 99));
    std::printf("\nCommandes du poste (ms) :\n\n| phase | écritures | liste p50 | liste p95 | liste p99 | écriture p50 | écriture p95 | écriture p99 |\n|---|---|---|---|---|---|---|---|\n");
    imprimerLatences("sans charge (référence)", sansCharge);
    imprimerLatences("pendant la charge", sousCharge);
    imprimerLatences("jumeau sans équipe", jumelle);
    const double p99Ref = centile(sansCharge.ecriture, 99), p99Charge = centile(sousCharge.ecriture, 99),
                 p99Jumeau = centile(jumelle.ecriture, 99);
    std::printf("\nÉcriture du poste p99 : pendant / référence = %.2f ; pendant / jumeau = %.2f\n",
                p99Ref > 0 ? p99Charge / p99Ref : 0.0, p99Jumeau > 0 ? p99Charge / p99Jumeau : 0.0);
    const bool egal = acceptees.load() == journalCollab && enBase == fichesAttendues;
    std::printf("\n%s\n", egal ? "Acceptés = écritures journalisées, fiches attendues en base : rien de perdu, rien de doublé."
                                 : "ÉCART : acceptés, journal et base diffèrent.");
    code = egal ? 0 : 3;
    controleur.arreterServeur();
  }
  std::error_code ec;
  std::filesystem::remove_all(dossier, ec);
  return code;
}
