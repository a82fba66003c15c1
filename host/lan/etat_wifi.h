// État du serveur du réseau local (EtatServeurWifi) et ses algorithmes purs : application
// d'un snapshot avec rejeu de la file, sessions vivantes, rapport d'état, tirage de la file,
// révocation, contenu du fichier d'état. Aucune synchronisation ici : l'appelant tient le
// verrou unique du WifiRuntime pendant tout appel.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/commun/json.h"
#include "host/lan/limiteur_connexions.h"

namespace korvan {

inline constexpr std::uint64_t kInactiviteMaxMs = 300000;    // 5 minutes
inline constexpr std::uint64_t kDureeSessionMs = 86400000;   // 24 heures
inline constexpr std::size_t kOpAppliquesMax = 1000;
// Sessions vivantes d'un même compte ; la plus ancienne part quand une de plus s'ouvre.
inline constexpr std::size_t kSessionsParCompteMax = 10;

// Changements du miroir gardés pour répondre « depuis telle révision » aux téléphones ; au-delà,
// un téléphone trop en retard reçoit l'instantané entier.
inline constexpr std::size_t kHistoriqueMiroirMax = 10000;
// Révisions réservées d'avance dans le fichier d'état : après un redémarrage, la révision
// repart au-delà de tout ce que le processus précédent a pu annoncer.
inline constexpr std::uint64_t kPasReservationRevision = 1000;

// Sessions révoquées dont on se souvient après leur retrait de la liste (purge, redémarrage),
// pour qu'un appareil revenu plus tard lise encore « Session révoquée par le Propriétaire. » :
// l'empreinte SHA-256 du jeton (jamais le jeton), jusqu'à l'échéance de ses 24 heures.
inline constexpr std::size_t kRevocationsMax = 512;
struct RevocationSession {
  std::string empreinte;  // SHA-256 du jeton, 64 chiffres hexadécimaux minuscules
  std::uint64_t expire_le_ms = 0;
};

// Une fiche du miroir changée (écrite ou retirée) à cette révision.
struct ChangementMiroir {
  std::uint64_t revision = 0;
  std::string table;
  std::string id;
};

struct EtatServeurWifi {
  std::string app_nom = "KORVAN";
  std::string app_version = "1.2.0";
  std::string identifiant_paquet = "com.korvan.app";
  Json comptes = Json::array();      // tels que poussés par le bureau, empreintes comprises
  Json invitations = Json::array();
  Json tombstones = Json::array();
  Json sessions = Json::array();     // SessionWifi, dans l'ordre de création
  Json mutations = Json::array();    // file des changements acceptés, la plus ancienne d'abord
  std::deque<std::string> opAppliques;  // op_uuid déjà acceptés, le plus ancien d'abord
  std::string ip = "127.0.0.1";
  Json structure = Json::object();
  Json tables = Json::object();      // miroir : nom de table → tableau de fiches
  std::uint64_t revision = 0;
  std::uint16_t port = 47820;
  bool comptesModifies = false;      // un compte changé par le serveur, pas encore tiré
  bool invitationsModifiees = false; // un statut d'invitation changé, pas encore tiré
  LimiteurConnexions limiteur;       // échecs de connexion par identifiant et par adresse
  std::deque<RevocationSession> revocations;  // la plus ancienne d'abord, au plus kRevocationsMax
  // Historique du miroir (révisions croissantes) : exact pour toute révision >= plancher.
  std::deque<ChangementMiroir> historique;
  std::uint64_t revisionPlancher = 0;
  std::uint64_t revisionStructure = 0;   // dernière révision qui a changé `structure`
  std::uint64_t revisionReservee = 0;    // borne écrite dans le fichier d'état
  std::optional<std::uint16_t> portPrefere;  // port de la dernière écoute, lu dans le fichier

  // Textes JSON compacts de `tables` et `tombstones`, partagés avec les réponses en cours
  // d'envoi. Celui des tombstones est calculé à la demande (liste bornée) ; celui des tables,
  // qui peut peser 50 Mo, n'est jamais écrit sous le verrou : texteTablesPret() le rend s'il
  // est déjà prêt, sinon instantaneTables() en prend vite les morceaux et ecrireInstantane()
  // l'écrit hors du verrou. Toute modification de `tables` hors des méthodes ci-dessous
  // (ecrireFiche, retirerFiche, remplacerTables) doit appeler miroirModifie() ; de
  // `tombstones`, tombstonesModifies().
  std::shared_ptr<const std::string> texteTablesPret() const { return cacheTables_; }
  // Le texte entier, écrit sur place au besoin : pour un appelant seul sur l'état (essais,
  // outils), jamais sous le verrou du serveur.
  std::shared_ptr<const std::string> texteTables();
  std::shared_ptr<const std::string> texteTombstones() const;
  void miroirModifie() noexcept;
  void tombstonesModifies() noexcept { cacheTombstones_.reset(); }
  // Le membre `table` posé à la main (créé, ou remplacé par un tableau vide) : seuls ses
  // textes et son index sont oubliés.
  void tableRemplacee(const std::string& table);

  // Fiche écrite dans le tableau `table` (qui doit en être un) : remplace la première de même
  // `id`, ou s'ajoute à la fin. Index et textes des fiches tenus à jour, en temps constant.
  void ecrireFiche(const std::string& table, Json fiche);
  // Retire les fiches d'identifiant `id` du tableau `table` (rien s'il n'y en a pas ou si ce
  // n'est pas un tableau) : la dernière fiche prend la place de la retirée, en temps constant.
  // Vrai si une fiche est partie.
  bool retirerFiche(const std::string& table, std::string_view id);
  // Nouveau miroir entier ; `textes` : les textes de ses fiches, écrits hors du verrou
  // (preparerTextesMiroir), repris pour chaque tableau de même taille.
  using TextesFiches = std::vector<std::shared_ptr<const std::string>>;
  using TextesMiroir = std::unordered_map<std::string, TextesFiches>;
  void remplacerTables(Json nouvelles, TextesMiroir textes = {});

  // Position d'une fiche dans le tableau `table` du miroir (qui doit en être un), par un index
  // construit à la demande : une mutation ne parcourt pas 100 000 fiches sous le verrou. Un
  // index qui ne correspond plus au tableau (taille, identifiant à la position) est refait.
  std::optional<std::size_t> positionFiche(const std::string& table, std::string_view id) const;
  // Index refaits depuis la création (essais : une écriture ou un retrait n'en refait aucun).
  std::size_t indexRefaits() const noexcept { return indexRefaits_; }

  // Les morceaux du texte de `tables` à une révision : pour chaque membre, les textes de ses
  // fiches (partagés) ou, quand ils manquent, une copie de sa valeur.
  struct InstantaneTables {
    std::uint64_t generation = 0;
    struct Table {
      std::string nom;
      TextesFiches fiches;
      std::optional<Json> copie;  // textes manquants, ou valeur qui n'est pas un tableau
    };
    std::vector<Table> tables;
  };
  InstantaneTables instantaneTables() const;
  // Hors du verrou : écrit le texte de `tables` (octet pour octet celui de ecrireJson) et
  // complète les textes des fiches copiées.
  static std::shared_ptr<const std::string> ecrireInstantane(InstantaneTables& instantane);
  // Sous le verrou, après ecrireInstantane : garde le texte et les textes des fiches si rien
  // n'a changé depuis l'instantané.
  void garderTextes(InstantaneTables&& instantane, std::shared_ptr<const std::string> texte);

 private:
  struct IndexTable {
    std::size_t taille = 0;
    bool unique = true;  // un seul élément par identifiant (retrait en temps constant)
    std::unordered_map<std::string, std::size_t> positions;
  };
  const IndexTable& indexDe(const std::string& table, const Json& fiches) const;
  // Textes des fiches d'une table, tant qu'ils correspondent au tableau (même taille).
  const TextesFiches* textesDe(const std::string& table) const;

  mutable std::shared_ptr<const std::string> cacheTables_;
  mutable std::shared_ptr<const std::string> cacheTombstones_;
  mutable std::unordered_map<std::string, IndexTable> index_;  // vidé par miroirModifie()
  std::unordered_map<std::string, TextesFiches> textes_;       // de même
  std::uint64_t generation_ = 0;  // avance à chaque changement de `tables`
  mutable std::size_t indexRefaits_ = 0;
};

// Textes des fiches de chaque tableau du membre `tables` d'un SnapshotWifi, à écrire hors du
// verrou avant appliquerSnapshot.
EtatServeurWifi::TextesMiroir preparerTextesMiroir(const Json& snapshot);

// Applique un SnapshotWifi déjà analysé ; chaque membre n'est pris que s'il a le type attendu.
// Le nouveau miroir reçoit le rejeu de la file non encore tirée ; la révision croît de un.
// `textes` : preparerTextesMiroir(snapshot), écrits hors du verrou.
void appliquerSnapshot(EtatServeurWifi& etat, Json snapshot, EtatServeurWifi::TextesMiroir textes = {});

// Applique les changements poussés par le poste (construireDelta du cœur) : fiches écrites ou
// retirées, listes entières remplacées (comptes et invitations sous les mêmes règles que
// l'instantané), puis rejoue sur les fiches touchées la file non encore tirée. La révision croît
// de un ; l'historique nomme chaque fiche touchée.
void appliquerDelta(EtatServeurWifi& etat, const Json& delta);

// Note une fiche changée à la révision courante (historique borné).
void noterChangementMiroir(EtatServeurWifi& etat, std::string_view table, std::string_view id);

// Relève la borne réservée quand la révision l'atteint ; vrai : le fichier d'état est à écrire.
bool reserverRevisions(EtatServeurWifi& etat);

// Session vivante à l'instant t (ms depuis 1970).
bool sessionVivante(const Json& session, std::uint64_t t);
// Copies entières (jeton compris) des sessions vivantes, dans l'ordre de la liste.
Json sessionsVivantes(const EtatServeurWifi& etat, std::uint64_t t);

// Rapport d'état : actif, ip, port, url_base, sessions vivantes, revision.
Json rapportEtatWifi(const EtatServeurWifi& etat, bool actif, std::uint64_t t);

// Vide la file dans le résultat et remet à zéro les deux indicateurs de changement.
Json tirerMutationsWifi(EtatServeurWifi& etat, std::uint64_t t);

// Marque révoquée toute session dont le jeton (texte non vide) est égal à `jeton`.
// Renvoie le nombre de sessions qui ne l'étaient pas encore (0 : rien n'a changé).
std::size_t revoquerSessionsParJeton(EtatServeurWifi& etat, std::string_view jeton);

// Retire de la liste les sessions qui ne sont plus vivantes à t (révoquées, échues, inactives),
// sauf celle dont le jeton vaut `garder` : elle vient d'être refusée et doit le rester avec
// son message. Une session retirée qui était révoquée est notée parmi les révocations.
// Renvoie le nombre de sessions retirées.
std::size_t purgerSessions(EtatServeurWifi& etat, std::uint64_t t, std::string_view garder = {});

// Empreinte d'un jeton pour les révocations gardées.
std::string empreinteJeton(std::string_view jeton);
// Le jeton est-il celui d'une session révoquée puis retirée, pas encore échue à t ?
bool revocationConnue(const EtatServeurWifi& etat, std::string_view jeton, std::uint64_t t);

// Avant l'ouverture d'une session de plus pour ce compte : retire ses plus anciennes sessions
// pour qu'il en reste au plus kSessionsParCompteMax - 1.
void fairePlaceSessionCompte(EtatServeurWifi& etat, std::string_view compte_id);

// Ajoute un op_uuid accepté ; au-delà de 1000, les plus anciens sont oubliés.
void ajouterOpAppliquee(EtatServeurWifi& etat, std::string op_uuid);
bool opDejaAppliquee(const EtatServeurWifi& etat, std::string_view op_uuid);

// Contenu du fichier d'état : sessions vivantes à t, applied_op_uuids, revision, plus la
// révision réservée, le port de l'écoute, l'instant de l'écriture et les empreintes des
// sessions révoquées non échues (`sessions_revoquees`). Une session morte n'a plus rien à
// faire sur le disque, seule l'empreinte de son jeton y reste.
Json contenuFichierEtat(const EtatServeurWifi& etat, std::uint64_t t);
// Reprise au démarrage : sessions ni révoquées ni expirées à t (leur inactivité ne compte pas
// le temps passé depuis l'écriture du fichier : le poste était arrêté), op ids textuels, révision
// relevée si plus grande (jusqu'à la révision réservée), port préféré, révocations non échues
// (au plus kRevocationsMax). Les éléments de mauvais type sont ignorés. Une révision relevée rend l'historique muet sur ce qui précède.
void reprendreFichierEtat(EtatServeurWifi& etat, const Json& contenu, std::uint64_t t);

// Chemin du fichier d'état : <données locales>/KORVAN/<identifiant_paquet nettoyé>/wifi_state.json.
std::filesystem::path cheminFichierEtatWifi(const std::filesystem::path& donnees_locales,
                                            std::string_view identifiant_paquet);
// Écrit le contenu compact en remplaçant le fichier d'un coup (fichier temporaire puis
// renommage) ; tout échec est ignoré.
void ecrireFichierEtatWifi(const std::filesystem::path& chemin, const Json& contenu);
// Contenu du fichier s'il existe et se lit comme du JSON.
std::optional<Json> lireFichierEtatWifi(const std::filesystem::path& chemin);

}  // namespace korvan
