#include "host/http/reponse.h"

#include <sys/socket.h>
#include <sys/uio.h>

#include <cerrno>
#include <cstring>

#include "host/http/socket.h"

namespace korvan {
namespace {

bool contientFinDeLigne(std::string_view s) { return s.find_first_of("\r\n") != std::string_view::npos; }

}  // namespace

ReponseHttp ReponseHttp::json(int statut, const Json& valeur) {
  ReponseHttp r;
  r.statut = statut;
  r.typeContenu = std::string(kTypeJson);
  r.corps = ecrireJson(valeur);
  return r;
}

ReponseHttp ReponseHttp::texte(int statut, std::string corps) {
  ReponseHttp r;
  r.statut = statut;
  r.typeContenu = std::string(kTypeTexte);
  r.corps = std::move(corps);
  return r;
}

std::string_view phraseRaison(int statut) noexcept {
  switch (statut) {
    case 200: return "OK";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    default: return "Internal Server Error";
  }
}

std::string teteReponse(const ReponseHttp& reponse) {
  std::string tete;
  tete.reserve(160);
  tete += "HTTP/1.1 ";
  tete += std::to_string(reponse.statut);
  tete += ' ';
  tete += phraseRaison(reponse.statut);
  tete += "\r\nContent-Type: ";
  tete += contientFinDeLigne(reponse.typeContenu) ? std::string("application/octet-stream") : reponse.typeContenu;
  tete += "\r\nContent-Length: ";
  tete += std::to_string(reponse.corps.size());
  tete += "\r\nCache-Control: no-store\r\nConnection: close\r\n";
  for (const auto& [nom, valeur] : reponse.entetesSupplementaires) {
    if (nom.empty() || contientFinDeLigne(nom) || nom.find(':') != std::string::npos || contientFinDeLigne(valeur))
      continue;
    tete += nom;
    tete += ": ";
    tete += valeur;
    tete += "\r\n";
  }
  tete += "\r\n";
  return tete;
}

Resultat<void> ecrireReponse(int fd, const ReponseHttp& reponse) {
  const std::string tete = teteReponse(reponse);
  iovec morceaux[2] = {
      {const_cast<char*>(tete.data()), tete.size()},
      {const_cast<char*>(reponse.corps.data()), reponse.corps.size()},
  };
  int premier = 0;
  const int nombre = reponse.corps.empty() ? 1 : 2;
  while (premier < nombre) {
    msghdr message{};
    message.msg_iov = morceaux + premier;
    message.msg_iovlen = static_cast<decltype(message.msg_iovlen)>(nombre - premier);
    // MSG_NOSIGNAL : un pair parti ne doit pas tuer le processus par SIGPIPE.
    const ssize_t n = ::sendmsg(fd, &message, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return erreur(CodeErreur::Interne, "Écriture de la réponse impossible : " + descriptionErreur(errno));
    }
    std::size_t reste = static_cast<std::size_t>(n);
    while (premier < nombre && reste >= morceaux[premier].iov_len) {
      reste -= morceaux[premier].iov_len;
      ++premier;
    }
    if (premier < nombre) {
      morceaux[premier].iov_base = static_cast<char*>(morceaux[premier].iov_base) + reste;
      morceaux[premier].iov_len -= reste;
    }
  }
  return {};
}

}  // namespace korvan
