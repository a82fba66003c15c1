// Sockets TCP IPv4 du serveur : descripteur possédé (RAII), ouverture d'une écoute,
// lecture du port réellement lié, modes bloquant et non bloquant, délais d'une connexion.
// Un Descripteur appartient à un seul fil à la fois ; les fonctions libres sont sûres entre fils.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/commun/resultat.h"
#include "host/http/requete.h"
#include "host/plateforme/reseau.h"

namespace korvan {

class Descripteur {
 public:
  Descripteur() = default;
  explicit Descripteur(Prise fd) noexcept : fd_(fd) {}
  ~Descripteur() { fermer(); }
  Descripteur(Descripteur&& autre) noexcept : fd_(autre.liberer()) {}
  Descripteur& operator=(Descripteur&& autre) noexcept {
    if (this != &autre) {
      fermer();
      fd_ = autre.liberer();
    }
    return *this;
  }
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;

  Prise get() const noexcept { return fd_; }
  bool valide() const noexcept { return fd_ != kPriseAucune; }
  Prise liberer() noexcept {
    const Prise fd = fd_;
    fd_ = kPriseAucune;
    return fd;
  }
  void fermer() noexcept;

 private:
  Prise fd_ = kPriseAucune;
};

// Socket TCP lié à `ip`:`port` (IPv4 en notation pointée ; port 0 = choix du système) et en
// écoute. SO_REUSEADDR est posé : un port en TIME_WAIT se reprend, un port écouté par un
// autre reste refusé. Le message d'erreur est la seule description française de l'erreur du
// système (descriptionErreurSysteme), que l'appelant précède de son contexte.
Resultat<Descripteur> lierEcoute(std::string_view ip, std::uint16_t port);

// Port local effectivement lié ; message d'erreur : description du système.
Resultat<std::uint16_t> portLocal(Prise fd);

// Bascule O_NONBLOCK ; message d'erreur : description du système.
Resultat<void> reglerNonBloquant(Prise fd, bool non_bloquant);

// Connexion acceptée : mode bloquant et délais de lecture et d'écriture des limites.
Resultat<void> configurerConnexion(Prise fd, const LimitesHttp& limites);

}  // namespace korvan
