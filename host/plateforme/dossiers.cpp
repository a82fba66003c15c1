// Dossiers de l'application, les mêmes règles sur les deux systèmes (variables lues en UTF-8).
#include "core/commun/plateforme/systeme.h"
#include "host/plateforme/plateforme.h"

namespace korvan {

// The first variable that is set wins, so the order of the tests is the priority: the override,
// the Windows profile, XDG, then HOME, with the temporary folder as last resort. With only
// HOME=/home/a the result is /home/a/Documents.
std::filesystem::path dossierDocuments(const Plateforme& p) {
  if (auto documents = p.variable("KORVAN_DOCUMENTS_DIR")) return systeme::cheminDepuisUtf8(*documents);
  if (auto profil = p.variable("USERPROFILE")) return systeme::cheminDepuisUtf8(*profil) / "Documents";
  if (auto local = p.variable("LOCALAPPDATA")) return systeme::cheminDepuisUtf8(*local);
  if (auto xdg = p.variable("XDG_DOCUMENTS_DIR")) return systeme::cheminDepuisUtf8(*xdg);
  if (auto maison = p.variable("HOME")) return systeme::cheminDepuisUtf8(*maison) / "Documents";
  return p.dossierTemporaire();
}

// Same first-match rule as dossierDocuments. Only HOME gets a suffix; the other variables already
// name the data folder itself.
std::filesystem::path dossierDonneesLocales(const Plateforme& p) {
  if (auto local = p.variable("KORVAN_LOCAL_DATA_DIR")) return systeme::cheminDepuisUtf8(*local);
  if (auto local = p.variable("LOCALAPPDATA")) return systeme::cheminDepuisUtf8(*local);
  if (auto xdg = p.variable("XDG_DATA_HOME")) return systeme::cheminDepuisUtf8(*xdg);
  if (auto maison = p.variable("HOME")) return systeme::cheminDepuisUtf8(*maison) / ".local" / "share";
  return p.dossierTemporaire();
}

std::filesystem::path dossierDonneesApplication(const Plateforme& p,
                                                const std::optional<std::filesystem::path>& dossierDemande) {
  // An empty requested path counts as no request. This folder and KORVAN_DATA_DIR are used as
  // given; only the fallback gets the two subfolders, so HOME=/home/a alone leads to
  // /home/a/.local/share/KORVAN/com.korvan.tavelor.
  if (dossierDemande && !dossierDemande->empty()) return *dossierDemande;
  if (auto dossier = p.variable("KORVAN_DATA_DIR")) return systeme::cheminDepuisUtf8(*dossier);
  return dossierDonneesLocales(p) / "KORVAN" / "com.korvan.tavelor";
}

}  // namespace korvan
