/*
 * Keeps a JSON mirror of tables, accounts and sessions for the local network server, and saves
 * what must outlive a restart. A snapshot or a delta updates the mirror, then local changes still
 * waiting in mutations are replayed on top, until tirerMutationsWifi hands them over. Record
 * writes keep three derived things in step: an index from id to position, one serialised text per
 * record, and the joined text of the tables. generation_ shows whether texts prepared from an
 * earlier copy still apply, while revision numbers the states and dates the history. No function
 * here takes a lock, so callers must serialise access to the state.
 */
#include "host/lan/etat_wifi.h"


#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include <openssl/sha.h>

#include "core/commun/aleatoire.h"
#include "core/commun/fichier_atomique.h"
#include "core/commun/hex.h"
#include "core/commun/secret.h"
#include "host/fichiers/nom_dossier.h"
#include "host/lan/detail/json_acces.h"

namespace korvan {

using detail::entierNonSigne;
using detail::estVrai;
using detail::idDe;
using detail::membre;
using detail::texte;

// Written on first demand, then shared. A reader that holds the pointer keeps its text even after
// the cache is reset. Although const, the method fills the cache, so two simultaneous calls need
// the same protection as a write.
std::shared_ptr<const std::string> EtatServeurWifi::texteTombstones() const {
  if (!cacheTombstones_) cacheTombstones_ = std::make_shared<const std::string>(ecrireJson(tombstones));
  return cacheTombstones_;
}

// For a change that may touch everything: each cache is dropped and rebuilt on demand. Raising
// generation_ also makes garderTextes refuse texts taken before the change.
void EtatServeurWifi::miroirModifie() noexcept {
  ++generation_;
  cacheTables_.reset();
  cacheTombstones_.reset();
  index_.clear();
  textes_.clear();
}

// To be called after a table is replaced directly in tables. Other tables keep their index and
// record texts; only the joined text, which contains them all, is lost.
void EtatServeurWifi::tableRemplacee(const std::string& table) {
  ++generation_;
  cacheTables_.reset();
  index_.erase(table);
  textes_.erase(table);
}

// Rebuilds the index only when the record count has moved. A replacement with the same number of
// records goes unnoticed here, hence the check in positionFiche and the need to call
// tableRemplacee.
const EtatServeurWifi::IndexTable& EtatServeurWifi::indexDe(const std::string& table, const Json& fiches) const {
  IndexTable& index = index_[table];
  if (index.taille != fiches.size() || index.positions.size() > fiches.size()) {
    ++indexRefaits_;
    index.positions.clear();
    // The first occurrence of an id wins. For ids a, b, a the index holds a→0 and b→1, that is 2
    // entries for 3 records, so unique becomes false and retirerFiche sweeps the whole table.
    for (std::size_t i = 0; i < fiches.size(); ++i) index.positions.try_emplace(std::string(idDe(fiches[i])), i);
    index.taille = fiches.size();
    index.unique = index.positions.size() == fiches.size();
  }
  return index;
}

// An id missing from the index is reported absent without scanning the table. A position that was
// found is checked against the record itself, and a mismatch rebuilds the index once before giving
// up.
std::optional<std::size_t> EtatServeurWifi::positionFiche(const std::string& table, std::string_view id) const {
  const auto t = tables.find(table);
  if (t == tables.end() || !t->is_array()) return std::nullopt;
  for (int essai = 0; essai < 2; ++essai) {
    const IndexTable& index = indexDe(table, *t);
    const auto p = index.positions.find(std::string(id));
    if (p == index.positions.end()) return std::nullopt;
    if (p->second < t->size() && idDe((*t)[p->second]) == id) return p->second;
    index_.erase(table);  // l'index ne dit plus vrai : refait une fois
  }
  return std::nullopt;
}

// Texts count only if there is exactly one per record, in the same order. Null means they must be
// written again; the matching count is the only test, so every write must keep both lists aligned.
const EtatServeurWifi::TextesFiches* EtatServeurWifi::textesDe(const std::string& table) const {
  const auto t = tables.find(table);
  const auto x = textes_.find(table);
  if (t == tables.end() || !t->is_array() || x == textes_.end() || x->second.size() != t->size()) return nullptr;
  return &x->second;
}

// Replaces the record with the same id or appends it. A missing table, or one that is not an
// array, is left alone: callers create it first.
void EtatServeurWifi::ecrireFiche(const std::string& table, Json fiche) {
  const auto t = tables.find(table);
  if (t == tables.end() || !t->is_array()) return;
  Json& fiches = *t;
  ++generation_;
  cacheTables_.reset();
  // A copy, because idDe returns a view into the record, which is moved away below while the id is
  // still needed for the index.
  const std::string id(idDe(fiche));
  // Decided before the table grows: after push_back the counts would differ and textesDe would
  // return null even for good texts.
  const bool avecTextes = textesDe(table) != nullptr;
  auto texte = avecTextes ? std::make_shared<const std::string>(ecrireJson(fiche)) : nullptr;
  if (const auto p = positionFiche(table, id)) {
    // Same position and same count, so the index stays right; only the text of this record is
    // swapped. Snapshots that share the old text keep it unchanged.
    fiches[*p] = std::move(fiche);
    if (avecTextes) textes_[table][*p] = std::move(texte);
    return;
  }
  fiches.push_back(std::move(fiche));
  if (avecTextes) textes_[table].push_back(std::move(texte));
  else textes_.erase(table);
  // L'index suit l'ajout (position = taille − 1) s'il était juste.
  const auto i = index_.find(table);
  // An index of 4 records for a table that now has 5 was right before the append (4 + 1 = 5), and
  // the new record goes in at position 4. Any other count means the index was already behind, so
  // it is dropped.
  if (i == index_.end() || i->second.taille + 1 != fiches.size()) {
    index_.erase(table);
    return;
  }
  if (!i->second.positions.try_emplace(id, fiches.size() - 1).second) i->second.unique = false;
  i->second.taille = fiches.size();
}

// Takes the last record to fill the gap, so the order of a table is not preserved. The id must not
// be a view into the table's own records, since these are moved or destroyed on the way.
bool EtatServeurWifi::retirerFiche(const std::string& table, std::string_view id) {
  const auto t = tables.find(table);
  if (t == tables.end() || !t->is_array()) return false;
  const auto p = positionFiche(table, id);
  if (!p) return false;
  ++generation_;
  cacheTables_.reset();
  auto& liste = t->get_ref<Json::array_t&>();
  IndexTable& index = index_[table];
  if (!index.unique) {
    // Identifiants répétés (miroir venu d'ailleurs) : toutes les occurrences partent, en un
    // parcours, et l'index est à refaire.
    std::erase_if(liste, [&](const Json& f) { return idDe(f) == id; });
    index_.erase(table);
    textes_.erase(table);
    return true;
  }
  // La dernière fiche prend la place de la retirée : ni parcours ni index à refaire.
  TextesFiches* textes = textesDe(table) != nullptr ? &textes_[table] : nullptr;
  // Removing position 1 of 5 moves record 4 into position 1, points its id there, then shortens
  // the list to 4. Texts follow the same moves to stay aligned.
  const std::size_t derniere = liste.size() - 1;
  index.positions.erase(std::string(id));
  if (*p != derniere) {
    liste[*p] = std::move(liste[derniere]);
    // The id is read at its new place, because the last slot has just been emptied by the move.
    index.positions[std::string(idDe(liste[*p]))] = *p;
    if (textes) (*textes)[*p] = std::move((*textes)[derniere]);
  }
  liste.pop_back();
  if (textes) textes->pop_back();
  else textes_.erase(table);
  // Without this the next indexDe would see a different count and rebuild the whole index for
  // nothing.
  index.taille = liste.size();
  return true;
}

// The prepared texts go in after miroirModifie, which would otherwise erase them. A list whose
// length does not match its table is ignored, and those texts are written later on demand.
void EtatServeurWifi::remplacerTables(Json nouvelles, TextesMiroir textes) {
  tables = std::move(nouvelles);
  miroirModifie();
  for (auto& [nom, liste] : textes) {
    const auto t = tables.find(nom);
    if (t != tables.end() && t->is_array() && t->size() == liste.size()) textes_.emplace(nom, std::move(liste));
  }
}

// The short part of the work, which reads the state: it copies pointers where texts exist and the
// values only where they do not. The result shares nothing that later writes could alter, since a
// new text replaces the pointer and not the string.
EtatServeurWifi::InstantaneTables EtatServeurWifi::instantaneTables() const {
  InstantaneTables r;
  r.generation = generation_;
  if (!tables.is_object()) return r;
  r.tables.reserve(tables.size());
  for (const auto& [nom, valeur] : tables.items()) {
    InstantaneTables::Table t;
    t.nom = nom;
    if (const TextesFiches* textes = textesDe(nom)) t.fiches = *textes;  // des pointeurs seulement
    else t.copie = valeur;  // textes jamais écrits : une fois, puis gardés
    r.tables.push_back(std::move(t));
  }
  return r;
}

// Reads only its argument, so the long writing can happen away from the state. It first turns
// copied arrays into one text per record, then joins everything into one object; an instantane
// without tables gives {}.
std::shared_ptr<const std::string> EtatServeurWifi::ecrireInstantane(InstantaneTables& instantane) {
  for (auto& t : instantane.tables) {
    // A value that is not an array has no records to split: it stays in copie and is written whole
    // further down.
    if (!t.copie || !t.copie->is_array()) continue;
    t.fiches.clear();
    t.fiches.reserve(t.copie->size());
    for (const Json& f : *t.copie) t.fiches.push_back(std::make_shared<const std::string>(ecrireJson(f)));
    t.copie.reset();
  }
  // Only an estimate for reserve: 2 for the braces, 8 per table for quotes, colon, brackets and
  // comma, 1 per record for its comma. Escaped names or values kept in copie may exceed it, and
  // the string then simply grows.
  std::size_t taille = 2;
  for (const auto& t : instantane.tables) {
    taille += t.nom.size() + 8;
    for (const auto& f : t.fiches) taille += f->size() + 1;
  }
  std::string texte;
  texte.reserve(taille);
  texte.push_back('{');
  bool premiere = true;
  for (const auto& t : instantane.tables) {
    if (!premiere) texte.push_back(',');
    premiere = false;
    // The name passes through the JSON writer so that quotes or control characters in it are
    // escaped.
    texte += ecrireJson(Json(t.nom));
    texte.push_back(':');
    if (t.copie) {
      texte += ecrireJson(*t.copie);
      continue;
    }
    texte.push_back('[');
    for (std::size_t i = 0; i < t.fiches.size(); ++i) {
      if (i > 0) texte.push_back(',');
      texte += *t.fiches[i];
    }
    texte.push_back(']');
  }
  texte.push_back('}');
  return std::make_shared<const std::string>(std::move(texte));
}

void EtatServeurWifi::garderTextes(InstantaneTables&& instantane, std::shared_ptr<const std::string> texte) {
  if (instantane.generation != generation_) return;  // le miroir a bougé : ces textes sont d'hier
  for (auto& t : instantane.tables) {
    if (t.copie) continue;
    const auto m = tables.find(t.nom);
    // Texts are kept only for a table that has none yet and whose record count matches, so
    // existing ones are not replaced.
    if (m != tables.end() && m->is_array() && m->size() == t.fiches.size() && textesDe(t.nom) == nullptr)
      textes_[t.nom] = std::move(t.fiches);
  }
  cacheTables_ = std::move(texte);
}

// Runs the three steps in a row: copy, write, keep. A caller that wants to write outside its lock
// can use them separately, with garderTextes discarding the result if the mirror moved in between.
std::shared_ptr<const std::string> EtatServeurWifi::texteTables() {
  if (cacheTables_) return cacheTables_;
  auto instantane = instantaneTables();
  auto texte = ecrireInstantane(instantane);
  garderTextes(std::move(instantane), texte);
  return texte;
}

// Can be prepared from the snapshot before the state is touched. remplacerTables compares only the
// counts, so the texts must come from the very snapshot that is applied.
EtatServeurWifi::TextesMiroir preparerTextesMiroir(const Json& snapshot) {
  EtatServeurWifi::TextesMiroir r;
  const Json* tables = membre(snapshot, "tables");
  if (tables == nullptr || !tables->is_object()) return r;
  for (const auto& [nom, valeur] : tables->items()) {
    if (!valeur.is_array()) continue;
    auto& liste = r[nom];
    liste.reserve(valeur.size());
    for (const Json& f : valeur) liste.push_back(std::make_shared<const std::string>(ecrireJson(f)));
  }
  return r;
}

namespace {

// Rejoue un changement de la file sur le miroir (après un instantané ou un delta).
void rejouer(EtatServeurWifi& etat, const Json& changement) {
  const std::string* table = texte(changement, "table");
  if (table == nullptr || table->empty()) return;
  // A change may name a table that the new mirror lacks; it is created empty so the change is not
  // lost.
  if (!etat.tables.contains(*table)) {
    etat.tables[*table] = Json::array();
    etat.tableRemplacee(*table);
  }
  if (!etat.tables[*table].is_array()) return;
  // An upsert takes its id from the record it carries, a delete from the change itself. Other
  // types do nothing.
  const std::string* type = texte(changement, "type");
  if (type == nullptr) return;
  if (*type == "upsert") {
    const Json* record = membre(changement, "record");
    if (record == nullptr) return;
    etat.ecrireFiche(*table, *record);
  } else if (*type == "delete") {
    etat.retirerFiche(*table, idDe(changement));
  }
}

// The pointer aims into the list given and is valid only until that list changes.
const Json* compteParId(const Json& comptes, std::string_view id) {
  for (const auto& c : comptes)
    if (const std::string* cid = texte(c, "id"); cid && *cid == id) return &c;
  return nullptr;
}

// Comptes et invitations d'un instantané ou d'un delta : chaque liste n'est prise que tant
// que le serveur n'a pas lui-même changé la sienne (pas encore tirée par le poste).
void appliquerComptesEtInvitations(EtatServeurWifi& etat, const Json& source) {
  if (const Json* comptes = membre(source, "comptes"); comptes && comptes->is_array()) {
    // Une personnalisation de premier accès faite ici survit jusqu'au prochain tirage.
    if (!etat.comptesModifies) {
      etat.comptes = *comptes;
      for (auto& session : etat.sessions) {
        const std::string* compte_id = texte(session, "compte_id");
        const Json* compte = compte_id ? compteParId(etat.comptes, *compte_id) : nullptr;
        // An account that has vanished or is no longer active takes its sessions with it. Nothing
        // here lifts the mark if the account comes back: the device must log in again.
        if (compte == nullptr || !estVrai(*compte, "actif")) session["revoquee"] = true;
      }
    }
  }
  if (const Json* inv = membre(source, "invitations"); inv && inv->is_array()) {
    if (!etat.invitationsModifiees) etat.invitations = *inv;
  }
}

}  // namespace

void appliquerSnapshot(EtatServeurWifi& etat, Json snapshot, EtatServeurWifi::TextesMiroir textes) {
  // Computed first and stored last, so that the structure and the history floor already bear the
  // number the finished state will have. Members absent from the snapshot leave the current values
  // in place.
  const std::uint64_t revision = etat.revision + 1;
  if (const std::string* t = texte(snapshot, "app_nom")) etat.app_nom = *t;
  if (const std::string* t = texte(snapshot, "app_version")) etat.app_version = *t;
  if (const std::string* t = texte(snapshot, "identifiant_paquet")) etat.identifiant_paquet = *t;
  if (const Json* s = membre(snapshot, "structure"); s && s->is_object()) {
    etat.structure = *s;
    etat.revisionStructure = revision;
  }

  appliquerComptesEtInvitations(etat, snapshot);
  if (auto tables = snapshot.find("tables"); tables != snapshot.end() && tables->is_object()) {
    // Repris sans copie : 100 000 fiches ne se recopient pas sous le verrou.
    etat.remplacerTables(std::move(*tables), std::move(textes));
    // Changes accepted here and not yet pulled are unknown to the snapshot; without the replay
    // they would vanish from the mirror until they came back.
    for (const auto& changement : etat.mutations) rejouer(etat, changement);
    // Miroir remplacé en entier : l'historique ne sait plus rien de ce qui précède.
    etat.historique.clear();
    etat.revisionPlancher = revision;
  }
  if (const Json* t = membre(snapshot, "tombstones"); t && t->is_array()) {
    etat.tombstones = *t;
    etat.tombstonesModifies();
  }
  etat.revision = revision;
}

// Dates the entry with etat.revision, which must therefore already be the new one; appliquerDelta
// raises it first for this reason.
void noterChangementMiroir(EtatServeurWifi& etat, std::string_view table, std::string_view id) {
  etat.historique.push_back(ChangementMiroir{etat.revision, std::string(table), std::string(id)});
  while (etat.historique.size() > kHistoriqueMiroirMax) {
    // Dropping an entry of revision 12 raises the floor to 12: a reader already at 12 has that
    // change, but for one further back the history is no longer complete.
    etat.revisionPlancher = std::max(etat.revisionPlancher, etat.historique.front().revision);
    etat.historique.pop_front();
  }
}

void appliquerDelta(EtatServeurWifi& etat, const Json& delta) {
  etat.revision += 1;
  appliquerComptesEtInvitations(etat, delta);
  if (const Json* s = membre(delta, "structure"); s && s->is_object()) {
    etat.structure = *s;
    etat.revisionStructure = etat.revision;
  }
  if (const Json* t = membre(delta, "tombstones"); t && t->is_array()) {
    etat.tombstones = *t;
    etat.tombstonesModifies();
  }
  // One history entry per record and per delta, even if it is both written and removed. The null
  // character separates the two parts of the key, so "ab" + "c" and "a" + "bc" stay distinct.
  std::unordered_set<std::string> touchees;
  const auto toucher = [&](const std::string& table, std::string_view id) {
    std::string cle = table;
    cle += '\0';
    cle += id;
    if (touchees.insert(std::move(cle)).second) noterChangementMiroir(etat, table, id);
  };
  if (const Json* fiches = membre(delta, "fiches"); fiches && fiches->is_object()) {
    for (const auto& [table, liste] : fiches->items()) {
      if (!liste.is_array() || table.empty()) continue;
      if (Json& miroir = etat.tables[table]; !miroir.is_array()) {
        miroir = Json::array();
        etat.tableRemplacee(table);
      }
      for (const Json& fiche : liste) {
        const std::string_view id = idDe(fiche);
        // Records without an id are skipped: they could be neither found again nor named in the
        // history.
        if (!fiche.is_object() || id.empty()) continue;
        etat.ecrireFiche(table, fiche);
        toucher(table, id);
      }
    }
  }
  // Removals come after writes, so an id present in both lists ends up removed. It is noted even
  // if the mirror did not hold it.
  if (const Json* retirees = membre(delta, "retirees"); retirees && retirees->is_object()) {
    for (const auto& [table, ids] : retirees->items()) {
      if (!ids.is_array()) continue;
      for (const Json& id : ids)
        if (id.is_string() && !id.get_ref<const std::string&>().empty()) {
          etat.retirerFiche(table, id.get_ref<const std::string&>());
          toucher(table, id.get_ref<const std::string&>());
        }
    }
  }
  if (touchees.empty()) return;
  // Les changements acceptés ici et pas encore tirés l'emportent, comme après un instantané.
  for (const auto& changement : etat.mutations) {
    const std::string* table = texte(changement, "table");
    if (table == nullptr) continue;
    const Json* record = membre(changement, "record");
    std::string cle = *table;
    cle += '\0';
    // Finds the id where rejouer will: in the record for an upsert, on the change for a delete.
    // Only changes to records this delta touched are replayed, since the others are still in
    // place.
    cle += record ? idDe(*record) : idDe(changement);
    if (touchees.contains(cle)) rejouer(etat, changement);
  }
}

// True means that a new block was reserved and the caller has something to save. With a reserve at
// 500, revision 499 returns false and revision 500 extends it. A restart resumes at the saved
// reserve, so numbers given out since the last save are not used twice.
bool reserverRevisions(EtatServeurWifi& etat) {
  if (etat.revision < etat.revisionReservee) return false;
  etat.revisionReservee = etat.revision + kPasReservationRevision;
  return true;
}

// An unreadable expiry counts as expired, and so does one equal to t. A missing last activity
// counts as now, and inactivity of exactly kInactiviteMaxMs is still accepted.
bool sessionVivante(const Json& session, std::uint64_t t) {
  if (estVrai(session, "revoquee")) return false;
  const auto expire = entierNonSigne(session, "expire_le_ms");
  if (!expire || *expire <= t) return false;
  const std::uint64_t derniere = entierNonSigne(session, "derniere_activite_ms").value_or(t);
  // If the clock went back, the last activity lies in the future; the unsigned subtraction would
  // wrap to a huge number and end the session.
  const std::uint64_t inactivite = derniere > t ? 0 : t - derniere;
  return inactivite <= kInactiviteMaxMs;
}

Json sessionsVivantes(const EtatServeurWifi& etat, std::uint64_t t) {
  Json vivantes = Json::array();
  for (const auto& s : etat.sessions)
    if (sessionVivante(s, t)) vivantes.push_back(s);
  return vivantes;
}

Json rapportEtatWifi(const EtatServeurWifi& etat, bool actif, std::uint64_t t) {
  return Json{{"actif", actif},
              {"ip", etat.ip},
              {"port", etat.port},
              {"url_base", actif ? "http://" + etat.ip + ":" + std::to_string(etat.port) : std::string()},
              {"sessions", sessionsVivantes(etat, t)},
              {"revision", etat.revision}};
}

// Empties what it hands over: an immediate second call gives an empty list and two nulls. Null
// means unchanged, unlike an empty list. Lowering the flags lets the next snapshot or delta
// replace accounts and invitations again.
Json tirerMutationsWifi(EtatServeurWifi& etat, std::uint64_t t) {
  Json resultat = Json::object();
  resultat["mutations"] = std::move(etat.mutations);
  etat.mutations = Json::array();
  resultat["comptes_maj"] = etat.comptesModifies ? etat.comptes : Json(nullptr);
  resultat["invitations_maj"] = etat.invitationsModifiees ? etat.invitations : Json(nullptr);
  etat.comptesModifies = false;
  etat.invitationsModifiees = false;
  resultat["sessions"] = sessionsVivantes(etat, t);
  resultat["revision"] = etat.revision;
  return resultat;
}

// Marks sessions without removing them, so that purgerSessions can note the revocation when they
// leave. Only those not already revoked are counted. Sessions with an empty token are skipped, so
// an empty jeton matches nothing.
std::size_t revoquerSessionsParJeton(EtatServeurWifi& etat, std::string_view jeton) {
  std::size_t n = 0;
  for (auto& session : etat.sessions) {
    const std::string* t = texte(session, "token");
    if (t == nullptr || t->empty()) continue;
    if (egalTempsConstant(*t, jeton)) {
      if (!estVrai(session, "revoquee")) ++n;
      session["revoquee"] = true;
    }
  }
  return n;
}

// Beyond kOpAppliquesMax the oldest identifiers are forgotten, and opDejaAppliquee then answers
// false for them.
void ajouterOpAppliquee(EtatServeurWifi& etat, std::string op_uuid) {
  etat.opAppliques.push_back(std::move(op_uuid));
  while (etat.opAppliques.size() > kOpAppliquesMax) etat.opAppliques.pop_front();
}

bool opDejaAppliquee(const EtatServeurWifi& etat, std::string_view op_uuid) {
  return std::find(etat.opAppliques.begin(), etat.opAppliques.end(), op_uuid) != etat.opAppliques.end();
}

// The revocation list stores this digest in place of the token: 32 bytes of SHA-256, hence 64
// hexadecimal characters.
std::string empreinteJeton(std::string_view jeton) {
  unsigned char condense[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(jeton.data()), jeton.size(), condense);
  return encoderHex(condense);
}

namespace {

using Revocations = std::deque<RevocationSession>;

// Les échues partent, une empreinte déjà notée reprend sa place à la fin ; les plus anciennes
// sortent au-delà de kRevocationsMax.
void noterRevocation(Revocations& liste, std::string empreinte, std::uint64_t expire, std::uint64_t t) {
  if (expire <= t) return;
  // empreinte is compared here and moved on the next line, so the two steps cannot trade places.
  std::erase_if(liste, [&](const RevocationSession& r) { return r.expire_le_ms <= t || r.empreinte == empreinte; });
  liste.push_back({std::move(empreinte), expire});
  while (liste.size() > kRevocationsMax) liste.pop_front();
}

// Une session de la liste, notée si elle est révoquée (avant qu'elle n'en sorte).
void noterSessionRevoquee(Revocations& liste, const Json& s, std::uint64_t t) {
  const std::string* jeton = texte(s, "token");
  const auto expire = entierNonSigne(s, "expire_le_ms");
  if (estVrai(s, "revoquee") && jeton && !jeton->empty() && expire)
    noterRevocation(liste, empreinteJeton(*jeton), *expire, t);
}

bool estEmpreinte(std::string_view e) {
  return e.size() == 2 * SHA256_DIGEST_LENGTH &&
         std::all_of(e.begin(), e.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

// An expired entry may still be in the list, so its date is checked again. The digest is computed
// only if there is something to compare it with.
bool revocationConnue(const EtatServeurWifi& etat, std::string_view jeton, std::uint64_t t) {
  if (jeton.empty() || etat.revocations.empty()) return false;
  const std::string e = empreinteJeton(jeton);
  return std::any_of(etat.revocations.begin(), etat.revocations.end(), [&](const RevocationSession& r) {
    return r.expire_le_ms > t && egalTempsConstant(r.empreinte, e);
  });
}

// Removes dead sessions except the one whose token is garder, which stays even if it is dead; an
// empty garder spares none. sessions must be an array. Revoked ones are noted before they leave,
// otherwise they would pass for unknown.
std::size_t purgerSessions(EtatServeurWifi& etat, std::uint64_t t, std::string_view garder) {
  auto& liste = etat.sessions.get_ref<Json::array_t&>();
  const auto avant = liste.size();
  std::erase_if(liste, [&](const Json& s) {
    if (sessionVivante(s, t)) return false;
    const std::string* jeton = texte(s, "token");
    const bool retiree = garder.empty() || jeton == nullptr || *jeton != garder;
    if (retiree) noterSessionRevoquee(etat.revocations, s, t);
    return retiree;
  });
  return avant - liste.size();
}

// Leaves room for one more session, so it must run before the new one is added. If the maximum
// were 3 and the account had 5, the 3 oldest would go and 2 remain. Dead sessions still in the
// list count too.
void fairePlaceSessionCompte(EtatServeurWifi& etat, std::string_view compte_id) {
  auto& liste = etat.sessions.get_ref<Json::array_t&>();
  std::size_t n = 0;
  for (const auto& s : liste)
    if (const std::string* c = texte(s, "compte_id"); c && *c == compte_id) ++n;
  // Ordre de création : les premières de la liste sont les plus anciennes.
  for (auto it = liste.begin(); n >= kSessionsParCompteMax && it != liste.end();) {
    if (const std::string* c = texte(*it, "compte_id"); c && *c == compte_id) {
      it = liste.erase(it);
      --n;
    } else {
      ++it;
    }
  }
}

// Works on a copy of the revocations, so saving does not alter the state. ecrit_le_ms is the
// reference that lets reprendreFichierEtat subtract the time spent stopped.
Json contenuFichierEtat(const EtatServeurWifi& etat, std::uint64_t t) {
  Json ids = Json::array();
  for (const auto& id : etat.opAppliques) ids.push_back(id);
  // Les révocations gardées et les sessions révoquées encore dans la liste (la reprise ne
  // reprend pas celles-ci) : le redémarrage ne les fait pas passer pour inconnues.
  Revocations revoquees = etat.revocations;
  for (const auto& s : etat.sessions) noterSessionRevoquee(revoquees, s, t);
  Json revocations = Json::array();
  for (const auto& r : revoquees)
    if (r.expire_le_ms > t) revocations.push_back(Json{{"empreinte", r.empreinte}, {"expire_le_ms", r.expire_le_ms}});
  return Json{{"sessions", sessionsVivantes(etat, t)},
              {"applied_op_uuids", std::move(ids)},
              {"revision", etat.revision},
              {"revision_reservee", std::max(etat.revisionReservee, etat.revision)},
              {"port", etat.port},
              {"ecrit_le_ms", t},
              {"sessions_revoquees", std::move(revocations)}};
}

// Each member is read on its own: one that is missing or of the wrong type leaves the matching
// part of the state as it was.
void reprendreFichierEtat(EtatServeurWifi& etat, const Json& contenu, std::uint64_t t) {
  if (const Json* sessions = membre(contenu, "sessions"); sessions && sessions->is_array()) {
    Json gardees = Json::array();
    for (const auto& s : *sessions) {
      if (estVrai(s, "revoquee")) continue;
      const auto expire = entierNonSigne(s, "expire_le_ms");
      if (!expire || *expire <= t) continue;
      // Le temps où le poste était arrêté (depuis l'écriture du fichier) n'est pas de
      // l'inactivité de l'appareil : il n'a pas pu appeler. L'inactivité d'avant compte
      // toujours, l'échéance des 24 heures aussi.
      Json reprise = s;
      const auto ecrit = entierNonSigne(contenu, "ecrit_le_ms");
      const auto derniere = entierNonSigne(s, "derniere_activite_ms");
      // Written at 10,000 with a last activity at 7,000 and resumed at 50,000, the session gets
      // 47,000: the 3,000 ms of earlier silence are kept and the stop is not counted. Dates that
      // are out of order, after a clock change for instance, leave the value untouched.
      if (ecrit && derniere && *ecrit <= t && *derniere <= *ecrit)
        reprise["derniere_activite_ms"] = t - (*ecrit - *derniere);
      gardees.push_back(std::move(reprise));
    }
    etat.sessions = std::move(gardees);
  }
  if (const Json* revoquees = membre(contenu, "sessions_revoquees"); revoquees && revoquees->is_array()) {
    etat.revocations.clear();
    for (const auto& r : *revoquees) {
      const std::string* e = texte(r, "empreinte");
      const auto expire = entierNonSigne(r, "expire_le_ms");
      // Goes through noterRevocation, so entries that expired during the stop are dropped and the
      // maximum holds for a file too.
      if (e && estEmpreinte(*e) && expire) noterRevocation(etat.revocations, *e, *expire, t);
    }
  }
  if (const Json* ids = membre(contenu, "applied_op_uuids"); ids && ids->is_array()) {
    etat.opAppliques.clear();
    for (const auto& id : *ids)
      if (id.is_string()) etat.opAppliques.push_back(id.get<std::string>());
  }
  const std::uint64_t avant = etat.revision;
  if (const auto revision = entierNonSigne(contenu, "revision"); revision && *revision > etat.revision)
    etat.revision = *revision;
  // La réserve d'un processus précédent seulement : ce processus-ci n'a encore rien réservé.
  if (const auto reservee = entierNonSigne(contenu, "revision_reservee"); reservee && etat.revisionReservee == 0) {
    etat.revisionReservee = *reservee;
    // With a saved revision of 120 and a reserve of 500, work resumes at 500. Revision and reserve
    // are then equal, so the next reserverRevisions opens a new block.
    etat.revision = std::max(etat.revision, *reservee);
  }
  if (etat.revision != avant) {
    // Un téléphone qui tient une révision du processus précédent reçoit l'instantané entier.
    etat.historique.clear();
    etat.revisionPlancher = etat.revision;
  }
  // Only a preference for the next start. Zero and values above 65535 are ignored, so the cast to
  // 16 bits loses nothing.
  if (const auto port = entierNonSigne(contenu, "port"); port && *port > 0 && *port <= 65535)
    etat.portPrefere = static_cast<std::uint16_t>(*port);
}

std::filesystem::path cheminFichierEtatWifi(const std::filesystem::path& donnees_locales,
                                            std::string_view identifiant_paquet) {
  return donnees_locales / "KORVAN" / nettoyerNomDossier(identifiant_paquet, "com.korvan.app") / "wifi_state.json";
}

void ecrireFichierEtatWifi(const std::filesystem::path& chemin, const Json& contenu) {
  std::error_code ec;
  // The error code form does not throw: if the folder cannot be created, the write below fails and
  // is ignored as well.
  std::filesystem::create_directories(chemin.parent_path(), ec);
  // Temporaire voisin puis remplacement d'un coup (la couture de plate-forme : MoveFileExW sous
  // Windows) : un fichier à moitié écrit ne remplace jamais l'ancien. Un échec est ignoré.
  (void)ecrireFichierAtomique(chemin, ecrireJson(contenu));
}

// A missing file and unreadable JSON should be handled alike by the caller: in neither case is
// there a state to resume.
std::optional<Json> lireFichierEtatWifi(const std::filesystem::path& chemin) {
  std::ifstream entree(chemin, std::ios::binary);
  if (!entree) return std::nullopt;
  std::ostringstream tampon;
  tampon << entree.rdbuf();
  return lireJson(tampon.str());
}

}  // namespace korvan
