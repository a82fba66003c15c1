#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "core/commun/erreur_systeme.h"
#include "core/commun/plateforme/systeme.h"
#include "host/plateforme/relance.h"

namespace korvan {

Resultat<void> relancerProgramme(const std::vector<std::string>& arguments) {
  const std::string programme = systeme::cheminProgramme().string();
  if (programme.empty()) return erreur(CodeErreur::Interne, "Chemin du programme introuvable.");
  std::vector<std::string> textes;
  textes.push_back(programme);
  textes.insert(textes.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& t : textes) argv.push_back(t.data());
  argv.push_back(nullptr);
  // Le masque des signaux passe l'exec : le nouveau programme part sans les signaux d'arrêt
  // bloqués ici pour l'attente.
  sigset_t vide;
  sigemptyset(&vide);
  pthread_sigmask(SIG_SETMASK, &vide, nullptr);
  ::execv(programme.c_str(), argv.data());
  return erreur(CodeErreur::Interne, "Redémarrage impossible : " + descriptionErreurSysteme(errno));
}

}  // namespace korvan
