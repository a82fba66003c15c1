// Couture réseau de l'hôte : sockets TCP IPv4, attente de lecture (poll, WSAPoll), envoi par
// morceaux, délais, et codes d'erreur du système. Deux implémentations : reseau_posix.cpp et
// reseau_windows.cpp ; la construction choisit. Une Prise appartient à un seul fil à la fois ;
// les fonctions sont sûres entre fils.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/commun/resultat.h"

namespace korvan {

// Descripteur (Linux) ou SOCKET (Windows) ; kPriseAucune : aucune.
using Prise = std::intptr_t;
inline constexpr Prise kPriseAucune = -1;

namespace reseau {

// À appeler avant tout socket (Winsock) ; sans effet sous Linux. Idempotent.
void initialiser();

struct Morceau {
  const char* donnees;
  std::size_t taille;
};

// Attente de lecture sur plusieurs prises. pretes[i] = 1 : données ou fermeture sur prises[i].
// Renvoie le nombre de prises prêtes, 0 à la fin du délai, -1 en cas d'erreur (derniereErreur).
int attendreLecture(std::span<const Prise> prises, std::span<std::uint8_t> pretes, int delaiMs);

// >0 octets lus, 0 fin du flux, -1 erreur (derniereErreur ; attente() si rien n'était prêt
// en lecture sans attente). Une interruption par signal est reprise ici.
long recevoir(Prise prise, char* tampon, std::size_t taille, bool sansAttente);
// Octets écrits (une partie des morceaux) ou -1 ; un pair parti ne tue jamais le processus.
long envoyer(Prise prise, std::span<const Morceau> morceaux);

// Connexion en attente, rendue non bloquante ; kPriseAucune sinon (derniereErreur).
// adressePair : IP du pair en texte (IPv4 ou IPv6), vide si la famille est inconnue.
Prise accepter(Prise ecoute, std::string& adressePair);
Prise connecterTcp(std::string_view ip, std::uint16_t port);
void fermer(Prise prise) noexcept;
// Fin de l'émission (le pair lit la fin du flux) ; faux si le système refuse.
bool fermerEmission(Prise prise) noexcept;

Resultat<Prise> ecouterTcp(std::string_view ip, std::uint16_t port);
Resultat<std::uint16_t> portLocal(Prise prise);
Resultat<void> reglerNonBloquant(Prise prise, bool nonBloquant);
Resultat<void> reglerDelais(Prise prise, std::chrono::milliseconds lecture, std::chrono::milliseconds ecriture);

int derniereErreur() noexcept;
bool estAttente(int code) noexcept;        // rien de prêt (EAGAIN, WSAEWOULDBLOCK)
bool estInterruption(int code) noexcept;   // EINTR
bool estAbandon(int code) noexcept;        // connexion abandonnée avant d'être acceptée
// Description française (la même que pour les erreurs de fichiers).
std::string descriptionErreur(int code);

// Vrai si `texte` est une adresse IPv4 en notation pointée.
bool estIpv4(std::string_view texte);

}  // namespace reseau
}  // namespace korvan
