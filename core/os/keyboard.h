#pragma once

// Key codes and modifier bits, and the display names of keys.
//
// A key code is 32 bits: the low 23 bits (`KeyModifierMask::CODE_MASK`) hold
// the key, the bits above the modifiers. A key that types a character has
// that character's code point; the others have the SPECIAL bit set.

#include "core/object/type_info.h"
#include "core/string/ustring.h"

enum class Key : uint32_t {
	NONE = 0,
	SPECIAL = (1 << 22),
	ESCAPE = SPECIAL | 0x01,
	TAB = SPECIAL | 0x02,
	BACKTAB = SPECIAL | 0x03,
	BACKSPACE = SPECIAL | 0x04,
	ENTER = SPECIAL | 0x05,
	KP_ENTER = SPECIAL | 0x06,
	INSERT = SPECIAL | 0x07,
	KEY_DELETE = SPECIAL | 0x08,
	PAUSE = SPECIAL | 0x09,
	PRINT = SPECIAL | 0x0A,
	SYSREQ = SPECIAL | 0x0B,
	CLEAR = SPECIAL | 0x0C,
	HOME = SPECIAL | 0x0D,
	END = SPECIAL | 0x0E,
	LEFT = SPECIAL | 0x0F,
	UP = SPECIAL | 0x10,
	RIGHT = SPECIAL | 0x11,
	DOWN = SPECIAL | 0x12,
	PAGEUP = SPECIAL | 0x13,
	PAGEDOWN = SPECIAL | 0x14,
	SHIFT = SPECIAL | 0x15,
	CTRL = SPECIAL | 0x16,
	META = SPECIAL | 0x17,
	ALT = SPECIAL | 0x18,
	CAPSLOCK = SPECIAL | 0x19,
	NUMLOCK = SPECIAL | 0x1A,
	SCROLLLOCK = SPECIAL | 0x1B,
	F1 = SPECIAL | 0x1C,
	F35 = SPECIAL | 0x3E,
	KP_MULTIPLY = SPECIAL | 0x81,
	KP_DIVIDE = SPECIAL | 0x82,
	KP_SUBTRACT = SPECIAL | 0x83,
	KP_PERIOD = SPECIAL | 0x84,
	KP_ADD = SPECIAL | 0x85,
	KP_0 = SPECIAL | 0x86,
	KP_9 = SPECIAL | 0x8F,
	MENU = SPECIAL | 0x42,
	HYPER = SPECIAL | 0x43,
	HELP = SPECIAL | 0x45,
	BACK = SPECIAL | 0x48,
	VOLUMEUP = SPECIAL | 0x4E,
	MEDIAPLAY = SPECIAL | 0x54,
	LAUNCHF = SPECIAL | 0x6F,
	GLOBE = SPECIAL | 0x70,
	KEYBOARD = SPECIAL | 0x71,
	JIS_EISU = SPECIAL | 0x72,
	JIS_KANA = SPECIAL | 0x73,
	UNKNOWN = 0x7FFFFF,
	SPACE = 0x20,
	PLUS = 0x2B,
	A = 0x41,
	Q = 0x51,
	Z = 0x5A,
	YEN = 0xA5,
	SECTION = 0xA7,
};

enum class KeyModifierMask : uint32_t {
	CODE_MASK = ((1 << 23) - 1),
	MODIFIER_MASK = (0x7F << 24),
	CMD_OR_CTRL = (1 << 24),
	SHIFT = (1 << 25),
	ALT = (1 << 26),
	META = (1 << 27),
	CTRL = (1 << 28),
	KPAD = (1 << 29),
	GROUP_SWITCH = (1 << 30),
};

// Which copy of a doubled key (Shift, Ctrl and the like) produced an event.
enum class KeyLocation {
	UNSPECIFIED,
	LEFT,
	RIGHT,
};

VARIANT_ENUM_CAST(Key)
VARIANT_BITFIELD_CAST(KeyModifierMask)
VARIANT_ENUM_CAST(KeyLocation)

constexpr Key operator|(Key p_key, KeyModifierMask p_mask) {
	return Key((uint32_t)p_key | (uint32_t)p_mask);
}

constexpr Key operator|(KeyModifierMask p_mask, Key p_key) {
	return Key((uint32_t)p_key | (uint32_t)p_mask);
}

constexpr KeyModifierMask operator|(KeyModifierMask p_a, KeyModifierMask p_b) {
	return KeyModifierMask((uint32_t)p_a | (uint32_t)p_b);
}

constexpr Key operator&(Key p_key, KeyModifierMask p_mask) {
	return Key((uint32_t)p_key & (uint32_t)p_mask);
}

// "Ctrl+Shift+A" for A with the Ctrl and Shift bits; empty for no key and no modifier.
String get_keycode_string(Key p_code);
// The key code with modifiers that the text names; 0 for an unknown key.
Key find_keycode_from_string(const String &p_code);
// The table name of exactly this value; empty when it has none.
const char *find_key_name(Key p_keycode);
// Whether the value stands for a character rather than a special key.
bool is_keycode_unicode(Key p_keycode);
// 0 for control characters (below 32 and 127), else the code point.
char32_t strip_control_unicode(char32_t p_char);
// The key of a printable ASCII character (upper-cased), else the fallback.
Key keycode_from_char(char32_t p_char, Key p_key);
// The upper-cased character as a label key, or the fallback for control characters.
Key key_label_from_char(char32_t p_char, Key p_key);
