#include "core/sync/paquet_sync.h"

#include "core/commun/aleatoire.h"
#include "core/commun/horloge.h"
#include "core/modules/module.h"
#include "core/store/regles_ecriture.h"
#include "core/sync/conflits_sync.h"

namespace korvan {
namespace {

Erreur invalide() { return erreur(CodeErreur::Invalide, std::string(message::kPaquetSyncInvalide)); }

// Même règle que le magasin : une fiche est de formation quand `est_formation` vaut true.
bool estFormation(const Json& fiche) {
  const auto it = fiche.find("est_formation");
  return it != fiche.end() && it->is_boolean() && it->get<bool>();
}

bool estTableModule(std::string_view table) {
  for (const ConfigModule& m : modulesAtelier())
    if (m.table == table) return true;
  return false;
}

bool aIdTexte(const Json& fiche) {
  if (!fiche.is_object()) return false;
  const auto id = fiche.find("id");
  return id != fiche.end() && id->is_string() && !id->get_ref<const std::string&>().empty();
}

}  // namespace

std::string nomFichierPaquetSync(std::int64_t ms) { return "sync-ztr-" + std::to_string(ms) + ".json"; }

Resultat<std::string> appareilEmetteur(BaseDonnees& base) {
  // Dans une transaction : deux premiers exports simultanés ne tirent pas deux identifiants.
  return base.enTransaction<std::string>("Identifiant de l'appareil", [](OperationsTransaction& ops) -> Resultat<std::string> {
    auto entree = ops.lireUn(kTableMeta, kCleAppareilSync);
    if (!entree) return entree.err();
    if (entree.valeur() && entree.valeur()->is_object()) {
      const auto v = entree.valeur()->find("valeur");
      if (v != entree.valeur()->end() && v->is_string() && !v->get_ref<const std::string&>().empty())
        return v->get<std::string>();
    }
    std::string id = uuidV4();
    auto pose = ops.poser(kTableMeta, Json{{"cle", kCleAppareilSync}, {"valeur", id}});
    if (!pose) return pose.err();
    return id;
  });
}

Resultat<PaquetExporte> exporterPaquetSync(BaseDonnees& base, std::int64_t ms) {
  auto appareil = appareilEmetteur(base);
  if (!appareil) return appareil.err();
  Json tables = Json::object();
  for (const ConfigModule& m : modulesAtelier()) {
    auto fiches = base.lireTout(m.table);
    if (!fiches) return fiches.err();
    Json liste = Json::array();
    for (Json& f : fiches.valeur())
      if (f.is_object() && !estFormation(f)) liste.push_back(std::move(f));
    tables[m.table] = std::move(liste);
  }
  auto tombstones = base.lireTombstones();
  if (!tombstones) return tombstones.err();
  PaquetExporte p;
  p.nomFichier = nomFichierPaquetSync(ms);
  p.suppressions = tombstones->size();
  Json paquet = Json::object();
  paquet["version_format"] = 1;
  paquet["appareil_emetteur"] = appareil.valeur();
  paquet["genere_le"] = isoDepuisMs(ms);
  paquet["tables"] = std::move(tables);
  paquet["tombstones"] = std::move(tombstones).valeur();
  p.texte = paquet.dump(2, ' ', false, Json::error_handler_t::replace);
  return p;
}

Resultat<PaquetLu> lirePaquetSync(std::string_view texte) {
  if (texte.size() > kTaillePaquetSyncMax) return invalide();
  PaquetLu lu;
  bool formeFausse = false;  // un membre examiné du mauvais genre : écarté sans être construit
  auto exiger = [&](bool bonGenre) {
    if (!bonGenre) formeFausse = true;
    return bonGenre;
  };
  const TriJson tri = [&](std::span<const std::string* const> c, char genre) {
    if (c.empty()) return genre == '{';
    const std::string& racine = *c[0];
    if (c.size() == 1) {
      if (racine == "version_format") return genre == 'v';
      if (racine == "tables") return exiger(genre == '{');
      if (racine == "tombstones") return exiger(genre == '[');
      return false;
    }
    if (racine == "tables") {
      if (c.size() == 2) return estTableModule(*c[1]) && exiger(genre == '[');
      if (c.size() == 3 && genre != '{') {
        ++lu.ignorees;
        return false;
      }
      return true;
    }
    if (racine == "tombstones" && c.size() == 2) return genre == '{';  // seuls les objets comptent
    return true;
  };
  auto doc = analyserJsonSelectif(texte, kLimitesPaquetSync, tri);
  if (!doc || !doc->is_object() || formeFausse) return invalide();
  Json& d = doc.valeur();
  const auto format = d.find("version_format");
  if (format == d.end() || versionDepuisJson(*format) != std::optional<std::uint64_t>(1)) return invalide();
  if (const auto t = d.find("tombstones"); t != d.end()) lu.tombstones = std::move(*t);
  const auto tables = d.find("tables");
  if (tables == d.end()) return lu;
  for (const ConfigModule& m : modulesAtelier()) {
    const auto liste = tables->find(m.table);
    if (liste == tables->end()) continue;
    std::vector<Json> fiches;
    fiches.reserve(liste->size());
    for (Json& f : *liste) {
      if (!aIdTexte(f))
        ++lu.ignorees;
      else if (!versionImportable(f))
        ++lu.horsVersion;
      else
        fiches.push_back(std::move(f));
    }
    // L'arbre lu est rendu table par table : la mémoire ne double pas.
    *liste = Json();
    lu.tables.emplace_back(m.table, std::move(fiches));
  }
  return lu;
}

std::string BilanImportSync::message() const {
  std::string m = "Synchronisation : " + std::to_string(ajoutes) + " ajouté(s), " + std::to_string(misAJour) +
                  " mis à jour, " + std::to_string(supprimes) + " supprimé(s), " + std::to_string(conflits.size()) +
                  " conflit(s) à arbitrer.";
  if (ignorees > 0) m += " " + std::to_string(ignorees) + " élément(s) sans identifiant ignoré(s).";
  if (horsVersion > 0)
    m += " " + std::to_string(horsVersion) + " fiche(s) à version d'enregistrement hors limites ignorée(s).";
  return m;
}

Resultat<BilanImportSync> importerPaquetSync(BaseDonnees& base, std::string_view texte, std::string_view auteur) {
  auto paquet = lirePaquetSync(texte);
  if (!paquet) return paquet.err();
  BilanImportSync bilan;
  bilan.ignorees = paquet->ignorees;
  bilan.horsVersion = paquet->horsVersion;
  if (!paquet->tombstones.empty()) {
    auto supprimes = base.appliquerTombstones(paquet->tombstones, auteur);
    if (!supprimes) return invalide();
    bilan.supprimes = supprimes.valeur();
  }
  for (const auto& paire : paquet->tables) {
    // Pas de liaison structurée : certains compilateurs refusent de la capturer.
    const std::string& table = paire.first;
    const std::vector<Json>& entrants = paire.second;
    // Lecture, décision et écritures d'une table sous le même verrou d'écriture.
    auto fusion = base.enTransaction<ResultatFusion>(
        "Synchronisation de la table", [&](OperationsTransaction& ops) -> Resultat<ResultatFusion> {
          auto locaux = ops.lireTout(table);
          if (!locaux) return locaux.err();
          ResultatFusion f = fusionnerTable(locaux.valeur(), entrants, table);
          for (const Json& fiche : f.aAjouter)
            if (auto r = ops.poserFicheTelleQuelle(table, fiche); !r) return r.err();
          for (const Json& fiche : f.aRemplacer)
            if (auto r = ops.poserFicheTelleQuelle(table, fiche); !r) return r.err();
          if (auto r = ajouterConflits(ops, f.conflits); !r) return r.err();
          return f;
        });
    if (!fusion) return invalide();
    bilan.ajoutes += fusion->aAjouter.size();
    bilan.misAJour += fusion->aRemplacer.size();
    for (auto& c : fusion->conflits) bilan.conflits.push_back(std::move(c));
  }
  return bilan;
}

}  // namespace korvan
