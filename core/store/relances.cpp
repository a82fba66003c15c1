// Relances des clients sur leurs créances : une entrée RELANCE_CLIENT par relance envoyée,
// décrite d'après la commande stockée (jamais d'après ce que dit l'appelant), et la date de la
// dernière relance de chaque commande, relue du journal.
#include <cmath>
#include <mutex>
#include <string>

#include "core/modules/nombre.h"
#include "core/store/base_donnees.h"
#include "core/store/detail/etat_base.h"
#include "core/store/detail/schema.h"

namespace korvan {
namespace {

constexpr std::string_view kTableCommandes = "commandes_menuiserie";
// Counted in bytes, not characters: an accented letter takes two in UTF-8.
constexpr std::size_t kLongueurNumeroMax = 80;

std::string champ(const char* c) { return detail::expressionChamp(c); }

// The text is built once, on the first call, and shared by reference afterwards. GROUP BY 1 groups
// on the first selected column, the target, which gives one row per order; MAX yields the latest
// reminder as long as the timestamps sort in time order.
const std::string& sqlDernieresRelances() {
  static const std::string sql = "SELECT " + champ("cible") + ", MAX(" + champ("horodatage") + ") FROM journal WHERE " +
                                 champ("action") + " = ?1 GROUP BY 1";
  return sql;
}

}  // namespace

// The lock covers the check, the write and the note as one step. Without it, two simultaneous
// calls for the same order could both pass the check before either was noted. The clock is read
// once so that check and note use the same instant.
Resultat<EntreeJournal> BaseDonnees::journaliserRelance(std::string_view idCommande, std::string_view auteur) {
  std::lock_guard verrou(etat_->relancesMutex);
  const std::int64_t maintenant = etat_->horloge.maintenantMs();
  if (auto refus = etat_->freinRelances.refus(idCommande, auteur, maintenant))
    return erreur(CodeErreur::TropDeDemandes, std::move(*refus));
  auto e = journaliserRelanceSansFrein(idCommande, auteur);
  // Noted only after a successful write, so a refused or failed reminder does not use up the
  // interval.
  if (e) etat_->freinRelances.noter(idCommande, auteur, maintenant);
  return e;
}

Resultat<EntreeJournal> BaseDonnees::journaliserRelanceSansFrein(std::string_view idCommande, std::string_view auteur) {
  auto lue = lireUn(kTableCommandes, idCommande);
  if (!lue) return lue.err();
  const auto& fiche = lue.valeur();
  // A training record gets the same answer as a missing one. The emptiness test must come first,
  // since the others dereference the record.
  if (!fiche || !fiche->is_object() || (fiche->contains("est_formation") && (*fiche)["est_formation"] == true))
    return erreur(CodeErreur::Introuvable, "Commande introuvable : elle a peut-être été supprimée.");
  const double reste = versNombre(*fiche, "reste_a_payer");
  // Written as a negated comparison so that NaN, for which every ordering test is false, is
  // refused as well.
  if (!(reste > 0)) return erreur(CodeErreur::Invalide, "Cette commande n'a plus rien à payer : aucune relance n'est nécessaire.");
  std::string numero;
  // A missing or non-text number does not block the reminder; the details then carry an empty
  // value.
  if (const auto it = fiche->find("numero_commande"); it != fiche->end() && it->is_string()) numero = it->get<std::string>();
  // Borné à un nombre d'octets, coupé avant un caractère UTF-8 entamé.
  if (numero.size() > kLongueurNumeroMax) {
    // Index 80 is valid because the text is longer than that. If a two-byte character occupies
    // bytes 79 and 80, byte 80 is a continuation byte, n steps back to 79 and the whole character
    // is dropped.
    std::size_t n = kLongueurNumeroMax;
    while (n > 0 && (static_cast<unsigned char>(numero[n]) & 0xC0) == 0x80) --n;
    numero.resize(n);
  }
  // The amount is rounded to a whole number, so 1499.5 is logged as 1500.
  const std::string details = "numero_commande=" + numero + ";reste=" + std::to_string(std::llround(reste));
  return ajouterEntreeJournal(auteur, action::kRelanceClient, idCommande, details);
}

Resultat<Json> BaseDonnees::dernieresRelances() {
  return detail::protegerLecture(*etat_, "Lecture des relances", [&](detail::Connexion& cnx) {
    auto q = cnx.requete(sqlDernieresRelances());
    q.lier(1, action::kRelanceClient);
    // Starts as an object so that a journal without reminders gives {} rather than null.
    Json r = Json::object();
    while (q.ligne()) r[std::string(q.texte(0))] = std::string(q.texte(1));
    return r;
  });
}

}  // namespace korvan
