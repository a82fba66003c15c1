// Lecture d'une requête HTTP/1.1 : une requête par connexion, tête terminée par CR LF CR LF,
// corps borné par Content-Length (plafonné). Une tête mal formée ou incomplète ne donne
// aucune requête : l'appelant ferme alors la connexion sans répondre.
// LecteurRequete assemble la requête au fil des octets reçus, sans rien attendre lui-même :
// le fil d'écoute du serveur en tient un par connexion en cours de lecture. lireRequete le
// nourrit depuis une source bloquante. Fonctions sans état partagé ; un lecteur appartient à
// un seul fil.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/plateforme/reseau.h"

namespace korvan {

// Limites d'une connexion. Les valeurs par défaut sont celles du service ; les tests
// raccourcissent les délais pour ne pas attendre cinq secondes.
struct LimitesHttp {
  // Silence plus long que ce délai pendant la lecture de la requête : fermeture sans réponse.
  std::chrono::milliseconds delaiLecture{5000};
  std::chrono::milliseconds delaiEcriture{5000};
  // Requête entière (tête et corps) à recevoir dans ce délai compté depuis l'acceptation :
  // un client qui distille ses octets ne renouvelle pas ce délai-là.
  std::chrono::milliseconds delaiRequete{10000};
  std::size_t tailleLecture = 4096;      // octets par lecture
  std::size_t teteMax = 65535;           // au-delà sans fin de tête : fermeture sans réponse
  std::size_t corpsMax = 4194304;        // plafond de Content-Length (4 Mio)
};

struct RequeteHttp {
  std::string methode;        // comparée telle quelle (sensible à la casse)
  std::string cible;          // cible brute de la ligne de requête
  std::string chemin;         // partie avant « ? », décodée (decoderPourcent)
  std::string chaineRequete;  // partie après le premier « ? », brute ; vide sans « ? »
  // Tous les en-têtes dans l'ordre reçu : nom rogné en minuscules ASCII, valeur rognée.
  std::vector<std::pair<std::string, std::string>> entetes;
  std::string jeton;                 // jeton « Bearer » ; vide quand aucun
  std::size_t longueurContenu = 0;   // Content-Length lu et plafonné ; 0 sans en-tête
  std::string corps;                 // au plus longueurContenu octets
  // Adresse IP du pair (texte, sans port), posée par le serveur ; vide hors serveur.
  std::string adresseClient;

  // Valeur du premier en-tête de ce nom (en minuscules), ou nullptr.
  const std::string* entete(std::string_view nom) const;
  // Toutes les valeurs de ce nom, dans l'ordre reçu.
  std::vector<std::string_view> valeursEntete(std::string_view nom) const;
};

// Jeton porteur d'une valeur d'Authorization déjà rognée : plus de 6 caractères commençant
// par « Bearer » suivi d'une espace (initiale dans l'une ou l'autre casse, le reste exact) ;
// le reste rogné. Toute autre forme : rien.
std::optional<std::string> jetonBearer(std::string_view valeur);

// Content-Length : décimal non signé, un « + » admis ; tout autre texte vaut 0 ; plafonné.
std::size_t longueurContenu(std::string_view valeur, std::size_t plafond);

// Analyse une tête complète (octets jusqu'à CR LF CR LF inclus). Rien si la ligne de
// requête n'a pas de méthode ou pas de cible. Le corps n'est pas rempli.
std::optional<RequeteHttp> analyserTete(std::string_view tete, const LimitesHttp& limites);

// Assemblage incrémental d'une requête. Mémoire : la tête tient au plus teteMax octets plus
// une lecture ; le corps est réservé à mesure qu'il arrive, jamais d'après la longueur
// annoncée (un client qui annonce 4 Mio sans les envoyer ne coûte que ce qu'il envoie).
class LecteurRequete {
 public:
  enum class Etat { EnCours, Complete, Rejetee };

  explicit LecteurRequete(const LimitesHttp& limites);

  // Octets reçus, dans l'ordre. Au-delà de la longueur annoncée ils sont ignorés. Le contrôle
  // de la taille de tête se fait par appel, comme par lecture : plus de teteMax octets sans
  // fin de tête → Rejetee. Sans effet une fois la requête complète ou rejetée.
  Etat ajouter(std::string_view octets);
  // Le pair a fermé (ou la lecture a échoué) : tête incomplète → Rejetee ; corps plus court
  // que Content-Length → Complete, corps gardé tel quel.
  Etat finDeFlux();
  Etat etat() const noexcept { return etat_; }
  // Taille de la prochaine lecture : une lecture entière pendant la tête, jamais au-delà du
  // corps annoncé ensuite (0 quand rien n'est plus attendu).
  std::size_t aLire() const noexcept;
  // Octets gardés en mémoire (tête en cours ou corps reçu).
  std::size_t octetsRetenus() const noexcept { return tete_.size() + (requete_ ? requete_->corps.size() : 0); }
  // La requête complète ; le lecteur est vide ensuite. Précondition : etat() == Complete.
  RequeteHttp prendre();

 private:
  void ajouterAuCorps(std::string_view octets);

  LimitesHttp limites_;
  Etat etat_ = Etat::EnCours;
  std::string tete_;                    // octets reçus tant que la tête n'est pas finie
  std::optional<RequeteHttp> requete_;  // présente dès la tête analysée
};

// Source d'octets : renvoie le nombre d'octets lus (> 0), 0 quand le pair a fermé, < 0 sur
// une erreur ou un délai dépassé.
using SourceOctets = std::function<long(char* tampon, std::size_t taille)>;

// Lit une requête complète depuis la source. Rien quand la connexion doit être fermée
// sans réponse (fermeture, erreur ou délai avant la fin de la tête, tête trop longue,
// ligne de requête incomplète). Un corps plus court que Content-Length est gardé tel quel.
std::optional<RequeteHttp> lireRequete(const SourceOctets& source, const LimitesHttp& limites);

// Même lecture sur un descripteur de socket bloquant (délais déjà posés par l'appelant).
std::optional<RequeteHttp> lireRequete(Prise fd, const LimitesHttp& limites);

}  // namespace korvan
