/*
 * Measures the current process with getrusage, and a child with posix_spawnp followed by wait4,
 * which returns its exit status and resource usage together. If the spawn or the wait fails, the
 * result keeps its defaults and reussi is false.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>

#include "core/commun/plateforme/mesure.h"

extern char** environ;

namespace korvan::systeme {

long pointeMemoireKio() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss;
}

MesureProcessus mesurerProcessus(const std::vector<std::string>& arguments, bool silencieux) {
  MesureProcessus r;
  std::vector<char*> argv;
  // argv only borrows the strings' buffers, so arguments must stay unchanged until the spawn
  // returns.
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (silencieux) posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const auto t0 = std::chrono::steady_clock::now();
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return r;
  int statut = 0;
  rusage u{};
  if (wait4(pid, &statut, 0, &u) != pid) return r;
  r.mur = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // User and system time are added: 1 s plus 500000 µs gives 1.5.
  r.processeur = static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
                 static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  r.pointeKio = u.ru_maxrss;
  r.reussi = WIFEXITED(statut) && WEXITSTATUS(statut) == 0;
  return r;
}

}  // namespace korvan::systeme
