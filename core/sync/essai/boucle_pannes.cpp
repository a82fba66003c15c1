/*
 * Runs database operations while a faulty SQLite VFS breaks one of their steps, and checks that
 * each leaves the base as it was before or as it is after, not in between. For each scenario a
 * model base is prepared once, a run without fault counts the steps and records the final state,
 * and then every fault run starts from a new copy of the model. States are compared through
 * summaries read over a separate sqlite3 connection. Only agir runs while the VFS is armed;
 * opening, checks and follow-up writes do not. Defects are collected as sentences, so one bad case
 * does not stop the loop.
 */
#include "core/sync/essai/boucle_pannes.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <system_error>

#include "core/accounts/session.h"
#include "core/commun/dossier_temporaire.h"
#include "core/commun/horloge.h"
#include "core/commun/plateforme/systeme.h"
#include "core/store/base_donnees.h"
#include "core/sync/copies_securite.h"
#include "core/sync/paquet_sync.h"
#include "core/sync/restauration_installation.h"
#include "core/sync/sauvegarde.h"

namespace korvan::essai {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kDepart = 1795946400000;  // 2026-11-29T10:00:00Z
constexpr const char* kTable = "commandes_menuiserie";
constexpr const char* kPin = "246810";
constexpr const char* kPhrase = "phrase des pannes";

// Ce qu'un scénario emporte d'une préparation à l'autre (textes de fichiers reçus).
struct Donnees {
  // Stays empty when the export in preparer fails, since preparer has no result through which to
  // say so.
  std::string sauvegarde;
  std::string paquet;
};

struct Banc {
  fs::path dossier;
  fs::path dossierCopies;
  // Declared ahead of the base, session and copies opened with it, so it is destroyed after them.
  HorlogeFixe horloge{kDepart};
  std::unique_ptr<BaseDonnees> base;
  std::unique_ptr<Session> session;
  std::unique_ptr<CopiesSecurite> copies;
  // Borrowed from the scenario loop. It is null on the bench that prepares the model, where
  // preparer gets the data as an argument.
  const Donnees* donnees = nullptr;

  ~Banc() { fermer(); }
  // The session and the copies are built on *base, so the base must go last. Calling it twice does
  // nothing more, which the destructor relies on after an explicit close.
  void fermer() {
    copies.reset();
    session.reset();
    base.reset();
  }
};

struct Scenario {
  std::string nom;
  std::function<void(Banc&, Donnees&)> preparer;  // une fois, sur la base modèle
  std::function<void(Banc&)> avant;               // à chaque essai, sans panne
  // Must return an error for each failure it sees: the loop takes a success as a promise that the
  // whole operation was written.
  std::function<Resultat<void>(Banc&)> agir;      // sous la panne
  bool copie = false;  // le bilan d'une copie en échec est journalisé : résumé sans journal ni meta
};

// The id depends on i alone, so the same number in two bases names the same record; the package
// scenario uses this to make them overlap.
Json fiche(int i) { return Json{{"id", "c" + std::to_string(i)}, {"nom_client", "Client " + std::to_string(i)}, {"montant_total", 1000 * i}}; }

// The upper bound is excluded: remplir(b, 0, 3) writes c0, c1 and c2. Write errors are dropped.
void remplir(BaseDonnees& b, int de, int a) {
  for (int i = de; i < a; ++i) (void)b.enregistrerFiche(kTable, fiche(i), "proprietaire");
}

// Base à côté dont on tire une sauvegarde ou un paquet.
template <typename F>
void depuisAutreBase(const fs::path& racine, F&& f) {
  HorlogeFixe h{kDepart + 60000};
  // Sits beside the model folder, not in it, so the copies made for each run do not carry it. If
  // it cannot be opened, f is not called.
  auto b = BaseDonnees::ouvrir(racine / "autre", h);
  if (!b) return;
  f(*b.valeur());
}

// An operation added here must change a row count or the total length of donnees in some table, or
// its states before and after look the same and the loop reports it. The copy scenario is exempt.
std::vector<Scenario> scenarios() {
  std::vector<Scenario> s;
  s.push_back({"fiche enregistrée", [](Banc& b, Donnees&) { remplir(*b.base, 0, 3); }, nullptr,
               [](Banc& b) -> Resultat<void> {
                 // c1 already exists in the model, so this exercises an update rather than an
                 // insertion.
                 auto r = b.base->enregistrerFiche(kTable, Json{{"id", "c1"}, {"nom_client", "Mme Ngoma"}}, "proprietaire");
                 if (!r) return r.err();
                 return {};
               }});
  s.push_back({"suppression groupée", [](Banc& b, Donnees&) { remplir(*b.base, 0, 8); }, nullptr,
               [](Banc& b) -> Resultat<void> {
                 // Four records in one call: a fault that let only two of them go would match
                 // neither the state before nor the state after.
                 auto r = b.base->supprimerFiches(kTable, {"c1", "c2", "c3", "c4"}, "proprietaire");
                 if (!r) return r.err();
                 return {};
               }});
  s.push_back({"lot d'import CSV", [](Banc& b, Donnees&) { remplir(*b.base, 0, 2); }, nullptr,
               [](Banc& b) -> Resultat<void> {
                 Json lot = Json::array();
                 // Adds c10 to c39, thirty new ids that do not meet c0 and c1, so the batch holds
                 // insertions only.
                 for (int i = 10; i < 40; ++i) lot.push_back(fiche(i));
                 auto r = b.base->enregistrerFiches(kTable, lot, "proprietaire");
                 if (!r) return r.err();
                 return {};
               }});
  s.push_back({"restauration de sauvegarde",
               [](Banc& b, Donnees& d) {
                 remplir(*b.base, 0, 4);
                 depuisAutreBase(b.dossier.parent_path(), [&](BaseDonnees& autre) {
                   // c20 to c31 share no id with the model's c0 to c3, so a restoration is visible
                   // in the content as well as in the count.
                   remplir(autre, 20, 32);
                   auto e = exporterSauvegarde(autre, Json{{"nomOrganisme", "Atelier Mbemba"}}, kPhrase, kDepart, 1000);
                   if (e) d.sauvegarde = e->texte;
                 });
               },
               nullptr,
               [](Banc& b) -> Resultat<void> {
                 auto r = restaurerSauvegarde(*b.base, b.donnees->sauvegarde, kPhrase, "proprietaire");
                 if (!r) return r.err();
                 return {};
               }});
  s.push_back({"import d'un paquet de synchronisation",
               [](Banc& b, Donnees& d) {
                 remplir(*b.base, 0, 4);
                 depuisAutreBase(b.dossier.parent_path(), [&](BaseDonnees& autre) {
                   // c2 to c11 overlap the model on c2 and c3, and c3 is then deleted, so the
                   // import meets a record the base already has, new ones and a deletion.
                   remplir(autre, 2, 12);
                   (void)autre.supprimerFiches(kTable, {"c3"}, "proprietaire");
                   auto p = exporterPaquetSync(autre, kDepart + 120000);
                   if (p) d.paquet = p->texte;
                 });
               },
               nullptr,
               [](Banc& b) -> Resultat<void> {
                 auto r = importerPaquetSync(*b.base, b.donnees->paquet, "proprietaire");
                 if (!r) return r.err();
                 return {};
               }});
  s.push_back({"structure enregistrée",
               [](Banc& b, Donnees&) {
                 auto session = Session::demarrer(*b.base, b.horloge);
                 if (session) (void)session.valeur()->creerProprietaire({"Proprietaire", kPin, {"Atelier", "CG", "Brazzaville", "", ""}});
               },
               [](Banc& b) {
                 // Starting and unlocking the session happen before the fault is armed, so only
                 // enregistrerStructure is put to the test.
                 auto session = Session::demarrer(*b.base, b.horloge);
                 if (!session) return;
                 b.session = std::move(session).valeur();
                 (void)b.session->deverrouiller("Proprietaire", kPin);
               },
               [](Banc& b) -> Resultat<void> {
                 // avant cannot report a failed start; it leaves the session null, and this turns
                 // that into an error instead of a null dereference.
                 if (!b.session) return erreur(CodeErreur::Interne, "session absente");
                 auto r = b.session->enregistrerStructure(Json{{"nomOrganisme", "Menuiserie Mbemba"}, {"villeSignature", "Pointe-Noire"}});
                 if (!r) return r.err();
                 return {};
               }});
  s.push_back({"création du Propriétaire", [](Banc&, Donnees&) {},
               [](Banc& b) {
                 auto session = Session::demarrer(*b.base, b.horloge);
                 if (session) b.session = std::move(session).valeur();
               },
               [](Banc& b) -> Resultat<void> {
                 if (!b.session) return erreur(CodeErreur::Interne, "session absente");
                 auto r = b.session->creerProprietaire({"Proprietaire", kPin, {"Atelier", "CG", "Brazzaville", "", ""}});
                 if (!r) return r.err();
                 return {};
               }});
  s.push_back({"copie automatique",
               [](Banc& b, Donnees&) {
                 remplir(*b.base, 0, 6);
                 // Used only to store the settings in the model. Each run then builds its own
                 // CopiesSecurite over a copy of that model without calling regler again.
                 CopiesSecurite c(*b.base, b.dossier, b.dossierCopies, b.horloge);
                 (void)c.regler(systeme::cheminUtf8(b.dossierCopies), kPhrase);
               },
               [](Banc& b) { b.copies = std::make_unique<CopiesSecurite>(*b.base, b.dossier, b.dossierCopies, b.horloge); },
               [](Banc& b) -> Resultat<void> {
                 auto r = b.copies->copierMaintenant("proprietaire");
                 if (!r) return r.err();
                 // A failed copy may come back as a value with ok at false and a reason; it is
                 // turned into an error so the loop counts it as an announced failure.
                 if (!r->ok) return erreur(CodeErreur::Interne, r->raison);
                 return {};
               },
               true});
  return s;
}

// Lecture brute, hors du programme : contrôle d'intégrité et résumé de chaque table.
struct Releve {
  // If the file cannot be opened, both strings stay empty, and an empty integrite is reported by
  // the fault loop because it is not "ok".
  bool ouvert = false;
  std::string integrite;
  std::string resume;
};

Releve relever(const fs::path& fichier, bool sansJournal) {
  Releve r;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(systeme::cheminUtf8(fichier).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite may hand back a handle even when opening fails, so it has to be closed; closing a
    // null one does nothing.
    sqlite3_close_v2(db);
    return r;
  }
  // The program's connection is still open during the first reading after a fault, so wait for a
  // lock instead of giving up at once.
  sqlite3_busy_timeout(db, 5000);
  r.ouvert = true;
  const auto valeur = [&](const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    // Kept when the query cannot be prepared or yields no row; a NULL value gives an empty string
    // instead.
    std::string v = "?";
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      // The text belongs to the statement and dies with sqlite3_finalize, so it is copied into v
      // first.
      v = t ? t : "";
    }
    sqlite3_finalize(st);
    return v;
  };
  r.integrite = valeur("PRAGMA integrity_check");
  std::vector<std::string> tables;
  {
    sqlite3_stmt* st = nullptr;
    // The sort gives two summaries the same table order, without which they could not be compared
    // as strings. A failed prepare leaves st null and the list empty.
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_schema WHERE type='table' ORDER BY name", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
  }
  for (const auto& t : tables) {
    if (sansJournal && (t == "journal" || t == "meta")) continue;
    // Three rows totalling 180 characters give "commandes_menuiserie=3:180.0;", as total() returns
    // a floating-point number. A table without a donnees column gives "?" each time, so it does
    // not disturb the comparison.
    r.resume += t + "=" + valeur("SELECT count(*) || ':' || total(length(donnees)) FROM " + t) + ";";
  }
  sqlite3_close_v2(db);
  return r;
}

// Does not recognise the language: it refuses an empty message and one that lets SQLite or C++
// library identifiers through to the user.
bool messageFrancais(const std::string& m) {
  return !m.empty() && m.find("SQLITE") == std::string::npos && m.find("sqlite3_") == std::string::npos &&
         m.find("std::") == std::string::npos && m.find("what()") == std::string::npos;
}

// Holds references to the scenario, model and data of the current loop turn, so it must not
// outlive them. One object serves all runs of a scenario.
struct Essai {
  const Scenario& sc;
  const fs::path& modele;  // dossier de la base modèle
  const Donnees& donnees;
  fs::path travail;

  // Copie de la base modèle (et de la clé des copies) dans un dossier neuf, ouvert. Échec : la
  // raison, dite par le défaut de l'essai.
  std::string raison;
  bool ouvrir(Banc& b) {
    std::error_code ec;
    // Erases what the previous run left, copies included. That run's connections must be closed by
    // then, as Windows does not normally delete files that are open.
    fs::remove_all(travail, ec);
    // La copie crée le dossier : sous Windows (libstdc++), un dossier déjà là la fait échouer
    // (« File exists »).
    fs::copy(modele, travail, fs::copy_options::recursive, ec);
    if (ec) {
      raison = "copie du modèle : " + ec.message();
      return false;
    }
    b.dossier = travail;
    b.dossierCopies = travail / "copies";
    fs::create_directories(b.dossierCopies, ec);
    b.donnees = &donnees;
    auto base = BaseDonnees::ouvrir(travail, b.horloge);
    if (!base) {
      raison = base.message();
      return false;
    }
    b.base = std::move(base).valeur();
    // Still ahead of vfs.armer, so what avant does is neither counted as a step nor hit by a
    // fault.
    if (sc.avant) sc.avant(b);
    return true;
  }
};

}  // namespace

BilanBoucle bouclerPannes(const OptionsBoucle& options) {
  BilanBoucle bilan;
  // Comes before any base is opened, because a SQLite connection takes its VFS at opening.
  auto& vfs = VfsFautes::installer();
  // A folder created here is removed at the end; one given by the caller is left in place with its
  // contents.
  const fs::path racine = options.dossierTravail.empty() ? creerDossierTemporaire("korvan-pannes-") : options.dossierTravail;
  const auto defaut = [&](const std::string& d) {
    // Past 200 sentences the rest are dropped, while the counts of runs and announced failures go
    // on.
    if (bilan.defauts.size() < 200) bilan.defauts.push_back(d);
  };

  for (const auto& sc : scenarios()) {
    // An empty list selects all scenarios; otherwise the name must match exactly.
    if (!options.seulement.empty() &&
        std::find(options.seulement.begin(), options.seulement.end(), sc.nom) == options.seulement.end())
      continue;
    BilanScenario bs;
    bs.nom = sc.nom;
    std::error_code ec;
    const fs::path dossierSc = racine / ("sc-" + std::to_string(bilan.scenarios.size()));
    const fs::path modele = dossierSc / "modele";
    Donnees donnees;
    {
      // The end of this block closes the model, so it is read and copied with no connection of
      // this bench left on it.
      Banc b;
      b.dossier = modele;
      // Le dossier des copies de chaque essai, vidé à chaque fois (chemin réglé une seule fois).
      b.dossierCopies = dossierSc / "travail" / "copies";
      fs::create_directories(b.dossierCopies, ec);
      auto base = BaseDonnees::ouvrir(modele, b.horloge);
      if (!base) {
        defaut(sc.nom + " : base modèle : " + base.message());
        continue;
      }
      b.base = std::move(base).valeur();
      sc.preparer(b, donnees);
    }
    const fs::path fichierModele = modele / kNomFichierBase;
    const std::string avant = relever(fichierModele, sc.copie).resume;

    // Sans panne : le nombre d'étapes et l'état d'après.
    Essai essai{sc, modele, donnees, dossierSc / "travail", {}};
    std::string apres;
    {
      Banc b;
      if (!essai.ouvrir(b)) {
        defaut(sc.nom + " : ouverture sans panne : " + essai.raison);
        continue;
      }
      // Step 0 lies outside the range from 1 to bs.etapes used below, so this pass serves only to
      // count the steps.
      vfs.armer(options.masque, 0, GenrePanne::Passagere);
      auto r = sc.agir(b);
      vfs.desarmer();
      bs.etapes = vfs.operationsVues();
      if (!r) {
        defaut(sc.nom + " : échec sans panne : " + r.message());
        continue;
      }
      b.fermer();
      apres = relever(essai.travail / kNomFichierBase, sc.copie).resume;
    }
    // With equal summaries the checks below would prove nothing, since a run that wrote nothing
    // would pass for a complete one.
    if (apres == avant && !sc.copie) defaut(sc.nom + " : l'opération ne change rien (résumé identique)");

    for (const auto genre : options.genres) {
      // A step of zero or less is raised to 1, or the loop would not end. With 10 stages and pas
      // at 4, the faults fall on 1, 5 and 9.
      for (std::int64_t n = 1; n <= bs.etapes; n += std::max<std::int64_t>(1, options.pas)) {
        const std::string cas = sc.nom + ", panne " + nomGenrePanne(genre) + " à l'étape " + std::to_string(n) + "/" +
                                std::to_string(bs.etapes);
        Banc b;
        if (!essai.ouvrir(b)) {
          defaut(cas + " : ouverture avant la panne");
          continue;
        }
        vfs.armer(options.masque, n, genre);
        auto r = sc.agir(b);
        vfs.desarmer();
        ++bs.essais;
        bs.pannes += vfs.pannesInjectees();
        // An announced failure is an accepted outcome and is only counted; what can be a defect
        // here is its message.
        if (!r) {
          ++bs.echecsAnnonces;
          if (!messageFrancais(r.message())) defaut(cas + " : message « " + r.message() + " »");
        }
        const fs::path fichier = essai.travail / kNomFichierBase;
        // Panne levée, même connexion : l'état est l'un des deux, puis l'écriture suivante passe.
        auto vu = relever(fichier, sc.copie);
        if (vu.integrite != "ok") defaut(cas + " : integrity_check « " + vu.integrite + " »");
        if (r && vu.resume != apres) defaut(cas + " : réussite annoncée, opération incomplète");
        // An error may go with either state, because a fault can strike once the change is already
        // committed. A success, checked just above, allows only the final state.
        if (!r && vu.resume != avant && vu.resume != apres) defaut(cas + " : opération à moitié écrite");
        // Shows that the fault did not leave the connection stuck in a transaction. The id is new,
        // so the write does not depend on how agir ended.
        if (auto e = b.base->enregistrerFiche(kTable, Json{{"id", "apres-panne"}, {"nom_client", "Suite"}}, "proprietaire"); !e)
          defaut(cas + " : écriture suivante refusée : " + e.message());
        // Drops the connection that lived through the fault, so what follows rests on the files
        // alone.
        b.fermer();
        // Réouverture : intégrité, journal vérifié, l'écriture d'après la panne est là.
        auto rouverte = BaseDonnees::ouvrir(essai.travail, b.horloge);
        if (!rouverte) {
          defaut(cas + " : réouverture : " + rouverte.message());
          continue;
        }
        auto& base = *rouverte.valeur();
        auto j = base.verifierJournal();
        if (!j || !j->intact) defaut(cas + " : journal rompu après réouverture");
        auto suite = base.lireUn(kTable, "apres-panne");
        if (!suite || !suite.valeur()) defaut(cas + " : écriture d'après la panne perdue");
        if (auto e = base.enregistrerFiche(kTable, Json{{"id", "apres-reouverture"}}, "proprietaire"); !e)
          defaut(cas + " : écriture après réouverture refusée : " + e.message());
        if (sc.copie) {
          // Toute copie restée dans le dossier est entière et se restaure.
          for (const auto& f : fs::directory_iterator(essai.travail / "copies", ec)) {
            // Only files bearing the final extension are examined; anything else a fault leaves in
            // the folder is not held as a defect.
            if (f.path().extension() != ".korvan-copie") continue;
            auto a = examinerCopieInstallation(f.path(), kPhrase, essai.travail);
            if (!a) defaut(cas + " : copie laissée illisible : " + a.message());
          }
        }
      }
    }
    // Reached only when the model and the run without fault succeeded; an abandoned scenario
    // appears in defauts alone.
    bilan.scenarios.push_back(bs);
  }
  if (options.dossierTravail.empty()) {
    std::error_code ec;
    fs::remove_all(racine, ec);
  }
  return bilan;
}

}  // namespace korvan::essai
