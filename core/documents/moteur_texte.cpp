#include "core/documents/moteur_texte.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <fontconfig/fontconfig.h>
#include <pango/pangocairo.h>
#include <pango/pangofc-fontmap.h>

#include <cerrno>
#include <string>

#include "core/commun/erreur_systeme.h"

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

// Fichier anonyme en mémoire, gardé ouvert jusqu'à la fin du processus : son chemin
// /proc/self/fd/N reste valable tant que le descripteur vit.
Resultat<std::string> fichierMemoire(const Face& face) {
  const int fd = memfd_create(face.nom, MFD_CLOEXEC);
  if (fd < 0) return erreur(CodeErreur::Interne, echec(descriptionErreurSysteme(errno)));
  const auto taille = static_cast<std::size_t>(face.fin - face.debut);
  std::size_t ecrits = 0;
  while (ecrits < taille) {
    const ssize_t n = ::write(fd, face.debut + ecrits, taille - ecrits);
    if (n < 0) {
      if (errno == EINTR) continue;
      const int code = errno;
      ::close(fd);
      return erreur(CodeErreur::Interne, echec(descriptionErreurSysteme(code)));
    }
    ecrits += static_cast<std::size_t>(n);
  }
  return "/proc/self/fd/" + std::to_string(fd);
}

}  // namespace

Resultat<MoteurTexte*> MoteurTexte::obtenir() {
  static std::mutex creation;
  static MoteurTexte* moteur = nullptr;  // jamais détruit : gardé jusqu'à la fin du processus
  static std::string erreurCreation;
  std::lock_guard verrou(creation);
  if (moteur) return moteur;
  if (!erreurCreation.empty()) return erreur(CodeErreur::Interne, erreurCreation);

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
