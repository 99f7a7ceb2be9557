#include "platform/macos/key_mapping_macos.h"

#include "platform/host/input_sources.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace KeyboardMapMacOS {

namespace {

// The layout-independent key of each virtual key code, in table order. Where
// several codes give one key, the last of them is that key's code.
const std::pair<uint32_t, Key> physical_keys[] = {
	{ 0x00, Key::A },
	{ 0x01, Key::S },
	{ 0x02, Key::D },
	{ 0x03, Key::F },
	{ 0x04, Key::H },
	{ 0x05, Key::G },
	{ 0x06, Key::Z },
	{ 0x07, Key::X },
	{ 0x08, Key::C },
	{ 0x09, Key::V },
	{ 0x0a, Key::SECTION }, // ISO section
	{ 0x0b, Key::B },
	{ 0x0c, Key::Q },
	{ 0x0d, Key::W },
	{ 0x0e, Key::E },
	{ 0x0f, Key::R },
	{ 0x10, Key::Y },
	{ 0x11, Key::T },
	{ 0x12, Key::KEY_1 },
	{ 0x13, Key::KEY_2 },
	{ 0x14, Key::KEY_3 },
	{ 0x15, Key::KEY_4 },
	{ 0x16, Key::KEY_6 },
	{ 0x17, Key::KEY_5 },
	{ 0x18, Key::EQUAL },
	{ 0x19, Key::KEY_9 },
	{ 0x1a, Key::KEY_7 },
	{ 0x1b, Key::MINUS },
	{ 0x1c, Key::KEY_8 },
	{ 0x1d, Key::KEY_0 },
	{ 0x1e, Key::BRACKETRIGHT },
	{ 0x1f, Key::O },
	{ 0x20, Key::U },
	{ 0x21, Key::BRACKETLEFT },
	{ 0x22, Key::I },
	{ 0x23, Key::P },
	{ 0x24, Key::ENTER },
	{ 0x25, Key::L },
	{ 0x26, Key::J },
	{ 0x27, Key::APOSTROPHE },
	{ 0x28, Key::K },
	{ 0x29, Key::SEMICOLON },
	{ 0x2a, Key::BACKSLASH },
	{ 0x2b, Key::COMMA },
	{ 0x2c, Key::SLASH },
	{ 0x2d, Key::N },
	{ 0x2e, Key::M },
	{ 0x2f, Key::PERIOD },
	{ 0x30, Key::TAB },
	{ 0x31, Key::SPACE },
	{ 0x32, Key::QUOTELEFT },
	{ 0x33, Key::BACKSPACE },
	{ 0x35, Key::ESCAPE },
	{ 0x36, Key::META }, // right Command
	{ 0x37, Key::META }, // left Command
	{ 0x38, Key::SHIFT },
	{ 0x39, Key::CAPSLOCK },
	{ 0x3a, Key::ALT },
	{ 0x3b, Key::CTRL },
	{ 0x3c, Key::SHIFT }, // right
	{ 0x3d, Key::ALT }, // right
	{ 0x3e, Key::CTRL }, // right
	{ 0x40, Key::F17 },
	{ 0x41, Key::KP_PERIOD },
	{ 0x43, Key::KP_MULTIPLY },
	{ 0x45, Key::KP_ADD },
	{ 0x47, Key::NUMLOCK }, // keypad clear
	{ 0x48, Key::VOLUMEUP },
	{ 0x49, Key::VOLUMEDOWN },
	{ 0x4a, Key::VOLUMEMUTE },
	{ 0x4b, Key::KP_DIVIDE },
	{ 0x4c, Key::KP_ENTER },
	{ 0x4e, Key::KP_SUBTRACT },
	{ 0x4f, Key::F18 },
	{ 0x50, Key::F19 },
	{ 0x51, Key::EQUAL }, // keypad equals
	{ 0x52, Key::KP_0 },
	{ 0x53, Key::KP_1 },
	{ 0x54, Key::KP_2 },
	{ 0x55, Key::KP_3 },
	{ 0x56, Key::KP_4 },
	{ 0x57, Key::KP_5 },
	{ 0x58, Key::KP_6 },
	{ 0x59, Key::KP_7 },
	{ 0x5a, Key::F20 },
	{ 0x5b, Key::KP_8 },
	{ 0x5c, Key::KP_9 },
	{ 0x5d, Key::YEN },
	{ 0x5e, Key::UNDERSCORE },
	{ 0x5f, Key::COMMA }, // keypad comma
	{ 0x60, Key::F5 },
	{ 0x61, Key::F6 },
	{ 0x62, Key::F7 },
	{ 0x63, Key::F3 },
	{ 0x64, Key::F8 },
	{ 0x65, Key::F9 },
	{ 0x66, Key::JIS_EISU },
	{ 0x67, Key::F11 },
	{ 0x68, Key::JIS_KANA },
	{ 0x69, Key::F13 },
	{ 0x6a, Key::F16 },
	{ 0x6b, Key::F14 },
	{ 0x6d, Key::F10 },
	{ 0x6e, Key::MENU },
	{ 0x6f, Key::F12 },
	{ 0x71, Key::F15 },
	{ 0x72, Key::INSERT }, // help
	{ 0x73, Key::HOME },
	{ 0x74, Key::PAGEUP },
	{ 0x75, Key::KEY_DELETE },
	{ 0x76, Key::F4 },
	{ 0x77, Key::END },
	{ 0x78, Key::F2 },
	{ 0x79, Key::PAGEDOWN },
	{ 0x7a, Key::F1 },
	{ 0x7b, Key::LEFT },
	{ 0x7c, Key::RIGHT },
	{ 0x7d, Key::DOWN },
	{ 0x7e, Key::UP },
};

// The keypad's codes: these keys never depend on the layout.
const uint32_t keypad_code_list[] = { 65, 67, 69, 71, 75, 76, 78, 81, 82, 83, 84, 85, 86, 87, 88, 89, 91, 92, 95 };

// Menu key-equivalent characters of the keys that are not plain characters.
const std::pair<Key, char32_t> special_equivalents[] = {
	{ Key::ESCAPE, 0x1B },
	{ Key::TAB, 0x09 },
	{ Key::BACKTAB, 0x7F },
	{ Key::BACKSPACE, 0x08 },
	{ Key::ENTER, 0x0D },
	{ Key::INSERT, 0xF727 },
	{ Key::KEY_DELETE, 0x7F },
	{ Key::PAUSE, 0xF730 },
	{ Key::PRINT, 0xF72E },
	{ Key::SYSREQ, 0xF731 },
	{ Key::CLEAR, 0xF739 },
	{ Key::HOME, 0x2196 },
	{ Key::END, 0x2198 },
	{ Key::LEFT, 0x001C },
	{ Key::UP, 0x001E },
	{ Key::RIGHT, 0x001D },
	{ Key::DOWN, 0x001F },
	{ Key::PAGEUP, 0x21DE },
	{ Key::PAGEDOWN, 0x21DF },
	{ Key::NUMLOCK, 0xF739 },
	{ Key::SCROLLLOCK, 0xF72F },
	{ Key::HELP, 0xF746 },
	{ Key::MENU, 0xF735 },
	{ Key::STOP, 0xF734 },
	{ Key::LAUNCH0, 0xF736 },
};

// The left and right copies of the modifier keys.
const std::pair<uint32_t, KeyLocation> locations[] = {
	{ 0x37, KeyLocation::LEFT }, // Command
	{ 0x36, KeyLocation::RIGHT },
	{ 0x38, KeyLocation::LEFT }, // Shift
	{ 0x3c, KeyLocation::RIGHT },
	{ 0x3a, KeyLocation::LEFT }, // Option
	{ 0x3d, KeyLocation::RIGHT },
	{ 0x3b, KeyLocation::LEFT }, // Control
	{ 0x3e, KeyLocation::RIGHT },
};

// The tables, filled by `build_tables` and read-only afterwards.
std::unordered_set<uint32_t> keypad_codes;
std::unordered_map<uint32_t, Key> physical_key_map;
std::unordered_map<uint32_t, uint32_t> code_map; // Key value to code
std::unordered_map<uint32_t, char32_t> key_equivalent_map; // Key value to character
std::unordered_map<uint32_t, KeyLocation> location_map;

// The code the system answers for a key without one.
constexpr uint32_t NO_CODE = 127;
// Characters the layout answers are read from this many UTF-16 units at most.
constexpr size_t MAX_LAYOUT_TEXT = 256;

// Modifier flags of system events.
constexpr uint32_t FLAG_SHIFT = 0x20000;
constexpr uint32_t FLAG_CONTROL = 0x40000;
constexpr uint32_t FLAG_OPTION = 0x80000;
constexpr uint32_t FLAG_COMMAND = 0x100000;
constexpr uint32_t FLAG_NUMERIC_PAD = 0x200000;

} // namespace

void build_tables() {
	keypad_codes.clear();
	for (uint32_t code : keypad_code_list) {
		keypad_codes.insert(code);
	}

	physical_key_map.clear();
	code_map.clear();
	for (const std::pair<uint32_t, Key> &entry : physical_keys) {
		physical_key_map[entry.first] = entry.second;
		code_map[(uint32_t)entry.second] = entry.first;
	}

	key_equivalent_map.clear();
	for (uint32_t c = (uint32_t)Key::SPACE; c <= (uint32_t)Key::AT; c++) {
		key_equivalent_map[c] = c;
	}
	for (uint32_t c = (uint32_t)Key::BRACKETLEFT; c <= (uint32_t)Key::QUOTELEFT; c++) {
		key_equivalent_map[c] = c;
	}
	for (uint32_t c = (uint32_t)Key::BRACELEFT; c <= (uint32_t)Key::ASCIITILDE; c++) {
		key_equivalent_map[c] = c;
	}
	for (uint32_t c = (uint32_t)Key::A; c <= (uint32_t)Key::Z; c++) {
		key_equivalent_map[c] = c - (uint32_t)Key::A + 'a';
	}
	for (uint32_t k = (uint32_t)Key::F1; k <= (uint32_t)Key::F35; k++) {
		key_equivalent_map[k] = 0xF704 + (k - (uint32_t)Key::F1);
	}
	for (const std::pair<Key, char32_t> &entry : special_equivalents) {
		key_equivalent_map[(uint32_t)entry.first] = entry.second;
	}

	location_map.clear();
	for (const std::pair<uint32_t, KeyLocation> &entry : locations) {
		location_map[entry.first] = entry.second;
	}
}

Key physical_key_for_code(uint32_t p_code) {
	auto it = physical_key_map.find(p_code);
	return it == physical_key_map.end() ? Key::NONE : it->second;
}

uint32_t code_for_physical_key(Key p_key) {
	auto it = code_map.find((uint32_t)p_key);
	return it == code_map.end() ? NO_CODE : it->second;
}

Key key_for_code_in_layout(uint32_t p_code, uint32_t p_flags, bool p_label) {
	const Key physical = physical_key_for_code(p_code);
	if (keypad_codes.count(p_code)) {
		return physical;
	}

	host::InputSource source;
	if (!host::input_sources::current(source) || source.layout.empty()) {
		return physical;
	}

	// The label is the key's own text; the key-code form keeps the modifier
	// state the event's flags carry in their second byte.
	const uint32_t modifier_state = p_label ? 0 : ((p_flags >> 8) & 0xFF);
	std::u16string text;
	if (host::input_sources::translate(source.layout, uint16_t(p_code & 0xFFFF), modifier_state, text) != 0) {
		return physical;
	}
	if (text.size() > MAX_LAYOUT_TEXT) {
		text.resize(MAX_LAYOUT_TEXT);
	}

	const String chars = String::utf16(text.data(), (int64_t)text.size());
	if (chars.is_empty()) {
		return physical;
	}
	const char32_t c = chars[0];
	return p_label ? key_label_from_char(c, physical) : keycode_from_char(c, physical);
}

KeyLocation location_for_code(uint32_t p_code) {
	auto it = location_map.find(p_code);
	return it == location_map.end() ? KeyLocation::UNSPECIFIED : it->second;
}

String key_equivalent_for_key(Key p_key) {
	auto it = key_equivalent_map.find((uint32_t)p_key);
	if (it == key_equivalent_map.end()) {
		return String();
	}
	return String::chr(it->second);
}

uint32_t modifier_flags_for_mask(Key p_mask) {
	const uint32_t mask = (uint32_t)p_mask;
	uint32_t flags = 0;
	if (mask & (uint32_t)KeyModifierMask::SHIFT) {
		flags |= FLAG_SHIFT;
	}
	if (mask & (uint32_t)KeyModifierMask::CTRL) {
		flags |= FLAG_CONTROL;
	}
	if (mask & (uint32_t)KeyModifierMask::ALT) {
		flags |= FLAG_OPTION;
	}
	if (mask & (uint32_t)KeyModifierMask::META) {
		flags |= FLAG_COMMAND;
	}
	if (mask & (uint32_t)KeyModifierMask::KPAD) {
		flags |= FLAG_NUMERIC_PAD;
	}
	return flags;
}

} // namespace KeyboardMapMacOS
