#pragma once

// The choices the second start-up stage makes among registered servers.

#include "core/string/ustring.h"

class TextServerManager;

// The display driver to create first: 0 for an empty name or "default", else
// the first registered driver of that name, else 0.
int find_display_driver_index(const String &p_name);

// The names of the text servers other than "Dummy", in index order, joined
// with commas (the choices of "internationalization/rendering/text_driver").
String text_driver_option_list(const TextServerManager *p_manager);

// The primary text server: the first of the requested name, else the one
// with the most feature bits among the low 32 (the later one on equal
// counts, so that one with no features is taken when nothing better
// follows); -1 when there is no interface.
int choose_text_server_index(const TextServerManager *p_manager, const String &p_name);
