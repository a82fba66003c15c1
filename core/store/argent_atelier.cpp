// L'argent de l'atelier pour l'accueil et les créances : l'apport de chaque fiche (commandes,
// stock, caisse) lu une fois par les index couvrants, puis remplacé fiche par fiche d'après les
// clés que les écritures validées ont notées (suivi des changements). Après une écriture, seules
// les fiches écrites se relisent ; la réponse tient en quelques Ko quelle que soit la taille
// des tables.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/commun/texte.h"
#include "core/modules/alertes_fiches.h"
#include "core/modules/jours.h"
#include "core/modules/nombre.h"
#include "core/store/base_donnees.h"
#include "core/store/detail/apports_argent.h"
#include "core/store/detail/etat_base.h"
#include "core/store/detail/index_accueil.h"

namespace korvan {
namespace {

using detail::ApportCaisse;
using detail::ApportCommande;
using detail::ApportsArgent;
using detail::Connexion;
using detail::IndexAccueil;
using detail::Requete;

// Au-delà de ce nombre de fiches changées dans une table depuis le dernier calcul (import,
// réception d'un gros lot), la table se relit par son index plutôt que fiche par fiche.
constexpr std::size_t kClesRelitesMax = 2000;

double nombreDe(const Json& v) { return v.is_string() ? versNombre(v) : (v.is_number() ? versNombre(v) : 0.0); }

// Reconstitue la valeur stockée d'un seuil depuis son type JSON et sa valeur lue dans l'index :
// assez pour la règle (présence, blancs, valeur numérique).
Json seuilStocke(std::string_view type, const Json& valeur) {
  if (type.empty() || type == "null") return nullptr;
  if (type == "true" || type == "false") return type == "true";
  if (type == "object" || type == "array") return Json::object();
  return valeur;
}

// Lecture des colonnes de l'index (index_accueil.h) à partir de la colonne `o`.
ApportCommande commandeDe(const Requete& q, int o) {
  ApportCommande c;
  c.reste = nombreDe(q.valeur(o));
  c.client = texteStocke(q.valeur(o + 1));
  c.livree = estLivreeStatut(texteStocke(q.valeur(o + 2)));
  const std::string_view livraison = q.texte(o + 3);
  c.jourLivraison = jourDeDate(livraison);
  if (c.jourLivraison) c.dateLivraison = std::string(rogner(livraison));
  c.numero = texteStocke(q.valeur(o + 4));
  c.jourCommande = jourDeDate(q.texte(o + 5));
  return c;
}

bool stockBasDe(const Requete& q, int o) {
  Json f = {{"stock_actuel", q.valeur(o)}};
  if (!q.estNull(o + 1)) f["seuil_alerte"] = seuilStocke(q.texte(o + 1), q.valeur(o + 2));
  return estStockBas(f);
}

ApportCaisse caisseDe(const Requete& q, int o) {
  return {nombreDe(q.valeur(o + 1)), nombreDe(q.valeur(o + 2)), jourDeDate(q.texte(o))};
}

struct TableArgent {
  const IndexAccueil& index;
  void (*vider)(ApportsArgent&);
  // Pose l'apport de la ligne courante (colonnes à partir de `o`, l'id en dernier) ; sans
  // ligne : la fiche n'apporte plus rien.
  void (*poser)(ApportsArgent&, const std::string& id, const Requete* q, int o);
};

const std::vector<TableArgent>& tablesArgent() {
  static const std::vector<TableArgent> t = {
      {detail::indexCommandesAccueil(), [](ApportsArgent& a) { a.viderCommandes(); },
       [](ApportsArgent& a, const std::string& id, const Requete* q, int o) {
         a.poserCommande(id, q ? std::optional(commandeDe(*q, o)) : std::nullopt);
       }},
      {detail::indexStockAccueil(), [](ApportsArgent& a) { a.viderStock(); },
       [](ApportsArgent& a, const std::string& id, const Requete* q, int o) {
         a.poserStock(id, q ? std::optional(stockBasDe(*q, o)) : std::nullopt);
       }},
      {detail::indexCaisseAccueil(), [](ApportsArgent& a) { a.viderCaisse(); },
       [](ApportsArgent& a, const std::string& id, const Requete* q, int o) {
         a.poserCaisse(id, q ? std::optional(caisseDe(*q, o)) : std::nullopt);
       }},
  };
  return t;
}

int colonneId(const TableArgent& t) { return static_cast<int>(t.index.expressions.size()) - 2; }

// La table entière, par son index couvrant : les fiches de formation n'y sont pas lues.
void lireTable(Connexion& cnx, ApportsArgent& a, const TableArgent& t) {
  t.vider(a);
  auto q = cnx.requete(detail::requeteAccueil(t.index));
  while (q.ligne()) t.poser(a, std::string(q.texte(colonneId(t))), &q, 0);
}

// Une fiche par sa clé : supprimée ou devenue de formation, elle n'apporte plus rien.
void relireFiche(Connexion& cnx, ApportsArgent& a, const TableArgent& t, const std::string& id) {
  auto q = cnx.requete(detail::requeteAccueilParCle(t.index));
  q.lier(1, id);
  const bool reelle = q.ligne() && q.valeur(0) == 0;
  t.poser(a, id, reelle ? &q : nullptr, 1);
}

void lireTablesArgent(Connexion& cnx, ApportsArgent& a) {
  for (const auto& t : tablesArgent()) lireTable(cnx, a, t);
}

}  // namespace

Resultat<void> BaseDonnees::mettreAJourApportsArgent() {
  auto& e = *etat_;
  // Numéro lu avant la lecture : une écriture validée pendant celle-ci sera relue au prochain
  // appel (remplacer l'apport d'une fiche déjà à jour ne change rien).
  std::uint64_t numero = e.suivi.numero();
  if (e.apportsPrets && numero == e.apportsNumero) return Resultat<void>();
  std::vector<bool> entiere(tablesArgent().size(), !e.apportsPrets);
  std::vector<std::vector<std::string>> cles(tablesArgent().size());
  if (e.apportsPrets) {
    auto changements = e.suivi.depuis(e.apportsNumero);
    if (changements.incomplet) {
      entiere.assign(entiere.size(), true);
    } else {
      numero = changements.numero;
      for (auto& c : changements.cles) {
        for (std::size_t i = 0; i < tablesArgent().size(); ++i) {
          if (c.table != tablesArgent()[i].index.table) continue;
          // Clé vide : la table a été vidée ou réécrite en masse.
          if (c.cle.empty() || cles[i].size() >= kClesRelitesMax)
            entiere[i] = true;
          else
            cles[i].push_back(std::move(c.cle));
        }
      }
    }
  }
  e.apportsPrets = false;  // jusqu'au bout de la mise à jour : un échec en chemin fait tout relire
  auto maj = detail::protegerLecture(e, "Calcul de l'argent de l'atelier", [&](Connexion& cnx) {
    for (std::size_t i = 0; i < tablesArgent().size(); ++i) {
      if (entiere[i]) {
        lireTable(cnx, e.apports, tablesArgent()[i]);
      } else {
        for (const auto& id : cles[i]) relireFiche(cnx, e.apports, tablesArgent()[i], id);
      }
    }
  });
  if (!maj) return maj;
  e.apportsPrets = true;
  e.apportsNumero = numero;
  return maj;
}

Resultat<Json> BaseDonnees::argentAtelier(std::int64_t aujourdhui) {
  std::lock_guard verrou(etat_->argentMutex);
  auto maj = mettreAJourApportsArgent();
  if (!maj) return maj.err();
  auto& e = *etat_;
  if (!e.argent || e.argentNumero != e.apportsNumero || e.argentJour != aujourdhui) {
    e.argent = e.apports.argent(aujourdhui);
    e.argentNumero = e.apportsNumero;
    e.argentJour = aujourdhui;
  }
  return *e.argent;
}

Resultat<Json> BaseDonnees::creancesClients(std::size_t debut, std::size_t nombre) {
  std::lock_guard verrou(etat_->argentMutex);
  auto maj = mettreAJourApportsArgent();
  if (!maj) return maj.err();
  return etat_->apports.creances(debut, nombre);
}

Resultat<Json> BaseDonnees::argentAtelierRecalcule(std::int64_t aujourdhui) {
  return detail::protegerLecture(*etat_, "Calcul de l'argent de l'atelier", [&](Connexion& cnx) {
    ApportsArgent a;
    lireTablesArgent(cnx, a);
    return Json{{"argent", a.argent(aujourdhui)}, {"creances", a.creances(0, SIZE_MAX)}};
  });
}

}  // namespace korvan
