// État interne de BaseDonnees, partagé par ses fichiers d'implémentation (base, fiches,
// journal, exemples). Toutes les méthodes supposent le mutex pris et lèvent ErreurSqlite ;
// les méthodes publiques de BaseDonnees prennent le mutex et convertissent les exceptions.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/commun/horloge.h"
#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "core/store/base_donnees.h"
#include "core/store/detail/schema.h"
#include "core/store/detail/sqlite.h"
#include "core/store/detail/verrou_fichier.h"
#include "core/store/journal.h"

namespace korvan {

struct BaseDonnees::Etat {
  Etat(std::filesystem::path c, Horloge& h, detail::VerrouFichier v, std::unique_ptr<detail::Connexion> cx)
      : chemin(std::move(c)), horloge(h), verrou(std::move(v)), cnx(std::move(cx)) {}

  std::filesystem::path chemin;
  Horloge& horloge;
  detail::VerrouFichier verrou;              // relâché après la fermeture de la connexion
  std::unique_ptr<detail::Connexion> cnx;
  std::mutex mutex;

  std::string maintenantIso() const { return isoDepuisMs(horloge.maintenantMs()); }

  // Lecture/écriture d'un enregistrement entier par sa clé. Un texte stocké qui n'est pas du
  // JSON se lit comme absent.
  std::optional<Json> lire(const detail::DefinitionTable& t, std::string_view cle);
  void ecrire(const detail::DefinitionTable& t, std::string_view cle, const Json& donnees);
  std::int64_t supprimer(const detail::DefinitionTable& t, std::string_view cle);
  Json lireTout(const detail::DefinitionTable& t);

  // Liste des tombstones lue défensivement, et son écriture.
  std::vector<Json> lireTombstones();
  void ecrireTombstones(const std::vector<Json>& liste);

  // Ajoute une entrée chaînée dans la transaction en cours de l'appelant.
  EntreeJournal ajouterJournal(std::string_view utilisateur, std::string_view action, std::string_view cible,
                               std::string_view details);
};

namespace detail {

const DefinitionTable& tableModule(std::string_view nom);  // lève ErreurMagasin si inconnue

// Refus d'une demande (argument ou table invalide) levé à l'intérieur du magasin.
class ErreurMagasin : public std::runtime_error {
 public:
  ErreurMagasin(CodeErreur code, const std::string& message) : std::runtime_error(message), code_(code) {}
  CodeErreur code() const noexcept { return code_; }

 private:
  CodeErreur code_;
};

// Message français d'un échec du moteur.
std::string descriptionSqlite(int code, std::string_view message);

// Exécute `f` sous le mutex ; toute exception devient une Erreur. `contexte` dit ce qui
// échouait (« Enregistrement de la fiche », …) et `ecriture` ajoute que rien n'a été écrit.
template <class F>
auto proteger(BaseDonnees::Etat& etat, std::string_view contexte, bool ecriture, F&& f)
    -> Resultat<decltype(f())> {
  std::lock_guard verrou(etat.mutex);
  try {
    if constexpr (std::is_void_v<decltype(f())>) {
      f();
      return Resultat<void>();
    } else {
      return f();
    }
  } catch (const ErreurMagasin& e) {
    return erreur(e.code(), e.what());
  } catch (const ErreurSqlite& e) {
    std::string m = std::string(contexte) + " impossible : " + descriptionSqlite(e.code(), e.what());
    if (ecriture) m += " Aucune modification n'a été enregistrée.";
    return erreur(CodeErreur::Interne, m);
  } catch (const std::exception& e) {
    std::string m = std::string(contexte) + " impossible : " + e.what();
    if (ecriture) m += ". Aucune modification n'a été enregistrée.";
    return erreur(CodeErreur::Interne, m);
  }
}

}  // namespace detail
}  // namespace korvan
