#include "host/http/requete.h"

#include <sys/socket.h>
#include <sys/types.h>

#include <algorithm>
#include <cerrno>

#include "host/http/texte_http.h"

namespace korvan {
namespace {

constexpr std::string_view kFinTete = "\r\n\r\n";

// Découpe en mots séparés par des blancs Unicode ; s'arrête après `max` mots.
std::vector<std::string_view> mots(std::string_view ligne, std::size_t max) {
  std::vector<std::string_view> resultat;
  std::size_t pos = 0;
  while (pos < ligne.size() && resultat.size() < max) {
    // Saute les blancs.
    while (pos < ligne.size()) {
      std::size_t p = pos;
      if (!estBlancUnicode(lireCodePoint(ligne, p))) break;
      pos = p;
    }
    if (pos >= ligne.size()) break;
    const std::size_t debut = pos;
    while (pos < ligne.size()) {
      std::size_t p = pos;
      if (estBlancUnicode(lireCodePoint(ligne, p))) break;
      pos = p;
    }
    resultat.push_back(ligne.substr(debut, pos - debut));
  }
  return resultat;
}

// Ligne suivante à partir de `pos` (jusqu'à LF, un CR final retiré) ; avance `pos`.
std::string_view ligneSuivante(std::string_view texte, std::size_t& pos) {
  const std::size_t lf = texte.find('\n', pos);
  const std::size_t fin = lf == std::string_view::npos ? texte.size() : lf;
  std::string_view ligne = texte.substr(pos, fin - pos);
  pos = lf == std::string_view::npos ? texte.size() : lf + 1;
  if (!ligne.empty() && ligne.back() == '\r') ligne.remove_suffix(1);
  return ligne;
}

}  // namespace

const std::string* RequeteHttp::entete(std::string_view nom) const {
  for (const auto& [n, v] : entetes)
    if (n == nom) return &v;
  return nullptr;
}

std::vector<std::string_view> RequeteHttp::valeursEntete(std::string_view nom) const {
  std::vector<std::string_view> valeurs;
  for (const auto& [n, v] : entetes)
    if (n == nom) valeurs.emplace_back(v);
  return valeurs;
}

std::optional<std::string> jetonBearer(std::string_view valeur) {
  if (valeur.size() <= 6) return std::nullopt;
  if (valeur[0] != 'B' && valeur[0] != 'b') return std::nullopt;
  if (valeur.substr(1, 6) != "earer ") return std::nullopt;
  return std::string(rogner(valeur.substr(7)));
}

std::size_t longueurContenu(std::string_view valeur, std::size_t plafond) {
  const auto n = lireEntierNonSigne(valeur);
  if (!n) return 0;
  return *n > plafond ? plafond : static_cast<std::size_t>(*n);
}

std::optional<RequeteHttp> analyserTete(std::string_view tete, const LimitesHttp& limites) {
  const std::string texte = utf8AvecRemplacement(tete);
  std::size_t pos = 0;
  const std::string_view ligneRequete = ligneSuivante(texte, pos);
  const auto m = mots(ligneRequete, 2);
  if (m.size() < 2) return std::nullopt;

  RequeteHttp requete;
  requete.methode = std::string(m[0]);
  requete.cible = std::string(m[1]);
  const std::size_t question = requete.cible.find('?');
  if (question == std::string::npos) {
    requete.chemin = decoderPourcent(requete.cible);
  } else {
    requete.chemin = decoderPourcent(std::string_view(requete.cible).substr(0, question));
    requete.chaineRequete = requete.cible.substr(question + 1);
  }

  while (pos < texte.size()) {
    const std::string_view ligne = ligneSuivante(texte, pos);
    if (ligne.empty()) break;
    const std::size_t deuxPoints = ligne.find(':');
    if (deuxPoints == std::string_view::npos) continue;
    std::string nom = minusculesAscii(rogner(ligne.substr(0, deuxPoints)));
    std::string valeur(rogner(ligne.substr(deuxPoints + 1)));
    if (nom == "authorization") {
      // Seule une forme « Bearer » valide remplace un jeton déjà vu.
      if (auto jeton = jetonBearer(valeur)) requete.jeton = std::move(*jeton);
    } else if (nom == "content-length") {
      requete.longueurContenu = longueurContenu(valeur, limites.corpsMax);
    }
    requete.entetes.emplace_back(std::move(nom), std::move(valeur));
  }
  return requete;
}

std::optional<RequeteHttp> lireRequete(const SourceOctets& source, const LimitesHttp& limites) {
  const std::size_t taille = std::max<std::size_t>(1, limites.tailleLecture);
  std::vector<char> bloc(taille);  // une lecture, ajoutée ensuite : pas de remise à zéro du tampon
  const auto lire = [&](std::size_t demande) -> std::size_t {
    const long n = source(bloc.data(), std::min(demande, taille));
    return n <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), std::min(demande, taille));
  };

  std::string tampon;
  std::size_t finTete = std::string::npos;
  for (;;) {
    const std::size_t avant = tampon.size();
    const std::size_t n = lire(taille);
    if (n == 0) return std::nullopt;
    tampon.append(bloc.data(), n);
    // La fin de tête peut chevaucher deux lectures : on repart trois octets avant.
    const std::size_t depart = avant >= kFinTete.size() - 1 ? avant - (kFinTete.size() - 1) : 0;
    const std::size_t trouve = tampon.find(kFinTete, depart);
    if (trouve != std::string::npos) {
      finTete = trouve + kFinTete.size();
      break;
    }
    if (tampon.size() > limites.teteMax) return std::nullopt;
  }

  auto requete = analyserTete(std::string_view(tampon).substr(0, finTete), limites);
  if (!requete) return std::nullopt;

  std::string corps = tampon.substr(finTete);
  tampon.clear();
  tampon.shrink_to_fit();
  const std::size_t attendu = requete->longueurContenu;
  if (corps.size() < attendu) corps.reserve(attendu);
  while (corps.size() < attendu) {
    // On ne lit jamais au-delà de la longueur annoncée (plafonnée).
    const std::size_t n = lire(attendu - corps.size());
    if (n == 0) break;
    corps.append(bloc.data(), n);
  }
  if (corps.size() > attendu) corps.resize(attendu);
  requete->corps = std::move(corps);
  return requete;
}

std::optional<RequeteHttp> lireRequete(int fd, const LimitesHttp& limites) {
  const SourceOctets source = [fd](char* tampon, std::size_t taille) -> long {
    for (;;) {
      const ssize_t n = ::recv(fd, tampon, taille, 0);
      if (n < 0 && errno == EINTR) continue;
      return static_cast<long>(n);
    }
  };
  return lireRequete(source, limites);
}

}  // namespace korvan
