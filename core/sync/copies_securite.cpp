/*
 * Makes encrypted copies of the whole database and reads each one back before older ones are
 * removed. regler derives a key from the phrase and stores it in a file outside the database;
 * copierMaintenant then needs only that file and the folder kept in `meta`. A copy goes through
 * snapshot, encryption, re-reading, comparison and rotation in that order, and ecrireBilan records
 * its outcome in `meta`, where copieDue and etat find it, and in the journal. mutexCopie_ admits
 * one copy at a time, mutexFil_ guards the flags of the scheduling thread, and mutexEtat_ guards
 * the stage text.
 */
#include "core/sync/copies_securite.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <vector>

#include "core/commun/aleatoire.h"
#include "core/commun/erreur_systeme.h"
#include "core/commun/fichier_atomique.h"
#include "core/commun/hex.h"
#include "core/store/detail/instant.h"
#include "core/store/journal.h"
#include "core/sync/fichier_sauvegarde.h"
#include "core/sync/format_copie.h"
#include "core/sync/rotation_copies.h"

namespace korvan {
namespace {

namespace fs = std::filesystem;

// Clé, sel et itérations lus du fichier de clé ; la clé est effacée à la destruction.
struct CleCopies {
  EnteteCopie modele;
  std::array<std::uint8_t, 32> cle{};
  ~CleCopies() { OPENSSL_cleanse(cle.data(), cle.size()); }
};

std::optional<std::vector<std::uint8_t>> hexa(const Json& j, std::string_view nom, std::size_t taille) {
  const std::string t = texteDuMembre(j, nom);
  auto o = decoderHex(t);
  // The exact length matters because lireCle copies the bytes into buffers of a set size: 16 bytes
  // take 32 hex digits, 32 bytes take 64.
  if (!o || o->size() != taille) return std::nullopt;
  return o;
}

// Returns null for a missing, oversized or malformed file, and faireCopie reports all of these as
// kCleCopiesRetiree. The result lives on the heap, so handing over the pointer does not duplicate
// the key bytes.
std::unique_ptr<CleCopies> lireCle(const fs::path& fichier) {
  std::ifstream f(fichier, std::ios::binary);
  if (!f) return nullptr;
  std::string texte;
  texte.assign(std::istreambuf_iterator<char>(f), {});
  if (texte.size() > 4096) return nullptr;
  const auto j = lireJson(texte);
  OPENSSL_cleanse(texte.data(), texte.size());
  if (!j || !j->is_object()) return nullptr;
  auto sel = hexa(*j, "sel", 16);
  auto cle = hexa(*j, "cle", 32);
  const auto it = j->find("iterations");
  if (!sel || !cle || it == j->end() || !it->is_number_unsigned()) return nullptr;
  const auto iterations = it->get<std::uint64_t>();
  // Checked while the value is still 64 bits wide: the narrowing cast below would turn 4294967297
  // into 1.
  if (iterations == 0 || iterations > kIterationsSauvegardeMax) return nullptr;
  auto c = std::make_unique<CleCopies>();
  c->modele.iterations = static_cast<std::uint32_t>(iterations);
  std::copy(sel->begin(), sel->end(), c->modele.sel.begin());
  std::copy(cle->begin(), cle->end(), c->cle.begin());
  OPENSSL_cleanse(cle->data(), cle->size());
  return c;
}

// Message d'un échec d'écriture dans le dossier des copies, avec la raison la plus utile.
std::string raisonEcriture(const fs::path& dossier, const std::string& cause) {
  std::error_code ec;
  if (!fs::is_directory(dossier, ec))
    return "Dossier des copies introuvable : « " + dossier.string() + " » (disque ou clé USB débranché ?).";
  return "Écriture de la copie impossible dans « " + dossier.string() + " » : " + cause;
}

// Temporaire effacé à la sortie de portée.
struct Temporaire {
  fs::path chemin;
  // The name, such as `.copie-instantane-` with 12 hex digits and `.sqlite3`, must keep a prefix
  // that the CopiesSecurite constructor purges (`.copie-` or `.restauration-`), or a file left by
  // a crash would stay.
  explicit Temporaire(const fs::path& dossier, std::string_view prefixe)
      : chemin(dossier / ("." + std::string(prefixe) + "-" + encoderHex(octetsAleatoires(6)) + ".sqlite3")) {}
  ~Temporaire() {
    std::error_code ec;
    fs::remove(chemin, ec);
  }
};

Json lignesJson(const InspectionBase& i) {
  Json l = Json::object();
  for (const auto& [t, n] : i.lignes) l[t] = n;
  return l;
}

}  // namespace

Resultat<void> ecrireCleCopies(const fs::path& dossierDonnees, const EnteteCopie& modele,
                               std::span<const std::uint8_t, 32> cle) {
  Json fichier = Json::object();
  fichier["version"] = 1;
  fichier["iterations"] = modele.iterations;
  fichier["sel"] = encoderHex(modele.sel);
  std::string cleHex = encoderHex(cle);
  fichier["cle"] = cleHex;
  // The assignment above copied the text into the JSON object, so this clears only the local
  // string; the object's own text and the serialised one are cleared separately below.
  OPENSSL_cleanse(cleHex.data(), cleHex.size());
  std::string texte = ecrireJson(fichier);
  // Le texte de la clé dans l'objet JSON : écrasé avant sa libération.
  if (auto& c = fichier["cle"].get_ref<std::string&>(); !c.empty()) OPENSSL_cleanse(c.data(), c.size());
  auto ecrit = ecrireFichierAtomique(dossierDonnees / kFichierCleCopies, texte, /*prive=*/true);
  OPENSSL_cleanse(texte.data(), texte.size());
  if (!ecrit) return erreur(CodeErreur::Interne, "Clé des copies non enregistrée : " + ecrit.message());
  return {};
}

CopiesSecurite::CopiesSecurite(BaseDonnees& base, fs::path dossierDonnees, fs::path dossierParDefaut,
                               const Horloge& horloge)
    : base_(base),
      dossierDonnees_(std::move(dossierDonnees)),
      dossierParDefaut_(std::move(dossierParDefaut)),
      horloge_(horloge) {
  // Temporaires laissés par une copie ou une restauration interrompue (coupure, mort du
  // programme) : jamais repris, effacés au lancement suivant.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(dossierDonnees_, ec)) {
    const std::string n = e.path().filename().string();
    if ((n.starts_with(".copie-") || n.starts_with(".restauration-")) && n.ends_with(".sqlite3")) fs::remove(e.path(), ec);
  }
}

// Joins the scheduling thread before the members it uses are destroyed; a copy that thread has in
// progress is waited for.
CopiesSecurite::~CopiesSecurite() { arreter(); }

Json CopiesSecurite::lireReglages() {
  auto e = base_.lireUn(kTableMeta, kCleCopiesSecurite);
  // A read error, a missing row and an unexpected shape all give an empty object, which callers
  // see as copies not being set up.
  if (!e || !e.valeur() || !e.valeur()->is_object()) return Json::object();
  const auto v = e.valeur()->find("valeur");
  return v != e.valeur()->end() && v->is_object() ? *v : Json::object();
}

Resultat<void> CopiesSecurite::regler(const std::string& dossier, std::string_view phrase) {
  if (!estPhraseSauvegardeValide(phrase))
    return erreur(CodeErreur::Invalide, std::string(message::kPhraseCopiesCourte));
  if (dossier.empty()) return erreur(CodeErreur::Invalide, "Choisissez le dossier des copies.");
  const fs::path d(dossier);
  std::error_code ec;
  if (!d.is_absolute()) return erreur(CodeErreur::Invalide, "Le dossier des copies doit être un chemin complet.");
  fs::create_directories(d, ec);
  if (!fs::is_directory(d, ec))
    return erreur(CodeErreur::Invalide, "Dossier des copies introuvable ou impossible à créer : « " + dossier + " ».");
  EnteteCopie modele;
  // Each call draws a new salt, so even the same phrase gives a different key. Earlier copies
  // carry their own salt in their header and still open with the phrase used when they were made.
  remplirAleatoire(modele.sel.data(), modele.sel.size());
  modele.iterations = kIterationsSauvegarde;
  auto cle = deriverCleCopie(phrase, modele);
  if (!cle) return cle.err();
  auto ecrit = ecrireCleCopies(dossierDonnees_, modele, cle.valeur());
  OPENSSL_cleanse(cle->data(), cle->size());
  if (!ecrit) return ecrit.err();
  // Starting from the stored settings keeps `derniere` and `derniereReussie` when the folder or
  // phrase changes.
  Json reglages = lireReglages();
  reglages["dossier"] = dossier;
  return base_.poser(kTableMeta, Json{{"cle", kCleCopiesSecurite}, {"valeur", std::move(reglages)}});
}

void CopiesSecurite::avancer(std::string etape, double progression) {
  {
    std::lock_guard v(mutexEtat_);
    etape_ = std::move(etape);
  }
  progression_.store(progression);
}

Resultat<BilanCopie> CopiesSecurite::copierMaintenant(std::string_view auteur) {
  // A second caller is refused at once instead of waiting behind a long copy. The lock is held
  // until return, so it also covers the rotation and the report.
  std::unique_lock verrou(mutexCopie_, std::try_to_lock);
  if (!verrou.owns_lock()) return erreur(CodeErreur::Conflit, std::string(message::kCopieEnCours));
  const std::string dossier = texteDuMembre(lireReglages(), "dossier");
  if (dossier.empty()) return erreur(CodeErreur::Invalide, std::string(message::kCopiesNonReglees));
  enCours_.store(true);
  auto bilan = faireCopie(auteur);
  enCours_.store(false);
  avancer("", 0);
  return bilan;
}

Resultat<BilanCopie> CopiesSecurite::faireCopie(std::string_view auteur) {
  const Json reglages = lireReglages();
  BilanCopie bilan;
  bilan.dossier = texteDuMembre(reglages, "dossier");
  const std::int64_t maintenant = horloge_.maintenantMs();
  bilan.instant = isoDepuisMs(maintenant);
  const fs::path dossier(bilan.dossier);
  // Failures from here on come back as a report with `ok` false inside a successful Resultat, so
  // callers must test both levels.
  const auto echec = [&](std::string raison) {
    bilan.ok = false;
    bilan.raison = std::move(raison);
    ecrireBilan(bilan, auteur);
    return bilan;
  };

  auto cle = lireCle(dossierDonnees_ / kFichierCleCopies);
  if (!cle) return echec(std::string(message::kCleCopiesRetiree));
  std::error_code ec;
  if (!fs::is_directory(dossier, ec))
    return echec("Dossier des copies introuvable : « " + bilan.dossier + " » (disque ou clé USB débranché ?).");

  // 1. Instantané de toute la base.
  avancer("Instantané de la base", 0.05);
  const std::int64_t ecritures = base_.compteEcritures();
  Temporaire instantane(dossierDonnees_, "copie-instantane");
  if (auto r = base_.copierVers(instantane.chemin); !r) return echec(r.message());
  auto source = inspecterFichierBase(instantane.chemin);
  if (!source) return echec("Instantané de la base illisible (" + source.message() + ") : la copie n'a pas été écrite.");
  if (!source->integre)
    return echec("Instantané de la base endommagé (" + source->anomalie + ") : la copie n'a pas été écrite.");

  // 2. Compressé, chiffré, écrit atomiquement dans le dossier des copies.
  EnteteCopie entete = cle->modele;
  // Salt and iterations come from the key file, so the copy's header is enough to derive the key
  // again from the phrase. The key stays the same from copy to copy, which is why the IV has to be
  // new each time.
  remplirAleatoire(entete.iv.data(), entete.iv.size());
  bilan.fichier = nomFichierCopie(maintenant);
  const fs::path cible = dossier / bilan.fichier;
  avancer("Chiffrement et écriture", 0.1);
  // The callback places this stage within the overall progress: p = 0.5 shows 0.1 + 0.25 = 0.35,
  // and p = 1 shows 0.6, where the verification starts.
  auto ecrite = ecrireCopie(instantane.chemin, cible, cle->cle, entete,
                            [&](double p) { avancer("Chiffrement et écriture", 0.1 + 0.5 * p); });
  if (!ecrite) return echec(raisonEcriture(dossier, ecrite.message()));

  // 3. Relue depuis son dossier, déchiffrée, décompressée, ouverte et vérifiée.
  avancer("Vérification de la copie", 0.6);
  Temporaire relue(dossierDonnees_, "copie-verification");
  auto lue = lireCopie(cible, cle->cle, relue.chemin, [&](double p) { avancer("Vérification de la copie", 0.6 + 0.3 * p); });
  // Called when a check below fails, so that a bad copy is not later taken for a good one or
  // counted in the rotation.
  const auto retirer = [&] { fs::remove(cible, ec); };
  if (!lue) {
    retirer();
    return echec("Copie relue illisible : " + lue.message());
  }
  auto inspection = inspecterFichierBase(relue.chemin);
  if (!inspection || !inspection->integre) {
    retirer();
    return echec("Copie relue endommagée (contrôle d'intégrité en échec).");
  }
  if (!inspection->journal.intact) {
    retirer();
    return echec("Chaîne du journal de la copie rompue à l'entrée " + std::to_string(inspection->journal.anomalieIndex.value_or(0)) + ".");
  }
  // The reference is the snapshot, not the live base, which may have gained rows meanwhile; one
  // row added during the copy would otherwise look like a bad copy.
  if (inspection->lignes != source->lignes) {
    retirer();
    return echec("Nombre de lignes de la copie différent de celui de la base.");
  }
  bilan.lignes = lignesJson(*inspection);

  // 4. Rotation : 7 quotidiennes, 4 hebdomadaires, 12 mensuelles.
  avancer("Rotation des anciennes copies", 0.95);
  std::vector<std::string> noms;
  for (const auto& e : fs::directory_iterator(dossier, ec))
    if (e.is_regular_file(ec)) noms.push_back(e.path().filename().string());
  // Reached only once the new copy has passed its checks; a failed one returns before any
  // rotation. fs::remove returns true only if it deleted something, so `effacees` counts actual
  // removals.
  for (const auto& n : copiesAEffacer(noms))
    if (n != bilan.fichier && fs::remove(dossier / n, ec)) ++bilan.effacees;

  bilan.ok = true;
  ecrireBilan(bilan, auteur);
  ecrituresALaCopie_.store(std::max(ecritures, base_.compteEcritures()));
  return bilan;
}

void CopiesSecurite::ecrireBilan(const BilanCopie& bilan, std::string_view auteur) {
  Json b = Json::object();
  b["ok"] = bilan.ok;
  b["instant"] = bilan.instant;
  b["dossier"] = bilan.dossier;
  if (bilan.ok) {
    b["fichier"] = bilan.fichier;
    b["lignes"] = bilan.lignes;
  } else {
    b["raison"] = bilan.raison;
  }
  std::string details;
  if (bilan.ok) {
    details = "fichier=" + bilan.fichier;
    for (const auto& [t, n] : bilan.lignes.items()) details += ";" + t + "=" + std::to_string(n.get<std::int64_t>());
  } else {
    details = "raison=" + bilan.raison;
  }
  // Le bilan et son entrée de journal dans une même transaction.
  (void)base_.enTransaction("Bilan de la copie de sécurité", [&](OperationsTransaction& ops) -> Resultat<void> {
    // Read again inside the transaction so that the folder and the previous success are carried
    // over. `derniereReussie` changes only on success, so after a failure copieDue still measures
    // from the last good copy.
    auto e = ops.lireUn(kTableMeta, kCleCopiesSecurite);
    if (!e) return e.err();
    Json reglages = Json::object();
    if (e.valeur() && e.valeur()->is_object()) {
      const auto v = e.valeur()->find("valeur");
      if (v != e.valeur()->end() && v->is_object()) reglages = *v;
    }
    reglages["derniere"] = b;
    if (bilan.ok) reglages["derniereReussie"] = b;
    if (auto r = ops.poser(kTableMeta, Json{{"cle", kCleCopiesSecurite}, {"valeur", std::move(reglages)}}); !r) return r;
    auto j = ops.ajouterJournal(auteur, bilan.ok ? action::kCopieVerifiee : action::kCopieEchouee, bilan.dossier, details);
    if (!j) return j.err();
    return {};
  });
}

bool CopiesSecurite::copieDue() {
  const Json r = lireReglages();
  if (texteDuMembre(r, "dossier").empty()) return false;
  const auto it = r.find("derniereReussie");
  if (it == r.end() || !it->is_object()) return true;
  const std::string instant = texteDuMembre(*it, "instant");
  const auto ms = detail::msDepuisIso(instant);
  // An unreadable instant counts as due. The bound is inclusive: at exactly 86,400,000 ms the copy
  // is due, one millisecond earlier it is not.
  return !ms || horloge_.maintenantMs() - *ms >= kIntervalleCopiesMs;
}

bool CopiesSecurite::changementsDepuisCopie() {
  // The initial -1 means no copy has succeeded since this object was created; any write counted by
  // the base is then a change.
  const std::int64_t a = ecrituresALaCopie_.load();
  return a < 0 ? base_.compteEcritures() > 0 : base_.compteEcritures() > a;
}

void CopiesSecurite::demarrerPlanification(std::string auteur, std::int64_t periodeMs) {
  std::lock_guard garde(mutexFil_);
  if (fil_.joinable()) return;
  arret_ = false;
  fil_ = std::thread([this, auteur = std::move(auteur), periodeMs] {
    std::unique_lock v(mutexFil_);
    for (;;) {
      // The flag is taken and cleared under the lock before the copy, so a request arriving during
      // it sets the flag again and ends the next wait at once. The lock is released for the copy
      // itself, otherwise demanderCopie and arreter would block for its whole length.
      const bool demande = demande_;
      demande_ = false;
      v.unlock();
      if (demande || copieDue()) (void)copierMaintenant(auteur);
      v.lock();
      // Catches a stop requested while the lock was released: its notification found nobody
      // waiting.
      if (arret_) return;
      reveil_.wait_for(v, std::chrono::milliseconds(periodeMs), [&] { return arret_ || demande_; });
      if (arret_) return;
    }
  });
}

void CopiesSecurite::demanderCopie() {
  {
    std::lock_guard v(mutexFil_);
    demande_ = true;
  }
  reveil_.notify_all();
}

void CopiesSecurite::arreter() {
  {
    std::lock_guard v(mutexFil_);
    arret_ = true;
  }
  reveil_.notify_all();
  // Joined without holding mutexFil_, because the thread must take it again to see `arret_`;
  // holding it here would deadlock. A later call finds nothing to join.
  if (fil_.joinable()) fil_.join();
}

Json CopiesSecurite::etat() {
  const Json r = lireReglages();
  Json e = Json::object();
  const std::string dossier = texteDuMembre(r, "dossier");
  std::error_code ec;
  // The folder is kept in `meta` and the key in a file, so one can exist without the other; a copy
  // needs both.
  e["regle"] = !dossier.empty() && fs::exists(dossierDonnees_ / kFichierCleCopies, ec);
  e["dossier"] = dossier;
  e["dossierParDefaut"] = dossierParDefaut_.string();
  e["enCours"] = enCours_.load();
  e["progression"] = progression_.load();
  {
    std::lock_guard v(mutexEtat_);
    e["etape"] = etape_;
  }
  const auto derniere = r.find("derniere");
  const auto reussie = r.find("derniereReussie");
  e["derniere"] = derniere != r.end() ? *derniere : Json(nullptr);
  e["derniereReussie"] = reussie != r.end() ? *reussie : Json(nullptr);
  bool alerte = false;
  std::string raison;
  if (!dossier.empty()) {
    // The causes are tested in a fixed order and only the first match applies: key file gone, last
    // attempt failed, no success on record, last success too old.
    if (!e["regle"].get<bool>()) {
      alerte = true;
      raison = std::string(message::kCleCopiesRetiree);
    } else if (derniere != r.end() && derniere->is_object() && derniere->value("ok", true) == false) {
      alerte = true;
      raison = texteDuMembre(*derniere, "raison");
    } else if (reussie == r.end() || !reussie->is_object()) {
      alerte = true;
    } else if (const auto ms = detail::msDepuisIso(texteDuMembre(*reussie, "instant"));
               !ms || horloge_.maintenantMs() - *ms > kAgeAlerteCopiesMs) {
      // Reached when the instant is unreadable or strictly more than 172,800,000 ms old; at
      // exactly two days there is no alert yet.
      alerte = true;
      raison = "La dernière copie vérifiée a plus de deux jours.";
    }
  }
  e["alerte"] = alerte;
  e["raison"] = raison;
  return e;
}

}  // namespace korvan
