// Contrôleur du réseau local côté poste maître : démarre et arrête le serveur, lui pousse
// l'instantané de la base et, toutes les 2000 ms tant qu'il tourne (et aussitôt après toute
// écriture validée de la base qui ne vient pas de ses propres cycles, quelle que soit la
// commande qui l'a faite), exécute le cycle d'échange : tirer la file des changements des
// collaborateurs, les écrire par le magasin (versions, journal au nom du collaborateur,
// tombstones, op_uuid), reprendre les comptes et les invitations, pousser un instantané neuf.
// Le cycle vit dans le cœur, sur son propre fil : les changements arrivent dans la base même
// quand le poste est verrouillé ou l'interface occupée.
//
// Aucun changement perdu : un changement tiré mais pas encore écrit (disque plein, fichier
// verrouillé, budget d'écriture du cycle épuisé) reste ici et passe en premier au cycle
// suivant ; il n'est retiré qu'après sa validation. Aucun instantané entier n'est poussé tant
// qu'il en reste (il effacerait ces changements du miroir alors que l'appareil a déjà vidé sa
// file) ; une poussée partielle, si : elle laisse de côté les fiches qu'ils touchent.
//
// Sous une équipe chargée : les changements tirés s'écrivent par petites transactions
// groupées (BaseDonnees::ecrireChangements), qui cèdent le mutex d'écriture aux écritures du
// poste, dans un budget de temps par cycle.
//
// Rien ne coûte quand rien ne change : le numéro des écritures validées du magasin dit en
// temps constant si quelque chose a bougé depuis la dernière poussée ; sinon aucune poussée.
// Quand il a bougé, seules les fiches et listes touchées partent (construireDelta) ;
// l'instantané entier seulement au démarrage, après une restauration ou quand l'historique
// des changements ne remonte plus assez loin.
//
// Fils : un seul verrou (cycle_) sérialise la construction des instantanés, les poussées, les
// démarrages et les cycles. Un déclenchement pendant un cycle demande exactement une reprise.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "core/store/base_donnees.h"
#include "core/team/instantane_equipe.h"
#include "core/team/serveur_equipe.h"

namespace korvan {

inline constexpr std::chrono::milliseconds kPeriodeCycleEquipe{2000};
// Temps d'écriture d'un cycle au plus (hors poussée) : sous une équipe chargée, un cycle ne
// dure jamais plus que quelques secondes, et les changements écrits partent sans attendre
// que tout l'arriéré soit écrit.
inline constexpr std::chrono::milliseconds kBudgetEcritureCycle{1000};
// Changements gardés en attente au plus : au-delà, le cycle ne tire plus (ils attendent dans
// la file du serveur) jusqu'à ce que l'écriture reprenne.
inline constexpr std::size_t kMaxChangementsEnAttente = 20000;
// Auteur d'un changement qui ne nomme pas son collaborateur.
inline constexpr std::string_view kAuteurCollaborateurWifi = "collab_wifi";

struct BilanCycle {
  std::size_t ecrites = 0;     // changements de fiches validés
  std::size_t ignorees = 0;    // changements refusés par le magasin ou mal formés
  std::size_t conflits = 0;    // changements faits sur une version dépassée, mis en conflit
  std::size_t comptes = 0;     // comptes repris
  std::size_t enAttente = 0;   // changements encore à écrire après le cycle
  bool pousse = false;         // instantané ou changements poussés
  std::string echec;           // étape en échec (vide : cycle complet)
  std::int64_t dureeUs = 0;    // durée du cycle, attente du verrou comprise
  // Ses trois temps : tirage (verrou du serveur compris), écriture, poussée.
  std::int64_t tirageUs = 0, ecritureUs = 0, pousseeUs = 0;
  Json versJson() const;
};

struct OptionsControleurEquipe {
  IdentiteInstantane identite;
  std::chrono::milliseconds periode = kPeriodeCycleEquipe;
  // Une ligne technique (défaut : sortie d'erreur) ; jamais de secret.
  std::function<void(const std::string&)> journalTechnique;
  // Appelé à la fin de chaque cycle, verrou rendu (banc de charge, mesures).
  std::function<void(const BilanCycle&)> apresCycle;
  // Temps d'écriture d'un cycle : au-delà, aucune transaction de plus ; ce qui reste attend le
  // cycle suivant, et ce qui est écrit part aux téléphones tout de suite. 0 : une transaction.
  std::chrono::milliseconds budgetEcriture = kBudgetEcritureCycle;
  std::size_t changementsParTransaction = kChangementsParTransaction;
};

class ControleurEquipe {
 public:
  // La base et le serveur doivent survivre au contrôleur.
  ControleurEquipe(BaseDonnees& base, ServeurEquipe& serveur, OptionsControleurEquipe options = {});
  ~ControleurEquipe();  // arrête le minuteur
  ControleurEquipe(const ControleurEquipe&) = delete;
  ControleurEquipe& operator=(const ControleurEquipe&) = delete;

  // Lance le fil du minuteur : un cycle à chaque période tant que le serveur tourne, et dès
  // qu'un déclenchement arrive.
  void lancerMinuteur();
  // Demande un cycle au plus tôt ; pendant un cycle, une seule reprise, jamais perdue ni
  // empilée.
  void declencher();

  // Un cycle tout de suite, sur le fil appelant.
  BilanCycle executerCycle();

  // Instantané construit ici puis serveur démarré ; rapport d'état.
  Resultat<Json> demarrerServeur(std::uint16_t port);
  void arreterServeur();
  // Pousse l'instantané entier, sauf s'il reste des changements à écrire ({ok:false}).
  Resultat<Json> pousser();
  void revoquer(std::string_view jeton);
  // Rapport du serveur, plus `changements` (compteur des écritures venues du réseau),
  // `en_attente` et `erreur_echange` (l'échec du dernier cycle, en français ; vide s'il a abouti) :
  // l'écran Équipe montre qu'une poussée ou une écriture échoue.
  Json etat();

  std::uint64_t changements() const noexcept { return changements_.load(); }
  std::uint64_t cyclesExecutes() const noexcept { return cycles_.load(); }
  // Pour les essais : attend que le minuteur soit au repos, sans déclenchement en suspens.
  void attendreRepos();

 private:
  void boucle();
  void noter(const std::string& ligne) const;
  // Sous cycle_.
  void recevoir(const Json& tirage);
  bool ecrireEnAttente(BilanCycle& bilan);
  bool ecrireComptesEtInvitations(BilanCycle& bilan);
  bool interrompre(BilanCycle& bilan, const std::string& etape, const std::string& message);
  void compter(BilanCycle& bilan, const Resultat<void>& issue);
  BilanCycle cycleSousVerrou();
  // Ce qui a changé depuis la dernière poussée (tout quand `entier`) ; {ok, revision}, ou
  // {ok: true, inchange: true} quand rien de ce que le serveur sert n'a changé.
  Resultat<Json> pousserSousVerrou(bool entier);

  BaseDonnees& base_;
  ServeurEquipe& serveur_;
  OptionsControleurEquipe options_;

  std::mutex cycle_;
  std::deque<Json> attente_;           // changements tirés, pas encore écrits
  std::optional<Json> comptesEnAttente_;
  std::optional<Json> invitationsEnAttente_;
  std::atomic<std::size_t> nbEnAttente_{0};
  // Numéro des écritures du magasin que le miroir connaît ; rien : tout est à pousser.
  std::optional<std::uint64_t> numeroPousse_;
  // Fiches changées en base mais gardées hors d'une poussée parce qu'un changement tiré les
  // concernant attendait encore son écriture : elles partent à la poussée suivante.
  std::vector<CleChangee> reportees_;

  std::atomic<std::uint64_t> changements_{0};
  mutable std::mutex erreur_;
  std::string derniereErreur_;  // sous erreur_
  std::atomic<std::uint64_t> cycles_{0};

  std::mutex minuteur_;
  std::condition_variable reveil_;
  std::condition_variable repos_;
  bool fin_ = false;
  bool declenche_ = false;
  bool occupe_ = false;
  std::thread fil_;

  // En dernier : résilié avant tout le reste (un appel en cours touche au minuteur).
  BaseDonnees::Abonnement ecritures_;
};

}  // namespace korvan
