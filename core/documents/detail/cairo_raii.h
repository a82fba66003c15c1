// Poignées RAII des objets cairo, pango et glib du moteur de documents. Aucune logique.
#pragma once

#include <cairo.h>
#include <glib-object.h>
#include <pango/pango.h>

#include <memory>

namespace korvan::detail {

// unique_ptr calls these deleters only on a non-null pointer. Destroying drops one reference: a
// surface still held by a context survives until that context goes.
struct LibererSurface {
  void operator()(cairo_surface_t* s) const noexcept { cairo_surface_destroy(s); }
};
struct LibererCairo {
  void operator()(cairo_t* c) const noexcept { cairo_destroy(c); }
};
// Takes a gpointer, so it suits any GObject; here it serves PangoLayout.
struct LibererObjet {
  void operator()(gpointer o) const noexcept { g_object_unref(o); }
};
struct LibererPolice {
  void operator()(PangoFontDescription* p) const noexcept { pango_font_description_free(p); }
};
// Text allocated by GLib must go back through g_free, not delete.
struct LibererTexteG {
  void operator()(gchar* t) const noexcept { g_free(t); }
};

using Surface = std::unique_ptr<cairo_surface_t, LibererSurface>;
using Cairo = std::unique_ptr<cairo_t, LibererCairo>;
using Layout = std::unique_ptr<PangoLayout, LibererObjet>;
using DescriptionPolice = std::unique_ptr<PangoFontDescription, LibererPolice>;
using TexteG = std::unique_ptr<gchar, LibererTexteG>;

}  // namespace korvan::detail
