#include "core/commun/json.h"

#include <unordered_map>
#include <utility>
#include <vector>

namespace korvan {
namespace {

// Construit le document à partir des événements du lecteur en flux de nlohmann (qui, lui,
// n'est pas récursif). L'ordered_json ordinaire cherche chaque nouveau membre linéairement :
// 60 000 membres coûtaient des secondes. Ici un membre est ajouté en fin de liste, et un
// index des clés n'est construit qu'au-delà de quelques membres pour repérer les doublons.
class Constructeur final : public nlohmann::json_sax<Json> {
 public:
  explicit Constructeur(const LimitesJson& limites) : limites_(limites) {}

  bool null() override { return poser(Json(nullptr)); }
  bool boolean(bool v) override { return poser(Json(v)); }
  bool number_integer(number_integer_t v) override { return poser(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return poser(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return poser(Json(v)); }
  bool string(string_t& v) override { return poser(Json(std::move(v))); }
  bool binary(binary_t&) override { return echouer("Texte JSON invalide : contenu binaire inattendu."); }

  bool start_object(std::size_t) override { return ouvrir(Json::object()); }
  bool start_array(std::size_t) override { return ouvrir(Json::array()); }
  bool end_object() override { return fermer(); }
  bool end_array() override { return fermer(); }

  bool key(string_t& cle) override {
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

  bool poser(Json&& v) {
    if (placer(std::move(v)) == nullptr)
      return echouer("Objet JSON trop grand (plus de " + std::to_string(limites_.membresMax) + " membres).");
    return true;
  }

  bool ouvrir(Json&& conteneur) {
    if (pile_.size() >= limites_.profondeurMax)
      return echouer("Texte JSON trop imbriqué (plus de " + std::to_string(limites_.profondeurMax) + " niveaux).");
    Json* place = placer(std::move(conteneur));
    if (place == nullptr)
      return echouer("Objet JSON trop grand (plus de " + std::to_string(limites_.membresMax) + " membres).");
    pile_.push_back(Cadre{place, {}, {}});
    return true;
  }

  bool fermer() {
    pile_.pop_back();
    return true;
  }

  const LimitesJson& limites_;
  std::vector<Cadre> pile_;
};

std::string enMio(std::size_t octets) {
  if (octets % (1024u * 1024u) == 0) return std::to_string(octets / (1024u * 1024u)) + " Mio";
  return std::to_string(octets) + " octets";
}

}  // namespace

Resultat<Json> analyserJson(std::string_view texte, const LimitesJson& limites) {
  if (texte.size() > limites.tailleMax)
    return erreur(CodeErreur::Invalide, "Texte JSON trop volumineux (plus de " + enMio(limites.tailleMax) + ").");
  Constructeur constructeur(limites);
  bool ok = false;
  try {
    ok = Json::sax_parse(texte.begin(), texte.end(), &constructeur, nlohmann::detail::input_format_t::json,
                         /*strict=*/true);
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
