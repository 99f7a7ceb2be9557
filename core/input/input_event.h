#pragma once

// Input events: what happened on an input device, as the platform layer,
// the MIDI driver or the engine itself reports it.
//
// InputEvent is the abstract root; InputEventFromWindow adds the window id and
// InputEventWithModifiers the Shift/Alt/Ctrl/Meta state. Concrete classes
// implement the virtual operations (text, transform, action matching).

#include "core/input/input_enums.h"
#include "core/io/resource.h"
#include "core/math/transform_2d.h"
#include "core/os/keyboard.h"

enum MIDIMessage {
	MIDI_MESSAGE_NONE = 0x0,
	MIDI_MESSAGE_NOTE_OFF = 0x8,
	MIDI_MESSAGE_NOTE_ON = 0x9,
	MIDI_MESSAGE_AFTERTOUCH = 0xA,
	MIDI_MESSAGE_CONTROL_CHANGE = 0xB,
	MIDI_MESSAGE_PROGRAM_CHANGE = 0xC,
	MIDI_MESSAGE_CHANNEL_PRESSURE = 0xD,
	MIDI_MESSAGE_PITCH_BEND = 0xE,
	MIDI_MESSAGE_SYSTEM_EXCLUSIVE = 0xF0,
	MIDI_MESSAGE_QUARTER_FRAME = 0xF1,
	MIDI_MESSAGE_SONG_POSITION_POINTER = 0xF2,
	MIDI_MESSAGE_SONG_SELECT = 0xF3,
	MIDI_MESSAGE_TUNE_REQUEST = 0xF6,
	MIDI_MESSAGE_TIMING_CLOCK = 0xF8,
	MIDI_MESSAGE_START = 0xFA,
	MIDI_MESSAGE_CONTINUE = 0xFB,
	MIDI_MESSAGE_STOP = 0xFC,
	MIDI_MESSAGE_ACTIVE_SENSING = 0xFE,
	MIDI_MESSAGE_SYSTEM_RESET = 0xFF,
};

// The kind code of each concrete event class (get_event_kind).
enum class InputEventKind {
	KEY,
	MOUSE_BUTTON,
	MOUSE_MOTION,
	JOYPAD_MOTION,
	JOYPAD_BUTTON,
	SCREEN_TOUCH,
	SCREEN_DRAG,
	MAGNIFY_GESTURE,
	PAN_GESTURE,
	MIDI,
	SHORTCUT,
	ACTION,
};

class Shortcut;

class InputEvent : public Resource {
	OVCLASS(InputEvent, Resource);

	int device = 0;

protected:
	bool canceled = false;
	bool pressed = false;

	static void _bind_methods();

public:
	// An event that Input emulates from another kind of event.
	static constexpr int DEVICE_ID_EMULATION = -1;
	// An event that the engine itself generates.
	static constexpr int DEVICE_ID_GENERATED = -2;

	void set_device(int p_device);
	int get_device() const;

	bool is_action(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_pressed(const StringName &p_action, bool p_allow_echo = false, bool p_exact_match = false) const;
	bool is_action_released(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact_match = false) const;

	bool is_canceled() const;
	bool is_pressed() const;
	bool is_released() const;

	virtual bool is_echo() const;
	virtual String as_text() const = 0;
	virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const;
	virtual bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const;
	virtual bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const;
	virtual bool is_action_type() const;
	virtual bool accumulate(const Ref<InputEvent> &p_event);
	virtual InputEventKind get_event_kind() const = 0;
};

class InputEventFromWindow : public InputEvent {
	OVCLASS(InputEventFromWindow, InputEvent);

	int64_t window_id = 0;

protected:
	static void _bind_methods();

public:
	void set_window_id(int64_t p_id);
	int64_t get_window_id() const;
};

class InputEventWithModifiers : public InputEventFromWindow {
	OVCLASS(InputEventWithModifiers, InputEventFromWindow);

	bool command_or_control_autoremap = false;
	bool shift_pressed = false;
	bool alt_pressed = false;
	bool meta_pressed = false;
	bool ctrl_pressed = false;

protected:
	static void _bind_methods();
	void _validate_property(PropertyInfo &p_property) const;

public:
	void set_command_or_control_autoremap(bool p_enabled);
	bool is_command_or_control_autoremap() const;
	bool is_command_or_control_pressed() const;

	void set_shift_pressed(bool p_pressed);
	bool is_shift_pressed() const;
	void set_alt_pressed(bool p_pressed);
	bool is_alt_pressed() const;
	void set_ctrl_pressed(bool p_pressed);
	bool is_ctrl_pressed() const;
	void set_meta_pressed(bool p_pressed);
	bool is_meta_pressed() const;

	void copy_modifiers_from(const InputEventWithModifiers &p_other);
	BitField<KeyModifierMask> get_modifiers_mask() const;

	// The held modifiers, "Ctrl+Option+Shift+Command" order; empty with none.
	virtual String as_text() const override;
};

// One key going down, repeating or going up. The key is named by the first
// of keycode (layout), physical keycode (position) and key label that is set.
class InputEventKey : public InputEventWithModifiers {
	OVCLASS(InputEventKey, InputEventWithModifiers);

	Key keycode = Key::NONE;
	Key physical_keycode = Key::NONE;
	Key key_label = Key::NONE;
	uint32_t unicode = 0;
	KeyLocation location = KeyLocation::UNSPECIFIED;
	bool echo = false;

	// Whether p_other names the same key, by the first identity this event sets.
	bool _key_identity_matches(const InputEventKey &p_other) const;
	// The key text with the modifier text in front, when there is one.
	String _with_modifier_text(const String &p_key_text) const;

protected:
	static void _bind_methods();
	virtual String _class_to_string() const override;

public:
	void set_pressed(bool p_pressed);

	void set_keycode(Key p_keycode);
	Key get_keycode() const;
	void set_physical_keycode(Key p_keycode);
	Key get_physical_keycode() const;
	void set_key_label(Key p_key_label);
	Key get_key_label() const;
	void set_unicode(char32_t p_unicode);
	char32_t get_unicode() const;
	void set_location(KeyLocation p_location);
	KeyLocation get_location() const;
	void set_echo(bool p_enable);

	Key get_keycode_with_modifiers() const;
	Key get_physical_keycode_with_modifiers() const;
	Key get_key_label_with_modifiers() const;

	virtual bool is_echo() const override;
	virtual String as_text() const override;
	virtual bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	virtual bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	virtual bool is_action_type() const override;
	virtual InputEventKind get_event_kind() const override { return InputEventKind::KEY; }

	virtual String as_text_physical_keycode() const;
	virtual String as_text_keycode() const;
	virtual String as_text_key_label() const;
	virtual String as_text_location() const;

	// A new key event for a code with modifier bits; physical stores the code
	// as the physical keycode.
	static Ref<InputEventKey> create_reference(Key p_keycode_with_modifier_masks, bool p_physical = false);
};

// The pointer position and the held buttons.
class InputEventMouse : public InputEventWithModifiers {
	OVCLASS(InputEventMouse, InputEventWithModifiers);

	BitField<MouseButtonMask> button_mask;
	Vector2 pos;
	Vector2 global_pos;

protected:
	static void _bind_methods();

public:
	void set_button_mask(BitField<MouseButtonMask> p_mask);
	BitField<MouseButtonMask> get_button_mask() const;
	void set_position(const Vector2 &p_pos);
	Vector2 get_position() const;
	// In window coordinates; transforms leave it as it is.
	void set_global_position(const Vector2 &p_global_pos);
	Vector2 get_global_position() const;
};

// One press or release of a mouse button, wheel steps included.
class InputEventMouseButton : public InputEventMouse {
	OVCLASS(InputEventMouseButton, InputEventMouse);

	float factor = 1.0f;
	MouseButton button_index = MouseButton::NONE;
	bool double_click = false;

protected:
	static void _bind_methods();
	virtual String _class_to_string() const override;

public:
	void set_factor(float p_factor);
	float get_factor() const;
	void set_button_index(MouseButton p_index);
	MouseButton get_button_index() const;
	void set_pressed(bool p_pressed);
	void set_canceled(bool p_canceled);
	void set_double_click(bool p_double_click);
	bool is_double_click() const;

	virtual String as_text() const override;
	virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	virtual bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	virtual bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	virtual bool is_action_type() const override;
	virtual InputEventKind get_event_kind() const override { return InputEventKind::MOUSE_BUTTON; }
};

// The readings a pointer motion and a screen drag share: the distance moved
// and the velocity, in the event's space and in screen pixels, and the pen.
struct InputEventMotionData {
	Vector2 tilt;
	float pressure = 0.0f;
	bool pen_inverted = false;
	Vector2 relative;
	Vector2 screen_relative;
	Vector2 velocity;
	Vector2 screen_velocity;

	// The same readings with the distance and velocity in the event's space
	// taken through p_xform's basis; the screen ones stay as they are.
	InputEventMotionData xformed_by(const Transform2D &p_xform) const;
	// Adds a later motion: the distances are summed, the velocities replaced.
	void accumulate(const InputEventMotionData &p_later);
};

// The accessors of the motion readings, for a class that holds them as `motion`.
#define INPUT_EVENT_MOTION_ACCESSORS                                                             \
	void set_tilt(const Vector2 &p_tilt) { motion.tilt = p_tilt; }                               \
	Vector2 get_tilt() const { return motion.tilt; }                                             \
	void set_pressure(float p_pressure) { motion.pressure = p_pressure; }                        \
	float get_pressure() const { return motion.pressure; }                                       \
	void set_pen_inverted(bool p_inverted) { motion.pen_inverted = p_inverted; }                 \
	bool get_pen_inverted() const { return motion.pen_inverted; }                                \
	void set_relative(const Vector2 &p_relative) { motion.relative = p_relative; }               \
	Vector2 get_relative() const { return motion.relative; }                                     \
	void set_screen_relative(const Vector2 &p_relative) { motion.screen_relative = p_relative; } \
	Vector2 get_screen_relative() const { return motion.screen_relative; }                       \
	void set_velocity(const Vector2 &p_velocity) { motion.velocity = p_velocity; }               \
	Vector2 get_velocity() const { return motion.velocity; }                                     \
	void set_screen_velocity(const Vector2 &p_velocity) { motion.screen_velocity = p_velocity; } \
	Vector2 get_screen_velocity() const { return motion.screen_velocity; }

// One movement of the pointer, with the pen-tablet values that come with it.
class InputEventMouseMotion : public InputEventMouse {
	OVCLASS(InputEventMouseMotion, InputEventMouse);

	InputEventMotionData motion;

protected:
	static void _bind_methods();
	virtual String _class_to_string() const override;

public:
	INPUT_EVENT_MOTION_ACCESSORS

	virtual String as_text() const override;
	virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	virtual bool accumulate(const Ref<InputEvent> &p_event) override;
	virtual InputEventKind get_event_kind() const override { return InputEventKind::MOUSE_MOTION; }
};

// One axis of a game controller moved to a new value.
class InputEventJoypadMotion : public InputEvent {
	OVCLASS(InputEventJoypadMotion, InputEvent);

	JoyAxis axis = JoyAxis::LEFT_X;
	float axis_value = 0.0f;

protected:
	static void _bind_methods();
	virtual String _class_to_string() const override;

public:
	void set_axis(JoyAxis p_axis);
	JoyAxis get_axis() const;
	// Also sets the pressed flag: pressed from half deflection on.
	void set_axis_value(float p_value);
	float get_axis_value() const;

	virtual String as_text() const override;
	virtual bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	virtual bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	virtual bool is_action_type() const override;
	virtual InputEventKind get_event_kind() const override { return InputEventKind::JOYPAD_MOTION; }

	static Ref<InputEventJoypadMotion> create_reference(JoyAxis p_axis, float p_value, int p_device);
};

// One game-controller button pressed or released.
class InputEventJoypadButton : public InputEvent {
	OVCLASS(InputEventJoypadButton, InputEvent);

	JoyButton button_index = JoyButton::A;
	float pressure = 0.0f;

protected:
	static void _bind_methods();
	virtual String _class_to_string() const override;

public:
	void set_button_index(JoyButton p_index);
	JoyButton get_button_index() const;
	void set_pressure(float p_pressure);
	float get_pressure() const;
	void set_pressed(bool p_pressed);

	virtual String as_text() const override;
	virtual bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	virtual bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	virtual bool is_action_type() const override;
	virtual InputEventKind get_event_kind() const override { return InputEventKind::JOYPAD_BUTTON; }

	static Ref<InputEventJoypadButton> create_reference(JoyButton p_btn_index, int p_device);
};

// A touch point that begins, ends or is canceled.
class InputEventScreenTouch : public InputEventFromWindow {
	OVCLASS(InputEventScreenTouch, InputEventFromWindow);

	int index = 0;
	Vector2 pos;
	bool double_tap = false;

protected:
	static void _bind_methods();
	virtual String _class_to_string() const override;

public:
	void set_index(int p_index);
	int get_index() const;
	void set_position(const Vector2 &p_pos);
	Vector2 get_position() const;
	void set_pressed(bool p_pressed);
	void set_canceled(bool p_canceled);
	void set_double_tap(bool p_double_tap);
	bool is_double_tap() const;

	virtual String as_text() const override;
	virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	virtual InputEventKind get_event_kind() const override { return InputEventKind::SCREEN_TOUCH; }
};

// A touch point that moves.
class InputEventScreenDrag : public InputEventFromWindow {
	OVCLASS(InputEventScreenDrag, InputEventFromWindow);

	int index = 0;
	Vector2 pos;
	InputEventMotionData motion;

protected:
	static void _bind_methods();
	virtual String _class_to_string() const override;

public:
	void set_index(int p_index);
	int get_index() const;
	void set_position(const Vector2 &p_pos);
	Vector2 get_position() const;
	INPUT_EVENT_MOTION_ACCESSORS

	virtual String as_text() const override;
	virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	virtual bool accumulate(const Ref<InputEvent> &p_event) override;
	virtual InputEventKind get_event_kind() const override { return InputEventKind::SCREEN_DRAG; }
};

// A gesture at a position.
class InputEventGesture : public InputEventWithModifiers {
	OVCLASS(InputEventGesture, InputEventWithModifiers);

	Vector2 pos;

protected:
	static void _bind_methods();

public:
	void set_position(const Vector2 &p_pos);
	Vector2 get_position() const;
};

// One step of a magnify gesture.
class InputEventMagnifyGesture : public InputEventGesture {
	OVCLASS(InputEventMagnifyGesture, InputEventGesture);

	float factor = 1.0f;

protected:
	static void _bind_methods();
	virtual String _class_to_string() const override;

public:
	void set_factor(float p_factor);
	float get_factor() const;

	virtual String as_text() const override;
	virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	virtual InputEventKind get_event_kind() const override { return InputEventKind::MAGNIFY_GESTURE; }
};

// One step of a pan gesture.
class InputEventPanGesture : public InputEventGesture {
	OVCLASS(InputEventPanGesture, InputEventGesture);

	Vector2 delta;

protected:
	static void _bind_methods();
	virtual String _class_to_string() const override;

public:
	void set_delta(const Vector2 &p_delta);
	Vector2 get_delta() const;

	virtual String as_text() const override;
	virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	virtual InputEventKind get_event_kind() const override { return InputEventKind::PAN_GESTURE; }
};

class InputEventAction : public InputEvent {
	OVCLASS(InputEventAction, InputEvent);

	StringName action;
	float strength = 1.0f;
	int event_index = -1;

protected:
	static void _bind_methods();
	virtual String _class_to_string() const override;

public:
	void set_action(const StringName &p_action);
	StringName get_action() const;
	void set_pressed(bool p_pressed);
	void set_strength(float p_strength);
	float get_strength() const;
	void set_event_index(int p_index);
	int get_event_index() const;

	virtual String as_text() const override;
	virtual bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	virtual bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	virtual bool is_action_type() const override;
	virtual InputEventKind get_event_kind() const override { return InputEventKind::ACTION; }
	virtual bool has_action_name(const StringName &p_action) const;
};

class InputEventMIDI : public InputEvent {
	OVCLASS(InputEventMIDI, InputEvent);

	int channel = 0;
	MIDIMessage message = MIDI_MESSAGE_NONE;
	int pitch = 0;
	int velocity = 0;
	int instrument = 0;
	int pressure = 0;
	int controller_number = 0;
	int controller_value = 0;

protected:
	static void _bind_methods();
	virtual String _class_to_string() const override;

public:
	void set_channel(int p_channel);
	int get_channel() const;
	void set_message(MIDIMessage p_message);
	MIDIMessage get_message() const;
	void set_pitch(int p_pitch);
	int get_pitch() const;
	void set_velocity(int p_velocity);
	int get_velocity() const;
	void set_instrument(int p_instrument);
	int get_instrument() const;
	void set_pressure(int p_pressure);
	int get_pressure() const;
	void set_controller_number(int p_number);
	int get_controller_number() const;
	void set_controller_value(int p_value);
	int get_controller_value() const;

	virtual String as_text() const override;
	virtual InputEventKind get_event_kind() const override { return InputEventKind::MIDI; }
};

// Carries a Shortcut, so that a shortcut can be delivered as an event. Starts
// pressed.
class InputEventShortcut : public InputEvent {
	OVCLASS(InputEventShortcut, InputEvent);

	Ref<Shortcut> shortcut;

protected:
	static void _bind_methods();
	virtual String _class_to_string() const override;

public:
	void set_shortcut(const Ref<Shortcut> &p_shortcut);
	Ref<Shortcut> get_shortcut() const;

	virtual String as_text() const override;
	virtual InputEventKind get_event_kind() const override { return InputEventKind::SHORTCUT; }

	InputEventShortcut();
	~InputEventShortcut() override;
};

VARIANT_ENUM_CAST(MIDIMessage)
