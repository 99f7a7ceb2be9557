#include "core/input/input.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/io/resource.h"
#include "core/object/class_db_binding.h"
#include "core/os/midi_driver.h"
#include "core/os/os.h"

Input *Input::singleton = nullptr;

// Neutral display hooks, in place until a display server installs its own.
static void _default_set_mouse_mode(Input::MouseMode) {}
static Input::MouseMode _default_get_mouse_mode() {
	return Input::MOUSE_MODE_VISIBLE;
}
static void _default_warp_mouse(const Vector2 &) {}
static Input::CursorShape _default_get_current_cursor_shape() {
	return Input::CURSOR_ARROW;
}
static void _default_set_custom_mouse_cursor(const Ref<Resource> &, Input::CursorShape, const Vector2 &) {}

void (*Input::set_mouse_mode_hook)(Input::MouseMode) = _default_set_mouse_mode;
Input::MouseMode (*Input::get_mouse_mode_hook)() = _default_get_mouse_mode;
void (*Input::warp_mouse_hook)(const Vector2 &p_position) = _default_warp_mouse;
Input::CursorShape (*Input::get_current_cursor_shape_hook)() = _default_get_current_cursor_shape;
void (*Input::set_custom_mouse_cursor_hook)(const Ref<Resource> &, Input::CursorShape, const Vector2 &) = _default_set_custom_mouse_cursor;

static MouseButtonMask mouse_button_to_mask(MouseButton button) {
	ERR_FAIL_COND_V(button == MouseButton::NONE, MouseButtonMask::NONE);
	return MouseButtonMask(1 << ((int)button - 1));
}

// Frame counters of the engine; zero while no engine object exists.
static uint64_t _physics_frames() {
	const Engine *engine = Engine::get_singleton();
	return engine ? engine->physics_frames.get() : 0;
}

static uint64_t _process_frames() {
	const Engine *engine = Engine::get_singleton();
	return engine ? engine->process_frames.get() : 0;
}

static bool _in_physics_frame() {
	const Engine *engine = Engine::get_singleton();
	return engine && engine->in_physics_frame.is_set();
}

// Refuses a null event argument the way required arguments are checked.
#define INPUT_REQUIRE_EVENT(m_retval)                                                                \
	if (p_event.is_null()) [[unlikely]] {                                                            \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_event\" is null."); \
		return m_retval;                                                                             \
	} else                                                                                           \
		((void)0)

/* Velocity tracks */

void Input::MotionVelocityTrack::update(const Vector2 &p_delta_p, const Vector2 &p_screen_delta_p) {
	const uint64_t tick = OS::get_singleton()->get_ticks_usec();
	// The full 64-bit difference: a 32-bit one wraps after about 71 minutes
	// without motion and would then keep a stale velocity.
	const uint64_t tdiff = tick - last_tick;
	const float delta_t = float(double(tdiff) / 1000000.0);
	last_tick = tick;

	if (delta_t > max_ref_frame) {
		// Too long since the last motion: start over.
		velocity = Vector2();
		screen_velocity = Vector2();
		accum = p_delta_p;
		screen_accum = p_screen_delta_p;
		accum_t = 0.0f;
		return;
	}

	accum += p_delta_p;
	screen_accum += p_screen_delta_p;
	accum_t += delta_t;

	if (accum_t < min_ref_frame) {
		return; // Not enough time has passed for a stable estimate.
	}

	velocity = accum / accum_t;
	screen_velocity = screen_accum / accum_t;
	accum = Vector2();
	screen_accum = Vector2();
	accum_t = 0.0f;
}

void Input::MotionVelocityTrack::reset() {
	last_tick = OS::get_singleton()->get_ticks_usec();
	velocity = Vector2();
	screen_velocity = Vector2();
	accum = Vector2();
	screen_accum = Vector2();
	accum_t = 0.0f;
}

Input::MotionVelocityTrack::MotionVelocityTrack() {
	reset();
}

/* Event entry */

void Input::parse_input_event(const Ref<InputEvent> &p_event) {
	MutexLock lock(_lock);
	INPUT_REQUIRE_EVENT();

	if (use_accumulated_input) {
		if (buffered_events.is_empty() || !buffered_events.back()->get()->accumulate(p_event)) {
			buffered_events.push_back(p_event);
		}
	} else if (agile_input_event_flushing) {
		buffered_events.push_back(p_event);
	} else {
		_parse_input_event_impl(p_event, false);
	}
}

void Input::flush_buffered_events() {
	MutexLock lock(_lock);
	while (buffered_events.front()) {
		// Pop before processing: processing releases the lock while it
		// dispatches, and other threads may append meanwhile.
		const Ref<InputEvent> event = buffered_events.front()->get();
		buffered_events.erase(buffered_events.front());
		_parse_input_event_impl(event, false);
	}
}

void Input::_dispatch(const Ref<InputEvent> &p_event) {
	// Called with the lock held: free one level of it so the receiver (and
	// other threads) may call back in.
	_lock.unlock();
	event_dispatch_function(p_event);
	_lock.lock();
}

// Each event kind updates its own part of the state; the dispatcher then
// updates the actions the event drives and hands the event on. Gestures, MIDI,
// shortcut and action events change no state of their own. Every step runs
// with `_lock` held.
void Input::_parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated) {
	switch (p_event->get_event_kind()) {
		case InputEventKind::KEY:
			_parse_key(p_event);
			break;
		case InputEventKind::MOUSE_BUTTON:
			_parse_mouse_button(p_event, p_is_emulated);
			break;
		case InputEventKind::MOUSE_MOTION:
			_parse_mouse_motion(p_event, p_is_emulated);
			break;
		case InputEventKind::SCREEN_TOUCH:
			_parse_screen_touch(p_event);
			break;
		case InputEventKind::SCREEN_DRAG:
			_parse_screen_drag(p_event);
			break;
		case InputEventKind::JOYPAD_BUTTON:
			_parse_joypad_button(p_event);
			break;
		case InputEventKind::JOYPAD_MOTION:
			_parse_joypad_motion(p_event);
			break;
		default:
			break;
	}

	const InputMap *input_map = InputMap::get_singleton();
	if (input_map) {
		for (const KeyValue<StringName, InputMap::ActionEntry> &E : input_map->get_input_map()) {
			const int event_index = input_map->event_get_action_index(p_event, E.key);
			if (event_index == -1) {
				continue;
			}
			// An event past the slots cannot drive this action; the other
			// actions and the dispatch still see it.
			if (event_index >= (int)MAX_EVENT) [[unlikely]] {
				_err_print_error_with_detail(FUNCTION_STR, __FILE__, __LINE__, "Condition \"event_index >= (int)MAX_EVENT\" is true.", vformat("Input singleton does not support more than %d events assigned to an action.", MAX_EVENT));
				continue;
			}
			_parse_action_slot(p_event, E.key, event_index);
		}
	}

	if (event_dispatch_function) {
		_dispatch(p_event);
	}
}

static void _set_key_pressed(RBSet<Key> &r_set, Key p_key, bool p_pressed) {
	if (p_key == Key::NONE) {
		return;
	}
	if (p_pressed) {
		r_set.insert(p_key);
	} else {
		r_set.erase(p_key);
	}
}

void Input::_parse_key(const Ref<InputEventKey> &p_key) {
	if (p_key->is_echo()) {
		return;
	}
	const bool pressed = p_key->is_pressed();
	_set_key_pressed(keys_pressed, p_key->get_keycode(), pressed);
	_set_key_pressed(physical_keys_pressed, p_key->get_physical_keycode(), pressed);
	_set_key_pressed(key_label_pressed, p_key->get_key_label(), pressed);
}

void Input::_parse_mouse_button(const Ref<InputEventMouseButton> &p_button, bool p_is_emulated) {
	const MouseButtonMask mask = mouse_button_to_mask(p_button->get_button_index());
	if (p_button->is_pressed()) {
		mouse_button_mask.set_flag(mask);
	} else {
		mouse_button_mask.clear_flag(mask);
	}

	const Vector2 pos = p_button->get_global_position();
	if (mouse_pos != pos) {
		set_mouse_position(pos);
	}

	if (event_dispatch_function && !p_is_emulated && emulate_touch_from_mouse && p_button->get_button_index() == MouseButton::LEFT) {
		Ref<InputEventScreenTouch> touch_event;
		touch_event.instantiate();
		touch_event->set_pressed(p_button->is_pressed());
		touch_event->set_canceled(p_button->is_canceled());
		touch_event->set_position(p_button->get_position());
		touch_event->set_double_tap(p_button->is_double_click());
		touch_event->set_window_id(p_button->get_window_id());
		touch_event->set_device(InputEvent::DEVICE_ID_EMULATION);
		_dispatch(touch_event);
	}
}

void Input::_parse_mouse_motion(const Ref<InputEventMouseMotion> &p_motion, bool p_is_emulated) {
	const Vector2 position = p_motion->get_global_position();
	if (mouse_pos != position) {
		set_mouse_position(position);
	}
	mouse_velocity_track.update(p_motion->get_relative(), p_motion->get_screen_relative());

	if (event_dispatch_function && !p_is_emulated && emulate_touch_from_mouse && p_motion->get_button_mask().has_flag(MouseButtonMask::LEFT)) {
		Ref<InputEventScreenDrag> drag_event;
		drag_event.instantiate();
		drag_event->set_position(position);
		drag_event->set_relative(p_motion->get_relative());
		drag_event->set_screen_relative(p_motion->get_screen_relative());
		drag_event->set_tilt(p_motion->get_tilt());
		drag_event->set_pen_inverted(p_motion->get_pen_inverted());
		drag_event->set_pressure(p_motion->get_pressure());
		drag_event->set_velocity(get_last_mouse_velocity());
		drag_event->set_screen_velocity(get_last_mouse_screen_velocity());
		drag_event->set_device(InputEvent::DEVICE_ID_EMULATION);
		_dispatch(drag_event);
	}
}

void Input::_parse_screen_touch(const Ref<InputEventScreenTouch> &p_touch) {
	if (p_touch->is_pressed()) {
		touch_velocity_track[p_touch->get_index()].reset();
	} else {
		touch_velocity_track.erase(p_touch->get_index());
	}

	if (!emulate_mouse_from_touch) {
		return;
	}

	// The first finger down drives the emulated mouse until it lifts.
	bool translate = false;
	if (p_touch->is_pressed()) {
		if (mouse_from_touch_index == -1) {
			translate = true;
			mouse_from_touch_index = p_touch->get_index();
		}
	} else if (p_touch->get_index() == mouse_from_touch_index) {
		translate = true;
		mouse_from_touch_index = -1;
	}
	if (!translate) {
		return;
	}

	Ref<InputEventMouseButton> button_event;
	button_event.instantiate();
	button_event->set_device(InputEvent::DEVICE_ID_EMULATION);
	button_event->set_position(p_touch->get_position());
	button_event->set_global_position(p_touch->get_position());
	button_event->set_pressed(p_touch->is_pressed());
	button_event->set_canceled(p_touch->is_canceled());
	button_event->set_button_index(MouseButton::LEFT);
	button_event->set_double_click(p_touch->is_double_tap());
	button_event->set_window_id(p_touch->get_window_id());

	BitField<MouseButtonMask> ev_bm = mouse_button_mask;
	if (p_touch->is_pressed()) {
		ev_bm.set_flag(MouseButtonMask::LEFT);
	} else {
		ev_bm.clear_flag(MouseButtonMask::LEFT);
	}
	button_event->set_button_mask(ev_bm);

	_parse_input_event_impl(button_event, true);
}

void Input::_parse_screen_drag(const Ref<InputEventScreenDrag> &p_drag) {
	MotionVelocityTrack &track = touch_velocity_track[p_drag->get_index()];
	track.update(p_drag->get_relative(), p_drag->get_screen_relative());
	p_drag->set_velocity(track.velocity);
	p_drag->set_screen_velocity(track.screen_velocity);

	if (!emulate_mouse_from_touch || p_drag->get_index() != mouse_from_touch_index) {
		return;
	}

	Ref<InputEventMouseMotion> motion_event;
	motion_event.instantiate();
	motion_event->set_device(InputEvent::DEVICE_ID_EMULATION);
	motion_event->set_tilt(p_drag->get_tilt());
	motion_event->set_pen_inverted(p_drag->get_pen_inverted());
	motion_event->set_pressure(p_drag->get_pressure());
	motion_event->set_position(p_drag->get_position());
	motion_event->set_global_position(p_drag->get_position());
	motion_event->set_relative(p_drag->get_relative());
	motion_event->set_screen_relative(p_drag->get_screen_relative());
	motion_event->set_velocity(p_drag->get_velocity());
	motion_event->set_screen_velocity(p_drag->get_screen_velocity());
	motion_event->set_button_mask(mouse_button_mask);
	motion_event->set_window_id(p_drag->get_window_id());

	_parse_input_event_impl(motion_event, true);
}

void Input::_parse_joypad_button(const Ref<InputEventJoypadButton> &p_button) {
	const int c = (p_button->get_device() << 20) | (int)p_button->get_button_index();
	if (p_button->is_pressed()) {
		joy_buttons_pressed.insert(c);
	} else {
		joy_buttons_pressed.erase(c);
	}
}

void Input::_parse_joypad_motion(const Ref<InputEventJoypadMotion> &p_motion) {
	store_joy_axis(p_motion->get_device(), p_motion->get_axis(), p_motion->get_axis_value());
}

void Input::_parse_action_slot(const Ref<InputEvent> &p_event, const StringName &p_action, int p_event_index) {
	const InputMap *input_map = InputMap::get_singleton();
	const int device_id = p_event->get_device();
	const bool is_pressed = p_event->is_action_pressed(p_action, true);
	ActionRecord &action = action_states[p_action];

	DeviceActionSlots &device_state = action.device_states[device_id];
	device_state.pressed[p_event_index] = is_pressed;
	device_state.strength[p_event_index] = p_event->get_action_strength(p_action);
	device_state.raw_strength[p_event_index] = p_event->get_action_raw_strength(p_action);

	// Any event release of the action also ends a press from code.
	if (!is_pressed) {
		action.pressed_from_code = false;
		action.strength_from_code = 0.0f;
	}

	action.exact = input_map->event_is_action(p_event, p_action, true);

	const bool was_pressed = action.cache_pressed;
	_update_action_cache(p_action, action);
	if (action.cache_pressed && !was_pressed) {
		action.pressed_event_id = p_event->get_instance_id();
		action.pressed_physics_frame = _physics_frames() + 1;
		action.pressed_process_frame = _process_frames();
	}
	if (!action.cache_pressed && was_pressed) {
		action.released_event_id = p_event->get_instance_id();
		action.released_physics_frame = _physics_frames() + 1;
		action.released_process_frame = _process_frames();
	}
}

void Input::_update_action_cache(const StringName &p_action_name, ActionRecord &r_action_state) {
	r_action_state.cache_pressed = false;
	r_action_state.cache_strength = 0.0f;
	r_action_state.cache_raw_strength = 0.0f;

	const InputMap *input_map = InputMap::get_singleton();
	const List<Ref<InputEvent>> *events = input_map ? input_map->action_get_events(p_action_name) : nullptr;
	int max_event = (events ? events->size() : 0) + 1;
	// The slots end at MAX_EVENT, however long the list has grown.
	if (max_event > (int)MAX_EVENT) {
		max_event = MAX_EVENT;
	}

	for (const KeyValue<int, DeviceActionSlots> &kv : r_action_state.device_states) {
		const DeviceActionSlots &slots = kv.value;
		for (int i = 0; i < max_event; i++) {
			r_action_state.cache_pressed = r_action_state.cache_pressed || slots.pressed[i];
			r_action_state.cache_strength = MAX(r_action_state.cache_strength, slots.strength[i]);
			r_action_state.cache_raw_strength = MAX(r_action_state.cache_raw_strength, slots.raw_strength[i]);
		}
	}

	if (r_action_state.pressed_from_code) {
		r_action_state.cache_pressed = true;
		r_action_state.cache_strength = MAX(r_action_state.cache_strength, r_action_state.strength_from_code);
		r_action_state.cache_raw_strength = MAX(r_action_state.cache_raw_strength, r_action_state.strength_from_code);
	}
}

void Input::set_use_accumulated_input(bool p_enable) {
	use_accumulated_input = p_enable;
}

bool Input::is_using_accumulated_input() {
	return use_accumulated_input;
}

void Input::set_agile_event_flushing(bool p_enable) {
	agile_input_event_flushing = p_enable;
}

bool Input::is_agile_event_flushing() {
	return agile_input_event_flushing;
}

void Input::set_event_dispatcher(EventDispatchFunction p_function) {
	event_dispatch_function = p_function;
}

void Input::release_all_pressed() {
	// Flushed before locking: dispatching frees only one level of the lock.
	flush_buffered_events();
	MutexLock lock(_lock);

	keys_pressed.clear();
	physical_keys_pressed.clear();
	key_label_pressed.clear();
	joy_buttons_pressed.clear();
	_joy_axis.clear();

	LocalVector<StringName> held;
	for (const KeyValue<StringName, ActionRecord> &E : action_states) {
		if (E.value.cache_pressed) {
			held.push_back(E.key);
		}
	}
	for (const StringName &action : held) {
		action_release(action);
	}
}

void Input::release_emulated_touch_button() {
	MutexLock lock(_lock);
	if (mouse_from_touch_index == -1) {
		return;
	}
	mouse_from_touch_index = -1;

	Ref<InputEventMouseButton> button_event;
	button_event.instantiate();
	button_event->set_device(InputEvent::DEVICE_ID_EMULATION);
	button_event->set_position(mouse_pos);
	button_event->set_global_position(mouse_pos);
	button_event->set_pressed(false);
	button_event->set_button_index(MouseButton::LEFT);
	BitField<MouseButtonMask> ev_bm = mouse_button_mask;
	ev_bm.clear_flag(MouseButtonMask::LEFT);
	button_event->set_button_mask(ev_bm);

	_parse_input_event_impl(button_event, true);
}

/* State queries */

bool Input::is_anything_pressed() const {
	MutexLock lock(_lock);
	if (!keys_pressed.is_empty() || !joy_buttons_pressed.is_empty() || !mouse_button_mask.is_empty()) {
		return true;
	}
	for (const KeyValue<StringName, ActionRecord> &E : action_states) {
		if (E.value.cache_pressed) {
			return true;
		}
	}
	return false;
}

bool Input::is_key_pressed(Key p_keycode) const {
	MutexLock lock(_lock);
	return keys_pressed.has(p_keycode);
}

bool Input::is_physical_key_pressed(Key p_keycode) const {
	MutexLock lock(_lock);
	return physical_keys_pressed.has(p_keycode);
}

bool Input::is_key_label_pressed(Key p_keycode) const {
	MutexLock lock(_lock);
	return key_label_pressed.has(p_keycode);
}

bool Input::is_mouse_button_pressed(MouseButton p_button) const {
	MutexLock lock(_lock);
	return mouse_button_mask.has_flag(mouse_button_to_mask(p_button));
}

BitField<MouseButtonMask> Input::get_mouse_button_mask() const {
	return mouse_button_mask;
}

bool Input::is_action_pressed(const StringName &p_action, bool p_exact) const {
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false, InputMap::get_singleton()->missing_action_message(p_action));
	MutexLock lock(_lock);
	HashMap<StringName, ActionRecord>::ConstIterator E = action_states.find(p_action);
	if (!E) {
		return false;
	}
	return E->value.cache_pressed && (p_exact ? E->value.exact : true);
}

// Whether the action turned pressed (or released) in the frame that runs now,
// physics or process; with an event id, only when that event turned it.
bool Input::_is_action_just_changed(const StringName &p_action, bool p_pressed, bool p_exact, ObjectID p_event_id) const {
	MutexLock lock(_lock);
	HashMap<StringName, ActionRecord>::ConstIterator E = action_states.find(p_action);
	if (!E) {
		return false;
	}
	const ActionRecord &state = E->value;
	if (p_exact && !state.exact) {
		return false;
	}
	if (p_event_id.is_valid() && (p_pressed ? state.pressed_event_id : state.released_event_id) != p_event_id) {
		return false;
	}
	if (legacy_just_pressed_behavior && state.cache_pressed != p_pressed) {
		return false;
	}
	if (_in_physics_frame()) {
		return (p_pressed ? state.pressed_physics_frame : state.released_physics_frame) == _physics_frames();
	}
	return (p_pressed ? state.pressed_process_frame : state.released_process_frame) == _process_frames();
}

bool Input::is_action_just_pressed(const StringName &p_action, bool p_exact) const {
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false, InputMap::get_singleton()->missing_action_message(p_action));
	return _is_action_just_changed(p_action, true, p_exact, ObjectID());
}

bool Input::is_action_just_released(const StringName &p_action, bool p_exact) const {
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false, InputMap::get_singleton()->missing_action_message(p_action));
	return _is_action_just_changed(p_action, false, p_exact, ObjectID());
}

bool Input::is_action_just_pressed_by_event(const StringName &p_action, const Ref<InputEvent> &p_event, bool p_exact) const {
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false, InputMap::get_singleton()->missing_action_message(p_action));
	INPUT_REQUIRE_EVENT(false);
	return _is_action_just_changed(p_action, true, p_exact, p_event->get_instance_id());
}

bool Input::is_action_just_released_by_event(const StringName &p_action, const Ref<InputEvent> &p_event, bool p_exact) const {
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), false, InputMap::get_singleton()->missing_action_message(p_action));
	INPUT_REQUIRE_EVENT(false);
	return _is_action_just_changed(p_action, false, p_exact, p_event->get_instance_id());
}

// One cached strength of the action, 0 when it has no state (or, with
// p_exact, when its state did not come from an exact match).
float Input::_get_action_cached_strength(const StringName &p_action, bool p_exact, float ActionRecord::*p_strength) const {
	MutexLock lock(_lock);
	HashMap<StringName, ActionRecord>::ConstIterator E = action_states.find(p_action);
	if (!E) {
		return 0.0f;
	}
	if (p_exact && !E->value.exact) {
		return 0.0f;
	}
	return E->value.*p_strength;
}

float Input::get_action_strength(const StringName &p_action, bool p_exact) const {
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), 0.0, InputMap::get_singleton()->missing_action_message(p_action));
	return _get_action_cached_strength(p_action, p_exact, &ActionRecord::cache_strength);
}

float Input::get_action_raw_strength(const StringName &p_action, bool p_exact) const {
	ERR_FAIL_COND_V_MSG(!InputMap::get_singleton()->has_action(p_action), 0.0, InputMap::get_singleton()->missing_action_message(p_action));
	return _get_action_cached_strength(p_action, p_exact, &ActionRecord::cache_raw_strength);
}

float Input::get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const {
	return get_action_strength(p_positive_action) - get_action_strength(p_negative_action);
}

Vector2 Input::get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y, const StringName &p_positive_y, float p_deadzone) const {
	Vector2 vector = Vector2(
			get_action_raw_strength(p_positive_x) - get_action_raw_strength(p_negative_x),
			get_action_raw_strength(p_positive_y) - get_action_raw_strength(p_negative_y));

	float deadzone = p_deadzone;
	if (deadzone < 0.0f) {
		// The average of the four actions' deadzones.
		InputMap *input_map = InputMap::get_singleton();
		deadzone = 0.25f *
				(input_map->action_get_deadzone(p_positive_x) +
						input_map->action_get_deadzone(p_negative_x) +
						input_map->action_get_deadzone(p_positive_y) +
						input_map->action_get_deadzone(p_negative_y));
	}

	const float length = vector.length();
	if (length <= deadzone) {
		return Vector2();
	}
	if (length > 1.0f) {
		return vector / length;
	}
	// Rescale so that the edge of the deadzone maps to 0.
	return vector * (((length - deadzone) / (1.0f - deadzone)) / length);
}

Vector2 Input::get_mouse_position() const {
	return mouse_pos;
}

void Input::set_mouse_position(const Vector2 &p_position) {
	mouse_pos = p_position;
}

Vector2 Input::get_last_mouse_velocity() {
	mouse_velocity_track.update(Vector2(), Vector2());
	return mouse_velocity_track.velocity;
}

Vector2 Input::get_last_mouse_screen_velocity() {
	mouse_velocity_track.update(Vector2(), Vector2());
	return mouse_velocity_track.screen_velocity;
}

/* Sensors */

Vector3 Input::get_gravity() const {
	MutexLock lock(_lock);
	return gravity;
}

Vector3 Input::get_accelerometer() const {
	MutexLock lock(_lock);
	return accelerometer;
}

Vector3 Input::get_magnetometer() const {
	MutexLock lock(_lock);
	return magnetometer;
}

Vector3 Input::get_gyroscope() const {
	MutexLock lock(_lock);
	return gyroscope;
}

void Input::set_gravity(const Vector3 &p_gravity) {
	MutexLock lock(_lock);
	gravity = p_gravity;
}

void Input::set_accelerometer(const Vector3 &p_accel) {
	MutexLock lock(_lock);
	accelerometer = p_accel;
}

void Input::set_magnetometer(const Vector3 &p_magnetometer) {
	MutexLock lock(_lock);
	magnetometer = p_magnetometer;
}

void Input::set_gyroscope(const Vector3 &p_gyroscope) {
	MutexLock lock(_lock);
	gyroscope = p_gyroscope;
}

/* Actions from code */

void Input::action_press(const StringName &p_action, float p_strength) {
	ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action), InputMap::get_singleton()->missing_action_message(p_action));

	MutexLock lock(_lock);
	ActionRecord &action_state = action_states[p_action];

	// A press from code is seen by physics code in the next physics step.
	if (!action_state.cache_pressed) {
		action_state.pressed_event_id = ObjectID();
		action_state.pressed_physics_frame = _physics_frames() + 1;
		action_state.pressed_process_frame = _process_frames();
	}
	action_state.exact = true;
	action_state.pressed_from_code = true;
	action_state.strength_from_code = CLAMP(p_strength, 0.0f, 1.0f);
	_update_action_cache(p_action, action_state);
}

void Input::action_release(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!InputMap::get_singleton()->has_action(p_action), InputMap::get_singleton()->missing_action_message(p_action));

	MutexLock lock(_lock);
	ActionRecord &action_state = action_states[p_action];
	action_state.cache_pressed = false;
	action_state.cache_strength = 0.0f;
	action_state.cache_raw_strength = 0.0f;
	action_state.released_event_id = ObjectID();
	action_state.released_physics_frame = _physics_frames() + 1;
	action_state.released_process_frame = _process_frames();
	action_state.device_states.clear();
	action_state.exact = true;
	action_state.pressed_from_code = false;
	action_state.strength_from_code = 0.0f;
}

/* Emulation */

void Input::set_emulate_touch_from_mouse(bool p_emulate) {
	emulate_touch_from_mouse = p_emulate;
}

bool Input::is_emulating_touch_from_mouse() const {
	return emulate_touch_from_mouse;
}

void Input::set_emulate_mouse_from_touch(bool p_emulate) {
	emulate_mouse_from_touch = p_emulate;
}

bool Input::is_emulating_mouse_from_touch() const {
	return emulate_mouse_from_touch;
}

/* Mouse mode and cursor */

void Input::set_mouse_mode(MouseMode p_mode) {
	ERR_FAIL_INDEX(p_mode, MouseMode::MOUSE_MODE_MAX);
	set_mouse_mode_hook(p_mode);
}

Input::MouseMode Input::get_mouse_mode() const {
	return get_mouse_mode_hook();
}

void Input::warp_mouse(const Vector2 &p_position) {
	warp_mouse_hook(p_position);
}

void Input::set_default_cursor_shape(CursorShape p_shape) {
	if (default_shape == p_shape) {
		return;
	}
	default_shape = p_shape;

	// A synthetic motion at the current position makes the viewport pick
	// the cursor again at once.
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_position(mouse_pos);
	mm->set_global_position(mouse_pos);
	mm->set_device(InputEvent::DEVICE_ID_GENERATED);
	parse_input_event(mm);
}

Input::CursorShape Input::get_default_cursor_shape() const {
	return default_shape;
}

Input::CursorShape Input::get_current_cursor_shape() const {
	return get_current_cursor_shape_hook();
}

void Input::set_custom_mouse_cursor(const Ref<Resource> &p_cursor, CursorShape p_shape, const Vector2 &p_hotspot) {
	ERR_FAIL_INDEX(p_shape, CursorShape::CURSOR_MAX);
	set_custom_mouse_cursor_hook(p_cursor, p_shape, p_hotspot);
}

/* Handheld vibration */

void Input::vibrate_handheld(int p_duration_ms, float p_amplitude) {
	OS::get_singleton()->vibrate_handheld(p_duration_ms, p_amplitude);
}

void Input::_vibrate_handheld_bind_compat(int p_duration_ms) {
	vibrate_handheld(p_duration_ms, -1.0);
}

/* Registration */

void Input::_bind_methods() {
	ClassDB::bind_method(D_METHOD("is_anything_pressed"), &Input::is_anything_pressed);
	ClassDB::bind_method(D_METHOD("is_key_pressed"), &Input::is_key_pressed);
	ClassDB::bind_method(D_METHOD("is_physical_key_pressed"), &Input::is_physical_key_pressed);
	ClassDB::bind_method(D_METHOD("is_key_label_pressed"), &Input::is_key_label_pressed);
	ClassDB::bind_method(D_METHOD("is_mouse_button_pressed"), &Input::is_mouse_button_pressed);
	ClassDB::bind_method(D_METHOD("is_joy_button_pressed"), &Input::is_joy_button_pressed);
	ClassDB::bind_method(D_METHOD("is_action_pressed"), &Input::is_action_pressed, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_just_pressed"), &Input::is_action_just_pressed, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_just_released"), &Input::is_action_just_released, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_just_pressed_by_event"), &Input::is_action_just_pressed_by_event, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("is_action_just_released_by_event"), &Input::is_action_just_released_by_event, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_action_strength"), &Input::get_action_strength, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_action_raw_strength"), &Input::get_action_raw_strength, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("get_axis"), &Input::get_axis);
	ClassDB::bind_method(D_METHOD("get_vector"), &Input::get_vector, DEFVAL(-1.0f));
	ClassDB::bind_method(D_METHOD("add_joy_mapping"), &Input::add_joy_mapping, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("remove_joy_mapping"), &Input::remove_joy_mapping);
	ClassDB::bind_method(D_METHOD("is_joy_known"), &Input::is_joy_known);
	ClassDB::bind_method(D_METHOD("get_joy_axis"), &Input::get_joy_axis);
	ClassDB::bind_method(D_METHOD("get_joy_name"), &Input::get_joy_name);
	ClassDB::bind_method(D_METHOD("get_joy_guid"), &Input::get_joy_guid);
	ClassDB::bind_method(D_METHOD("get_joy_info"), &Input::get_joy_info);
	ClassDB::bind_method(D_METHOD("should_ignore_device"), &Input::should_ignore_device);
	ClassDB::bind_method(D_METHOD("get_connected_joypads"), &Input::get_connected_joypads);
	ClassDB::bind_method(D_METHOD("get_joy_vibration_strength"), &Input::get_joy_vibration_strength);
	ClassDB::bind_method(D_METHOD("get_joy_vibration_duration"), &Input::get_joy_vibration_duration);
	ClassDB::bind_method(D_METHOD("start_joy_vibration"), &Input::start_joy_vibration, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("stop_joy_vibration"), &Input::stop_joy_vibration);
	ClassDB::bind_method(D_METHOD("vibrate_handheld"), &Input::vibrate_handheld, DEFVAL(500), DEFVAL(-1.0));
	ClassDB::bind_method(D_METHOD("get_gravity"), &Input::get_gravity);
	ClassDB::bind_method(D_METHOD("get_accelerometer"), &Input::get_accelerometer);
	ClassDB::bind_method(D_METHOD("get_magnetometer"), &Input::get_magnetometer);
	ClassDB::bind_method(D_METHOD("get_gyroscope"), &Input::get_gyroscope);
	ClassDB::bind_method(D_METHOD("set_gravity"), &Input::set_gravity);
	ClassDB::bind_method(D_METHOD("set_accelerometer"), &Input::set_accelerometer);
	ClassDB::bind_method(D_METHOD("set_magnetometer"), &Input::set_magnetometer);
	ClassDB::bind_method(D_METHOD("set_gyroscope"), &Input::set_gyroscope);
	ClassDB::bind_method(D_METHOD("set_joy_light"), &Input::set_joy_light);
	ClassDB::bind_method(D_METHOD("has_joy_light"), &Input::has_joy_light);
	ClassDB::bind_method(D_METHOD("get_last_mouse_velocity"), &Input::get_last_mouse_velocity);
	ClassDB::bind_method(D_METHOD("get_last_mouse_screen_velocity"), &Input::get_last_mouse_screen_velocity);
	ClassDB::bind_method(D_METHOD("get_mouse_button_mask"), &Input::get_mouse_button_mask);
	ClassDB::bind_method(D_METHOD("set_mouse_mode"), &Input::set_mouse_mode);
	ClassDB::bind_method(D_METHOD("get_mouse_mode"), &Input::get_mouse_mode);
	ClassDB::bind_method(D_METHOD("warp_mouse"), &Input::warp_mouse);
	ClassDB::bind_method(D_METHOD("action_press"), &Input::action_press, DEFVAL(1.f));
	ClassDB::bind_method(D_METHOD("action_release"), &Input::action_release);
	ClassDB::bind_method(D_METHOD("set_default_cursor_shape"), &Input::set_default_cursor_shape, DEFVAL(0));
	ClassDB::bind_method(D_METHOD("get_current_cursor_shape"), &Input::get_current_cursor_shape);
	ClassDB::bind_method(D_METHOD("set_custom_mouse_cursor"), &Input::set_custom_mouse_cursor, DEFVAL(0), DEFVAL(Vector2()));
	ClassDB::bind_method(D_METHOD("parse_input_event"), &Input::parse_input_event);
	ClassDB::bind_method(D_METHOD("set_use_accumulated_input"), &Input::set_use_accumulated_input);
	ClassDB::bind_method(D_METHOD("is_using_accumulated_input"), &Input::is_using_accumulated_input);
	ClassDB::bind_method(D_METHOD("flush_buffered_events"), &Input::flush_buffered_events);
	ClassDB::bind_method(D_METHOD("set_emulate_mouse_from_touch"), &Input::set_emulate_mouse_from_touch);
	ClassDB::bind_method(D_METHOD("is_emulating_mouse_from_touch"), &Input::is_emulating_mouse_from_touch);
	ClassDB::bind_method(D_METHOD("set_emulate_touch_from_mouse"), &Input::set_emulate_touch_from_mouse);
	ClassDB::bind_method(D_METHOD("is_emulating_touch_from_mouse"), &Input::is_emulating_touch_from_mouse);

	ADD_PROPERTY(PropertyInfo(Variant::INT, "mouse_mode"), "set_mouse_mode", "get_mouse_mode");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "use_accumulated_input"), "set_use_accumulated_input", "is_using_accumulated_input");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "emulate_mouse_from_touch"), "set_emulate_mouse_from_touch", "is_emulating_mouse_from_touch");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "emulate_touch_from_mouse"), "set_emulate_touch_from_mouse", "is_emulating_touch_from_mouse");

	BIND_ENUM_CONSTANT(MOUSE_MODE_VISIBLE);
	BIND_ENUM_CONSTANT(MOUSE_MODE_HIDDEN);
	BIND_ENUM_CONSTANT(MOUSE_MODE_CAPTURED);
	BIND_ENUM_CONSTANT(MOUSE_MODE_CONFINED);
	BIND_ENUM_CONSTANT(MOUSE_MODE_CONFINED_HIDDEN);
	BIND_ENUM_CONSTANT(MOUSE_MODE_MAX);

	BIND_ENUM_CONSTANT(CURSOR_ARROW);
	BIND_ENUM_CONSTANT(CURSOR_IBEAM);
	BIND_ENUM_CONSTANT(CURSOR_POINTING_HAND);
	BIND_ENUM_CONSTANT(CURSOR_CROSS);
	BIND_ENUM_CONSTANT(CURSOR_WAIT);
	BIND_ENUM_CONSTANT(CURSOR_BUSY);
	BIND_ENUM_CONSTANT(CURSOR_DRAG);
	BIND_ENUM_CONSTANT(CURSOR_CAN_DROP);
	BIND_ENUM_CONSTANT(CURSOR_FORBIDDEN);
	BIND_ENUM_CONSTANT(CURSOR_VSIZE);
	BIND_ENUM_CONSTANT(CURSOR_HSIZE);
	BIND_ENUM_CONSTANT(CURSOR_BDIAGSIZE);
	BIND_ENUM_CONSTANT(CURSOR_FDIAGSIZE);
	BIND_ENUM_CONSTANT(CURSOR_MOVE);
	BIND_ENUM_CONSTANT(CURSOR_VSPLIT);
	BIND_ENUM_CONSTANT(CURSOR_HSPLIT);
	BIND_ENUM_CONSTANT(CURSOR_HELP);

	ADD_SIGNAL(MethodInfo("joy_connection_changed", PropertyInfo(Variant::INT, "device"), PropertyInfo(Variant::BOOL, "connected")));
}

void Input::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("vibrate_handheld"), &Input::_vibrate_handheld_bind_compat, DEFVAL(500));
}

/* Lifecycle */

void Input::_midi_event_handler(const Ref<InputEvent> &p_event) {
	if (singleton) {
		singleton->parse_input_event(p_event);
	}
}

Input::Input() {
	singleton = this;

	load_joy_mappings();

	legacy_just_pressed_behavior = GLOBAL_DEF("input_devices/compatibility/legacy_just_pressed_behavior", false);
	accelerometer_enabled = GLOBAL_DEF_RST_BASIC("input_devices/sensors/enable_accelerometer", false);
	gravity_enabled = GLOBAL_DEF_RST_BASIC("input_devices/sensors/enable_gravity", false);
	gyroscope_enabled = GLOBAL_DEF_RST_BASIC("input_devices/sensors/enable_gyroscope", false);
	magnetometer_enabled = GLOBAL_DEF_RST_BASIC("input_devices/sensors/enable_magnetometer", false);

	MIDIDriver::set_event_handler(_midi_event_handler);
}

Input::~Input() {
	MIDIDriver::set_event_handler(nullptr);
	if (singleton == this) {
		singleton = nullptr;
	}
}
