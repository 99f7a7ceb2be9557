#include "core/input/controller_mapping.h"

#include "core/error/error_macros.h"
#include "core/string/print_string.h"

namespace {

const char *const builtin_mappings[] = {
#include "core/input/default_controller_mappings.gen.inc"
};

const char *const button_names[] = {
	"a", "b", "x", "y", "back", "guide", "start", "leftstick", "rightstick",
	"leftshoulder", "rightshoulder", "dpup", "dpdown", "dpleft", "dpright",
	"misc1", "paddle1", "paddle2", "paddle3", "paddle4", "touchpad"
};
static_assert(sizeof(button_names) / sizeof(button_names[0]) == (size_t)JoyButton::SDL_MAX);

const char *const axis_names[] = {
	"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"
};
static_assert(sizeof(axis_names) / sizeof(axis_names[0]) == (size_t)JoyAxis::SDL_MAX);

int find_name(const char *const *p_names, int p_count, const String &p_name) {
	for (int i = 0; i < p_count; i++) {
		if (p_name == p_names[i]) {
			return i;
		}
	}
	return -1;
}

} // namespace

bool ControllerMapping::parse_mapping(const String &p_mapping, ControllerMapping &r_mapping) {
	Vector<String> entry = p_mapping.split(",");
	if (entry.size() < 2) {
		return false;
	}

	r_mapping.uid = entry[0];
	r_mapping.name = entry[1];
	r_mapping.bindings.clear();

	for (int idx = 2; idx < entry.size(); idx++) {
		const String &field = entry[idx];
		if (field.is_empty()) {
			continue;
		}

		String output = field.get_slicec(':', 0).remove_char(' ');
		String input = field.get_slicec(':', 1).remove_char(' ');
		if (output.is_empty() || input.length() < 2) {
			continue;
		}
		if (output == "platform" || output == "hint") {
			continue;
		}

		int output_range = MappingBinding::RANGE_FULL;
		if (output[0] == '+' || output[0] == '-') {
			ERR_CONTINUE_MSG(output.length() < 2,
					"Invalid output entry \"" + field + "\" in mapping:\n" + p_mapping);
			output_range = output[0] == '+' ? MappingBinding::RANGE_POSITIVE : MappingBinding::RANGE_NEGATIVE;
			output = output.substr(1);
		}

		int input_range = MappingBinding::RANGE_FULL;
		if (input[0] == '+') {
			input_range = MappingBinding::RANGE_POSITIVE;
			input = input.substr(1);
		} else if (input[0] == '-') {
			input_range = MappingBinding::RANGE_NEGATIVE;
			input = input.substr(1);
		}
		bool invert_axis = false;
		if (input.ends_with("~")) {
			invert_axis = true;
			input = input.left(input.length() - 1);
		}

		MappingBinding binding;
		int button = find_name(button_names, (int)JoyButton::SDL_MAX, output);
		int axis = find_name(axis_names, (int)JoyAxis::SDL_MAX, output);
		if (button != -1) {
			binding.output_kind = MappingBinding::KIND_BUTTON;
			binding.output_index = button;
		} else if (axis != -1) {
			binding.output_kind = MappingBinding::KIND_AXIS;
			binding.output_index = axis;
			binding.output_range = output_range;
		} else {
			print_verbose("Unrecognized output string \"" + output + "\" in mapping:\n" + p_mapping);
			continue;
		}

		// A sign or tilde removed above can leave an empty input.
		if (input.is_empty()) {
			continue;
		}
		switch (input[0]) {
			case 'a':
				binding.input_kind = MappingBinding::KIND_AXIS;
				binding.input_index = input.substr(1).to_int();
				binding.input_range = input_range;
				binding.input_inverted = invert_axis;
				break;
			case 'b':
				binding.input_kind = MappingBinding::KIND_BUTTON;
				binding.input_index = input.substr(1).to_int();
				break;
			case 'h':
				ERR_CONTINUE_MSG(input.length() != 4 || input[2] != '.',
						"Invalid had input \"" + input + "\" in mapping:\n" + p_mapping);
				binding.input_kind = MappingBinding::KIND_HAT;
				binding.input_index = input.substr(1, 1).to_int();
				binding.input_range = input.substr(3).to_int();
				break;
			default:
				ERR_CONTINUE_MSG(true, "Unrecognized input string \"" + input + "\" in mapping:\n" + p_mapping);
		}

		r_mapping.bindings.push_back(binding);
	}
	return true;
}

MappedJoyEvent ControllerMapping::get_mapped_button_event(int p_button, bool p_pressed) const {
	MappedJoyEvent event;
	for (const MappingBinding &binding : bindings) {
		if (binding.input_kind != MappingBinding::KIND_BUTTON || binding.input_index != p_button) {
			continue;
		}
		event.kind = binding.output_kind;
		event.index = binding.output_index;
		if (binding.output_kind == MappingBinding::KIND_BUTTON) {
			event.value = p_pressed ? 1.0f : 0.0f;
		} else {
			event.value = !p_pressed ? 0.0f : (binding.output_range == MappingBinding::RANGE_NEGATIVE ? -1.0f : 1.0f);
		}
		return event;
	}
	return event;
}

MappedJoyEvent ControllerMapping::get_mapped_axis_event(int p_axis, float p_value, int &r_output_range) const {
	MappedJoyEvent event;
	for (const MappingBinding &binding : bindings) {
		if (binding.input_kind != MappingBinding::KIND_AXIS || binding.input_index != p_axis) {
			continue;
		}
		float value = binding.input_inverted ? -p_value : p_value;
		const int range = binding.input_range;
		if (!(range == MappingBinding::RANGE_FULL || (range == MappingBinding::RANGE_POSITIVE && value >= 0) ||
					(range == MappingBinding::RANGE_NEGATIVE && value < 0))) {
			continue;
		}

		float shifted;
		if (range == MappingBinding::RANGE_POSITIVE) {
			shifted = value;
		} else if (range == MappingBinding::RANGE_NEGATIVE) {
			shifted = value + 1.0f;
		} else {
			shifted = (value + 1.0f) / 2.0f;
		}

		event.kind = binding.output_kind;
		event.index = binding.output_index;
		if (binding.output_kind == MappingBinding::KIND_BUTTON) {
			if (range == MappingBinding::RANGE_POSITIVE) {
				event.value = shifted;
			} else if (range == MappingBinding::RANGE_NEGATIVE) {
				event.value = 1.0f - shifted;
			} else {
				event.value = shifted * 2.0f - 1.0f;
			}
		} else {
			r_output_range = binding.output_range;
			if (binding.output_range == range) {
				event.value = value;
			} else if (binding.output_range == MappingBinding::RANGE_POSITIVE) {
				event.value = shifted;
			} else if (binding.output_range == MappingBinding::RANGE_NEGATIVE) {
				event.value = shifted - 1.0f;
			} else {
				event.value = shifted * 2.0f - 1.0f;
			}
		}
		return event;
	}
	return event;
}

void ControllerMapping::get_mapped_hat_events(MappedJoyEvent r_events[HAT_MAX]) const {
	for (const MappingBinding &binding : bindings) {
		if (binding.input_kind != MappingBinding::KIND_HAT || binding.input_index != 0) {
			continue;
		}
		int dir;
		switch (binding.input_range) {
			case 1:
				dir = HAT_UP;
				break;
			case 2:
				dir = HAT_RIGHT;
				break;
			case 4:
				dir = HAT_DOWN;
				break;
			case 8:
				dir = HAT_LEFT;
				break;
			default:
				ERR_PRINT_ONCE("Joypad button mapping error.");
				continue;
		}
		r_events[dir].kind = binding.output_kind;
		r_events[dir].index = binding.output_index;
		if (binding.output_kind == MappingBinding::KIND_AXIS) {
			r_events[dir].value = binding.output_range == MappingBinding::RANGE_NEGATIVE ? -1.0f : 1.0f;
		}
	}
}

int ControllerMapping::get_builtin_count() {
	return (int)(sizeof(builtin_mappings) / sizeof(builtin_mappings[0]));
}

const char *ControllerMapping::get_builtin_mapping(int p_index) {
	ERR_FAIL_INDEX_V(p_index, get_builtin_count(), nullptr);
	return builtin_mappings[p_index];
}
