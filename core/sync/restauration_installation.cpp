/*
 * Turns an encrypted backup file into either a summary of its contents or a database waiting to
 * replace the current one. Both public functions decrypt into a randomly named temporary of the
 * data directory and go through verifier, which fills a CopieVerifiee step by step and stops at
 * the first refusal. Examination then lets the temporary disappear, while preparation renames it
 * to the pending name and writes the copy key last, taking the pending file back if that write
 * fails.
 */
#include "core/sync/restauration_installation.h"

#include <openssl/crypto.h>

#include <system_error>

#include "core/commun/aleatoire.h"
#include "core/commun/hex.h"
#include "core/commun/plateforme/systeme.h"
#include "core/store/base_donnees.h"
#include "core/store/restauration_en_attente.h"
#include "core/sync/copies_securite.h"
#include "core/sync/format_copie.h"
#include "core/sync/rotation_copies.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

// Temporaire du dossier de données, effacé à la sortie de portée sauf s'il a été déplacé.
struct Temporaire {
  // Placed in the data directory itself, so moving it to its pending name stays within one
  // directory.
  fs::path chemin;
  explicit Temporaire(const fs::path& dossier)
      : chemin(dossier / (".restauration-" + encoderHex(octetsAleatoires(6)) + ".sqlite3")) {}
  // Once the file has been moved, nothing is left under this path and remove just reports that it
  // deleted nothing. The error_code form keeps the destructor from throwing.
  ~Temporaire() {
    std::error_code ec;
    fs::remove(chemin, ec);
  }
};

// Filled in gradually by verifier, so its contents count only when that call succeeded. The key is
// wiped on every way out of the callers' scope, refusals included.
struct CopieVerifiee {
  ApercuInstallation apercu;
  EnteteCopie entete;
  std::array<std::uint8_t, 32> cle{};
  ~CopieVerifiee() { OPENSSL_cleanse(cle.data(), cle.size()); }
};

// Runs from the cheapest check to the deepest: the file exists, the header gives the derivation
// parameters, the key opens the content, and then the decrypted database is inspected. On failure
// sortie may already have been written; deleting it is up to the caller, through Temporaire.
Resultat<void> verifier(const fs::path& copie, std::string_view phrase, const fs::path& sortie, CopieVerifiee& v) {
  std::error_code ec;
  if (!fs::is_regular_file(copie, ec)) return erreur(CodeErreur::Introuvable, std::string(message::kCopieIntrouvable));
  auto entete = lireEnteteCopie(copie);
  if (!entete) return entete.err();
  v.entete = entete.valeur();
  auto cle = deriverCleCopie(phrase, v.entete);
  if (!cle) return cle.err();
  v.cle = cle.valeur();
  // v.cle now has its own copy, which the destructor of CopieVerifiee wipes; the array still held
  // by the result has to be wiped here.
  OPENSSL_cleanse(cle->data(), cle->size());
  if (auto lue = lireCopie(copie, v.cle, sortie); !lue) return lue.err();
  auto inspection = inspecterFichierBase(sortie);
  if (!inspection) return erreur(CodeErreur::Invalide, std::string(message::kCopieNonInstallation));
  if (!inspection->integre) return erreur(CodeErreur::Invalide, std::string(message::kCopieIllisible));
  // Tested before the inequality below, so a newer schema gets its own message. Past this point, a
  // differing version can only be an older one.
  if (inspection->versionSchema > kVersionSchema)
    return erreur(CodeErreur::Invalide, std::string(message::kCopieVersionInconnue));
  if (inspection->versionSchema != kVersionSchema || !inspection->objetsEtrangers.empty())
    return erreur(CodeErreur::Invalide, std::string(message::kCopieNonInstallation));
  if (!inspection->journal.intact) return erreur(CodeErreur::Invalide, std::string(message::kCopieJournalRompu));
  auto& a = v.apercu;
  a.fichier = copie.filename().string();
  a.organisme = inspection->nomOrganisme;
  a.derniereActivite = inspection->dernierJournal;
  a.comptes = inspection->comptes;
  // The count stays at 0 if the journal table is not among the counted ones.
  for (const auto& [table, n] : inspection->lignes)
    if (table == kTableJournal) a.entreesJournal = n;
  a.fichesParModule = inspection->fichesParModule;
  return {};
}

}  // namespace

Json ApercuInstallation::enJson() const {
  Json modules = Json::array();
  for (const auto& [nom, n] : fichesParModule) modules.push_back(Json{{"nom", nom}, {"fiches", n}});
  return Json{{"fichier", fichier},       {"organisme", organisme},
              {"derniereActivite", derniereActivite}, {"comptes", comptes},
              {"entreesJournal", entreesJournal},     {"modules", std::move(modules)}};
}

Resultat<ApercuInstallation> examinerCopieInstallation(const fs::path& copie, std::string_view phrase,
                                                       const fs::path& dossierDonnees) {
  Temporaire temporaire(dossierDonnees);
  CopieVerifiee v;
  if (auto r = verifier(copie, phrase, temporaire.chemin, v); !r) return r.err();
  return v.apercu;
}

Resultat<ApercuInstallation> preparerRestaurationInstallation(const fs::path& copie, std::string_view phrase,
                                                              const fs::path& dossierDonnees, std::int64_t instantMs) {
  Temporaire temporaire(dossierDonnees);
  CopieVerifiee v;
  if (auto r = verifier(copie, phrase, temporaire.chemin, v); !r) return r.err();
  // « ztr-copie-AAAAMMJJ-HHMMSS.korvan-copie » → « AAAAMMJJ-HHMMSS ».
  const std::string horodatage = nomFichierCopie(instantMs).substr(std::string_view("ztr-copie-").size(), 15);
  const fs::path attente = dossierDonnees / nomRestaurationEnAttente(horodatage);
  if (auto r = systeme::remplacerFichier(temporaire.chemin, attente); !r)
    return erreur(CodeErreur::Interne, "Restauration non préparée (" + r.message() + ") : rien n'a été modifié.");
  // La phrase qui ouvre cette copie chiffrera les suivantes. Sans clé écrite, rien ne reste
  // en attente.
  if (auto c = ecrireCleCopies(dossierDonnees, v.entete, v.cle); !c) {
    std::error_code ec;
    fs::remove(attente, ec);
    return erreur(CodeErreur::Interne, "Restauration non préparée (" + c.message() + ") : rien n'a été modifié.");
  }
  return v.apercu;
}

}  // namespace korvan
