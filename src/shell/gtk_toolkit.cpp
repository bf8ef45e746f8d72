/*
 * Starts GTK when a display is available and builds the modal message dialogs the shell shows.
 * titled_message_dialog needs an initialised toolkit, so start_gtk must succeed first.
 */
#include "shell/gtk_toolkit.hpp"

namespace tarnwick {

bool start_gtk() {
  // With null arguments GTK reads no command line. Unlike gtk_init, the check returns false
  // without a display instead of aborting.
  if (!gtk_init_check(nullptr, nullptr)) return false;
  // The open list of a select, the date picker and dialogs follow the page.
  g_object_set(gtk_settings_get_default(), "gtk-application-prefer-dark-theme", TRUE, nullptr);
  return true;
}

GtkWidget* titled_message_dialog(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons,
                                 GtkResponseType on_return, const char* title, const char* text) {
  // The title becomes the bold primary text. "%s" keeps a percent sign in the title or text from
  // being read as a format.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT), type,
      buttons, "%s", title);
  gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", text);
  // This also names the window, for a window manager that frames it.
  gtk_window_set_title(GTK_WINDOW(dialog), title);
  gtk_window_set_position(GTK_WINDOW(dialog),
                          parent != nullptr ? GTK_WIN_POS_CENTER_ON_PARENT : GTK_WIN_POS_CENTER);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), on_return);
  return dialog;
}

}  // namespace tarnwick
