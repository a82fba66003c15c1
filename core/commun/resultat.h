// Résultat d'une opération : une valeur, ou une erreur portant un code et le message
// français destiné à l'utilisateur. Les exceptions ne franchissent jamais le pont de
// commandes, la couche HTTP ni une frontière de fil : tout échec devient un Resultat.
// Type valeur, sans état partagé : utilisable depuis n'importe quel fil.
#pragma once

#include <string>
#include <utility>
#include <variant>

namespace korvan {

// Les codes restent peu nombreux ; leur statut HTTP est décidé dans statutHttp() seulement.
enum class CodeErreur {
  Invalide,     // argument ou contenu refusé
  NonAutorise,  // authentification absente ou fausse
  Interdit,     // droit insuffisant
  Introuvable,  // ressource ou commande inconnue
  Conflit,      // version périmée
  TropDeDemandes,  // demande refusée par un frein (à refaire plus tard)
  Interne,      // échec du système (disque, base, processus)
};

struct Erreur {
  CodeErreur code = CodeErreur::Interne;
  std::string message;
};

// Seule correspondance entre codes d'erreur et statuts HTTP du projet.
int statutHttp(CodeErreur code) noexcept;

inline Erreur erreur(CodeErreur code, std::string message) {
  return Erreur{code, std::move(message)};
}

template <class T>
class [[nodiscard]] Resultat {
 public:
  Resultat(T valeur) : etat_(std::move(valeur)) {}        // NOLINT(google-explicit-constructor)
  Resultat(Erreur err) : etat_(std::move(err)) {}         // NOLINT(google-explicit-constructor)

  bool ok() const noexcept { return std::holds_alternative<T>(etat_); }
  explicit operator bool() const noexcept { return ok(); }

  T& valeur() & { return std::get<T>(etat_); }
  const T& valeur() const& { return std::get<T>(etat_); }
  T&& valeur() && { return std::get<T>(std::move(etat_)); }
  T* operator->() { return &std::get<T>(etat_); }
  const T* operator->() const { return &std::get<T>(etat_); }
  T& operator*() & { return valeur(); }
  const T& operator*() const& { return valeur(); }

  const Erreur& err() const& { return std::get<Erreur>(etat_); }
  const std::string& message() const { return err().message; }

 private:
  std::variant<T, Erreur> etat_;
};

// Résultat sans valeur.
struct Rien {};
template <>
class [[nodiscard]] Resultat<void> {
 public:
  Resultat() = default;
  Resultat(Erreur err) : err_(std::move(err)), ok_(false) {}  // NOLINT(google-explicit-constructor)
  bool ok() const noexcept { return ok_; }
  explicit operator bool() const noexcept { return ok_; }
  const Erreur& err() const { return err_; }
  const std::string& message() const { return err_.message; }

 private:
  Erreur err_;
  bool ok_ = true;
};

}  // namespace korvan
