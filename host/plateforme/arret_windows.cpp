#include <windows.h>

#include "host/plateforme/arret.h"

namespace korvan {
namespace {

HANDLE evenementArret() {
  static HANDLE e = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return e;
}

// Appelé sur un fil du système : il signale l'arrêt puis laisse le fil principal finir
// (au retour de ce gestionnaire pour une fermeture, Windows met fin au processus).
BOOL WINAPI gestionnaire(DWORD type) {
  switch (type) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      SetEvent(evenementArret());
      if (type != CTRL_C_EVENT && type != CTRL_BREAK_EVENT) Sleep(5000);
      return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void preparerAttenteArret() {
  evenementArret();
  SetConsoleCtrlHandler(gestionnaire, TRUE);
}

void attendreDemandeArret() { WaitForSingleObject(evenementArret(), INFINITE); }

bool attendreDemandeArretPendant(std::chrono::milliseconds delai) {
  const auto ms = delai.count() < 0 ? 0 : delai.count();
  return WaitForSingleObject(evenementArret(), static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
}
void demanderArretProgramme() { SetEvent(evenementArret()); }

}  // namespace korvan
