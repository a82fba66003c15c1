// Seul fichier du projet qui parle à WebKitGTK et GTK.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "core/commun/json.h"
#include "host/bridge/pool_taches.h"
#include "host/bridge/relais_fil_principal.h"
#include "host/fenetre/fenetre.h"
#include "host/identite.h"
#include "host/ressources/ressources.h"

namespace korvan {
namespace {

// Réponse d'une commande à rendre à la page. Créée sur le fil principal, remplie par une tâche
// du pool, rendue puis détruite sur le fil principal (les objets WebKit et JSC n'en sortent pas).
struct ReponseEnAttente {
  WebKitScriptMessageReply* reponse;  // référence tenue jusqu'à l'envoi
  JSCContext* contexte;               // référence tenue jusqu'à l'envoi
  bool ok = false;
  std::string json;                   // résultat (ok) ou message d'erreur
};

constexpr const char* kMessageAbandon = "L'application se ferme : la commande n'a pas été exécutée.";
constexpr const char* kMessagePanne = "Erreur interne : la commande n'a pas pu s'exécuter.";

// Fil principal seulement.
void rendreReponse(ReponseEnAttente* r) {
  if (r->ok) {
    JSCValue* valeur = jsc_value_new_from_json(r->contexte, r->json.c_str());
    webkit_script_message_reply_return_value(r->reponse, valeur);
    g_object_unref(valeur);
  } else {
    webkit_script_message_reply_return_error_message(r->reponse, r->json.c_str());
  }
  webkit_script_message_reply_unref(r->reponse);
  g_object_unref(r->contexte);
  delete r;
}

// Fil du pool : exécute la commande décrite par `json`. Ne lève jamais : toute panne devient
// une réponse d'erreur française.
void traiterMessage(const TableCommandes& commandes, const std::string& json, ReponseEnAttente& r) noexcept {
  try {
    auto message = lireJson(json, kLimitesArgumentsPont);
    if (!message || !message->is_object() || !message->contains("commande") || !(*message)["commande"].is_string()) {
      r.ok = false;
      r.json = "Appel invalide : objet {commande, args} attendu";
      return;
    }
    const Json args = message->value("args", Json::object());
    auto resultat = commandes.appelerEnTexte((*message)["commande"].get<std::string>(), args);
    r.ok = resultat.ok();
    r.json = resultat.ok() ? std::move(resultat.valeur()) : resultat.message();
  } catch (...) {
    r.ok = false;
    try {
      r.json = kMessagePanne;
    } catch (...) {
      r.json.clear();
    }
  }
}

// Réveil du fil principal : une source d'inactivité qui ne tient le relais que par un
// weak_ptr, pour ne jamais viser une fenêtre disparue.
void reveillerFilPrincipal(const std::weak_ptr<RelaisFilPrincipal>& relais) noexcept {
  // Sans mémoire, pas de réveil : les réponses partiront au prochain, ou à la fermeture.
  auto* lien = new (std::nothrow) std::weak_ptr<RelaisFilPrincipal>(relais);
  if (lien == nullptr) return;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        if (auto r = static_cast<std::weak_ptr<RelaisFilPrincipal>*>(p)->lock()) r->executerEnAttente();
        return G_SOURCE_REMOVE;
      },
      lien, [](gpointer p) { delete static_cast<std::weak_ptr<RelaisFilPrincipal>*>(p); });
}

// Dernière étape d'une tâche. Le relais n'est fermé qu'après l'arrêt du pool : un refus ne
// peut pas arriver ; s'il arrivait, la réponse serait perdue plutôt que libérée hors du fil
// principal.
void deposerReponse(RelaisFilPrincipal& relais, ReponseEnAttente* r) {
  if (!relais.deposer([r] { rendreReponse(r); }))
    std::fprintf(stderr, "KORVAN Tavelor : réponse perdue après la fermeture de la fenêtre\n");
}

class FenetreWebKit final : public Fenetre {
 public:
  FenetreWebKit(ConfigurationFenetre configuration, const TableCommandes& commandes)
      : config_(std::move(configuration)), commandes_(commandes), pool_(config_.filsCommandes) {
    // Le réveil ne connaît le relais que par un weak_ptr, posé avant toute tâche.
    auto lien = std::make_shared<std::weak_ptr<RelaisFilPrincipal>>();
    relais_ = std::make_shared<RelaisFilPrincipal>([lien] { reveillerFilPrincipal(*lien); });
    *lien = relais_;
  }

  ~FenetreWebKit() override { fermer(); }
  FenetreWebKit(const FenetreWebKit&) = delete;
  FenetreWebKit& operator=(const FenetreWebKit&) = delete;

  Resultat<void> executer() override {
    // Le rendu par tampons DMA-BUF échoue sur bien des pilotes (et sous Xvfb) en laissant la
    // page blanche ; la mémoire partagée marche partout. Une valeur déjà posée est respectée.
    setenv("WEBKIT_DISABLE_DMABUF_RENDERER", "1", 0);
    GError* err = nullptr;
    if (!gtk_init_with_args(nullptr, nullptr, nullptr, nullptr, nullptr, &err)) {
      // Le texte de GTK (anglais) reste un diagnostic ; l'utilisateur lit une phrase française.
      if (err) {
        std::fprintf(stderr, "KORVAN Tavelor : GTK : %s\n", err->message);
        g_error_free(err);
      }
      return erreur(CodeErreur::Interne, "affichage graphique indisponible");
    }
    construire();
    gtk_widget_show_all(fenetre_);
    gtk_main();
    fermer();
    return {};
  }

 private:
  // Fil principal. Ordre voulu : d'abord le pool (plus aucune tâche ne part ni ne tourne,
  // les demandes en file reçoivent leur abandon), ensuite le relais (les réponses déposées
  // sont rendues, puis tout dépôt est refusé). Idempotent.
  void fermer() {
    pool_.arreter();
    relais_->fermer();
  }

  void construire() {
    const std::string base = (config_.dossierDonneesWeb / "donnees").string();
    const std::string cache = (config_.dossierDonneesWeb / "cache").string();
    WebKitWebsiteDataManager* donnees = webkit_website_data_manager_new(
        "base-data-directory", base.c_str(), "base-cache-directory", cache.c_str(), nullptr);
    WebKitWebContext* contexte = webkit_web_context_new_with_website_data_manager(donnees);
    g_object_unref(donnees);
    webkit_web_context_register_uri_scheme(contexte, std::string(kSchema).c_str(), &FenetreWebKit::surRequete,
                                           this, nullptr);
    WebKitSecurityManager* securite = webkit_web_context_get_security_manager(contexte);
    webkit_security_manager_register_uri_scheme_as_secure(securite, std::string(kSchema).c_str());
    webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, std::string(kSchema).c_str());

    WebKitUserContentManager* ucm = webkit_user_content_manager_new();
    g_signal_connect(ucm, "script-message-with-reply-received::korvan", G_CALLBACK(&FenetreWebKit::surMessage),
                     this);
    webkit_user_content_manager_register_script_message_handler_with_reply(ucm, "korvan", nullptr);

    vue_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", contexte, "user-content-manager", ucm,
                                        nullptr));
    g_object_unref(ucm);
    g_object_unref(contexte);
    WebKitSettings* reglages = webkit_web_view_get_settings(vue_);
    webkit_settings_set_enable_developer_extras(reglages, FALSE);
    webkit_settings_set_javascript_can_access_clipboard(reglages, TRUE);
    g_signal_connect(vue_, "load-changed", G_CALLBACK(&FenetreWebKit::surChargement), this);
    g_signal_connect(vue_, "decide-policy", G_CALLBACK(&FenetreWebKit::surPolitique), this);

    fenetre_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_set_name(fenetre_, config_.libelle.c_str());
    gtk_window_set_role(GTK_WINDOW(fenetre_), config_.libelle.c_str());
    gtk_window_set_title(GTK_WINDOW(fenetre_), config_.titre.c_str());
    gtk_window_set_default_size(GTK_WINDOW(fenetre_), config_.largeur, config_.hauteur);
    GdkGeometry geometrie{};
    geometrie.min_width = config_.largeurMin;
    geometrie.min_height = config_.hauteurMin;
    gtk_window_set_geometry_hints(GTK_WINDOW(fenetre_), nullptr, &geometrie, GDK_HINT_MIN_SIZE);
    gtk_window_set_position(GTK_WINDOW(fenetre_), GTK_WIN_POS_CENTER);
    poserIcone();
    gtk_container_add(GTK_CONTAINER(fenetre_), GTK_WIDGET(vue_));
    g_signal_connect(fenetre_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);

    webkit_web_view_load_uri(vue_, (std::string(kSchema) + "://app/index.html").c_str());
  }

  void poserIcone() {
    auto icone = trouverRessource("/icon-256.png");
    if (!icone) return;
    GInputStream* flux = g_memory_input_stream_new_from_data(icone->octets.data(),
                                                             static_cast<gssize>(icone->octets.size()), nullptr);
    GdkPixbuf* image = gdk_pixbuf_new_from_stream(flux, nullptr, nullptr);
    g_object_unref(flux);
    if (image) {
      gtk_window_set_icon(GTK_WINDOW(fenetre_), image);
      g_object_unref(image);
    }
  }

  // Ressources intégrées, servies sans rien écrire sur le disque.
  static void surRequete(WebKitURISchemeRequest* requete, gpointer) {
    const char* chemin = webkit_uri_scheme_request_get_path(requete);
    auto ressource = trouverRessource(chemin ? chemin : "/");
    if (!ressource) {
      GError* err = g_error_new_literal(g_quark_from_static_string("korvan"), 404, "Ressource introuvable");
      webkit_uri_scheme_request_finish_error(requete, err);
      g_error_free(err);
      return;
    }
    auto* octets = new std::string(std::move(ressource->octets));
    const auto taille = static_cast<gint64>(octets->size());
    // Les octets vivent aussi longtemps que le flux qui les lit.
    GBytes* tampon = g_bytes_new_with_free_func(octets->data(), octets->size(),
                                                [](gpointer p) { delete static_cast<std::string*>(p); }, octets);
    GInputStream* flux = g_memory_input_stream_new_from_bytes(tampon);
    g_bytes_unref(tampon);
    WebKitURISchemeResponse* reponse = webkit_uri_scheme_response_new(flux, taille);
    webkit_uri_scheme_response_set_content_type(reponse, ressource->typeMedia.c_str());
    webkit_uri_scheme_response_set_status(reponse, 200, "OK");
    SoupMessageHeaders* entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_append(entetes, "Cache-Control", "no-store");
    if (ressource->typeMedia.starts_with("text/html"))
      soup_message_headers_append(entetes, "Content-Security-Policy", std::string(kPolitiqueContenu).c_str());
    webkit_uri_scheme_response_set_http_headers(reponse, entetes);  // prend possession des en-têtes
    webkit_uri_scheme_request_finish_with_response(requete, reponse);
    g_object_unref(reponse);
    g_object_unref(flux);
  }

  // Les liens hors de l'application ne naviguent jamais dans la vue.
  static gboolean surPolitique(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                               gpointer) {
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      const std::string prefixe = std::string(kSchema) + "://app/";
      if (uri && std::string_view(uri).starts_with(prefixe)) return FALSE;
      if (uri && std::string_view(uri) == "about:blank") return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }

  static gboolean surMessage(WebKitUserContentManager*, JSCValue* valeur, WebKitScriptMessageReply* reponse,
                             gpointer donnees) {
    auto* self = static_cast<FenetreWebKit*>(donnees);
    char* texte = jsc_value_to_json(valeur, 0);
    std::string json = texte ? texte : "";
    g_free(texte);
    auto* attente = new ReponseEnAttente{};
    attente->reponse = webkit_script_message_reply_ref(reponse);
    attente->contexte = JSC_CONTEXT(g_object_ref(jsc_value_get_context(valeur)));
    // La tâche ne tient ni la fenêtre ni la vue : la table (qui survit à la fenêtre) et le
    // relais (partagé). L'abandon répond quand la tâche ne va pas au bout.
    std::shared_ptr<RelaisFilPrincipal> relais = self->relais_;
    const TableCommandes* commandes = &self->commandes_;
    self->pool_.soumettre(
        [commandes, relais, json = std::move(json), attente] {
          traiterMessage(*commandes, json, *attente);
          deposerReponse(*relais, attente);
        },
        [relais, attente] {
          attente->ok = false;
          attente->json = kMessageAbandon;
          deposerReponse(*relais, attente);
        });
    return TRUE;
  }

  static void surChargement(WebKitWebView*, WebKitLoadEvent evenement, gpointer donnees) {
    auto* self = static_cast<FenetreWebKit*>(donnees);
    if (evenement != WEBKIT_LOAD_FINISHED) return;
    std::fprintf(stderr, "KORVAN Tavelor : interface chargée\n");
    if (self->config_.autoTest && !self->autoTestLance_) {
      self->autoTestLance_ = true;
      g_timeout_add(200, &FenetreWebKit::sonderAutoTest, self);
    }
  }

  // Essai automatique : attend l'écran de démarrage (réponse du cœur), puis ferme proprement.
  static gboolean sonderAutoTest(gpointer donnees) {
    auto* self = static_cast<FenetreWebKit*>(donnees);
    if (++self->sondages_ > 150) {
      std::printf("AUTOTEST ECHEC : aucun premier écran\n");
      std::fflush(stdout);
      gtk_widget_destroy(self->fenetre_);
      return G_SOURCE_REMOVE;
    }
    // Premier écran réel du démarrage (création du Propriétaire, déverrouillage, accueil) :
    // il n'apparaît qu'après les réponses du cœur. Un écran d'erreur est un échec.
    const char* script =
        "(() => { if (document.querySelector('[data-testid=\"ecran-demarrage-erreur\"]')) return 'ERREUR';"
        " const e = document.querySelector('[data-testid=\"ecran-creation-proprietaire\"],"
        " [data-testid=\"ecran-connexion\"], [data-testid=\"accueil\"]');"
        " return e ? e.getAttribute('data-testid') + ' : ' + e.innerText.slice(0, 160).replace(/\\s+/g, ' ') : ''; })()";
    webkit_web_view_evaluate_javascript(
        self->vue_, script, -1, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* resultat, gpointer d) {
          auto* s = static_cast<FenetreWebKit*>(d);
          JSCValue* valeur = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), resultat, nullptr);
          if (!valeur) return;
          char* texte = jsc_value_to_string(valeur);
          std::string contenu = texte ? texte : "";
          g_free(texte);
          g_object_unref(valeur);
          if (!contenu.empty() && !s->autoTestFini_) {
            s->autoTestFini_ = true;
            std::printf(contenu == "ERREUR" ? "AUTOTEST ECHEC : %s\n" : "AUTOTEST OK : %s\n", contenu.c_str());
            std::fflush(stdout);
            // Laisse le temps d'une capture d'écran avant de fermer.
            g_timeout_add(1500, [](gpointer f) -> gboolean {
              gtk_widget_destroy(GTK_WIDGET(f));
              return G_SOURCE_REMOVE;
            }, s->fenetre_);
          }
        },
        self);
    return self->autoTestFini_ ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
  }

  ConfigurationFenetre config_;
  const TableCommandes& commandes_;
  std::shared_ptr<RelaisFilPrincipal> relais_;
  PoolTaches pool_;  // dernier membre : détruit (donc arrêté) le premier
  GtkWidget* fenetre_ = nullptr;
  WebKitWebView* vue_ = nullptr;
  bool autoTestLance_ = false;
  bool autoTestFini_ = false;
  int sondages_ = 0;
};

}  // namespace

// Une seconde instance est refusée par le verrou de la base, avec son message.
Resultat<bool> reserverInstanceFenetre(ConfigurationFenetre&, const std::filesystem::path&) { return true; }

std::unique_ptr<Fenetre> creerFenetre(ConfigurationFenetre configuration, const TableCommandes& commandes) {
  return std::make_unique<FenetreWebKit>(std::move(configuration), commandes);
}

// La boucle GTK ne se quitte que depuis le fil principal : une source d'inactivité s'en charge.
void demanderFermetureFenetre() {
  g_idle_add(
      [](gpointer) -> gboolean {
        gtk_main_quit();
        return G_SOURCE_REMOVE;
      },
      nullptr);
}

}  // namespace korvan
