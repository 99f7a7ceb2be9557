#pragma once

// Stand-in for the keyboard input sources: the enabled sources (keyboard
// layouts and input modes), the current one, selection, the change
// notification, and the translation of a virtual key code through a layout
// (the display action). Layouts are built-in tables keyed by macOS virtual
// key codes; the default is one "U.S." layout.

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// The distributed notification posted when the selected source changes.
extern const char *const SELECTED_KEYBOARD_INPUT_SOURCE_CHANGED;

struct InputSource {
	enum Type {
		TYPE_KEYBOARD_LAYOUT,
		TYPE_KEYBOARD_INPUT_MODE,
	};
	std::string id;
	std::string localized_name;
	std::vector<std::string> languages;
	Type type = TYPE_KEYBOARD_LAYOUT;
	// The built-in layout table that translates keys ("us", "de", "fr"); empty
	// for a source without layout data.
	std::string layout;
};

namespace input_sources {

// The enabled sources of a type, in the system's order.
std::vector<InputSource> list(InputSource::Type p_type);
// The current keyboard source; false when there is none.
bool current(InputSource &r_source);
// Selects the source with the id; posts the change notification.
bool select(const std::string &p_id);
int get_select_count();

// Translates a key with the display action: the modifier state is the high
// byte of the system's modifier flags (bit 1 Shift, bit 3 Option, ...).
// Answers 0 and the UTF-16 text, or a non-zero status when the layout has
// no table for the code. A dead key gives its spacing form.
int translate(const std::string &p_layout, uint16_t p_key_code, uint32_t p_modifier_state, std::u16string &r_text);

// Test side.
void _set_sources(const std::vector<InputSource> &p_sources, const std::string &p_current_id);
void _reset();

} // namespace input_sources

} // namespace host
