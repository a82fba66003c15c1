/*
 * Settles which process owns a data directory and lets a later one reach the owner's window.
 * prendreVerrouInstance tries the lock; the process that gets the object later calls publier with
 * its port and key. A process that gets a null pointer can call demanderFenetreAInstance, which
 * rereads the published file and posts a request over loopback until it receives a 200 or the
 * delay runs out. The two sides share nothing but the two files in that directory.
 */
#include "host/fenetre/instance_unique.h"

#include <fstream>
#include <thread>

#include "core/commun/fichier_atomique.h"
#include "core/commun/json.h"
#include "core/commun/plateforme/systeme.h"
#include "host/plateforme/reseau.h"

namespace korvan {
namespace {

constexpr const char* kFichierVerrou = "instance.verrou";
constexpr const char* kFichierInstance = "instance.json";
constexpr std::size_t kTailleFichierMax = 4096;

struct InstancePubliee {
  std::uint16_t port = 0;
  std::string cle;
};

// Le fichier vient du disque : borné et vérifié avant d'être cru.
std::optional<InstancePubliee> lireInstance(const std::filesystem::path& dossier) {
  std::ifstream flux(dossier / kFichierInstance, std::ios::binary);
  if (!flux) return std::nullopt;
  // One byte more than the limit is requested, so reading 4097 bytes reveals an oversized file
  // while one of exactly 4096 is still accepted.
  std::string texte(kTailleFichierMax + 1, '\0');
  flux.read(texte.data(), static_cast<std::streamsize>(texte.size()));
  texte.resize(static_cast<std::size_t>(flux.gcount()));
  if (texte.size() > kTailleFichierMax) return std::nullopt;
  auto json = lireJson(texte, LimitesJson{kTailleFichierMax, 4, 16});
  if (!json || !json->is_object()) return std::nullopt;
  const auto port = json->find("port");
  const auto cle = json->find("cle");
  if (port == json->end() || !port->is_number_unsigned() || cle == json->end() || !cle->is_string()) return std::nullopt;
  // Stays in 64 bits until the range check: narrowed straight to 16 bits, 65537 would pass as port
  // 1.
  const auto p = port->get<std::uint64_t>();
  const auto c = cle->get<std::string>();
  if (p == 0 || p > 65535 || c.empty() || c.size() > 128) return std::nullopt;
  // demanderOuverture pastes the key into a header line, where a line break would end the header
  // early.
  for (char x : c)
    if (!std::isxdigit(static_cast<unsigned char>(x))) return std::nullopt;
  return InstancePubliee{static_cast<std::uint16_t>(p), c};
}

// Une requête sans corps en boucle locale ; vrai si la réponse est « 200 ».
bool demanderOuverture(const InstancePubliee& instance) {
  reseau::initialiser();
  const Prise prise = reseau::connecterTcp("127.0.0.1", instance.port);
  if (prise == kPriseAucune) return false;
  (void)reseau::reglerDelais(prise, std::chrono::seconds(5), std::chrono::seconds(5));
  const std::string requete = "POST /__korvan/instance/fenetre HTTP/1.1\r\nHost: 127.0.0.1:" +
                              std::to_string(instance.port) + "\r\nX-Korvan-Instance: " + instance.cle +
                              "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
  std::size_t envoyes = 0;
  // A send may take only part of the request, so each round resumes at the first unsent byte.
  while (envoyes < requete.size()) {
    const reseau::Morceau m{requete.data() + envoyes, requete.size() - envoyes};
    const long n = reseau::envoyer(prise, std::span(&m, 1));
    if (n <= 0) break;
    envoyes += static_cast<std::size_t>(n);
  }
  std::string reponse;
  char tampon[512];
  // The answer is read only if the whole request left. Reading stops on close, error or about 4
  // KB, which is enough because only the status line decides.
  while (envoyes == requete.size() && reponse.size() < 4096) {
    const long n = reseau::recevoir(prise, tampon, sizeof tampon, false);
    if (n <= 0) break;
    reponse.append(tampon, static_cast<std::size_t>(n));
  }
  reseau::fermer(prise);
  return reponse.starts_with("HTTP/1.1 200 ");
}

}  // namespace

VerrouInstance::VerrouInstance(std::filesystem::path dossier, std::intptr_t poignee)
    : dossier_(std::move(dossier)), poignee_(poignee) {}

VerrouInstance::~VerrouInstance() {
  // The published file goes before the lock. In the reverse order, a new holder could publish its
  // own file in between and see it deleted here. The error code keeps a failed removal from
  // throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove(dossier_ / kFichierInstance, ec);
  systeme::fermerVerrou(poignee_);
}

Resultat<void> VerrouInstance::publier(std::uint16_t port, const std::string& cle) const {
  auto fichier = FichierAtomique::creer(dossier_ / kFichierInstance, true);
  if (!fichier) return fichier.err();
  if (auto e = fichier->ecrire(Json{{"port", port}, {"cle", cle}}.dump()); !e) return e;
  return fichier->valider();
}

Resultat<std::unique_ptr<VerrouInstance>> prendreVerrouInstance(const std::filesystem::path& dossierDonnees) {
  std::error_code ec;
  std::filesystem::create_directories(dossierDonnees, ec);
  if (ec)
    return erreur(CodeErreur::Interne,
                  "Dossier des données impossible à créer (" + systeme::cheminUtf8(dossierDonnees) + ") : " + ec.message());
  auto verrou = systeme::prendreVerrou(dossierDonnees / kFichierVerrou);
  if (!verrou) {
    // A held lock is a success carrying a null pointer, so callers must test the result first and
    // then the pointer.
    if (verrou.err().code == CodeErreur::Conflit) return std::unique_ptr<VerrouInstance>();
    return verrou.err();
  }
  return std::unique_ptr<VerrouInstance>(new VerrouInstance(dossierDonnees, verrou.valeur()));
}

Resultat<void> demanderFenetreAInstance(const std::filesystem::path& dossierDonnees, std::chrono::milliseconds delai) {
  const auto fin = std::chrono::steady_clock::now() + delai;
  do {
    // The file is read again on each try because it may appear or change while the other process
    // starts. At least one try is made even with a zero delay, and the last one may run past the
    // deadline.
    if (auto instance = lireInstance(dossierDonnees); instance && demanderOuverture(*instance)) return {};
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  } while (std::chrono::steady_clock::now() < fin);
  return erreur(CodeErreur::Conflit,
                "KORVAN Tavelor est déjà ouvert sur ce poste, mais sa fenêtre n'a pas pu être ramenée. "
                "Fermez le programme (Gestionnaire des tâches) puis relancez-le.");
}

}  // namespace korvan
