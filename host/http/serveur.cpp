#include "host/http/serveur.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "core/commun/erreur_systeme.h"

namespace korvan {

namespace {

using Horloge = std::chrono::steady_clock;

// Requête lue en entier, en attente d'un fil de service.
struct Travail {
  Descripteur connexion;
  RequeteHttp requete;
};

}  // namespace

struct ServeurHttp::Partage {
  GestionnaireHttp gestionnaire;
  OptionsServeurHttp options;
  std::atomic<bool> arret{false};
  std::atomic<bool> ecouteFinie{false};
  mutable std::mutex m;
  std::condition_variable cv;
  std::deque<Travail> file;      // requêtes complètes, dans l'ordre d'arrivée
  std::size_t octetsEnFile = 0;  // corps des requêtes en file
  std::size_t fils = 0;          // fils de service vivants
  std::size_t actives = 0;       // connexions en cours de service
};

namespace {

using Partage = ServeurHttp::Partage;

// Lectures d'au plus `tailleLecture` octets enchaînées pour une connexion prête, avant de
// passer aux autres : un gros corps avance vite sans affamer les autres connexions.
constexpr int kLecturesParTour = 16;
// Acceptations par tour du fil d'écoute, pour la même raison.
constexpr int kAcceptationsParTour = 64;

int enMs(std::chrono::milliseconds d) {
  const auto n = d.count();
  return n < 0 ? 0 : n > 60000 ? 60000 : static_cast<int>(n);
}

// Arrondi au-dessus : un poll qui rendrait la main avant l'échéance tournerait à vide.
int msAvant(Horloge::time_point echeance, Horloge::time_point maintenant) {
  if (echeance <= maintenant) return 0;
  return enMs(std::chrono::ceil<std::chrono::milliseconds>(echeance - maintenant));
}

// Lit et jette ce que le client envoie encore, jusqu'à sa fermeture ou la fin du délai.
void drainer(Prise fd, std::chrono::milliseconds delai) {
  if (!reseau::fermerEmission(fd)) return;
  const auto limite = Horloge::now() + delai;
  char poubelle[4096];
  for (;;) {
    const int reste = msAvant(limite, Horloge::now());
    if (reste <= 0) return;
    const Prise prises[] = {fd};
    std::uint8_t pretes[1] = {0};
    const int r = reseau::attendreLecture(prises, pretes, reste);
    if (r < 0 && reseau::estInterruption(reseau::derniereErreur())) continue;
    if (r <= 0) return;
    const long n = reseau::recevoir(fd, poubelle, sizeof poubelle, true);
    if (n < 0 && reseau::estAttente(reseau::derniereErreur())) continue;
    if (n <= 0) return;
  }
}

// Sur un fil de service. Le socket est fermé au retour, avant que la connexion ne soit
// comptée finie.
void servirConnexion(Partage& p, Travail travail) noexcept {
  const Prise fd = travail.connexion.get();
  const OptionsServeurHttp& options = p.options;
  // Aucune exception ne sort du fil (mémoire épuisée comprise) : la connexion est fermée.
  try {
    // Écriture bloquante bornée par le délai d'écriture ; la lecture est déjà faite.
    if (!configurerConnexion(fd, options.limites)) return;
    EcrivainReponse ecrivain(fd);
    try {
      p.gestionnaire(travail.requete, ecrivain);
    } catch (...) {
      if (!ecrivain.envoyee()) (void)ecrivain.envoyer(ReponseHttp::texte(500, "Internal Server Error"));
    }
    if (ecrivain.envoyee()) drainer(fd, options.drainageMax);
  } catch (...) {
  }
}

// Prend les requêtes de la file une à une ; finit quand la file est vide.
void filDeService(const std::shared_ptr<Partage>& partage) {
  Partage& p = *partage;
  for (;;) {
    std::optional<Travail> travail;
    {
      std::lock_guard verrou(p.m);
      if (p.file.empty()) {
        --p.fils;
        p.cv.notify_all();
        return;
      }
      travail.emplace(std::move(p.file.front()));
      p.file.pop_front();
      p.octetsEnFile -= travail->requete.corps.size();
      ++p.actives;
    }
    servirConnexion(p, std::move(*travail));
    travail.reset();
    std::lock_guard verrou(p.m);
    --p.actives;
  }
}

// Crée les fils de service qui manquent pour la file, dans la borne. Faux si des requêtes
// attendent sans aucun fil pour les prendre (création impossible).
bool assurerFils(const std::shared_ptr<Partage>& partage) {
  Partage& p = *partage;
  const std::size_t max = p.options.connexionsMax == 0 ? 1 : p.options.connexionsMax;
  std::lock_guard verrou(p.m);
  while (p.fils < max && p.fils < p.actives + p.file.size()) {
    ++p.fils;
    try {
      std::thread(filDeService, partage).detach();
    } catch (...) {
      --p.fils;
      break;
    }
  }
  return p.fils > 0 || p.file.empty();
}

std::size_t tailleFile(Partage& p) {
  std::lock_guard verrou(p.m);
  return p.file.size();
}

std::size_t octetsEnFile(Partage& p) {
  std::lock_guard verrou(p.m);
  return p.octetsEnFile;
}

// Connexion que le fil d'écoute est en train de lire.
struct EnLecture {
  Descripteur connexion;
  std::string adresse;  // IP du pair, pour ceux qui freinent par adresse
  LecteurRequete lecteur;
  Horloge::time_point limite;        // acceptation + délai de la requête entière
  Horloge::time_point dernierOctet;  // pour le délai de silence

  Horloge::time_point echeance(const LimitesHttp& limites) const {
    return std::min(limite, dernierOctet + limites.delaiLecture);
  }
};

// Lit ce qui est arrivé sur une connexion prête, sans jamais attendre.
void lireDisponible(EnLecture& l, std::vector<char>& bloc, Horloge::time_point maintenant) {
  for (int k = 0; k < kLecturesParTour && l.lecteur.etat() == LecteurRequete::Etat::EnCours; ++k) {
    const std::size_t demande = std::min(l.lecteur.aLire(), bloc.size());
    const long n = reseau::recevoir(l.connexion.get(), bloc.data(), demande, true);
    if (n > 0) {
      l.dernierOctet = maintenant;
      l.lecteur.ajouter(std::string_view(bloc.data(), std::min(static_cast<std::size_t>(n), demande)));
      continue;
    }
    if (n < 0 && reseau::estAttente(reseau::derniereErreur())) return;
    // Fermeture ou erreur du pair : tête incomplète rejetée, corps court gardé tel quel.
    l.lecteur.finDeFlux();
  }
}

// Après une lecture : une requête complète part dans la file, une requête rejetée est fermée
// sans réponse. Dans les deux cas la connexion quitte la lecture (descripteur rendu invalide).
void conclure(Partage& p, EnLecture& l) {
  switch (l.lecteur.etat()) {
    case LecteurRequete::Etat::EnCours:
      return;
    case LecteurRequete::Etat::Rejetee:
      l.connexion.fermer();
      return;
    case LecteurRequete::Etat::Complete: {
      Travail travail{std::move(l.connexion), l.lecteur.prendre()};
      travail.requete.adresseClient = std::move(l.adresse);
      std::lock_guard verrou(p.m);
      p.file.push_back(std::move(travail));
      p.octetsEnFile += p.file.back().requete.corps.size();
      return;
    }
  }
}

void retirerFinies(std::vector<EnLecture>& lectures) {
  std::erase_if(lectures, [](const EnLecture& l) { return !l.connexion.valide(); });
}

// Au-delà du budget d'octets, ferme d'abord la connexion en lecture qui en retient le plus : un
// client qui pousse un gros corps lentement perd sa place avant les petites requêtes.
void tenirBudget(Partage& p, std::vector<EnLecture>& lectures) {
  std::size_t total = octetsEnFile(p);
  for (const auto& l : lectures) total += l.lecteur.octetsRetenus();
  while (total > p.options.octetsEnAttenteMax && !lectures.empty()) {
    const auto plus = std::max_element(lectures.begin(), lectures.end(), [](const EnLecture& a, const EnLecture& b) {
      return a.lecteur.octetsRetenus() < b.lecteur.octetsRetenus();
    });
    total -= plus->lecteur.octetsRetenus();
    lectures.erase(plus);
  }
}

void boucleEcoute(const std::shared_ptr<Partage>& partage, Descripteur ecoute) {
  Partage& p = *partage;
  const OptionsServeurHttp& options = p.options;
  const LimitesHttp& limites = options.limites;
  const std::size_t enAttenteMax = std::max<std::size_t>(1, options.connexionsEnAttenteMax);
  std::vector<EnLecture> lectures;  // dans l'ordre d'acceptation : la plus ancienne en tête
  std::vector<Prise> sondes;
  std::vector<std::uint8_t> pretes;
  std::vector<char> bloc(std::max<std::size_t>(1, limites.tailleLecture));
  Horloge::time_point ecouteReprise{};  // après un échec d'acceptation

  while (!p.arret.load()) {
    try {
      assurerFils(partage);
      auto maintenant = Horloge::now();
      // À la borne, on n'accepte que s'il reste une connexion en lecture à fermer pour faire place.
      const bool borneAtteinte = tailleFile(p) + lectures.size() >= enAttenteMax;
      const bool accepter = maintenant >= ecouteReprise && (!borneAtteinte || !lectures.empty());
      int attente = enMs(options.sondage);
      if (maintenant < ecouteReprise) attente = std::min(attente, msAvant(ecouteReprise, maintenant));
      sondes.clear();
      if (accepter) sondes.push_back(ecoute.get());
      for (const auto& l : lectures) {
        sondes.push_back(l.connexion.get());
        attente = std::min(attente, msAvant(l.echeance(limites), maintenant));
      }

      pretes.assign(sondes.size(), 0);
      const int r = reseau::attendreLecture(sondes, pretes, attente);
      if (r < 0) {
        if (!reseau::estInterruption(reseau::derniereErreur())) std::this_thread::sleep_for(options.pauseApresErreur);
        continue;
      }
      if (p.arret.load()) continue;
      maintenant = Horloge::now();

      const std::size_t decalage = accepter ? 1 : 0;
      for (std::size_t i = 0; r > 0 && i < lectures.size(); ++i) {
        if (!pretes[i + decalage]) continue;
        EnLecture& l = lectures[i];
        try {
          lireDisponible(l, bloc, maintenant);
          conclure(p, l);
        } catch (...) {
          l.connexion.fermer();  // mémoire épuisée : cette connexion seule est abandonnée
        }
      }
      retirerFinies(lectures);
      tenirBudget(p, lectures);

      if (r > 0 && accepter && pretes[0]) {
        for (int k = 0; k < kAcceptationsParTour; ++k) {
          const std::size_t tenues = tailleFile(p) + lectures.size();
          if (tenues >= enAttenteMax && lectures.empty()) break;
          std::string adressePair;
          const Prise fd = reseau::accepter(ecoute.get(), adressePair);
          if (fd == kPriseAucune) {
            const int code = reseau::derniereErreur();
            if (!reseau::estAttente(code) && !reseau::estInterruption(code) && !reseau::estAbandon(code))
              ecouteReprise = Horloge::now() + options.pauseApresErreur;
            break;
          }
          Descripteur connexion(fd);
          // Place faite par la connexion en lecture la plus ancienne.
          if (tenues >= enAttenteMax) lectures.erase(lectures.begin());
          lectures.push_back(EnLecture{std::move(connexion), std::move(adressePair), LecteurRequete(limites),
                                       maintenant + limites.delaiRequete, maintenant});
        }
      }

      // Délais dépassés : fermeture sans réponse. Après la lecture de ce qui est arrivé, jamais
      // avant : un fil d'écoute retardé (machine chargée) ne ferme pas une connexion dont les
      // octets attendaient d'être lus.
      for (auto& l : lectures)
        if (l.echeance(limites) <= maintenant) l.connexion.fermer();
      retirerFinies(lectures);
    } catch (...) {
      // Mémoire épuisée hors d'une connexion précise : on souffle avant de reprendre.
      std::this_thread::sleep_for(options.pauseApresErreur);
    }
  }

  ecoute.fermer();
  // Dernière lecture sans attente : une requête déjà arrivée en entier est servie.
  for (auto& l : lectures) {
    try {
      lireDisponible(l, bloc, Horloge::now());
      conclure(p, l);
    } catch (...) {
    }
  }
  lectures.clear();
  if (!assurerFils(partage)) {
    // Aucun fil possible : les requêtes en file sont fermées sans réponse plutôt que perdues
    // de vue par arreter().
    std::deque<Travail> abandon;
    std::lock_guard verrou(p.m);
    abandon.swap(p.file);
    p.octetsEnFile = 0;
  }
  {
    std::lock_guard verrou(p.m);
    p.ecouteFinie.store(true);
  }
  p.cv.notify_all();
}

}  // namespace

Resultat<void> EcrivainReponse::envoyer(const ReponseHttp& reponse) {
  if (envoyee_) return erreur(CodeErreur::Interne, "Réponse déjà envoyée");
  envoyee_ = true;
  return ecrireReponse(fd_, reponse);
}

GestionnaireHttp gestionnaireSimple(std::function<ReponseHttp(RequeteHttp&)> construire) {
  return [construire = std::move(construire)](RequeteHttp& requete, EcrivainReponse& ecrivain) {
    const ReponseHttp reponse = construire(requete);
    (void)ecrivain.envoyer(reponse);
  };
}

ServeurHttp::ServeurHttp(std::shared_ptr<Partage> partage, std::uint16_t port)
    : partage_(std::move(partage)), port_(port) {}

Resultat<std::unique_ptr<ServeurHttp>> ServeurHttp::demarrer(Descripteur ecoute, GestionnaireHttp gestionnaire,
                                                              OptionsServeurHttp options) {
  if (auto r = reglerNonBloquant(ecoute.get(), true); !r) return r.err();
  const auto port = portLocal(ecoute.get());
  if (!port) return port.err();
  auto partage = std::make_shared<Partage>();
  partage->gestionnaire = std::move(gestionnaire);
  partage->options = options;
  std::unique_ptr<ServeurHttp> serveur(new ServeurHttp(partage, *port));
  try {
    serveur->ecoute_ = std::thread(boucleEcoute, partage, std::move(ecoute));
  } catch (const std::system_error& e) {
    return erreur(CodeErreur::Interne,
                  "Création du fil d'écoute impossible : " + descriptionErreurSysteme(e.code().value()));
  }
  return serveur;
}

Resultat<std::unique_ptr<ServeurHttp>> ServeurHttp::ouvrir(std::string_view ip, std::uint16_t port,
                                                            GestionnaireHttp gestionnaire,
                                                            OptionsServeurHttp options) {
  auto ecoute = lierEcoute(ip, port);
  if (!ecoute) return ecoute.err();
  return demarrer(std::move(ecoute).valeur(), std::move(gestionnaire), options);
}

ServeurHttp::~ServeurHttp() { arreter(); }

void ServeurHttp::demanderArret() noexcept {
  partage_->arret.store(true);
  partage_->cv.notify_all();
}

void ServeurHttp::arreter() {
  demanderArret();
  if (ecoute_.joinable()) ecoute_.join();
  std::unique_lock verrou(partage_->m);
  partage_->cv.wait(verrou, [&] { return partage_->fils == 0 && partage_->file.empty(); });
}

bool ServeurHttp::termine() const {
  std::lock_guard verrou(partage_->m);
  return partage_->ecouteFinie.load() && partage_->fils == 0 && partage_->file.empty();
}

std::size_t ServeurHttp::connexionsActives() const {
  std::lock_guard verrou(partage_->m);
  return partage_->actives;
}

std::size_t ServeurHttp::requetesEnFile() const { return tailleFile(*partage_); }

}  // namespace korvan
