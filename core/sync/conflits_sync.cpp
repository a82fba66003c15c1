/*
 * Keeps the pending sync conflicts as one JSON array in a `meta` row and settles them one at a
 * time. Adding or resolving a conflict decodes the list, edits it in memory and writes it back
 * whole. Resolution does this in one transaction: it finds the conflict, compares the stored
 * record with the copy held in the conflict, then either refreshes that conflict or writes the
 * kept version and drops the entry.
 */
#include "core/sync/conflits_sync.h"

#include <algorithm>

#include "core/commun/aleatoire.h"
#include "core/commun/horloge.h"
#include "core/commun/utf8.h"
#include "core/store/journal.h"
#include "core/store/regles_ecriture.h"

namespace korvan {
namespace {

std::vector<ConflitSync> depuisListe(const Json& valeur) {
  std::vector<ConflitSync> liste;
  // A value that is not an array gives an empty list. An entry that depuisJson rejects is skipped,
  // so the next rewrite of the list drops it for good.
  if (!valeur.is_array()) return liste;
  for (const Json& j : valeur)
    if (auto c = ConflitSync::depuisJson(j)) liste.push_back(std::move(*c));
  return liste;
}

Json entreeMeta(const std::vector<ConflitSync>& liste) {
  Json valeur = Json::array();
  for (const auto& c : liste) valeur.push_back(c.versJson());
  return Json{{"cle", kCleConflitsSync}, {"valeur", std::move(valeur)}};
}

// Version d'une fiche pour la résolution : celle du magasin, au moins 1.
std::uint64_t versionOuUn(const Json& fiche) { return std::max<std::uint64_t>(versionStockee(fiche), 1); }

// Les `n` premiers caractères (pas octets) d'un texte.
std::string debut(std::string_view texte, std::size_t n) {
  std::string r;
  std::size_t pos = 0;
  // lireCodePoint moves `pos` past a whole character, so the cut does not fall inside one: with n
  // = 1, "été" gives "é", which is two bytes.
  for (std::size_t i = 0; i < n && pos < texte.size(); ++i) ajouterUtf8(r, lireCodePoint(texte, pos));
  return r;
}

std::string texteOpUuid(const Json& fiche) {
  const auto it = fiche.find("op_uuid");
  return it != fiche.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// La fiche d'ici est-elle restée celle du conflit ?
bool inchangee(const std::optional<Json>& actuelle, const Json& local) {
  const bool presente = actuelle && actuelle->is_object();
  // Absent on both sides counts as unchanged, absent on one side only as changed. Past this line
  // both are objects.
  if (!presente || !local.is_object()) return presente == local.is_object();
  return versionStockee(*actuelle) == versionStockee(local) && texteOpUuid(*actuelle) == texteOpUuid(local) &&
         fichesEgalesParValeur(*actuelle, local);
}

}  // namespace

Resultat<std::vector<ConflitSync>> conflitsEnAttente(BaseDonnees& base) {
  auto valeur = base.lireListeMeta(kCleConflitsSync);
  if (!valeur) return valeur.err();
  return depuisListe(valeur.valeur());
}

Resultat<std::vector<ConflitSync>> conflitsEnAttente(OperationsTransaction& ops) {
  auto entree = ops.lireUn(kTableMeta, kCleConflitsSync);
  if (!entree) return entree.err();
  // A row that was never written reads as an empty list; only a failed read is returned as an
  // error.
  if (!entree.valeur() || !entree.valeur()->is_object()) return std::vector<ConflitSync>{};
  const auto it = entree.valeur()->find("valeur");
  return it == entree.valeur()->end() ? std::vector<ConflitSync>{} : depuisListe(*it);
}

Resultat<void> ajouterConflits(OperationsTransaction& ops, const std::vector<ConflitSync>& nouveaux) {
  if (nouveaux.empty()) return {};
  auto liste = conflitsEnAttente(ops);
  if (!liste) return liste.err();
  for (const ConflitSync& c : nouveaux) {
    // The search runs on the list as it grows, so two entries for the same record within
    // `nouveaux` also end as one, the later replacing the earlier.
    auto it = std::find_if(liste->begin(), liste->end(),
                           [&](const ConflitSync& e) { return e.table == c.table && e.id == c.id; });
    if (it != liste->end())
      *it = c;
    else
      liste->push_back(c);
  }
  return ops.poser(kTableMeta, entreeMeta(liste.valeur()));
}

Resultat<IssueResolution> resoudreConflit(BaseDonnees& base, std::string_view table, std::string_view id,
                                          ChoixConflit choix, std::string_view auteur, std::int64_t maintenantMs) {
  return base.enTransaction<IssueResolution>(
      "Résolution du conflit", [&](OperationsTransaction& ops) -> Resultat<IssueResolution> {
        auto liste = conflitsEnAttente(ops);
        if (!liste) return liste.err();
        auto it = std::find_if(liste->begin(), liste->end(),
                               [&](const ConflitSync& c) { return c.table == table && c.id == id; });
        if (it == liste->end()) return erreur(CodeErreur::Introuvable, std::string(message::kConflitIntrouvable));
        auto actuelle = ops.lireUn(table, id);
        if (!actuelle) return actuelle.err();

        IssueResolution issue;
        // La fiche d'ici : `local`, sauf pour une saisie du poste refusée, où c'est `distant`.
        Json& ici = it->source == kSourcePoste ? it->distant : it->local;
        if (!inchangee(actuelle.valeur(), ici)) {
          // Écrire maintenant écraserait une écriture faite depuis le conflit : on redemande.
          ici = actuelle.valeur() && actuelle.valeur()->is_object() ? *actuelle.valeur() : Json();
          // `ici` refers into `liste`, so this stores the refreshed conflict, and the user's next
          // choice is checked against the record as it is now.
          auto pose = ops.poser(kTableMeta, entreeMeta(liste.valeur()));
          if (!pose) return pose.err();
          issue.message = std::string(message::kFicheChangeeDepuisConflit);
          issue.restants = std::move(liste).valeur();
          return issue;
        }

        const bool local = choix == ChoixConflit::Local;
        const Json& gardee = local ? it->local : it->distant;
        if (gardee.is_object()) {
          const std::uint64_t max = std::max(versionOuUn(it->local), versionOuUn(it->distant));
          if (max >= kVersionMax) return erreur(CodeErreur::Invalide, std::string(kMessageVersionEpuisee));
          // Going above both versions makes the result newer than either side: local 3 and distant
          // 5 give 6. The check above stops before the increment could pass kVersionMax.
          const std::uint64_t version = max + 1;
          Json fiche = gardee;
          fiche["id"] = std::string(id);
          fiche["op_uuid"] = uuidV4();
          fiche["version_enregistrement"] = version;
          fiche["modifie_le"] = isoDepuisMs(maintenantMs);
          if (auto r = ops.poserFicheTelleQuelle(table, fiche); !r) return r.err();
          if (auto r = ops.oterTombstone(table, id); !r) return r.err();
          auto entree = ops.ajouterJournal(auteur, local ? action::kConflitResoluLocal : action::kConflitResoluDistant,
                                           std::string(table) + ":" + std::string(id),
                                           "version=" + std::to_string(version));
          if (!entree) return entree.err();
        }
        // Sans fiche gardée (la fiche d'ici a disparu et l'on garde sa version) : la suppression
        // reste, rien n'est écrit.
        liste->erase(it);
        if (auto r = ops.poser(kTableMeta, entreeMeta(liste.valeur())); !r) return r.err();
        issue.resolu = true;
        issue.message = "Conflit résolu sur " + debut(id, 10) + " (" +
                        (local ? "version locale conservée" : "version distante appliquée") + ").";
        issue.restants = std::move(liste).valeur();
        return issue;
      });
}

Resultat<void> reporterConflits(BaseDonnees& base) {
  // Overwrites the row with an empty array without reading it, so a stored value that cannot be
  // decoded is no obstacle. The records themselves are not touched.
  return base.poser(kTableMeta, entreeMeta({}));
}

}  // namespace korvan
