// Apport de chaque fiche à l'argent de l'atelier (commandes, stock, caisse), gardé en mémoire
// par id et remplacé fiche par fiche quand une écriture validée la change : l'accueil et les
// créances se recalculent alors sans relire les tables. Ce qui dépend du jour (écarts des
// livraisons, mois courant, douze mois) se calcule à la demande sur ces apports ; les sommes
// parcourent toujours les apports dans le même ordre, si bien qu'un état tenu fiche par fiche
// rend exactement ce que rend le même état reconstruit d'un coup. Pas sûr entre fils : le
// magasin le tient sous son verrou de l'argent.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/commun/json.h"

namespace korvan::detail {

struct ApportCommande {
  double reste = 0;          // > 0 : la commande est une créance
  std::string client;        // nom du client tel qu'écrit
  std::string numero;        // numero_commande affiché
  bool livree = false;
  std::string dateLivraison;                // rognée, vide si illisible
  std::optional<std::int64_t> jourLivraison;
  std::optional<std::int64_t> jourCommande;
};

struct ApportCaisse {
  double entree = 0, sortie = 0;
  std::optional<std::int64_t> jour;
};

class ApportsArgent {
 public:
  ApportsArgent() = default;
  ApportsArgent(const ApportsArgent&) = delete;
  ApportsArgent& operator=(const ApportsArgent&) = delete;

  // Remplace l'apport de la fiche `id` ; rien : la fiche n'apporte plus rien (supprimée, de
  // formation).
  void poserCommande(const std::string& id, std::optional<ApportCommande> apport);
  void poserStock(const std::string& id, std::optional<bool> stockBas);
  void poserCaisse(const std::string& id, std::optional<ApportCaisse> apport);
  void viderCommandes();
  void viderStock() { stockBas_.clear(); }
  void viderCaisse() { caisse_.clear(); }

  // Réponse de BaseDonnees::argentAtelier au jour `aujourdhui`.
  Json argent(std::int64_t aujourdhui) const;
  // Réponse de BaseDonnees::creancesClients : {total, nombre, lignes[debut, debut + nombre[}.
  Json creances(std::size_t debut, std::size_t nombre) const;

 private:
  using NoeudCommande = std::map<std::string, ApportCommande>::value_type;
  // Ordre des créances : jour de référence (livraison, sinon commande) croissant, sans date
  // lisible en dernier, puis numéro et id (octets).
  struct AvantCreance {
    bool operator()(const NoeudCommande* a, const NoeudCommande* b) const;
  };

  void retirerCommande(std::map<std::string, ApportCommande>::iterator it);
  double totalCreances() const;

  std::map<std::string, ApportCommande> commandes_;
  std::set<const NoeudCommande*, AvantCreance> creances_;  // commandes de reste > 0
  std::map<std::string, std::int64_t> debiteurs_;           // nom → nombre de créances
  std::set<std::string> stockBas_;                          // ids des lignes au seuil ou dessous
  std::map<std::string, ApportCaisse> caisse_;
};

}  // namespace korvan::detail
