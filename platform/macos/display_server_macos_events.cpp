#include "platform/macos/display_server_macos.h"

#include "core/input/input.h"
#include "platform/host/event.h"
#include "platform/host/menu.h"
#include "platform/macos/orvex_content_view.h"
#include "platform/macos/orvex_menu_delegate.h"
#include "platform/macos/orvex_menu_item.h"

// Modifier bits of the window system's flags.
static constexpr uint32_t EVENTS_FLAG_SHIFT = 1u << 17;
static constexpr uint32_t EVENTS_FLAG_CONTROL = 1u << 18;
static constexpr uint32_t EVENTS_FLAG_OPTION = 1u << 19;
static constexpr uint32_t EVENTS_FLAG_COMMAND = 1u << 20;
// Virtual key codes of the period and Tab keys.
static constexpr int EVENTS_KEY_CODE_PERIOD = 47;
static constexpr int EVENTS_KEY_CODE_TAB = 48;

void DisplayServerMacOS::send_window_event(const WindowData &p_wd, WindowEvent p_event) {
	MutexLock lock(display_server_lock);
	if (p_wd.event_callback.is_valid()) {
		Variant event = int(p_event);
		const Variant *args[1] = { &event };
		Variant ret;
		Callable::CallError ce;
		p_wd.event_callback.callp(args, 1, ret, ce);
	}
}

void DisplayServerMacOS::notify_mouse_enter(WindowID p_window) {
	if (p_window == mouse_over_window) {
		return;
	}
	// The previous window may have been destroyed meanwhile: no record is
	// made for it.
	if (mouse_over_window != INVALID_WINDOW_ID && windows.has(mouse_over_window)) {
		send_window_event(windows[mouse_over_window], WINDOW_EVENT_MOUSE_EXIT);
	}
	mouse_over_window = p_window;
	if (p_window != INVALID_WINDOW_ID && windows.has(p_window)) {
		send_window_event(windows[p_window], WINDOW_EVENT_MOUSE_ENTER);
	}
}

void DisplayServerMacOS::notify_mouse_exit(WindowID p_window) {
	if (p_window != INVALID_WINDOW_ID && p_window == mouse_over_window && windows.has(p_window)) {
		send_window_event(windows[p_window], WINDOW_EVENT_MOUSE_EXIT);
	}
	mouse_over_window = INVALID_WINDOW_ID;
}

DisplayServer::WindowID DisplayServerMacOS::get_focused_window_or_popup() const {
	if (!open_popups.is_empty()) {
		return open_popups.back()->get();
	}
	return keyboard_focus_window;
}

void DisplayServerMacOS::push_input(const Ref<InputEvent> &p_event) {
	Ref<InputEvent> ev = p_event;
	Input::get_singleton()->parse_input_event(ev);
}

void DisplayServerMacOS::dispatch_input_events(const Ref<InputEvent> &p_event) {
	DisplayServerMacOS *ds = Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton());
	if (ds) {
		ds->dispatch_input_event(p_event);
	}
}

void DisplayServerMacOS::dispatch_input_event(const Ref<InputEvent> &p_event) {
	// An event raised while one is being dispatched is dropped, not nested.
	if (dispatching_input) {
		return;
	}
	dispatching_input = true;

	Variant event = Variant(p_event.ptr());
	const Variant *args[1] = { &event };
	Variant ret;
	Callable::CallError ce;

	// While a popup is open, keys go to the newest popup only.
	Ref<InputEventKey> key = p_event;
	if (!open_popups.is_empty() && key.is_valid()) {
		const WindowID popup = open_popups.back()->get();
		if (windows.has(popup)) {
			Callable callback = windows[popup].input_event_callback;
			if (callback.is_valid()) {
				callback.callp(args, 1, ret, ce);
			}
		}
		dispatching_input = false;
		return;
	}

	Ref<InputEventFromWindow> event_from_window = p_event;
	if (event_from_window.is_valid() && event_from_window->get_window_id() != INVALID_WINDOW_ID) {
		const WindowID window_id = (WindowID)event_from_window->get_window_id();
		if (windows.has(window_id)) {
			Callable callback = windows[window_id].input_event_callback;
			if (callback.is_valid()) {
				callback.callp(args, 1, ret, ce);
			}
		}
	} else {
		// Copied first: a callback may destroy windows during the walk.
		LocalVector<Callable> callbacks;
		for (KeyValue<WindowID, WindowData> &E : windows) {
			if (E.value.input_event_callback.is_valid()) {
				callbacks.push_back(E.value.input_event_callback);
			}
		}
		for (const Callable &callback : callbacks) {
			callback.callp(args, 1, ret, ce);
		}
	}

	dispatching_input = false;
}

void DisplayServerMacOS::apply_modifier_state(uint32_t p_flags, InputEventWithModifiers *r_event) {
	r_event->set_shift_pressed(p_flags & EVENTS_FLAG_SHIFT);
	r_event->set_ctrl_pressed(p_flags & EVENTS_FLAG_CONTROL);
	r_event->set_alt_pressed(p_flags & EVENTS_FLAG_OPTION);
	r_event->set_meta_pressed(p_flags & EVENTS_FLAG_COMMAND);
}

void DisplayServerMacOS::send_event(const host::Event &p_event) {
	if (p_event.type != host::Event::TYPE_KEY_DOWN) {
		return;
	}
	const uint64_t flags = p_event.modifier_flags;
	Key key = Key::NONE;
	if ((flags & host::Event::DEVICE_INDEPENDENT_MASK) == host::Event::FLAG_COMMAND && p_event.key_code == EVENTS_KEY_CODE_PERIOD) {
		key = Key::PERIOD;
	} else if ((flags & 0xFFFD0000) == host::Event::FLAG_CONTROL && p_event.key_code == EVENTS_KEY_CODE_TAB) {
		key = Key::TAB;
	} else {
		return;
	}
	// The system hands these to no view: the engine gets them here.
	Ref<InputEventKey> k;
	k.instantiate();
	apply_modifier_state((uint32_t)flags, k.ptr());
	k->set_window_id(INVALID_WINDOW_ID);
	k->set_pressed(true);
	k->set_keycode(key);
	k->set_physical_keycode(key);
	k->set_key_label(key);
	k->set_echo(p_event.is_repeat);
	Input::get_singleton()->parse_input_event(k);
}

void DisplayServerMacOS::menu_callback(host::MenuItem *p_sender) {
	if (p_sender == nullptr) {
		return;
	}
	OrvexMenuItem *value = dynamic_cast<OrvexMenuItem *>(p_sender->represented_object.get());
	if (value && value->callback.is_valid()) {
		// Run by the next event pass, outside the menu tracking.
		PendingMenuCall pending;
		pending.meta = value->meta;
		pending.callback = value->callback;
		pending_menu_calls.push_back(pending);
	}
}

void DisplayServerMacOS::set_menu_delegate(const std::shared_ptr<host::Menu> &p_menu) {
	if (p_menu) {
		p_menu->delegate = menu_delegate.get();
	}
}

void DisplayServerMacOS::release_pressed_events() {
	MutexLock lock(display_server_lock);
	if (Input::get_singleton()) {
		Input::get_singleton()->release_all_pressed();
	}
}

void DisplayServerMacOS::sync_mouse_state() {
	MutexLock lock(display_server_lock);
	Input *input = Input::get_singleton();
	if (input == nullptr) {
		return;
	}
	const Vector2i position = Vector2i(input->get_mouse_position());
	const BitField<MouseButtonMask> in_input = input->get_mouse_button_mask();
	const BitField<MouseButtonMask> in_system = mouse_get_button_state();
	for (int index = 1; index <= 9; index++) {
		const uint32_t bit = 1u << (index - 1);
		const bool held_in_input = ((uint64_t)(int64_t)in_input & bit) != 0;
		const bool held_in_system = ((uint64_t)(int64_t)in_system & bit) != 0;
		if (held_in_input == held_in_system) {
			continue;
		}
		// The system holds the truth: tell the engine what it missed.
		Ref<InputEventMouseButton> mb;
		mb.instantiate();
		mb->set_button_index((MouseButton)index);
		mb->set_pressed(held_in_system);
		mb->set_position(Vector2(position));
		mb->set_global_position(Vector2(position));
		mb->set_button_mask(in_system);
		input->parse_input_event(mb);
	}
}

void DisplayServerMacOS::update_mouse_position(WindowData &p_wd, const host::Point &p_location) {
	const float scale = screen_get_max_scale();
	const double height = p_wd.content_view ? p_wd.content_view->frame().size.height : 0.0;
	p_wd.mouse_position.x = (int)(p_location.x * scale);
	p_wd.mouse_position.y = (int)((height - p_location.y) * scale);
	Input::get_singleton()->set_mouse_position(Vector2(p_wd.mouse_position));
}

void DisplayServerMacOS::set_keyboard_focus_window(WindowID p_window) {
	keyboard_focus_window = p_window;
}

void DisplayServerMacOS::set_live_resizing(bool p_active) {
	live_resizing = p_active;
}

bool DisplayServerMacOS::is_live_resizing() const {
	return live_resizing;
}
