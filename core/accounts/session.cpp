/*
 * Keeps the current account and its lock state in memory, on top of accounts and settings stored
 * in the database. Starting locks the session on the first account; creating the owner and
 * unlocking both end in ouvrirSur, the one place that lifts the lock. Guarded writes go through
 * autoriser, which relies on exigerOuverte and supplies the journal's author. PIN derivation and
 * database access run outside etat_mutex_, so account data read earlier is read again before it is
 * relied on for opening or writing. Data and journal entry share one transaction, and memory
 * changes only after it succeeds.
 */
#include "core/accounts/session.h"

#include <algorithm>

#include "core/accounts/empreinte.h"
#include "core/commun/aleatoire.h"
#include "core/commun/texte.h"
#include "core/commun/utf8.h"
#include "core/store/base_donnees.h"
#include "core/store/journal.h"

namespace korvan {
namespace {

constexpr std::string_view kCibleInitialisation = "appareil_maitre";
constexpr std::string_view kCibleStructure = "structure";

Erreur refus(CodeErreur code, std::string_view texte) { return erreur(code, std::string(texte)); }

// A value outside the enumeration leaves the switch and is refused.
bool accorde(const DroitsRole& d, Droit droit) {
  switch (droit) {
    case Droit::Ecrire: return d.peutEcrire;
    case Droit::Supprimer: return d.peutSupprimer;
    case Droit::GererEquipe: return d.peutGererEquipe;
    case Droit::GererParametres: return d.peutGererParametres;
    case Droit::VoirAudit: return d.peutVoirAudit;
  }
  return false;
}

std::string_view raisonDu(MotifVerrouillage motif) {
  switch (motif) {
    case MotifVerrouillage::Manuel: return message::kRaisonManuelle;
    case MotifVerrouillage::Inactivite: return message::kRaisonInactivite;
    case MotifVerrouillage::ArrierePlan: return message::kRaisonArrierePlan;
    case MotifVerrouillage::Demarrage: return message::kRaisonDemarrage;
  }
  return message::kRaisonManuelle;
}

// Rows that are not JSON objects are skipped without an error. The sort by id also decides which
// account demarrer takes as the current one.
Resultat<std::vector<Compte>> lireComptes(BaseDonnees& base) {
  auto tous = base.lireTout(kTableComptes);
  if (!tous) return tous.err();
  std::vector<Compte> comptes;
  for (const auto& j : tous.valeur())
    if (j.is_object()) comptes.push_back(Compte::depuisJson(j));
  // L'ordre des clés, comme une lecture de table entière côté interface.
  std::stable_sort(comptes.begin(), comptes.end(), [](const Compte& a, const Compte& b) { return a.id < b.id; });
  return comptes;
}

// A missing key or a value of another type gives an empty string instead of an exception, so a
// structure without a name can still be journalled.
std::string texteOuVide(const Json& j, const char* cle) {
  const auto it = j.find(cle);
  return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::string_view messageRefus(Droit droit) {
  switch (droit) {
    case Droit::Ecrire: return message::kRefusEcriture;
    case Droit::Supprimer: return message::kRefusSuppression;
    case Droit::GererEquipe: return message::kRefusEquipe;
    case Droit::GererParametres: return message::kRefusParametres;
    case Droit::VoirAudit: return message::kRefusAudit;
  }
  return message::kRefusEcriture;
}

// The account goes out through vuePublique, not through Compte::versJson, which produces the
// record stored in the accounts table. With no account the key is still present, with the value
// null.
Json EtatSession::versJson() const {
  Json j = Json::object();
  j["compte"] = compte ? compte->vuePublique() : Json(nullptr);
  j["verrouille"] = verrouille;
  j["raison"] = raison;
  j["droits"] = droits.versJson();
  return j;
}

Resultat<std::unique_ptr<Session>> Session::demarrer(BaseDonnees& base, Horloge& horloge) {
  auto comptes = lireComptes(base);
  if (!comptes) return comptes.err();
  // The fields are filled without the mutex because no other thread can reach the object before it
  // is returned.
  auto s = std::make_unique<Session>(Cle{}, base, horloge);
  if (!comptes->empty()) {
    s->courant_ = comptes->front();
    s->verrouille_ = true;
    s->raison_ = message::kRaisonDemarrage;
  }
  return s;
}

// Copies everything under one lock, so the account, the lock flag and the reason belong to the
// same moment. Without an account the rights keep their default value.
EtatSession Session::etat() const {
  std::lock_guard verrou(etat_mutex_);
  EtatSession e;
  e.compte = courant_;
  e.verrouille = verrouille_;
  e.raison = raison_;
  if (courant_) e.droits = droitsDuRole(courant_->role);
  return e;
}

Resultat<std::vector<Compte>> Session::comptes() const { return lireComptes(base_); }

// Takes etat_mutex_ itself, and std::mutex is not recursive, so a caller must not already hold it.
// The three fields change together, so etat never shows an open session with an old lock reason.
void Session::ouvrirSur(const Compte& compte) {
  std::lock_guard verrou(etat_mutex_);
  courant_ = compte;
  verrouille_ = false;
  raison_.clear();
}

// Goes from cheap checks to costly ones: input, existing accounts, PIN derivation, then the
// transaction. The account is fully built before the transaction starts, so the write lock is not
// held during the derivation.
Resultat<CreationProprietaire> Session::creerProprietaire(const DemandeProprietaire& demande) {
  const std::string identifiant(rogner(demande.identifiant));
  if (identifiant.empty()) return refus(CodeErreur::Invalide, message::kIdentifiantProprietaireVide);
  if (!estPinValide(demande.pin)) return refus(CodeErreur::Invalide, message::kPinCreationInvalide);

  // Refus rapide avant de payer une dérivation ; la vraie garde est refaite dans la transaction.
  auto existants = lireComptes(base_);
  if (!existants) return existants.err();
  if (!existants->empty()) return refus(CodeErreur::Conflit, message::kProprietaireExiste);

  Compte compte;
  compte.sel_hex = selAleatoire();
  // The salt has to be set first, since the hash is derived from it and verification later needs
  // the same pair.
  auto empreinte = deriverEmpreinte(demande.pin, compte.sel_hex);
  if (!empreinte) return empreinte.err();
  compte.pin_hash_hex = std::move(empreinte).valeur();
  compte.id = uuidV4();
  compte.identifiant = identifiant;
  compte.nom_affiche = identifiant;
  const std::string signataire(rogner(demande.champs.signataireNom));
  // A signatory name that is empty once trimmed falls back to the identifier, so the full name is
  // never blank.
  compte.nom_complet = signataire.empty() ? identifiant : signataire;
  compte.role = role::kProprietaire;
  compte.actif = true;
  compte.cree_le = isoDepuisMs(horloge_.maintenantMs());
  Json structure = structureInitiale(demande.champs);

  // Compte, structure initiale et entrée "INITIALISATION" dans une seule transaction : après
  // une panne ou une faute au milieu, l'appareil n'a jamais de compte sans structure ni trace.
  // La garde « aucun compte » y est refaite : entre deux créations concurrentes (même depuis
  // un autre processus), le verrou d'écriture tranche.
  const std::string nomOrganisme = texteOuVide(structure, "nomOrganisme");
  auto cree = base_.enTransaction<CreationProprietaire>(
      "Création du compte Propriétaire", [&](OperationsTransaction& ops) -> Resultat<CreationProprietaire> {
        auto presents = ops.lireTout(kTableComptes);
        if (!presents) return presents.err();
        // This test looks at the raw rows, including those lireComptes would skip, so any row in
        // the table refuses the creation.
        if (!presents->empty()) return refus(CodeErreur::Conflit, message::kProprietaireExiste);
        if (auto r = ops.poser(kTableComptes, compte.versJson()); !r) return r.err();
        if (auto r = ops.poser(kTableParametres, Json{{"cle", kCleStructure}, {"valeur", structure}}); !r)
          return r.err();
        if (auto r = ops.ajouterJournal(compte.identifiant, action::kInitialisation, kCibleInitialisation,
                                        nomOrganisme);
            !r)
          return r.err();
        return CreationProprietaire{compte, structure};
      });
  if (!cree) return cree.err();
  // La session ne s'ouvre qu'une fois tout validé.
  ouvrirSur(cree->compte);
  return cree;
}

// Finds the account, verifies the PIN against that copy, then reads the account again and opens on
// the fresh version. Each refusal returns before ouvrirSur, which leaves the session as it was.
Resultat<EtatSession> Session::deverrouiller(std::string_view identifiantSaisi, std::string_view pin) {
  const std::string identifiant = normaliserIdentifiant(identifiantSaisi);
  if (identifiant.empty()) return refus(CodeErreur::Invalide, message::kIdentifiantVide);
  if (!estPinValide(pin)) return refus(CodeErreur::Invalide, message::kPinDeverrouillageInvalide);

  auto comptes = lireComptes(base_);
  if (!comptes) return comptes.err();
  // Accounts come sorted by id, so if two identifiers differed only in case, the one with the
  // smaller id would be chosen.
  const auto it = std::find_if(comptes->begin(), comptes->end(), [&](const Compte& c) {
    return minuscules(c.identifiant) == identifiant;
  });
  if (it == comptes->end()) return refus(CodeErreur::Introuvable, message::kIdentifiantIntrouvable);
  // Tested before the PIN, so a revoked account does not cost a derivation.
  if (!it->actif) return refus(CodeErreur::Interdit, message::kCompteRevoque);

  // ≈ 0,15 s, sans aucun verrou tenu.
  if (!verifierPin(*it, pin)) return refus(CodeErreur::NonAutorise, message::kPinIncorrect);

  // Le compte a pu changer pendant la dérivation (révocation, personnalisation du premier
  // accès) : on n'ouvre que sur le compte tel qu'il est stocké maintenant.
  auto relu = base_.lireUn(kTableComptes, it->id);
  if (!relu) return relu.err();
  if (!relu.valeur()) return refus(CodeErreur::Introuvable, message::kIdentifiantIntrouvable);
  const Compte actuel = Compte::depuisJson(*relu.valeur());
  if (!actuel.actif) return refus(CodeErreur::Interdit, message::kCompteRevoque);
  // A different salt or hash means the PIN was verified against a record that is no longer
  // current. The attempt is refused as a wrong PIN even though it matched the earlier copy.
  if (actuel.sel_hex != it->sel_hex || actuel.pin_hash_hex != it->pin_hash_hex)
    return refus(CodeErreur::NonAutorise, message::kPinIncorrect);

  ouvrirSur(actuel);
  // The mutex was released in between, so if another thread locks the session at that moment, the
  // returned state already shows it locked.
  return etat();
}

// The inner block releases the mutex before etat takes it again; holding it across that call would
// deadlock. Locking a session that is already locked replaces its reason with the new one.
EtatSession Session::verrouiller(MotifVerrouillage motif) {
  {
    std::lock_guard verrou(etat_mutex_);
    if (courant_) {
      verrouille_ = true;
      raison_ = raisonDu(motif);
    }
  }
  return etat();
}

Resultat<Compte> Session::exigerOuverte() const {
  std::lock_guard verrou(etat_mutex_);
  if (!courant_) return refus(CodeErreur::NonAutorise, message::kSansSession);
  if (verrouille_) return refus(CodeErreur::NonAutorise, message::kSessionVerrouillee);
  // Returns a copy, so the caller can use it without the mutex, but it does not follow later
  // changes of the session.
  return *courant_;
}

Resultat<std::string> Session::autoriser(Droit droit, std::string_view refusDroit) const {
  auto compte = exigerOuverte();
  // Session refusals come before the check on the right, so a locked session reports the lock even
  // when the role lacks the right too.
  if (!compte) return compte.err();
  if (!accorde(droitsDuRole(compte->role), droit)) return refus(CodeErreur::Interdit, refusDroit);
  return compte->identifiant;
}

Resultat<Session::LectureStructure> Session::lireStructure() const {
  auto stockee = base_.lireUn(kTableParametres, kCleStructure);
  if (!stockee) return stockee.err();
  LectureStructure l;
  if (stockee.valeur() && stockee.valeur()->is_object()) {
    const Json& entree = *stockee.valeur();
    const auto valeur = entree.find("valeur");
    // The flag is true only when the row has a "valeur" that is itself an object. Otherwise a null
    // Json is merged instead, and the caller sees the structure as not stored.
    l.enregistree = valeur != entree.end() && valeur->is_object();
    l.structure = fusionnerStructure(l.enregistree ? *valeur : Json());
  } else {
    l.structure = structureParDefaut();
  }
  return l;
}

Resultat<Json> Session::enregistrerStructure(const Json& structure) {
  auto auteur = autoriser(Droit::GererParametres);
  if (!auteur) return auteur.err();
  // lireStructure ignores a stored value that is not an object, so such a value would be lost on
  // the next read.
  if (!structure.is_object()) return erreur(CodeErreur::Invalide, "Structure invalide : objet attendu.");
  // La structure et son entrée "MAJ_PARAMETRES" vont ensemble ou pas du tout.
  auto ecrit = base_.enTransaction("Enregistrement de la structure", [&](OperationsTransaction& ops) -> Resultat<void> {
    if (auto r = ops.poser(kTableParametres, Json{{"cle", kCleStructure}, {"valeur", structure}}); !r) return r;
    if (auto r = ops.ajouterJournal(auteur.valeur(), action::kMajParametres, kCibleStructure,
                                    texteOuVide(structure, "nomOrganisme"));
        !r)
      return r.err();
    return {};
  });
  if (!ecrit) return ecrit.err();
  // The merge is made for the caller only. What was stored is the object as received, so keys it
  // lacks are filled in again at each read.
  return fusionnerStructure(structure);
}

// The session copy supplies the id and identifier, while the record to be changed comes from the
// database. Checks on the session, the right and the name all precede the transaction.
Resultat<Compte> Session::changerNomComplet(std::string_view nomSaisi) {
  auto courant = exigerOuverte();
  if (!courant) return courant.err();
  auto auteur = autoriser(Droit::GererParametres);
  if (!auteur) return auteur.err();
  const std::string nom(rogner(nomSaisi));
  if (nom.empty()) return refus(CodeErreur::Invalide, message::kNomCompletVide);
  // The limit counts UTF-16 units, not bytes: é counts as 1 although it takes two bytes in UTF-8,
  // and a character outside the basic plane counts as 2.
  if (longueurUtf16(nom) > kNomCompletMax) return refus(CodeErreur::Invalide, message::kNomCompletTropLong);

  // Le compte est relu dans la transaction : un changement venu entre-temps (PIN, révocation)
  // n'est pas écrasé par la copie de la session.
  auto ecrit = base_.enTransaction<Compte>("Nom complet du compte", [&](OperationsTransaction& ops) -> Resultat<Compte> {
    auto stocke = ops.lireUn(kTableComptes, courant->id);
    if (!stocke) return stocke.err();
    if (!stocke.valeur() || !stocke.valeur()->is_object())
      return refus(CodeErreur::Introuvable, message::kIdentifiantIntrouvable);
    // Works on the whole stored object and replaces one key, so fields that Compte does not carry
    // are kept as well.
    Json enregistrement = *stocke.valeur();
    enregistrement["nom_complet"] = nom;
    if (auto r = ops.poser(kTableComptes, enregistrement); !r) return r.err();
    if (auto r = ops.ajouterJournal(auteur.valeur(), action::kMajNomComplet, courant->identifiant, nom); !r)
      return r.err();
    return Compte::depuisJson(enregistrement);
  });
  if (!ecrit) return ecrit.err();
  {
    std::lock_guard verrou(etat_mutex_);
    // Another account may have been opened during the transaction, hence the comparison of ids.
    // Only the name is copied, so the rest of the account held in memory stays as it was.
    if (courant_ && courant_->id == ecrit->id) courant_->nom_complet = ecrit->nom_complet;
  }
  return ecrit;
}

}  // namespace korvan
