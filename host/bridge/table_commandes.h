// Table de répartition des commandes du pont : nom français → arguments attendus → exécution.
// Un nom inconnu, un argument manquant ou mal typé échoue sans rien exécuter.
// Les commandes sont enregistrées au démarrage, avant tout appel ; ensuite la table n'est
// plus que lue et appeler() est sûr depuis plusieurs fils (chaque commande protège son état).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/commun/json.h"
#include "core/commun/resultat.h"

namespace korvan {

// Lecture des arguments d'une commande par les deux transports (fenêtre et mode « serve ») :
// le texte d'une sauvegarde à restaurer y passe en entier (256 Mio au plus).
inline constexpr LimitesJson kLimitesArgumentsPont{256u * 1024u * 1024u, 64, 10000};

enum class TypeArgument {
  Texte,
  Booleen,
  Entier,          // entier JSON (signé ou non)
  EntierU16,       // entier 0..65535 (numéro de port)
  Nombre,          // entier ou flottant
  Objet,
  Liste,
  ListeDeTextes,
  ListeDObjets,    // liste dont chaque élément est un objet (lot de fiches)
  Quelconque,      // toute valeur JSON présente
};

struct ArgumentAttendu {
  std::string nom;
  TypeArgument type = TypeArgument::Texte;
  bool obligatoire = true;  // facultatif : absent ou null accepté, mais bien typé s'il est là
};

using ExecutionCommande = std::function<Resultat<Json>(const Json& args)>;
// Variante pour les grosses réponses déjà en texte JSON (la liste d'un module) : le texte part
// tel quel vers l'interface, sans passer par des objets.
using ExecutionTexte = std::function<Resultat<std::string>(const Json& args)>;

struct Commande {
  std::string nom;
  std::vector<ArgumentAttendu> arguments;
  ExecutionCommande executer;   // l'une des deux exécutions est posée
  ExecutionTexte executerTexte{};
};

class TableCommandes {
 public:
  // Un seul enregistrement par nom : un second est une faute de programmation, refusée par
  // std::logic_error (« Commande déjà enregistrée : <nom> ») sans toucher à la première. Le
  // programme s'arrête alors au démarrage, jamais avec une commande remplacée en silence.
  void enregistrer(Commande commande);

  bool contient(std::string_view nom) const;
  std::vector<std::string> noms() const;

  // Vérifie les arguments puis exécute. Échecs : Introuvable (« Commande inconnue : <nom> »),
  // Invalide (« Argument manquant : <nom> » / « Argument invalide : <nom> »). Une exception
  // échappée d'une commande (JSON mal lu, mémoire…) devient une erreur Interne au message
  // français, jamais une fin du processus ; son texte technique va sur la sortie d'erreur.
  Resultat<Json> appeler(std::string_view nom, const Json& args) const;
  // Même chose, résultat en texte JSON compact : ce que les transports envoient.
  Resultat<std::string> appelerEnTexte(std::string_view nom, const Json& args) const;

 private:
  Resultat<const Commande*> verifier(std::string_view nom, const Json& args) const;

  std::map<std::string, Commande, std::less<>> commandes_;
};

}  // namespace korvan
