/*
 * Keeps an audit journal as a hash chain in SQLite: each entry stores the fingerprint of the one
 * before it, and its own fingerprint covers that value plus its text fields. Appending reads the
 * last entry, links to it and writes the new one. Verification walks the rows in the same order,
 * by timestamp then id, and recomputes each link, either in one pass or in steps that hand a
 * resumable state back to the caller. Writing and checking share empreinteJournal, so they agree
 * only while its layout and the column order of the queries stay as they are.
 */
#include "core/store/journal.h"

#include <openssl/sha.h>

#include <algorithm>
#include <limits>

#include "core/commun/aleatoire.h"
#include "core/commun/hex.h"
#include "core/store/detail/etat_base.h"
#include "core/store/detail/instant.h"
#include "core/store/detail/requetes_journal.h"
#include "core/store/detail/tombstones.h"

namespace korvan {

namespace {

std::string champ(const char* c) { return detail::expressionChamp(c); }

}  // namespace

namespace detail {

// L'ordre de la chaîne : horodatage puis id. Le texte de l'expression doit rester celui de
// l'index pour que SQLite puisse s'en servir.
const std::string& sqlDerniereEntree() {
  // INDEXED BY makes SQLite refuse to prepare the statement if that index cannot serve it, instead
  // of silently falling back to a full scan and sort. The text is built once, on first use.
  static const std::string sql = "SELECT " + champ("horodatage") + ", " + champ("hash_courant") +
                                 " FROM journal INDEXED BY idx_journal_horodatage ORDER BY " + champ("horodatage") +
                                 " DESC, id DESC LIMIT 1";
  return sql;
}

const std::string& sqlEntreesRecentes() {
  static const std::string sql = "SELECT donnees FROM journal INDEXED BY idx_journal_horodatage ORDER BY " +
                                 champ("horodatage") + " DESC, id DESC LIMIT ?1";
  return sql;
}

// verifierChaine reads these columns by number, 0 to 6, in the order the fingerprint takes its
// fields, with the stored fingerprint last. Reordering them here breaks the check.
const std::string& sqlParcoursChaine() {
  // Le moteur extrait les textes sans que chaque entrée soit reconstruite en objet JSON.
  static const std::string sql = "SELECT " + champ("hash_precedent") + ", " + champ("horodatage") + ", " +
                                 champ("utilisateur") + ", " + champ("action") + ", " + champ("cible") + ", " +
                                 champ("details") + ", " + champ("hash_courant") +
                                 " FROM journal INDEXED BY idx_journal_horodatage ORDER BY " + champ("horodatage") +
                                 ", id";
  return sql;
}

// Le début de la chaîne, ?3 entrées au plus (même ordre que sqlParcoursChaine, id en plus).
const std::string& sqlDebutChaine() {
  // The limit is ?3 although ?1 and ?2 are absent, so verifierJournalParEtape binds it the same
  // way for this query and for sqlSuiteChaine.
  static const std::string sql = "SELECT " + champ("hash_precedent") + ", " + champ("horodatage") + ", " +
                                 champ("utilisateur") + ", " + champ("action") + ", " + champ("cible") + ", " +
                                 champ("details") + ", " + champ("hash_courant") +
                                 ", id FROM journal INDEXED BY idx_journal_horodatage ORDER BY " + champ("horodatage") +
                                 ", id LIMIT ?3";
  return sql;
}

// La suite de la chaîne après (horodatage ?1, id ?2), ?3 entrées au plus.
const std::string& sqlSuiteChaine() {
  // The >= bound gives the index a starting point, and the NOT clause then removes what was
  // already read at that same timestamp. After stopping at (T, "b"), rows (T, "a") and (T, "b")
  // are skipped, while (T, "c") and all later timestamps are returned.
  static const std::string sql = "SELECT " + champ("hash_precedent") + ", " + champ("horodatage") + ", " +
                                 champ("utilisateur") + ", " + champ("action") + ", " + champ("cible") + ", " +
                                 champ("details") + ", " + champ("hash_courant") +
                                 ", id FROM journal INDEXED BY idx_journal_horodatage WHERE " + champ("horodatage") +
                                 " >= ?1 AND NOT (" + champ("horodatage") + " = ?1 AND id <= ?2) ORDER BY " +
                                 champ("horodatage") + ", id LIMIT ?3";
  return sql;
}

}  // namespace detail

Json RepriseVerificationJournal::versJson() const {
  Json j{{"index", index}, {"attendu", attendu}, {"horodatage", horodatage}, {"id", id}};
  if (anomalieIndex) j["anomalieIndex"] = *anomalieIndex;
  return j;
}

// Rebuilds a resume state from JSON and gives nothing as soon as one field is missing, of the
// wrong type or out of range, so a partial state is never resumed. Empty horodatage and id strings
// are accepted.
std::optional<RepriseVerificationJournal> RepriseVerificationJournal::depuisJson(const Json& j) {
  if (!j.is_object()) return std::nullopt;
  const auto texte = [&](const char* nom) -> const std::string* {
    const auto it = j.find(nom);
    return it != j.end() && it->is_string() ? &it->get_ref<const std::string&>() : nullptr;
  };
  const auto position = [&](const char* nom) -> std::optional<std::size_t> {
    const auto it = j.find(nom);
    // Requiring an unsigned number rejects negative values and fractions before the conversion to
    // size_t.
    if (it == j.end() || !it->is_number_unsigned()) return std::nullopt;
    return it->get<std::size_t>();
  };
  const std::string* attendu = texte("attendu");
  const std::string* horodatage = texte("horodatage");
  const std::string* id = texte("id");
  const auto index = position("index");
  // A SHA-256 digest is 32 bytes, hence 64 hex characters. The loop below then accepts lowercase
  // digits only, because fingerprints are compared as text.
  if (!attendu || !horodatage || !id || !index || attendu->size() != 64) return std::nullopt;
  for (char c : *attendu)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  RepriseVerificationJournal r{*index, *attendu, *horodatage, *id, std::nullopt};
  if (j.contains("anomalieIndex")) {
    r.anomalieIndex = position("anomalieIndex");
    // index counts the entries already read, so an anomaly among them has a smaller position: with
    // index 100, the highest valid value is 99. The key may be absent, but if present it must be
    // valid.
    if (!r.anomalieIndex || *r.anomalieIndex >= r.index) return std::nullopt;
  }
  return r;
}

Json EntreeJournal::versJson() const {
  return Json{{"id", id},
              {"horodatage", horodatage},
              {"utilisateur", utilisateur},
              {"action", action},
              {"cible", cible},
              {"details", details},
              {"hash_precedent", hash_precedent},
              {"hash_courant", hash_courant}};
}

EntreeJournal EntreeJournal::depuisJson(const Json& j) {
  using detail::texteMembre;
  return EntreeJournal{texteMembre(j, "id"),      texteMembre(j, "horodatage"),     texteMembre(j, "utilisateur"),
                       texteMembre(j, "action"),  texteMembre(j, "cible"),          texteMembre(j, "details"),
                       texteMembre(j, "hash_precedent"), texteMembre(j, "hash_courant")};
}

// Joins the six fields with "|" in a fixed order and returns the SHA-256 in hex. Changing the
// order, the separator or the encoding would make every entry already stored fail verification.
std::string empreinteJournal(std::string_view hash_precedent, std::string_view horodatage,
                             std::string_view utilisateur, std::string_view action, std::string_view cible,
                             std::string_view details) {
  std::string entree;
  // The extra 5 is for the five separators between six fields.
  entree.reserve(hash_precedent.size() + horodatage.size() + utilisateur.size() + action.size() + cible.size() +
                 details.size() + 5);
  entree.append(hash_precedent).append("|").append(horodatage).append("|").append(utilisateur).append("|");
  entree.append(action).append("|").append(cible).append("|").append(details);
  unsigned char condense[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(entree.data()), entree.size(), condense);
  return encoderHex(condense);
}

Json VerificationJournal::versJson() const {
  Json j{{"intact", intact}, {"total", total}};
  if (anomalieIndex) j["anomalieIndex"] = *anomalieIndex;
  return j;
}

// Opens no transaction itself, as ajouterEntreeJournal does so around the call. The read of the
// last entry and the write must share one, otherwise two writers could link to the same
// predecessor and fork the chain.
EntreeJournal BaseDonnees::Etat::ajouterJournal(std::string_view utilisateur, std::string_view action,
                                                std::string_view cible, std::string_view details) {
  // With an empty journal this initial value stays, and it is also where verification starts.
  std::string precedent(kEmpreinteInitiale);
  // The clock is only a lower bound: if the last entry is at 5000 and the clock says 4200, the new
  // entry gets 5001. A last timestamp that cannot be parsed leaves the clock value unchanged.
  std::int64_t ms = horloge.maintenantMs();
  {
    auto q = cnx->requete(detail::sqlDerniereEntree());
    if (q.ligne()) {
      precedent = std::string(q.texte(1));
      // Horodatages strictement croissants : deux entrées ne partagent jamais une milliseconde
      // et une horloge qui recule ne place pas la nouvelle entrée avant la dernière.
      if (const auto dernier = detail::msDepuisIso(q.texte(0))) ms = std::max(ms, *dernier + 1);
    }
  }
  EntreeJournal e;
  e.id = uuidV4();
  e.horodatage = isoDepuisMs(ms);
  e.utilisateur = utilisateur;
  e.action = action;
  e.cible = cible;
  e.details = details;
  e.hash_precedent = std::move(precedent);
  // Computed last, since it needs the timestamp, the four texts and the preceding fingerprint
  // already in place.
  e.hash_courant = empreinteJournal(e.hash_precedent, e.horodatage, e.utilisateur, e.action, e.cible, e.details);
  ecrire(*detail::trouverTable(kTableJournal), e.id, e.versJson());
  return e;
}

Resultat<EntreeJournal> BaseDonnees::ajouterEntreeJournal(std::string_view utilisateur, std::string_view action,
                                                           std::string_view cible, std::string_view details) {
  return detail::proteger(*etat_, "Écriture dans le journal", true, [&] {
    detail::Transaction tx(*etat_->cnx);
    EntreeJournal e = etat_->ajouterJournal(utilisateur, action, cible, details);
    // Validated only after the new entry is written, so reading the predecessor and adding its
    // successor form one unit.
    tx.valider();
    return e;
  });
}

namespace detail {

VerificationJournal verifierChaine(Connexion& cnx) {
  auto q = cnx.requete(sqlParcoursChaine());
  VerificationJournal v;
  std::string attendu(kEmpreinteInitiale);
  std::size_t i = 0;
  while (q.ligne()) {
    const std::string_view precedent = q.texte(0);
    if (v.intact) {
      // Two separate tests: the entry must point to the fingerprint of the previous row, which
      // reveals a removed or moved row, and its own fields must still give its stored fingerprint,
      // which reveals altered content.
      if (precedent != attendu ||
          empreinteJournal(precedent, q.texte(1), q.texte(2), q.texte(3), q.texte(4), q.texte(5)) != q.texte(6)) {
        v.intact = false;
        // Positions start at 0, so a change in the third entry gives 2. The loop goes on, but only
        // to count the total.
        v.anomalieIndex = i;
      } else {
        // Copied into an owned string because it is compared after the query has moved to the next
        // row.
        attendu = std::string(q.texte(6));
      }
    }
    ++i;
  }
  v.total = i;
  return v;
}

}  // namespace detail

namespace {

// Parcourt les lignes de la requête (colonnes : hash_precedent, horodatage, utilisateur,
// action, cible, details, hash_courant[, id]) à partir de la position `r.index` et de
// l'empreinte attendue `r.attendu` ; la première anomalie seule compte, la suite est comptée.
template <class Requete>
std::size_t parcourirChaine(Requete& q, RepriseVerificationJournal& r, bool avecId) {
  std::size_t lues = 0;
  while (q.ligne()) {
    if (!r.anomalieIndex) {
      const std::string_view precedent = q.texte(0);
      if (precedent != r.attendu ||
          empreinteJournal(precedent, q.texte(1), q.texte(2), q.texte(3), q.texte(4), q.texte(5)) != q.texte(6)) {
        r.anomalieIndex = r.index;
      } else {
        r.attendu = std::string(q.texte(6));
      }
    }
    // The cursor moves forward even after an anomaly, so later steps continue counting instead of
    // reading the same rows again.
    if (avecId) {
      r.horodatage = std::string(q.texte(1));
      r.id = std::string(q.texte(7));
    }
    ++r.index;
    ++lues;
  }
  return lues;
}

VerificationJournal bilan(const RepriseVerificationJournal& r) {
  VerificationJournal v;
  v.intact = !r.anomalieIndex.has_value();
  // r.index accumulates across steps, so the total covers everything since the start of the chain,
  // not just the latest step.
  v.total = r.index;
  v.anomalieIndex = r.anomalieIndex;
  return v;
}

}  // namespace

Resultat<VerificationJournal> BaseDonnees::verifierJournal() {
  // Sur une connexion de lecture : parcourir 100 000 entrées ne retient aucune écriture, et la
  // chaîne vérifiée est un instantané validé.
  return detail::protegerLecture(*etat_, "Vérification du journal",
                                 [&](detail::Connexion& cnx) { return detail::verifierChaine(cnx); });
}

// Checks at most limite entries per call, starting at the beginning when depuis is null. Appended
// entries get later timestamps than the last one, so those added between two steps fall after the
// cursor and are picked up.
Resultat<EtapeVerificationJournal> BaseDonnees::verifierJournalParEtape(const RepriseVerificationJournal* depuis,
                                                                        std::size_t limite) {
  return detail::protegerLecture(*etat_, "Vérification du journal", [&](detail::Connexion& cnx) {
    RepriseVerificationJournal r =
        depuis ? *depuis : RepriseVerificationJournal{0, std::string(kEmpreinteInitiale), {}, {}, std::nullopt};
    auto q = cnx.requete(depuis ? detail::sqlSuiteChaine() : detail::sqlDebutChaine());
    if (depuis) {
      q.lier(1, r.horodatage);
      q.lier(2, r.id);
    }
    q.lier(3, static_cast<std::int64_t>(std::min<std::size_t>(limite, std::numeric_limits<std::int64_t>::max())));
    const std::size_t lues = parcourirChaine(q, r, true);
    EtapeVerificationJournal etape{bilan(r), std::nullopt};
    // A full page means more may follow; a shorter one ends the walk. With limite 100, 250 entries
    // take steps of 100, 100 and 50, while 200 entries need a third step that reads nothing. A
    // limite of 0 gives no reprise, which avoids a state that never advances. bilan has already
    // read r, so moving it here is fine.
    if (lues == limite && lues > 0) etape.reprise = std::move(r);
    return etape;
  });
}

// Returns at most n entries, newest first, the reverse of the verification order.
Resultat<std::vector<EntreeJournal>> BaseDonnees::lireJournalRecent(std::size_t n) {
  return detail::protegerLecture(*etat_, "Lecture du journal", [&](detail::Connexion& cnx) {
    std::vector<EntreeJournal> entrees;
    auto q = cnx.requete(detail::sqlEntreesRecentes());
    // Borné avant conversion : un très grand n ne devient jamais une limite négative.
    constexpr auto kMaxLimite = static_cast<std::size_t>(std::numeric_limits<std::int64_t>::max());
    q.lier(1, static_cast<std::int64_t>(std::min(n, kMaxLimite)));
    while (q.ligne()) {
      // A row whose text does not parse is passed on as a null Json instead of being skipped.
      const auto j = lireJson(q.texte(0));
      entrees.push_back(EntreeJournal::depuisJson(j ? *j : Json()));
    }
    return entrees;
  });
}

}  // namespace korvan
