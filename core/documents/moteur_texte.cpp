#include "core/documents/moteur_texte.h"

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <span>
#include <string>

#include "core/commun/plateforme/systeme.h"

extern "C" {
extern const unsigned char korvan_roboto_regular_debut[], korvan_roboto_regular_fin[];
extern const unsigned char korvan_roboto_medium_debut[], korvan_roboto_medium_fin[];
extern const unsigned char korvan_roboto_italic_debut[], korvan_roboto_italic_fin[];
extern const unsigned char korvan_roboto_medium_italic_debut[], korvan_roboto_medium_italic_fin[];
}

namespace korvan {
namespace {

struct Face {
  const char* nom;
  const unsigned char* debut;
  const unsigned char* fin;
};

const Face kFaces[] = {
    {"Roboto-Regular.ttf", korvan_roboto_regular_debut, korvan_roboto_regular_fin},
    {"Roboto-Medium.ttf", korvan_roboto_medium_debut, korvan_roboto_medium_fin},
    {"Roboto-Italic.ttf", korvan_roboto_italic_debut, korvan_roboto_italic_fin},
    {"Roboto-MediumItalic.ttf", korvan_roboto_medium_italic_debut, korvan_roboto_medium_italic_fin},
};

std::string echec(const std::string& detail) { return "Polices des documents indisponibles : " + detail; }

// Fichier lisible jusqu'à la fin du processus : pango veut de vrais fichiers de police.
Resultat<std::string> fichierMemoire(const Face& face) {
  auto chemin = systeme::fichierLectureSeule(
      face.nom, std::span<const unsigned char>(face.debut, static_cast<std::size_t>(face.fin - face.debut)));
  if (!chemin) return erreur(CodeErreur::Interne, echec(chemin.message()));
  return chemin;
}

}  // namespace

namespace {
thread_local VoieRendu voieDuFil = VoieRendu::Poste;
}  // namespace

VoieRenduDuFil::VoieRenduDuFil(VoieRendu voie) : precedente_(voieDuFil) { voieDuFil = voie; }
VoieRenduDuFil::~VoieRenduDuFil() { voieDuFil = precedente_; }

namespace {
thread_local std::function<bool()> limiteDuFil;
}  // namespace

LimiteRenduDuFil::LimiteRenduDuFil(std::function<bool()> depassee) : precedente_(std::move(limiteDuFil)) {
  limiteDuFil = std::move(depassee);
}
LimiteRenduDuFil::~LimiteRenduDuFil() { limiteDuFil = std::move(precedente_); }

bool renduHorsDelai() { return limiteDuFil && limiteDuFil(); }

Resultat<MoteurTexte*> MoteurTexte::obtenir() {
  static std::mutex creation;
  // Un moteur par voie, jamais détruit : gardé jusqu'à la fin du processus.
  static MoteurTexte* moteurs[2] = {nullptr, nullptr};
  static std::string erreurs[2];
  const std::size_t v = voieDuFil == VoieRendu::Poste ? 0 : 1;
  MoteurTexte*& moteur = moteurs[v];
  std::string& erreurCreation = erreurs[v];
  std::lock_guard verrou(creation);
  if (moteur) return moteur;
  if (!erreurCreation.empty()) return erreur(CodeErreur::Interne, erreurCreation);

  // cairo lié en statique sous Windows : ses verrous internes (sections critiques) ne sont
  // initialisés qu'à la création de la première surface ou du premier motif, jamais par une
  // face FreeType ; pango en demande une dès la première mesure, avant tout dessin, et restait
  // bloqué sur un verrou jamais initialisé. Une surface créée ici d'abord, sous ce verrou.
  cairo_surface_destroy(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1));

  // Configuration vide (ni dossier ni règle du système), puis les seules faces intégrées.
  FcConfig* config = FcConfigCreate();
  if (config == nullptr) {
    erreurCreation = echec("configuration fontconfig impossible");
    return erreur(CodeErreur::Interne, erreurCreation);
  }
  for (const Face& face : kFaces) {
    auto chemin = fichierMemoire(face);
    if (!chemin || !FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(chemin->c_str()))) {
      erreurCreation = chemin ? echec(std::string("face illisible ") + face.nom) : chemin.message();
      FcConfigDestroy(config);
      return erreur(CodeErreur::Interne, erreurCreation);
    }
  }

  auto* m = new MoteurTexte();
  m->carte_ = pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT);
  if (m->carte_ == nullptr) {
    delete m;
    FcConfigDestroy(config);
    erreurCreation = echec("carte de polices impossible");
    return erreur(CodeErreur::Interne, erreurCreation);
  }
  // La carte prend sa propre référence sur la configuration.
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(m->carte_), config);
  FcConfigDestroy(config);
  pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(m->carte_), 72.0);

  m->contexte_ = pango_font_map_create_context(m->carte_);
  pango_cairo_context_set_resolution(m->contexte_, 72.0);
  pango_context_set_round_glyph_positions(m->contexte_, FALSE);
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(m->contexte_, options);
  cairo_font_options_destroy(options);
  pango_context_set_language(m->contexte_, pango_language_from_string("fr-fr"));
  moteur = m;
  return moteur;
}

}  // namespace korvan
