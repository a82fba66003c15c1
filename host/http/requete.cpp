/*
 * Turns received bytes into one RequeteHttp. LecteurRequete gathers bytes in tete_ until the blank
 * line, has analyserTete parse the head, then fills the body up to the Content-Length found there;
 * bytes beyond that are dropped. Its state leaves EnCours once and does not come back, and
 * prendre() then hands the request over. The lireRequete functions drive that reader from a
 * blocking source, asking for aLire() bytes at a time until the state changes or the source runs
 * dry.
 */
#include "host/http/requete.h"

#include "host/plateforme/reseau.h"

#include <algorithm>
#include <cerrno>

#include "core/commun/texte.h"
#include "core/commun/utf8.h"
#include "host/http/texte_http.h"

namespace korvan {
namespace {

// Only CR LF CR LF ends a head. ligneSuivante accepts lines ending in a bare LF, but a head made
// only of those is never seen as finished.
constexpr std::string_view kFinTete = "\r\n\r\n";

// Découpe en mots séparés par des espaces (celles que retire le rognage) ; s'arrête après `max` mots.
std::vector<std::string_view> mots(std::string_view ligne, std::size_t max) {
  std::vector<std::string_view> resultat;
  std::size_t pos = 0;
  while (pos < ligne.size() && resultat.size() < max) {
    // Saute les blancs.
    while (pos < ligne.size()) {
      std::size_t p = pos;
      if (!estEspace(lireCodePoint(ligne, p))) break;
      pos = p;
    }
    if (pos >= ligne.size()) break;
    const std::size_t debut = pos;
    while (pos < ligne.size()) {
      std::size_t p = pos;
      if (estEspace(lireCodePoint(ligne, p))) break;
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
  // Requiring more than 6 characters makes index 0 and substr(7) valid: "Bearer " has 7 and yields
  // an empty token, not an absence.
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
  // Lines and words below are views into this local copy, so whatever outlives the call is copied
  // into the request's own strings.
  const std::string texte = utf8AvecRemplacement(tete);
  std::size_t pos = 0;
  const std::string_view ligneRequete = ligneSuivante(texte, pos);
  const auto m = mots(ligneRequete, 2);
  if (m.size() < 2) return std::nullopt;

  RequeteHttp requete;
  requete.methode = std::string(m[0]);
  requete.cible = std::string(m[1]);
  // The split comes before decoding, so an encoded %3F stays in the path and does not open the
  // query string.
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
      // The last Content-Length wins, even an unreadable one: 3 followed by -1 leaves 0.
      requete.longueurContenu = longueurContenu(valeur, limites.corpsMax);
    }
    requete.entetes.emplace_back(std::move(nom), std::move(valeur));
  }
  return requete;
}

LecteurRequete::LecteurRequete(const LimitesHttp& limites) : limites_(limites) {}

std::size_t LecteurRequete::aLire() const noexcept {
  const std::size_t taille = std::max<std::size_t>(1, limites_.tailleLecture);
  if (etat_ != Etat::EnCours) return 0;
  if (!requete_) return taille;
  // Cannot wrap, since ajouterAuCorps never lets the body pass the announced length. With 40
  // announced, 30 received and reads of 16, the answer is 10.
  return std::min(taille, requete_->longueurContenu - requete_->corps.size());
}

void LecteurRequete::ajouterAuCorps(std::string_view octets) {
  std::string& corps = requete_->corps;
  const std::size_t attendu = requete_->longueurContenu;
  octets = octets.substr(0, attendu - corps.size());
  if (corps.size() + octets.size() > corps.capacity()) {
    // Croissance géométrique bornée par la longueur annoncée, prise à mesure que les octets
    // arrivent. Nouvelle chaîne plutôt que reserve() : celui-ci peut doubler la capacité
    // au-delà de ce qui est demandé.
    std::string plus;
    // With 100 announced, 40 held in a capacity of 40 and 10 arriving, this asks for max(50, 80) =
    // 80; the next growth is capped at 100.
    plus.reserve(std::min(attendu, std::max(corps.size() + octets.size(), 2 * corps.capacity())));
    plus.append(corps);
    corps.swap(plus);
  }
  corps.append(octets);
  if (corps.size() >= attendu) etat_ = Etat::Complete;
}

LecteurRequete::Etat LecteurRequete::ajouter(std::string_view octets) {
  if (etat_ != Etat::EnCours || octets.empty()) return etat_;
  if (requete_) {
    ajouterAuCorps(octets);
    return etat_;
  }
  const std::size_t avant = tete_.size();
  tete_.append(octets);
  // La fin de tête peut chevaucher deux lectures : on repart trois octets avant.
  const std::size_t depart = avant >= kFinTete.size() - 1 ? avant - (kFinTete.size() - 1) : 0;
  const std::size_t trouve = tete_.find(kFinTete, depart);
  if (trouve == std::string::npos) {
    // Checked after the search, so a head that ends within this very call is accepted even when it
    // passes teteMax.
    if (tete_.size() > limites_.teteMax) {
      etat_ = Etat::Rejetee;
      std::string().swap(tete_);
    }
    return etat_;
  }
  const std::size_t finTete = trouve + kFinTete.size();
  requete_ = analyserTete(std::string_view(tete_).substr(0, finTete), limites_);
  if (!requete_) {
    etat_ = Etat::Rejetee;
    std::string().swap(tete_);
    return etat_;
  }
  // A copy, not a view: tete_ is released on the next line while these body bytes are still
  // needed.
  const std::string reste = tete_.substr(finTete);
  std::string().swap(tete_);
  if (requete_->longueurContenu == 0) {
    etat_ = Etat::Complete;
    return etat_;
  }
  ajouterAuCorps(reste);
  return etat_;
}

LecteurRequete::Etat LecteurRequete::finDeFlux() {
  if (etat_ == Etat::EnCours) {
    etat_ = requete_ ? Etat::Complete : Etat::Rejetee;
    std::string().swap(tete_);
  }
  return etat_;
}

RequeteHttp LecteurRequete::prendre() {
  RequeteHttp requete = std::move(*requete_);
  // Moving out leaves the optional engaged, so it is emptied explicitly. The state stays Complete,
  // which keeps later calls to ajouter without effect.
  requete_.reset();
  return requete;
}

std::optional<RequeteHttp> lireRequete(const SourceOctets& source, const LimitesHttp& limites) {
  LecteurRequete lecteur(limites);
  // Une lecture, ajoutée ensuite : pas de remise à zéro d'un tampon par lecture.
  std::vector<char> bloc(std::max<std::size_t>(1, limites.tailleLecture));
  while (lecteur.etat() == LecteurRequete::Etat::EnCours) {
    const std::size_t demande = std::min(lecteur.aLire(), bloc.size());
    const long n = source(bloc.data(), demande);
    // Closure, error and timeout end the read alike; finDeFlux decides whether what arrived makes
    // a request.
    if (n <= 0) {
      lecteur.finDeFlux();
      break;
    }
    // Clamped to demande so the view stays inside bloc whatever count the source returns.
    lecteur.ajouter(std::string_view(bloc.data(), std::min(static_cast<std::size_t>(n), demande)));
  }
  if (lecteur.etat() != LecteurRequete::Etat::Complete) return std::nullopt;
  return lecteur.prendre();
}

std::optional<RequeteHttp> lireRequete(Prise fd, const LimitesHttp& limites) {
  const SourceOctets source = [fd](char* tampon, std::size_t taille) -> long {
    return reseau::recevoir(fd, tampon, taille, false);
  };
  return lireRequete(source, limites);
}

}  // namespace korvan
