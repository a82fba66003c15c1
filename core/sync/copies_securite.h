// Copies de sécurité automatiques de l'installation entière : réglage (dossier et phrase),
// copie chiffrée (format_copie.h), vérification de chaque copie relue depuis son dossier,
// rotation (rotation_copies.h), journal, et l'état montré par les paramètres et l'accueil.
//
// La phrase n'est jamais gardée : la clé en est dérivée une fois (PBKDF2-HMAC-SHA-256,
// 600 000 itérations, sel neuf) et écrite, avec le sel et les itérations, dans le fichier
// « copies-securite.cle » du dossier de données (droits 0600) ; elle n'entre jamais dans la
// base, donc jamais dans une copie. Le dossier choisi et le bilan de la dernière copie vivent
// dans `meta` (« copies_securite »).
//
// Une copie : VACUUM INTO d'un instantané dans un temporaire du dossier de données ; écriture
// chiffrée et atomique dans le dossier des copies ; relecture de ce fichier, déchiffrement et
// décompression dans un autre temporaire, ouvert par SQLite : integrity_check, chaîne du
// journal, lignes de chaque table égales à celles de l'instantané ; puis rotation. Le bilan
// est journalisé (« COPIE_VERIFIEE » / « COPIE_ECHOUEE », cible le dossier, détails le
// fichier et les comptes ou la raison).
//
// Fils : une seule copie à la fois (les demandes pendant une copie sont sans effet) ; le fil
// de planification fait la copie due au démarrage (dernière réussite de plus d'un jour) puis
// toutes les 24 h ; etat() se lit de tout fil pendant une copie.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>

#include "core/commun/horloge.h"
#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "core/store/base_donnees.h"
#include "core/sync/format_copie.h"

namespace korvan {

inline constexpr std::string_view kCleCopiesSecurite = "copies_securite";
inline constexpr std::string_view kFichierCleCopies = "copies-securite.cle";
inline constexpr std::int64_t kIntervalleCopiesMs = 24 * 3600 * 1000;
// Au-delà, l'accueil montre la dernière réussite dans la couleur d'alerte.
inline constexpr std::int64_t kAgeAlerteCopiesMs = 2 * 24 * 3600 * 1000;

namespace message {
inline constexpr std::string_view kPhraseCopiesCourte = "La phrase des copies doit contenir au moins 6 caractères.";
inline constexpr std::string_view kCleCopiesRetiree =
    "La clé des copies a été retirée : saisissez de nouveau la phrase des copies dans les paramètres.";
inline constexpr std::string_view kCopiesNonReglees = "Les copies de sécurité automatiques ne sont pas encore réglées.";
inline constexpr std::string_view kCopieEnCours = "Une copie de sécurité est déjà en cours.";
}  // namespace message

// Écrit le fichier de clé (sel, itérations, clé dérivée ; droits 0600) dans `dossierDonnees`,
// atomiquement. Erreur : « Clé des copies non enregistrée : … ».
Resultat<void> ecrireCleCopies(const std::filesystem::path& dossierDonnees, const EnteteCopie& modele,
                               std::span<const std::uint8_t, 32> cle);

struct BilanCopie {
  bool ok = false;
  std::string instant;  // ISO-8601 UTC
  std::string dossier;
  std::string fichier;  // nom du fichier écrit (réussite)
  std::string raison;   // échec : message français
  Json lignes = Json::object();  // table → lignes (réussite)
  std::size_t effacees = 0;      // copies retirées par la rotation
};

class CopiesSecurite {
 public:
  // `dossierDonnees` : celui de la base (le fichier de clé et les temporaires y vont) ;
  // `dossierParDefaut` : proposé tant qu'aucun dossier n'est choisi.
  CopiesSecurite(BaseDonnees& base, std::filesystem::path dossierDonnees, std::filesystem::path dossierParDefaut,
                 const Horloge& horloge);
  ~CopiesSecurite();
  CopiesSecurite(const CopiesSecurite&) = delete;
  CopiesSecurite& operator=(const CopiesSecurite&) = delete;

  // Règle le dossier et la phrase (≥ 6 caractères) : dérive la clé (≈ 0,2 s, hors de tout
  // verrou de la base), l'écrit, enregistre le dossier. Erreur : phrase courte, dossier
  // introuvable ou non inscriptible, fichier de clé non écrit ; rien n'est changé alors.
  Resultat<void> regler(const std::string& dossier, std::string_view phrase);

  // Fait une copie et la vérifie, sur le fil appelant ; `auteur` signe l'entrée du journal.
  // Erreur seulement quand rien n'a été tenté (pas réglé, copie déjà en cours) ; un échec de
  // la copie est un bilan `ok` faux, journalisé.
  Resultat<BilanCopie> copierMaintenant(std::string_view auteur);

  // Une copie est due : réglée, et dernière réussite absente ou plus vieille que 24 h.
  bool copieDue();
  // Des écritures depuis la dernière copie (ou depuis l'ouverture sans copie) ?
  bool changementsDepuisCopie();

  // Fil de planification : toutes les `periodeMs` (réelles), une copie si elle est due.
  void demarrerPlanification(std::string auteur, std::int64_t periodeMs = 60000);
  // Demande une copie au fil de planification, sans attendre.
  void demanderCopie();
  void arreter();

  // {regle, dossier, dossierParDefaut, enCours, progression, etape, derniere, derniereReussie,
  //  alerte, messageAccueil}
  Json etat();

 private:
  Resultat<BilanCopie> faireCopie(std::string_view auteur);
  Json lireReglages();
  void ecrireBilan(const BilanCopie& bilan, std::string_view auteur);
  void avancer(std::string etape, double progression);

  BaseDonnees& base_;
  std::filesystem::path dossierDonnees_;
  std::filesystem::path dossierParDefaut_;
  const Horloge& horloge_;
  std::mutex mutexCopie_;  // une copie à la fois
  std::mutex mutexEtat_;
  std::string etape_;
  std::atomic<double> progression_{0};
  std::atomic<bool> enCours_{false};
  std::atomic<std::int64_t> ecrituresALaCopie_{-1};

  std::mutex mutexFil_;
  std::condition_variable reveil_;
  bool arret_ = false;
  bool demande_ = false;
  std::thread fil_;
};

}  // namespace korvan
