/*
 * Gives access to three PNG images built into the executable. Each lies between a start and an end
 * symbol resolved at link time, and octets turns that pair into a view without copying, valid for
 * the whole run.
 */
#include "core/documents/editeur.h"

extern "C" {
extern const unsigned char korvan_logo_editeur_debut[], korvan_logo_editeur_fin[];
extern const unsigned char korvan_signature_editeur_debut[], korvan_signature_editeur_fin[];
extern const unsigned char korvan_cachet_editeur_debut[], korvan_cachet_editeur_fin[];
}

namespace korvan {
namespace {
std::string_view octets(const unsigned char* debut, const unsigned char* fin) {
  return {reinterpret_cast<const char*>(debut), static_cast<std::size_t>(fin - debut)};
}
}  // namespace

std::string_view logoEditeurPng() { return octets(korvan_logo_editeur_debut, korvan_logo_editeur_fin); }
std::string_view signatureEditeurPng() { return octets(korvan_signature_editeur_debut, korvan_signature_editeur_fin); }
std::string_view cachetEditeurPng() { return octets(korvan_cachet_editeur_debut, korvan_cachet_editeur_fin); }

}  // namespace korvan
