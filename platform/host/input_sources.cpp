#include "platform/host/input_sources.h"

#include "platform/host/notifier.h"

#include <mutex>

namespace host {

const char *const SELECTED_KEYBOARD_INPUT_SOURCE_CHANGED = "com.apple.Carbon.TISNotifySelectedKeyboardInputSourceChanged";

namespace input_sources {

namespace {

// One key of a layout: its text alone, with Shift, with Option and with
// Shift and Option. A null entry falls back to the one without Option, then
// to the plain text. Dead keys hold their spacing form.
struct KeyRow {
	uint16_t code;
	const char16_t *plain;
	const char16_t *shift;
	const char16_t *option;
	const char16_t *shift_option;
};

// The character keys of the U.S. layout.
const KeyRow us_rows[] = {
	{ 0, u"a", u"A", u"\u00E5", u"\u00C5" },
	{ 1, u"s", u"S", u"\u00DF", u"\u00CD" },
	{ 2, u"d", u"D", u"\u2202", u"\u00CE" },
	{ 3, u"f", u"F", u"\u0192", u"\u00CF" },
	{ 4, u"h", u"H", u"\u02D9", u"\u00D3" },
	{ 5, u"g", u"G", u"\u00A9", u"\u02DD" },
	{ 6, u"z", u"Z", u"\u03A9", u"\u00B8" },
	{ 7, u"x", u"X", u"\u2248", u"\u02DB" },
	{ 8, u"c", u"C", u"\u00E7", u"\u00C7" },
	{ 9, u"v", u"V", u"\u221A", u"\u25CA" },
	{ 10, u"\u00A7", u"\u00B1", u"\u00A7", u"\u00B1" },
	{ 11, u"b", u"B", u"\u222B", u"\u0131" },
	{ 12, u"q", u"Q", u"\u0153", u"\u0152" },
	{ 13, u"w", u"W", u"\u2211", u"\u201E" },
	{ 14, u"e", u"E", u"\u00B4", u"\u00B4" }, // Option: dead acute
	{ 15, u"r", u"R", u"\u00AE", u"\u2030" },
	{ 16, u"y", u"Y", u"\u00A5", u"\u00C1" },
	{ 17, u"t", u"T", u"\u2020", u"\u02C7" },
	{ 18, u"1", u"!", u"\u00A1", u"\u2044" },
	{ 19, u"2", u"@", u"\u2122", u"\u20AC" },
	{ 20, u"3", u"#", u"\u00A3", u"\u2039" },
	{ 21, u"4", u"$", u"\u00A2", u"\u203A" },
	{ 22, u"6", u"^", u"\u00A7", u"\uFB02" },
	{ 23, u"5", u"%", u"\u221E", u"\uFB01" },
	{ 24, u"=", u"+", u"\u2260", u"\u00B1" },
	{ 25, u"9", u"(", u"\u00AA", u"\u00B7" },
	{ 26, u"7", u"&", u"\u00B6", u"\u2021" },
	{ 27, u"-", u"_", u"\u2013", u"\u2014" },
	{ 28, u"8", u"*", u"\u2022", u"\u00B0" },
	{ 29, u"0", u")", u"\u00BA", u"\u201A" },
	{ 30, u"]", u"}", u"\u2018", u"\u2019" },
	{ 31, u"o", u"O", u"\u00F8", u"\u00D8" },
	{ 32, u"u", u"U", u"\u00A8", u"\u00A8" }, // Option: dead diaeresis
	{ 33, u"[", u"{", u"\u201C", u"\u201D" },
	{ 34, u"i", u"I", u"\u02C6", u"\u02C6" }, // Option: dead circumflex
	{ 35, u"p", u"P", u"\u03C0", u"\u220F" },
	{ 37, u"l", u"L", u"\u00AC", u"\u00D2" },
	{ 38, u"j", u"J", u"\u2206", u"\u00D4" },
	{ 39, u"'", u"\"", u"\u00E6", u"\u00C6" },
	{ 40, u"k", u"K", u"\u02DA", u"\uF8FF" },
	{ 41, u";", u":", u"\u2026", u"\u00DA" },
	{ 42, u"\\", u"|", u"\u00AB", u"\u00BB" },
	{ 43, u",", u"<", u"\u2264", u"\u00AF" },
	{ 44, u"/", u"?", u"\u00F7", u"\u00BF" },
	{ 45, u"n", u"N", u"\u02DC", u"\u02DC" }, // Option: dead tilde
	{ 46, u"m", u"M", u"\u00B5", u"\u00C2" },
	{ 47, u".", u">", u"\u2265", u"\u02D8" },
	{ 49, u" ", u" ", u"\u00A0", u"\u00A0" },
	{ 50, u"`", u"~", u"`", u"`" }, // Option: dead grave
	{ 65, u".", u".", nullptr, nullptr },
	{ 82, u"0", u"0", nullptr, nullptr },
};

// The character keys of the German layout (QWERTZ); the rest as U.S.
const KeyRow de_rows[] = {
	{ 0, u"a", u"A", u"\u00E5", u"\u00C5" },
	{ 1, u"s", u"S", u"\u201A", u"\u00CD" },
	{ 2, u"d", u"D", u"\u2202", u"\u2122" },
	{ 3, u"f", u"F", u"\u0192", u"\u00CF" },
	{ 4, u"h", u"H", u"\u00AA", u"\u00D3" },
	{ 5, u"g", u"G", u"\u00A9", u"\u00CC" },
	{ 6, u"y", u"Y", u"\u00A5", u"\u2021" },
	{ 7, u"x", u"X", u"\u2248", u"\u00D9" },
	{ 8, u"c", u"C", u"\u00E7", u"\u00C7" },
	{ 9, u"v", u"V", u"\u221A", u"\u25CA" },
	{ 10, u"^", u"\u00B0", u"\u201E", u"\u201C" }, // dead circumflex
	{ 11, u"b", u"B", u"\u222B", u"\u2039" },
	{ 12, u"q", u"Q", u"\u00AB", u"\u00BB" },
	{ 13, u"w", u"W", u"\u2211", u"\u201E" },
	{ 14, u"e", u"E", u"\u20AC", u"\u2030" },
	{ 15, u"r", u"R", u"\u00AE", u"\u00B8" },
	{ 16, u"z", u"Z", u"\u03A9", u"\u02C7" },
	{ 17, u"t", u"T", u"\u2020", u"\u02DD" },
	{ 18, u"1", u"!", u"\u00A1", u"\u00AC" },
	{ 19, u"2", u"\"", u"\u201C", u"\u201D" },
	{ 20, u"3", u"\u00A7", u"\u00B6", u"#" },
	{ 21, u"4", u"$", u"\u00A2", u"\u00A3" },
	{ 22, u"6", u"&", u"]", u"\u02DC" },
	{ 23, u"5", u"%", u"[", u"\uFB01" },
	{ 24, u"\u00B4", u"`", u"'", u"\u02D9" }, // dead acute and grave
	{ 25, u"9", u")", u"}", u"\u02DB" },
	{ 26, u"7", u"/", u"|", u"\\" },
	{ 27, u"\u00DF", u"?", u"\u00BF", u"\u02D8" },
	{ 28, u"8", u"(", u"{", u"\u02DA" },
	{ 29, u"0", u"=", u"\u2260", u"\u00AF" },
	{ 30, u"+", u"*", u"\u00B1", u"\uF8FF" },
	{ 31, u"o", u"O", u"\u00F8", u"\u00D8" },
	{ 32, u"u", u"U", u"\u00A8", u"\u00C1" },
	{ 33, u"\u00FC", u"\u00DC", u"\u2022", u"\u00B0" },
	{ 34, u"i", u"I", u"\u2044", u"\u00DB" },
	{ 35, u"p", u"P", u"\u03C0", u"\u220F" },
	{ 37, u"l", u"L", u"@", u"\uFB02" },
	{ 38, u"j", u"J", u"\u00BA", u"\u02DC" },
	{ 39, u"\u00E4", u"\u00C4", u"\u00E6", u"\u00C6" },
	{ 40, u"k", u"K", u"\u2206", u"\u02C6" },
	{ 41, u"\u00F6", u"\u00D6", u"\u0153", u"\u0152" },
	{ 42, u"#", u"'", u"\u2018", u"\u2019" },
	{ 43, u",", u";", u"\u221E", u"\u02DB" },
	{ 44, u"-", u"_", u"\u2013", u"\u2014" },
	{ 45, u"n", u"N", u"~", u"\u02C6" },
	{ 46, u"m", u"M", u"\u00B5", u"\u02D8" },
	{ 47, u".", u":", u"\u2026", u"\u00F7" },
	{ 49, u" ", u" ", u"\u00A0", u"\u00A0" },
	{ 50, u"<", u">", u"\u2264", u"\u2265" },
	{ 65, u",", u",", nullptr, nullptr },
	{ 82, u"0", u"0", nullptr, nullptr },
};

// Keys whose text is the same on every layout: control characters for the
// special keys, the keypad operators, and the function-key character.
struct FixedKey {
	uint16_t code;
	char16_t text;
};

const FixedKey fixed_keys[] = {
	{ 36, u'\r' }, { 48, u'\t' }, { 51, 0x08 }, { 53, 0x1B }, { 67, u'*' }, { 69, u'+' }, { 71, 0x1B }, { 75, u'/' }, { 76, 0x03 }, { 78, u'-' }, { 81, u'=' },
	{ 83, u'1' }, { 84, u'2' }, { 85, u'3' }, { 86, u'4' }, { 87, u'5' }, { 88, u'6' }, { 89, u'7' }, { 91, u'8' }, { 92, u'9' },
	{ 114, 0x05 }, { 115, 0x01 }, { 116, 0x0B }, { 117, 0x7F }, { 119, 0x04 }, { 121, 0x0C },
	{ 123, 0x1C }, { 124, 0x1D }, { 125, 0x1F }, { 126, 0x1E },
	{ 64, 0x10 }, { 79, 0x10 }, { 80, 0x10 }, { 90, 0x10 }, { 96, 0x10 }, { 97, 0x10 }, { 98, 0x10 }, { 99, 0x10 }, { 100, 0x10 }, { 101, 0x10 },
	{ 103, 0x10 }, { 105, 0x10 }, { 106, 0x10 }, { 107, 0x10 }, { 109, 0x10 }, { 111, 0x10 }, { 113, 0x10 }, { 118, 0x10 }, { 120, 0x10 }, { 122, 0x10 },
};

// The status the system answers for a key code the layout cannot take.
constexpr int PARAM_ERROR = -50;
// Codes above this one do not exist on any keyboard.
constexpr uint16_t LAST_KEY_CODE = 127;

// Modifier state bits (the high byte of the classic modifier word).
constexpr uint32_t STATE_SHIFT = 0x02;
constexpr uint32_t STATE_OPTION = 0x08;
constexpr uint32_t STATE_RIGHT_SHIFT = 0x20;
constexpr uint32_t STATE_RIGHT_OPTION = 0x40;

std::vector<InputSource> default_sources() {
	InputSource us;
	us.id = "com.apple.keylayout.US";
	us.localized_name = "U.S.";
	us.languages = { "en" };
	us.type = InputSource::TYPE_KEYBOARD_LAYOUT;
	us.layout = "us";
	return { us };
}

struct State {
	std::mutex mutex;
	std::vector<InputSource> sources;
	std::string current_id;
	int select_count = 0;

	void reset() {
		sources = default_sources();
		current_id = sources[0].id;
		select_count = 0;
	}
	State() { reset(); }
};

State &state() {
	static State s;
	return s;
}

const KeyRow *find_row(const KeyRow *p_rows, size_t p_count, uint16_t p_code) {
	for (size_t i = 0; i < p_count; i++) {
		if (p_rows[i].code == p_code) {
			return &p_rows[i];
		}
	}
	return nullptr;
}

} // namespace

std::vector<InputSource> list(InputSource::Type p_type) {
	State &s = state();
	std::lock_guard<std::mutex> lock(s.mutex);
	std::vector<InputSource> result;
	for (const InputSource &source : s.sources) {
		if (source.type == p_type) {
			result.push_back(source);
		}
	}
	return result;
}

bool current(InputSource &r_source) {
	State &s = state();
	std::lock_guard<std::mutex> lock(s.mutex);
	for (const InputSource &source : s.sources) {
		if (source.id == s.current_id) {
			r_source = source;
			return true;
		}
	}
	return false;
}

bool select(const std::string &p_id) {
	State &s = state();
	{
		std::lock_guard<std::mutex> lock(s.mutex);
		bool found = false;
		for (const InputSource &source : s.sources) {
			if (source.id == p_id) {
				found = true;
				break;
			}
		}
		if (!found) {
			return false;
		}
		s.current_id = p_id;
		s.select_count++;
	}
	// Observers may read the sources back: post without the lock.
	Notifier::distributed().post(SELECTED_KEYBOARD_INPUT_SOURCE_CHANGED);
	return true;
}

int get_select_count() {
	State &s = state();
	std::lock_guard<std::mutex> lock(s.mutex);
	return s.select_count;
}

int translate(const std::string &p_layout, uint16_t p_key_code, uint32_t p_modifier_state, std::u16string &r_text) {
	r_text.clear();
	const KeyRow *rows = nullptr;
	size_t count = 0;
	if (p_layout == "us") {
		rows = us_rows;
		count = sizeof(us_rows) / sizeof(us_rows[0]);
	} else if (p_layout == "de") {
		rows = de_rows;
		count = sizeof(de_rows) / sizeof(de_rows[0]);
	} else {
		return PARAM_ERROR;
	}
	if (p_key_code > LAST_KEY_CODE) {
		return PARAM_ERROR;
	}
	if (const KeyRow *row = find_row(rows, count, p_key_code)) {
		const bool shift = p_modifier_state & (STATE_SHIFT | STATE_RIGHT_SHIFT);
		const bool option = p_modifier_state & (STATE_OPTION | STATE_RIGHT_OPTION);
		const char16_t *text = shift ? row->shift : row->plain;
		if (option) {
			const char16_t *with_option = shift ? row->shift_option : row->option;
			if (with_option) {
				text = with_option;
			}
		}
		r_text = text;
		return 0;
	}
	for (const FixedKey &key : fixed_keys) {
		if (key.code == p_key_code) {
			r_text.push_back(key.text);
			return 0;
		}
	}
	// Modifier keys and unassigned codes type nothing.
	return 0;
}

void _set_sources(const std::vector<InputSource> &p_sources, const std::string &p_current_id) {
	State &s = state();
	std::lock_guard<std::mutex> lock(s.mutex);
	s.sources = p_sources;
	s.current_id = p_current_id;
}

void _reset() {
	State &s = state();
	std::lock_guard<std::mutex> lock(s.mutex);
	s.reset();
}

} // namespace input_sources

} // namespace host
