/*
 * Opens the SQLite database of the program, then serves its reads and writes as Resultat values
 * with messages in French. Opening takes a lock file, puts a pending restoration in place, checks
 * the file before changing it and creates the schema. Writes go through the one connection held by
 * Etat, inside a Transaction, and note the keys they touch in suivi so that kept results can be
 * refreshed record by record. Reads work on a connection received from protegerLecture, and
 * PoolLecture opens its connections read-only. Helpers throw ErreurMagasin or ErreurSqlite, and
 * the public methods run them inside a guard that returns a result.
 */
#include "core/store/base_donnees.h"

#include "core/commun/plateforme/systeme.h"

#include <algorithm>
#include <optional>
#include <system_error>
#include <utility>

#include "core/commun/erreur_systeme.h"
#include "core/modules/module.h"
#include "core/store/detail/etat_base.h"
#include "core/store/detail/tombstones.h"

namespace korvan {

using detail::DefinitionTable;
using detail::ErreurMagasin;
using detail::ErreurSqlite;

namespace detail {

// Connections are opened with extended result codes, whose low byte is the general family. A
// failed disk read, 266 (0x10A), gives 266 & 0xff = 10, SQLITE_IOERR, and so the disk sentence,
// while the message still shows the full 266 for diagnosis.
std::string descriptionSqlite(int code, std::string_view message) {
  std::string d;
  switch (code & 0xff) {
    case SQLITE_FULL: d = "le disque est plein"; break;
    case SQLITE_IOERR: d = "erreur de lecture ou d'écriture sur le disque"; break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: d = "la base est occupée par un autre programme"; break;
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: d = "la base de données est endommagée"; break;
    case SQLITE_READONLY: d = "la base est en lecture seule"; break;
    case SQLITE_CANTOPEN: d = "le fichier de la base ne peut pas être ouvert"; break;
    case SQLITE_NOMEM: d = "mémoire insuffisante"; break;
    case SQLITE_CONSTRAINT: d = "écriture refusée par la base"; break;
    default: d = "erreur de la base de données"; break;
  }
  // Le texte du moteur est anglais : seul celui d'un déclencheur RAISE, écrit par nous, est repris.
  if (code == SQLITE_CONSTRAINT_TRIGGER && !message.empty()) return d + " (" + std::string(message) + ").";
  return d + " (code SQLite " + std::to_string(code) + ").";
}

// Throws instead of returning null, so callers can use the reference at once, but they must run
// where ErreurMagasin is turned into a result. A table that exists without belonging to a module
// is refused in the same way as an unknown name.
const DefinitionTable& tableModule(std::string_view nom) {
  const DefinitionTable* t = trouverTable(nom);
  if (t == nullptr || t->module == nullptr)
    throw ErreurMagasin(CodeErreur::Invalide, "Table de module inconnue : " + std::string(nom));
  return *t;
}

}  // namespace detail

namespace {

std::string entreGuillemets(const std::filesystem::path& p) { return "« " + systeme::cheminUtf8(p) + " »"; }

// Ouvre la connexion et vérifie le fichier sans jamais l'écrire tant qu'il n'est pas reconnu
// comme une base de ce programme (ou neuf).
Resultat<std::unique_ptr<detail::Connexion>> ouvrirConnexion(const std::filesystem::path& fichier) {
  // Order matters from here on: the checks only read, and the switch to WAL, the first statement
  // that can change the file, comes after all of them.
  const std::string lieu = entreGuillemets(fichier);
  sqlite3* brut = nullptr;
  const int rc = sqlite3_open_v2(systeme::cheminUtf8(fichier).c_str(), &brut,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_EXRESCODE,
                                 nullptr);
  // Takes ownership before the return code is looked at: SQLite can hand back a connection even
  // when opening fails, and it must be closed as well. When there is none at all, the message
  // comes from the code alone.
  detail::PtrSqlite db(brut);
  if (rc != SQLITE_OK) {
    return erreur(CodeErreur::Interne, "Impossible d'ouvrir la base de données " + lieu + " : " +
                                           detail::descriptionSqlite(rc, db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)));
  }
  // Wait up to 5 seconds for a lock held elsewhere before giving up with SQLITE_BUSY.
  sqlite3_busy_timeout(db.get(), 5000);
  auto cnx = std::make_unique<detail::Connexion>(std::move(db));
  try {
    // Contrôle en lecture seule : un fichier étranger ou abîmé est signalé, jamais touché.
    const auto controle = cnx->valeur("PRAGMA quick_check");
    if (controle && *controle != "ok") {
      return erreur(CodeErreur::Interne, "La base de données " + lieu + " est endommagée (contrôle d'intégrité : " +
                                             *controle +
                                             "). Elle n'a pas été modifiée : restaurez une sauvegarde ou déplacez ce fichier.");
    }
    // Asked for read and write access, SQLite can still open a protected file as read-only without
    // an error. Checking here gives a clear message now instead of a failure at the first write.
    if (sqlite3_db_readonly(cnx->brut(), "main") == 1) {
      return erreur(CodeErreur::Interne, "La base de données " + lieu +
                                             " est en lecture seule : vérifiez les droits du fichier et de son dossier.");
    }
    // A new file reports version 0. Anything above kVersionSchema was written with a schema this
    // program doesn't know, and opening stops before a single change.
    const int version = std::stoi(cnx->valeur("PRAGMA user_version").value_or("0"));
    if (version > kVersionSchema || version < 0) {
      return erreur(CodeErreur::Interne, "La base de données " + lieu + " a le schéma version " + std::to_string(version) +
                                             ", inconnu de ce programme. Elle n'a pas été modifiée.");
    }
    // Version 0 is normal for an empty file only. If it already holds a table or an index, it is
    // another program's database, and creating our tables in it would alter it.
    if (version == 0) {
      const auto objets = cnx->valeur("SELECT count(*) FROM sqlite_schema");
      if (objets && *objets != "0") {
        return erreur(CodeErreur::Interne, "Le fichier " + lieu +
                                               " est une base SQLite qui n'appartient pas à KORVAN Tavelor. Il n'a pas été modifié.");
      }
    }
    const auto mode = cnx->valeur("PRAGMA journal_mode=WAL");
    if (!mode || *mode != "wal") {
      return erreur(CodeErreur::Interne, "La base de données " + lieu +
                                             " ne peut pas passer en journalisation WAL (mode obtenu : " + mode.value_or("aucun") + ").");
    }
    // In WAL mode, FULL syncs the log at each commit, so a validated write survives a power cut; a
    // lower level could lose the last ones.
    cnx->executer("PRAGMA synchronous=FULL");
    {
      // The tables and the version number are committed together. If the program stops halfway,
      // the file is still at version 0 with no object, and the next opening takes it for a new
      // one. These statements run at each opening, whatever the version, so they must accept a
      // schema that already exists.
      detail::Transaction tx(*cnx);
      for (const auto& sql : detail::instructionsCreation()) cnx->executer(sql);
      cnx->executer("PRAGMA user_version=" + std::to_string(kVersionSchema));
      tx.valider();
    }
  } catch (const ErreurSqlite& e) {
    // SQLite may notice a foreign file only at the first statement that reads it, not when
    // opening, so this case is recognized here and gets its own message.
    const int code = e.code() & 0xff;
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
      return erreur(CodeErreur::Interne, "Le fichier " + lieu +
                                             " n'est pas une base de données SQLite valide (fichier étranger ou endommagé). "
                                             "Il n'a pas été modifié : restaurez une sauvegarde ou déplacez ce fichier.");
    }
    return erreur(CodeErreur::Interne,
                  "Impossible d'ouvrir la base de données " + lieu + " : " + detail::descriptionSqlite(e.code(), e.what()));
  } catch (const std::exception&) {
    return erreur(CodeErreur::Interne, "Impossible d'ouvrir la base de données " + lieu +
                                           " : erreur interne inattendue. Elle n'a pas été modifiée.");
  }
  return cnx;
}

// Texte français d'un échec du système de fichiers.
std::string descriptionCodeSysteme(const std::error_code& ec) {
  // Error numbers have a meaning only within their category; one from another category is not
  // looked up as a system code and gets a general sentence.
  if (ec.category() == std::system_category() || ec.category() == std::generic_category())
    return descriptionErreurSysteme(ec.value());
  return "erreur du système de fichiers";
}

}  // namespace

// --- Écritures validées -------------------------------------------------------------------------

void BaseDonnees::Etat::signalerEcriture(std::uint64_t nouvelle) {
  // The mutex is held during the calls, so a subscription being cancelled from another thread
  // waits for the running round to end, and its observer is not called once resilier has returned.
  // In exchange, a slow observer delays the write that triggered it and anyone subscribing
  // meanwhile.
  std::lock_guard garde(observateursMutex);
  // L'écriture est validée : la faute d'un observateur ne doit pas la faire passer pour un échec.
  for (const auto& [id, observateur] : observateurs) {
    try {
      observateur(nouvelle);
    } catch (...) {
    }
  }
}

std::uint64_t BaseDonnees::revision() const noexcept { return etat_->revision.load(); }

// Numbers only go up, so cancelling an old subscription can't remove a newer one. The Abonnement
// keeps a plain pointer to the state: it must be cancelled or dropped before the database is
// destroyed.
BaseDonnees::Abonnement BaseDonnees::observerEcritures(std::function<void(std::uint64_t)> observateur) {
  std::lock_guard verrou(etat_->observateursMutex);
  const std::uint64_t id = ++etat_->prochainAbonnement;
  etat_->observateurs.emplace(id, std::move(observateur));
  return Abonnement(etat_.get(), id);
}

// The source loses its pointer, so its own resilier does nothing: one subscription keeps a single
// holder able to cancel it.
BaseDonnees::Abonnement::Abonnement(Abonnement&& autre) noexcept
    : etat_(std::exchange(autre.etat_, nullptr)), id_(autre.id_) {}

BaseDonnees::Abonnement& BaseDonnees::Abonnement::operator=(Abonnement&& autre) noexcept {
  if (this != &autre) {
    // Cancels the subscription held so far before taking the other; otherwise that observer would
    // stay registered with nobody left to remove it. The self-assignment test above keeps an
    // object from cancelling itself.
    resilier();
    etat_ = std::exchange(autre.etat_, nullptr);
    id_ = autre.id_;
  }
  return *this;
}

// Clearing the pointer at the end makes a second call harmless. An Abonnement that was moved from
// returns on the first line.
void BaseDonnees::Abonnement::resilier() noexcept {
  if (etat_ == nullptr) return;
  std::lock_guard verrou(etat_->observateursMutex);
  etat_->observateurs.erase(id_);
  etat_ = nullptr;
}

Json BilanRestauration::versJson() const {
  return Json{{"tablesRestaurees", tablesRestaurees},
              {"lignesRestaurees", lignesRestaurees},
              {"horsVersion", horsVersion},
              {"structure", structure}};
}

// The steps depend on each other: the folder must exist for the lock file, the lock comes before
// the restoration that may replace the database file, and the connection opens last, on the final
// file. Each failure returns its own message and no later step runs.
Resultat<std::unique_ptr<BaseDonnees>> BaseDonnees::ouvrir(const std::filesystem::path& dossier, Horloge& horloge) {
  std::error_code ec;
  std::filesystem::create_directories(dossier, ec);
  if (ec) {
    return erreur(CodeErreur::Interne,
                  "Impossible de créer le dossier de données " + entreGuillemets(dossier) + " : " +
                      descriptionCodeSysteme(ec) + ".");
  }
  const std::filesystem::path fichier = dossier / kNomFichierBase;
  // The lock is a separate file next to the database, its name with ".verrou" added, so it can be
  // held while the database file itself is being replaced.
  std::filesystem::path cheminVerrou = fichier;
  cheminVerrou += ".verrou";
  auto verrou = detail::VerrouFichier::prendre(cheminVerrou);
  if (!verrou) {
    // A conflict means another instance holds the lock, which the user can settle by closing it;
    // any other failure is reported as a folder that can't be written.
    if (verrou.err().code == CodeErreur::Conflit) {
      return erreur(CodeErreur::Conflit, "La base de données " + entreGuillemets(fichier) +
                                             " est déjà ouverte par une autre instance de KORVAN Tavelor. "
                                             "Fermez l'autre fenêtre puis relancez le programme.");
    }
    return erreur(CodeErreur::Interne, "Le dossier de données " + entreGuillemets(dossier) +
                                           " n'est pas accessible en écriture (" + verrou.message() +
                                           ") : la base " + entreGuillemets(fichier) + " ne peut pas être ouverte.");
  }
  // Une installation restaurée attend peut-être sa place : verrou pris, base pas encore ouverte.
  auto restauration = appliquerRestaurationEnAttente(dossier, kNomFichierBase);
  if (!restauration) return restauration.err();
  try {
    (void)detail::tablesDuSchema();
  } catch (const std::exception&) {
    return erreur(CodeErreur::Interne,
                  "Définitions de modules invalides : un nom de table ou de champ n'est pas un identifiant simple.");
  }
  auto cnx = ouvrirConnexion(fichier);
  if (!cnx) return cnx.err();
  // The lock moves into the state along with the connection, and both stay there as long as the
  // database object lives.
  auto etat = std::make_unique<Etat>(fichier, horloge, std::move(verrou).valeur(), std::move(cnx).valeur());
  // Une première connexion de lecture dès l'ouverture : un échec se voit ici, pas à la
  // première liste.
  auto essai = detail::convertirEchecs("Ouverture de la base en lecture", false, [&] {
    auto emprunt = etat->lecture.emprunter();
    (void)emprunt->valeur("SELECT count(*) FROM sqlite_schema");
  });
  if (!essai) return essai.err();
  etat->points.brancher(etat->cnx->brut());
  std::unique_ptr<BaseDonnees> base(new BaseDonnees(std::move(etat)));
  base->restauration_ = std::move(restauration).valeur();
  return base;
}

BaseDonnees::BaseDonnees(std::unique_ptr<Etat> etat) : etat_(std::move(etat)) {}
BaseDonnees::~BaseDonnees() = default;

const std::filesystem::path& BaseDonnees::chemin() const { return etat_->chemin; }

// Doesn't throw: if the list of changes can't be built, the answer is marked incomplete and
// carries the current number. A caller must then reread everything, as mettreAJourApportsArgent
// does, and can start again from that number.
ChangementsMagasin BaseDonnees::changementsDepuis(std::uint64_t numero) const {
  try {
    return etat_->suivi.depuis(numero);
  } catch (...) {
    ChangementsMagasin r;
    r.numero = etat_->suivi.numero();
    r.incomplet = true;
    return r;
  }
}

// --- Accès internes ------------------------------------------------------------------------

namespace detail {

// The connection is read-only at SQLite level, so a write attempted through the pool is refused by
// the engine. Errors are thrown, unlike in ouvrirConnexion, and emprunter relies on that to give
// its slot back.
std::unique_ptr<Connexion> PoolLecture::ouvrir() const {
  sqlite3* brut = nullptr;
  const int rc = sqlite3_open_v2(systeme::cheminUtf8(fichier_).c_str(), &brut,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_EXRESCODE, nullptr);
  PtrSqlite db(brut);
  if (rc != SQLITE_OK) throw ErreurSqlite(rc, db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc));
  // Attente brève seulement pendant une reprise du WAL ou un point de contrôle : une lecture
  // WAL n'attend jamais un écrivain.
  sqlite3_busy_timeout(db.get(), 5000);
  return std::make_unique<Connexion>(std::move(db));
}

// ouvertes_ counts the connections that are free, lent or being opened, and doesn't exceed
// kMaxConnexionsLecture. With all of them lent, the caller waits until rendre puts one back. A
// thread that already holds one and asks for another can therefore wait on itself when the pool is
// exhausted.
PoolLecture::Emprunt PoolLecture::emprunter() {
  std::unique_lock verrou(mutex_);
  libre_.wait(verrou, [&] { return !libres_.empty() || ouvertes_ < kMaxConnexionsLecture; });
  if (!libres_.empty()) {
    auto cnx = std::move(libres_.back());
    libres_.pop_back();
    return Emprunt(*this, std::move(cnx));
  }
  // The slot is reserved before the mutex is released, so two threads can't both take the last one
  // while the files are being opened.
  ++ouvertes_;
  verrou.unlock();
  // Ouverture hors du mutex : les autres emprunts n'attendent pas le disque.
  try {
    return Emprunt(*this, ouvrir());
  } catch (...) {
    verrou.lock();
    // Gives the reserved slot back and wakes a waiting thread, which can try to open its own
    // connection; without this, each failure would shrink the pool for good.
    --ouvertes_;
    libre_.notify_one();
    throw;
  }
}

void PoolLecture::rendre(std::unique_ptr<Connexion> cnx) {
  {
    // The mutex is released before the notification, so the thread that wakes up doesn't block on
    // it at once. ouvertes_ stays as it is: a returned connection remains open.
    std::lock_guard verrou(mutex_);
    libres_.push_back(std::move(cnx));
  }
  libre_.notify_one();
}

// An absent key is not an error: the caller gets an empty optional. The table and column names
// come from the definition and the key is bound as a parameter, so the key's text is never part of
// the SQL.
std::optional<Json> lireEnregistrement(Connexion& cnx, const DefinitionTable& t, std::string_view cle) {
  auto q = cnx.requete("SELECT donnees FROM " + t.nom + " WHERE " + t.clePrimaire + " = ?1");
  q.lier(1, cle);
  if (!q.ligne()) return std::nullopt;
  return lireJson(q.texte(0));
}

// Rows come in rowid order, and a row whose text gives no JSON value is left out, so the list can
// be shorter than the table.
Json lireTable(Connexion& cnx, const DefinitionTable& t) {
  Json liste = Json::array();
  auto q = cnx.requete("SELECT donnees FROM " + t.nom + " ORDER BY rowid");
  while (q.ligne()) {
    if (auto j = lireJson(q.texte(0))) liste.push_back(std::move(*j));
  }
  return liste;
}

// Accepts a missing entry, an entry that isn't an object or one without "valeur", and gives an
// empty list for each: a new database has no tombstones yet.
std::vector<Json> lireListeTombstones(Connexion& cnx) {
  const auto entree = lireEnregistrement(cnx, *trouverTable(kTableMeta), kCleTombstones);
  if (!entree || !entree->is_object()) return {};
  const auto it = entree->find("valeur");
  if (it == entree->end()) return {};
  return listeTombstones(*it);
}

}  // namespace detail

std::optional<Json> BaseDonnees::Etat::lire(const DefinitionTable& t, std::string_view cle) {
  return detail::lireEnregistrement(*cnx, t, cle);
}

// Updating in place on conflict keeps the row's rowid, and with it the record's position in
// lireTable; deleting and inserting again would move it to the end. The key is noted after the
// statement succeeds, so a write that throws leaves no trace in suivi.
void BaseDonnees::Etat::ecrire(const DefinitionTable& t, std::string_view cle, const Json& donnees) {
  auto q = cnx->requete("INSERT INTO " + t.nom + " (" + t.clePrimaire + ", donnees) VALUES (?1, ?2) ON CONFLICT(" +
                        t.clePrimaire + ") DO UPDATE SET donnees = excluded.donnees");
  q.lier(1, cle).lier(2, ecrireJson(donnees));
  q.executer();
  suivi.noter(t.nom, cle);
}

std::int64_t BaseDonnees::Etat::supprimer(const DefinitionTable& t, std::string_view cle) {
  auto q = cnx->requete("DELETE FROM " + t.nom + " WHERE " + t.clePrimaire + " = ?1");
  q.lier(1, cle);
  const std::int64_t n = q.executer();
  // Deleting a missing key changes nothing, so no change is noted and nothing kept has to be
  // reread.
  if (n > 0) suivi.noter(t.nom, cle);
  return n;
}

// Chaque ligne effacée coûte la mise à jour des index d'expressions (une analyse de son JSON
// par expression). Quand la suppression emporte plus de la moitié de la table, celle-ci est
// vidée d'un coup (SQLite en libère les pages sans visiter les lignes) et les survivantes sont
// reposées telles quelles sous leur rowid (l'ordre de lecture ne change pas) : le coût suit la
// plus petite des deux parts. Tout se fait dans la transaction de l'appelant.
std::size_t BaseDonnees::Etat::supprimerEnLot(const DefinitionTable& t, const std::vector<std::string>& cles) {
  // All keys travel as one JSON array bound to a single parameter, so the size of the list isn't
  // limited by the number of SQL parameters.
  const std::string liste = ecrireJson(Json(cles));
  const std::string dansListe = t.clePrimaire + " IN (SELECT value FROM json_each(?1))";
  // Keys really present are read before deletion. Unknown keys and repeats in the request
  // disappear here, so the returned count and the noted changes match the rows removed.
  std::vector<std::string> effacees;
  {
    auto q = cnx->requete("SELECT " + t.clePrimaire + " FROM " + t.nom + " WHERE " + dansListe);
    q.lier(1, liste);
    while (q.ligne()) effacees.emplace_back(q.texte(0));
  }
  if (effacees.empty()) return 0;
  std::int64_t lignes = 0;
  {
    auto q = cnx->requete("SELECT count(*) FROM " + t.nom);
    if (q.ligne()) lignes = q.entier(0);
  }
  const auto restantes = static_cast<std::size_t>(std::max<std::int64_t>(0, lignes)) - effacees.size();
  // With 10 rows and 7 to delete, 3 remain: 3 < 7, so the table is emptied and 3 rows are put
  // back. With 5 to delete, 5 < 5 is false and the 5 rows are deleted directly.
  if (restantes < effacees.size()) {
    struct Gardee {
      std::int64_t rowid;
      std::string cle;
      std::string donnees;
    };
    // The survivors must be in memory before the table is emptied, since they are read from it.
    // Their number is at most that of the deleted rows.
    std::vector<Gardee> gardees;
    gardees.reserve(restantes);
    {
      auto q = cnx->requete("SELECT rowid, " + t.clePrimaire + ", " + std::string(detail::kColonneDonnees) + " FROM " +
                            t.nom + " WHERE " + t.clePrimaire + " NOT IN (SELECT value FROM json_each(?1))");
      q.lier(1, liste);
      while (q.ligne()) gardees.push_back(Gardee{q.entier(0), std::string(q.texte(1)), std::string(q.texte(2))});
    }
    cnx->requete("DELETE FROM " + t.nom).executer();
    const std::string reposer = "INSERT INTO " + t.nom + " (rowid, " + t.clePrimaire + ", " +
                                std::string(detail::kColonneDonnees) + ") VALUES (?1, ?2, ?3)";
    for (const Gardee& g : gardees) {
      auto q = cnx->requete(reposer);
      q.lier(1, g.rowid).lier(2, g.cle).lier(3, g.donnees);
      q.executer();
    }
  } else {
    auto q = cnx->requete("DELETE FROM " + t.nom + " WHERE " + dansListe);
    q.lier(1, liste);
    q.executer();
  }
  // Only the deleted keys are noted. The rows put back have the same content as before, so results
  // built from them stay valid.
  for (const std::string& cle : effacees) suivi.noter(t.nom, cle);
  return effacees.size();
}

Json BaseDonnees::Etat::lireTout(const DefinitionTable& t) { return detail::lireTable(*cnx, t); }

std::vector<Json> BaseDonnees::Etat::lireTombstones() { return detail::lireListeTombstones(*cnx); }

// Replaces the whole list under one key, in the { cle, valeur } shape that lireListeTombstones
// expects. It opens no transaction itself: the caller decides what is validated with it.
void BaseDonnees::Etat::ecrireTombstones(const std::vector<Json>& liste) {
  Json entree = {{"cle", kCleTombstones}, {"valeur", Json(liste)}};
  ecrire(*detail::trouverTable(kTableMeta), kCleTombstones, entree);
}

// --- Accès simple --------------------------------------------------------------------------

namespace {

// Gate for generic reads: the name must match a known definition, so the text placed in the SQL
// comes from t.nom and not from the caller. The audit log is refused here and, through
// tableInscriptible, for generic writes as well.
const DefinitionTable& tableLisible(std::string_view nom) {
  const DefinitionTable* t = detail::trouverTable(nom);
  if (t == nullptr) throw ErreurMagasin(CodeErreur::Invalide, "Table inconnue : " + std::string(nom));
  if (t->nom == kTableJournal)
    throw ErreurMagasin(CodeErreur::Invalide, "Le journal d'audit se lit par ses propres opérations.");
  return *t;
}

// Module records are refused because a plain write would skip the versioned saving path; only
// tables without a module pass.
const DefinitionTable& tableInscriptible(std::string_view nom) {
  const DefinitionTable& t = tableLisible(nom);
  if (t.module != nullptr)
    throw ErreurMagasin(CodeErreur::Invalide,
                        "Les fiches de la table " + t.nom + " s'écrivent par l'enregistrement versionné.");
  return t;
}

// The key is taken from the record itself, so the column and the JSON can't disagree. A number or
// an empty string is refused just like a missing key.
std::string cleDe(const DefinitionTable& t, const Json& enregistrement) {
  if (!enregistrement.is_object())
    throw ErreurMagasin(CodeErreur::Invalide, "Enregistrement invalide pour la table " + t.nom + " : objet attendu.");
  const auto it = enregistrement.find(t.clePrimaire);
  if (it == enregistrement.end() || !it->is_string() || it->get_ref<const std::string&>().empty())
    throw ErreurMagasin(CodeErreur::Invalide,
                        "Enregistrement invalide pour la table " + t.nom + " : « " + t.clePrimaire + " » manquant.");
  return it->get<std::string>();
}

}  // namespace

Resultat<Json> BaseDonnees::lireTout(std::string_view table) {
  return detail::protegerLecture(*etat_, "Lecture de la table",
                                 [&](detail::Connexion& cnx) { return detail::lireTable(cnx, tableLisible(table)); });
}

Resultat<std::optional<Json>> BaseDonnees::lireUn(std::string_view table, std::string_view cle) {
  return detail::protegerLecture(*etat_, "Lecture de l'enregistrement", [&](detail::Connexion& cnx) {
    return detail::lireEnregistrement(cnx, tableLisible(table), cle);
  });
}

// The table and the key are checked before the transaction starts, so a refused record opens none.
Resultat<void> BaseDonnees::poser(std::string_view table, const Json& enregistrement) {
  return detail::proteger(*etat_, "Écriture de l'enregistrement", true, [&] {
    const DefinitionTable& t = tableInscriptible(table);
    const std::string cle = cleDe(t, enregistrement);
    detail::Transaction tx(*etat_->cnx);
    etat_->ecrire(t, cle, enregistrement);
    tx.valider();
  });
}

Resultat<void> BaseDonnees::poserPlusieurs(std::string_view table, const Json& enregistrements) {
  return detail::proteger(*etat_, "Écriture des enregistrements", true, [&] {
    const DefinitionTable& t = tableInscriptible(table);
    if (!enregistrements.is_array())
      throw ErreurMagasin(CodeErreur::Invalide, "Enregistrements invalides pour la table " + t.nom + " : liste attendue.");
    std::vector<std::string> cles;
    for (const auto& e : enregistrements) cles.push_back(cleDe(t, e));  // tout refuser avant d'écrire
    detail::Transaction tx(*etat_->cnx);
    // Keys and records go by the same index. If a key appears twice in the list, the later record
    // replaces the earlier one; a failure partway undoes the whole batch.
    for (std::size_t i = 0; i < cles.size(); ++i) etat_->ecrire(t, cles[i], enregistrements[i]);
    tx.valider();
  });
}

Resultat<void> BaseDonnees::vider(std::string_view table) {
  return detail::proteger(*etat_, "Vidage de la table", true, [&] {
    const DefinitionTable& t = tableInscriptible(table);
    detail::Transaction tx(*etat_->cnx);
    etat_->cnx->requete("DELETE FROM " + t.nom).executer();
    // Notes the table as a whole instead of listing each key. A reader such as
    // mettreAJourApportsArgent receives it as an empty key and rereads that table entirely.
    etat_->suivi.noterTable(t.nom);
    tx.valider();
  });
}

// --- Transactions composées -------------------------------------------------------------------

Resultat<void> BaseDonnees::enTransaction(std::string_view contexte,
                                          const std::function<Resultat<void>(OperationsTransaction&)>& corps) {
  // Kept outside the lambda because a refusal by the body is not an exception: the guarded call
  // ends normally, and this variable carries the reason to the caller.
  std::optional<Erreur> refus;
  auto r = detail::proteger(*etat_, contexte, true, [&] {
    detail::Transaction tx(*etat_->cnx);
    OperationsTransaction ops(*etat_);
    // Three endings: the body returns an error, the body returns success although one of its
    // operations failed and was remembered in echec_, or all went well. Only the last validates,
    // so a body that ignores a failed write can't get the rest committed.
    auto fin = corps(ops);
    // Le destructeur de tx annule : rien de ce que le corps a fait ne reste.
    if (!fin) {
      refus = fin.err();
    } else if (ops.echec_) {
      refus = *ops.echec_;
    } else {
      tx.valider();
    }
  });
  if (!r) return r;
  if (refus) return *refus;
  return {};
}

// Après un premier échec, plus rien n'est tenté : certaines fautes (disque plein, E/S) font
// annuler toute la transaction par SQLite, et une écriture suivante serait validée seule.
Resultat<std::optional<Json>> OperationsTransaction::lireUn(std::string_view table, std::string_view cle) {
  if (echec_) return *echec_;
  // Reads go through the state's own connection, the one that holds the transaction, so the body
  // sees what it has just written; a pool connection would still see the last validated state.
  return retenir(detail::convertirEchecs("Lecture de l'enregistrement", true,
                                         [&] { return etat_.lire(tableLisible(table), cle); }));
}

Resultat<Json> OperationsTransaction::lireTout(std::string_view table) {
  if (echec_) return *echec_;
  return retenir(
      detail::convertirEchecs("Lecture de la table", true, [&] { return etat_.lireTout(tableLisible(table)); }));
}

Resultat<void> OperationsTransaction::poser(std::string_view table, const Json& enregistrement) {
  if (echec_) return *echec_;
  return retenir(detail::convertirEchecs("Écriture de l'enregistrement", true, [&] {
    const DefinitionTable& t = tableInscriptible(table);
    // No transaction is opened here: the one started by enTransaction covers all the operations of
    // the body.
    etat_.ecrire(t, cleDe(t, enregistrement), enregistrement);
  }));
}

Resultat<EntreeJournal> OperationsTransaction::ajouterJournal(std::string_view utilisateur, std::string_view action,
                                                              std::string_view cible, std::string_view details) {
  if (echec_) return *echec_;
  return retenir(detail::convertirEchecs("Écriture dans le journal", true, [&] {
    return etat_.ajouterJournal(utilisateur, action, cible, details);
  }));
}

// A missing entry, or a "valeur" that isn't an array, gives an empty array, so callers can loop
// over the result without testing it.
Resultat<Json> BaseDonnees::lireListeMeta(std::string_view cle) {
  return detail::protegerLecture(*etat_, "Lecture des réglages", [&](detail::Connexion& cnx) {
    const auto entree = detail::lireEnregistrement(cnx, *detail::trouverTable(kTableMeta), cle);
    if (entree && entree->is_object()) {
      const auto it = entree->find("valeur");
      if (it != entree->end() && it->is_array()) return *it;
    }
    return Json::array();
  });
}

namespace {

// La règle « est une fiche de formation », seule forme en SQL : `est_formation` vaut exactement
// le booléen JSON true. Vaut 1 ou 0, jamais NULL (membre absent, valeur qui n'est pas un objet).
constexpr const char* kSqlEstFormation = "(json_type(donnees, '$.est_formation') IS 'true')";

}  // namespace

Resultat<Json> BaseDonnees::compteursAccueil() {
  return detail::protegerLecture(*etat_, "Comptage des fiches", [&](detail::Connexion& cnx) {
    Json compteurs = Json::object();
    std::int64_t total = 0;
    // A table with 120 records, 20 of them for training, gives 120 - 20 = 100. The comparison with
    // 1 lets the index select the candidates, and kSqlEstFormation then keeps those whose JSON
    // value is exactly true.
    for (const ConfigModule& m : modulesAtelier()) {
      // Les fiches de formation ne comptent jamais. Toutes les fiches moins celles de formation,
      // chaque compte servi par un index (celui de `est_formation`) : à 50 000 fiches, pas une
      // analyse de JSON de plus que les fiches de formation elles-mêmes.
      const std::string formation = detail::expressionChamp("est_formation");
      auto q = cnx.requete("SELECT (SELECT count(*) FROM " + m.table + ") - (SELECT count(*) FROM " + m.table +
                           " WHERE " + formation + " = 1 AND " + kSqlEstFormation + ")");
      const std::int64_t n = q.ligne() ? q.entier(0) : 0;
      compteurs[m.id] = n;
      total += n;
    }
    compteurs["total"] = total;
    return compteurs;
  });
}

// --- Liste d'un module ------------------------------------------------------------------------

namespace {

// Une fiche illisible ou qui n'est pas un objet ne sort jamais (CASE : json_type n'est appelé que
// sur un texte valide).
std::string conditionListe() {
  // ?1 is 1 for training records and 0 for real ones. A record without the flag counts as real,
  // because the inner test gives 0 and not NULL.
  return std::string("CASE WHEN json_valid(donnees) AND json_type(donnees) = 'object' THEN ") + kSqlEstFormation +
         " = ?1 ELSE 0 END";
}

// Les textes JSON de la première colonne, tels quels, réunis en un tableau JSON.
template <class Requete>
std::string tableauDesLignes(Requete& q) {
  // Texts are joined without being parsed, so the query must return only valid JSON. The comma
  // depends on the length: it is 1 while only the bracket is there and larger once a row is in.
  std::string texte = "[";
  while (q.ligne()) {
    if (texte.size() > 1) texte.push_back(',');
    texte.append(q.texte(0));
  }
  texte.push_back(']');
  return texte;
}

// Suite d'une page : « <rowid>|<clé de tri> » de sa dernière fiche. Venue de la page, elle est
// relue sans confiance : nombre borné, clé liée en paramètre.
struct Suite {
  std::int64_t rowid = 0;
  std::string cle;
};

// "42|2026-05" gives rowid 42 and key "2026-05". The first bar is the separator, so the key may
// hold others, or be empty. A missing bar, an empty number, a sign or more than 18 characters
// before the bar gives no value; the largest number accepted, eighteen nines, fits in 64 bits.
std::optional<Suite> lireSuite(std::string_view texte) {
  const auto barre = texte.find('|');
  // 18 chiffres au plus : jamais de dépassement d'un entier de 64 bits.
  if (barre == std::string_view::npos || barre == 0 || barre > 18) return std::nullopt;
  Suite s;
  for (char c : texte.substr(0, barre)) {
    if (c < '0' || c > '9') return std::nullopt;
    s.rowid = s.rowid * 10 + (c - '0');
  }
  s.cle = std::string(texte.substr(barre + 1));
  return s;
}

}  // namespace

Resultat<std::string> BaseDonnees::revisionTable(std::string_view table) {
  if (detail::trouverTable(table) == nullptr) return erreur(CodeErreur::Invalide, "Table inconnue : " + std::string(table));
  // Les écritures validées de toute la base : plus souvent que la table elle-même, jamais moins.
  return etat_->epoque + ":" + std::to_string(revision());
}

Resultat<std::string> BaseDonnees::lireFichesModule(std::string_view table, bool formation) {
  return detail::protegerLecture(*etat_, "Lecture de la table", [&](detail::Connexion& cnx) {
    const DefinitionTable& t = tableLisible(table);
    if (t.module == nullptr) throw ErreurMagasin(CodeErreur::Invalide, "Table de module inconnue : " + t.nom);
    // The second sort key, rowid, settles records with the same modification key, so the order is
    // stable; lirePageFichesModule uses the same order, and its pages follow this list.
    auto q = cnx.requete("SELECT donnees FROM " + t.nom + " WHERE " + conditionListe() + " ORDER BY " +
                         detail::expressionCleModification() + " DESC, rowid");
    q.lier(1, std::int64_t{formation ? 1 : 0});
    return tableauDesLignes(q);
  });
}

Resultat<std::string> BaseDonnees::lireChampsModule(std::string_view table, const std::vector<std::string>& champs) {
  return detail::protegerLecture(*etat_, "Lecture de la table", [&](detail::Connexion& cnx) {
    const DefinitionTable& t = tableLisible(table);
    if (t.module == nullptr) throw ErreurMagasin(CodeErreur::Invalide, "Table de module inconnue : " + t.nom);
    // Checked before any SQL is built: without a field there is nothing to read, and the upper
    // limit bounds the length of the query.
    if (champs.empty() || champs.size() > kMaxChampsLus)
      throw ErreurMagasin(CodeErreur::Invalide, "Entre 1 et " + std::to_string(kMaxChampsLus) + " champs à lire.");
    // Seules les clés de la définition du module entrent dans le texte SQL : jamais un texte de
    // l'appelant.
    std::string objet = "json_object('id', " + detail::expressionChamp("id");
    for (const auto& c : champs) {
      const auto& defs = t.module->champs;
      if (std::none_of(defs.begin(), defs.end(), [&](const ChampModule& d) { return d.cle == c; }))
        throw ErreurMagasin(CodeErreur::Invalide, "Champ inconnu du module : " + c);
      // The name is placed directly in the SQL text, which is possible only because the check
      // above found it among the module's own field keys.
      objet += ", '" + c + "', " + detail::expressionChamp(c);
    }
    auto q = cnx.requete("SELECT " + objet + ") FROM " + t.nom +
                         " WHERE CASE WHEN json_valid(donnees) AND json_type(donnees) = 'object' THEN " +
                         kSqlEstFormation + " = 0 ELSE 0 END ORDER BY " + detail::expressionCleModification() + " DESC, rowid");
    return tableauDesLignes(q);
  });
}

Resultat<std::string> BaseDonnees::lirePageFichesModule(std::string_view table, bool formation, std::string_view apres,
                                                        std::size_t limite) {
  // The marker is decoded before the guarded read, so a malformed one is refused without taking a
  // connection. An empty "apres" asks for the first page.
  std::optional<Suite> suite;
  if (!apres.empty()) {
    suite = lireSuite(apres);
    if (!suite) return erreur(CodeErreur::Invalide, "Argument invalide : apres");
  }
  return detail::protegerLecture(*etat_, "Lecture de la table", [&](detail::Connexion& cnx) {
    const DefinitionTable& t = tableLisible(table);
    if (t.module == nullptr) throw ErreurMagasin(CodeErreur::Invalide, "Table de module inconnue : " + t.nom);
    const std::string cle = detail::expressionCleModification();
    // Après la dernière fiche de la page précédente, dans l'ordre de la liste : l'index de la clé
    // se parcourt à partir d'elle, sans relire ni trier ce qui précède.
    const std::string apresSuite = suite ? " AND " + cle + " <= ?3 AND NOT (" + cle + " = ?3 AND rowid <= ?4)" : "";
    auto q = cnx.requete("SELECT donnees, " + cle + ", rowid FROM " + t.nom + " WHERE " + conditionListe() + apresSuite +
                         " ORDER BY " + cle + " DESC, rowid LIMIT ?2");
    q.lier(1, std::int64_t{formation ? 1 : 0});
    q.lier(2, static_cast<std::int64_t>(limite));
    // Parameters 3 and 4 exist in the query only when there is a marker, so they are bound under
    // the same condition.
    if (suite) {
      q.lier(3, suite->cle);
      q.lier(4, suite->rowid);
    }
    std::string texte = "{\"fiches\":[";
    std::size_t n = 0;
    std::string derniere;
    while (q.ligne()) {
      if (n++ > 0) texte.push_back(',');
      texte.append(q.texte(0));
      // Overwritten at each row, so after the loop it describes the last record of the page, in
      // the form that lireSuite reads back.
      derniere = std::to_string(q.entier(2)) + "|" + std::string(q.texte(1));
    }
    texte.append("],\"suite\":");
    // Page pleine : il peut en rester ; sinon la liste est finie.
    texte.append(n == limite ? Json(derniere).dump() : "null");
    texte.push_back('}');
    return texte;
  });
}

Resultat<std::string> BaseDonnees::lireTableModuleTexte(std::string_view table) {
  return detail::protegerLecture(*etat_, "Lecture de la table", [&](detail::Connexion& cnx) {
    const DefinitionTable& t = tableLisible(table);
    if (t.module == nullptr) throw ErreurMagasin(CodeErreur::Invalide, "Table de module inconnue : " + t.nom);
    // Training and real records come out together, in rowid order. json_valid drops unreadable
    // rows, which would otherwise spoil the whole array, since the texts are joined without being
    // parsed.
    auto q = cnx.requete("SELECT donnees FROM " + t.nom + " WHERE json_valid(donnees) ORDER BY rowid");
    return tableauDesLignes(q);
  });
}

}  // namespace korvan
