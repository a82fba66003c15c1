#include "core/team/controleur_equipe.h"

#include <cstdio>
#include <set>
#include <utility>
#include <vector>

#include "core/accounts/equipe.h"
#include "core/modules/module.h"
#include "core/store/base_donnees.h"
#include "core/store/regles_ecriture.h"
#include "core/sync/conflits_sync.h"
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
              {"en_attente", enAttente}, {"pousse", pousse}, {"echec", echec}, {"duree_us", dureeUs},
              {"tirage_us", tirageUs}, {"ecriture_us", ecritureUs}, {"poussee_us", pousseeUs}};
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
    // Budget épuisé avec un arriéré : le cycle suivant part aussitôt (les écritures du poste
    // passent toujours devant). Après un échec de stockage, la période normale.
    bool reprendre = false;
    if (serveur_.actif()) {
      const BilanCycle b = executerCycle();
      reprendre = b.echec.empty() && b.enAttente > 0;
    }
    l.lock();
    if (reprendre) declenche_ = true;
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
  if (issue.err().code == CodeErreur::Conflit) {
    noter("changement fait sur une version dépassée : conflit mis en attente");
    ++bilan.conflits;
    return;
  }
  noter("changement refusé par le magasin : " + issue.message());
  ++bilan.ignorees;
}

// Comptes et invitations rendus par le serveur : petits, écrits avant les fiches pour ne
// jamais attendre derrière un arriéré. Faux : échec de stockage.
bool ControleurEquipe::ecrireComptesEtInvitations(BilanCycle& bilan) {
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

// Écrit ce qui attend, dans l'ordre, par transactions groupées, jusqu'au budget du cycle (au
// moins une transaction). Chaque changement n'est retiré qu'une fois validé. Faux : un échec de
// stockage a arrêté l'écriture, le reste attend le cycle suivant.
bool ControleurEquipe::ecrireEnAttente(BilanCycle& bilan) {
  if (!ecrireComptesEtInvitations(bilan)) return false;
  const auto echeance = std::chrono::steady_clock::now() + options_.budgetEcriture;
  bool premiere = true;
  OptionsEcritureGroupee og;
  og.parTransaction = options_.changementsParTransaction;
  og.continuer = [&] { return std::chrono::steady_clock::now() < echeance; };
  og.surConflit = [](OperationsTransaction& ops, const ChangementFiche& c, const Json& stockee) {
    return ajouterConflits(ops, {ConflitSync{c.table, texteNonVide(c.fiche, "id"), stockee, c.fiche,
                                             std::string(kSourceEquipe)}});
  };
  while (!attente_.empty()) {
    if (!premiere && !og.continuer()) break;
    premiere = false;
    // Ceux que le magasin ne peut pas écrire d'emblée partent avec une ligne technique.
    while (!attente_.empty()) {
      auto refus = refusChangement(attente_.front());
      if (!refus) break;
      noter("changement ignoré (" + *refus + ")");
      ++bilan.ignorees;
      attente_.pop_front();
    }
    // Les suivants, jusqu'au premier mal formé, en un groupe.
    std::vector<ChangementFiche> groupe;
    for (const Json& c : attente_) {
      if (groupe.size() >= kMaxFichesParLot || refusChangement(c)) break;
      ChangementFiche f;
      f.table = c.at("table").get<std::string>();
      f.auteur = auteurDe(c);
      if (c.at("type") == "upsert") {
        f.fiche = c.at("record");
        // Le miroir a écrit la fiche à la version qu'il connaissait + 1 : c'est sur celle-là que
        // le collaborateur a travaillé. Le poste a pu la dépasser avant que le miroir le sache.
        if (const auto v = f.fiche.find("version_enregistrement"); v != f.fiche.end())
          if (const auto lue = versionDepuisJson(*v); lue && *lue > 0) f.versionBase = *lue - 1;
      } else {
        f.suppression = true;
        f.id = c.at("id").get<std::string>();
      }
      groupe.push_back(std::move(f));
    }
    if (groupe.empty()) continue;
    const BilanEcritureGroupee ecrit = base_.ecrireChangements(groupe, og);
    for (const auto& issue : ecrit.issues) {
      compter(bilan, issue);
      attente_.pop_front();
    }
    if (ecrit.echec) return interrompre(bilan, "écriture", ecrit.echec->message);
    if (ecrit.issues.size() < groupe.size()) break;  // budget épuisé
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
  using HorlogeCycle = std::chrono::steady_clock;
  const auto us = [](HorlogeCycle::duration d) { return std::chrono::duration_cast<std::chrono::microseconds>(d).count(); };
  auto t0 = HorlogeCycle::now();
  if (attente_.size() < kMaxChangementsEnAttente) recevoir(serveur_.tirerMutations());
  auto t1 = HorlogeCycle::now();
  bilan.tirageUs = us(t1 - t0);
  const bool complet = ecrireEnAttente(bilan);
  t0 = HorlogeCycle::now();
  bilan.ecritureUs = us(t0 - t1);
  struct Duree {
    BilanCycle& b;
    HorlogeCycle::time_point depuis;
    decltype(us)& en_us;
    ~Duree() { b.pousseeUs = en_us(HorlogeCycle::now() - depuis); }
  } duree{bilan, t0, us};
  nbEnAttente_.store(attente_.size());
  bilan.enAttente = attente_.size();
  if (bilan.ecrites > 0 || bilan.comptes > 0) changements_.fetch_add(bilan.ecrites + bilan.comptes);
  if (!complet) return bilan;
  // Rien d'écrit depuis la dernière poussée (ni fiche reportée) : le cycle s'arrête là, en
  // temps constant.
  if (numeroPousse_ && *numeroPousse_ == base_.revision() && reportees_.empty()) return bilan;
  auto poussee = pousserSousVerrou(false);
  if (!poussee) {
    bilan.echec = "poussée : " + poussee.message();
    noter("changements non poussés : " + poussee.message());
    return bilan;
  }
  bilan.pousse = poussee.valeur().value("ok", false) && !poussee.valeur().value("inchange", false);
  return bilan;
}

Resultat<Json> ControleurEquipe::pousserSousVerrou(bool entier) {
  if (comptesEnAttente_ || invitationsEnAttente_) return Json{{"ok", false}, {"revision", 0}};
  // L'instantané entier remplacerait dans le miroir les changements tirés pas encore écrits.
  const bool arriere = !attente_.empty();
  if (entier && arriere) return Json{{"ok", false}, {"revision", 0}};
  // Le numéro est pris avant toute lecture : une écriture validée pendant la construction a
  // un numéro plus grand et repartira à la poussée suivante.
  ChangementsMagasin changements;
  if (numeroPousse_ && !entier) changements = base_.changementsDepuis(*numeroPousse_);
  else changements = ChangementsMagasin{base_.revision(), true, {}};
  if (!changements.incomplet) {
    // Une fiche qu'un changement tiré touche encore garde dans le miroir la version du
    // collaborateur : la base n'a pas encore la dernière. Elle partira une fois écrite.
    std::set<std::pair<std::string, std::string>> touchees;
    for (const Json& c : attente_) {
      const std::string table = texteNonVide(c, "table");
      std::string id = texteNonVide(c, "id");
      if (const auto r = c.find("record"); r != c.end() && r->is_object()) id = texteNonVide(*r, "id");
      touchees.emplace(table, std::move(id));
    }
    std::vector<CleChangee> cles;
    std::vector<CleChangee> reportees;
    std::set<std::pair<std::string, std::string>> vues;
    for (auto* liste : {&reportees_, &changements.cles})
      for (const CleChangee& c : *liste) {
        if (!vues.emplace(c.table, c.cle).second) continue;
        if (!c.cle.empty() && touchees.contains({c.table, c.cle})) reportees.push_back(c);
        else cles.push_back(c);
      }
    auto delta = construireDelta(base_, cles);
    if (!delta) return delta.err();
    if (delta.valeur() && delta.valeur()->empty()) {
      numeroPousse_ = changements.numero;
      reportees_ = std::move(reportees);
      return Json{{"ok", true}, {"inchange", true}};
    }
    if (delta.valeur()) {
      auto r = serveur_.majDelta(*delta.valeur());
      if (r) {
        numeroPousse_ = changements.numero;
        reportees_ = std::move(reportees);
      }
      return r;
    }
    // Une table changée en entier (restauration) : l'instantané, une fois l'arriéré écrit.
    if (arriere) return Json{{"ok", false}, {"revision", 0}};
  } else if (arriere) {
    return Json{{"ok", false}, {"revision", 0}};
  }
  auto instantane = construireSnapshot(base_, options_.identite);
  if (!instantane) return instantane.err();
  auto r = serveur_.majSnapshot(instantane.valeur());
  if (r) {
    numeroPousse_ = changements.numero;
    reportees_.clear();
  }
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
