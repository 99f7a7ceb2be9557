#include "platform/host/input_sources.h"

// Placeholder bodies; the real ones replace this file.

namespace host {

const char *const SELECTED_KEYBOARD_INPUT_SOURCE_CHANGED = "com.apple.Carbon.TISNotifySelectedKeyboardInputSourceChanged";

namespace input_sources {

std::vector<InputSource> list(InputSource::Type p_type) {
	return {};
}

bool current(InputSource &r_source) {
	return false;
}

bool select(const std::string &p_id) {
	return false;
}

int get_select_count() {
	return 0;
}

int translate(const std::string &p_layout, uint16_t p_key_code, uint32_t p_modifier_state, std::u16string &r_text) {
	return -1;
}

void _set_sources(const std::vector<InputSource> &p_sources, const std::string &p_current_id) {
}

void _reset() {
}

} // namespace input_sources

} // namespace host
