#pragma once

// Input events: what happened on an input device, as the platform layer,
// the MIDI driver or the engine itself reports it.
//
// InputEvent is the abstract root; InputEventFromWindow adds the window id and
// InputEventWithModifiers the Shift/Alt/Ctrl/Meta state. Concrete classes
// implement the virtual operations (text, transform, action matching).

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

enum InputEventKind {
	INPUT_EVENT_KIND_KEY,
	INPUT_EVENT_KIND_MOUSE_BUTTON,
	INPUT_EVENT_KIND_MOUSE_MOTION,
	INPUT_EVENT_KIND_JOYPAD_MOTION,
	INPUT_EVENT_KIND_JOYPAD_BUTTON,
	INPUT_EVENT_KIND_SCREEN_TOUCH,
	INPUT_EVENT_KIND_SCREEN_DRAG,
	INPUT_EVENT_KIND_MAGNIFY_GESTURE,
	INPUT_EVENT_KIND_PAN_GESTURE,
	INPUT_EVENT_KIND_MIDI,
	INPUT_EVENT_KIND_SHORTCUT,
	INPUT_EVENT_KIND_ACTION,
};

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
	virtual InputEventKind get_event_kind() const override { return INPUT_EVENT_KIND_ACTION; }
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
	virtual InputEventKind get_event_kind() const override { return INPUT_EVENT_KIND_MIDI; }
};

VARIANT_ENUM_CAST(MIDIMessage)
VARIANT_BITFIELD_CAST(KeyModifierMask)
