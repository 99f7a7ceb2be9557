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
	F2 = SPECIAL | 0x1D,
	F3 = SPECIAL | 0x1E,
	F4 = SPECIAL | 0x1F,
	F5 = SPECIAL | 0x20,
	F6 = SPECIAL | 0x21,
	F7 = SPECIAL | 0x22,
	F8 = SPECIAL | 0x23,
	F9 = SPECIAL | 0x24,
	F10 = SPECIAL | 0x25,
	F11 = SPECIAL | 0x26,
	F12 = SPECIAL | 0x27,
	F13 = SPECIAL | 0x28,
	F14 = SPECIAL | 0x29,
	F15 = SPECIAL | 0x2A,
	F16 = SPECIAL | 0x2B,
	F17 = SPECIAL | 0x2C,
	F18 = SPECIAL | 0x2D,
	F19 = SPECIAL | 0x2E,
	F20 = SPECIAL | 0x2F,
	F21 = SPECIAL | 0x30,
	F22 = SPECIAL | 0x31,
	F23 = SPECIAL | 0x32,
	F24 = SPECIAL | 0x33,
	F25 = SPECIAL | 0x34,
	F26 = SPECIAL | 0x35,
	F27 = SPECIAL | 0x36,
	F28 = SPECIAL | 0x37,
	F29 = SPECIAL | 0x38,
	F30 = SPECIAL | 0x39,
	F31 = SPECIAL | 0x3A,
	F32 = SPECIAL | 0x3B,
	F33 = SPECIAL | 0x3C,
	F34 = SPECIAL | 0x3D,
	F35 = SPECIAL | 0x3E,
	KP_MULTIPLY = SPECIAL | 0x81,
	KP_DIVIDE = SPECIAL | 0x82,
	KP_SUBTRACT = SPECIAL | 0x83,
	KP_PERIOD = SPECIAL | 0x84,
	KP_ADD = SPECIAL | 0x85,
	KP_0 = SPECIAL | 0x86,
	KP_1 = SPECIAL | 0x87,
	KP_2 = SPECIAL | 0x88,
	KP_3 = SPECIAL | 0x89,
	KP_4 = SPECIAL | 0x8A,
	KP_5 = SPECIAL | 0x8B,
	KP_6 = SPECIAL | 0x8C,
	KP_7 = SPECIAL | 0x8D,
	KP_8 = SPECIAL | 0x8E,
	KP_9 = SPECIAL | 0x8F,
	MENU = SPECIAL | 0x42,
	HYPER = SPECIAL | 0x43,
	HELP = SPECIAL | 0x45,
	BACK = SPECIAL | 0x48,
	FORWARD = SPECIAL | 0x49,
	STOP = SPECIAL | 0x4A,
	REFRESH = SPECIAL | 0x4B,
	VOLUMEDOWN = SPECIAL | 0x4C,
	VOLUMEMUTE = SPECIAL | 0x4D,
	VOLUMEUP = SPECIAL | 0x4E,
	MEDIAPLAY = SPECIAL | 0x54,
	MEDIASTOP = SPECIAL | 0x55,
	MEDIAPREVIOUS = SPECIAL | 0x56,
	MEDIANEXT = SPECIAL | 0x57,
	MEDIARECORD = SPECIAL | 0x58,
	HOMEPAGE = SPECIAL | 0x59,
	FAVORITES = SPECIAL | 0x5A,
	SEARCH = SPECIAL | 0x5B,
	STANDBY = SPECIAL | 0x5C,
	OPENURL = SPECIAL | 0x5D,
	LAUNCHMAIL = SPECIAL | 0x5E,
	LAUNCHMEDIA = SPECIAL | 0x5F,
	LAUNCH0 = SPECIAL | 0x60,
	LAUNCH1 = SPECIAL | 0x61,
	LAUNCH2 = SPECIAL | 0x62,
	LAUNCH3 = SPECIAL | 0x63,
	LAUNCH4 = SPECIAL | 0x64,
	LAUNCH5 = SPECIAL | 0x65,
	LAUNCH6 = SPECIAL | 0x66,
	LAUNCH7 = SPECIAL | 0x67,
	LAUNCH8 = SPECIAL | 0x68,
	LAUNCH9 = SPECIAL | 0x69,
	LAUNCHA = SPECIAL | 0x6A,
	LAUNCHB = SPECIAL | 0x6B,
	LAUNCHC = SPECIAL | 0x6C,
	LAUNCHD = SPECIAL | 0x6D,
	LAUNCHE = SPECIAL | 0x6E,
	LAUNCHF = SPECIAL | 0x6F,
	GLOBE = SPECIAL | 0x70,
	KEYBOARD = SPECIAL | 0x71,
	JIS_EISU = SPECIAL | 0x72,
	JIS_KANA = SPECIAL | 0x73,
	UNKNOWN = 0x7FFFFF,
	SPACE = 0x20,
	EXCLAM = 0x21,
	QUOTEDBL = 0x22,
	NUMBERSIGN = 0x23,
	DOLLAR = 0x24,
	PERCENT = 0x25,
	AMPERSAND = 0x26,
	APOSTROPHE = 0x27,
	PARENLEFT = 0x28,
	PARENRIGHT = 0x29,
	ASTERISK = 0x2A,
	PLUS = 0x2B,
	COMMA = 0x2C,
	MINUS = 0x2D,
	PERIOD = 0x2E,
	SLASH = 0x2F,
	KEY_0 = 0x30,
	KEY_1 = 0x31,
	KEY_2 = 0x32,
	KEY_3 = 0x33,
	KEY_4 = 0x34,
	KEY_5 = 0x35,
	KEY_6 = 0x36,
	KEY_7 = 0x37,
	KEY_8 = 0x38,
	KEY_9 = 0x39,
	COLON = 0x3A,
	SEMICOLON = 0x3B,
	LESS = 0x3C,
	EQUAL = 0x3D,
	GREATER = 0x3E,
	QUESTION = 0x3F,
	AT = 0x40,
	A = 0x41,
	B = 0x42,
	C = 0x43,
	D = 0x44,
	E = 0x45,
	F = 0x46,
	G = 0x47,
	H = 0x48,
	I = 0x49,
	J = 0x4A,
	K = 0x4B,
	L = 0x4C,
	M = 0x4D,
	N = 0x4E,
	O = 0x4F,
	P = 0x50,
	Q = 0x51,
	R = 0x52,
	S = 0x53,
	T = 0x54,
	U = 0x55,
	V = 0x56,
	W = 0x57,
	X = 0x58,
	Y = 0x59,
	Z = 0x5A,
	BRACKETLEFT = 0x5B,
	BACKSLASH = 0x5C,
	BRACKETRIGHT = 0x5D,
	ASCIICIRCUM = 0x5E,
	UNDERSCORE = 0x5F,
	QUOTELEFT = 0x60,
	BRACELEFT = 0x7B,
	BAR = 0x7C,
	BRACERIGHT = 0x7D,
	ASCIITILDE = 0x7E,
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
VARIANT_FLAG_SET_CAST(KeyModifierMask)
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
