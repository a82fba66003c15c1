#include "core/sync/sauvegarde.h"

#include <openssl/crypto.h>

#include "core/commun/horloge.h"
#include "core/modules/module.h"
#include "core/sync/detail/tranches_fiches.h"

namespace korvan {
namespace {

Erreur invalide() { return erreur(CodeErreur::Invalide, std::string(message::kSauvegardeInvalide)); }

// La charge utile découpée (detail/tranches_fiches.h) : chaque fiche n'est analysée qu'au
// moment où la transaction de la restauration l'écrit.
class SourceTranches final : public SourceRestauration {
 public:
  SourceTranches(std::string_view clair, detail::DocumentEnTranches doc) : clair_(clair), doc_(std::move(doc)) {}
  std::vector<std::string> tables() const override {
    std::vector<std::string> r;
    for (const auto& t : doc_.tables) r.push_back(t.table);
    return r;
  }
  std::size_t nombre(std::string_view table) const override { return trouver(table).fiches.size(); }
  const Json* fiche(std::string_view table, std::size_t i, Json& tampon) const override {
    auto lue = detail::lireTranche(clair_, trouver(table).fiches[i]);
    if (!lue) return nullptr;
    tampon = std::move(lue).valeur();
    return &tampon;
  }
  Json structure() const override {
    if (!doc_.structure) return Json();
    auto lue = detail::lireTranche(clair_, *doc_.structure);
    return lue ? std::move(lue).valeur() : Json();
  }
  std::size_t horsVersionEcartees() const override {
    std::size_t n = 0;
    for (const auto& t : doc_.tables) n += t.horsVersion;
    return n;
  }

 private:
  const detail::TableEnTranches& trouver(std::string_view table) const {
    for (const auto& t : doc_.tables)
      if (t.table == table) return t;
    return vide_;
  }
  std::string_view clair_;
  detail::DocumentEnTranches doc_;
  detail::TableEnTranches vide_;
};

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
  // Les octets chiffrés ne servent plus : rendus avant la lecture des fiches.
  std::vector<std::uint8_t>().swap(fichier->donnees);
  auto charge = detail::decouperDocument(clair.valeur(), detail::FormeDocument::Sauvegarde);
  if (!charge) return invalide();
  auto bilan = base.remplacerTablesModules(SourceTranches(clair.valeur(), std::move(charge).valeur()), auteur);
  if (!bilan) return invalide();
  return std::move(bilan).valeur();
}

}  // namespace korvan
