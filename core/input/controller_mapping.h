#pragma once

// Game-controller mappings in the community SDL text format: each mapping
// turns a device's raw buttons, axes and hats into the standard layout of
// JoyButton and JoyAxis.

#include "core/input/input_enums.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

struct MappingBinding {
	enum Kind {
		KIND_BUTTON = 0,
		KIND_AXIS = 1,
		KIND_HAT = 2,
		KIND_NONE = 3,
	};
	// Axis ranges; hats use the same field for their direction mask.
	enum Range {
		RANGE_NEGATIVE = -1,
		RANGE_FULL = 0,
		RANGE_POSITIVE = 1,
	};

	int32_t input_kind = KIND_BUTTON;
	int32_t input_index = 0; // Raw button, raw axis or hat number.
	int32_t input_range = RANGE_FULL; // Axis range, or hat mask (1 up, 2 right, 4 down, 8 left).
	bool input_inverted = false;
	int32_t output_kind = KIND_BUTTON;
	int32_t output_index = 0; // JoyButton or JoyAxis value.
	int32_t output_range = RANGE_FULL;
};

struct MappedJoyEvent {
	int32_t kind = MappingBinding::KIND_NONE;
	int32_t index = -1;
	float value = 0;
};

struct ControllerMapping {
	enum HatDir {
		HAT_UP,
		HAT_RIGHT,
		HAT_DOWN,
		HAT_LEFT,
		HAT_MAX,
	};

	String uid;
	String name;
	Vector<MappingBinding> bindings;

	// Parses one mapping string into r_mapping; false when it has fewer than
	// two fields. Malformed fields are reported and skipped.
	static bool parse_mapping(const String &p_mapping, ControllerMapping &r_mapping);

	// The first button binding for the raw button; kind none when unbound.
	MappedJoyEvent get_mapped_button_event(int p_button, bool p_pressed) const;
	// The first axis binding that takes the raw value; r_output_range is the
	// binding's output range when it yields an axis.
	MappedJoyEvent get_mapped_axis_event(int p_axis, float p_value, int &r_output_range) const;
	// Overrides the default per-direction events of hat 0 (indexed by HatDir).
	void get_mapped_hat_events(MappedJoyEvent r_events[HAT_MAX]) const;

	// The built-in table of macOS controller mappings.
	static int get_builtin_count();
	static const char *get_builtin_mapping(int p_index);
};
