/*
 * Sends raw bytes to a local server, collects what comes back, and builds or parses simple HTTP
 * messages for tests. The usual path is requete to make the bytes, echanger to connect, send and
 * read, then analyserReponse to split the result. ConnexionEssai owns the socket, and echanger is
 * a thin sequence over it; tests needing their own pace can call the same steps directly.
 */
#include "host/http/client_essai.h"

#include "host/plateforme/reseau.h"

namespace korvan::essai {
namespace {

// Folds only A to Z, so the result does not depend on the locale. The size test also keeps b[i] in
// range.
bool memeNomSansCasse(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto bas = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (bas(a[i]) != bas(b[i])) return false;
  }
  return true;
}

}  // namespace

// A failed connection is not reported here; connectee() must be asked before the socket is used.
ConnexionEssai::ConnexionEssai(std::uint16_t port) : fd_(reseau::connecterTcp("127.0.0.1", port)) {}

ConnexionEssai::~ConnexionEssai() { reseau::fermer(fd_); }

// The system may take only part of the data: if 4 bytes out of 10 go, the view moves on and the
// next turn sends the other 6. Zero counts as failure, otherwise the loop might never end.
bool ConnexionEssai::envoyer(std::string_view octets) {
  while (!octets.empty()) {
    const reseau::Morceau m{octets.data(), octets.size()};
    const long n = reseau::envoyer(fd_, std::span(&m, 1));
    if (n < 0 && reseau::estInterruption(reseau::derniereErreur())) continue;
    if (n <= 0) return false;
    octets.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Closes one direction only: the server sees the end of the request while its answer can still be
// read.
void ConnexionEssai::fermerEcriture() { reseau::fermerEmission(fd_); }

std::string ConnexionEssai::lireTout(std::chrono::milliseconds delai) {
  std::string recu;
  fermee_par_serveur_ = false;
  // The deadline is fixed once, so a server that sends one byte at a time cannot prolong the read.
  // Every turn, including one after an interruption, waits only for the time left.
  const auto limite = std::chrono::steady_clock::now() + delai;
  char tampon[65536];
  for (;;) {
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(limite - std::chrono::steady_clock::now());
    if (reste.count() <= 0) break;
    const Prise prises[] = {fd_};
    std::uint8_t pretes[1] = {0};
    const int r = reseau::attendreLecture(prises, pretes, static_cast<int>(reste.count()));
    if (r < 0 && reseau::estInterruption(reseau::derniereErreur())) continue;
    if (r <= 0) break;
    const long n = reseau::recevoir(fd_, tampon, sizeof tampon, false);
    if (n <= 0) {  // fermeture propre ou RST
      fermee_par_serveur_ = true;
      break;
    }
    recu.append(tampon, static_cast<std::size_t>(n));
  }
  return recu;
}

std::string echanger(std::uint16_t port, std::string_view octets, OptionsEnvoi options) {
  ConnexionEssai connexion(port);
  if (!connexion.connectee()) return {};
  // Un envoi interrompu (serveur qui ferme tôt) n'empêche pas de lire ce qui est revenu.
  (void)connexion.envoyer(octets);
  if (options.fermerEcriture) connexion.fermerEcriture();
  return connexion.lireTout(options.delai);
}

const std::string* ReponseLue::entete(std::string_view nom) const {
  for (const auto& [n, v] : entetes)
    if (memeNomSansCasse(n, nom)) return &v;
  return nullptr;
}

std::optional<ReponseLue> analyserReponse(std::string_view octets) {
  const std::size_t fin = octets.find("\r\n\r\n");
  if (fin == std::string_view::npos) return std::nullopt;
  const std::string_view tete = octets.substr(0, fin);
  ReponseLue r;
  std::size_t pos = tete.find("\r\n");
  const std::string_view ligne = tete.substr(0, pos);
  // Twelve characters cover the prefix and a three-digit status. In "HTTP/1.1 200 OK", the status
  // starts at 9 and the reason at 13.
  if (ligne.substr(0, 9) != "HTTP/1.1 " || ligne.size() < 12) return std::nullopt;
  r.statut = std::stoi(std::string(ligne.substr(9, 3)));
  r.raison = std::string(ligne.size() > 13 ? ligne.substr(13) : std::string_view{});
  // When the status line stands alone, pos is already npos and no header is read. Since pos
  // advances before the separator is sought, skipping a line without ": " cannot stall the loop.
  while (pos != std::string_view::npos) {
    const std::size_t debut = pos + 2;
    pos = tete.find("\r\n", debut);
    const std::string_view l = tete.substr(debut, pos == std::string_view::npos ? std::string_view::npos : pos - debut);
    const std::size_t dp = l.find(": ");
    if (dp == std::string_view::npos) continue;
    r.entetes.emplace_back(std::string(l.substr(0, dp)), std::string(l.substr(dp + 2)));
  }
  // The body is whatever follows the blank line; it is not checked against Content-Length.
  r.corps = std::string(octets.substr(fin + 4));
  return r;
}

std::string requete(std::string_view methode, std::string_view cible, std::string_view corps,
                    const std::vector<std::pair<std::string, std::string>>& entetes, bool avecLongueur) {
  std::string r;
  r += methode;
  r += ' ';
  r += cible;
  r += " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  for (const auto& [n, v] : entetes) r += n + ": " + v + "\r\n";
  if (!corps.empty() || avecLongueur) r += "Content-Length: " + std::to_string(corps.size()) + "\r\n";
  r += "\r\n";
  r += corps;
  return r;
}

}  // namespace korvan::essai
