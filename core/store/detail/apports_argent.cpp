/*
 * Keeps in memory what each order, stock item and cash entry contributes to the money figures, and
 * builds the JSON summaries from that alone. The setters replace the contribution stored under an
 * id, or remove it when given an empty value. Unpaid orders are also indexed by pointers into the
 * order map and counted per client, so these three containers must change together. The two JSON
 * builders only read this state; the current day is passed in by the caller.
 */
#include "core/store/detail/apports_argent.h"

#include <algorithm>
#include <vector>

#include "core/modules/jours.h"
#include "core/modules/nombre.h"
#include "core/store/base_donnees.h"

namespace korvan::detail {
namespace {

// The delivery day wins over the order day; the result is empty when neither is known.
std::optional<std::int64_t> jourReference(const ApportCommande& c) {
  return c.jourLivraison ? c.jourLivraison : c.jourCommande;
}

// Borrows pointers into the order map, so a line is valid only while that map is left unchanged.
struct LigneLivraison {
  const std::string* id;
  const ApportCommande* commande;
  std::int64_t ecart;
};

// Ordre des cartes : par écart, puis par numéro et id (octets : l'interface ne trie plus qu'elles).
bool avant(const LigneLivraison& a, const LigneLivraison& b) {
  if (a.ecart != b.ecart) return a.ecart < b.ecart;
  if (a.commande->numero != b.commande->numero) return a.commande->numero < b.commande->numero;
  return *a.id < *b.id;
}

// Garde les kLignesLivraisonMax premières, compte toutes ; rien n'est copié avant la fin.
struct ListeLivraisons {
  std::int64_t nombre = 0;
  std::vector<LigneLivraison> lignes;

  void ajouter(const LigneLivraison& l) {
    ++nombre;
    // Once the list is full, a line that doesn't come before the last one is only counted. If the
    // last gap is 5, a gap of 7 stops here, while a gap of 2 is inserted and pushes the last line
    // out.
    if (lignes.size() == kLignesLivraisonMax && !avant(l, lignes.back())) return;
    lignes.insert(std::upper_bound(lignes.begin(), lignes.end(), l, avant), l);
    if (lignes.size() > kLignesLivraisonMax) lignes.pop_back();
  }

  Json versJson() const {
    Json l = Json::array();
    for (const auto& x : lignes)
      l.push_back({{"id", *x.id},
                   {"numero", x.commande->numero},
                   {"client", x.commande->client},
                   {"date", x.commande->dateLivraison},
                   {"ecart", x.ecart}});
    return {{"nombre", nombre}, {"lignes", std::move(l)}};
  }
};

}  // namespace

// Orders without a reference day come last. The final comparison on id keeps two distinct orders
// from being equivalent, which would make the set drop one. The fields read here must not change
// while the order is in the set.
bool ApportsArgent::AvantCreance::operator()(const NoeudCommande* a, const NoeudCommande* b) const {
  const auto ja = jourReference(a->second), jb = jourReference(b->second);
  if (ja != jb) {
    if (!ja) return false;
    if (!jb) return true;
    return *ja < *jb;
  }
  if (a->second.numero != b->second.numero) return a->second.numero < b->second.numero;
  return a->first < b->first;
}

void ApportsArgent::retirerCommande(std::map<std::string, ApportCommande>::iterator it) {
  if (it->second.reste > 0) {
    // Must come before the erase from commandes_: the comparator reads the node, and the pointer
    // would otherwise dangle.
    creances_.erase(&*it);
    // A client with two unpaid orders goes from 2 to 1 and stays listed; the name leaves at 0.
    const auto d = debiteurs_.find(it->second.client);
    if (d != debiteurs_.end() && --d->second == 0) debiteurs_.erase(d);
  }
  commandes_.erase(it);
}

void ApportsArgent::poserCommande(const std::string& id, std::optional<ApportCommande> apport) {
  // The old contribution goes out first, while its old amount, client and dates can still locate
  // it in the indexes.
  if (const auto it = commandes_.find(id); it != commandes_.end()) retirerCommande(it);
  if (!apport) return;
  const auto it = commandes_.emplace(id, std::move(*apport)).first;
  if (it->second.reste > 0) {
    // Map nodes keep their address when other orders are added or removed, so this pointer holds
    // until this order is erased.
    creances_.insert(&*it);
    ++debiteurs_[it->second.client];
  }
}

void ApportsArgent::viderCommandes() {
  creances_.clear();
  debiteurs_.clear();
  commandes_.clear();
}

void ApportsArgent::poserStock(const std::string& id, std::optional<bool> stockBas) {
  // An empty value (no item) and false (enough stock) both remove the id.
  if (stockBas.value_or(false))
    stockBas_.insert(id);
  else
    stockBas_.erase(id);
}

void ApportsArgent::poserCaisse(const std::string& id, std::optional<ApportCaisse> apport) {
  if (apport)
    caisse_.insert_or_assign(id, *apport);
  else
    caisse_.erase(id);
}

// Summed afresh on each call, so rounding errors don't build up over successive updates.
double ApportsArgent::totalCreances() const {
  double total = 0;
  for (const auto* c : creances_) total += c->second.reste;
  return total;
}

Json ApportsArgent::argent(std::int64_t aujourdhui) const {
  ListeLivraisons retard, aVenir;
  for (const auto& [id, c] : commandes_) {
    if (c.livree || !c.jourLivraison) continue;
    const std::int64_t ecart = *c.jourLivraison - aujourdhui;
    // The horizon limits only future deliveries; late ones are kept however old. With today at
    // 103, a delivery on day 100 gives -3 and is late, while a gap of 0 counts as upcoming.
    if (ecart >= kHorizonLivraisonJours) continue;
    (ecart < 0 ? retard : aVenir).ajouter({&id, &c, ecart});
  }

  const std::int64_t moisCourant = moisDeJour(aujourdhui);
  // The window ends with the current month. With 6 months and current month 100, it starts at 95,
  // and month 97 falls in slot 2.
  const std::int64_t premier = moisCourant - (kNbMoisGraphique - 1);
  std::vector<double> recettes(kNbMoisGraphique, 0.0), depenses(kNbMoisGraphique, 0.0);
  double solde = 0, caisseMois = 0;
  for (const auto& [id, c] : caisse_) {
    solde += c.entree - c.sortie;
    // An undated entry still counts in the balance, but belongs to no month.
    if (!c.jour) continue;
    const std::int64_t m = moisDeJour(*c.jour);
    if (m == moisCourant) caisseMois += c.entree - c.sortie;
    // Also keeps the index within the vectors, since past and future months can both occur.
    if (m >= premier && m <= moisCourant) {
      recettes[static_cast<std::size_t>(m - premier)] += c.entree;
      depenses[static_cast<std::size_t>(m - premier)] += c.sortie;
    }
  }

  Json noms = Json::array();
  for (const auto& [nom, n] : debiteurs_) noms.push_back(nom);  // ordre des octets, comme std::sort
  Json mois = Json::array();
  for (std::int64_t i = 0; i < kNbMoisGraphique; ++i) {
    const auto k = static_cast<std::size_t>(i);
    mois.push_back({{"mois", premier + i},
                    {"recettes", nombreJson(nombreNormalise(recettes[k]))},
                    {"depenses", nombreJson(nombreNormalise(depenses[k]))}});
  }
  return Json{{"resteARecouvrer", nombreJson(nombreNormalise(totalCreances()))},
              {"clientsDebiteurs", std::move(noms)},
              {"caisseMois", nombreJson(nombreNormalise(caisseMois))},
              {"soldeCaisse", nombreJson(nombreNormalise(solde))},
              {"livraisonsEnRetard", retard.versJson()},
              {"livraisonsAVenir", aVenir.versJson()},
              {"stockBas", static_cast<std::int64_t>(stockBas_.size())},
              {"mois", std::move(mois)}};
}

Json ApportsArgent::creances(std::size_t debut, std::size_t nombre) const {
  Json lignes = Json::array();
  auto it = creances_.begin();
  // The start is clamped because advancing past the end is undefined; a start that is too large
  // gives an empty page.
  std::advance(it, static_cast<std::ptrdiff_t>(std::min(debut, creances_.size())));
  for (; it != creances_.end() && lignes.size() < nombre; ++it) {
    const auto& [id, c] = **it;
    const auto jour = jourReference(c);
    lignes.push_back({{"id", id},
                      {"numero", c.numero},
                      {"client", c.client},
                      {"reste", nombreJson(nombreNormalise(c.reste))},
                      {"jourReference", jour ? Json(*jour) : Json()},
                      {"depuisLivraison", c.jourLivraison.has_value()}});
  }
  // Total and count cover all unpaid orders, not just the page: with 5 of them, start 4 and size 3
  // return one line but a count of 5.
  return Json{{"total", nombreJson(nombreNormalise(totalCreances()))},
              {"nombre", static_cast<std::int64_t>(creances_.size())},
              {"lignes", std::move(lignes)}};
}

}  // namespace korvan::detail
