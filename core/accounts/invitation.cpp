/*
 * Creates, checks and merges team invitations held as JSON objects in a list. A new one is made by
 * drawing a code no live entry carries, building the object from that code and putting it at the
 * head of the list, which is cut to its maximum size. A typed code is judged against one
 * invitation by status, then deadline, then text. Lists from two sides are merged by identity and
 * status rank. Apart from the system draw, results depend only on the arguments, the current time
 * included, and input lists are left untouched.
 */
#include "core/accounts/invitation.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/commun/aleatoire.h"
#include "core/commun/horloge.h"
#include "core/store/detail/instant.h"

namespace korvan {
namespace {

// Used and cancelled share the top rank, so neither replaces the other in a merge. Any other text
// ranks with active, at 0.
int rangStatut(std::string_view s) {
  if (s == statut_invitation::kConsommee || s == statut_invitation::kAnnulee) return 3;
  if (s == statut_invitation::kExpiree) return 2;
  if (s == statut_invitation::kReservee) return 1;
  return 0;
}

bool vivante(const Json& inv, std::int64_t maintenantMs) {
  const std::string statut = texteDuMembre(inv, "statut");
  if (statut == statut_invitation::kConsommee || statut == statut_invitation::kAnnulee || statut == statut_invitation::kExpiree)
    return false;
  // The limit is inclusive, like the check in raisonRefusInvitation: a code due at T is still
  // taken at T and free at T + 1 ms. Otherwise a code could be handed out again while its first
  // holder may still use it.
  const auto expire = expirationMs(inv);
  // Une échéance illisible ne libère pas son code : prudence.
  return !expire || *expire >= maintenantMs;
}

bool bienFormee(const Json& inv) {
  if (!inv.is_object()) return false;
  // These are the three members memeInvitation compares. Without them as text, a remote entry
  // could not be matched reliably.
  for (const char* nom : {"code", "collaborateur_id", "cree_le"}) {
    const auto it = inv.find(nom);
    if (it == inv.end() || !it->is_string()) return false;
  }
  return true;
}

// The creation time separates two invitations that gave the same code to the same person. It is
// compared as text, so the same instant written differently counts as another invitation.
bool memeInvitation(const Json& a, const Json& b) {
  return texteDuMembre(a, "code") == texteDuMembre(b, "code") && texteDuMembre(a, "collaborateur_id") == texteDuMembre(b, "collaborateur_id") &&
         texteDuMembre(a, "cree_le") == texteDuMembre(b, "cree_le");
}

// Clé de tri : l'instant de création (illisible : le plus ancien).
std::int64_t creeMs(const Json& inv) {
  // The lowest value sinks to the end of the newest-first sort, so such entries are the first to
  // be cut.
  return detail::msDepuisIso(texteDuMembre(inv, "cree_le")).value_or(INT64_MIN);
}

}  // namespace

std::uint32_t tirageSysteme() {
  std::uint32_t v = 0;
  remplirAleatoire(&v, sizeof v);
  return v;
}

std::string codeInvitation(const TirageU32& tirage) {
  // The modulo leaves at most six digits, so seven characters with the terminator fit in the
  // buffer.
  char tampon[8];
  std::snprintf(tampon, sizeof tampon, "%06u", static_cast<unsigned>(tirage() % 1000000U));
  return tampon;
}

std::string codeLibre(const Json& liste, std::int64_t maintenantMs, const TirageU32& tirage) {
  // There is no limit on attempts: `tirage` must sooner or later give another value, since a
  // constant one that hits a live code would loop forever.
  for (;;) {
    std::string code = codeInvitation(tirage);
    bool pris = false;
    if (liste.is_array()) {
      for (const Json& inv : liste) {
        if (inv.is_object() && texteDuMembre(inv, "code") == code && vivante(inv, maintenantMs)) {
          pris = true;
          break;
        }
      }
    }
    // Au plus 30 codes vivants sur un million : une collision est rare et la suivante l'est plus.
    if (!pris) return code;
  }
}

std::string lienInvitation(std::string_view baseAdresse, std::string_view code) {
  while (!baseAdresse.empty() && baseAdresse.back() == '/') baseAdresse.remove_suffix(1);
  std::string lien(baseAdresse);
  lien += "/rejoindre-equipe?invite=";
  lien += code;
  return lien;
}

Json creerInvitation(const Invite& invite, std::string_view code, std::string_view baseAdresse, std::int64_t maintenantMs) {
  // Computed once so that the text and millisecond forms of the deadline describe the same
  // instant.
  const std::int64_t expire = maintenantMs + kDureeInvitationMs;
  return Json{{"code", code},
              {"collaborateur_id", invite.collaborateurId},
              {"identifiant", invite.identifiant},
              {"nom_complet", invite.nomComplet},
              {"telephone_whatsapp", invite.telephoneWhatsapp},
              {"lien_local", lienInvitation(baseAdresse, code)},
              {"cree_le", isoDepuisMs(maintenantMs)},
              {"expire_le", isoDepuisMs(expire)},
              {"expire_le_ms", expire},
              {"statut", statut_invitation::kActive}};
}

// Only the JSON kind is checked: used, cancelled or expired objects stay in the list. Anything but
// an array gives an empty array.
Json invitationsValides(const Json& liste) {
  Json r = Json::array();
  if (!liste.is_array()) return r;
  for (const Json& inv : liste)
    if (inv.is_object()) r.push_back(inv);
  return r;
}

Json ajouterInvitation(const Json& liste, const Json& nouvelle) {
  Json r = Json::array();
  r.push_back(nouvelle);
  for (const Json& inv : invitationsValides(liste)) {
    // Tested before adding, so a full list of 30 becomes the new entry plus the 29 first old ones.
    if (r.size() >= kInvitationsMax) break;
    r.push_back(inv);
  }
  return r;
}

std::optional<std::int64_t> expirationMs(const Json& inv) {
  if (!inv.is_object()) return std::nullopt;
  const auto it = inv.find("expire_le_ms");
  if (it != inv.end() && it->is_number()) {
    const double v = it->get<double>();
    // The bounds keep the conversion inside 64 bits, and a number outside them falls through to
    // the text form. Millisecond times of this size are held exactly by a double.
    if (v >= -9.2e18 && v <= 9.2e18) return static_cast<std::int64_t>(v);
  }
  return detail::msDepuisIso(texteDuMembre(inv, "expire_le"));
}

Json avecExpirationMs(const Json& liste) {
  Json r = invitationsValides(liste);
  for (Json& inv : r) {
    const auto it = inv.find("expire_le_ms");
    // A number already present is kept as it is. An entry with no readable deadline is passed on
    // without the member.
    if (it != inv.end() && it->is_number()) continue;
    if (const auto ms = expirationMs(inv)) inv["expire_le_ms"] = *ms;
  }
  return r;
}

std::optional<std::string_view> raisonRefusInvitation(const Json& invitation, std::string_view codeSaisi, std::int64_t maintenantMs) {
  const std::string statut = texteDuMembre(invitation, "statut");
  // Status comes first, so a cancelled invitation that is also past its deadline is reported as
  // cancelled.
  if (statut == statut_invitation::kAnnulee) return message::kInvitationAnnulee;
  if (statut == statut_invitation::kConsommee) return message::kInvitationUtilisee;
  // Une échéance illisible compte pour expirée : une invitation douteuse n'ouvre rien.
  const auto expire = expirationMs(invitation);
  if (!expire || maintenantMs > *expire) return message::kInvitationExpiree;
  const auto debut = codeSaisi.find_first_not_of(" \t\r\n");
  const auto fin = codeSaisi.find_last_not_of(" \t\r\n");
  // Input made only of blanks has no first character to keep, and calling substr with npos would
  // throw, so it becomes an empty text.
  const std::string_view rogne = debut == std::string_view::npos ? std::string_view() : codeSaisi.substr(debut, fin - debut + 1);
  if (texteDuMembre(invitation, "code") != rogne) return message::kCodeIncorrect;
  return std::nullopt;
}

Json fusionnerInvitations(const Json& locales, const Json& distantes) {
  std::vector<Json> r;
  for (const Json& inv : invitationsValides(locales)) r.push_back(inv);
  if (distantes.is_array()) {
    // Une liste distante ne compte jamais plus que ce que le stockage garde.
    std::size_t vus = 0;
    for (const Json& d : distantes) {
      // Malformed elements count too, so at most 120 are examined whatever the length received.
      if (++vus > 4 * kInvitationsMax) break;
      if (!bienFormee(d)) continue;
      // The search also covers remote entries already added, so duplicates inside the remote list
      // are merged as well.
      const auto it = std::find_if(r.begin(), r.end(), [&](const Json& l) { return memeInvitation(l, d); });
      if (it == r.end()) {
        r.push_back(d);
      } else if (rangStatut(texteDuMembre(d, "statut")) > rangStatut(texteDuMembre(*it, "statut"))) {
        *it = d;
      }
    }
  }
  // Stable, so entries created at the same instant keep their order, local ones first. Sorting
  // before the cut makes the oldest ones go.
  std::stable_sort(r.begin(), r.end(), [](const Json& a, const Json& b) { return creeMs(a) > creeMs(b); });
  if (r.size() > kInvitationsMax) r.resize(kInvitationsMax);
  Json liste = Json::array();
  for (Json& inv : r) liste.push_back(std::move(inv));
  return liste;
}

}  // namespace korvan
