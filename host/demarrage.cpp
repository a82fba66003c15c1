/*
 * Turns the command line into launch options, and runs a piece of work on a dedicated thread with
 * a larger stack. Parsing is a single left-to-right pass that stops at the first bad argument, and
 * a repeated option keeps its last value. The thread runner blocks its caller until the work ends,
 * so both functions behave synchronously and report failures through Resultat.
 */
#include "host/demarrage.h"

#include <pthread.h>

#include <charconv>

namespace korvan {
namespace {

constexpr const char* kEchecFil = "Impossible de créer le fil de démarrage (pile de 8 Mio).";

}  // namespace

Resultat<OptionsLancement> lireOptions(const std::vector<std::string>& arguments) {
  OptionsLancement options;
  const std::string usage =
      "Usage : korvan-tavelor [--serve] [--port P] [--data-dir DOSSIER]";
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Advances the loop index itself, so the value is not read again as an option: in "--port
    // --serve", "--serve" is taken as the port text and refused as a number.
    auto valeurSuivante = [&](std::string& valeur) {
      if (i + 1 >= arguments.size()) return false;
      valeur = arguments[++i];
      return true;
    };
    if (a == "--serve") {
      options.serve = true;
    } else if (a == "--auto-test") {
      options.autoTest = true;
    } else if (a == "--port") {
      std::string v;
      unsigned long port = 0;
      if (!valeurSuivante(v)) return erreur(CodeErreur::Invalide, "Option --port sans valeur. " + usage);
      auto [fin, ec] = std::from_chars(v.data(), v.data() + v.size(), port);
      // The end pointer must reach the end of the text: "80x" parses as 80 but stops at the x, so
      // it is refused, as is 70000. Zero is accepted.
      if (ec != std::errc() || fin != v.data() + v.size() || port > 65535)
        return erreur(CodeErreur::Invalide, "Port invalide : " + v + ". " + usage);
      options.port = static_cast<std::uint16_t>(port);
    } else if (a == "--data-dir") {
      std::string v;
      if (!valeurSuivante(v) || v.empty())
        return erreur(CodeErreur::Invalide, "Option --data-dir sans dossier. " + usage);
      options.dossierDonnees = std::filesystem::path(v);
    } else {
      return erreur(CodeErreur::Invalide, "Option inconnue : " + a + ". " + usage);
    }
  }
  return options;
}

Resultat<void> executerSurFilGrandePile(const std::function<void()>& travail) {
  pthread_attr_t attributs;
  if (pthread_attr_init(&attributs) != 0) return erreur(CodeErreur::Interne, kEchecFil);
  pthread_attr_setstacksize(&attributs, 8u * 1024u * 1024u);
  pthread_t fil;
  // pthread_create passes only a void pointer, hence the heap copy. This function keeps ownership:
  // it deletes the copy after the join, or at once if no thread started.
  auto* copie = new std::function<void()>(travail);
  const int rc = pthread_create(
      &fil, &attributs,
      [](void* p) -> void* {
        auto* f = static_cast<std::function<void()>*>(p);
        (*f)();
        return nullptr;
      },
      copie);
  pthread_attr_destroy(&attributs);
  if (rc != 0) {
    delete copie;
    return erreur(CodeErreur::Interne, kEchecFil);
  }
  pthread_join(fil, nullptr);
  delete copie;
  return {};
}

}  // namespace korvan
