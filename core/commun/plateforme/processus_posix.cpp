/*
 * Starts a program with fork and execv, its standard output sent into a pipe whose read end stays
 * with the parent. The launch hands the pid and that descriptor to one object, which reads with a
 * time limit, kills on request and drains what is left. Destruction kills and reaps a child that
 * was not collected before, then closes the pipe.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "core/commun/erreur_systeme.h"
#include "core/commun/plateforme/processus.h"

namespace korvan::systeme {
namespace {

class ProcessusPosix final : public ProcessusEnfant {
 public:
  ProcessusPosix(pid_t pid, int sortie) : pid_(pid), sortie_(sortie) {}
  ~ProcessusPosix() override {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (sortie_ >= 0) ::close(sortie_);
  }

  bool lire(std::string& lu, std::chrono::microseconds delai) override {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(delai).count();
    const timespec attente{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    pollfd p{sortie_, POLLIN, 0};
    // Zero means the delay ran out: the answer is true and lu is unchanged.
    if (::ppoll(&p, 1, &attente, nullptr) <= 0) return true;
    char tampon[65536];
    const ssize_t n = ::read(sortie_, tampon, sizeof tampon);
    if (n <= 0) return false;
    lu.append(tampon, static_cast<std::size_t>(n));
    return true;
  }

  bool tuer(std::string& lu) override {
    ::kill(pid_, SIGKILL);
    int statut = 0;
    ::waitpid(pid_, &statut, 0);
    // The child is reaped, so its number may be reused: the destructor tests pid_ and sends no
    // second signal.
    pid_ = -1;
    char tampon[65536];
    ssize_t n;
    while ((n = ::read(sortie_, tampon, sizeof tampon)) > 0) lu.append(tampon, static_cast<std::size_t>(n));
    // A child that had already exited keeps its own exit status despite the signal, which gives
    // false.
    return WIFSIGNALED(statut) && WTERMSIG(statut) == SIGKILL;
  }

 private:
  pid_t pid_;
  int sortie_;
};

}  // namespace

Resultat<std::unique_ptr<ProcessusEnfant>> ProcessusEnfant::lancer(const std::filesystem::path& programme,
                                                                   const std::vector<std::string>& arguments) {
  int tube[2];
  if (::pipe2(tube, O_CLOEXEC) != 0) return erreur(CodeErreur::Interne, descriptionErreurSysteme(errno));
  // textes must be complete before argv takes its pointers, because growing the vector could move
  // the strings.
  std::vector<std::string> textes{programme.string()};
  textes.insert(textes.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& t : textes) argv.push_back(t.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int e = errno;
    ::close(tube[0]);
    ::close(tube[1]);
    return erreur(CodeErreur::Interne, descriptionErreurSysteme(e));
  }
  if (pid == 0) {
    ::dup2(tube[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(tube[1]);
  // The parent's write end is closed by now; left open, it would keep read from ever reporting the
  // end of the pipe.
  return std::unique_ptr<ProcessusEnfant>(new ProcessusPosix(pid, tube[0]));
}

}  // namespace korvan::systeme
