#include "core/team/controleur_equipe.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "core/accounts/equipe.h"
#include "core/modules/module.h"
#include "core/store/base_donnees.h"
#include "core/team/comptes_distants.h"
#include "core/team/delta_equipe.h"

namespace korvan {
namespace {

bool tableDeModule(std::string_view table) {
  for (const ConfigModule& m : modulesAtelier())
    if (m.table == table) return true;
  return false;
}

std::string texteNonVide(const Json& objet, const char* cle) {
  const auto it = objet.find(cle);
  if (it == objet.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

// Un changement que le magasin peut écrire : type connu, table d'un des cinq modules (jamais
// comptes, meta ni formation), identifiant présent. Sinon la raison du refus.
std::optional<std::string> refusChangement(const Json& c) {
  if (!c.is_object()) return "changement qui n'est pas un objet";
  const std::string type = texteNonVide(c, "type");
  const std::string table = texteNonVide(c, "table");
  if (!tableDeModule(table)) return "table hors des modules : « " + table.substr(0, 64) + " »";
  if (type == "upsert") {
    const auto r = c.find("record");
    if (r == c.end() || !r->is_object()) return "fiche absente";
    if (texteNonVide(*r, "id").empty()) return "fiche sans identifiant";
    return std::nullopt;
  }
  if (type == "delete") {
    if (texteNonVide(c, "id").empty()) return "suppression sans identifiant";
    return std::nullopt;
  }
  return "type inconnu";
}

// Contrôleur dont un cycle tourne sur ce fil : ses propres écritures ne redemandent pas de
// cycle (celui-ci pousse l'instantané qui les porte).
thread_local const ControleurEquipe* cycleEnCours = nullptr;

std::string auteurDe(const Json& c) {
  std::string u = texteNonVide(c, "utilisateur");
  if (u.empty()) return std::string(kAuteurCollaborateurWifi);
  return u;
}

}  // namespace

Json BilanCycle::versJson() const {
  return Json{{"ecrites", ecrites}, {"ignorees", ignorees}, {"comptes", comptes},
              {"en_attente", enAttente}, {"pousse", pousse}, {"echec", echec}, {"duree_us", dureeUs}};
}

ControleurEquipe::ControleurEquipe(BaseDonnees& base, ServeurEquipe& serveur, OptionsControleurEquipe options)
    : base_(base), serveur_(serveur), options_(std::move(options)) {
  ecritures_ = base_.observerEcritures([this](std::uint64_t) {
    if (cycleEnCours != this) declencher();
  });
}

ControleurEquipe::~ControleurEquipe() {
  ecritures_.resilier();
  {
    std::lock_guard l(minuteur_);
    fin_ = true;
  }
  reveil_.notify_all();
  if (fil_.joinable()) fil_.join();
}

void ControleurEquipe::noter(const std::string& ligne) const {
  if (options_.journalTechnique) options_.journalTechnique(ligne);
  else std::fprintf(stderr, "Équipe Wi-Fi : %s\n", ligne.c_str());
}

void ControleurEquipe::lancerMinuteur() {
  std::lock_guard l(minuteur_);
  if (fil_.joinable() || fin_) return;
  fil_ = std::thread([this] { boucle(); });
}

void ControleurEquipe::declencher() {
  {
    std::lock_guard l(minuteur_);
    declenche_ = true;
  }
  reveil_.notify_all();
}

void ControleurEquipe::attendreRepos() {
  std::unique_lock l(minuteur_);
  repos_.wait(l, [&] { return fin_ || (!occupe_ && !declenche_); });
}

void ControleurEquipe::boucle() {
  std::unique_lock l(minuteur_);
  while (!fin_) {
    reveil_.wait_for(l, options_.periode, [&] { return fin_ || declenche_; });
    if (fin_) break;
    // Un déclenchement arrivé pendant le cycle qui suit reposera le drapeau : une reprise.
    declenche_ = false;
    occupe_ = true;
    l.unlock();
    if (serveur_.actif()) (void)executerCycle();
    l.lock();
    occupe_ = false;
    repos_.notify_all();
  }
  repos_.notify_all();
}

void ControleurEquipe::recevoir(const Json& tirage) {
  if (!tirage.is_object()) return;
  if (const auto m = tirage.find("mutations"); m != tirage.end() && m->is_array())
    for (const Json& c : *m) attente_.push_back(c);
  // Chaque liste rendue par le serveur est sa liste entière : la plus récente remplace une
  // liste encore en attente.
  if (const auto c = tirage.find("comptes_maj"); c != tirage.end() && c->is_array() && !c->empty())
    comptesEnAttente_ = *c;
  if (const auto i = tirage.find("invitations_maj"); i != tirage.end() && i->is_array()) invitationsEnAttente_ = *i;
}

// Échec de stockage : le cycle s'arrête, ce qui attend reste pour le suivant.
bool ControleurEquipe::interrompre(BilanCycle& bilan, const std::string& etape, const std::string& message) {
  bilan.echec = etape + " : " + message;
  noter(etape + " interrompue, reprise au cycle suivant : " + message);
  return false;
}

// Une écriture aboutie, ou refusée par le magasin (sautée, une ligne technique).
void ControleurEquipe::compter(BilanCycle& bilan, const Resultat<void>& issue) {
  if (issue) {
    ++bilan.ecrites;
    return;
  }
  noter("changement refusé par le magasin : " + issue.message());
  ++bilan.ignorees;
}

// Écrit ce qui attend, dans l'ordre. Faux : un échec de stockage a arrêté l'écriture, le reste
// attend le cycle suivant.
bool ControleurEquipe::ecrireEnAttente(BilanCycle& bilan) {
  while (!attente_.empty()) {
    const Json& c = attente_.front();
    if (auto refus = refusChangement(c)) {
      noter("changement ignoré (" + *refus + ")");
      ++bilan.ignorees;
      attente_.pop_front();
      continue;
    }
    const std::string table = c.at("table").get<std::string>();
    const std::string auteur = auteurDe(c);
    if (c.at("type") == "upsert") {
      if (!ecrireLot(table, auteur, bilan)) return false;
      continue;
    }
    auto r = base_.supprimerFiches(table, {c.at("id").get<std::string>()}, auteur);
    if (!r && r.err().code == CodeErreur::Interne) return interrompre(bilan, "écriture", r.message());
    compter(bilan, r ? Resultat<void>() : Resultat<void>(r.err()));
    attente_.pop_front();
  }
  if (comptesEnAttente_) {
    auto r = appliquerComptesDistants(base_, *comptesEnAttente_);
    if (!r) return interrompre(bilan, "reprise des comptes", r.message());
    bilan.comptes = r.valeur();
    comptesEnAttente_.reset();
  }
  if (invitationsEnAttente_) {
    auto r = fusionnerInvitationsStockees(base_, *invitationsEnAttente_);
    if (!r) return interrompre(bilan, "reprise des invitations", r.message());
    invitationsEnAttente_.reset();
  }
  return true;
}

// Les créations et modifications consécutives d'une même table et d'un même auteur partent en
// un lot, dans UNE transaction du magasin (chacune avec sa version, son entrée de journal, son
// op_uuid) : un afflux de changements ne coûte pas une validation sur disque par fiche. Faux :
// échec de stockage, rien du lot n'est écrit ni retiré.
bool ControleurEquipe::ecrireLot(const std::string& table, const std::string& auteur, BilanCycle& bilan) {
  Json lot = Json::array();
  for (const Json& s : attente_) {
    if (lot.size() >= kMaxFichesParLot || refusChangement(s) || s.at("type") != "upsert" || s.at("table") != table ||
        auteurDe(s) != auteur)
      break;
    lot.push_back(s.at("record"));
  }
  auto r = base_.enregistrerFiches(table, lot, auteur, false);
  if (!r && r.err().code == CodeErreur::Interne) return interrompre(bilan, "écriture", r.message());
  if (!r) {
    // Refus de tout le lot, imprévu après la vérification : le premier changement seul.
    auto seul = base_.enregistrerFiche(table, lot.at(0), auteur, false);
    if (!seul && seul.err().code == CodeErreur::Interne) return interrompre(bilan, "écriture", seul.message());
    compter(bilan, seul ? Resultat<void>() : Resultat<void>(seul.err()));
    attente_.pop_front();
    return true;
  }
  for (const auto& issue : r.valeur()) {
    compter(bilan, issue ? Resultat<void>() : Resultat<void>(issue.err()));
    attente_.pop_front();
  }
  return true;
}

BilanCycle ControleurEquipe::executerCycle() {
  const auto debut = std::chrono::steady_clock::now();
  BilanCycle bilan;
  {
    std::lock_guard verrou(cycle_);
    struct Marque {
      const ControleurEquipe* precedent;
      ~Marque() { cycleEnCours = precedent; }
    } marque{std::exchange(cycleEnCours, this)};
    bilan = cycleSousVerrou();
  }
  {
    std::lock_guard l(erreur_);
    derniereErreur_ = bilan.echec;
  }
  bilan.dureeUs = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - debut).count();
  if (options_.apresCycle) options_.apresCycle(bilan);
  return bilan;
}

BilanCycle ControleurEquipe::cycleSousVerrou() {
  cycles_.fetch_add(1);
  BilanCycle bilan;
  // Pleine, l'attente ne grossit plus : les changements restent dans la file du serveur.
  if (attente_.size() < kMaxChangementsEnAttente) recevoir(serveur_.tirerMutations());
  const bool complet = ecrireEnAttente(bilan);
  nbEnAttente_.store(attente_.size());
  bilan.enAttente = attente_.size();
  if (bilan.ecrites > 0 || bilan.comptes > 0) changements_.fetch_add(bilan.ecrites + bilan.comptes);
  if (!complet) return bilan;
  // Rien d'écrit depuis la dernière poussée : le cycle s'arrête là, en temps constant.
  if (numeroPousse_ && *numeroPousse_ == base_.revision()) return bilan;
  auto poussee = pousserSousVerrou(false);
  if (!poussee) {
    bilan.echec = "poussée : " + poussee.message();
    noter("changements non poussés : " + poussee.message());
    return bilan;
  }
  bilan.pousse = !poussee.valeur().value("inchange", false);
  return bilan;
}

Resultat<Json> ControleurEquipe::pousserSousVerrou(bool entier) {
  if (!attente_.empty() || comptesEnAttente_ || invitationsEnAttente_) return Json{{"ok", false}, {"revision", 0}};
  // Le numéro est pris avant toute lecture : une écriture validée pendant la construction a
  // un numéro plus grand et repartira à la poussée suivante.
  ChangementsMagasin changements;
  if (numeroPousse_ && !entier) changements = base_.changementsDepuis(*numeroPousse_);
  else changements = ChangementsMagasin{base_.revision(), true, {}};
  if (!changements.incomplet) {
    auto delta = construireDelta(base_, changements.cles);
    if (!delta) return delta.err();
    if (delta.valeur() && delta.valeur()->empty()) {
      numeroPousse_ = changements.numero;
      return Json{{"ok", true}, {"inchange", true}};
    }
    if (delta.valeur()) {
      auto r = serveur_.majDelta(*delta.valeur());
      if (r) numeroPousse_ = changements.numero;
      return r;
    }
  }
  auto instantane = construireSnapshot(base_, options_.identite);
  if (!instantane) return instantane.err();
  auto r = serveur_.majSnapshot(instantane.valeur());
  if (r) numeroPousse_ = changements.numero;
  return r;
}

Resultat<Json> ControleurEquipe::pousser() {
  std::lock_guard verrou(cycle_);
  return pousserSousVerrou(true);
}

Resultat<Json> ControleurEquipe::demarrerServeur(std::uint16_t port) {
  Resultat<Json> rapport = Json();
  {
    std::lock_guard verrou(cycle_);
    const std::uint64_t numero = base_.revision();
    auto instantane = construireSnapshot(base_, options_.identite);
    if (!instantane) return instantane.err();
    rapport = serveur_.demarrer(port, instantane.valeur());
    // Un démarrage sur un serveur qui tournait a aussi appliqué l'instantané.
    if (rapport) numeroPousse_ = numero;
  }
  if (rapport) declencher();
  return rapport;
}

void ControleurEquipe::arreterServeur() {
  std::lock_guard verrou(cycle_);
  serveur_.arreter();
}

void ControleurEquipe::revoquer(std::string_view jeton) { serveur_.revoquerSession(jeton); }

Json ControleurEquipe::etat() {
  Json e = serveur_.etat();
  if (!e.is_object()) e = Json::object();
  e["changements"] = changements_.load();
  e["en_attente"] = nbEnAttente_.load();
  std::lock_guard l(erreur_);
  e["erreur_echange"] = derniereErreur_;
  return e;
}

}  // namespace korvan
