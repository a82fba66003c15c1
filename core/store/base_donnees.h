// Base de données locale du poste maître : un seul fichier SQLite
// « korvan_com_korvan_tavelor.sqlite3 » dans le dossier de données. Elle porte les tables du
// magasin (comptes, parametres, journal, meta, formation et une table par module), les
// écritures versionnées et idempotentes des fiches, les tombstones, le journal d'audit chaîné
// et les fiches d'exemple.
//
// Chaque écriture de fiche ou suppression s'exécute dans UNE transaction avec son entrée de
// journal et le changement de tombstones : tout ou rien. Les fautes de stockage arrivent à
// l'appelant comme Resultat portant un message français ; le fichier n'est jamais réparé ni
// écrasé en silence.
//
// Fils : toutes les méthodes peuvent être appelées depuis plusieurs fils. Les écritures passent
// par une seule connexion, sous un mutex. Les lectures (listes, compteurs, accès simple,
// tombstones, journal) empruntent l'une de quelques connexions en lecture seule et ne prennent
// jamais ce mutex : grâce au WAL, elles voient le dernier état validé sans attendre une
// transaction en cours, une vérification de tout le journal ou un fsync lent. Une lecture
// faite après le retour d'une écriture la voit. Un verrou exclusif sur un fichier voisin
// refuse une seconde instance du programme sur le même dossier.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/commun/horloge.h"
#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "core/store/changements.h"
#include "core/store/ecriture_groupee.h"
#include "core/store/journal.h"
#include "core/store/regles_ecriture.h"
#include "core/store/restauration_en_attente.h"

namespace korvan {

inline constexpr std::string_view kNomFichierBase = "korvan_com_korvan_tavelor.sqlite3";
inline constexpr int kVersionSchema = 1;
inline constexpr std::size_t kMaxTombstones = kTombstonesMax;
inline constexpr std::size_t kNbEntreesJournalRecentes = 80;
// Fiches écrites au plus par enregistrerFiches : le mutex d'écriture reste tenu pendant tout
// le lot, il ne doit pas retenir les autres écritures plus de quelques dizaines de ms.
inline constexpr std::size_t kMaxFichesParLot = 1000;
// Accueil : horizon des livraisons à venir (jours, aujourd'hui compris), lignes de livraison
// rendues par liste, mois du graphique.
inline constexpr std::int64_t kHorizonLivraisonJours = 7;
inline constexpr std::size_t kLignesLivraisonMax = 3;
inline constexpr std::int64_t kNbMoisGraphique = 12;

// Champs lus au plus par lireChampsModule.
inline constexpr std::size_t kMaxChampsLus = 16;

// Tables hors modules.
inline constexpr std::string_view kTableComptes = "comptes";
inline constexpr std::string_view kTableParametres = "parametres";
inline constexpr std::string_view kTableJournal = "journal";
inline constexpr std::string_view kTableMeta = "meta";
inline constexpr std::string_view kTableFormation = "formation";

// Clés de `meta` et de `parametres`.
inline constexpr std::string_view kCleTombstones = "tombstones_sync";
inline constexpr std::string_view kCleInvitations = "invitations_equipe";
inline constexpr std::string_view kCleStructure = "structure";

// Bilan du remplacement des tables de modules (restauration d'une sauvegarde).
struct BilanRestauration {
  std::size_t tablesRestaurees = 0;
  std::size_t lignesRestaurees = 0;  // fiches stockées (un id répété n'en fait qu'une)
  std::size_t horsVersion = 0;       // fiches écartées : version hors de 1..2^53 − 1
  Json structure;  // la structure enregistrée, ou null
  Json versJson() const;  // {tablesRestaurees, lignesRestaurees, structure}
};

class OperationsTransaction;

// Ce qu'une restauration écrit, lu fiche par fiche au moment de l'écrire : une sauvegarde de
// 200 000 fiches n'est jamais tenue en objets tout entière. Appelée sous le verrou d'écriture,
// dans la transaction : chaque appel doit rester borné (une fiche).
class SourceRestauration {
 public:
  virtual ~SourceRestauration() = default;
  // Tables de modules à remplacer, dans l'ordre des modules.
  virtual std::vector<std::string> tables() const = 0;
  virtual std::size_t nombre(std::string_view table) const = 0;
  // La fiche `i` de `table` (dans `tampon` ou ailleurs) ; nullptr quand elle est illisible.
  virtual const Json* fiche(std::string_view table, std::size_t i, Json& tampon) const = 0;
  // Les paramètres de l'organisation à poser, ou null.
  virtual Json structure() const = 0;
  // Fiches à version hors limites déjà écartées par la lecture (comptées au bilan).
  virtual std::size_t horsVersionEcartees() const { return 0; }
};

// Ce que contient un fichier de base vérifié (une copie de sécurité déchiffrée).
struct InspectionBase {
  bool integre = false;                                  // PRAGMA integrity_check = "ok"
  std::string anomalie;                                  // première ligne du contrôle sinon
  int versionSchema = 0;
  VerificationJournal journal;                           // la chaîne du journal vérifiée
  std::vector<std::pair<std::string, std::int64_t>> lignes;  // lignes par table du schéma
  std::string nomOrganisme;                              // de la structure stockée, "" sinon
  std::string dernierJournal;                            // horodatage de la dernière entrée
  std::int64_t comptes = 0;
  // Fiches hors formation de chaque module : {nom du module, nombre}, dans l'ordre des modules.
  std::vector<std::pair<std::string, std::int64_t>> fichesParModule;
  // Objets que le schéma ne connaît pas (table, vue, déclencheur) : une base venue d'ailleurs
  // qui en porte n'est jamais restaurée (un déclencheur s'exécuterait à nos écritures).
  std::vector<std::string> objetsEtrangers;
};

// Ouvre `fichier` en lecture seule (jamais écrit) et l'inspecte. Erreur : le fichier n'est pas
// une base SQLite lisible.
Resultat<InspectionBase> inspecterFichierBase(const std::filesystem::path& fichier);

class BaseDonnees {
 public:
  struct Etat;  // détail d'implémentation (core/store/detail/etat_base.h)

  // Ouvre (et crée au premier usage) la base dans `dossier`, créé au besoin. Échec : un seul
  // message français qui dit ce qui s'est passé et où se trouve le fichier (dossier non
  // inscriptible, fichier qui n'est pas une base SQLite ou endommagé, base d'une autre
  // version, base déjà ouverte par une autre instance). L'horloge doit survivre à la base.
  static Resultat<std::unique_ptr<BaseDonnees>> ouvrir(const std::filesystem::path& dossier, Horloge& horloge);

  ~BaseDonnees();
  BaseDonnees(const BaseDonnees&) = delete;
  BaseDonnees& operator=(const BaseDonnees&) = delete;

  const std::filesystem::path& chemin() const;

  // --- Fiches des modules (versionnées, journalisées) -------------------------------------

  // Écrit une fiche (upsert) : idempotent par `op_uuid`, version +1, `cree_le` conservé,
  // tombstone retiré et entrée "CREATION"/"MODIFICATION" hors formation. Renvoie la fiche
  // enregistrée (ou la fiche déjà stockée quand l'opération a déjà été appliquée).
  // `versionBase` : la version sur laquelle l'auteur a fait sa modification ; plus ancienne que
  // la version stockée, rien n'est écrit et l'erreur porte le code Conflit (deciderUpsert).
  Resultat<Json> enregistrerFiche(std::string_view table, const Json& partielle, std::string_view auteur,
                                  bool formation = false, std::optional<std::uint64_t> versionBase = std::nullopt);

  // Écrit un lot de fiches (tableau de partielles, au plus kMaxFichesParLot) dans UNE
  // transaction : chacune exactement comme par enregistrerFiche, dans l'ordre (version,
  // entrée de journal chaînée, op_uuid ; un op_uuid déjà appliqué, même plus haut dans le lot,
  // reste sans effet). Une fiche refusée (objet attendu, version épuisée…) est laissée de côté
  // avec son erreur, les autres sont écrites. Un échec de stockage, une table inconnue ou un
  // lot invalide ou trop grand : erreur de l'ensemble, rien n'est écrit. Une issue par entrée,
  // dans l'ordre.
  Resultat<std::vector<Resultat<Json>>> enregistrerFiches(std::string_view table, const Json& fiches,
                                                          std::string_view auteur, bool formation = false);

  // Supprime des fiches : un tombstone par id (donné ou non stocké), une entrée
  // "SUPPRESSION_GROUPEE". Renvoie le nombre d'ids donnés.
  Resultat<std::size_t> supprimerFiches(std::string_view table, const std::vector<std::string>& ids,
                                        std::string_view auteur);

  // Écrit une suite de changements de fiches mêlant tables et auteurs (ecriture_groupee.h) :
  // transactions d'au plus `parTransaction` changements, chacune finie plus tôt quand une autre
  // écriture attend. Table inconnue ou fiche refusée : l'issue du changement, les autres
  // continuent.
  BilanEcritureGroupee ecrireChangements(const std::vector<ChangementFiche>& changements,
                                         const OptionsEcritureGroupee& options = {});

  // --- Tombstones ----------------------------------------------------------------------------

  Resultat<Json> lireTombstones();
  // Fusionne une liste reçue (une clé existante garde sa place) ; renvoie la liste stockée.
  Resultat<Json> fusionnerTombstones(const Json& entrants);
  // Supprime les fiches visées par des tombstones reçus puis les fusionne ; entrée
  // "SYNC_TOMBSTONES" si au moins une fiche a été supprimée. Renvoie ce nombre.
  Resultat<std::size_t> appliquerTombstones(const Json& recus, std::string_view auteur);

  // Remplace les tables de modules présentes comme listes dans `document` et, s'il y a un objet
  // `structure`, le paramètre "structure" ; entrée "RESTAURATION_SAUVEGARDE".
  Resultat<BilanRestauration> remplacerTablesModules(const Json& document, std::string_view auteur);
  // Même remplacement, dans une transaction, depuis une source lue fiche par fiche. Une fiche
  // sans `id` texte, trop grande ou illisible annule tout.
  Resultat<BilanRestauration> remplacerTablesModules(const SourceRestauration& source, std::string_view auteur);

  // --- Accès simple ----------------------------------------------------------------------------
  // Lecture : toute table sauf `journal` (lu seulement par les méthodes du journal).
  // Écriture : `comptes`, `parametres`, `meta`, `formation` ; les fiches des modules passent
  // par enregistrerFiche / supprimerFiches, le journal par ajouterEntreeJournal.

  Resultat<Json> lireTout(std::string_view table);  // liste, dans l'ordre d'insertion
  Resultat<std::optional<Json>> lireUn(std::string_view table, std::string_view cle);
  Resultat<void> poser(std::string_view table, const Json& enregistrement);
  Resultat<void> poserPlusieurs(std::string_view table, const Json& enregistrements);
  Resultat<void> vider(std::string_view table);

  // `valeur` d'une entrée de `meta` qui doit être une liste ("tombstones_sync",
  // "invitations_equipe") : absente, illisible ou autre chose qu'une liste, elle compte pour
  // une liste vide.
  Resultat<Json> lireListeMeta(std::string_view cle);

  // Une fiche est « de formation » quand son `est_formation` vaut exactement le booléen JSON
  // true ; toute autre valeur (absente, null, 1, "true"…) en fait une fiche réelle. Règle
  // unique des compteurs et de la liste.

  // Compteurs de l'accueil : pour chaque module, les fiches qui ne sont pas de formation.
  // {"module1": n, …, "module5": n, "total": n}.
  Resultat<Json> compteursAccueil();

  // L'argent de l'atelier au jour `aujourdhui` (jours depuis le 01/01/1970, le jour local du
  // poste, donné par l'appelant), sur les fiches hors formation, lu dans les index couvrants
  // de l'accueil (detail/index_accueil.h) sans analyser les fiches :
  //   resteARecouvrer : somme des reste_a_payer positifs ; clientsDebiteurs : les noms de
  //   client distincts (tels qu'écrits) de ces commandes, que l'interface replie pour les compter ;
  //   caisseMois, soldeCaisse : entrées − sorties du mois de `aujourdhui` et de toujours ;
  //   livraisonsEnRetard, livraisonsAVenir : {nombre, lignes} des commandes non livrées dont la
  //   livraison est passée, ou dans les kHorizonLivraisonJours jours, aujourd'hui compris ;
  //   lignes : les kLignesLivraisonMax premières {id, numero, client, date, ecart}, par écart
  //   puis numéro ;
  //   stockBas : lignes au seuil d'alerte ou dessous ;
  //   mois : les kNbMoisGraphique derniers mois {mois (année × 12 + mois − 1), recettes, depenses}.
  // Mêmes règles que l'interface (argent-atelier.ts), tenues égales par modules/vecteurs-accueil.json.
  // Tenue à jour fiche par fiche : après une écriture validée, seules les fiches écrites se
  // relisent (une table vidée, réécrite en masse ou changée de plus de quelques milliers de
  // fiches se relit par son index) ; rien n'est relu tant qu'aucune écriture n'est validée.
  Resultat<Json> argentAtelier(std::int64_t aujourdhui);

  // Créances clients : les commandes hors formation de reste_a_payer > 0, la plus ancienne
  // d'abord (jour de livraison, sinon de commande ; sans date lisible en dernier ; puis numéro
  // et id, octets), {total (toutes), nombre (toutes), lignes : celles de rang [debut,
  // debut + nombre[ {id, numero, client, reste, jourReference (ou null), depuisLivraison}}.
  // Mêmes apports que argentAtelier : total == resteARecouvrer.
  Resultat<Json> creancesClients(std::size_t debut, std::size_t nombre);

  // Les deux réponses recalculées depuis les tables, sans rien garder ni rien réutiliser :
  // {argent, creances (toutes les lignes)}. Référence des essais et du banc.
  Resultat<Json> argentAtelierRecalcule(std::int64_t aujourdhui);

  // Fiches d'une table de module pour la liste, en texte JSON (tableau) tel qu'il est stocké :
  // seules les fiches de formation (`formation`) ou seules les autres, `modifie_le`
  // décroissant puis ordre d'insertion. Filtre et tri se font dans SQLite : rien n'est relu
  // en objets, c'est la lecture la plus demandée de l'application.
  Resultat<std::string> lireFichesModule(std::string_view table, bool formation);

  // Les fiches hors formation d'une table de module réduites à `id` et aux `champs` donnés
  // (clés de la définition du module, au plus kMaxChampsLus ; un champ absent vaut null), en
  // texte JSON, dans l'ordre de lireFichesModule : pour les tableaux de bord, sans relire ni
  // transmettre le reste des fiches.
  Resultat<std::string> lireChampsModule(std::string_view table, const std::vector<std::string>& champs);

  // Les mêmes fiches, dans le même ordre, par pages d'au plus `limite` : texte JSON
  // {"fiches": [...], "suite": texte ou null}. `apres` vide : la première page ; sinon la
  // `suite` rendue par la page précédente (refusée si elle n'en a pas la forme). Chaque page
  // part de l'index de l'ordre de la liste : lire 50 000 fiches ne fait jamais une réponse de
  // 35 Mo, et aucune page ne trie la table.
  Resultat<std::string> lirePageFichesModule(std::string_view table, bool formation, std::string_view apres,
                                             std::size_t limite);

  // Aperçu de la liste à l'ouverture, sur les fiches de `formation` (ou les autres) : texte JSON
  // {"total", "exemples" (toutes sont des exemples), "indicateurs" (valeurs des cartes, dans
  // l'ordre du module), "fiches" (les `limite` premières, telles qu'elles sont stockées)}, dans
  // l'ordre de la liste trié par `tri` (vide : ordre de chargement). Seuls les tris numériques
  // (montants, entiers) et par date se font ici ; un autre est refusé (Invalide).
  Resultat<std::string> apercuListeModule(std::string_view table, bool formation, std::string_view tri, bool decroissant,
                                          std::size_t limite);

  // Révision d'une table : un texte qui change au moins à chaque écriture validée dans la table
  // (aujourd'hui à chaque écriture validée de la base, voir revision()) et à chaque ouverture.
  // Une liste lue à une révision est encore juste tant que la révision n'a pas changé.
  Resultat<std::string> revisionTable(std::string_view table);

  // Toutes les fiches d'une table de module en texte JSON (tableau), dans l'ordre d'insertion,
  // chacune telle qu'elle est stockée ; un texte stocké illisible est laissé de côté, comme par
  // lireTout. Pour la sauvegarde : 25 000 fiches sans les relire en objets.
  Resultat<std::string> lireTableModuleTexte(std::string_view table);

  // --- Journal d'audit -------------------------------------------------------------------------

  // Ajoute une entrée dans sa propre transaction.
  Resultat<EntreeJournal> ajouterEntreeJournal(std::string_view utilisateur, std::string_view action,
                                               std::string_view cible, std::string_view details);
  Resultat<VerificationJournal> verifierJournal();
  // La même vérification par étapes d'au plus `limite` entrées : chaque étape reprend où la
  // précédente s'est arrêtée (nullptr : au début), si bien que l'écran montre la progression
  // d'un journal d'un million d'entrées. Le tout reste linéaire : chaque étape part de l'index
  // de la chaîne, après la dernière entrée vue.
  Resultat<EtapeVerificationJournal> verifierJournalParEtape(const RepriseVerificationJournal* depuis,
                                                             std::size_t limite);
  // Les `n` dernières entrées dans l'ordre de la chaîne, la plus récente d'abord.
  Resultat<std::vector<EntreeJournal>> lireJournalRecent(std::size_t n = kNbEntreesJournalRecentes);

  // Relance d'un client sur la commande `idCommande` (fiche réelle qui a un reste à payer) :
  // entrée "RELANCE_CLIENT", cible l'id, détails numéro de commande et reste dû stockés. Freinée
  // (frein_relances.h) : même commande trop tôt, ou trop de relances du même auteur en une
  // minute, erreur TropDeDemandes et rien d'écrit.
  Resultat<EntreeJournal> journaliserRelance(std::string_view idCommande, std::string_view auteur);
  // {id de commande: horodatage ISO de sa dernière relance}.
  Resultat<Json> dernieresRelances();

  // --- Transactions composées -----------------------------------------------------------------

  // Exécute `corps` dans UNE transaction d'écriture : tout ce qu'il fait par `ops` (lectures,
  // écritures, entrées du journal) est validé ensemble s'il rend un succès, et rien n'est écrit
  // s'il rend une erreur, si l'une des opérations a échoué (même ignorée par le corps) ou si la
  // validation échoue. `contexte` préfixe le message d'un échec du moteur (« Création du
  // compte »…). Le mutex d'écriture est tenu pendant tout le corps : il doit être court, sans
  // calcul coûteux (dérivation d'un secret) ni attente ; les lectures des autres fils, elles,
  // continuent. `corps` ne doit pas appeler les méthodes de cette BaseDonnees qui écrivent
  // (interblocage) ni laisser sortir d'exception.
  template <class T>
  Resultat<T> enTransaction(std::string_view contexte, const std::function<Resultat<T>(OperationsTransaction&)>& corps);
  Resultat<void> enTransaction(std::string_view contexte,
                               const std::function<Resultat<void>(OperationsTransaction&)>& corps);

  // --- Écritures validées ------------------------------------------------------------------------

  // Nombre d'écritures validées depuis l'ouverture : chaque transaction validée qui a changé au
  // moins une ligne (fiches, suppressions, comptes, paramètres, journal, restauration…), d'où
  // qu'elle vienne ; une opération sans effet (op_uuid déjà appliqué) ou annulée ne compte pas.
  // Lecture en temps constant, sans verrou : une valeur inchangée entre deux lectures dit que
  // rien n'a été écrit entre-temps.
  std::uint64_t revision() const noexcept;
  // Clés (table, id ; le journal mis à part) écrites par les écritures validées après la
  // révision `numero` (historique borné ; `incomplet` quand il ne remonte pas jusque-là) ; le
  // `numero` rendu est la révision que ces clés atteignent. Une lecture faite après cet appel
  // voit au moins ces écritures-là : de quoi ne relire que ce qui a changé.
  ChangementsMagasin changementsDepuis(std::uint64_t numero) const;

  // Tant qu'il vit, un abonnement reçoit la révision de chaque écriture validée, sur le fil de
  // l'écrivain, le mutex d'écriture rendu (deux écritures de fils différents peuvent arriver
  // dans le désordre : revision() dit l'état). L'observateur doit être bref et ne doit ni écrire
  // dans cette base ni s'abonner ou résilier (interblocage). La résiliation (ou la destruction)
  // attend la fin d'un appel en cours ; l'abonnement ne doit pas survivre à la base.
  class Abonnement {
   public:
    Abonnement() = default;
    ~Abonnement() { resilier(); }
    Abonnement(Abonnement&& autre) noexcept;
    Abonnement& operator=(Abonnement&& autre) noexcept;
    Abonnement(const Abonnement&) = delete;
    Abonnement& operator=(const Abonnement&) = delete;
    void resilier() noexcept;

   private:
    friend class BaseDonnees;
    Abonnement(Etat* etat, std::uint64_t id) : etat_(etat), id_(id) {}
    Etat* etat_ = nullptr;
    std::uint64_t id_ = 0;
  };
  [[nodiscard]] Abonnement observerEcritures(std::function<void(std::uint64_t revision)> observateur);

  // --- Exemples ----------------------------------------------------------------------------------

  // Génère les exemples absents ; renvoie le nombre créé (entrée journal même pour 0).
  Resultat<std::size_t> genererExemples(std::string_view auteur);
  // Efface les fiches dont `est_exemple` vaut exactement true ; sans tombstone.
  Resultat<std::size_t> effacerExemples(std::string_view auteur);

  // --- Copie de l'installation entière ----------------------------------------------------------

  // Écrit un instantané validé de toute la base (chaque table, journal compris) dans
  // `fichier`, qui ne doit pas exister, par VACUUM INTO sur une connexion de lecture : jamais
  // une copie brute du fichier, et les écritures des autres fils continuent.
  Resultat<void> copierVers(const std::filesystem::path& fichier);
  // Écritures faites par ce programme depuis l'ouverture : sert à savoir s'il y a du neuf.
  std::int64_t compteEcritures();
  // Restauration d'une installation appliquée à l'ouverture (restauration_en_attente.h) :
  // l'ancienne base mise de côté ; nullopt sinon.
  const std::optional<RestaurationAppliquee>& restaurationAppliquee() const { return restauration_; }

 private:
  explicit BaseDonnees(std::unique_ptr<Etat> etat);
  // Apports de l'argent de l'atelier rendus exacts au dernier numéro d'écritures (argentMutex tenu).
  Resultat<void> mettreAJourApportsArgent();
  // journaliserRelance sans le frein (relancesMutex tenu).
  Resultat<EntreeJournal> journaliserRelanceSansFrein(std::string_view idCommande, std::string_view auteur);
  std::unique_ptr<Etat> etat_;
  std::optional<RestaurationAppliquee> restauration_;
};

// Opérations offertes au corps d'une transaction composée, toutes sur la connexion d'écriture
// dans la transaction en cours : une lecture voit les écritures déjà faites par le corps. Les
// règles de l'accès simple s'appliquent (tables, clés, fiches de modules par l'écriture
// versionnée seulement). Le premier échec est retenu : la transaction sera annulée. N'existe
// que pendant l'appel du corps, sur son fil.
class OperationsTransaction {
 public:
  OperationsTransaction(const OperationsTransaction&) = delete;
  OperationsTransaction& operator=(const OperationsTransaction&) = delete;

  Resultat<std::optional<Json>> lireUn(std::string_view table, std::string_view cle);
  Resultat<Json> lireTout(std::string_view table);
  Resultat<void> poser(std::string_view table, const Json& enregistrement);
  // Entrée chaînée à la dernière entrée, dans cette transaction.
  Resultat<EntreeJournal> ajouterJournal(std::string_view utilisateur, std::string_view action,
                                         std::string_view cible, std::string_view details);
  // Synchronisation entre installations : pose une fiche de module reçue telle quelle (ni
  // version, ni journal, ni tombstone touchés) ; objet avec un `id` texte non vide exigé.
  Resultat<void> poserFicheTelleQuelle(std::string_view table, const Json& fiche);
  // BaseDonnees::appliquerTombstones dans cette transaction (suppressions, fusion, journal).
  Resultat<std::size_t> appliquerTombstones(const Json& recus, std::string_view auteur);
  // Retire le tombstone (table, id) s'il y en a un, comme le fait l'écriture versionnée.
  Resultat<void> oterTombstone(std::string_view table, std::string_view id);
  // L'écriture versionnée de BaseDonnees::enregistrerFiche (journal, tombstone, versionBase),
  // dans cette transaction ; un refus (version périmée, taille…) la fait annuler.
  Resultat<Json> enregistrerFiche(std::string_view table, const Json& partielle, std::string_view auteur,
                                  bool formation, std::optional<std::uint64_t> versionBase);

 private:
  friend class BaseDonnees;
  explicit OperationsTransaction(BaseDonnees::Etat& etat) : etat_(etat) {}
  template <class T>
  Resultat<T> retenir(Resultat<T> r) {
    if (!r && !echec_) echec_ = r.err();
    return r;
  }

  BaseDonnees::Etat& etat_;
  std::optional<Erreur> echec_;  // premier échec d'une opération
};

template <class T>
Resultat<T> BaseDonnees::enTransaction(std::string_view contexte,
                                       const std::function<Resultat<T>(OperationsTransaction&)>& corps) {
  std::optional<T> valeur;
  auto r = enTransaction(contexte, [&](OperationsTransaction& ops) -> Resultat<void> {
    auto v = corps(ops);
    if (!v) return v.err();
    valeur.emplace(std::move(v).valeur());
    return {};
  });
  if (!r) return r.err();
  return std::move(*valeur);
}

}  // namespace korvan
