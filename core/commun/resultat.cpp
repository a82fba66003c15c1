/*
 * Maps each error code to its HTTP status; a value outside the enumeration matches no case and
 * gets 500, like Interne.
 */
#include "core/commun/resultat.h"

namespace korvan {

int statutHttp(CodeErreur code) noexcept {
  switch (code) {
    case CodeErreur::Invalide: return 400;
    case CodeErreur::NonAutorise: return 401;
    case CodeErreur::Interdit: return 403;
    case CodeErreur::Introuvable: return 404;
    case CodeErreur::Conflit: return 409;
    case CodeErreur::TropDeDemandes: return 429;
    case CodeErreur::Interne: return 500;
  }
  return 500;
}

}  // namespace korvan
