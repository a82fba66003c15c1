/*
 * Looks a command up by name, checks its arguments against the list declared for it and runs it,
 * giving the result as a JSON value or as JSON text. Both entry points share the same check, then
 * run the body inside a wrapper that turns an escaping exception into an error result. A command
 * may supply either form of body, and the entry point that wants the other form parses or
 * serialises. Registration fills the map; calls only read it, through a pointer to the stored
 * command.
 */
#include "host/bridge/table_commandes.h"

#include <cstdio>
#include <exception>
#include <new>
#include <stdexcept>
#include <limits>

namespace korvan {
namespace {

bool typeConvient(const Json& v, TypeArgument type) {
  switch (type) {
    case TypeArgument::Texte: return v.is_string();
    case TypeArgument::Booleen: return v.is_boolean();
    case TypeArgument::Entier: return v.is_number_integer();
    case TypeArgument::EntierU16:
      // Non-negative values are compared as unsigned 64-bit, so one beyond the signed range cannot
      // wrap into the port range. A value held as signed, such as -1, goes to the next test and
      // fails n >= 0.
      if (v.is_number_unsigned()) return v.get<std::uint64_t>() <= 65535u;
      if (v.is_number_integer()) {
        const auto n = v.get<std::int64_t>();
        return n >= 0 && n <= 65535;
      }
      return false;
    case TypeArgument::Nombre: return v.is_number();
    case TypeArgument::Objet: return v.is_object();
    case TypeArgument::Liste: return v.is_array();
    case TypeArgument::ListeDeTextes:
      if (!v.is_array()) return false;
      // An empty list passes, since there is no element to reject.
      for (const auto& e : v)
        if (!e.is_string()) return false;
      return true;
    case TypeArgument::ListeDObjets:
      if (!v.is_array()) return false;
      for (const auto& e : v)
        if (!e.is_object()) return false;
      return true;
    case TypeArgument::Quelconque: return true;
  }
  return false;
}

}  // namespace

void TableCommandes::enregistrer(Commande commande) {
  // The key is a copy because emplace moves the whole command: its own nom must stay filled, as
  // calls later read it for their error messages.
  std::string nom = commande.nom;
  if (commandes_.contains(nom)) throw std::logic_error("Commande déjà enregistrée : " + nom);
  commandes_.emplace(std::move(nom), std::move(commande));
}

bool TableCommandes::contient(std::string_view nom) const { return commandes_.find(nom) != commandes_.end(); }

std::vector<std::string> TableCommandes::noms() const {
  std::vector<std::string> n;
  for (const auto& [nom, _] : commandes_) n.push_back(nom);
  return n;
}

namespace {

// Une exception échappée d'une commande devient une erreur, jamais une fin du processus. Le
// texte de l'exception (anglais, technique) ne va jamais à l'utilisateur : il part sur la
// sortie d'erreur pour le développeur, l'utilisateur reçoit une phrase française.
void consigner(std::string_view commande, const char* quoi) noexcept {
  std::fprintf(stderr, "KORVAN Tavelor : exception dans « %.*s » : %s\n", static_cast<int>(commande.size()),
               commande.data(), quoi);
}

// The return type is that of the body, so one wrapper serves both the Json and the text results.
// The std::bad_alloc and Json::exception handlers must stay above std::exception, their common
// base, which would otherwise catch them first.
template <typename F>
auto sansException(std::string_view commande, F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const std::bad_alloc&) {
    consigner(commande, "mémoire insuffisante");
    return erreur(CodeErreur::Interne, "Mémoire insuffisante : la commande « " + std::string(commande) + " » n'a pas abouti.");
  } catch (const Json::exception& e) {
    consigner(commande, e.what());
    return erreur(CodeErreur::Interne, "Erreur interne : données inattendues dans la commande « " + std::string(commande) + " ».");
  } catch (const std::exception& e) {
    consigner(commande, e.what());
    return erreur(CodeErreur::Interne, "Erreur interne pendant la commande « " + std::string(commande) + " ».");
  } catch (...) {
    consigner(commande, "exception inconnue");
    return erreur(CodeErreur::Interne, "Erreur interne pendant la commande « " + std::string(commande) + " ».");
  }
}

const Json& argumentsObjet(const Json& args) {
  // Static, because the function returns a reference that must outlive the call.
  static const Json kVide = Json::object();
  return args.is_object() ? args : kVide;
}

}  // namespace

// Arguments are checked in declaration order and the first failure is reported; undeclared ones
// are ignored. The returned pointer stays valid when other commands are added, since map nodes do
// not move.
Resultat<const Commande*> TableCommandes::verifier(std::string_view nom, const Json& args) const {
  const auto it = commandes_.find(nom);
  if (it == commandes_.end()) return erreur(CodeErreur::Introuvable, "Commande inconnue : " + std::string(nom));
  const Commande& commande = it->second;
  if (!args.is_object() && !args.is_null()) return erreur(CodeErreur::Invalide, "Arguments invalides : objet attendu");
  const Json& a = argumentsObjet(args);
  for (const auto& attendu : commande.arguments) {
    const auto trouve = a.find(attendu.nom);
    // An explicit null counts as absent: {"n": null} gives "Argument manquant : n" when n is
    // mandatory, and is skipped when it is optional.
    if (trouve == a.end() || trouve->is_null()) {
      if (attendu.obligatoire) return erreur(CodeErreur::Invalide, "Argument manquant : " + attendu.nom);
      continue;
    }
    if (!typeConvient(*trouve, attendu.type)) return erreur(CodeErreur::Invalide, "Argument invalide : " + attendu.nom);
  }
  return &commande;
}


Resultat<Json> TableCommandes::appeler(std::string_view nom, const Json& args) const {
  auto commande = verifier(nom, args);
  if (!commande) return commande.err();
  const Commande& c = *commande.valeur();
  const Json& a = argumentsObjet(args);
  return sansException(c.nom, [&]() -> Resultat<Json> {
    if (c.executer) return c.executer(a);
    auto texte = c.executerTexte(a);
    if (!texte) return texte.err();
    // A text body is parsed here to give a Json; truncated text such as "[1," becomes an Interne
    // error.
    auto lu = lireJson(texte.valeur());
    if (!lu) return erreur(CodeErreur::Interne, "Erreur interne : réponse illisible de " + c.nom);
    return std::move(*lu);
  });
}

Resultat<std::string> TableCommandes::appelerEnTexte(std::string_view nom, const Json& args) const {
  auto commande = verifier(nom, args);
  if (!commande) return commande.err();
  const Commande& c = *commande.valeur();
  const Json& a = argumentsObjet(args);
  return sansException(c.nom, [&]() -> Resultat<std::string> {
    // The text form is tried first here, so a ready-made text skips the parse and serialise round
    // trip.
    if (c.executerTexte) return c.executerTexte(a);
    auto resultat = c.executer(a);
    if (!resultat) return resultat.err();
    return ecrireJson(resultat.valeur());
  });
}

}  // namespace korvan
