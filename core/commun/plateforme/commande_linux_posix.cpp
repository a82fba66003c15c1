/*
 * Runs a shell command through popen, drains its standard output to the end, then gets the exit
 * status from pclose.
 */
#include <sys/wait.h>

#include <array>
#include <cstdio>

#include "core/commun/plateforme/commande_linux.h"

namespace korvan::essai {

SortieCommande commandeLinux(const std::string& commande) {
  SortieCommande s;
  FILE* f = ::popen(commande.c_str(), "r");
  if (!f) return s;
  std::array<char, 4096> tampon{};
  std::size_t n = 0;
  while ((n = std::fread(tampon.data(), 1, tampon.size(), f)) > 0) s.texte.append(tampon.data(), n);
  const int statut = ::pclose(f);
  // A shell ended by a signal has no exit code and gives -1.
  s.code = WIFEXITED(statut) ? WEXITSTATUS(statut) : -1;
  return s;
}

std::string cheminPourLinux(const std::filesystem::path& chemin) { return chemin.string(); }

}  // namespace korvan::essai
