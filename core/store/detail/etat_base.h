// État interne de BaseDonnees, partagé par ses fichiers d'implémentation (base, fiches,
// journal, exemples). Les méthodes d'Etat travaillent sur la connexion d'écriture, supposent
// le mutex d'écriture pris et lèvent ErreurSqlite ; les méthodes publiques de BaseDonnees
// prennent le mutex (proteger) ou empruntent une connexion de lecture (protegerLecture) et
// convertissent les exceptions.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/commun/aleatoire.h"
#include "core/commun/horloge.h"
#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "core/store/base_donnees.h"
#include "core/store/detail/apports_argent.h"
#include "core/store/detail/points_controle.h"
#include "core/store/detail/schema.h"
#include "core/store/detail/sqlite.h"
#include "core/store/detail/suivi_changements.h"
#include "core/store/detail/verrou_fichier.h"
#include "core/store/frein_relances.h"
#include "core/store/journal.h"

namespace korvan {

namespace detail {

// Nombre de connexions de lecture ouvertes au plus : au-delà, une lecture attend qu'une se
// libère. Quatre suffisent à servir à la fois une liste, des compteurs, une vérification du
// journal et une requête du réseau local.
inline constexpr std::size_t kMaxConnexionsLecture = 4;

// Connexions en lecture seule sur le même fichier. En WAL, une lecture lit le dernier état
// validé sans attendre l'écrivain : une transaction d'écriture longue ou un fsync lent ne
// retient aucune liste. Chaque connexion ne sert qu'à un fil à la fois (emprunt RAII) ; elles
// sont ouvertes à la demande et gardées pour la suite. Sûr entre fils.
class PoolLecture {
 public:
  explicit PoolLecture(std::filesystem::path fichier) : fichier_(std::move(fichier)) {}
  PoolLecture(const PoolLecture&) = delete;
  PoolLecture& operator=(const PoolLecture&) = delete;

  class Emprunt {
   public:
    Emprunt(PoolLecture& pool, std::unique_ptr<Connexion> cnx) : pool_(&pool), cnx_(std::move(cnx)) {}
    ~Emprunt() {
      if (cnx_) pool_->rendre(std::move(cnx_));
    }
    Emprunt(const Emprunt&) = delete;
    Emprunt& operator=(const Emprunt&) = delete;
    Connexion& operator*() const { return *cnx_; }
    Connexion* operator->() const { return cnx_.get(); }

   private:
    PoolLecture* pool_;
    std::unique_ptr<Connexion> cnx_;
  };

  // Lève ErreurSqlite si une connexion nécessaire ne s'ouvre pas.
  Emprunt emprunter();

 private:
  std::unique_ptr<Connexion> ouvrir() const;
  void rendre(std::unique_ptr<Connexion> cnx);

  std::filesystem::path fichier_;
  std::mutex mutex_;
  std::condition_variable libre_;
  std::vector<std::unique_ptr<Connexion>> libres_;
  std::size_t ouvertes_ = 0;
};

// Lectures communes aux deux sortes de connexion. Un texte stocké qui n'est pas du JSON se lit
// comme absent.
std::optional<Json> lireEnregistrement(Connexion& cnx, const DefinitionTable& t, std::string_view cle);
Json lireTable(Connexion& cnx, const DefinitionTable& t);  // dans l'ordre d'insertion
std::vector<Json> lireListeTombstones(Connexion& cnx);

}  // namespace detail

struct BaseDonnees::Etat {
  Etat(std::filesystem::path c, Horloge& h, detail::VerrouFichier v, std::unique_ptr<detail::Connexion> cx)
      : chemin(std::move(c)),
        horloge(h),
        verrou(std::move(v)),
        cnx(std::move(cx)),
        lecture(chemin),
        epoque(uuidV4()) {}

  std::filesystem::path chemin;
  Horloge& horloge;
  detail::VerrouFichier verrou;              // relâché après la fermeture des connexions
  std::unique_ptr<detail::Connexion> cnx;    // écriture, fermée en dernier (point de contrôle WAL)
  std::mutex mutex;                          // celui de l'écriture seulement
  // Écritures ordinaires qui attendent le mutex : une écriture groupée (réseau d'équipe) leur
  // cède la place entre deux de ses transactions et finit la sienne au plus tôt.
  std::atomic<int> ecrivainsEnAttente{0};
  detail::PoolLecture lecture;
  // Reports du WAL dans la base, sur leur fil (jamais pendant le COMMIT d'un écrivain) ;
  // détruit avant les connexions.
  detail::PointsControle points{chemin};
  // Clés écrites par les transactions validées ; ecrire et supprimer y notent la leur, les
  // effacements en masse notent leur table.
  detail::SuiviChangements suivi;
  // Tirée à l'ouverture : deux vies du programme ne donnent jamais la même révision de table.
  std::string epoque;

  // Écritures validées : compteur lu sans verrou, observateurs appelés hors du mutex
  // d'écriture, sous le leur (un abonnement résilié attend la fin d'un appel en cours).
  std::atomic<std::uint64_t> revision{0};
  std::mutex observateursMutex;
  std::map<std::uint64_t, std::function<void(std::uint64_t)>> observateurs;
  std::uint64_t prochainAbonnement = 0;
  void signalerEcriture(std::uint64_t nouvelle);

  // Argent de l'atelier (accueil, créances), sous argentMutex : l'apport de chaque fiche, exact
  // au numéro d'écritures `apportsNumero` et mis à jour par les clés écrites depuis (suivi) ;
  // la dernière réponse de l'accueil, rendue telle quelle au même numéro et au même jour.
  std::mutex argentMutex;
  detail::ApportsArgent apports;
  bool apportsPrets = false;
  std::uint64_t apportsNumero = 0;
  std::optional<Json> argent;
  std::uint64_t argentNumero = 0;
  std::int64_t argentJour = 0;

  // Relances de clients : vérifiées, écrites puis notées sous ce verrou (une à la fois).
  std::mutex relancesMutex;
  FreinRelances freinRelances;

  std::string maintenantIso() const { return isoDepuisMs(horloge.maintenantMs()); }

  // Lecture/écriture d'un enregistrement entier par sa clé, sur la connexion d'écriture (dans
  // la transaction en cours).
  std::optional<Json> lire(const detail::DefinitionTable& t, std::string_view cle);
  void ecrire(const detail::DefinitionTable& t, std::string_view cle, const Json& donnees);
  std::int64_t supprimer(const detail::DefinitionTable& t, std::string_view cle);
  // Les fiches de ces clés (une clé absente ne compte pas), en quelques requêtes : le nombre
  // de lignes effacées.
  std::size_t supprimerEnLot(const detail::DefinitionTable& t, const std::vector<std::string>& cles);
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

// Convertit toute exception de `f` en Erreur. `contexte` dit ce qui échouait (« Enregistrement
// de la fiche », …) et `ecriture` ajoute que rien n'a été écrit. Le texte d'une exception
// standard (anglais, technique) n'atteint jamais l'utilisateur.
template <class F>
auto convertirEchecs(std::string_view contexte, bool ecriture, F&& f) -> Resultat<decltype(f())> {
  const auto message = [&](std::string cause) {
    std::string m = std::string(contexte) + " impossible : " + std::move(cause);
    if (ecriture) m += " Aucune modification n'a été enregistrée.";
    return m;
  };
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
    return erreur(CodeErreur::Interne, message(descriptionSqlite(e.code(), e.what())));
  } catch (const std::bad_alloc&) {
    return erreur(CodeErreur::Interne, message("mémoire insuffisante."));
  } catch (const std::exception&) {
    return erreur(CodeErreur::Interne, message("erreur interne inattendue du magasin."));
  }
}

// Exécute `f` sous le mutex d'écriture ; une transaction validée par `f` qui a changé des
// lignes avance la révision, et les observateurs l'apprennent une fois le mutex rendu.
// `prioritaire` (toute écriture sauf les écritures groupées) : l'attente est signalée, pour
// qu'une écriture groupée en cours lui cède le mutex.
template <class F>
auto proteger(BaseDonnees::Etat& etat, std::string_view contexte, bool ecriture, F&& f, bool prioritaire = true)
    -> Resultat<decltype(f())> {
  std::uint64_t nouvelle = 0;
  auto r = [&] {
    if (prioritaire) etat.ecrivainsEnAttente.fetch_add(1);
    std::unique_lock verrou(etat.mutex);
    if (prioritaire) etat.ecrivainsEnAttente.fetch_sub(1);
    const std::uint64_t avant = etat.cnx->validationsAvecChangement();
    auto issue = convertirEchecs(contexte, ecriture, std::forward<F>(f));
    if (etat.cnx->validationsAvecChangement() != avant) nouvelle = etat.revision.fetch_add(1) + 1;
    // Les clés notées pendant l'opération sont publiées sous ce numéro, ou oubliées sans
    // validation.
    etat.suivi.terminer(nouvelle);
    return issue;
  }();
  if (nouvelle != 0) etat.signalerEcriture(nouvelle);
  return r;
}

// Exécute `f(connexion)` sur une connexion de lecture empruntée, sans le mutex d'écriture.
template <class F>
auto protegerLecture(BaseDonnees::Etat& etat, std::string_view contexte, F&& f)
    -> Resultat<decltype(f(std::declval<Connexion&>()))> {
  return convertirEchecs(contexte, false, [&] {
    auto cnx = etat.lecture.emprunter();
    return f(*cnx);
  });
}

}  // namespace detail
}  // namespace korvan
