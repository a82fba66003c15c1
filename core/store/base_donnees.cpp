#include "core/store/base_donnees.h"

#include <system_error>

#include "core/modules/module.h"
#include "core/store/detail/etat_base.h"
#include "core/store/detail/tombstones.h"

namespace korvan {

using detail::DefinitionTable;
using detail::ErreurMagasin;
using detail::ErreurSqlite;

namespace detail {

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
  return d + " (" + std::string(message) + ").";
}

const DefinitionTable& tableModule(std::string_view nom) {
  const DefinitionTable* t = trouverTable(nom);
  if (t == nullptr || t->module == nullptr)
    throw ErreurMagasin(CodeErreur::Invalide, "Table de module inconnue : " + std::string(nom));
  return *t;
}

}  // namespace detail

namespace {

std::string entreGuillemets(const std::filesystem::path& p) { return "« " + p.string() + " »"; }

// Ouvre la connexion et vérifie le fichier sans jamais l'écrire tant qu'il n'est pas reconnu
// comme une base de ce programme (ou neuf).
Resultat<std::unique_ptr<detail::Connexion>> ouvrirConnexion(const std::filesystem::path& fichier) {
  const std::string lieu = entreGuillemets(fichier);
  sqlite3* brut = nullptr;
  const int rc = sqlite3_open_v2(fichier.c_str(), &brut,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX | SQLITE_OPEN_EXRESCODE,
                                 nullptr);
  detail::PtrSqlite db(brut);
  if (rc != SQLITE_OK) {
    return erreur(CodeErreur::Interne, "Impossible d'ouvrir la base de données " + lieu + " : " +
                                           detail::descriptionSqlite(rc, db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(rc)));
  }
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
    if (sqlite3_db_readonly(cnx->brut(), "main") == 1) {
      return erreur(CodeErreur::Interne, "La base de données " + lieu +
                                             " est en lecture seule : vérifiez les droits du fichier et de son dossier.");
    }
    const int version = std::stoi(cnx->valeur("PRAGMA user_version").value_or("0"));
    if (version > kVersionSchema || version < 0) {
      return erreur(CodeErreur::Interne, "La base de données " + lieu + " a le schéma version " + std::to_string(version) +
                                             ", inconnu de ce programme. Elle n'a pas été modifiée.");
    }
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
    cnx->executer("PRAGMA synchronous=FULL");
    {
      detail::Transaction tx(*cnx);
      for (const auto& sql : detail::instructionsCreation()) cnx->executer(sql);
      cnx->executer("PRAGMA user_version=" + std::to_string(kVersionSchema));
      tx.valider();
    }
  } catch (const ErreurSqlite& e) {
    const int code = e.code() & 0xff;
    if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT) {
      return erreur(CodeErreur::Interne, "Le fichier " + lieu +
                                             " n'est pas une base de données SQLite valide (fichier étranger ou endommagé). "
                                             "Il n'a pas été modifié : restaurez une sauvegarde ou déplacez ce fichier.");
    }
    return erreur(CodeErreur::Interne,
                  "Impossible d'ouvrir la base de données " + lieu + " : " + detail::descriptionSqlite(e.code(), e.what()));
  } catch (const std::exception& e) {
    return erreur(CodeErreur::Interne, "Impossible d'ouvrir la base de données " + lieu + " : " + e.what());
  }
  return cnx;
}

}  // namespace

Json BilanRestauration::versJson() const {
  return Json{{"tablesRestaurees", tablesRestaurees}, {"lignesRestaurees", lignesRestaurees}, {"structure", structure}};
}

Resultat<std::unique_ptr<BaseDonnees>> BaseDonnees::ouvrir(const std::filesystem::path& dossier, Horloge& horloge) {
  std::error_code ec;
  std::filesystem::create_directories(dossier, ec);
  if (ec) {
    return erreur(CodeErreur::Interne,
                  "Impossible de créer le dossier de données " + entreGuillemets(dossier) + " : " + ec.message() + ".");
  }
  const std::filesystem::path fichier = dossier / kNomFichierBase;
  std::filesystem::path cheminVerrou = fichier;
  cheminVerrou += ".verrou";
  auto verrou = detail::VerrouFichier::prendre(cheminVerrou);
  if (!verrou) {
    if (verrou.err().code == CodeErreur::Conflit) {
      return erreur(CodeErreur::Conflit, "La base de données " + entreGuillemets(fichier) +
                                             " est déjà ouverte par une autre instance de KORVAN Tavelor. "
                                             "Fermez l'autre fenêtre puis relancez le programme.");
    }
    return erreur(CodeErreur::Interne, "Le dossier de données " + entreGuillemets(dossier) +
                                           " n'est pas accessible en écriture (" + verrou.message() +
                                           ") : la base " + entreGuillemets(fichier) + " ne peut pas être ouverte.");
  }
  try {
    (void)detail::tablesDuSchema();
  } catch (const std::exception& e) {
    return erreur(CodeErreur::Interne, std::string("Définitions de modules invalides : ") + e.what());
  }
  auto cnx = ouvrirConnexion(fichier);
  if (!cnx) return cnx.err();
  auto etat = std::make_unique<Etat>(fichier, horloge, std::move(verrou).valeur(), std::move(cnx).valeur());
  return std::unique_ptr<BaseDonnees>(new BaseDonnees(std::move(etat)));
}

BaseDonnees::BaseDonnees(std::unique_ptr<Etat> etat) : etat_(std::move(etat)) {}
BaseDonnees::~BaseDonnees() = default;

const std::filesystem::path& BaseDonnees::chemin() const { return etat_->chemin; }

// --- Accès internes ------------------------------------------------------------------------

std::optional<Json> BaseDonnees::Etat::lire(const DefinitionTable& t, std::string_view cle) {
  auto q = cnx->requete("SELECT donnees FROM " + t.nom + " WHERE " + t.clePrimaire + " = ?1");
  q.lier(1, cle);
  if (!q.ligne()) return std::nullopt;
  return lireJson(q.texte(0));
}

void BaseDonnees::Etat::ecrire(const DefinitionTable& t, std::string_view cle, const Json& donnees) {
  auto q = cnx->requete("INSERT INTO " + t.nom + " (" + t.clePrimaire + ", donnees) VALUES (?1, ?2) ON CONFLICT(" +
                        t.clePrimaire + ") DO UPDATE SET donnees = excluded.donnees");
  q.lier(1, cle).lier(2, ecrireJson(donnees));
  q.executer();
}

std::int64_t BaseDonnees::Etat::supprimer(const DefinitionTable& t, std::string_view cle) {
  auto q = cnx->requete("DELETE FROM " + t.nom + " WHERE " + t.clePrimaire + " = ?1");
  q.lier(1, cle);
  return q.executer();
}

Json BaseDonnees::Etat::lireTout(const DefinitionTable& t) {
  Json liste = Json::array();
  auto q = cnx->requete("SELECT donnees FROM " + t.nom + " ORDER BY rowid");
  while (q.ligne()) {
    if (auto j = lireJson(q.texte(0))) liste.push_back(std::move(*j));
  }
  return liste;
}

std::vector<Json> BaseDonnees::Etat::lireTombstones() {
  const auto entree = lire(*detail::trouverTable(kTableMeta), kCleTombstones);
  if (!entree || !entree->is_object()) return {};
  const auto it = entree->find("valeur");
  if (it == entree->end()) return {};
  return detail::listeTombstones(*it);
}

void BaseDonnees::Etat::ecrireTombstones(const std::vector<Json>& liste) {
  Json entree = {{"cle", kCleTombstones}, {"valeur", Json(liste)}};
  ecrire(*detail::trouverTable(kTableMeta), kCleTombstones, entree);
}

// --- Accès simple --------------------------------------------------------------------------

namespace {

const DefinitionTable& tableLisible(std::string_view nom) {
  const DefinitionTable* t = detail::trouverTable(nom);
  if (t == nullptr) throw ErreurMagasin(CodeErreur::Invalide, "Table inconnue : " + std::string(nom));
  if (t->nom == kTableJournal)
    throw ErreurMagasin(CodeErreur::Invalide, "Le journal d'audit se lit par ses propres opérations.");
  return *t;
}

const DefinitionTable& tableInscriptible(std::string_view nom) {
  const DefinitionTable& t = tableLisible(nom);
  if (t.module != nullptr)
    throw ErreurMagasin(CodeErreur::Invalide,
                        "Les fiches de la table " + t.nom + " s'écrivent par l'enregistrement versionné.");
  return t;
}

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
  return detail::proteger(*etat_, "Lecture de la table", false, [&] { return etat_->lireTout(tableLisible(table)); });
}

Resultat<std::optional<Json>> BaseDonnees::lireUn(std::string_view table, std::string_view cle) {
  return detail::proteger(*etat_, "Lecture de l'enregistrement", false,
                          [&] { return etat_->lire(tableLisible(table), cle); });
}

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
    for (std::size_t i = 0; i < cles.size(); ++i) etat_->ecrire(t, cles[i], enregistrements[i]);
    tx.valider();
  });
}

Resultat<void> BaseDonnees::vider(std::string_view table) {
  return detail::proteger(*etat_, "Vidage de la table", true, [&] {
    const DefinitionTable& t = tableInscriptible(table);
    detail::Transaction tx(*etat_->cnx);
    etat_->cnx->requete("DELETE FROM " + t.nom).executer();
    tx.valider();
  });
}

Resultat<Json> BaseDonnees::lireListeMeta(std::string_view cle) {
  return detail::proteger(*etat_, "Lecture des réglages", false, [&] {
    const auto entree = etat_->lire(*detail::trouverTable(kTableMeta), cle);
    if (entree && entree->is_object()) {
      const auto it = entree->find("valeur");
      if (it != entree->end() && it->is_array()) return *it;
    }
    return Json::array();
  });
}

Resultat<Json> BaseDonnees::compteursAccueil() {
  return detail::proteger(*etat_, "Comptage des fiches", false, [&] {
    Json compteurs = Json::object();
    std::int64_t total = 0;
    for (const ConfigModule& m : modulesAtelier()) {
      // Les fiches de formation ne comptent jamais ; `est_formation` doit valoir exactement true.
      auto q = etat_->cnx->requete("SELECT count(*) FROM " + m.table +
                                   " WHERE json_type(donnees, '$.est_formation') IS NOT 'true'");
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

// `est_formation` pris comme booléen, comme l'interface le lit. Une fiche illisible ou qui
// n'est pas un objet ne sort jamais (CASE : json_type n'est appelé que sur un texte valide).
constexpr const char* kFiltreFormation =
    "CASE WHEN json_valid(donnees) AND json_type(donnees) = 'object' THEN"
    " (CASE json_type(donnees, '$.est_formation')"
    "    WHEN 'true' THEN 1 WHEN 'false' THEN 0 WHEN 'null' THEN 0"
    "    WHEN 'integer' THEN json_extract(donnees, '$.est_formation') <> 0"
    "    WHEN 'real' THEN json_extract(donnees, '$.est_formation') <> 0"
    "    WHEN 'text' THEN length(json_extract(donnees, '$.est_formation')) > 0"
    "    WHEN 'array' THEN 1 WHEN 'object' THEN 1 ELSE 0 END) = ?1"
    " ELSE 0 END";

// Tri par `modifie_le` en texte (absent ou d'un autre type : texte vide), octet par octet.
constexpr const char* kCleTri =
    "CASE json_type(donnees, '$.modifie_le') WHEN 'text' THEN json_extract(donnees, '$.modifie_le') ELSE '' END";

}  // namespace

Resultat<std::string> BaseDonnees::lireFichesModule(std::string_view table, bool formation) {
  return detail::proteger(*etat_, "Lecture de la table", false, [&] {
    const DefinitionTable& t = tableLisible(table);
    if (t.module == nullptr) throw ErreurMagasin(CodeErreur::Invalide, "Table de module inconnue : " + t.nom);
    auto q = etat_->cnx->requete("SELECT donnees FROM " + t.nom + " WHERE " + kFiltreFormation + " ORDER BY " +
                                 kCleTri + " DESC, rowid");
    q.lier(1, std::int64_t{formation ? 1 : 0});
    std::string texte = "[";
    while (q.ligne()) {
      if (texte.size() > 1) texte.push_back(',');
      texte.append(q.texte(0));
    }
    texte.push_back(']');
    return texte;
  });
}

}  // namespace korvan
