// Diálogos de archivos de GTK: abrir uno o varios, elegir carpeta y guardar con la extensión del filtro.
#include <gtk/gtk.h>

#include <cctype>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "plataforma/gtk/interno.hpp"
#include "plataforma/operaciones.hpp"

namespace quelma {

namespace {

using Json = nlohmann::json;

// Filtro de GTK sin distinguir mayúsculas: "csv" -> "*.[cC][sS][vV]".
std::string patron(std::string_view ext) {
  std::string p = "*.";
  // The unsigned type keeps bytes above 127 from reaching isalpha as negative values, which is
  // undefined. Anything that isn't a letter is copied as it is: "mp3" gives "*.[mM][pP]3".
  for (unsigned char c : ext) {
    if (std::isalpha(c)) {
      p += '[';
      p += static_cast<char>(std::tolower(c));
      p += static_cast<char>(std::toupper(c));
      p += ']';
    } else {
      p += static_cast<char>(c);
    }
  }
  return p;
}

}  // namespace

// Builds and shows the dialog, then returns without waiting: the answer reaches `responder` later,
// from the "response" handler, on the main loop.
void VentanaGtk::abrir_dialogo(const OpcionesDialogo& d, bool guardar, plataforma::Contestar responder) {
  // `guardar` wins over `directorio`: with both set, this is a save dialog.
  GtkFileChooserAction accion = guardar        ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : d.directorio ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                               : GTK_FILE_CHOOSER_ACTION_OPEN;
  const std::string titulo = !d.titulo.empty() ? d.titulo : guardar ? "Guardar" : "Abrir";
  GtkWidget* dialogo =
      gtk_file_chooser_dialog_new(titulo.c_str(), GTK_WINDOW(ventana), accion, "_Cancelar", GTK_RESPONSE_CANCEL,
                                  guardar ? "_Guardar" : "_Abrir", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileChooser* selector = GTK_FILE_CHOOSER(dialogo);
  gtk_window_set_modal(GTK_WINDOW(dialogo), TRUE);
  gtk_file_chooser_set_local_only(selector, TRUE);
  // GTK doesn't accept multiple selection in save mode, so the option is only set when opening.
  if (!guardar) gtk_file_chooser_set_select_multiple(selector, d.multiple);
  if (guardar) gtk_file_chooser_set_do_overwrite_confirmation(selector, TRUE);
  std::vector<GtkFileFilter*> filtros;
  for (const auto& f : d.filtros) {
    GtkFileFilter* filtro = gtk_file_filter_new();
    gtk_file_filter_set_name(filtro, f.nombre.c_str());
    for (const auto& e : f.extensiones) gtk_file_filter_add_pattern(filtro, patron(e).c_str());
    gtk_file_chooser_add_filter(selector, filtro);
    // Same order as `d.filtros`, so a position found here also indexes the requested filters. The
    // chooser owns the objects; these pointers are only compared.
    filtros.push_back(filtro);
  }
  if (!d.ruta_predeterminada.empty()) {
    namespace fs = std::filesystem;
    fs::path ruta(d.ruta_predeterminada);
    std::error_code ec;
    // With `ec`, a missing path counts as "not a folder" instead of throwing. Then
    // "/tmp/datos.csv" opens /tmp if it exists, and when saving also proposes "datos.csv" as the
    // name.
    if (fs::is_directory(ruta, ec)) {
      gtk_file_chooser_set_current_folder(selector, ruta.c_str());
    } else {
      if (ruta.has_parent_path() && fs::is_directory(ruta.parent_path(), ec))
        gtk_file_chooser_set_current_folder(selector, ruta.parent_path().c_str());
      if (guardar && ruta.has_filename()) gtk_file_chooser_set_current_name(selector, ruta.filename().c_str());
    }
  }

  // Lives on the heap because the handler runs after this function has returned and `d` may be
  // gone; the signal's destroy notifier deletes it.
  struct Estado {
    plataforma::Contestar responder;
    std::vector<FiltroDialogo> filtros_pedidos;
    std::vector<GtkFileFilter*> filtros;
    bool guardar;
    bool multiple;
  };
  auto* estado = new Estado{std::move(responder), d.filtros, std::move(filtros), guardar, d.multiple && !guardar};
  g_signal_connect_data(
      dialogo, "response", G_CALLBACK(+[](GtkDialog* dialogo, gint respuesta, gpointer datos) {
        auto* e = static_cast<Estado*>(datos);
        GtkFileChooser* selector = GTK_FILE_CHOOSER(dialogo);
        // Cancelling or closing the dialog is a successful answer with null, not an error.
        if (respuesta != GTK_RESPONSE_ACCEPT) {
          e->responder(true, "null");
          gtk_widget_destroy(GTK_WIDGET(dialogo));
          return;
        }
        if (e->multiple) {
          Json lista = Json::array();
          GSList* nombres = gtk_file_chooser_get_filenames(selector);
          for (GSList* n = nombres; n; n = n->next) lista.push_back(static_cast<char*>(n->data));
          g_slist_free_full(nombres, g_free);
          // File names on Linux may not be valid UTF-8. The replace handler substitutes the bad
          // bytes, where the default one would throw inside a GTK callback.
          e->responder(true, lista.dump(-1, ' ', false, Json::error_handler_t::replace));
          gtk_widget_destroy(GTK_WIDGET(dialogo));
          return;
        }
        CadenaG nombre(gtk_file_chooser_get_filename(selector));
        std::string ruta = nombre ? nombre.get() : "";
        if (ruta.empty()) return;  // nada elegido: el diálogo sigue abierto
        if (e->guardar) {
          // -1 tells `con_extension` that no requested filter is active, as when the request
          // brought none.
          int elegido = -1;
          GtkFileFilter* actual = gtk_file_chooser_get_filter(selector);
          for (size_t i = 0; i < e->filtros.size(); ++i)
            if (e->filtros[i] == actual) elegido = static_cast<int>(i);
          std::string final_ = con_extension(ruta, e->filtros_pedidos, elegido);
          std::error_code ec;
          // GTK ya preguntó por el nombre escrito; con la extensión añadida el archivo es otro.
          if (final_ != ruta && std::filesystem::exists(final_, ec)) {
            GtkWidget* pregunta =
                gtk_message_dialog_new(GTK_WINDOW(dialogo), GTK_DIALOG_MODAL, GTK_MESSAGE_QUESTION, GTK_BUTTONS_YES_NO,
                                       "Ya existe un archivo llamado «%s». ¿Quieres reemplazarlo?",
                                       std::filesystem::path(final_).filename().c_str());
            // Runs a nested main loop until the question is answered. Closing it without choosing
            // counts as a no, since only YES goes on.
            gint r = gtk_dialog_run(GTK_DIALOG(pregunta));
            gtk_widget_destroy(pregunta);
            if (r != GTK_RESPONSE_YES) return;  // se queda abierto para elegir otro nombre
          }
          ruta = final_;
        }
        e->responder(true, gtk::texto_json(ruta));
        // Destroying the dialog drops the handler and with it `Estado`, so the answer has to be
        // sent first.
        gtk_widget_destroy(GTK_WIDGET(dialogo));
      }),
      estado, +[](gpointer datos, GClosure*) { delete static_cast<Estado*>(datos); }, GConnectFlags(0));
  gtk_widget_show(dialogo);
}

}  // namespace quelma
