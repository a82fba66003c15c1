#include "host/http/serveur.h"

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>

namespace korvan {

struct ServeurHttp::Partage {
  GestionnaireHttp gestionnaire;
  OptionsServeurHttp options;
  std::atomic<bool> arret{false};
  std::atomic<bool> accepteurFini{false};
  mutable std::mutex m;
  std::condition_variable cv;
  std::size_t actives = 0;
};

namespace {

using Partage = ServeurHttp::Partage;

int enMs(std::chrono::milliseconds d) {
  const auto n = d.count();
  return n < 0 ? 0 : n > 60000 ? 60000 : static_cast<int>(n);
}

// Lit et jette ce que le client envoie encore, jusqu'à sa fermeture ou la fin du délai.
void drainer(int fd, std::chrono::milliseconds delai) {
  if (::shutdown(fd, SHUT_WR) != 0) return;
  const auto limite = std::chrono::steady_clock::now() + delai;
  char poubelle[4096];
  for (;;) {
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
    if (reste.count() <= 0) return;
    pollfd p{fd, POLLIN, 0};
    const int r = ::poll(&p, 1, enMs(reste));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return;
    const ssize_t n = ::recv(fd, poubelle, sizeof poubelle, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) return;
  }
}

void servirConnexion(const std::shared_ptr<Partage>& partage, Descripteur recue) {
  struct Fin {
    Partage& p;
    ~Fin() {
      std::lock_guard verrou(p.m);
      --p.actives;
      p.cv.notify_all();
    }
  } fin{*partage};
  // Déclarée après `fin` : le socket est fermé avant que le serveur ne compte la connexion finie.
  Descripteur connexion = std::move(recue);

  const int fd = connexion.get();
  const OptionsServeurHttp& options = partage->options;
  // Aucune exception ne sort du fil (mémoire épuisée comprise) : la connexion est fermée.
  try {
    if (!configurerConnexion(fd, options.limites)) return;
    const auto requete = lireRequete(fd, options.limites);
    if (!requete) return;  // tête mal formée ou incomplète : fermeture sans réponse

    EcrivainReponse ecrivain(fd);
    try {
      partage->gestionnaire(*requete, ecrivain);
    } catch (...) {
      if (!ecrivain.envoyee()) (void)ecrivain.envoyer(ReponseHttp::texte(500, "Internal Server Error"));
    }
    if (ecrivain.envoyee()) drainer(fd, options.drainageMax);
  } catch (...) {
  }
}

void boucleAcceptation(const std::shared_ptr<Partage>& partage, Descripteur ecoute) {
  Partage& p = *partage;
  const int attente = enMs(p.options.sondage);
  const std::size_t max = p.options.connexionsMax == 0 ? 1 : p.options.connexionsMax;
  while (!p.arret.load()) {
    {
      std::unique_lock verrou(p.m);
      if (p.actives >= max) {
        // Borne atteinte : on n'accepte plus ; la file du noyau garde les suivantes.
        p.cv.wait_for(verrou, p.options.sondage);
        continue;
      }
    }
    pollfd attendu{ecoute.get(), POLLIN, 0};
    const int r = ::poll(&attendu, 1, attente);
    if (r < 0 && errno != EINTR) {
      std::this_thread::sleep_for(p.options.pauseApresErreur);
      continue;
    }
    if (r <= 0 || p.arret.load()) continue;
    const int fd = ::accept4(ecoute.get(), nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR && errno != ECONNABORTED)
        std::this_thread::sleep_for(p.options.pauseApresErreur);
      continue;
    }
    Descripteur connexion(fd);
    {
      std::lock_guard verrou(p.m);
      ++p.actives;
    }
    try {
      std::thread(servirConnexion, partage, std::move(connexion)).detach();
    } catch (...) {
      // Fil impossible : la connexion (déjà déplacée ou non) est fermée sans réponse.
      std::lock_guard verrou(p.m);
      --p.actives;
      p.cv.notify_all();
    }
  }
  ecoute.fermer();
  {
    std::lock_guard verrou(p.m);
    p.accepteurFini.store(true);
  }
  p.cv.notify_all();
}

}  // namespace

Resultat<void> EcrivainReponse::envoyer(const ReponseHttp& reponse) {
  if (envoyee_) return erreur(CodeErreur::Interne, "Réponse déjà envoyée");
  envoyee_ = true;
  return ecrireReponse(fd_, reponse);
}

GestionnaireHttp gestionnaireSimple(std::function<ReponseHttp(const RequeteHttp&)> construire) {
  return [construire = std::move(construire)](const RequeteHttp& requete, EcrivainReponse& ecrivain) {
    const ReponseHttp reponse = construire(requete);
    (void)ecrivain.envoyer(reponse);
  };
}

ServeurHttp::ServeurHttp(std::shared_ptr<Partage> partage, std::uint16_t port)
    : partage_(std::move(partage)), port_(port) {}

Resultat<std::unique_ptr<ServeurHttp>> ServeurHttp::demarrer(Descripteur ecoute, GestionnaireHttp gestionnaire,
                                                              OptionsServeurHttp options) {
  if (auto r = reglerNonBloquant(ecoute.get(), true); !r) return r.err();
  const auto port = portLocal(ecoute.get());
  if (!port) return port.err();
  auto partage = std::make_shared<Partage>();
  partage->gestionnaire = std::move(gestionnaire);
  partage->options = options;
  std::unique_ptr<ServeurHttp> serveur(new ServeurHttp(partage, *port));
  try {
    serveur->accepteur_ = std::thread(boucleAcceptation, partage, std::move(ecoute));
  } catch (const std::system_error& e) {
    return erreur(CodeErreur::Interne, std::string("Création du fil d'acceptation impossible : ") + e.what());
  }
  return serveur;
}

Resultat<std::unique_ptr<ServeurHttp>> ServeurHttp::ouvrir(std::string_view ip, std::uint16_t port,
                                                            GestionnaireHttp gestionnaire,
                                                            OptionsServeurHttp options) {
  auto ecoute = lierEcoute(ip, port);
  if (!ecoute) return ecoute.err();
  return demarrer(std::move(ecoute).valeur(), std::move(gestionnaire), options);
}

ServeurHttp::~ServeurHttp() { arreter(); }

void ServeurHttp::demanderArret() noexcept {
  partage_->arret.store(true);
  partage_->cv.notify_all();
}

void ServeurHttp::arreter() {
  demanderArret();
  if (accepteur_.joinable()) accepteur_.join();
  std::unique_lock verrou(partage_->m);
  partage_->cv.wait(verrou, [&] { return partage_->actives == 0; });
}

bool ServeurHttp::termine() const {
  std::lock_guard verrou(partage_->m);
  return partage_->accepteurFini.load() && partage_->actives == 0;
}

std::size_t ServeurHttp::connexionsActives() const {
  std::lock_guard verrou(partage_->m);
  return partage_->actives;
}

}  // namespace korvan
