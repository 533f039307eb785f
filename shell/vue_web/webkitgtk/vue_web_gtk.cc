// WebKitGTK 4.1 backend of the web view. The asset scheme is registered secure and
// CORS-enabled in a web context whose data manager keeps its data in the per-user folder,
// which is what gives the page a secure context, WebCrypto and an IndexedDB that survives
// restarts. Navigation never leaves the scheme's origin; new windows are refused.
//
// Printing: the page's print request (window.print()) reaches the "print" signal, where the
// system's print dialog runs over the window for the page itself; the page learns that the
// dialog opened and how it closed through the "korval-impression" event, and says "sent to the
// printer" only then. A user script tells the page that this window answers that way.
//
// Developer switch, off unless set: with KORVAL_AUTOMATISATION=1 in the environment the
// context accepts a WebDriver session (WebKitWebDriver starts the program with
// WEBKIT_INSPECTOR_SERVER) and hands it this window's view as its browsing context, so the
// end-to-end scenarios drive the real program. Never on in the shipped program's normal start.
#include "korval/vue_web/vue_web.hh"

#include <glib-unix.h>
#include <webkit2/webkit2.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace korval::vue_web {
namespace {

// Owns the window, the web view, its context and its content manager. construire() must succeed
// before executer(). Every static callback gets this object back through its gpointer argument, so
// the object must outlive the window and the signal watches.
class VueWebGtk final : public VueWeb {
public:
  explicit VueWebGtk(Configuration configuration) : m_config(std::move(configuration)) {}
  // Removes the signal watches first, so surSignal cannot reach a dead object. It then destroys
  // the window, which runs surDestruction while the members still exist. Last, it drops the
  // references that construire() took.
  ~VueWebGtk() override;

  // Returns false, with erreur set, when there is no display, a data folder cannot be made, or the
  // message channel cannot be registered. Whatever was built by then is released by the
  // destructor.
  bool construire(std::string &erreur);
  void versBoucle(std::function<void()> tache) override;
  void evaluer(const std::string &corps, std::function<void(bool, std::string)> fin) override;
  int executer() override;
  void quitter(int code) override;

private:
  static void surRequete(WebKitURISchemeRequest *requete, gpointer self);
  static gboolean surMessage(WebKitUserContentManager *, JSCValue *valeur, WebKitScriptMessageReply *reponse,
                             gpointer self);
  static gboolean surPolitique(WebKitWebView *, WebKitPolicyDecision *decision, WebKitPolicyDecisionType type,
                               gpointer self);
  static void surChargement(WebKitWebView *, WebKitLoadEvent evenement, gpointer self);
  static void surFinProcessus(WebKitWebView *, WebKitWebProcessTerminationReason raison, gpointer self);
  static void surDestruction(GtkWidget *, gpointer self);
  static gboolean surSignal(gpointer self);
  static void surAutomatisation(WebKitWebContext *, WebKitAutomationSession *session, gpointer self);
  static gboolean surImpression(WebKitWebView *, WebKitPrintOperation *operation, gpointer self);

  void repondreImpression(const char *reponse);

  bool adresseAutorisee(std::string_view uri) const;

  Configuration m_config;
  WebKitWebContext *m_contexte = nullptr;
  WebKitUserContentManager *m_contenu = nullptr;
  GtkWidget *m_fenetre = nullptr;
  WebKitWebView *m_vue = nullptr;
  // True only while gtk_main() runs, so quitter() calls gtk_main_quit() at most once per loop;
  // calls outside the loop only record the code.
  bool m_en_boucle = false;
  int m_code = 0;
  // Counts the automatic reloads after the page process ended; surFinProcessus stops reloading
  // once it reaches three.
  int m_relances = 0;
  // GLib source ids of the SIGTERM and SIGINT watches, 0 when not installed; the destructor
  // removes the non-zero ones.
  guint m_signaux[2] = {0, 0};
};

VueWebGtk::~VueWebGtk() {
  for (guint s : m_signaux)
    if (s) g_source_remove(s);
  if (m_fenetre) gtk_widget_destroy(m_fenetre);
  if (m_contenu) g_object_unref(m_contenu);
  if (m_contexte) g_object_unref(m_contexte);
}

bool VueWebGtk::construire(std::string &erreur) {
  if (!gtk_init_check(nullptr, nullptr)) {
    erreur = "aucun affichage disponible";
    return false;
  }
  // The cache folder is only attempted if the data folder succeeded, so ec reports the first
  // failure.
  const auto donnees = m_config.dossier_donnees / "webview";
  const auto cache = m_config.dossier_donnees / "cache";
  std::error_code ec;
  std::filesystem::create_directories(donnees, ec);
  if (!ec) std::filesystem::create_directories(cache, ec);
  if (ec) {
    erreur = "dossier de données " + m_config.dossier_donnees.string() + " : " + ec.message();
    return false;
  }

  // The context keeps the data manager, so the local reference is dropped at once; the data
  // manager is what puts IndexedDB and local storage under the per-user folder.
  WebKitWebsiteDataManager *gestionnaire = webkit_website_data_manager_new(
      "base-data-directory", donnees.c_str(), "base-cache-directory", cache.c_str(), nullptr);
  m_contexte = webkit_web_context_new_with_website_data_manager(gestionnaire);
  g_object_unref(gestionnaire);
  webkit_web_context_set_cache_model(m_contexte, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);

  WebKitSecurityManager *securite = webkit_web_context_get_security_manager(m_contexte);
  webkit_security_manager_register_uri_scheme_as_secure(securite, m_config.schema.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(securite, m_config.schema.c_str());
  // No destroy notify is given: the context never frees this object.
  webkit_web_context_register_uri_scheme(m_contexte, m_config.schema.c_str(), &VueWebGtk::surRequete, this, nullptr);
  const char *automatisation = std::getenv("KORVAL_AUTOMATISATION");
  // Only the exact value "1" turns automation on; any other value, or none, leaves it off.
  const bool automatisee = automatisation && std::strcmp(automatisation, "1") == 0;
  if (automatisee) {
    webkit_web_context_set_automation_allowed(m_contexte, TRUE);
    g_signal_connect(m_contexte, "automation-started", G_CALLBACK(&VueWebGtk::surAutomatisation), this);
  }

  m_contenu = webkit_user_content_manager_new();
  // The reply variant lets surMessage answer later through a reply object; a null world name means
  // the page's default script world.
  if (!webkit_user_content_manager_register_script_message_handler_with_reply(m_contenu, m_config.canal.c_str(),
                                                                              nullptr)) {
    erreur = "canal de messages « " + m_config.canal + " » indisponible";
    return false;
  }
  // A detailed signal name, so this handler only receives messages posted on this channel.
  const std::string signal = "script-message-with-reply-received::" + m_config.canal;
  g_signal_connect(m_contenu, signal.c_str(), G_CALLBACK(&VueWebGtk::surMessage), this);
  // Both user scripts run at document start in the top frame, before any page script. The content
  // manager keeps each script, so the local references are released right after adding them.
  WebKitUserScript *script =
      webkit_user_script_new(m_config.script_utilisateur.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(m_contenu, script);
  webkit_user_script_unref(script);
  WebKitUserScript *impression =
      webkit_user_script_new("window.__KORVAL_IMPRESSION_FENETRE__ = true;", WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(m_contenu, impression);
  webkit_user_script_unref(impression);

  // The view is made with g_object_new so that web-context and is-controlled-by-automation, which
  // are set at construction, can be given. WebDriver can drive the view only when it is marked as
  // controlled by automation.
  m_vue = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", m_contexte, "user-content-manager",
                                       m_contenu, "is-controlled-by-automation", automatisee ? TRUE : FALSE, nullptr));
  WebKitSettings *reglages = webkit_web_view_get_settings(m_vue);
  // Developer tools, script-opened windows and console echo to stdout are off; new windows are
  // also refused in surPolitique.
  webkit_settings_set_enable_developer_extras(reglages, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(reglages, FALSE);
  webkit_settings_set_enable_write_console_messages_to_stdout(reglages, FALSE);
  g_signal_connect(m_vue, "decide-policy", G_CALLBACK(&VueWebGtk::surPolitique), this);
  g_signal_connect(m_vue, "load-changed", G_CALLBACK(&VueWebGtk::surChargement), this);
  g_signal_connect(m_vue, "web-process-terminated", G_CALLBACK(&VueWebGtk::surFinProcessus), this);
  g_signal_connect(m_vue, "print", G_CALLBACK(&VueWebGtk::surImpression), this);

  m_fenetre = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(m_fenetre), m_config.titre.c_str());
  gtk_window_set_default_size(GTK_WINDOW(m_fenetre), m_config.largeur, m_config.hauteur);
  GdkGeometry geometrie{};
  geometrie.min_width = m_config.largeur_min;
  geometrie.min_height = m_config.hauteur_min;
  // The default size is only a starting size; the hint keeps the user from shrinking the window
  // below largeur_min by hauteur_min.
  gtk_window_set_geometry_hints(GTK_WINDOW(m_fenetre), nullptr, &geometrie, GDK_HINT_MIN_SIZE);
  gtk_container_add(GTK_CONTAINER(m_fenetre), GTK_WIDGET(m_vue));
  // Closing the window destroys it, and surDestruction turns that into the end of gtk_main().
  g_signal_connect(m_fenetre, "destroy", G_CALLBACK(&VueWebGtk::surDestruction), this);

  // GLib delivers these signals through the main loop rather than inside a signal handler, so
  // surSignal may call quitter() directly.
  m_signaux[0] = g_unix_signal_add(SIGTERM, &VueWebGtk::surSignal, this);
  m_signaux[1] = g_unix_signal_add(SIGINT, &VueWebGtk::surSignal, this);
  return true;
}

// Wraps a heap copy of the task in an idle source at default priority. The source runs the task
// once and then returns G_SOURCE_REMOVE, and its destroy notify frees the copy.
void VueWebGtk::versBoucle(std::function<void()> tache) {
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer p) -> gboolean {
        (*static_cast<std::function<void()> *>(p))();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(tache)), [](gpointer p) { delete static_cast<std::function<void()> *>(p); });
}

// The completion callback receives a heap copy of fin, calls it once on success or failure, then
// deletes it.
void VueWebGtk::evaluer(const std::string &corps, std::function<void(bool, std::string)> fin) {
  // A length of -1 means the text ends at its terminating NUL; there are no arguments, world name,
  // source URI or cancellable.
  webkit_web_view_call_async_javascript_function(
      m_vue, corps.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      [](GObject *source, GAsyncResult *resultat, gpointer p) {
        auto *suite = static_cast<std::function<void(bool, std::string)> *>(p);
        GError *erreur = nullptr;
        JSCValue *valeur =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), resultat, &erreur);
        if (!valeur) {
          (*suite)(false, erreur ? erreur->message : "échec de l'évaluation");
          if (erreur) g_error_free(erreur);
        } else {
          // When no JSON text comes back, the caller receives the text "null" instead.
          gchar *json = jsc_value_to_json(valeur, 0);
          (*suite)(true, json ? json : "null");
          g_free(json);
          g_object_unref(valeur);
        }
        delete suite;
      },
      new std::function<void(bool, std::string)>(std::move(fin)));
}

// Shows the window, starts the load, then blocks in gtk_main(). It returns the code last given to
// quitter(), or 0 if quitter() was never called.
int VueWebGtk::executer() {
  gtk_widget_show_all(m_fenetre);
  webkit_web_view_load_uri(m_vue, m_config.url_page.c_str());
  m_en_boucle = true;
  gtk_main();
  m_en_boucle = false;
  return m_code;
}

void VueWebGtk::quitter(int code) {
  m_code = code;
  if (m_en_boucle) {
    // The flag is cleared first, so a second quitter() call (a signal and then the window's
    // destroy) does not quit twice.
    m_en_boucle = false;
    gtk_main_quit();
  }
}

bool VueWebGtk::adresseAutorisee(std::string_view uri) const {
  const std::string origine = m_config.schema + "://" + m_config.hote;
  if (uri == origine || uri.starts_with(origine + "/") || uri.starts_with(origine + "?") ||
      uri.starts_with(origine + "#"))
    return true;
  // Frames the page makes itself (blank frames, blobs of its own origin) stay in the origin.
  return uri.starts_with("about:") || uri.starts_with("blob:" + origine + "/");
}

// Requests to the configured host go to servir with their path, or "/" when WebKit gives none.
// Requests to any other host get a plain-text 404.
void VueWebGtk::surRequete(WebKitURISchemeRequest *requete, gpointer p) {
  auto *self = static_cast<VueWebGtk *>(p);
  const std::string origine = self->m_config.schema + "://" + self->m_config.hote;
  const std::string_view uri = webkit_uri_scheme_request_get_uri(requete);
  ReponseSchema r;
  if (uri == origine || uri.starts_with(origine + "/")) {
    const gchar *chemin = webkit_uri_scheme_request_get_path(requete);
    r = self->m_config.servir(chemin ? chemin : "/");
  } else {
    r.statut = 404;
    r.type_mime = "text/plain; charset=utf-8";
    r.corps = "Not Found";
  }

  // The body is copied into GBytes behind a memory stream, so nothing points into r once it goes
  // out of scope. The local references are dropped after the request is finished with the
  // response.
  GBytes *octets = g_bytes_new(r.corps.data(), r.corps.size());
  GInputStream *flux = g_memory_input_stream_new_from_bytes(octets);
  WebKitURISchemeResponse *reponse = webkit_uri_scheme_response_new(flux, static_cast<gint64>(r.corps.size()));
  webkit_uri_scheme_response_set_status(reponse, static_cast<guint>(r.statut), nullptr);
  // The content type takes the bare MIME type, cut at the first ';' ("text/html; charset=utf-8"
  // gives "text/html"). The full value still goes out as the Content-Type header.
  const std::string mime = r.type_mime.substr(0, r.type_mime.find(';'));
  webkit_uri_scheme_response_set_content_type(reponse, mime.c_str());
  SoupMessageHeaders *entetes = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(entetes, "Content-Type", r.type_mime.c_str());
  for (const auto &[nom, valeur] : r.entetes) soup_message_headers_append(entetes, nom.c_str(), valeur.c_str());
  webkit_uri_scheme_response_set_http_headers(reponse, entetes);
  webkit_uri_scheme_request_finish_with_response(requete, reponse);
  g_object_unref(reponse);
  g_object_unref(flux);
  g_bytes_unref(octets);
}

gboolean VueWebGtk::surMessage(WebKitUserContentManager *, JSCValue *valeur, WebKitScriptMessageReply *reponse,
                               gpointer p) {
  auto *self = static_cast<VueWebGtk *>(p);
  // The script context and the reply are kept alive until the bridge answers, which may be later.
  // The answer callback releases both, so recevoir must call it exactly once.
  JSCContext *contexte = JSC_CONTEXT(g_object_ref(jsc_value_get_context(valeur)));
  webkit_script_message_reply_ref(reponse);
  // Only texts are messages; anything else reaches the bridge as an unreadable call.
  std::string message;
  if (jsc_value_is_string(valeur)) {
    gchar *texte = jsc_value_to_string(valeur);
    message = texte ? texte : "";
    g_free(texte);
  }
  self->m_config.recevoir(std::move(message), [contexte, reponse](std::string texte) {
    JSCValue *v = jsc_value_new_string(contexte, texte.c_str());
    webkit_script_message_reply_return_value(reponse, v);
    g_object_unref(v);
    webkit_script_message_reply_unref(reponse);
    g_object_unref(contexte);
  });
  // TRUE tells WebKit the reply will be given through the reply object.
  return TRUE;
}

gboolean VueWebGtk::surPolitique(WebKitWebView *, WebKitPolicyDecision *decision, WebKitPolicyDecisionType type,
                                 gpointer p) {
  auto *self = static_cast<VueWebGtk *>(p);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) {
    WebKitNavigationAction *action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const gchar *uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (!uri || !self->adresseAutorisee(uri)) {
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    return FALSE;
  }
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE &&
      !webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
    // Files reach the user through the native save command, never as web-view downloads.
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  return FALSE;
}

void VueWebGtk::surChargement(WebKitWebView *, WebKitLoadEvent evenement, gpointer p) {
  auto *self = static_cast<VueWebGtk *>(p);
  // Runs on every finished load, reloads included, so page_chargee may be called many times.
  if (evenement == WEBKIT_LOAD_FINISHED && self->m_config.page_chargee) self->m_config.page_chargee();
}

void VueWebGtk::surFinProcessus(WebKitWebView *vue, WebKitWebProcessTerminationReason raison, gpointer p) {
  auto *self = static_cast<VueWebGtk *>(p);
  std::fprintf(stderr, "KORVAL : processus de la page terminé (raison %d)\n", static_cast<int>(raison));
  // A crashed page leaves an empty window; reload it, but not forever.
  if (self->m_relances++ < 3) webkit_web_view_reload(vue);
}

void VueWebGtk::surDestruction(GtkWidget *, gpointer p) {
  auto *self = static_cast<VueWebGtk *>(p);
  // The window is already being destroyed, so the pointer is cleared for surImpression and the
  // destructor; quitter() keeps the current exit code.
  self->m_fenetre = nullptr;
  self->quitter(self->m_code);
}

void VueWebGtk::surAutomatisation(WebKitWebContext *, WebKitAutomationSession *session, gpointer p) {
  WebKitApplicationInfo *info = webkit_application_info_new();
  webkit_application_info_set_name(info, "korval-santelia");
  webkit_automation_session_set_application_info(session, info);
  webkit_application_info_unref(info);
  // The session's one browsing context is the window's view; it never gets another.
  g_signal_connect(session, "create-web-view",
                   G_CALLBACK(+[](WebKitAutomationSession *, gpointer q) -> WebKitWebView * {
                     return static_cast<VueWebGtk *>(q)->m_vue;
                   }),
                   p);
}

// Sets A4 paper, tells the page the dialog opened, runs the dialog over the window, then tells the
// page "imprimer" or "annuler". Returning TRUE keeps WebKit from running its own dialog.
gboolean VueWebGtk::surImpression(WebKitWebView *, WebKitPrintOperation *operation, gpointer p) {
  auto *self = static_cast<VueWebGtk *>(p);
  GtkPageSetup *mise_en_page = gtk_page_setup_new();
  GtkPaperSize *a4 = gtk_paper_size_new(GTK_PAPER_NAME_A4);
  gtk_page_setup_set_paper_size(mise_en_page, a4);
  webkit_print_operation_set_page_setup(operation, mise_en_page);
  // The paper size is copied into the page setup, and the operation keeps the setup, so both local
  // objects are released.
  gtk_paper_size_free(a4);
  g_object_unref(mise_en_page);
  self->repondreImpression("ouverte");
  const WebKitPrintOperationResponse reponse =
      webkit_print_operation_run_dialog(operation, self->m_fenetre ? GTK_WINDOW(self->m_fenetre) : nullptr);
  if (reponse == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT) {
    // The pages are sent after this handler returns: the operation lives until it is done.
    g_object_ref(operation);
    // The extra reference is dropped by g_object_unref, which receives the operation as the first
    // argument of "finished".
    g_signal_connect(operation, "finished", G_CALLBACK(g_object_unref), nullptr);
  }
  self->repondreImpression(reponse == WEBKIT_PRINT_OPERATION_RESPONSE_PRINT ? "imprimer" : "annuler");
  return TRUE;
}

// The outcome of the event dispatch is ignored; the empty callback only satisfies evaluer.
void VueWebGtk::repondreImpression(const char *reponse) {
  // A fixed word of this file, never page text: nothing to escape.
  evaluer(std::string("window.dispatchEvent(new CustomEvent('korval-impression', { detail: '") + reponse +
              "' })); return null;",
          [](bool, std::string) {});
}

gboolean VueWebGtk::surSignal(gpointer p) {
  static_cast<VueWebGtk *>(p)->quitter(0);
  // The watch stays installed, so a later signal still calls quitter() and the destructor still
  // has a live id to remove.
  return G_SOURCE_CONTINUE;
}

} // namespace

std::unique_ptr<VueWeb> creerVueWeb(Configuration configuration, std::string &erreur) {
  auto vue = std::make_unique<VueWebGtk>(std::move(configuration));
  // On failure the object is destroyed here, and its destructor releases whatever construire() had
  // built.
  if (!vue->construire(erreur)) return nullptr;
  return vue;
}

} // namespace korval::vue_web
