/*
 * Writes the module tables and tombstones of a base to one JSON text, and merges such a text into
 * another base. Reading cuts the text into slices without building the records; the import then
 * parses each slice inside a single transaction, asks deciderFusion what to do with it, and writes
 * the record or notes a conflict. Tombstones go first, then the records, then the conflicts, so a
 * failure at any of these steps returns an error from the transaction. The slices point into the
 * caller's text, which must stay alive until the import returns.
 */
#include "core/sync/paquet_sync.h"

#include <unordered_map>

#include "core/commun/aleatoire.h"
#include "core/commun/horloge.h"
#include "core/modules/module.h"
#include "core/store/regles_ecriture.h"
#include "core/sync/conflits_sync.h"

namespace korvan {
namespace {

// `cause` : ce qui a fait refuser le paquet quand un plafond est franchi, dit après le message.
Erreur invalide(std::string_view cause = {}) {
  std::string m(message::kPaquetSyncInvalide);
  if (!cause.empty()) m += " " + std::string(cause);
  return erreur(CodeErreur::Invalide, std::move(m));
}

// Même règle que le magasin : une fiche est de formation quand `est_formation` vaut true.
bool estFormation(const Json& fiche) {
  const auto it = fiche.find("est_formation");
  return it != fiche.end() && it->is_boolean() && it->get<bool>();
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
    // An entry whose `valeur` is not a non-empty text counts as absent: a new identifier is drawn
    // and stored.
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
    // The records are moved out of the result, which is local to this turn of the loop and not
    // read again.
    for (Json& f : fiches.valeur())
      if (f.is_object() && !estFormation(f)) liste.push_back(std::move(f));
    // A table without exportable records still gets its member, as an empty list.
    tables[m.table] = std::move(liste);
  }
  auto tombstones = base.lireTombstones();
  if (!tombstones) return tombstones.err();
  PaquetExporte p;
  p.nomFichier = nomFichierPaquetSync(ms);
  // Counted here because the list is moved into the packet a few lines below.
  p.suppressions = tombstones->size();
  Json paquet = Json::object();
  paquet["version_format"] = 1;
  paquet["appareil_emetteur"] = appareil.valeur();
  paquet["genere_le"] = isoDepuisMs(ms);
  paquet["tables"] = std::move(tables);
  paquet["tombstones"] = std::move(tombstones).valeur();
  // With `replace`, a byte sequence that is not valid UTF-8 becomes U+FFFD; the default handler
  // would throw and the export would fail.
  p.texte = paquet.dump(2, ' ', false, Json::error_handler_t::replace);
  return p;
}

Resultat<PaquetLu> lirePaquetSync(std::string_view texte) {
  // The size is tested before the text is cut, so an oversized text costs no parsing.
  if (texte.size() > kTaillePaquetSyncMax) return invalide();
  auto doc = detail::decouperDocument(texte, detail::FormeDocument::Paquet);
  if (!doc) return invalide(doc.message());
  // Comparing with an optional holding 1 refuses an unreadable version by the same test as a wrong
  // one.
  if (versionDepuisJson(doc->versionFormat) != std::optional<std::uint64_t>(1)) return invalide();
  PaquetLu lu;
  lu.document = std::move(doc).valeur();
  for (const auto& t : lu.document.tables) {
    lu.ignorees += t.ignorees;
    lu.horsVersion += t.horsVersion;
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
  // The whole text is checked before the transaction opens. This is also the one error passed on
  // as it stands, with its cause when a cap is exceeded.
  auto paquet = lirePaquetSync(texte);
  if (!paquet) return paquet.err();
  const detail::DocumentEnTranches& doc = paquet->document;
  // Les fiches sont analysées sous le verrou d'écriture, une à la fois : la découpe a déjà
  // vérifié leur syntaxe et leurs bornes, leur analyse ne coûte que leur texte. Les garder
  // toutes en objets hors du verrou coûterait jusqu'à six fois le fichier.
  auto issue = base.enTransaction<BilanImportSync>(
      "Synchronisation", [&](OperationsTransaction& ops) -> Resultat<BilanImportSync> {
        BilanImportSync bilan;
        bilan.ignorees = paquet->ignorees;
        bilan.horsVersion = paquet->horsVersion;
        // Tombstones are applied before the records are read, so a record carried by the same
        // packet is compared with the state after the deletions.
        if (!doc.tombstones.empty()) {
          Json recus = Json::array();
          for (const detail::Tranche& t : doc.tombstones) {
            auto tomb = detail::lireTranche(texte, t);
            if (!tomb) return invalide();
            recus.push_back(std::move(tomb).valeur());
          }
          auto supprimes = ops.appliquerTombstones(recus, auteur);
          if (!supprimes) return supprimes.err();
          bilan.supprimes = supprimes.valeur();
        }
        // (table, id) → rang dans bilan.conflits.
        std::unordered_map<std::string, std::size_t> rangs;
        for (const detail::TableEnTranches& table : doc.tables) {
          for (const detail::Tranche& t : table.fiches) {
            auto lue = detail::lireTranche(texte, t);
            // These checks guard the at("id") below and the version comparison. A failure here
            // gives up the whole import, not just this record.
            if (!lue || !aIdTexte(*lue) || !versionImportable(*lue)) return invalide();
            const Json& entrant = lue.valeur();
            const std::string& id = entrant.at("id").get_ref<const std::string&>();
            // Une lecture dans la transaction voit ce qu'une occurrence précédente a écrit.
            auto locale = ops.lireUn(table.table, id);
            if (!locale) return locale.err();
            // Null when the record is absent here. The pointer aims into `locale`, so it is valid
            // for this turn of the loop only.
            const Json* ici = locale->has_value() ? &**locale : nullptr;
            switch (deciderFusion(ici, entrant)) {
              case IssueFusion::Ajouter:
              case IssueFusion::Remplacer:
                if (auto r = ops.poserFicheTelleQuelle(table.table, entrant); !r) return r.err();
                // `ici` dates from before the write, which is why it can still tell an addition
                // from an update.
                ++(ici == nullptr ? bilan.ajoutes : bilan.misAJour);
                break;
              case IssueFusion::Conflit: {
                ConflitSync c{table.table, id, **locale, entrant, std::string(kSourcePaquet)};
                // The separator keeps pairs apart: without it, "ab" + "c" and "a" + "bc" would
                // share one key. The size read here is the rank the conflict takes if it is new;
                // otherwise try_emplace leaves the earlier rank in place.
                const auto [it, neuf] = rangs.try_emplace(table.table + '\n' + id, bilan.conflits.size());
                if (neuf)
                  bilan.conflits.push_back(std::move(c));
                else
                  bilan.conflits[it->second] = std::move(c);
                break;
              }
              case IssueFusion::Rien: break;
            }
          }
        }
        // Done through the same `ops`, so the pending conflicts and the written records are
        // committed together.
        if (auto r = ajouterConflits(ops, bilan.conflits); !r) return r.err();
        return bilan;
      });
  // A storage error is replaced by the general message; its own text does not reach the caller.
  if (!issue) return invalide();
  return std::move(issue).valeur();
}

}  // namespace korvan
