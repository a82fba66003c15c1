/*
 * Turns a decoded URL path into a static response: the path is either a route to the entry page or
 * a file name, looked up first through the resource callback and then in the folder on disk. The
 * entry page is converted to valid UTF-8 and marked, whereas other files go out byte for byte.
 * preparerCacheStatique is a separate step that must run once the body is final, because the ETag
 * is computed from it. Nothing is remembered between calls, so a disk lookup lists the folders and
 * reads the file again.
 */
#include "host/lan/fichiers_statiques.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <system_error>

#include "core/commun/texte.h"
#include "core/commun/utf8.h"

namespace korvan {
namespace {

struct Fichier {
  std::string octets;
  std::string type;
};

// The size test comes first because the subtraction would wrap around for a name shorter than the
// suffix.
bool finitPar(std::string_view nom_minuscule, std::string_view fin) {
  return nom_minuscule.size() >= fin.size() && nom_minuscule.substr(nom_minuscule.size() - fin.size()) == fin;
}

std::optional<std::string> lireFichierRegulier(const std::filesystem::path& chemin) {
  std::error_code ec;
  // The error_code overload turns a missing or unreadable path into nullopt instead of an
  // exception, and a folder is refused here as well.
  if (!std::filesystem::is_regular_file(chemin, ec)) return std::nullopt;
  std::ifstream entree(chemin, std::ios::binary);
  if (!entree) return std::nullopt;
  std::ostringstream tampon;
  tampon << entree.rdbuf();
  // An empty file sets failbit on tampon, not badbit on entree, so it comes back as an empty
  // string and not as nullopt.
  if (entree.bad()) return std::nullopt;
  return std::move(tampon).str();
}

// Un segment de chemin qui ne nomme qu'une entrée du dossier, sur tous les systèmes : ni
// « \\ » ni « : » (sous Windows, séparateur, lecteur « C: » ou flux « nom:flux »), ni point ou
// espace final (Windows les retire : « local.css. » ouvrirait « local.css »).
bool segmentSimple(std::string_view s) {
  // The empty segment is what "a//b" or a trailing slash produces. The test on the last character
  // also refuses "..".
  if (s.empty() || s == "." || s.back() == '.' || s.back() == ' ') return false;
  return std::none_of(s.begin(), s.end(), [](char c) {
    // Without the cast, UTF-8 bytes from 0x80 up would be negative where char is signed, hence
    // below 0x20, and accented names would be refused.
    return static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
           c == '<' || c == '>' || c == '|';
  });
}

// Chemin sous `dossier` dont chaque segment est le nom exact d'une entrée, octet pour octet :
// un système de fichiers insensible à la casse (Windows) ou un nom court « LOCAL~1.CSS »
// ne servent jamais un fichier sous un autre nom que le sien.
std::optional<std::filesystem::path> cheminExact(const std::filesystem::path& dossier, std::string_view relatif) {
  std::filesystem::path courant = dossier;
  std::size_t pos = 0;
  // With "assets/a.js", the first turn takes "assets" (pos 0, fin 6) and the second "a.js" (pos 7,
  // fin 11); pos 12 then ends the loop. The <= matters for "assets/": pos 7 equals the size, and
  // the final empty segment is still examined and refused. An empty path is refused the same way.
  while (pos <= relatif.size()) {
    const std::size_t fin = std::min(relatif.find('/', pos), relatif.size());
    const std::string_view segment = relatif.substr(pos, fin - pos);
    if (!segmentSimple(segment)) return std::nullopt;
    std::error_code ec;
    bool trouve = false;
    // Opening and advancing both report through ec, so a missing folder, or a file in the middle
    // of the path, ends the loop with trouve still false instead of throwing.
    for (std::filesystem::directory_iterator it(courant, ec), finIt; !ec && it != finIt; it.increment(ec)) {
      const std::u8string nom = it->path().filename().u8string();
      if (std::string_view(reinterpret_cast<const char*>(nom.data()), nom.size()) == segment) {
        courant = it->path();
        trouve = true;
        break;
      }
    }
    if (!trouve) return std::nullopt;
    pos = fin + 1;
  }
  return courant;
}

// `relatif` : sans « / » initial, sans « .. », sans octet nul (vérifié par l'appelant).
std::optional<Fichier> chercher(std::string_view relatif, const RechercheRessource& ressources,
                                const std::filesystem::path& dossier_dist) {
  // An empty std::function would throw if called, so it is tested first. The callback expects an
  // absolute path, hence the slash put back in front; a resource keeps its own media type, while a
  // disk file gets one from its name.
  if (ressources) {
    if (auto r = ressources("/" + std::string(relatif))) return Fichier{std::move(r->octets), std::move(r->typeMedia)};
  }
  const auto chemin = cheminExact(dossier_dist.empty() ? std::filesystem::path(".") : dossier_dist, relatif);
  if (!chemin) return std::nullopt;
  if (auto octets = lireFichierRegulier(*chemin)) return Fichier{std::move(*octets), std::string(typeMediaFichier(relatif))};
  return std::nullopt;
}

ReponseHttp page(const RechercheRessource& ressources, const std::filesystem::path& dossier_dist) {
  auto fichier = chercher("index.html", ressources, dossier_dist);
  if (!fichier) return ReponseHttp::texte(404, "index.html introuvable");
  ReponseHttp r;
  r.statut = 200;
  r.typeContenu = std::string(kTypeHtml);
  // The bytes are repaired before marking, so the marker is inserted into text that is already
  // valid UTF-8. The type is fixed to HTML whatever the resource announced.
  r.corps = marquerPage(utf8AvecRemplacement(fichier->octets));
  return r;
}

// FNV-1a 64 bits : stable d'un lancement à l'autre, assez pour distinguer deux versions.
std::string empreinteOctets(std::string_view octets) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : octets) {
    // The cast prevents sign extension: a negative char would flip the upper 56 bits of h as well.
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string r(16, '0');
  // Digits are filled from the right, four bits at a time, so leading zeros stay: 0x1f gives
  // fourteen zeros followed by "1f".
  for (int i = 15; i >= 0; --i, h >>= 4) r[static_cast<std::size_t>(i)] = kHex[h & 0xf];
  return r;
}

// Compares a comma-separated If-None-Match list with one tag, ignoring the weak prefix: for
// W/"ab-3", "cd-5" the candidates are "ab-3" then "cd-5", quotes included. Cutting at commas suits
// the tags built here, which hold only hexadecimal digits, a dash and a decimal length.
bool nommeEtiquette(std::string_view valeur, std::string_view etiquette) {
  std::size_t pos = 0;
  while (pos <= valeur.size()) {
    const std::size_t fin = std::min(valeur.find(',', pos), valeur.size());
    std::string_view e = valeur.substr(pos, fin - pos);
    while (!e.empty() && e.front() == ' ') e.remove_prefix(1);
    while (!e.empty() && e.back() == ' ') e.remove_suffix(1);
    if (e.substr(0, 2) == "W/") e.remove_prefix(2);
    if (e == etiquette || e == "*") return true;
    pos = fin + 1;
  }
  return false;
}

}  // namespace

std::string preparerCacheStatique(ReponseHttp& reponse, std::string_view chemin, const RequeteHttp& requete) {
  if (reponse.statut != 200) return {};
  const std::string etiquette = "\"" + empreinteOctets(reponse.corps) + "-" + std::to_string(reponse.corps.size()) + "\"";
  // Both headers are set before the switch to 304, so the response without a body carries them
  // too.
  reponse.entetesSupplementaires.emplace_back("ETag", etiquette);
  reponse.cacheControl = chemin.rfind("/assets/", 0) == 0 ? "public, max-age=31536000, immutable" : "no-cache";
  if (const std::string* si = requete.entete("if-none-match"); si && nommeEtiquette(*si, etiquette)) {
    reponse.statut = 304;
    reponse.corps.clear();
  }
  return etiquette;
}

// Only the ending counts, so a whole relative path may be passed. The returned views point to
// literals and outlive nom.
std::string_view typeMediaFichier(std::string_view nom) {
  const std::string bas = minusculesAscii(nom);
  if (finitPar(bas, ".html")) return "text/html; charset=utf-8";
  if (finitPar(bas, ".js") || finitPar(bas, ".mjs")) return "application/javascript; charset=utf-8";
  if (finitPar(bas, ".css")) return "text/css; charset=utf-8";
  if (finitPar(bas, ".svg")) return "image/svg+xml";
  if (finitPar(bas, ".png")) return "image/png";
  if (finitPar(bas, ".jpg") || finitPar(bas, ".jpeg")) return "image/jpeg";
  if (finitPar(bas, ".json")) return "application/json; charset=utf-8";
  if (finitPar(bas, ".woff2")) return "font/woff2";
  if (finitPar(bas, ".ico")) return "image/x-icon";
  return "application/octet-stream";
}

std::string marquerPage(std::string_view texte) {
  constexpr std::string_view kFinTete = "</head>";
  std::string resultat;
  std::size_t debut = 0;
  std::size_t trouve = texte.find(kFinTete);
  if (trouve == std::string_view::npos) {
    resultat.reserve(kMarqueurHoteWifi.size() + texte.size());
    resultat += kMarqueurHoteWifi;
    resultat += texte;
    return resultat;
  }
  // The reservation covers one marker; a page with several closing tags simply makes the string
  // grow.
  resultat.reserve(texte.size() + kMarqueurHoteWifi.size() + 16);
  // For "a</head>b</head>c", trouve is 1 then 9 and debut moves to 8 then 16; the tail "c" is
  // appended after the loop.
  while (trouve != std::string_view::npos) {
    resultat += texte.substr(debut, trouve - debut);
    resultat += kMarqueurHoteWifi;
    resultat += kFinTete;
    debut = trouve + kFinTete.size();
    trouve = texte.find(kFinTete, debut);
  }
  resultat += texte.substr(debut);
  return resultat;
}

ReponseHttp servirFichierStatique(std::string_view chemin, const RechercheRessource& ressources,
                                  const std::filesystem::path& dossier_dist) {
  constexpr std::string_view kRejoindre = "/rejoindre-equipe";
  // The slash after the prefix is required: "/rejoindre-equipe/x.y" gets the page despite its dot,
  // while "/rejoindre-equipement.css" is looked up as a file.
  if (chemin == "/" || chemin == kRejoindre ||
      (chemin.size() > kRejoindre.size() && chemin.substr(0, kRejoindre.size() + 1) == "/rejoindre-equipe/"))
    return page(ressources, dossier_dist);

  const std::size_t barre = chemin.rfind('/');
  const std::string_view dernier = barre == std::string_view::npos ? chemin : chemin.substr(barre + 1);
  // Only the last segment decides: "/v1.2/equipe" gets the entry page, "/app.js" is a file.
  if (dernier.find('.') == std::string_view::npos) return page(ressources, dossier_dist);

  std::string_view relatif = chemin;
  while (!relatif.empty() && relatif.front() == '/') relatif.remove_prefix(1);
  // « .. » n'importe où (écrit tel quel ou décodé de %2e%2e) : jamais de sortie du dossier.
  // Un octet nul couperait le nom au niveau du système : refusé de même.
  if (relatif.find("..") != std::string_view::npos || relatif.find('\0') != std::string_view::npos)
    return ReponseHttp::texte(404, "Not Found");
  auto fichier = chercher(relatif, ressources, dossier_dist);
  // A missing file answers 404 and does not fall back to the entry page, so a script request never
  // receives HTML in its place.
  if (!fichier) return ReponseHttp::texte(404, "Not Found");
  ReponseHttp r;
  r.statut = 200;
  r.typeContenu = std::move(fichier->type);
  r.corps = std::move(fichier->octets);
  return r;
}

}  // namespace korvan
