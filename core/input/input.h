#pragma once

// The state of every input device and the entry of every input event: keys,
// mouse buttons, pointer position and velocity, touches, joypads, sensors
// and the pressed state of each input action. Events are buffered (and
// merged) until a flush, or processed at once; each processed event updates
// the state and is then handed to the dispatch function that the display
// server installs.
//
// The joypad half (connection, raw values, controller mappings, vibration,
// lights) lives in input_joypad.cpp.

#include "core/input/controller_mapping.h"
#include "core/input/input_enums.h"
#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/keyboard.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/hash_set.h"
#include "core/templates/list.h"
#include "core/templates/rb_map.h"
#include "core/templates/rb_set.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"

class InputEvent;
class InputEventJoypadButton;
class InputEventJoypadMotion;
class InputEventKey;
class InputEventMouseButton;
class InputEventMouseMotion;
class InputEventScreenDrag;
class InputEventScreenTouch;
class Resource;

class Input : public Object {
	OVCLASS(Input, Object);

	static Input *singleton;

public:
	enum MouseMode {
		MOUSE_MODE_VISIBLE,
		MOUSE_MODE_HIDDEN,
		MOUSE_MODE_CAPTURED,
		MOUSE_MODE_CONFINED,
		MOUSE_MODE_CONFINED_HIDDEN,
		MOUSE_MODE_MAX,
	};

	enum CursorShape {
		CURSOR_ARROW,
		CURSOR_IBEAM,
		CURSOR_POINTING_HAND,
		CURSOR_CROSS,
		CURSOR_WAIT,
		CURSOR_BUSY,
		CURSOR_DRAG,
		CURSOR_CAN_DROP,
		CURSOR_FORBIDDEN,
		CURSOR_VSIZE,
		CURSOR_HSIZE,
		CURSOR_BDIAGSIZE,
		CURSOR_FDIAGSIZE,
		CURSOR_MOVE,
		CURSOR_VSPLIT,
		CURSOR_HSPLIT,
		CURSOR_HELP,
		CURSOR_MAX
	};

	// Bound of the per-device slots of an action: events past this index of
	// an action's event list cannot drive it.
	static constexpr int32_t MAX_EVENT = 32;

	typedef void (*EventDispatchFunction)(const Ref<InputEvent> &p_event);

	// Filled by the display server; until then they accept the calls and do
	// nothing (the getters answer MOUSE_MODE_VISIBLE and CURSOR_ARROW).
	static void (*set_mouse_mode_hook)(MouseMode);
	static MouseMode (*get_mouse_mode_hook)();
	static void (*warp_mouse_hook)(const Vector2 &p_position);
	static CursorShape (*get_current_cursor_shape_hook)();
	static void (*set_custom_mouse_cursor_hook)(const Ref<Resource> &, CursorShape, const Vector2 &);

	// Optional features of a joypad that its driver supplies.
	class JoypadFeatures {
	public:
		virtual ~JoypadFeatures() {}
		virtual bool has_light() { return false; }
		virtual void set_light(Color p_color) {}
	};

private:
	// Guards the input state: every access to `action_states`, read or write,
	// holds it, as do the pressed sets, joypad axes and sensors. Recursive, so
	// that the public calls may call each other; released while an event is
	// dispatched.
	Mutex _lock;

	BitField<MouseButtonMask> mouse_button_mask = MouseButtonMask::NONE;

	RBSet<Key> key_label_pressed;
	RBSet<Key> physical_keys_pressed;
	RBSet<Key> keys_pressed;
	RBSet<int> joy_buttons_pressed;
	RBMap<int, float> _joy_axis;

	bool gravity_enabled = false;
	Vector3 gravity;
	bool accelerometer_enabled = false;
	Vector3 accelerometer;
	bool magnetometer_enabled = false;
	Vector3 magnetometer;
	bool gyroscope_enabled = false;
	Vector3 gyroscope;

	Vector2 mouse_pos;
	bool legacy_just_pressed_behavior = false;

	struct DeviceActionSlots {
		bool pressed[MAX_EVENT] = {};
		float strength[MAX_EVENT] = {};
		float raw_strength[MAX_EVENT] = {};
	};

	struct ActionRecord {
		uint64_t pressed_physics_frame = UINT64_MAX;
		uint64_t pressed_process_frame = UINT64_MAX;
		uint64_t released_physics_frame = UINT64_MAX;
		uint64_t released_process_frame = UINT64_MAX;
		ObjectID pressed_event_id;
		ObjectID released_event_id;
		bool exact = true;
		bool pressed_from_code = false;
		float strength_from_code = 0.0f;
		HashMap<int, DeviceActionSlots> device_states;

		bool cache_pressed = false;
		float cache_strength = 0.0f;
		float cache_raw_strength = 0.0f;
	};

	HashMap<StringName, ActionRecord> action_states;
	bool _is_action_just_changed(const StringName &p_action, bool p_pressed, bool p_exact, ObjectID p_event_id) const;
	float _get_action_cached_strength(const StringName &p_action, bool p_exact, float ActionRecord::*p_strength) const;

	bool emulate_touch_from_mouse = false;
	bool emulate_mouse_from_touch = false;
	bool agile_input_event_flushing = false;
	bool use_accumulated_input = true;

	int32_t mouse_from_touch_index = -1;

	struct VibrationRecord {
		float weak_magnitude = 0.0f;
		float strong_magnitude = 0.0f;
		float duration = 0.0f; // Seconds.
		uint64_t timestamp = 0; // Microseconds of the tick clock.
	};

	HashMap<int, VibrationRecord> joy_vibration;

	struct MotionVelocityTrack {
		uint64_t last_tick = 0;
		Vector2 velocity;
		Vector2 screen_velocity;
		Vector2 accum;
		Vector2 screen_accum;
		float accum_t = 0.0f;
		float min_ref_frame = 0.1f;
		float max_ref_frame = 3.0f;

		void update(const Vector2 &p_delta_p, const Vector2 &p_screen_delta_p);
		void reset();
		MotionVelocityTrack();
	};

	MotionVelocityTrack mouse_velocity_track;
	HashMap<int, MotionVelocityTrack> touch_velocity_track;

	struct JoypadRecord {
		StringName name;
		StringName uid; // GUID text of the device model.
		bool connected = false;
		bool is_known = false;
		bool last_buttons[(size_t)JoyButton::MAX] = {};
		float last_axis[(size_t)JoyAxis::MAX] = {};
		int mapping = -1;
		int hat_current = 0;
		Dictionary info;
		bool has_light = false;
		JoypadFeatures *features = nullptr; // Owned by the driver.
	};

	HashMap<int, JoypadRecord> joy_names;
	HashSet<uint32_t> ignored_device_ids;

	CursorShape default_shape = CURSOR_ARROW;

	Vector<ControllerMapping> map_db;

	List<Ref<InputEvent>> buffered_events;

	EventDispatchFunction event_dispatch_function = nullptr;

	// One step per event kind; each runs with `_lock` held.
	void _parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated);
	void _parse_key(const Ref<InputEventKey> &p_key);
	void _parse_mouse_button(const Ref<InputEventMouseButton> &p_button, bool p_is_emulated);
	void _parse_mouse_motion(const Ref<InputEventMouseMotion> &p_motion, bool p_is_emulated);
	void _parse_screen_touch(const Ref<InputEventScreenTouch> &p_touch);
	void _parse_screen_drag(const Ref<InputEventScreenDrag> &p_drag);
	void _parse_joypad_button(const Ref<InputEventJoypadButton> &p_button);
	void _parse_joypad_motion(const Ref<InputEventJoypadMotion> &p_motion);
	// Records the event in slot `p_event_index` of the action's state.
	void _parse_action_slot(const Ref<InputEvent> &p_event, const StringName &p_action, int p_event_index);
	void _update_action_cache(const StringName &p_action_name, ActionRecord &r_action_state);
	void _dispatch(const Ref<InputEvent> &p_event);
	static void _midi_event_handler(const Ref<InputEvent> &p_event);

	// Joypad half (input_joypad.cpp).
	void load_joy_mappings(); // Built-in table, then the two environment variables.
	void assign_joypad_mapping(JoypadRecord &p_record, int p_index);
	void send_joy_button_event(int p_device, JoyButton p_button, bool p_pressed);
	void send_joy_axis_event(int p_device, JoyAxis p_axis, float p_value);

	void _vibrate_handheld_bind_compat(int p_duration_ms);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	static Input *get_singleton() { return singleton; }

	/* Events */
	void parse_input_event(const Ref<InputEvent> &p_event);
	void flush_buffered_events();
	void set_use_accumulated_input(bool p_enable);
	bool is_using_accumulated_input();
	void set_agile_event_flushing(bool p_enable);
	bool is_agile_event_flushing();
	void set_event_dispatcher(EventDispatchFunction p_function);
	void release_all_pressed();
	void release_emulated_touch_button();

	/* State */
	bool is_anything_pressed() const;
	bool is_key_pressed(Key p_keycode) const;
	bool is_physical_key_pressed(Key p_keycode) const;
	bool is_key_label_pressed(Key p_keycode) const;
	bool is_mouse_button_pressed(MouseButton p_button) const;
	BitField<MouseButtonMask> get_mouse_button_mask() const;

	bool is_action_pressed(const StringName &p_action, bool p_exact = false) const;
	bool is_action_just_pressed(const StringName &p_action, bool p_exact = false) const;
	bool is_action_just_released(const StringName &p_action, bool p_exact = false) const;
	bool is_action_just_pressed_by_event(const StringName &p_action, const Ref<InputEvent> &p_event, bool p_exact = false) const;
	bool is_action_just_released_by_event(const StringName &p_action, const Ref<InputEvent> &p_event, bool p_exact = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact = false) const;
	float get_axis(const StringName &p_negative_action, const StringName &p_positive_action) const;
	Vector2 get_vector(const StringName &p_negative_x, const StringName &p_positive_x, const StringName &p_negative_y, const StringName &p_positive_y, float p_deadzone = -1.0f) const;

	Vector2 get_mouse_position() const;
	void set_mouse_position(const Vector2 &p_position);
	Vector2 get_last_mouse_velocity();
	Vector2 get_last_mouse_screen_velocity();

	Vector3 get_gravity() const;
	Vector3 get_accelerometer() const;
	Vector3 get_magnetometer() const;
	Vector3 get_gyroscope() const;
	void set_gravity(const Vector3 &p_gravity);
	void set_accelerometer(const Vector3 &p_accel);
	void set_magnetometer(const Vector3 &p_magnetometer);
	void set_gyroscope(const Vector3 &p_gyroscope);

	void action_press(const StringName &p_action, float p_strength = 1.0f);
	void action_release(const StringName &p_action);

	void set_emulate_touch_from_mouse(bool p_emulate);
	bool is_emulating_touch_from_mouse() const;
	void set_emulate_mouse_from_touch(bool p_emulate);
	bool is_emulating_mouse_from_touch() const;

	/* Mouse mode and cursor */
	void set_mouse_mode(MouseMode p_mode);
	MouseMode get_mouse_mode() const;
	void warp_mouse(const Vector2 &p_position);
	void set_default_cursor_shape(CursorShape p_shape = CURSOR_ARROW);
	CursorShape get_default_cursor_shape() const;
	CursorShape get_current_cursor_shape() const;
	void set_custom_mouse_cursor(const Ref<Resource> &p_cursor, CursorShape p_shape = CURSOR_ARROW, const Vector2 &p_hotspot = Vector2());

	/* Joypads (input_joypad.cpp) */
	int find_free_joy_id();
	void update_joy_connection(int p_idx, bool p_connected, const String &p_name, const String &p_guid = "", const Dictionary &p_joypad_info = Dictionary());
	void attach_joypad_features(int p_device, JoypadFeatures *p_features);
	// Game-controller driver entry: a controller was connected or disconnected.
	void joy_connection_changed(int p_device, bool p_connected, const String &p_name, const String &p_guid, const Dictionary &p_info);
	void joy_button(int p_device, JoyButton p_button, bool p_pressed);
	void joy_axis(int p_device, JoyAxis p_axis, float p_value);
	void joy_hat_mask(int p_device, int p_mask);
	Vector2 get_joy_vibration_strength(int p_device);
	float get_joy_vibration_duration(int p_device);
	uint64_t get_joy_vibration_timestamp(int p_device);

	void add_joy_mapping(const String &p_mapping, bool p_update_existing = false);
	void remove_joy_mapping(const String &p_guid);
	void parse_mapping(const String &p_mapping);
	bool is_joy_known(int p_device);
	String get_joy_name(int p_idx);
	String get_joy_guid(int p_device) const;
	Dictionary get_joy_info(int p_device) const;
	TypedArray<int> get_connected_joypads();
	bool is_joy_button_pressed(int p_device, JoyButton p_button) const;
	float get_joy_axis(int p_device, JoyAxis p_axis) const;
	void store_joy_axis(int p_device, JoyAxis p_axis, float p_value);
	bool should_ignore_device(int p_vendor_id, int p_product_id) const;
	void start_joy_vibration(int p_device, float p_weak_magnitude, float p_strong_magnitude, float p_duration = 0);
	void stop_joy_vibration(int p_device);
	void set_joy_light(int p_device, const Color &p_color);
	bool has_joy_light(int p_device) const;

	void vibrate_handheld(int p_duration_ms = 500, float p_amplitude = -1.0);

	Input();
	~Input() override;
};

VARIANT_ENUM_CAST(Input::MouseMode);
VARIANT_ENUM_CAST(Input::CursorShape);
