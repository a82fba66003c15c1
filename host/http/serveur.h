// Serveur HTTP minimal partagé par le mode « serve » et le serveur du réseau local : une
// requête par connexion, puis fermeture.
//
// Deux rôles séparés, pour qu'un client lent ne retienne jamais un fil de service :
// - le fil d'écoute (un seul) accepte et lit : sockets non bloquants, poll() sur l'écoute et
//   sur toutes les connexions en cours de lecture (au plus `sondage`, 30 ms, entre deux
//   vérifications de l'arrêt), requête assemblée au fil des octets par un LecteurRequete ;
// - les fils de service (au plus `connexionsMax`, 64 par défaut, créés à la demande, finis
//   quand la file est vide) reçoivent seulement des requêtes lues en entier, appellent le
//   gestionnaire et écrivent la réponse en mode bloquant (délai d'écriture). Quand tous sont
//   occupés, les requêtes complètes attendent dans une file, dans l'ordre d'arrivée.
//
// Délais de lecture, comptés par le fil d'écoute : la requête entière doit arriver dans
// `limites.delaiRequete` (10 s) depuis l'acceptation, et jamais plus de `limites.delaiLecture`
// (5 s) sans un octet ; sinon fermeture sans réponse, comme pour une tête mal formée.
//
// Borne : au plus `connexionsEnAttenteMax` (256) connexions acceptées et pas encore confiées à
// un fil (en lecture ou en file). Quand une nouvelle arrive à la borne, la connexion en lecture
// la plus ancienne est fermée sans réponse : une requête normale arrive en un aller, seul un
// client qui traîne perd sa place, et une vague de clients lents ne bloque pas l'écoute. Si
// toutes sont des requêtes complètes en file, le fil d'écoute cesse d'accepter et la file du
// noyau (listen(SOMAXCONN)) garde les suivantes jusqu'à ce qu'un fil se libère. La mémoire est
// bornée de même (`octetsEnAttenteMax`) : au-delà, la connexion en lecture qui retient le plus
// d'octets est fermée sans réponse.
//
// Fils : le gestionnaire est appelé sur un fil de service, simultanément pour plusieurs
// connexions ; il protège lui-même l'état qu'il partage. demanderArret() est sûr depuis tout
// fil. À l'arrêt, le fil d'écoute ferme l'écoute, lit une dernière fois sans attendre les
// connexions en cours de lecture (une requête déjà arrivée en entier est servie, les autres
// sont fermées sans réponse) ; les requêtes complètes sont servies jusqu'au bout. arreter() et
// le destructeur attendent le fil d'écoute et tous les fils de service.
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
  std::size_t connexionsMax = 64;            // fils de service à la fois
  std::size_t connexionsEnAttenteMax = 256;  // acceptées, pas encore servies (en lecture ou en file)
  // Octets retenus par ces connexions (têtes en cours, corps reçus, requêtes en file). Au-delà,
  // la connexion en lecture qui en retient le plus est fermée sans réponse. 256 Mio : le pire
  // de 64 fils lisant chacun un corps de 4 Mio.
  std::size_t octetsEnAttenteMax = 256u * 1024u * 1024u;
  std::chrono::milliseconds sondage{30};     // attente du fil d'écoute entre deux vérifications de l'arrêt
  // Après un échec d'acceptation autre que « rien en attente » (descripteurs épuisés…) :
  // l'écoute n'est plus sondée pendant ce délai, les lectures en cours continuent.
  std::chrono::milliseconds pauseApresErreur{60};
  // Après la réponse : fermeture de notre côté en écriture, puis lecture et abandon de ce que
  // le client envoie encore (au plus ce délai). Sans cela, des octets non lus (corps
  // au-delà du plafond) feraient partir un RST qui peut effacer la réponse chez le client.
  std::chrono::milliseconds drainageMax{1000};
};

// Donné au gestionnaire pour écrire la réponse quand il le juge bon : le serveur du réseau
// local écrit après avoir rendu son verrou. Une seule réponse par connexion.
class EcrivainReponse {
 public:
  explicit EcrivainReponse(Prise fd) noexcept : fd_(fd) {}
  EcrivainReponse(const EcrivainReponse&) = delete;
  EcrivainReponse& operator=(const EcrivainReponse&) = delete;

  // Échoue si une réponse est déjà partie, si le pair a fermé ou si le délai est dépassé.
  Resultat<void> envoyer(const ReponseHttp& reponse);
  bool envoyee() const noexcept { return envoyee_; }

 private:
  Prise fd_;
  bool envoyee_ = false;
};

// Le gestionnaire qui n'envoie rien ferme la connexion sans réponse ; celui qui lève une
// exception sans avoir répondu donne 500 (l'exception ne sort pas du fil). La requête lui
// appartient pendant l'appel : il peut en déplacer le corps (4 Mio sur le réseau, 256 Mio pour
// le pont) au lieu de le copier.
using GestionnaireHttp = std::function<void(RequeteHttp&, EcrivainReponse&)>;

// Adapte un gestionnaire qui construit sa réponse : elle est écrite après son retour.
GestionnaireHttp gestionnaireSimple(std::function<ReponseHttp(RequeteHttp&)> construire);

class ServeurHttp {
 public:
  // Prend une écoute déjà liée (lierEcoute), la passe en non bloquant et lance le fil
  // d'écoute. Échec : mode non bloquant refusé, port illisible, fil non créé.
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

  // Non bloquant : le fil d'écoute finit à sa prochaine vérification et ferme l'écoute ; les
  // requêtes déjà lues en entier vont à leur terme.
  void demanderArret() noexcept;
  // demanderArret(), puis attend le fil d'écoute et tous les fils de service.
  void arreter();
  // Vrai quand le fil d'écoute est fini et qu'aucune requête n'est en file ni en service.
  bool termine() const;
  // Connexions confiées en ce moment à un fil de service.
  std::size_t connexionsActives() const;
  // Requêtes lues en entier qui attendent un fil de service.
  std::size_t requetesEnFile() const;

  struct Partage;  // état partagé avec les fils de service (détail d'implémentation)

 private:
  ServeurHttp(std::shared_ptr<Partage> partage, std::uint16_t port);

  std::shared_ptr<Partage> partage_;
  std::uint16_t port_;
  std::thread ecoute_;  // le fil d'écoute
};

}  // namespace korvan
