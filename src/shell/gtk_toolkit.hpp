#pragma once

#include <gtk/gtk.h>

namespace tarnwick {

// Opens the display for GTK; false when there is none. What GTK draws is dark, as the page
// is in every theme.
bool start_gtk();

// A message dialog bearing the title, with Return giving `on_return` (its button also has
// the focus first). Laid out as the engine's own: the title in bold over the text, whether
// or not a window manager frames the dialog with its title too. Modal over its parent;
// centred on the screen without one.
GtkWidget* titled_message_dialog(GtkWindow* parent, GtkMessageType type, GtkButtonsType buttons,
                                 GtkResponseType on_return, const char* title, const char* text);

}  // namespace tarnwick
