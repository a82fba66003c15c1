// Copie de la base entière (VACUUM INTO) et inspection d'un fichier de base venu d'ailleurs.
#include <sqlite3.h>

#include <algorithm>

#include "core/commun/plateforme/systeme.h"
#include "core/modules/module.h"
#include "core/store/base_donnees.h"
#include "core/store/detail/etat_base.h"
#include "core/store/detail/requetes_journal.h"
#include "core/store/detail/schema.h"

namespace korvan {

// VACUUM INTO writes a compacted, consistent snapshot and fails if the target exists and is not
// empty, so the caller must give a fresh path.
Resultat<void> BaseDonnees::copierVers(const std::filesystem::path& fichier) {
  return detail::protegerLecture(*etat_, "Copie de la base", [&](detail::Connexion& cnx) {
    // Le chemin est lié, jamais collé dans le texte SQL.
    cnx.requete("VACUUM INTO ?1").lier(1, systeme::cheminUtf8(fichier)).executer();
  });
}

std::int64_t BaseDonnees::compteEcritures() {
  std::lock_guard verrou(etat_->mutex);
  // SQLite counts rows inserted, updated or deleted since this connection was opened, so only the
  // difference between two readings means anything.
  return sqlite3_total_changes64(etat_->cnx->brut());
}

// Returns an error only when the file can't be opened or queried. Other findings go into the
// result, and a failed stage returns early, leaving the later fields at their defaults.
Resultat<InspectionBase> inspecterFichierBase(const std::filesystem::path& fichier) {
  sqlite3* brut = nullptr;
  // Lecture seule, sans création ; « immutable » : aucun fichier voisin (-wal, -shm) n'est créé.
  // Dans l'URI, « % », « ? » et « # » d'un chemin sont échappés, les « \\ » deviennent « / ».
  std::string uri = "file:";
  // For example, C:\a#1.db becomes file:C:/a%231.db. Left raw, the # would start a URI fragment
  // and cut the name short.
  for (const char c : systeme::cheminUtf8(fichier)) {
    if (c == '%') uri += "%25";
    else if (c == '?') uri += "%3f";
    else if (c == '#') uri += "%23";
    else if (c == '\\') uri += '/';
    else uri += c;
  }
  uri += "?immutable=1";
  const int rc = sqlite3_open_v2(uri.c_str(), &brut, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_EXRESCODE,
                                 nullptr);
  // Takes the handle before the result code is tested, because sqlite3_open_v2 usually yields one
  // even on failure and it still has to be closed.
  detail::PtrSqlite db(brut);
  if (rc != SQLITE_OK) return erreur(CodeErreur::Invalide, "Ce fichier n'est pas une base de données lisible.");
  detail::Connexion cnx(std::move(db));
  return detail::convertirEchecs("Vérification de la copie", false, [&]() -> InspectionBase {
    InspectionBase r;
    {
      auto q = cnx.requete("PRAGMA integrity_check");
      // A sound file gives the single row "ok". Otherwise only the first reported problem is kept.
      if (q.ligne()) r.anomalie = std::string(q.texte(0));
      r.integre = r.anomalie == "ok";
      if (r.integre) r.anomalie.clear();
    }
    r.versionSchema = std::stoi(cnx.valeur("PRAGMA user_version").value_or("0"));
    // The queries below assume the tables of this exact schema version.
    if (!r.integre || r.versionSchema != kVersionSchema) return r;
    std::vector<std::string> tablesVues;
    {
      // Index propres à SQLite (sqlite_autoindex_…) et ceux du schéma : admis ; le reste non.
      auto q = cnx.requete("SELECT type, name, tbl_name FROM sqlite_schema WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
      while (q.ligne()) {
        const std::string type(q.texte(0)), nom(q.texte(1)), table(q.texte(2));
        // A table must be one of the schema's own, and an index must sit on one. Triggers and
        // views are listed as foreign even when attached to a known table.
        const bool connue = detail::trouverTable(table) != nullptr && (type == "table" ? nom == table : type == "index");
        if (!connue) r.objetsEtrangers.push_back(type + " " + nom);
        else if (type == "table") tablesVues.push_back(nom);
      }
    }
    // The reverse check: a missing table would make the counts below fail.
    for (const auto& t : detail::tablesDuSchema())
      if (std::find(tablesVues.begin(), tablesVues.end(), t.nom) == tablesVues.end())
        r.objetsEtrangers.push_back("table absente " + t.nom);
    if (!r.objetsEtrangers.empty()) return r;
    r.journal = detail::verifierChaine(cnx);
    for (const auto& t : detail::tablesDuSchema()) {
      const auto n = cnx.valeur("SELECT count(*) FROM " + t.nom);
      r.lignes.emplace_back(t.nom, std::stoll(n.value_or("0")));
      if (t.nom == kTableComptes) r.comptes = std::stoll(n.value_or("0"));
      if (t.module != nullptr) {
        // json_type gives NULL when the flag is absent. IS NOT still counts those records, where
        // <> would drop them.
        const auto f = cnx.valeur("SELECT count(*) FROM " + t.nom + " WHERE json_type(" +
                                  std::string(detail::kColonneDonnees) + ", '$.est_formation') IS NOT 'true'");
        r.fichesParModule.emplace_back(t.module->nomCourt.empty() ? t.module->nom : t.module->nomCourt,
                                       std::stoll(f.value_or("0")));
      }
    }
    if (const auto s = detail::lireEnregistrement(cnx, *detail::trouverTable(kTableParametres), kCleStructure)) {
      const auto v = s->find("valeur");
      if (v != s->end()) r.nomOrganisme = texteDuMembre(*v, "nomOrganisme");
    }
    r.dernierJournal = cnx.valeur("SELECT max(" + detail::expressionChamp("horodatage") + ") FROM journal").value_or("");
    return r;
  });
}

}  // namespace korvan
