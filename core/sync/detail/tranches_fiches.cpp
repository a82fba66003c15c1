#include "core/sync/detail/tranches_fiches.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/commun/detail/lecteur_evenements_json.h"
#include "core/modules/module.h"
#include "core/store/regles_ecriture.h"

namespace korvan::detail {
namespace {

constexpr std::size_t kProfondeurMax = 64;  // racine comprise, comme toute lecture
constexpr std::size_t kMembresMax = 10000;

int rangModule(std::string_view table) {
  const auto& modules = modulesAtelier();
  for (std::size_t i = 0; i < modules.size(); ++i)
    if (modules[i].table == table) return static_cast<int>(i);
  return -1;
}

// Récepteur des événements du lecteur en flux. Rien de ce qu'il lit n'est construit : il tient
// une pile de rôles (un par conteneur suivi), l'état de la fiche ouverte et les tranches.
class Decoupeur final : public nlohmann::json_sax<Json> {
 public:
  explicit Decoupeur(FormeDocument forme) : forme_(forme) {}

  bool null() override { return scalaire(Json()); }
  bool boolean(bool v) override { return scalaire(Json(v)); }
  bool number_integer(number_integer_t v) override { return scalaire(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return scalaire(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return scalaire(Json(v)); }
  bool string(string_t& v) override {
    if (ecart_ > 0 || pile_.empty()) return !pile_.empty() || refuser();
    // Seuls l'`id` d'une fiche et `version_format` lisent un texte : pas de copie ailleurs.
    const Cadre& p = pile_.back();
    if (p.role == Role::Fiche && cleFiche_ == CleFiche::Id) {
      idOk_ = !v.empty();
      return true;
    }
    return scalaire(Json());  // un texte vaut ici « pas un nombre »
  }
  bool binary(binary_t&) override { return refuser(); }

  bool start_object(std::size_t) override { return ouvrir(true); }
  bool start_array(std::size_t) override { return ouvrir(false); }
  bool end_object() override { return fermer(); }
  bool end_array() override { return fermer(); }

  bool key(string_t& cle) override {
    if (ecart_ > 0) return true;
    Cadre& c = pile_.back();
    // Les clés répétées comptent : un peu plus strict que l'arbre, qui ne compte que les distinctes.
    if (++c.membres > kMembresMax) return plafond("Un objet a plus de 10 000 membres.");
    switch (c.role) {
      case Role::Racine:
      case Role::Tables: cle_ = std::move(cle); break;
      case Role::Fiche:
        cleFiche_ = cle == "id" ? CleFiche::Id : cle == "version_enregistrement" ? CleFiche::Version : CleFiche::Autre;
        break;
      default: break;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

  std::size_t position = 0;  // tenu par le lecteur
  DocumentEnTranches doc;
  std::string cause;  // plafond franchi

 private:
  enum class Role : std::uint8_t { Racine, Tables, Table, Fiche, Suppressions, Suppression, Structure, Interieur };
  enum class CleFiche : std::uint8_t { Id, Version, Autre };
  struct Cadre {
    Role role;
    std::uint32_t membres = 0;
    std::uint32_t debut = 0;  // fiche, suppression, structure : « { » dans le texte
    int table = -1;           // table : rang dans doc.tables
  };

  bool refuser() { return false; }
  bool plafond(std::string message) {
    cause = std::move(message);
    return false;
  }

  // La table `nom` repart de zéro : la dernière valeur d'un membre répété compte.
  int tableNeuve(const std::string& nom) {
    for (std::size_t i = 0; i < doc.tables.size(); ++i)
      if (doc.tables[i].table == nom) {
        doc.tables[i] = TableEnTranches{nom, {}, 0, 0};
        return static_cast<int>(i);
      }
    doc.tables.push_back(TableEnTranches{nom, {}, 0, 0});
    return static_cast<int>(doc.tables.size() - 1);
  }
  void oublierTable(const std::string& nom) {
    std::erase_if(doc.tables, [&](const TableEnTranches& t) { return t.table == nom; });
  }

  // Ce que devient une valeur qui commence sous le sommet de la pile. Rend faux pour refuser
  // le texte ; `role` reçoit le rôle du conteneur gardé, rien pour un conteneur oublié.
  bool placer(char genre, const Json* scalaire, std::optional<Role>& role) {
    if (pile_.empty()) {
      if (genre != '{') return refuser();
      role = Role::Racine;
      return true;
    }
    const Cadre& p = pile_.back();
    const bool paquet = forme_ == FormeDocument::Paquet;
    switch (p.role) {
      case Role::Racine:
        if (paquet) {
          if (cle_ == "version_format") {
            doc.versionFormat = scalaire != nullptr ? *scalaire : Json();
          } else if (cle_ == "tables") {
            if (genre != '{') return refuser();
            doc.tables.clear();
            role = Role::Tables;
          } else if (cle_ == "tombstones") {
            if (genre != '[') return refuser();
            doc.tombstones.clear();
            doc.avecTombstones = true;
            role = Role::Suppressions;
          }
          return true;
        }
        if (cle_ == "structure") {
          doc.structure.reset();
          if (genre == '{') role = Role::Structure;
        } else if (rangModule(cle_) >= 0) {
          if (genre == '[') {
            role = Role::Table;
          } else {
            oublierTable(cle_);
          }
        }
        return true;
      case Role::Tables:
        if (rangModule(cle_) < 0) return true;
        if (genre != '[') return refuser();
        role = Role::Table;
        return true;
      case Role::Table:
        if (genre == '{') {
          role = Role::Fiche;
          idOk_ = false;
          versionOk_ = true;  // admise sans `version_enregistrement`
          return true;
        }
        if (!paquet) return refuser();
        ++doc.tables[static_cast<std::size_t>(p.table)].ignorees;
        return true;
      case Role::Fiche:
        if (cleFiche_ == CleFiche::Id) idOk_ = false;  // un texte non vide seulement (string())
        if (cleFiche_ == CleFiche::Version) {
          const auto v = scalaire != nullptr ? versionDepuisJson(*scalaire) : std::nullopt;
          versionOk_ = v && *v >= 1;
        }
        if (genre != 'v') role = Role::Interieur;
        return true;
      case Role::Suppressions:
        if (genre == '{') role = Role::Suppression;  // seuls les objets comptent
        return true;
      default:
        if (genre != 'v') role = Role::Interieur;
        return true;
    }
  }

  bool scalaire(const Json& v) {
    if (ecart_ > 0) return true;
    std::optional<Role> role;
    return placer('v', &v, role);
  }

  bool ouvrir(bool objet) {
    if (pile_.size() + ecart_ >= kProfondeurMax) return refuser();
    if (ecart_ > 0) {
      ++ecart_;
      return true;
    }
    std::optional<Role> role;
    if (!placer(objet ? '{' : '[', nullptr, role)) return false;
    if (!role) {
      ecart_ = 1;
      return true;
    }
    Cadre c{*role};
    c.debut = static_cast<std::uint32_t>(position - 1);
    if (*role == Role::Table) c.table = tableNeuve(cle_);
    pile_.push_back(c);
    return true;
  }

  bool fermer() {
    if (ecart_ > 0) {
      --ecart_;
      return true;
    }
    const Cadre c = pile_.back();
    pile_.pop_back();
    const Tranche t{c.debut, static_cast<std::uint32_t>(position - c.debut)};
    switch (c.role) {
      case Role::Fiche: {
        if (t.longueur > kTrancheFicheMax) return plafond("Une fiche dépasse 1 Mio.");
        TableEnTranches& table = doc.tables[static_cast<std::size_t>(pile_.back().table)];
        if (!idOk_) {
          if (forme_ == FormeDocument::Sauvegarde) return refuser();
          ++table.ignorees;
        } else if (!versionOk_) {
          ++table.horsVersion;
        } else {
          if (++fiches_ > kFichesDocumentMax) return plafond("Plus de 500 000 fiches.");
          table.fiches.push_back(t);
        }
        return true;
      }
      case Role::Suppression:
        if (t.longueur > kTrancheFicheMax) return plafond("Une suppression dépasse 1 Mio.");
        if (++suppressions_ > kSuppressionsDocumentMax) return plafond("Plus de 20 000 suppressions.");
        doc.tombstones.push_back(t);
        return true;
      case Role::Structure:
        if (t.longueur > kTrancheFicheMax) return plafond("Les paramètres dépassent 1 Mio.");
        doc.structure = t;
        return true;
      default: return true;
    }
  }

  FormeDocument forme_;
  std::vector<Cadre> pile_;
  std::string cle_;  // clé en cours de la racine ou de `tables`
  CleFiche cleFiche_ = CleFiche::Autre;
  bool idOk_ = false;
  bool versionOk_ = true;
  std::size_t fiches_ = 0;        // gardées en tout, membres répétés compris
  std::size_t suppressions_ = 0;  // idem
  std::size_t ecart_ = 0;         // profondeur dans la valeur oubliée en cours
};

}  // namespace

Resultat<DocumentEnTranches> decouperDocument(std::string_view texte, FormeDocument forme) {
  if (texte.size() >= std::numeric_limits<std::uint32_t>::max()) return erreur(CodeErreur::Invalide, std::string());
  Decoupeur d(forme);
  bool ok = false;
  try {
    ok = lireEvenementsJson(texte, d, &d.position);
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) return erreur(CodeErreur::Invalide, std::move(d.cause));
  std::stable_sort(d.doc.tables.begin(), d.doc.tables.end(), [&](const TableEnTranches& a, const TableEnTranches& b) {
    return rangModule(a.table) < rangModule(b.table);
  });
  return std::move(d.doc);
}

Resultat<Json> lireTranche(std::string_view texte, Tranche t) {
  return analyserJson(t.dans(texte), LimitesJson{kTrancheFicheMax, kProfondeurMax, kMembresMax, 0});
}

}  // namespace korvan::detail
