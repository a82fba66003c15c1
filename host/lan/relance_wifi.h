// Relances des clients depuis l'appareil d'un collaborateur, journalisées par le poste comme les
// siennes (entrée RELANCE_CLIENT décrite d'après la commande stockée, au nom du compte de la
// session) : POST /api/wifi/relance {id} et GET /api/wifi/relances. Le runtime authentifie la
// session sous son verrou, puis appelle ces fonctions hors verrou : l'écriture au journal se fait
// par le magasin du poste, jamais sous le verrou qui sert les téléphones.
#pragma once

#include <functional>
#include <string_view>

#include "core/commun/json.h"
#include "core/commun/resultat.h"
#include "host/http/reponse.h"

namespace korvan {

// Ce que le programme branche : le journal des relances de son magasin.
struct JournalRelancesWifi {
  // Journalise une relance de la commande `id` par `auteur` ; rend l'horodatage de l'entrée.
  std::function<Resultat<std::string>(std::string_view id, std::string_view auteur)> journaliser;
  // {id de commande: horodatage de la dernière relance}.
  std::function<Resultat<Json>()> dernieres;
};

// Identifiant de commande reçu : au-delà, refusé sans chercher la fiche.
inline constexpr std::size_t kIdRelanceMax = 200;

// POST /api/wifi/relance, `compte` le compte authentifié, `corps` déjà analysé. Rôle sans droit
// d'écrire : 403 (comme une écriture du miroir) ; `id` absent, vide, trop long ou commande sans
// reste à payer : 400 ; commande inconnue : 404 ; sinon {ok, id, horodatage}.
ReponseHttp repondreRelanceWifi(const JournalRelancesWifi& journal, const Json& compte, const Json& corps);

// GET /api/wifi/relances : {ok, relances: {id: horodatage}} pour toute session authentifiée.
ReponseHttp repondreRelancesWifi(const JournalRelancesWifi& journal);

}  // namespace korvan
