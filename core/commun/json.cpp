#include "core/commun/json.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "core/commun/detail/lecteur_evenements_json.h"

namespace korvan {
namespace {

// Construit le document à partir des événements du lecteur en flux de nlohmann (qui, lui,
// n'est pas récursif). L'ordered_json ordinaire cherche chaque nouveau membre linéairement :
// 60 000 membres coûtaient des secondes. Ici un membre est ajouté en fin de liste, et un
// index des clés n'est construit qu'au-delà de quelques membres pour repérer les doublons.
class Constructeur final : public nlohmann::json_sax<Json> {
 public:
  Constructeur(const LimitesJson& limites, const TriJson* garder) : limites_(limites), garder_(garder) {}

  bool null() override { return poser(nullptr); }
  bool boolean(bool v) override { return poser(v); }
  bool number_integer(number_integer_t v) override { return poser(v); }
  bool number_unsigned(number_unsigned_t v) override { return poser(v); }
  bool number_float(number_float_t v, const string_t&) override { return poser(v); }
  bool string(string_t& v) override { return poser(std::move(v)); }
  bool binary(binary_t&) override { return echouer("Texte JSON invalide : contenu binaire inattendu."); }

  bool start_object(std::size_t) override { return ouvrir('{'); }
  bool start_array(std::size_t) override { return ouvrir('['); }
  bool end_object() override { return fermer(); }
  bool end_array() override { return fermer(); }

  bool key(string_t& cle) override {
    if (ecart_ > 0) return true;
    Cadre& c = pile_.back();
    c.cle = std::move(cle);
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    if (message_.empty())
      message_ = "Texte JSON invalide (caractère " + std::to_string(position) + ").";
    return false;
  }

  Json racine;
  std::string message_;

 private:
  struct Cadre {
    Json* valeur;
    std::string cle;                                     // clé du prochain membre (objets)
    std::string nom;                                     // clé de ce conteneur dans son parent (tri)
    bool dansTableau = false;                            // élément d'un tableau (tri)
    std::unordered_map<std::string, std::size_t> index;  // clé → position, construit au besoin
  };
  static constexpr std::size_t kSeuilIndex = 16;

  bool echouer(std::string message) {
    if (message_.empty()) message_ = std::move(message);
    return false;
  }

  // Place une valeur dans le conteneur ouvert ; renvoie son adresse (stable tant que le
  // conteneur ne reçoit rien d'autre, ce qui vaut pour un conteneur encore ouvert).
  Json* placer(Json&& v) {
    // Chaque valeur construite coûte quelques dizaines d'octets : leur nombre borne la mémoire.
    if (limites_.valeursMax != 0 && ++valeurs_ > limites_.valeursMax) {
      echouer("Texte JSON trop volumineux (plus de " + std::to_string(limites_.valeursMax) + " valeurs).");
      return nullptr;
    }
    if (pile_.empty()) {
      racine = std::move(v);
      return &racine;
    }
    Cadre& c = pile_.back();
    if (c.valeur->is_array()) {
      auto& tableau = c.valeur->get_ref<Json::array_t&>();
      tableau.push_back(std::move(v));
      return &tableau.back();
    }
    auto& objet = c.valeur->get_ref<Json::object_t&>();
    auto& membres = static_cast<Json::object_t::Container&>(objet);
    // Doublon : la première place, la dernière valeur (comme le lecteur habituel).
    if (membres.size() < kSeuilIndex) {
      for (auto& m : membres)
        if (m.first == c.cle) {
          m.second = std::move(v);
          return &m.second;
        }
    } else {
      if (c.index.empty())
        for (std::size_t i = 0; i < membres.size(); ++i) c.index.emplace(membres[i].first, i);
      if (const auto it = c.index.find(c.cle); it != c.index.end()) {
        membres[it->second].second = std::move(v);
        return &membres[it->second].second;
      }
      c.index.emplace(c.cle, membres.size());
    }
    if (membres.size() >= limites_.membresMax) return nullptr;
    membres.emplace_back(std::move(c.cle), std::move(v));
    return &membres.back().second;
  }

  // Vrai quand la valeur qui arrive est à oublier (dans une valeur écartée, ou refusée par le
  // tri). Un conteneur refusé ouvre l'écart, refermé à sa fin.
  bool ecartee(char genre) {
    if (ecart_ > 0) {
      if (genre != 'v') ++ecart_;
      return true;
    }
    if (garder_ == nullptr) return false;
    // Chemin : la place de chaque conteneur ouvert dans son parent, puis celle de la valeur.
    chemin_.clear();
    for (std::size_t i = 1; i < pile_.size(); ++i) chemin_.push_back(pile_[i].dansTableau ? nullptr : &pile_[i].nom);
    if (!pile_.empty()) chemin_.push_back(pile_.back().valeur->is_array() ? nullptr : &pile_.back().cle);
    if ((*garder_)(chemin_, genre)) return false;
    if (genre != 'v') ecart_ = 1;
    return true;
  }

  // La valeur n'est construite qu'une fois gardée.
  template <typename T>
  bool poser(T&& v) {
    if (ecartee('v')) return true;
    if (placer(Json(std::forward<T>(v))) == nullptr)
      return echouer("Objet JSON trop grand (plus de " + std::to_string(limites_.membresMax) + " membres).");
    return true;
  }

  bool ouvrir(char genre) {
    if (pile_.size() + ecart_ >= limites_.profondeurMax)
      return echouer("Texte JSON trop imbriqué (plus de " + std::to_string(limites_.profondeurMax) + " niveaux).");
    if (ecartee(genre)) return true;
    // Gardés avant que placer() ne déplace la clé : le tri des enfants en a besoin.
    const bool dansTableau = !pile_.empty() && pile_.back().valeur->is_array();
    std::string nom = garder_ != nullptr && !pile_.empty() && !dansTableau ? pile_.back().cle : std::string();
    Json* place = placer(genre == '{' ? Json::object() : Json::array());
    if (place == nullptr)
      return echouer("Objet JSON trop grand (plus de " + std::to_string(limites_.membresMax) + " membres).");
    pile_.push_back(Cadre{place, {}, std::move(nom), dansTableau, {}});
    return true;
  }

  bool fermer() {
    if (ecart_ > 0) {
      --ecart_;
      return true;
    }
    pile_.pop_back();
    return true;
  }

  const LimitesJson& limites_;
  const TriJson* garder_;
  std::vector<Cadre> pile_;
  std::vector<const std::string*> chemin_;
  std::size_t valeurs_ = 0;
  std::size_t ecart_ = 0;  // profondeur dans la valeur écartée en cours
};

std::string enMio(std::size_t octets) {
  if (octets % (1024u * 1024u) == 0) return std::to_string(octets / (1024u * 1024u)) + " Mio";
  return std::to_string(octets) + " octets";
}

Resultat<Json> analyser(std::string_view texte, const LimitesJson& limites, const TriJson* garder) {
  if (texte.size() > limites.tailleMax)
    return erreur(CodeErreur::Invalide, "Texte JSON trop volumineux (plus de " + enMio(limites.tailleMax) + ").");
  Constructeur constructeur(limites, garder);
  bool ok = false;
  try {
    // La lecture sélective sert aux grands fichiers venus de l'extérieur : le lecteur du
    // projet ne garde rien des caractères de structure (voir lecteur_evenements_json.h).
    ok = garder != nullptr ? detail::lireEvenementsJson(texte, constructeur)
                           : Json::sax_parse(texte.begin(), texte.end(), &constructeur,
                                             nlohmann::detail::input_format_t::json, /*strict=*/true);
  } catch (const std::bad_alloc&) {
    return erreur(CodeErreur::Interne, "Mémoire insuffisante pour lire ce texte JSON.");
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) {
    if (constructeur.message_.empty()) constructeur.message_ = "Texte JSON invalide.";
    return erreur(CodeErreur::Invalide, std::move(constructeur.message_));
  }
  return std::move(constructeur.racine);
}

}  // namespace

Resultat<Json> analyserJson(std::string_view texte, const LimitesJson& limites) {
  return analyser(texte, limites, nullptr);
}

Resultat<Json> analyserJsonSelectif(std::string_view texte, const LimitesJson& limites, const TriJson& garder) {
  return analyser(texte, limites, &garder);
}

std::optional<Json> lireJson(std::string_view texte, const LimitesJson& limites) {
  auto r = analyserJson(texte, limites);
  if (!r) return std::nullopt;
  return std::move(r).valeur();
}

std::string ecrireJson(const Json& valeur) {
  return valeur.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string texteDuMembre(const Json& objet, std::string_view nom) {
  if (!objet.is_object()) return std::string();
  const auto it = objet.find(nom);
  return it != objet.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace korvan
