// L'argent de l'atelier pour l'accueil : trois lectures d'index couvrants (commandes, stock,
// caisse), les règles appliquées ici une fois par ligne. La réponse tient en quelques Ko quelle
// que soit la taille des tables.
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/commun/texte.h"
#include "core/modules/alertes_fiches.h"
#include "core/modules/jours.h"
#include "core/modules/nombre.h"
#include "core/store/base_donnees.h"
#include "core/store/detail/etat_base.h"
#include "core/store/detail/index_accueil.h"

namespace korvan {
namespace {

struct LigneLivraison {
  std::string id, numero, client, date;
  std::int64_t ecart = 0;
};

// Ordre des cartes : par écart, puis par numéro (octets : l'interface ne trie plus qu'elles).
bool avant(const LigneLivraison& a, const LigneLivraison& b) {
  return a.ecart != b.ecart ? a.ecart < b.ecart : a.numero < b.numero;
}

// Garde les kLignesLivraisonMax premières, compte toutes.
struct ListeLivraisons {
  std::int64_t nombre = 0;
  std::vector<LigneLivraison> lignes;

  void ajouter(LigneLivraison l) {
    ++nombre;
    if (lignes.size() == kLignesLivraisonMax && !avant(l, lignes.back())) return;
    lignes.insert(std::upper_bound(lignes.begin(), lignes.end(), l, avant), std::move(l));
    if (lignes.size() > kLignesLivraisonMax) lignes.pop_back();
  }

  Json versJson() const {
    Json l = Json::array();
    for (const auto& x : lignes)
      l.push_back({{"id", x.id}, {"numero", x.numero}, {"client", x.client}, {"date", x.date}, {"ecart", x.ecart}});
    return {{"nombre", nombre}, {"lignes", std::move(l)}};
  }
};

double nombreDe(const Json& v) { return v.is_string() ? versNombre(v) : (v.is_number() ? versNombre(v) : 0.0); }

// Reconstitue la valeur stockée d'un seuil depuis son type JSON et sa valeur lue dans l'index :
// assez pour la règle (présence, blancs, valeur numérique).
Json seuilStocke(std::string_view type, const Json& valeur) {
  if (type.empty() || type == "null") return nullptr;
  if (type == "true" || type == "false") return type == "true";
  if (type == "object" || type == "array") return Json::object();
  return valeur;
}

}  // namespace

Resultat<Json> BaseDonnees::argentAtelier(std::int64_t aujourdhui) {
  // Révision lue avant la lecture : une écriture validée pendant le calcul la change, et le
  // calcul suivant est refait.
  const std::uint64_t revisionLue = revision();
  {
    std::lock_guard verrou(etat_->argentMutex);
    if (etat_->argent && etat_->argentRevision == revisionLue && etat_->argentJour == aujourdhui) return *etat_->argent;
  }
  auto calcul = calculerArgentAtelier(aujourdhui);
  if (calcul) {
    std::lock_guard verrou(etat_->argentMutex);
    etat_->argent = calcul.valeur();
    etat_->argentRevision = revisionLue;
    etat_->argentJour = aujourdhui;
  }
  return calcul;
}

Resultat<Json> BaseDonnees::calculerArgentAtelier(std::int64_t aujourdhui) {
  return detail::protegerLecture(*etat_, "Calcul de l'argent de l'atelier", [&](detail::Connexion& cnx) {
    double reste = 0;
    std::unordered_set<std::string> clients;
    ListeLivraisons retard, aVenir;
    {
      auto q = cnx.requete(detail::requeteAccueil(detail::indexCommandesAccueil()));
      while (q.ligne()) {
        const double r = nombreDe(q.valeur(0));
        if (r > 0) {
          reste += r;
          clients.insert(texteStocke(q.valeur(1)));
        }
        if (estLivreeStatut(texteStocke(q.valeur(2)))) continue;
        const std::string_view date = q.texte(3);
        const auto jour = jourDeDate(date);
        if (!jour) continue;
        const std::int64_t ecart = *jour - aujourdhui;
        if (ecart >= kHorizonLivraisonJours) continue;
        LigneLivraison l{std::string(q.texte(5)), texteStocke(q.valeur(4)), texteStocke(q.valeur(1)),
                         std::string(rogner(date)), ecart};
        (ecart < 0 ? retard : aVenir).ajouter(std::move(l));
      }
    }

    std::int64_t stockBas = 0;
    {
      auto q = cnx.requete(detail::requeteAccueil(detail::indexStockAccueil()));
      while (q.ligne()) {
        Json f = {{"stock_actuel", q.valeur(0)}};
        if (!q.estNull(1)) f["seuil_alerte"] = seuilStocke(q.texte(1), q.valeur(2));
        if (estStockBas(f)) ++stockBas;
      }
    }

    const std::int64_t moisCourant = moisDeJour(aujourdhui);
    const std::int64_t premier = moisCourant - (kNbMoisGraphique - 1);
    std::vector<double> recettes(kNbMoisGraphique, 0.0), depenses(kNbMoisGraphique, 0.0);
    double solde = 0, caisseMois = 0;
    {
      auto q = cnx.requete(detail::requeteAccueil(detail::indexCaisseAccueil()));
      while (q.ligne()) {
        const double entree = nombreDe(q.valeur(1));
        const double sortie = nombreDe(q.valeur(2));
        solde += entree - sortie;
        const auto jour = jourDeDate(q.texte(0));
        if (!jour) continue;
        const std::int64_t m = moisDeJour(*jour);
        if (m == moisCourant) caisseMois += entree - sortie;
        if (m >= premier && m <= moisCourant) {
          recettes[static_cast<std::size_t>(m - premier)] += entree;
          depenses[static_cast<std::size_t>(m - premier)] += sortie;
        }
      }
    }

    Json noms = Json::array();
    std::vector<std::string> tries(clients.begin(), clients.end());
    std::sort(tries.begin(), tries.end());
    for (auto& n : tries) noms.push_back(std::move(n));
    Json mois = Json::array();
    for (std::int64_t i = 0; i < kNbMoisGraphique; ++i) {
      const auto k = static_cast<std::size_t>(i);
      mois.push_back({{"mois", premier + i}, {"recettes", nombreJson(nombreNormalise(recettes[k]))},
                      {"depenses", nombreJson(nombreNormalise(depenses[k]))}});
    }
    return Json{{"resteARecouvrer", nombreJson(nombreNormalise(reste))},
                {"clientsDebiteurs", std::move(noms)},
                {"caisseMois", nombreJson(nombreNormalise(caisseMois))},
                {"soldeCaisse", nombreJson(nombreNormalise(solde))},
                {"livraisonsEnRetard", retard.versJson()},
                {"livraisonsAVenir", aVenir.versJson()},
                {"stockBas", stockBas},
                {"mois", std::move(mois)}};
  });
}

}  // namespace korvan
