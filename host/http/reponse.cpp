/*
 * Builds HTTP responses, formats their head and writes them to a socket. A body is the string
 * corps followed by the shared pieces of suite, and tailleCorps, corpsComplet and ecrireReponse
 * must agree on which pieces count, since Content-Length comes from the first. ecrireReponse sends
 * head and pieces from where they lie in memory, without joining them.
 */
#include "host/http/reponse.h"

#include <algorithm>
#include <cstring>
#include <span>


namespace korvan {
namespace {

// A line break inside a value would end the header early and turn the rest into another one.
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

std::size_t ReponseHttp::tailleCorps() const noexcept {
  std::size_t n = corps.size();
  // Null pieces are skipped here, in corpsComplet and at sending alike. Counting them differently
  // in one place would make the announced length false.
  for (const auto& m : suite)
    if (m) n += m->size();
  return n;
}

std::string ReponseHttp::corpsComplet() const {
  std::string tout;
  tout.reserve(tailleCorps());
  tout += corps;
  for (const auto& m : suite)
    if (m) tout += *m;
  return tout;
}

// A status that needs its own phrase must be listed here; 500 is served by the default.
std::string_view phraseRaison(int statut) noexcept {
  switch (statut) {
    case 200: return "OK";
    case 204: return "No Content";
    case 304: return "Not Modified";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 429: return "Too Many Requests";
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
  // This header is replaced rather than dropped, so a response keeps a content type even when the
  // given one cannot be written.
  tete += contientFinDeLigne(reponse.typeContenu) ? std::string("application/octet-stream") : reponse.typeContenu;
  tete += "\r\nContent-Length: ";
  tete += std::to_string(reponse.tailleCorps());
  tete += "\r\nCache-Control: ";
  tete += contientFinDeLigne(reponse.cacheControl) || reponse.cacheControl.empty() ? std::string("no-store")
                                                                                   : reponse.cacheControl;
  tete += "\r\nConnection: close\r\n";
  for (const auto& [nom, valeur] : reponse.entetesSupplementaires) {
    // A colon in the name would move the boundary between name and value. The whole header is left
    // out, and the others are still written.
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

Resultat<void> ecrireReponse(Prise fd, const ReponseHttp& reponse) {
  // The pieces only point into tete and the response, so both must stay alive and unchanged until
  // the last send.
  const std::string tete = teteReponse(reponse);
  std::vector<reseau::Morceau> morceaux;
  morceaux.reserve(2 + reponse.suite.size());
  const auto ajouter = [&](const std::string& s) {
    if (!s.empty()) morceaux.push_back({s.data(), s.size()});
  };
  ajouter(tete);
  ajouter(reponse.corps);
  for (const auto& m : reponse.suite)
    if (m) ajouter(*m);
  std::size_t premier = 0;
  while (premier < morceaux.size()) {
    const long n = reseau::envoyer(fd, std::span(morceaux).subspan(premier));
    if (n < 0) {
      const int code = reseau::derniereErreur();
      // Nothing was taken by the interrupted call, so the same pieces are offered again.
      if (reseau::estInterruption(code)) continue;
      return erreur(CodeErreur::Interne, "Écriture de la réponse impossible : " + reseau::descriptionErreur(code));
    }
    std::size_t reste = static_cast<std::size_t>(n);
    // A send may stop inside a piece. With a head of 100 and a body of 50, sending 120 finishes
    // the head, leaves reste at 20, and the body resumes 20 bytes further with 30 to go.
    while (premier < morceaux.size() && reste >= morceaux[premier].taille) {
      reste -= morceaux[premier].taille;
      ++premier;
    }
    if (premier < morceaux.size()) {
      morceaux[premier].donnees += reste;
      morceaux[premier].taille -= reste;
    }
  }
  return {};
}

}  // namespace korvan
