#include "platform/macos/display_server_macos.h"

#include "core/os/main_loop.h"
#include "core/os/os.h"

// The key queue: the content views queue key presses, releases and the text
// the input method commits; the event pass turns them into key events,
// joining a key press with the text it produced.

void DisplayServerMacOS::push_key_event(const KeyEvent &p_event) {
	// The vector only grows; the count says how many records are valid.
	if (key_event_count >= key_event_queue.size()) {
		key_event_queue.resize(key_event_count + 1);
	}
	key_event_queue.write[key_event_count++] = p_event;
}

void DisplayServerMacOS::pop_last_standalone_key_event() {
	if (key_event_count > 0 && key_event_queue[key_event_count - 1].standalone) {
		key_event_count--;
	}
}

void DisplayServerMacOS::process_key_events() {
	// Handing an event over may run callbacks that queue more key records:
	// walk a copy of this pass's records and leave the new ones for the next.
	const int count = key_event_count;
	Vector<KeyEvent> events = key_event_queue;
	key_event_count = 0;

	// An input event with the record's window, modifiers, state and keys.
	auto make_key = [](const KeyEvent &p_ke) {
		Ref<InputEventKey> k;
		k.instantiate();
		k->set_window_id(p_ke.window_id);
		apply_modifier_state(p_ke.modifier_flags, k.ptr());
		k->set_pressed(p_ke.pressed);
		k->set_echo(p_ke.echo);
		k->set_keycode(p_ke.keycode);
		k->set_physical_keycode(p_ke.physical_keycode);
		k->set_key_label(p_ke.key_label);
		return k;
	};

	for (int i = 0; i < count; i++) {
		const KeyEvent &ke = events[i];
		if (ke.standalone) {
			Ref<InputEventKey> k = make_key(ke);
			k->set_unicode(ke.unicode);
			k->set_location(ke.location);
			push_input(k);
			continue;
		}

		// Text from the input method: a key press waiting for its text takes
		// the text record that follows it; any other text goes out alone. A
		// press after text is only a press (it has no text of its own).
		const bool joined_to_press = i > 0 && !events[i - 1].standalone && events[i - 1].keycode != Key::NONE;
		if (ke.keycode == Key::NONE && !joined_to_press) {
			Ref<InputEventKey> k = make_key(ke);
			k->set_physical_keycode(Key::NONE);
			k->set_key_label(Key::NONE);
			k->set_unicode(ke.unicode);
			push_input(k);
		}
		if (ke.keycode != Key::NONE) {
			Ref<InputEventKey> k = make_key(ke);
			k->set_location(ke.location);
			if (i + 1 < count && events[i + 1].keycode == Key::NONE) {
				k->set_unicode(events[i + 1].unicode);
			}
			push_input(k);
		}
	}
}

void DisplayServerMacOS::update_ime_text(const Point2i &p_selection, const String &p_text) {
	ime_selection = p_selection;
	ime_text = p_text;

	OS *os = OS::get_singleton();
	if (os && os->get_main_loop()) {
		os->get_main_loop()->notification(MainLoop::NOTIFICATION_OS_IME_UPDATE);
	}
}
