#include "core/sync/sauvegarde.h"

#include <openssl/crypto.h>

#include "core/commun/horloge.h"
#include "core/modules/module.h"

namespace korvan {
namespace {

Erreur invalide() { return erreur(CodeErreur::Invalide, std::string(message::kSauvegardeInvalide)); }

// Le clair ne dépasse jamais le fichier ; les autres bornes sont celles de tout texte lu.
constexpr LimitesJson kLimitesChargeUtile{kTailleFichierSauvegardeMax, 64, 10000};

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
  auto charge = analyserJson(clair.valeur(), kLimitesChargeUtile);
  if (!charge || !charge->is_object()) return invalide();
  auto bilan = base.remplacerTablesModules(charge.valeur(), auteur);
  if (!bilan) return invalide();
  return std::move(bilan).valeur();
}

}  // namespace korvan
