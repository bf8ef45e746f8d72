#include "shell/stop_dialog.hpp"

#include <string>

#include "base/text.hpp"
#include "shell/app_context.hpp"
#include "shell/gtk_toolkit.hpp"

namespace tarnwick {
namespace {

// So that the user can copy the message (a path, the engine's error) when asking for help.
void make_text_selectable(GtkMessageDialog* dialog) {
  GList* labels =
      gtk_container_get_children(GTK_CONTAINER(gtk_message_dialog_get_message_area(dialog)));
  gtk_label_set_selectable(GTK_LABEL(g_list_last(labels)->data), TRUE);
  g_list_free(labels);
}

}  // namespace

void show_stop_dialog(std::string_view message) {
  if (!start_gtk()) return;
  const std::string title(PRODUCT_NAME);
  // A path in the message may hold bytes that are no UTF-8, which GTK cannot show.
  const std::string text = decode_utf8_lossy(message);
  GtkWidget* dialog = titled_message_dialog(nullptr, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK,
                                            GTK_RESPONSE_OK, title.c_str(), text.c_str());
  make_text_selectable(GTK_MESSAGE_DIALOG(dialog));
  gtk_dialog_run(GTK_DIALOG(dialog));
  gtk_widget_destroy(dialog);
}

}  // namespace tarnwick
