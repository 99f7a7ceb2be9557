#pragma once

// Printing of ordinary, error, raw and rich text lines.

#include "core/string/ustring.h"

class Variant;

typedef void (*PrintHandlerFunc)(void *p_userdata, const String &p_string, bool p_error, bool p_rich);

// One registered print handler, owned by whoever registers it.
struct PrintHandlerList {
	PrintHandlerFunc callback = nullptr;
	void *userdata = nullptr;
	PrintHandlerList *next = nullptr;
};

void add_print_handler(PrintHandlerList *p_handler);
void remove_print_handler(const PrintHandlerList *p_handler);

void print_line(const String &p_string);
void print_line_rich(const String &p_string);
void print_error(const String &p_string);
void print_raw(const String &p_string);

bool is_print_verbose_enabled();

// The text forms of a run of values joined with single blanks; empty for no values.
String stringify_variants(const Variant *p_values, int p_count);

// Rich-text markup converted to terminal escape codes.
String rich_text_to_terminal(const String &p_rich);

#define print_verbose(m_text)             \
	do {                                  \
		if (is_print_verbose_enabled()) { \
			print_line(m_text);           \
		}                                 \
	} while (false)
