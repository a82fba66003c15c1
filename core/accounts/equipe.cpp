/*
 * Creates collaborators, issues and validates their invitation codes, and switches accounts on or
 * off. The methods of Equipe first ask the session for the right to manage the team, and that
 * answer also names the author in the journal. Those that write then read the accounts or
 * invitations they need inside one transaction and decide on that fresh state, and errors travel
 * back as the transaction's result. All invitations live in a single record of the meta table, so
 * changing one means rewriting the whole list.
 */
#include "core/accounts/equipe.h"

#include <algorithm>
#include <optional>

#include "core/accounts/compte.h"
#include "core/accounts/empreinte.h"
#include "core/commun/aleatoire.h"
#include "core/commun/texte.h"
#include "core/store/journal.h"

namespace korvan {
namespace {

Erreur refus(CodeErreur code, std::string_view texte) { return erreur(code, std::string(texte)); }

// The owner role is absent, so creerCollaborateur cannot produce a second owner.
bool estRoleCollaborateur(std::string_view r) {
  return r == role::kGestionnaire || r == role::kOperateur || r == role::kLecteur;
}

bool sixChiffres(std::string_view code) {
  return code.size() == 6 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Replaces the complete list. The list must come from lireInvitations in the same transaction,
// otherwise an invitation added in between would be lost.
Json entreeMeta(const Json& liste) { return Json{{"cle", kCleInvitations}, {"valeur", liste}}; }

// La liste stockée, lue dans la transaction.
Resultat<Json> lireInvitations(OperationsTransaction& ops) {
  // A missing record, one that is not an object, or one without "valeur" counts as an empty list,
  // so the first invitation needs no setup. Only a failed read is an error.
  auto entree = ops.lireUn(kTableMeta, kCleInvitations);
  if (!entree) return entree.err();
  if (!entree->has_value() || !(*entree)->is_object()) return Json::array();
  const auto it = (*entree)->find("valeur");
  return it != (*entree)->end() ? invitationsValides(*it) : Json::array();
}

Resultat<std::vector<Compte>> lireComptes(OperationsTransaction& ops) {
  auto tous = ops.lireTout(kTableComptes);
  if (!tous) return tous.err();
  std::vector<Compte> comptes;
  for (const Json& j : tous.valeur()) comptes.push_back(Compte::depuisJson(j));
  return comptes;
}

// Returns a copy, which definirActif can modify without touching the list it came from.
std::optional<Compte> trouverCompte(const std::vector<Compte>& comptes, std::string_view id) {
  for (const Compte& c : comptes)
    if (c.id == id) return c;
  return std::nullopt;
}

}  // namespace

Json ReponseEquipe::versJson() const { return Json{{"compte", compte}, {"invitation", invitation}, {"message", message}}; }

// Cheap checks come first, then the two slow derivations, and the transaction last, so it is not
// held open while digests are computed.
Resultat<ReponseEquipe> Equipe::creerCollaborateur(const DemandeCollaborateur& d, std::string_view baseAdresse) {
  auto auteur = session_.autoriser(Droit::GererEquipe);
  if (!auteur) return auteur.err();
  const std::string nom(rogner(d.nomComplet));
  const std::string identifiant = normaliserIdentifiant(d.identifiant);
  if (nom.empty() || identifiant.empty() || !estMotDePasseValide(d.motDePasse) || !estPinValide(d.pin))
    return refus(CodeErreur::Invalide, message::kCollaborateurIncomplet);
  if (!estRoleCollaborateur(d.role)) return refus(CodeErreur::Invalide, message::kRoleCollaborateurInvalide);

  // The stored identifier is lowercased at comparison time, so an existing "Jean" blocks a new
  // "jean".
  auto existeDeja = [&](const std::vector<Compte>& comptes) {
    return std::any_of(comptes.begin(), comptes.end(), [&](const Compte& c) { return minuscules(c.identifiant) == identifiant; });
  };
  // Refus rapide avant de payer deux dérivations ; la vraie garde est refaite dans la transaction.
  auto presents = session_.comptes();
  if (!presents) return presents.err();
  if (existeDeja(presents.valeur())) return refus(CodeErreur::Conflit, message::kIdentifiantExiste);

  Compte compte;
  // The salt must be set before both derivations: the account keeps only this one, and verifierPin
  // reads it back to recompute the PIN's digest.
  compte.sel_hex = selAleatoire();
  auto pin = deriverEmpreinte(d.pin, compte.sel_hex);
  if (!pin) return pin.err();
  auto mdp = deriverEmpreinte(d.motDePasse, compte.sel_hex);
  if (!mdp) return mdp.err();
  compte.id = uuidV4();
  compte.identifiant = identifiant;
  compte.nom_affiche = identifiant;
  compte.nom_complet = nom;
  compte.role = d.role;
  compte.pin_hash_hex = std::move(pin).valeur();
  compte.mot_de_passe_hash_hex = std::move(mdp).valeur();
  compte.actif = true;
  compte.premier_acces = true;
  compte.telephone_whatsapp = std::string(rogner(d.telephoneWhatsapp));
  // Read once, after the derivations, so their duration does not eat into the invitation's 15
  // minutes. The same instant serves for the creation date, the choice of code and the invitation.
  const std::int64_t maintenant = horloge_.maintenantMs();
  compte.cree_le = isoDepuisMs(maintenant);

  return base_.enTransaction<ReponseEquipe>(
      "Création du collaborateur", [&](OperationsTransaction& ops) -> Resultat<ReponseEquipe> {
        // Accounts are read again because another call may have created the same identifier while
        // the digests were being computed.
        auto comptes = lireComptes(ops);
        if (!comptes) return comptes.err();
        if (existeDeja(comptes.valeur())) return refus(CodeErreur::Conflit, message::kIdentifiantExiste);
        auto liste = lireInvitations(ops);
        if (!liste) return liste.err();
        const std::string code = codeLibre(liste.valeur(), maintenant, tirage_);
        // Dereferencing the phone number relies on the assignment above: even an empty number
        // leaves the optional filled.
        Json invitation = creerInvitation({compte.id, compte.identifiant, compte.nom_complet, *compte.telephone_whatsapp}, code,
                                          baseAdresse, maintenant);
        if (auto r = ops.poser(kTableComptes, compte.versJson()); !r) return r.err();
        if (auto r = ops.poser(kTableMeta, entreeMeta(ajouterInvitation(liste.valeur(), invitation))); !r) return r.err();
        if (auto r = ops.ajouterJournal(auteur.valeur(), action::kAjoutCollaborateur, compte.identifiant, compte.role); !r)
          return r.err();
        return ReponseEquipe{compte.vuePublique(), invitation,
                             "Collaborateur créé (premier accès protégé). Invitation " + code + " valable 15 minutes prête."};
      });
}

Resultat<ReponseEquipe> Equipe::inviter(std::string_view compteId, std::string_view baseAdresse) {
  auto auteur = session_.autoriser(Droit::GererEquipe);
  if (!auteur) return auteur.err();
  const std::int64_t maintenant = horloge_.maintenantMs();
  return base_.enTransaction<ReponseEquipe>("Invitation", [&](OperationsTransaction& ops) -> Resultat<ReponseEquipe> {
    auto comptes = lireComptes(ops);
    if (!comptes) return comptes.err();
    const auto compte = trouverCompte(comptes.valeur(), compteId);
    // The owner gets the same answer as an unknown id, whereas definirActif refuses it with a
    // message of its own.
    if (!compte || compte->role == role::kProprietaire) return refus(CodeErreur::Introuvable, message::kCompteIntrouvable);
    if (!compte->actif) return refus(CodeErreur::Invalide, message::kInvitationCompteRevoque);
    auto liste = lireInvitations(ops);
    if (!liste) return liste.err();
    const std::string code = codeLibre(liste.valeur(), maintenant, tirage_);
    // A stored account may have no phone number, unlike the one just built in creerCollaborateur;
    // it then becomes an empty text.
    Json invitation = creerInvitation({compte->id, compte->identifiant, compte->nom_complet, compte->telephone_whatsapp.value_or("")},
                                      code, baseAdresse, maintenant);
    if (auto r = ops.poser(kTableMeta, entreeMeta(ajouterInvitation(liste.valeur(), invitation))); !r) return r.err();
    return ReponseEquipe{compte->vuePublique(), invitation,
                         "Nouvelle invitation 15 minutes générée pour " + compte->nom_complet + " : code " + code + "."};
  });
}

Resultat<ReponseEquipe> Equipe::definirActif(std::string_view compteId, bool actif) {
  auto auteur = session_.autoriser(Droit::GererEquipe);
  if (!auteur) return auteur.err();
  return base_.enTransaction<ReponseEquipe>("Révocation", [&](OperationsTransaction& ops) -> Resultat<ReponseEquipe> {
    auto comptes = lireComptes(ops);
    if (!comptes) return comptes.err();
    auto compte = trouverCompte(comptes.valeur(), compteId);
    if (!compte) return refus(CodeErreur::Introuvable, message::kCompteIntrouvable);
    if (compte->role == role::kProprietaire) return refus(CodeErreur::Interdit, message::kProprietaireIntouchable);
    // Asking for the current state skips both writes and still succeeds: revoking twice gives the
    // same reply but a single journal entry.
    if (compte->actif != actif) {
      // Réécrit depuis l'enregistrement stocké : ses membres inconnus restent.
      auto stocke = ops.lireUn(kTableComptes, compte->id);
      if (!stocke) return stocke.err();
      // Falls back on the account as read above if the lookup by id returns nothing.
      Json j = stocke->value_or(compte->versJson());
      j["actif"] = actif;
      if (auto r = ops.poser(kTableComptes, j); !r) return r.err();
      if (auto r = ops.ajouterJournal(auteur.valeur(), actif ? action::kReactivationCollab : action::kRevocationCollab,
                                      compte->identifiant, compte->role);
          !r)
        return r.err();
      // Updates the local copy so that the public view in the reply shows the new state.
      compte->actif = actif;
    }
    return ReponseEquipe{compte->vuePublique(), Json(),
                         actif ? "Compte " + compte->identifiant + " réactivé." : "Accès de " + compte->identifiant + " révoqué immédiatement."};
  });
}

Resultat<ReponseEquipe> Equipe::validerCode(std::string_view codeSaisi) {
  auto auteur = session_.autoriser(Droit::GererEquipe);
  if (!auteur) return auteur.err();
  // Trimmed before the digit check, so a code pasted with spaces around it is accepted.
  const std::string code(rogner(codeSaisi));
  if (!sixChiffres(code)) return refus(CodeErreur::Invalide, message::kCodeInvitationInvalide);
  const std::int64_t maintenant = horloge_.maintenantMs();
  return base_.enTransaction<ReponseEquipe>("Validation de l'invitation", [&](OperationsTransaction& ops) -> Resultat<ReponseEquipe> {
    auto liste = lireInvitations(ops);
    if (!liste) return liste.err();
    // A reference, not a copy: the statuses changed below are in the very list that is written
    // back.
    Json& invitations = liste.valeur();
    const auto it = std::find_if(invitations.begin(), invitations.end(), [&](const Json& inv) { return texteDuMembre(inv, "code") == code; });
    if (it == invitations.end()) return refus(CodeErreur::Introuvable, message::kCodeIntrouvable);
    // Checked before any status changes, while the entry still shows what was stored.
    if (const auto raison = raisonRefusInvitation(*it, code, maintenant)) return refus(CodeErreur::Invalide, *raison);
    Json validee = *it;
    // Marks each entry carrying this code, not just the one found, so no duplicate keeps its
    // earlier status. The copy taken above for the reply is outside the list and has to be marked
    // separately.
    for (Json& inv : invitations)
      if (texteDuMembre(inv, "code") == code) inv["statut"] = statut_invitation::kConsommee;
    validee["statut"] = statut_invitation::kConsommee;
    if (auto r = ops.poser(kTableMeta, entreeMeta(invitations)); !r) return r.err();
    const std::string invite = texteDuMembre(validee, "identifiant");
    const std::string nom = texteDuMembre(validee, "nom_complet");
    // L'auteur est l'invité : c'est son accès qui est validé.
    if (auto r = ops.ajouterJournal(invite, action::kInvitationValidee, code, "15min_ok"); !r) return r.err();
    return ReponseEquipe{Json(), validee,
                         "Invitation " + code + " vérifiée et validée pour " + nom + " (" + invite + "). Ce collaborateur peut se connecter."};
  });
}

Resultat<Json> Equipe::invitations() const {
  if (auto auteur = session_.autoriser(Droit::GererEquipe); !auteur) return auteur.err();
  auto liste = base_.lireListeMeta(kCleInvitations);
  if (!liste) return liste.err();
  // The expiry in milliseconds is added to the returned list only; nothing is written here.
  return avecExpirationMs(liste.valeur());
}

Resultat<Json> fusionnerInvitationsStockees(BaseDonnees& base, const Json& distantes) {
  // Reading, merging and writing share one transaction, so an invitation created locally at the
  // same moment is not overwritten by an older list.
  return base.enTransaction<Json>("Invitations de l'équipe", [&](OperationsTransaction& ops) -> Resultat<Json> {
    auto liste = lireInvitations(ops);
    if (!liste) return liste.err();
    Json fusion = fusionnerInvitations(liste.valeur(), distantes);
    // Receiving a list that changes nothing causes no write.
    if (fusion != liste.valeur())
      if (auto r = ops.poser(kTableMeta, entreeMeta(fusion)); !r) return r.err();
    return fusion;
  });
}

}  // namespace korvan
