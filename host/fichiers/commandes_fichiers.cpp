/*
 * Writes files under the Documents folder, opens a short list of external links, and exposes both
 * as commands of the table. The Base64 command decodes first, then follows the same path as raw
 * bytes: enregistrerOctetsLocal, ecrireDansDocuments, and ecrireAtomiquement for the write itself.
 * Errors travel back up as Resultat values, and a handler turns a success into Json. No state is
 * kept between calls.
 */
#include "host/fichiers/commandes_fichiers.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#include "core/commun/aleatoire.h"
#include "core/commun/erreur_systeme.h"
#include "core/commun/hex.h"
#include "core/commun/plateforme/systeme.h"
#include "core/commun/base64.h"
#include "host/fichiers/nom_dossier.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

// Jamais le texte anglais du système : sa description française.
std::string descriptionSysteme(int code) { return descriptionErreurSysteme(code); }

// Écrit dans un fichier temporaire voisin puis le renomme : le fichier final est soit
// l'ancien, soit le nouveau en entier, jamais un mélange ni un fichier tronqué.
Resultat<void> ecrireAtomiquement(const fs::path& cible, std::string_view octets) {
  // Eight random bytes give 16 hex digits, so two simultaneous writes to the same target do not
  // share a temporary file.
  const std::string suffixe = encoderHex(octetsAleatoires(8));
  // The temporary file sits in the target's own folder because a rename is atomic only within one
  // file system. For a.pdf the name is .a.pdf. followed by the 16 digits and .tmp.
  fs::path temporaire = cible.parent_path() / ".";
  temporaire += cible.filename();
  temporaire += "." + suffixe + ".tmp";
  if (auto ecrit = systeme::ecrireFichierNeuf(temporaire, octets); !ecrit)
    return erreur(CodeErreur::Interne, "Écriture fichier impossible : " + ecrit.message());
  if (auto remplace = systeme::remplacerFichier(temporaire, cible); !remplace) {
    // The cleanup has its own error code, which is dropped: the caller must receive the reason the
    // replacement failed, not that of the removal.
    std::error_code ec;
    fs::remove(temporaire, ec);
    return erreur(CodeErreur::Interne, "Écriture fichier impossible : " + remplace.message());
  }
  return {};
}

}  // namespace

Resultat<std::string> ecrireDansDocuments(const Plateforme& plateforme, std::string_view dossierApp,
                                          std::string_view nomFichier, std::string_view octets) {
  // Neither name is joined as received: in std::filesystem, an absolute right-hand operand of the
  // slash operator would replace the Documents path altogether.
  const std::string dossier = nettoyerNomDossier(dossierApp, "KORVAN");
  const std::string nom = nettoyerNomDossier(nomFichier, "document-korvan.pdf");
  const fs::path cibleDossier = dossierDocuments(plateforme) / dossier;
  std::error_code ec;
  fs::create_directories(cibleDossier, ec);
  // The path can fail to be a directory without an error code being set; ENOTDIR then supplies the
  // description, since a zero code would describe a success.
  if (ec || !fs::is_directory(cibleDossier)) {
    const std::string description = descriptionSysteme(ec ? ec.value() : ENOTDIR);
    return erreur(CodeErreur::Interne, "Création dossier impossible : " + description);
  }
  const fs::path cible = cibleDossier / nom;
  if (auto ecrit = ecrireAtomiquement(cible, octets); !ecrit) return ecrit.err();
  // The path is returned as UTF-8 because the command handler places it in a Json string, and the
  // native encoding of paths differs between platforms.
  return systeme::cheminUtf8(cible);
}

Resultat<std::string> enregistrerFichierLocal(const Plateforme& plateforme, std::string_view dossierApp,
                                              std::string_view nomFichier, std::string_view contenuBase64,
                                              bool ouvrirApres) {
  // Rien n'est créé (ni dossier ni fichier) quand le Base64 est refusé.
  auto octets = decoderBase64Strict(contenuBase64);
  if (!octets) return octets.err();
  return enregistrerOctetsLocal(plateforme, dossierApp, nomFichier, octets.valeur(), ouvrirApres);
}

Resultat<std::string> enregistrerOctetsLocal(const Plateforme& plateforme, std::string_view dossierApp,
                                             std::string_view nomFichier, std::string_view octets, bool ouvrirApres) {
  auto chemin = ecrireDansDocuments(plateforme, dossierApp, nomFichier, octets);
  if (!chemin) return chemin.err();
  if (ouvrirApres) (void)plateforme.ouvrirAvecProgrammeParDefaut(chemin.valeur());
  return chemin;
}

Resultat<void> ouvrirUrlExterne(const Plateforme& plateforme, std::string_view url) {
  // Both prefixes end with the slash that follows the host, so a longer host name that merely
  // begins the same way does not match. The comparison is case-sensitive and tolerates no leading
  // blank.
  const bool autorisee = url.starts_with(kPrefixeWhatsApp) || url.starts_with(kSiteEditeur);
  if (!autorisee)
    return erreur(CodeErreur::Invalide,
                  "Adresse refusée : seuls les liens WhatsApp et le site de KORVAN peuvent être ouverts.");
  if (auto ouvert = plateforme.ouvrirAvecProgrammeParDefaut(std::string(url)); !ouvert)
    return erreur(CodeErreur::Interne, "Ouverture externe impossible : " + ouvert.message());
  return {};
}

// Both handlers capture the platform by reference, so it must outlive the table and every call
// made through it.
void enregistrerCommandesFichiers(TableCommandes& table, const Plateforme& plateforme) {
  // The handler indexes its arguments without checking them, so the names and types declared here
  // must stay in step with the keys and conversions it uses.
  table.enregistrer({"enregistrer_fichier_local",
                     {{"dossierApp", TypeArgument::Texte},
                      {"nomFichier", TypeArgument::Texte},
                      {"contenuBase64", TypeArgument::Texte},
                      {"ouvrirApres", TypeArgument::Booleen}},
                     [&plateforme](const Json& a) -> Resultat<Json> {
                       auto chemin = enregistrerFichierLocal(
                           plateforme, a["dossierApp"].get_ref<const std::string&>(),
                           a["nomFichier"].get_ref<const std::string&>(),
                           a["contenuBase64"].get_ref<const std::string&>(), a["ouvrirApres"].get<bool>());
                       if (!chemin) return chemin.err();
                       return Json(chemin.valeur());
                     }});
  table.enregistrer({"ouvrir_url_externe",
                     {{"url", TypeArgument::Texte}},
                     [&plateforme](const Json& a) -> Resultat<Json> {
                       auto ouvert = ouvrirUrlExterne(plateforme, a["url"].get_ref<const std::string&>());
                       if (!ouvert) return ouvert.err();
                       // Opening a link has no result to give, so success is reported to the
                       // caller as a JSON null.
                       return Json(nullptr);
                     }});
}

}  // namespace korvan
