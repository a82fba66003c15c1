#include "core/commun/secret.h"

#include <openssl/crypto.h>

namespace korvan {

bool egalTempsConstant(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  if (a.empty()) return true;  // data() peut être nul
  return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace korvan
