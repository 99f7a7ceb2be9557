#include "core/os/keyboard.h"

#include "core/os/os.h"

namespace {

struct KeyName {
	uint32_t code;
	const char *name;
};

// Display names, in lookup order; the first match of a name wins.
const KeyName KEY_NAMES[] = {
	{ 0x400001, "Escape" },
	{ 0x400002, "Tab" },
	{ 0x400003, "Backtab" },
	{ 0x400004, "Backspace" },
	{ 0x400005, "Enter" },
	{ 0x400006, "Kp Enter" },
	{ 0x400007, "Insert" },
	{ 0x400008, "Delete" },
	{ 0x400009, "Pause" },
	{ 0x40000A, "Print" },
	{ 0x40000B, "SysReq" },
	{ 0x40000C, "Clear" },
	{ 0x40000D, "Home" },
	{ 0x40000E, "End" },
	{ 0x40000F, "Left" },
	{ 0x400010, "Up" },
	{ 0x400011, "Right" },
	{ 0x400012, "Down" },
	{ 0x400013, "PageUp" },
	{ 0x400014, "PageDown" },
	{ 0x400015, "Shift" },
	{ 0x400016, "Ctrl" },
	{ 0x400017, "Command" },
	{ 0x400018, "Option" },
	{ 0x400019, "CapsLock" },
	{ 0x40001A, "NumLock" },
	{ 0x40001B, "ScrollLock" },
	{ 0x40001C, "F1" },
	{ 0x40001D, "F2" },
	{ 0x40001E, "F3" },
	{ 0x40001F, "F4" },
	{ 0x400020, "F5" },
	{ 0x400021, "F6" },
	{ 0x400022, "F7" },
	{ 0x400023, "F8" },
	{ 0x400024, "F9" },
	{ 0x400025, "F10" },
	{ 0x400026, "F11" },
	{ 0x400027, "F12" },
	{ 0x400028, "F13" },
	{ 0x400029, "F14" },
	{ 0x40002A, "F15" },
	{ 0x40002B, "F16" },
	{ 0x40002C, "F17" },
	{ 0x40002D, "F18" },
	{ 0x40002E, "F19" },
	{ 0x40002F, "F20" },
	{ 0x400030, "F21" },
	{ 0x400031, "F22" },
	{ 0x400032, "F23" },
	{ 0x400033, "F24" },
	{ 0x400034, "F25" },
	{ 0x400035, "F26" },
	{ 0x400036, "F27" },
	{ 0x400037, "F28" },
	{ 0x400038, "F29" },
	{ 0x400039, "F30" },
	{ 0x40003A, "F31" },
	{ 0x40003B, "F32" },
	{ 0x40003C, "F33" },
	{ 0x40003D, "F34" },
	{ 0x40003E, "F35" },
	{ 0x400081, "Kp Multiply" },
	{ 0x400082, "Kp Divide" },
	{ 0x400083, "Kp Subtract" },
	{ 0x400084, "Kp Period" },
	{ 0x400085, "Kp Add" },
	{ 0x400086, "Kp 0" },
	{ 0x400087, "Kp 1" },
	{ 0x400088, "Kp 2" },
	{ 0x400089, "Kp 3" },
	{ 0x40008A, "Kp 4" },
	{ 0x40008B, "Kp 5" },
	{ 0x40008C, "Kp 6" },
	{ 0x40008D, "Kp 7" },
	{ 0x40008E, "Kp 8" },
	{ 0x40008F, "Kp 9" },
	{ 0x400042, "Menu" },
	{ 0x400043, "Hyper" },
	{ 0x400045, "Help" },
	{ 0x400048, "Back" },
	{ 0x400049, "Forward" },
	{ 0x40004A, "Stop" },
	{ 0x40004B, "Refresh" },
	{ 0x40004C, "VolumeDown" },
	{ 0x40004D, "VolumeMute" },
	{ 0x40004E, "VolumeUp" },
	{ 0x400054, "MediaPlay" },
	{ 0x400055, "MediaStop" },
	{ 0x400056, "MediaPrevious" },
	{ 0x400057, "MediaNext" },
	{ 0x400058, "MediaRecord" },
	{ 0x400059, "HomePage" },
	{ 0x40005A, "Favorites" },
	{ 0x40005B, "Search" },
	{ 0x40005C, "StandBy" },
	{ 0x40005D, "OpenURL" },
	{ 0x40005E, "LaunchMail" },
	{ 0x40005F, "LaunchMedia" },
	{ 0x400060, "Launch0" },
	{ 0x400061, "Launch1" },
	{ 0x400062, "Launch2" },
	{ 0x400063, "Launch3" },
	{ 0x400064, "Launch4" },
	{ 0x400065, "Launch5" },
	{ 0x400066, "Launch6" },
	{ 0x400067, "Launch7" },
	{ 0x400068, "Launch8" },
	{ 0x400069, "Launch9" },
	{ 0x40006A, "LaunchA" },
	{ 0x40006B, "LaunchB" },
	{ 0x40006C, "LaunchC" },
	{ 0x40006D, "LaunchD" },
	{ 0x40006E, "LaunchE" },
	{ 0x40006F, "LaunchF" },
	{ 0x400070, "Globe" },
	{ 0x400071, "On-screen keyboard" },
	{ 0x400072, "JIS Eisu" },
	{ 0x400073, "JIS Kana" },
	{ 0x7FFFFF, "Unknown" },
	{ 0x20, "Space" },
	{ 0x21, "Exclam" },
	{ 0x22, "QuoteDbl" },
	{ 0x23, "NumberSign" },
	{ 0x24, "Dollar" },
	{ 0x25, "Percent" },
	{ 0x26, "Ampersand" },
	{ 0x27, "Apostrophe" },
	{ 0x28, "ParenLeft" },
	{ 0x29, "ParenRight" },
	{ 0x2A, "Asterisk" },
	{ 0x2B, "Plus" },
	{ 0x2C, "Comma" },
	{ 0x2D, "Minus" },
	{ 0x2E, "Period" },
	{ 0x2F, "Slash" },
	{ 0x30, "0" },
	{ 0x31, "1" },
	{ 0x32, "2" },
	{ 0x33, "3" },
	{ 0x34, "4" },
	{ 0x35, "5" },
	{ 0x36, "6" },
	{ 0x37, "7" },
	{ 0x38, "8" },
	{ 0x39, "9" },
	{ 0x3A, "Colon" },
	{ 0x3B, "Semicolon" },
	{ 0x3C, "Less" },
	{ 0x3D, "Equal" },
	{ 0x3E, "Greater" },
	{ 0x3F, "Question" },
	{ 0x40, "At" },
	{ 0x41, "A" },
	{ 0x42, "B" },
	{ 0x43, "C" },
	{ 0x44, "D" },
	{ 0x45, "E" },
	{ 0x46, "F" },
	{ 0x47, "G" },
	{ 0x48, "H" },
	{ 0x49, "I" },
	{ 0x4A, "J" },
	{ 0x4B, "K" },
	{ 0x4C, "L" },
	{ 0x4D, "M" },
	{ 0x4E, "N" },
	{ 0x4F, "O" },
	{ 0x50, "P" },
	{ 0x51, "Q" },
	{ 0x52, "R" },
	{ 0x53, "S" },
	{ 0x54, "T" },
	{ 0x55, "U" },
	{ 0x56, "V" },
	{ 0x57, "W" },
	{ 0x58, "X" },
	{ 0x59, "Y" },
	{ 0x5A, "Z" },
	{ 0x5B, "BracketLeft" },
	{ 0x5C, "BackSlash" },
	{ 0x5D, "BracketRight" },
	{ 0x5E, "AsciiCircum" },
	{ 0x5F, "UnderScore" },
	{ 0x60, "QuoteLeft" },
	{ 0x7B, "BraceLeft" },
	{ 0x7C, "Bar" },
	{ 0x7D, "BraceRight" },
	{ 0x7E, "AsciiTilde" },
	{ 0xA5, "Yen" },
	{ 0xA7, "Section" },
	{ 0, nullptr },
};

} // namespace

String get_keycode_string(Key p_code) {
	const uint32_t code = (uint32_t)p_code;
	const bool command_key = OS::get_singleton() == nullptr || OS::get_singleton()->prefers_command_key();
	Vector<String> parts;
	if ((code & (uint32_t)KeyModifierMask::CMD_OR_CTRL) && !command_key) {
		parts.push_back("Ctrl");
	}
	if (code & (uint32_t)KeyModifierMask::CTRL) {
		parts.push_back("Ctrl");
	}
	if (code & (uint32_t)KeyModifierMask::ALT) {
		parts.push_back("Option");
	}
	if (code & (uint32_t)KeyModifierMask::SHIFT) {
		parts.push_back("Shift");
	}
	if ((code & (uint32_t)KeyModifierMask::CMD_OR_CTRL) && command_key) {
		parts.push_back("Command");
	}
	if (code & (uint32_t)KeyModifierMask::META) {
		parts.push_back("Command");
	}

	const uint32_t key = code & (uint32_t)KeyModifierMask::CODE_MASK;
	if (key != 0) {
		const char *name = find_key_name(Key(key));
		if (name[0] != 0) {
			parts.push_back(name);
		} else {
			parts.push_back(String::chr((char32_t)key));
		}
	}
	return String("+").join(parts);
}

Key find_keycode_from_string(const String &p_code) {
	const Vector<String> parts = p_code.split("+", true);
	if (parts.is_empty()) {
		return Key::NONE;
	}

	uint32_t key = 0;
	const String &last = parts[parts.size() - 1];
	for (const KeyName *kn = KEY_NAMES; kn->name; kn++) {
		if (last.nocasecmp_to(kn->name) == 0) {
			key = kn->code;
			break;
		}
	}

	for (int i = 0; i < parts.size() - 1; i++) {
		const String &part = parts[i];
		if (part.nocasecmp_to("Shift") == 0) {
			key |= (uint32_t)KeyModifierMask::SHIFT;
		} else if (part.nocasecmp_to("Ctrl") == 0) {
			key |= (uint32_t)KeyModifierMask::CTRL;
		} else if (part.nocasecmp_to("Command") == 0) {
			key |= (uint32_t)KeyModifierMask::META;
		} else if (part.nocasecmp_to("Option") == 0) {
			key |= (uint32_t)KeyModifierMask::ALT;
		}
	}
	return Key(key);
}

const char *find_key_name(Key p_keycode) {
	for (const KeyName *kn = KEY_NAMES; kn->name; kn++) {
		if (kn->code == (uint32_t)p_keycode) {
			return kn->name;
		}
	}
	return "";
}

bool is_keycode_unicode(Key p_keycode) {
	const uint32_t code = (uint32_t)p_keycode;
	if (code >= (uint32_t)Key::ESCAPE && code <= (uint32_t)Key::F35) {
		return false;
	}
	if (code >= (uint32_t)Key::MENU && code <= (uint32_t)Key::JIS_KANA) {
		// Only the named keys of that range are special; the gaps count as characters.
		return find_key_name(p_keycode)[0] == 0;
	}
	return true;
}

char32_t strip_control_unicode(char32_t p_char) {
	if (p_char < 32 || p_char == 127) {
		return 0;
	}
	return p_char;
}

Key keycode_from_char(char32_t p_char, Key p_key) {
	if (p_char >= 32 && p_char <= 126) {
		return Key(char_to_upper(p_char));
	}
	return p_key;
}

Key key_label_from_char(char32_t p_char, Key p_key) {
	if (p_char < 32 || p_char == 127) {
		return p_key;
	}
	return Key(char_to_upper(p_char));
}
