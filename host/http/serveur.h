// Serveur HTTP minimal partagé par le mode « serve » et le serveur du réseau local :
// un fil d'acceptation qui sonde une écoute non bloquante (30 ms par défaut), un fil par
// connexion acceptée, une requête par connexion, puis fermeture.
//
// Borne : au plus `connexionsMax` fils de connexion à la fois (64 par défaut). Au-delà, le
// fil d'acceptation cesse d'accepter : les connexions en trop attendent dans la file du
// noyau (listen(SOMAXCONN)) et sont servies dès qu'un fil se libère ; aucune n'est refusée
// par le serveur lui-même. L'arrêt reste vu en une période de sondage pendant cette attente.
//
// Fils : le gestionnaire est appelé sur le fil de la connexion, simultanément pour plusieurs
// connexions ; il protège lui-même l'état qu'il partage. demanderArret() est sûr depuis tout
// fil ; arreter() et le destructeur attendent la fin du fil d'acceptation et de toutes les
// connexions acceptées (chacune bornée par ses délais de lecture et d'écriture).
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>

#include "core/commun/resultat.h"
#include "host/http/reponse.h"
#include "host/http/requete.h"
#include "host/http/socket.h"

namespace korvan {

struct OptionsServeurHttp {
  LimitesHttp limites;
  std::size_t connexionsMax = 64;
  std::chrono::milliseconds sondage{30};           // attente d'une connexion entre deux vérifications de l'arrêt
  std::chrono::milliseconds pauseApresErreur{60};  // après un échec d'acceptation autre que « rien en attente »
  // Après la réponse : fermeture de notre côté en écriture, puis lecture et abandon de ce que
  // le client envoie encore (au plus ce délai). Sans cela, des octets non lus (corps
  // au-delà du plafond) feraient partir un RST qui peut effacer la réponse chez le client.
  std::chrono::milliseconds drainageMax{1000};
};

// Donné au gestionnaire pour écrire la réponse quand il le juge bon : le serveur du réseau
// local écrit après avoir rendu son verrou. Une seule réponse par connexion.
class EcrivainReponse {
 public:
  explicit EcrivainReponse(int fd) noexcept : fd_(fd) {}
  EcrivainReponse(const EcrivainReponse&) = delete;
  EcrivainReponse& operator=(const EcrivainReponse&) = delete;

  // Échoue si une réponse est déjà partie, si le pair a fermé ou si le délai est dépassé.
  Resultat<void> envoyer(const ReponseHttp& reponse);
  bool envoyee() const noexcept { return envoyee_; }

 private:
  int fd_;
  bool envoyee_ = false;
};

// Le gestionnaire qui n'envoie rien ferme la connexion sans réponse ; celui qui lève une
// exception sans avoir répondu donne 500 (l'exception ne sort pas du fil).
using GestionnaireHttp = std::function<void(const RequeteHttp&, EcrivainReponse&)>;

// Adapte un gestionnaire qui construit sa réponse : elle est écrite après son retour.
GestionnaireHttp gestionnaireSimple(std::function<ReponseHttp(const RequeteHttp&)> construire);

class ServeurHttp {
 public:
  // Prend une écoute déjà liée (lierEcoute), la passe en non bloquant et lance le fil
  // d'acceptation. Échec : mode non bloquant refusé, port illisible, fil non créé.
  static Resultat<std::unique_ptr<ServeurHttp>> demarrer(Descripteur ecoute, GestionnaireHttp gestionnaire,
                                                         OptionsServeurHttp options = {});
  // lierEcoute puis demarrer.
  static Resultat<std::unique_ptr<ServeurHttp>> ouvrir(std::string_view ip, std::uint16_t port,
                                                       GestionnaireHttp gestionnaire,
                                                       OptionsServeurHttp options = {});

  ~ServeurHttp();
  ServeurHttp(const ServeurHttp&) = delete;
  ServeurHttp& operator=(const ServeurHttp&) = delete;

  std::uint16_t port() const noexcept { return port_; }

  // Non bloquant : le fil d'acceptation finit à sa prochaine vérification et ferme l'écoute ;
  // les connexions déjà acceptées vont à leur terme.
  void demanderArret() noexcept;
  // demanderArret(), puis attend le fil d'acceptation et toutes les connexions.
  void arreter();
  // Vrai quand le fil d'acceptation est fini et qu'aucune connexion n'est en cours.
  bool termine() const;
  std::size_t connexionsActives() const;

  struct Partage;  // état partagé avec les fils de connexion (détail d'implémentation)

 private:
  ServeurHttp(std::shared_ptr<Partage> partage, std::uint16_t port);

  std::shared_ptr<Partage> partage_;
  std::uint16_t port_;
  std::thread accepteur_;
};

}  // namespace korvan
