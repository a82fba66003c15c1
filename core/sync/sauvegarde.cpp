#include "core/sync/sauvegarde.h"

#include <openssl/crypto.h>

#include "core/commun/horloge.h"
#include "core/modules/module.h"

namespace korvan {
namespace {

Erreur invalide() { return erreur(CodeErreur::Invalide, std::string(message::kSauvegardeInvalide)); }

// Le clair ne dépasse jamais le fichier ; profondeur et membres : ceux de tout texte lu ;
// 3 millions de valeurs gardées (≈ 200 000 fiches) bornent l'arbre à ≈ 200 Mio.
constexpr LimitesJson kLimitesChargeUtile{kTailleFichierSauvegardeMax, 64, 10000, 3000000};

bool estTableModule(std::string_view table) {
  for (const ConfigModule& m : modulesAtelier())
    if (m.table == table) return true;
  return false;
}

// Lecture sélective de la charge utile : seuls la structure (objet), les tables de modules
// (listes) et leurs fiches (objets) sont construites. Un élément de table qui n'est pas un
// objet n'est pas construit mais refuse la sauvegarde (`nonObjet`), comme une fiche sans `id`.
Resultat<Json> lireChargeUtile(std::string_view clair) {
  bool nonObjet = false;
  const TriJson tri = [&](std::span<const std::string* const> c, char genre) {
    if (c.empty()) return genre == '{';
    if (c.size() == 1) {
      const std::string& cle = *c[0];
      if (cle == "structure") return genre == '{';
      if (cle == "application" || cle == "exporte_le") return genre == 'v';
      return estTableModule(cle) && genre == '[';
    }
    if (c.size() == 2 && *c[0] != "structure" && genre != '{') {
      nonObjet = true;
      return false;
    }
    return true;
  };
  auto charge = analyserJsonSelectif(clair, kLimitesChargeUtile, tri);
  if (!charge || !charge->is_object() || nonObjet) return invalide();
  return charge;
}

// Efface le clair déchiffré (les fiches) quand il ne sert plus.
struct Effaceur {
  std::string& texte;
  ~Effaceur() {
    if (!texte.empty()) OPENSSL_cleanse(texte.data(), texte.size());
  }
};

}  // namespace

std::string nomFichierSauvegarde(std::int64_t ms) { return "ztr-sauvegarde-" + std::to_string(ms) + ".korvan.json"; }

Resultat<std::string> construireChargeUtile(BaseDonnees& base, const Json& structure, std::int64_t ms) {
  // Les fiches sont reprises telles que stockées (texte JSON compact) : 25 000 fiches ne sont
  // pas relues en objets pour être réécrites à l'identique.
  std::string texte = "{\"application\":" + ecrireJson(Json(kApplicationSauvegarde)) +
                      ",\"exporte_le\":" + ecrireJson(Json(isoDepuisMs(ms))) + ",\"structure\":" + ecrireJson(structure);
  for (const ConfigModule& m : modulesAtelier()) {
    auto fiches = base.lireTableModuleTexte(m.table);
    if (!fiches) return fiches.err();
    texte += ",\"" + m.table + "\":";
    texte += fiches.valeur();
  }
  texte += '}';
  return texte;
}

Resultat<SauvegardeExportee> exporterSauvegarde(BaseDonnees& base, const Json& structure, std::string_view phrase,
                                                std::int64_t ms, unsigned iterations) {
  // La phrase d'abord : un refus ne lit pas la base.
  if (!estPhraseSauvegardeValide(phrase))
    return erreur(CodeErreur::Invalide, std::string(message::kPhraseSauvegardeCourte));
  auto clair = construireChargeUtile(base, structure, ms);
  if (!clair) return clair.err();
  Effaceur effaceur{clair.valeur()};
  auto fichier = chiffrerSauvegarde(clair.valeur(), phrase, iterations);
  if (!fichier) return fichier.err();
  return SauvegardeExportee{nomFichierSauvegarde(ms), ecrireFichierSauvegarde(fichier.valeur())};
}

Resultat<BilanRestauration> restaurerSauvegarde(BaseDonnees& base, std::string_view texte, std::string_view phrase,
                                                std::string_view auteur) {
  // Tout est lu et vérifié avant la première écriture.
  auto fichier = lireFichierSauvegarde(texte);
  if (!fichier) return invalide();
  auto clair = dechiffrerSauvegarde(fichier.valeur(), phrase);
  if (!clair) return invalide();
  Effaceur effaceur{clair.valeur()};
  auto charge = lireChargeUtile(clair.valeur());
  if (!charge) return invalide();
  auto bilan = base.remplacerTablesModules(charge.valeur(), auteur);
  if (!bilan) return invalide();
  return std::move(bilan).valeur();
}

}  // namespace korvan
