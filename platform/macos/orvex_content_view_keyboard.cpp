#include "platform/macos/orvex_content_view.h"

#include "platform/host/window.h"
#include "platform/macos/display_server_macos.h"
#include "platform/macos/key_mapping_macos.h"
#include "platform/macos/orvex_window.h"

// Keyboard input of the content view, and the view as the window's
// text-input client. Key presses, releases and modifier changes are queued
// on the display server; the event pass joins presses with the text the
// input method commits for them.

namespace {

DisplayServerMacOS *kbd_display_server() {
	return Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton());
}

// Characters of the system's control set (categories Cc and Cf).
bool kbd_is_control(char32_t p_char) {
	return p_char < 0x20 || (p_char >= 0x7F && p_char <= 0x9F) || p_char == 0xAD || (p_char >= 0x600 && p_char <= 0x605) || p_char == 0x61C || p_char == 0x6DD || p_char == 0x70F || p_char == 0x180E || (p_char >= 0x200B && p_char <= 0x200F) || (p_char >= 0x202A && p_char <= 0x202E) || (p_char >= 0x2060 && p_char <= 0x2064) || (p_char >= 0x2066 && p_char <= 0x206F) || p_char == 0xFEFF || (p_char >= 0xFFF9 && p_char <= 0xFFFB) || (p_char >= 0x1D173 && p_char <= 0x1D17A) || p_char == 0xE0001 || (p_char >= 0xE0020 && p_char <= 0xE007F);
}

// Characters of the system's whitespace-and-newline set.
bool kbd_is_whitespace(char32_t p_char) {
	return (p_char >= 0x09 && p_char <= 0x0D) || p_char == 0x20 || p_char == 0x85 || p_char == 0xA0 || p_char == 0x1680 || (p_char >= 0x2000 && p_char <= 0x200A) || p_char == 0x2028 || p_char == 0x2029 || p_char == 0x202F || p_char == 0x205F || p_char == 0x3000;
}

// The length of a UTF-8 text in UTF-16 units, as the system counts ranges.
uint64_t kbd_utf16_length(const std::string &p_text) {
	uint64_t length = 0;
	const String text = String::utf8(p_text.c_str(), (int64_t)p_text.size());
	for (int i = 0; i < text.length(); i++) {
		length += text[i] > 0xFFFF ? 2 : 1;
	}
	return length;
}

// A key event of the window for the key code under the modifier flags;
// standalone, without text, at the key's location.
DisplayServerMacOS::KeyEvent kbd_key_event(DisplayServer::WindowID p_window, uint32_t p_code, uint32_t p_flags, bool p_pressed, bool p_echo) {
	DisplayServerMacOS::KeyEvent ke;
	ke.window_id = p_window;
	ke.modifier_flags = p_flags;
	ke.pressed = p_pressed;
	ke.echo = p_echo;
	ke.keycode = KeyboardMapMacOS::key_for_code_in_layout(p_code, p_flags, false);
	ke.physical_keycode = KeyboardMapMacOS::physical_key_for_code(p_code);
	ke.key_label = KeyboardMapMacOS::key_for_code_in_layout(p_code, p_flags, true);
	ke.unicode = 0;
	ke.location = KeyboardMapMacOS::location_for_code(p_code);
	ke.standalone = true;
	return ke;
}

} // namespace

void OrvexContentView::key_down(const host::Event &p_event) {
	DisplayServerMacOS *ds = kbd_display_server();
	if (!ds || !ds->has_window(window_id)) {
		return;
	}
	ignore_momentum_scroll = true;
	const bool ime_active = ds->get_window(window_id).ime_active;

	if (!ime_input_event_in_progress) {
		const uint32_t code = (uint32_t)p_event.key_code;
		const uint32_t flags = (uint32_t)p_event.modifier_flags;

		DisplayServerMacOS::KeyEvent ke = kbd_key_event(window_id, code, flags, true, p_event.is_repeat);

		if (!ime_active && !p_event.characters.empty() && is_keycode_unicode(ke.key_label)) {
			// Without an input method the event's own characters are the text.
			const String text = String::utf8(p_event.characters.c_str(), (int64_t)p_event.characters.size());
			ke.location = KeyLocation::UNSPECIFIED;
			ke.standalone = true;
			for (int i = 0; i < text.length(); i++) {
				ke.unicode = strip_control_unicode(text[i]);
				ds->push_key_event(ke);
			}
			if (text.is_empty()) {
				ke.unicode = 0;
				ds->push_key_event(ke);
			}
		} else {
			// The text, if any, comes from the input method.
			ke.location = KeyboardMapMacOS::location_for_code(code);
			ke.standalone = false;
			ds->push_key_event(ke);
		}
	}

	if (ime_active) {
		interpret_key_events({ p_event });
	}
}

void OrvexContentView::key_up(const host::Event &p_event) {
	DisplayServerMacOS *ds = kbd_display_server();
	if (!ds || !ds->has_window(window_id)) {
		return;
	}
	// The release of the key that ended a composition belongs to it.
	if (ime_suppress_next_keyup) {
		ime_suppress_next_keyup = false;
		return;
	}
	if (ime_input_event_in_progress) {
		return;
	}

	const uint32_t code = (uint32_t)p_event.key_code;
	const uint32_t flags = (uint32_t)p_event.modifier_flags;
	ds->push_key_event(kbd_key_event(window_id, code, flags, false, p_event.is_repeat));
}

void OrvexContentView::flags_changed(const host::Event &p_event) {
	DisplayServerMacOS *ds = kbd_display_server();
	if (!ds || !ds->has_window(window_id)) {
		return;
	}
	ignore_momentum_scroll = true;

	const uint32_t code = (uint32_t)p_event.key_code;
	uint32_t mask = 0;
	switch (code) {
		case 54:
		case 55:
			mask = 0x100000; // Command
			break;
		case 56:
		case 60:
			mask = 0x20000; // Shift
			break;
		case 58:
		case 61:
			mask = 0x80000; // Option
			break;
		case 59:
		case 62:
			mask = 0x40000; // Control
			break;
		default:
			// Caps Lock, Function and the rest are not reported.
			return;
	}

	// A modifier never modifies itself: a press reports the state without it.
	uint32_t flags = (uint32_t)p_event.modifier_flags;
	const bool pressed = flags & mask;
	if (pressed) {
		flags &= ~mask;
	}

	ds->push_key_event(kbd_key_event(window_id, code, flags, pressed, false));
}

void OrvexContentView::cancel_composition() {
	unmark_text();
	host::TextInputContext::current().discard_marked_text();
}

bool OrvexContentView::has_marked_text() {
	return !marked_text.empty();
}

host::TextRange OrvexContentView::marked_range() {
	return host::TextRange{ 0, kbd_utf16_length(marked_text) };
}

host::TextRange OrvexContentView::selected_range() {
	return host::TextRange{ host::TextRange::NOT_FOUND, 0 };
}

void OrvexContentView::set_marked_text(const std::string &p_text, const host::TextRange &p_selected_range, const host::TextRange &p_replacement_range) {
	marked_text = p_text;
	if (marked_text.empty()) {
		unmark_text();
		return;
	}

	DisplayServerMacOS *ds = kbd_display_server();
	if (ds && ds->has_window(window_id) && ds->get_window(window_id).ime_active) {
		// The key press that started the composition is part of it.
		ime_input_event_in_progress = true;
		ds->pop_last_standalone_key_event();
		ds->update_ime_text(Point2i((int32_t)p_selected_range.location, (int32_t)p_selected_range.length), String::utf8(marked_text.c_str(), (int64_t)marked_text.size()));
	}
}

void OrvexContentView::unmark_text() {
	if (ime_input_event_in_progress) {
		ime_suppress_next_keyup = true;
	}
	ime_input_event_in_progress = false;
	marked_text.clear();

	DisplayServerMacOS *ds = kbd_display_server();
	if (ds && ds->has_window(window_id) && ds->get_window(window_id).ime_active) {
		ds->update_ime_text(Point2i(), String());
	}
}

std::vector<std::string> OrvexContentView::valid_attributes_for_marked_text() {
	return std::vector<std::string>();
}

bool OrvexContentView::attributed_substring_for_proposed_range(const host::TextRange &p_range, host::TextRange &r_actual_range, std::string &r_text) {
	return false;
}

uint64_t OrvexContentView::character_index_for_point(const host::Point &p_point) {
	return 0;
}

host::Rect OrvexContentView::first_rect_for_character_range(const host::TextRange &p_range, host::TextRange &r_actual_range) {
	DisplayServerMacOS *ds = kbd_display_server();
	if (!ds || !ds->has_window(window_id)) {
		return host::Rect();
	}
	const DisplayServerMacOS::WindowData &wd = ds->get_window(window_id);
	if (!wd.ime_active || !wd.window_object) {
		return host::Rect();
	}

	const double scale = ds->screen_get_max_scale();
	const double height = frame().size.height;
	const host::Rect local(wd.ime_position.x / scale, height - wd.ime_position.y / scale - 1, 0, 0);
	const host::Rect on_screen = wd.window_object->convert_rect_to_screen(local);
	return host::Rect(on_screen.origin.x, on_screen.origin.y, 0, 0);
}

void OrvexContentView::insert_text(const std::string &p_text, const host::TextRange &p_replacement_range) {
	const String text = String::utf8(p_text.c_str(), (int64_t)p_text.size());

	// A lone control character (a key the input method could not use) is
	// dropped; text that also holds whitespace is real text.
	bool has_control = false;
	bool has_whitespace = false;
	for (int i = 0; i < text.length(); i++) {
		has_control = has_control || kbd_is_control(text[i]);
		has_whitespace = has_whitespace || kbd_is_whitespace(text[i]);
	}
	if (has_control && !has_whitespace) {
		host::TextInputContext::current().discard_marked_text();
		cancel_composition();
		return;
	}

	DisplayServerMacOS *ds = kbd_display_server();
	if (!ds || !ds->has_window(window_id)) {
		cancel_composition();
		return;
	}

	for (int i = 0; i < text.length(); i++) {
		const char32_t c = text[i];
		// The system's private function-key characters are not text.
		if (c >= 0xF700 && c <= 0xF7FF) {
			continue;
		}
		DisplayServerMacOS::KeyEvent ke;
		ke.window_id = window_id;
		ke.modifier_flags = 0;
		ke.pressed = true;
		ke.echo = false;
		ke.standalone = false;
		ke.keycode = Key::NONE;
		ke.physical_keycode = Key::NONE;
		ke.key_label = Key::NONE;
		ke.unicode = strip_control_unicode(c);
		ke.location = KeyLocation::UNSPECIFIED;
		ds->push_key_event(ke);
	}

	cancel_composition();
}

void OrvexContentView::do_command_by_selector(const std::string &p_selector) {
	// Commands travel the responder chain; the view handles none of them, and
	// no responder of this window system takes text commands.
}
