/*
 * Looks for pending copies in the data folder, picks the latest and swaps it in for the database
 * by successive renames. Progress is held only in the file names: a run repeated after an
 * interruption skips what has already moved and continues from there. All renames go through one
 * helper, whose error stops the sequence at once, so a later step never runs on top of a failed
 * one.
 */
#include "core/store/restauration_en_attente.h"

#include <algorithm>
#include <cctype>
#include <system_error>
#include <vector>

#include "core/commun/erreur_systeme.h"
#include "core/commun/fautes_fichiers.h"
#include "core/commun/plateforme/systeme.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

// Checks the shape only, eight digits, a dash and six digits; 20269999-999999 passes. The cast is
// needed because isdigit is undefined for negative char values.
bool horodatageValide(std::string_view h) {
  if (h.size() != 15 || h[8] != '-') return false;
  for (std::size_t i = 0; i < h.size(); ++i)
    if (i != 8 && !std::isdigit(static_cast<unsigned char>(h[i]))) return false;
  return true;
}

// An injected fault returns before any file is touched, which lets an interruption be simulated at
// each rename.
Resultat<void> renommer(const fs::path& de, const fs::path& vers) {
  if (const int e = fauteInjectee(OperationFichier::Renommage); e != 0)
    return erreur(CodeErreur::Interne, "Restauration interrompue (" + descriptionErreurSysteme(e) + ") : " +
                                           "elle reprendra au prochain démarrage.");
  // Données puis dossier écrits sur le disque avant l'étape suivante.
  if (auto r = systeme::remplacerFichier(de, vers); !r)
    return erreur(CodeErreur::Interne,
                  "Restauration interrompue (" + r.message() + ") : elle reprendra au prochain démarrage.");
  return {};
}

}  // namespace

std::string nomRestaurationEnAttente(std::string_view horodatage) {
  return std::string(kPrefixeRestaurationEnAttente) + std::string(horodatage) + ".sqlite3";
}

Resultat<std::optional<RestaurationAppliquee>> appliquerRestaurationEnAttente(const fs::path& dossier,
                                                                              std::string_view nomBase) {
  std::error_code ec;
  std::vector<std::string> attente;
  for (const auto& e : fs::directory_iterator(dossier, ec)) {
    const std::string n = e.path().filename().string();
    if (!n.starts_with(kPrefixeRestaurationEnAttente) || !n.ends_with(".sqlite3")) continue;
    const std::string_view h = std::string_view(n).substr(kPrefixeRestaurationEnAttente.size(), 15);
    // The length check rejects names with extra text between the timestamp and the extension,
    // which the prefix and suffix tests alone would accept.
    if (n.size() == nomRestaurationEnAttente("AAAAMMJJ-HHMMSS").size() && horodatageValide(h)) attente.push_back(n);
  }
  if (attente.empty()) return std::optional<RestaurationAppliquee>{};
  // La plus récente gagne ; les autres (préparées puis abandonnées) sont retirées à la fin.
  std::sort(attente.begin(), attente.end());
  // Timestamps have a fixed width with the year first, so text order is time order:
  // 20260102-080000 sorts after 20260101-235959.
  const std::string choisie = attente.back();
  RestaurationAppliquee r;
  r.horodatage = choisie.substr(kPrefixeRestaurationEnAttente.size(), 15);

  const fs::path base = dossier / std::string(nomBase);
  const std::string souche = base.stem().string();
  // Named after the chosen copy's timestamp, not the current time, so a repeated run computes the
  // same name and recognises a database already set aside.
  const fs::path ancienne = dossier / (souche + "-avant-restauration-" + r.horodatage + base.extension().string());
  const auto voisin = [](fs::path p, std::string_view suffixe) { return p += std::string(suffixe); };

  // 1. Le -wal de l'ancienne base, le premier : jamais rejoué sur la nouvelle.
  if (fs::exists(voisin(base, "-wal"), ec))
    if (auto m = renommer(voisin(base, "-wal"), voisin(ancienne, "-wal")); !m) return m.err();
  // SQLite rebuilds this shared-memory index from the -wal, so it is deleted rather than kept with
  // the old database.
  fs::remove(voisin(base, "-shm"), ec);
  // 2. L'ancienne base, gardée à côté.
  if (fs::exists(base, ec)) {
    // On failure the pending copy still has its name, so the next start finds it again.
    if (auto m = renommer(base, ancienne); !m) return m.err();
    r.ancienneBase = ancienne;
  } else if (fs::exists(ancienne, ec)) {
    r.ancienneBase = ancienne;  // déjà mise de côté avant une coupure
  }
  // 3. La copie prend sa place.
  if (auto m = renommer(dossier / choisie, base); !m) return m.err();
  // The bound leaves out the last entry, the chosen copy, which has just been renamed.
  for (std::size_t i = 0; i + 1 < attente.size(); ++i) fs::remove(dossier / attente[i], ec);
  return std::optional<RestaurationAppliquee>{std::move(r)};
}

}  // namespace korvan
