#include "platform/macos/key_mapping_macos.h"

// Placeholder bodies; the real ones replace this file.

namespace KeyboardMapMacOS {

void build_tables() {
}

Key physical_key_for_code(uint32_t p_code) {
	return Key::NONE;
}

uint32_t code_for_physical_key(Key p_key) {
	return 127;
}

Key key_for_code_in_layout(uint32_t p_code, uint32_t p_flags, bool p_label) {
	return Key::NONE;
}

KeyLocation location_for_code(uint32_t p_code) {
	return KeyLocation::UNSPECIFIED;
}

String key_equivalent_for_key(Key p_key) {
	return String();
}

uint32_t modifier_flags_for_mask(Key p_mask) {
	return 0;
}

} // namespace KeyboardMapMacOS
