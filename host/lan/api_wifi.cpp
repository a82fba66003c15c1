/*
 * Answers the local-network API: requests are decided here against the in-memory state and leave
 * as prepared responses. routerRequeteWifi picks the route, lireCorpsApiWifi reads a body, and
 * traiterApiWifi calls the handler for the route. The handlers share one EtatServeurWifi, which
 * holds accounts, invitations, sessions, tables and the revision. They change it in memory, then
 * report the change through its flags or a state snapshot in `ecriture`. Snapshot and mutation
 * first pass through authentifier, which needs a session created by connexion. assembler comes
 * last and no longer needs the state.
 */
#include "host/lan/api_wifi.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/accounts/compte.h"
#include "core/commun/secret.h"
#include "core/commun/texte.h"
#include "core/commun/utf8.h"
#include "core/store/regles_ecriture.h"
#include "core/store/taille_fiche.h"
#include "host/http/texte_http.h"
#include "host/lan/detail/json_acces.h"

namespace korvan {

using detail::entierNonSigne;
using detail::estVrai;
using detail::idDe;
using detail::membre;
using detail::texte;
using detail::texteOu;
using detail::texteOuVide;

namespace {

// Counted in code points, not bytes; a longer device label is cut, not refused.
constexpr std::size_t kLongueurLibelleMax = 80;

// Sets only the response: with no tables and no snapshot attached, assembler later returns it
// unchanged, and no state write is requested.
ReponseWifiPreparee prete(ReponseHttp r) {
  ReponseWifiPreparee p;
  p.reponse = std::move(r);
  return p;
}
ReponseWifiPreparee refus(int statut, std::string_view message) { return prete(refusApi(statut, message)); }
ReponseWifiPreparee succes(Json corps) { return prete(ReponseHttp::json(200, corps)); }

std::string rognerTexte(std::string_view t) { return std::string(rogner(t)); }

// Les `n` premiers caractères (points de code) d'un texte UTF-8 valide.
std::string premiersCaracteres(std::string_view t, std::size_t n) {
  // pos moves by one whole code point per turn, so the cut never splits a sequence: the first four
  // characters of "café" take five bytes.
  std::size_t pos = 0;
  for (std::size_t compte = 0; compte < n && pos < t.size(); ++compte) (void)lireCodePoint(t, pos);
  return std::string(t.substr(0, pos));
}

// Texte venu de l'extérieur pour une ligne de journal : 64 caractères au plus, sans caractère
// de contrôle (une fin de ligne forgerait une fausse ligne).
std::string pourJournal(std::string_view t) {
  std::string r = premiersCaracteres(t, 64);
  // Bytes from 0x80 up belong to UTF-8 sequences and must stay. The unsigned cast matters where
  // char is signed: such a byte would be negative and would pass for a control character.
  for (char& c : r)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  return r;
}

bool texteNonVide(const Json& objet, std::string_view nom) {
  const std::string* t = texte(objet, nom);
  return t && !t->empty();
}

// Premier compte dont l'identifiant, en minuscules, vaut `identifiant` (déjà en minuscules).
Json* compteParIdentifiant(Json& comptes, std::string_view identifiant) {
  // The pointer aims into `comptes`, so connexion can change the account through it. It holds only
  // while the array is neither resized nor replaced.
  for (auto& c : comptes)
    if (const std::string* i = texte(c, "identifiant"); i && minuscules(*i) == identifiant) return &c;
  return nullptr;
}

// Valeur du premier couple « identifiant » de la chaîne de requête, décodée ; vide sinon.
std::string parametreRequete(std::string_view chaine, std::string_view nom) {
  std::size_t debut = 0;
  // The bound includes size() so that the end is reached cleanly: the last pair has no '&', fin
  // becomes size(), debut becomes size() + 1 and the loop stops.
  while (debut <= chaine.size()) {
    const std::size_t fin = std::min(chaine.find('&', debut), chaine.size());
    const std::string_view couple = chaine.substr(debut, fin - debut);
    const std::size_t egal = couple.find('=');
    // Without '=', egal is npos and substr takes the whole pair as the name. The name is compared
    // as received; only the value is decoded.
    const std::string_view n = couple.substr(0, egal);
    if (n == nom) return egal == std::string_view::npos ? std::string() : decoderPourcent(couple.substr(egal + 1));
    debut = fin + 1;
  }
  return {};
}

// ---- GET /api/wifi/info --------------------------------------------------------------------
ReponseWifiPreparee info(const EtatServeurWifi& etat) {
  return succes(Json{{"ok", true},
                     {"mode_principal", true},
                     {"app_nom", etat.app_nom},
                     {"app_version", etat.app_version},
                     {"structure_nom", texteOu(etat.structure, "nomOrganisme", "Mon Entreprise")},
                     {"revision", etat.revision}});
}

// ---- GET /api/wifi/salt --------------------------------------------------------------------
ReponseWifiPreparee sel(const RequeteHttp& requete, EtatServeurWifi& etat) {
  // Normalised as in connexion, so that the salt returned here belongs to the same account that
  // login will look up.
  const std::string identifiant =
      normaliserIdentifiant(parametreRequete(requete.chaineRequete, "identifiant"));
  const Json* compte = compteParIdentifiant(etat.comptes, identifiant);
  if (compte == nullptr) return refus(404, "Identifiant collaborateur introuvable sur l'appareil maître.");
  if (!estVrai(*compte, "actif")) return refus(403, "Ce compte a été révoqué par le Propriétaire.");
  return succes(Json{{"ok", true},
                     {"sel_hex", texteOuVide(*compte, "sel_hex")},
                     {"a_mot_de_passe", texteNonVide(*compte, "mot_de_passe_hash_hex")},
                     {"premier_acces", estVrai(*compte, "premier_acces")}});
}

// ---- POST /api/wifi/rejoindre --------------------------------------------------------------
ReponseWifiPreparee rejoindre(const Json& corps, EtatServeurWifi& etat, ContexteApiWifi& contexte) {
  // Looks up the invitation by code, rules out used, cancelled and expired ones, then finds the
  // account it refers to. Success only reserves the invitation; connexion marks it consumed when
  // the login carries the code.
  const std::string code = rognerTexte(texteOuVide(corps, "code"));
  Json* invitation = nullptr;
  for (auto& inv : etat.invitations)
    if (const std::string* c = texte(inv, "code"); c && *c == code) {
      invitation = &inv;
      break;
    }
  if (invitation == nullptr) return refus(404, "Code d'invitation introuvable sur l'appareil maître.");
  // A status of "reservee" passes both tests below, so a collaborator who stopped before logging
  // in can present the same code again until it expires.
  const std::string statut = texteOuVide(*invitation, "statut");
  if (statut == "consommee") return refus(400, "Cette invitation a déjà été utilisée.");
  if (statut == "annulee") return refus(400, "Cette invitation a été annulée.");
  // A missing or zero expiry means no time limit. The comparison is strict: an invitation that
  // expires at 1000 is still accepted at 1000 and refused at 1001.
  if (const auto expire = entierNonSigne(*invitation, "expire_le_ms");
      expire && *expire != 0 && *expire < contexte.maintenantMs()) {
    (*invitation)["statut"] = "expiree";
    // This refusal also changes the state. The response carries no `ecriture`, so this flag is
    // what tells the caller that the invitations changed.
    etat.invitationsModifiees = true;
    return refus(400, "Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.");
  }
  // Un membre absent ne désigne aucun compte (deux absences ne sont pas une égalité).
  const std::string* collaborateur_id = texte(*invitation, "collaborateur_id");
  const std::string* identifiant_invite = texte(*invitation, "identifiant");
  const std::string identifiant_min = identifiant_invite ? minuscules(*identifiant_invite) : std::string();
  const Json* compte = nullptr;
  // Either link is enough, and the first account in list order that matches by id or by
  // lower-cased identifier is taken.
  for (const auto& c : etat.comptes) {
    const std::string* id = texte(c, "id");
    const std::string* ident = texte(c, "identifiant");
    if ((collaborateur_id && id && *id == *collaborateur_id) ||
        (identifiant_invite && ident && minuscules(*ident) == identifiant_min)) {
      compte = &c;
      break;
    }
  }
  if (compte == nullptr) return refus(404, "Compte collaborateur associé introuvable.");
  if (!estVrai(*compte, "actif")) return refus(403, "Ce compte collaborateur a été révoqué.");
  (*invitation)["statut"] = "reservee";
  // Set only after the account has been found and is active, so a refusal above leaves the
  // invitation as it was.
  etat.invitationsModifiees = true;
  return succes(Json{{"ok", true},
                     {"identifiant", texteOuVide(*compte, "identifiant")},
                     {"nom_complet", texteOuVide(*compte, "nom_complet")},
                     {"role", texteOu(*compte, "role", "operateur")},
                     {"premier_acces", estVrai(*compte, "premier_acces")},
                     {"a_mot_de_passe", texteNonVide(*compte, "mot_de_passe_hash_hex")},
                     {"sel_hex", texteOuVide(*compte, "sel_hex")}});
}

// ---- POST /api/wifi/login ------------------------------------------------------------------
// Échec compté pour l'identifiant et l'adresse ; la réponse reste celle de la règle. Quand cet
// échec ouvre une attente, une ligne de journal (identifiant et adresse, jamais d'empreinte).
ReponseWifiPreparee echecConnexion(EtatServeurWifi& etat, std::string_view identifiant, std::string_view adresse,
                                   std::uint64_t t, std::string_view message) {
  ReponseWifiPreparee r = refus(401, message);
  // noterEchec returns the wait in milliseconds, or 0 while none is opened; 30000 would be logged
  // as 30 s. Identifier and address come from outside, hence pourJournal on both.
  if (const std::uint64_t attente = etat.limiteur.noterEchec(identifiant, adresse, t); attente > 0)
    r.journal = "Wi-Fi local : connexions suspendues " + std::to_string(attente / 1000) +
                " s après des échecs répétés (identifiant « " + pourJournal(identifiant) + " », adresse " +
                (adresse.empty() ? std::string("inconnue") : pourJournal(adresse)) + ").";
  return r;
}

// Runs in a fixed order: current wait, account, PIN, password, first access, invitation, session.
// State other than the failure counter changes only once PIN and password have passed, and the
// write snapshot is taken at the very end.
ReponseWifiPreparee connexion(const Json& corps, std::string_view adresse, EtatServeurWifi& etat,
                              ContexteApiWifi& contexte) {
  const std::string identifiant = normaliserIdentifiant(texteOuVide(corps, "identifiant"));
  const std::string code_invite = rognerTexte(texteOuVide(corps, "code_invite"));
  const std::string pin = texteOuVide(corps, "pin_hash_hex");
  const std::string mot_de_passe = texteOuVide(corps, "mot_de_passe_hash_hex");
  const std::string nouveau_sel = texteOuVide(corps, "nouveau_sel_hex");
  const std::string nouveau_pin = texteOuVide(corps, "nouveau_pin_hash_hex");
  const std::string nouveau_mdp = texteOuVide(corps, "nouveau_mdp_hash_hex");
  const std::string libelle_recu = texteOuVide(corps, "device_label");
  const std::string libelle =
      libelle_recu.empty() ? std::string("Appareil collaborateur") : premiersCaracteres(libelle_recu, kLongueurLibelleMax);

  // Pendant une attente, rien n'est examiné : le bon PIN est refusé comme un mauvais.
  const std::uint64_t maintenant = contexte.maintenantMs();
  // The clock is read once above and reused for the limiter, the purge and the session dates, so
  // they all agree on the same instant.
  if (const std::uint64_t attente = etat.limiteur.attente(identifiant, adresse, maintenant); attente > 0)
    return refus(429, messageTropDeTentatives(attente));

  Json* compte = compteParIdentifiant(etat.comptes, identifiant);
  // An unknown identifier counts as a failure like a wrong PIN, so trying out names leads to the
  // same wait.
  if (compte == nullptr)
    return echecConnexion(etat, identifiant, adresse, maintenant, "Identifiant introuvable sur l'appareil maître.");
  if (!estVrai(*compte, "actif")) return refus(403, "Ce compte collaborateur a été révoqué par le Propriétaire.");

  const std::string pin_attendu = texteOuVide(*compte, "pin_hash_hex");
  // The empty test is needed on its own: an account without a stored PIN hash gives an empty
  // expected value, which an empty PIN would equal. The comparison time does not tell how many
  // characters matched.
  if (pin.empty() || !egalTempsConstant(pin, pin_attendu))
    return echecConnexion(etat, identifiant, adresse, maintenant, "Code PIN incorrect.");
  const std::string mdp_attendu = texteOuVide(*compte, "mot_de_passe_hash_hex");
  // The password is asked for only when the account has one; otherwise the PIN alone decides.
  if (!mdp_attendu.empty() && !egalTempsConstant(mot_de_passe, mdp_attendu))
    return echecConnexion(etat, identifiant, adresse, maintenant, "Mot de passe incorrect.");
  // Reported once both checks have passed and before the first-access step, so a user sent back by
  // the 400 below is not treated as a failed login.
  etat.limiteur.noterSucces(identifiant, adresse);

  if (estVrai(*compte, "premier_acces")) {
    // All three are required together, because the hashes go with the salt: replacing only some of
    // them would leave an account whose stored values no longer match each other.
    if (nouveau_sel.empty() || nouveau_pin.empty() || nouveau_mdp.empty())
      return refus(400,
                   "Premier accès : vous devez définir votre nouveau mot de passe personnel (6+ caractères) et "
                   "votre nouveau PIN à 6 chiffres.");
    (*compte)["sel_hex"] = nouveau_sel;
    (*compte)["pin_hash_hex"] = nouveau_pin;
    (*compte)["mot_de_passe_hash_hex"] = nouveau_mdp;
    (*compte)["premier_acces"] = false;
    // Raised only when the secrets were replaced; an ordinary login leaves the accounts untouched.
    etat.comptesModifies = true;
  }

  if (!code_invite.empty()) {
    bool consommee = false;
    // There is no break: if several invitations share the code, all of them are marked, so none
    // stays open after this login.
    for (auto& inv : etat.invitations)
      if (const std::string* c = texte(inv, "code"); c && *c == code_invite) {
        inv["statut"] = "consommee";
        consommee = true;
      }
    if (consommee) etat.invitationsModifiees = true;
  }

  // Les sessions mortes partent ici : seule une connexion en crée, la liste reste donc bornée
  // par les sessions vivantes ; un compte en garde au plus kSessionsParCompteMax.
  const std::string compte_id = texteOuVide(*compte, "id");
  // Purging first keeps dead sessions from taking up the account's quota. Both calls come before
  // push_back, so the session being created is not among those they may remove.
  purgerSessions(etat, maintenant);
  fairePlaceSessionCompte(etat, compte_id);
  const std::string jeton = contexte.nouveauJeton(maintenant);
  // Two limits start here: expire_le_ms is fixed for the life of the session, while
  // derniere_activite_ms moves forward with each accepted request. authentifierSansPurge tests
  // both.
  etat.sessions.push_back(Json{{"token", jeton},
                               {"compte_id", compte_id},
                               {"identifiant", texteOuVide(*compte, "identifiant")},
                               {"nom_complet", texteOuVide(*compte, "nom_complet")},
                               {"role", texteOu(*compte, "role", "operateur")},
                               {"device_label", libelle},
                               {"cree_le_ms", maintenant},
                               {"derniere_activite_ms", maintenant},
                               {"expire_le_ms", maintenant + kDureeSessionMs},
                               {"revoquee", false}});
  ReponseWifiPreparee r = succes(Json{{"ok", true},
                                      {"token", jeton},
                                      {"compte", vuePubliqueCompte(*compte)},
                                      {"structure", etat.structure},
                                      {"revision", etat.revision}});
  // Taken last so that it holds everything this login changed: new secrets, consumed invitation
  // and new session.
  r.ecriture = contexte.instantaneEtat(etat);
  return r;
}

// ---- GET /api/wifi/snapshot ----------------------------------------------------------------
// Valeur décimale de « depuis » dans la chaîne de requête ; rien si absente ou malformée.
std::optional<std::uint64_t> revisionDemandee(std::string_view chaine) {
  const std::string valeur = parametreRequete(chaine, "depuis");
  // Nineteen digits at most reach 9999999999999999999, below the 64-bit maximum of
  // 18446744073709551615, so the loop needs no overflow test. A longer value counts as malformed
  // and leads to a full snapshot.
  if (valeur.empty() || valeur.size() > 19) return std::nullopt;
  std::uint64_t n = 0;
  for (const char c : valeur) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return n;
}

// {ok, revision, depuis, compte, fiches: {table: [fiche…]}, supprimees: {table: [id…]}, et
// structure si elle a changé} : l'état présent de chaque fiche touchée après `depuis`.
Json changementsDepuis(const EtatServeurWifi& etat, std::uint64_t depuis, Json compte) {
  std::unordered_set<std::string> vues;
  std::map<std::string, std::vector<std::string>> parTable;
  // Reads the history backwards and stops at the first entry not newer than `depuis`, which relies
  // on revisions growing along the list. With a at 5, b at 6, a at 7 and depuis 4, it keeps a then
  // b and ignores the older a; the reversed output below gives b, a, the order of last changes.
  for (auto it = etat.historique.rbegin(); it != etat.historique.rend() && it->revision > depuis; ++it) {
    // The null byte separates the two parts: table "ab" with id "c" and table "a" with id "bc"
    // would otherwise share one key.
    std::string cle = it->table;
    cle += '\0';
    cle += it->id;
    if (vues.insert(std::move(cle)).second) parTable[it->table].push_back(it->id);
  }
  Json fiches = Json::object();
  Json supprimees = Json::object();
  for (const auto& [table, ids] : parTable) {
    // The keys of `presentes` are views on the strings in `ids`, which parTable keeps alive and
    // unchanged for the whole turn.
    const auto t = etat.tables.find(table);
    std::unordered_map<std::string_view, const Json*> presentes;
    if (t != etat.tables.end() && t->is_array())
      for (const std::string& id : ids)
        if (const auto p = etat.positionFiche(table, id)) presentes.try_emplace(id, &(*t)[*p]);
    // Ordre de l'historique, le plus ancien d'abord.
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
      // What counts is the state now, not the kind of change: a record deleted then created again
      // goes out in fiches only, and an id missing from the table, or whose table is missing, goes
      // to supprimees.
      if (const auto p = presentes.find(*id); p != presentes.end()) fiches[table].push_back(*p->second);
      else supprimees[table].push_back(*id);
    }
  }
  // `revision` is the current one, so the client can send it back as its next `depuis`.
  Json r{{"ok", true}, {"revision", etat.revision}, {"depuis", depuis}, {"compte", std::move(compte)},
         {"fiches", std::move(fiches)}, {"supprimees", std::move(supprimees)}};
  if (etat.revisionStructure > depuis) r["structure"] = etat.structure;
  return r;
}

ReponseWifiPreparee snapshot(const RequeteHttp& requete, EtatServeurWifi& etat, ContexteApiWifi& contexte) {
  // Authentication comes before any reading of the tables, and an accepted poll also counts as
  // session activity.
  auto auth = authentifier(etat, requete.jeton, contexte.maintenantMs());
  if (!auth.compte) return refus(401, auth.erreur);
  // ?depuis=<révision> : rien, ou les seules fiches changées, quand l'historique remonte
  // jusque-là ; sinon (révision inconnue, trop vieille ou d'un autre processus) tout.
  if (const auto depuis = revisionDemandee(requete.chaineRequete)) {
    if (*depuis == etat.revision) return succes(Json{{"ok", true}, {"revision", etat.revision}, {"inchange", true}});
    // With a floor of 100 and a current revision of 120, depuis 100 to 119 gets the changes alone;
    // 99 or 130 falls through to the full state.
    if (*depuis >= etat.revisionPlancher && *depuis < etat.revision)
      return succes(changementsDepuis(etat, *depuis, vuePubliqueCompte(*auth.compte)));
  }
  // The head alone, without tables or tombstones: assembler splices their texts in after it.
  Json tete{{"ok", true}, {"revision", etat.revision}, {"structure", etat.structure},
            {"compte", vuePubliqueCompte(*auth.compte)}};
  ReponseWifiPreparee r;
  r.reponse = ReponseHttp::json(200, tete);
  r.tables = etat.texteTablesPret();
  // Texte des tables pas encore écrit : ses morceaux seulement, écrits hors du verrou.
  if (!r.tables) r.instantane = etat.instantaneTables();
  // Must be set for every full snapshot, since assembler adds the tables only when the tombstones
  // text is there too.
  r.tombstones = etat.texteTombstones();
  return r;
}

// ---- POST /api/wifi/mutate -----------------------------------------------------------------
ReponseWifiPreparee accepter(Json corps, EtatServeurWifi& etat, ContexteApiWifi& contexte) {
  // Called once all changes of a mutation are made, because the snapshot it attaches is the state
  // that will be written.
  ReponseWifiPreparee r = succes(std::move(corps));
  r.ecriture = contexte.instantaneEtat(etat);
  return r;
}

ReponseWifiPreparee mutation(const RequeteHttp& requete, const Json& corps, EtatServeurWifi& etat,
                             ContexteApiWifi& contexte) {
  const auto auth = authentifier(etat, requete.jeton, contexte.maintenantMs());
  if (!auth.compte) return refus(401, auth.erreur);
  const Json& compte = *auth.compte;

  // An account without a role is treated as a reader, so a missing field does not open write
  // access.
  const std::string role = texteOu(compte, "role", "lecteur");
  const std::string utilisateur = texteOu(compte, "identifiant", "collab");
  const std::string type = texteOuVide(corps, "type");
  const std::string table = texteOuVide(corps, "table");
  const std::string op_uuid = texteOuVide(corps, "op_uuid");
  const std::string id = texteOuVide(corps, "id");
  const Json* force_membre = membre(corps, "force");
  // Only a JSON true forces the write; "true" as text or the number 1 counts as false.
  const bool force = force_membre && force_membre->is_boolean() && force_membre->get<bool>();

  // Le rôle d'abord : un lecteur ne rejoue même pas un changement déjà appliqué. Les droits
  // sont ceux de la table des rôles du poste maître (un rôle inconnu n'en a aucun).
  const DroitsRole droits = droitsDuRole(role);
  if (!droits.peutEcrire) return refus(403, "Rôle Lecteur : accès strictement en lecture seule.");
  if (type == "delete" && !droits.peutSupprimer)
    return refus(403, "Rôle Opérateur : suppression réservée au Gestionnaire ou au Propriétaire.");
  if (table.empty() || op_uuid.empty()) return refus(400, "Paramètres de mutation incomplets (table/op_uuid).");
  const auto idempotente = [&] { return succes(Json{{"ok", true}, {"idempotent", true}, {"revision", etat.revision}}); };
  // Tested before any change, so a client that lost the reply can send the same op_uuid again: it
  // gets the current revision, and nothing is applied twice.
  if (opDejaAppliquee(etat, op_uuid)) return idempotente();
  // A reference to the array inside etat, not a copy. get_ref throws if the value is not an array,
  // so the state must always hold one here.
  auto& tombstones = etat.tombstones.get_ref<Json::array_t&>();

  if (type == "delete") {
    if (id.empty()) return refus(400, "Identifiant à supprimer manquant.");
    // Whether the record was present is not tested: a delete for an unknown id still leaves a
    // tombstone and a new revision, so that other devices learn of it.
    const std::string maintenant = contexte.maintenantIso();
    // Par l'index, en temps constant ; une table absente n'est pas créée.
    etat.retirerFiche(table, id);
    // Règle commune avec le magasin du poste : une clé déjà présente garde sa place, liste bornée.
    tombstones = fusionnerTombstones(tombstones, {tombstone(table, id, maintenant, utilisateur)});
    // The list was changed through the reference, which etat cannot notice by itself; it has to be
    // told.
    etat.tombstonesModifies();
    ajouterOpAppliquee(etat, op_uuid);
    etat.mutations.push_back(
        Json{{"op_uuid", op_uuid}, {"type", "delete"}, {"table", table}, {"id", id}, {"utilisateur", utilisateur}});
    // Raised before noterChangementMiroir, which is given no revision of its own. Recorded under
    // the old number, the change would be skipped for a client already at that revision, since
    // changementsDepuis keeps only newer entries.
    etat.revision += 1;
    noterChangementMiroir(etat, table, id);
    reserverRevisions(etat);
    return accepter(Json{{"ok", true}, {"revision", etat.revision}}, etat, contexte);
  }

  if (type == "upsert") {
    const Json* record_recu = membre(corps, "record");
    if (record_recu == nullptr || !record_recu->is_object()) return refus(400, "Enregistrement manquant.");
    const std::string* record_id = texte(*record_recu, "id");
    if (record_id == nullptr || record_id->empty()) return refus(400, "Identifiant d'enregistrement manquant.");
    // Un nombre hors de 0..2^53-1 ou non entier est refusé plutôt que converti ; un membre qui
    // n'est pas un nombre compte comme absent.
    std::optional<std::uint64_t> base;
    if (const Json* base_membre = membre(corps, "base_version"); base_membre && base_membre->is_number()) {
      base = versionDepuisJson(*base_membre);
      if (!base) return refus(400, "Version de base invalide : entier positif attendu.");
    }
    // One reading of the time serves both dates, so a new record has equal cree_le and modifie_le.
    const std::string maintenant = contexte.maintenantIso();

    // Le bureau met toujours un tableau sous chaque table ; toute autre valeur y est
    // remplacée par un tableau vide plutôt que de bloquer les changements de cette table.
    Json& fiches = etat.tables[table];
    // A table name seen for the first time also comes through here, because operator[] has just
    // created a null under it.
    if (!fiches.is_array()) {
      fiches = Json::array();
      etat.tableRemplacee(table);
    }
    const auto position = etat.positionFiche(table, *record_id);
    const bool existe = position.has_value();
    // Equals end() when the record is new, so it may be dereferenced only if `existe` is true.
    const auto existant = existe ? fiches.begin() + static_cast<std::ptrdiff_t>(*position) : fiches.end();
    // Une fiche nouvelle part de la version 1, quoi que dise base_version.
    const DecisionUpsert decision =
        deciderUpsert(existe ? &*existant : nullptr, DemandeUpsert{op_uuid, existe ? base : std::nullopt, force});
    switch (decision.issue) {
      // A second guard: the list of applied operations did not hold this op_uuid, but
      // deciderUpsert also receives the stored record, which carries the op_uuid of its last
      // write.
      case IssueUpsert::DejaAppliquee: return idempotente();
      case IssueUpsert::VersionEpuisee: return refus(400, kMessageVersionEpuisee);
      case IssueUpsert::Conflit:
        // Nothing has been written to the record; the reply includes the stored one so that the
        // client can compare it with its own.
        return prete(ReponseHttp::json(409, Json{{"ok", false},
                                                 {"conflit", true},
                                                 {"erreur", "Conflit de version : cette fiche a été modifiée ailleurs."},
                                                 {"current", *existant},
                                                 {"revision", etat.revision}}));
      case IssueUpsert::Ecrire: break;
    }
    // The creation date comes from the stored record when it has one; the date sent by the client
    // is overwritten below in either case.
    std::string cree_le = maintenant;
    if (existe)
      if (const std::string* c = texte(*existant, "cree_le")) cree_le = *c;
    // Starts from the received record, not the stored one, so fields the client leaves out are not
    // carried over. The fields set below replace whatever the client sent under those names.
    Json record = *record_recu;
    record["version_enregistrement"] = decision.version;
    record["op_uuid"] = op_uuid;
    record["cree_le"] = cree_le;
    record["modifie_le"] = maintenant;
    record["est_formation"] = false;
    // Bornes du magasin du poste, sur la fiche telle qu'elle serait gardée : ce que le miroir
    // accepte, le poste l'écrira, et aucune fiche ne gonfle les instantanés des autres.
    if (auto trop = refusTailleFiche(record)) return refus(400, *trop);
    // Writing may move the array's elements, so `existant` must not be used from here on.
    etat.ecrireFiche(table, record);
    // A record written again is no longer deleted: leaving its tombstone would announce it both as
    // present and as removed.
    if (retirerTombstone(tombstones, table, *record_id)) etat.tombstonesModifies();
    ajouterOpAppliquee(etat, op_uuid);
    etat.mutations.push_back(Json{
        {"op_uuid", op_uuid}, {"type", "upsert"}, {"table", table}, {"record", record}, {"utilisateur", utilisateur}});
    // Same order as for a delete: new revision first, then the history entry that relies on it.
    etat.revision += 1;
    noterChangementMiroir(etat, table, *record_id);
    reserverRevisions(etat);
    // The record may be moved out here only because etat.mutations has already received its copy.
    return accepter(Json{{"ok", true}, {"record", std::move(record)}, {"revision", etat.revision}}, etat, contexte);
  }

  return refus(400, "Type de mutation inconnu.");
}

// ---- POST /api/wifi/logout -----------------------------------------------------------------
// Le fichier d'état n'est réécrit que si une session vient d'être révoquée.
ReponseWifiPreparee deconnexion(const RequeteHttp& requete, EtatServeurWifi& etat, ContexteApiWifi& contexte) {
  ReponseWifiPreparee r = succes(Json{{"ok", true}});
  // An empty or unknown token still gets the same ok reply, so logging out twice is not an error.
  if (!requete.jeton.empty() && revoquerSessionsParJeton(etat, requete.jeton) > 0) r.ecriture = contexte.instantaneEtat(etat);
  return r;
}

}  // namespace

Resultat<Json> lireCorpsApiWifi(std::string_view corps) {
  auto lu = analyserJson(corps, kLimitesRequete);
  // The rvalue call moves the parsed document out instead of copying it.
  if (lu) return std::move(lu).valeur();
  // Refus de l'analyseur : un texte qui n'est pas du JSON compte comme un objet vide ; un JSON
  // valide qui dépasse les bornes est refusé (le garder coûterait la pile ou la mémoire).
  // La vérification de syntaxe de nlohmann ne construit rien et n'est pas récursive.
  if (lu.err().code == CodeErreur::Invalide && !Json::accept(corps.begin(), corps.end())) return Json::object();
  return erreur(CodeErreur::Invalide, std::string(kMessageCorpsTropLourd));
}
ReponseHttp refusApi(int statut, std::string_view message) {
  return ReponseHttp::json(statut, Json{{"ok", false}, {"erreur", message}});
}

Json vuePubliqueCompte(const Json& compte) {
  // Works on a copy, so the account in the state keeps its secrets. Login and snapshot both send
  // this view: a new secret field added to accounts must be erased here too.
  Json vue = compte;
  if (vue.is_object()) {
    vue.erase("sel_hex");
    vue.erase("pin_hash_hex");
    vue.erase("mot_de_passe_hash_hex");
  }
  return vue;
}

RouteWifi routerRequeteWifi(std::string_view methode, std::string_view chemin, bool avec_document,
                            bool avec_relances) {
  if (methode == "OPTIONS") return RouteWifi::Options;
  if (methode == "GET") {
    if (chemin == "/api/wifi/info") return RouteWifi::Info;
    if (chemin == "/api/wifi/salt") return RouteWifi::Sel;
    if (chemin == "/api/wifi/snapshot") return RouteWifi::Snapshot;
    if (avec_relances && chemin == "/api/wifi/relances") return RouteWifi::Relances;
  } else if (methode == "POST") {
    if (chemin == "/api/wifi/rejoindre") return RouteWifi::Rejoindre;
    if (chemin == "/api/wifi/login") return RouteWifi::Connexion;
    if (chemin == "/api/wifi/mutate") return RouteWifi::Mutation;
    if (chemin == "/api/wifi/logout") return RouteWifi::Deconnexion;
    if (avec_document && chemin == "/api/wifi/document") return RouteWifi::Document;
    if (avec_relances && chemin == "/api/wifi/relance") return RouteWifi::Relance;
  }
  // Reached by API paths that matched nothing above, including a disabled option: GET
  // /api/wifi/relances without avec_relances is served as static content, while a POST to an
  // unmatched path is refused.
  if (methode == "GET" || methode == "HEAD") return RouteWifi::Statique;
  return RouteWifi::MethodeRefusee;
}

namespace {

Authentification authentifierSansPurge(EtatServeurWifi& etat, std::string_view jeton, std::uint64_t t) {
  Json* session = nullptr;
  // Each token is compared in constant time, and the scan stops at the first match.
  for (auto& s : etat.sessions)
    if (const std::string* tok = texte(s, "token"); tok && egalTempsConstant(*tok, jeton)) {
      session = &s;
      break;
    }
  // Une session révoquée déjà retirée de la liste (purge, redémarrage du poste) le dit encore.
  if (session == nullptr && revocationConnue(etat, jeton, t)) return {std::nullopt, "Session révoquée par le Propriétaire."};
  if (session == nullptr) return {std::nullopt, "Session inconnue ou expirée."};
  if (estVrai(*session, "revoquee")) return {std::nullopt, "Session révoquée par le Propriétaire."};
  // A session without an expiry date reads as 0 and is therefore expired, the reverse of the rule
  // for invitations. A session that expires exactly at t is still accepted.
  if (entierNonSigne(*session, "expire_le_ms").value_or(0) < t) {
    (*session)["revoquee"] = true;
    return {std::nullopt, "Session expirée (durée maximale de 24 heures atteinte)."};
  }
  const std::uint64_t derniere = entierNonSigne(*session, "derniere_activite_ms").value_or(t);
  // If the clock has gone back, the idle time counts as 0. With a last activity at 1000 and t at
  // 900, the unsigned subtraction would wrap to a huge value and end the session.
  if ((derniere > t ? 0 : t - derniere) > kInactiviteMaxMs) {
    (*session)["revoquee"] = true;
    return {std::nullopt, "Session expirée après 5 minutes d'inactivité."};
  }
  const std::string compte_id = texteOuVide(*session, "compte_id");
  const Json* compte = nullptr;
  // The account is looked up again on each request, so a changed role or a revocation takes effect
  // at once on open sessions.
  for (const auto& c : etat.comptes)
    if (const std::string* id = texte(c, "id"); id && *id == compte_id) {
      compte = &c;
      break;
    }
  if (compte == nullptr) return {std::nullopt, "Compte collaborateur introuvable."};
  // The session is marked too, so making the account active again does not bring it back.
  if (!estVrai(*compte, "actif")) {
    (*session)["revoquee"] = true;
    return {std::nullopt, "Ce compte a été révoqué par le Propriétaire."};
  }
  (*session)["derniere_activite_ms"] = t;
  // Activity is moved to t only here, after every check, so a refused request does not prolong the
  // session.
  return {*compte, {}};
}

}  // namespace

Authentification authentifier(EtatServeurWifi& etat, std::string_view jeton, std::uint64_t t) {
  // Refused before the scan, so an empty token can never match a session whose token is empty.
  if (jeton.empty()) return {std::nullopt, "Jeton de session manquant."};
  const Authentification a = authentifierSansPurge(etat, jeton, t);
  // Point d'échec : les sessions mortes partent, sauf celle qu'on vient de refuser.
  if (!a.compte) purgerSessions(etat, t, jeton);
  return a;
}

// The caller must have exclusive use of etat during the call, since even a snapshot changes
// session activity.
ReponseWifiPreparee traiterApiWifi(RouteWifi route, const RequeteHttp& requete, const Json& corps,
                                   std::string_view adresse_client, EtatServeurWifi& etat, ContexteApiWifi& contexte) {
  switch (route) {
    case RouteWifi::Info: return info(etat);
    case RouteWifi::Sel: return sel(requete, etat);
    case RouteWifi::Rejoindre: return rejoindre(corps, etat, contexte);
    case RouteWifi::Connexion: return connexion(corps, adresse_client, etat, contexte);
    case RouteWifi::Snapshot: return snapshot(requete, etat, contexte);
    case RouteWifi::Mutation: return mutation(requete, corps, etat, contexte);
    case RouteWifi::Deconnexion: return deconnexion(requete, etat, contexte);
    // Options, static files, documents and reminders have routes but no handler here; if one
    // reaches this point, it gets a 405.
    default: return prete(ReponseHttp::texte(405, "Method Not Allowed"));
  }
}

ReponseHttp ReponseWifiPreparee::assembler() && {
  // The costly text is produced here from the snapshot alone, without reading etat, and only if no
  // ready text was attached.
  if (instantane && !tables) tables = EtatServeurWifi::ecrireInstantane(*instantane);
  if (tables && tombstones) {
    // Corps : la tête compacte sans son « } » final, puis les deux textes partagés, envoyés
    // sans recopie.
    static const auto kEntreDeux = std::make_shared<const std::string>(",\"tombstones\":");
    static const auto kFin = std::make_shared<const std::string>("}");
    // Dropping the final brace reopens the head: {"ok":true} becomes
    // {"ok":true,"tables":T,"tombstones":S} once the pieces follow. The head must have at least
    // one member, or the added comma would make invalid JSON.
    reponse.corps.pop_back();
    reponse.corps += ",\"tables\":";
    // The order of the pieces is the order of the body, and kFin puts back the brace removed
    // above. The two static pieces are shared by all responses, so they are copied as pointers,
    // not moved.
    reponse.suite = {std::move(tables), kEntreDeux, std::move(tombstones), kFin};
  }
  return std::move(reponse);
}

}  // namespace korvan
