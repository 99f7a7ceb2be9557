// Controller mapping strings, as Input takes them from the environment and
// from scripts: parsed, applied to a connected joypad with the mapping's
// GUID, and fed every raw button, axis and hat that a mapping can name.

#include "core/input/input.h"
#include "core/input/input_map.h"
#include "fuzz_harness.h"

static void ignore_event(const Ref<InputEvent> &p_event) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	fuzz::start_with_files();
	static Input *input = nullptr;
	if (input == nullptr) {
		memnew(InputMap);
		input = memnew(Input);
		input->set_event_dispatcher(&ignore_event);
	}
	const String mapping = fuzz::to_text(p_data, p_size);
	const String guid = mapping.get_slicec(',', 0);

	ControllerMapping parsed;
	if (ControllerMapping::parse_mapping(mapping, parsed)) {
		for (int i = -1; i < 40; i++) {
			int range = 0;
			(void)parsed.get_mapped_button_event(i, true);
			(void)parsed.get_mapped_axis_event(i, 0.75f, range);
			(void)parsed.get_mapped_axis_event(i, -0.75f, range);
		}
		MappedJoyEvent hats[ControllerMapping::HAT_MAX];
		parsed.get_mapped_hat_events(hats);
	}

	input->add_joy_mapping(mapping, true);
	input->update_joy_connection(0, true, "Fuzz Pad", guid);
	for (int b = 0; b < (int)JoyButton::SDL_MAX + 4; b++) {
		input->joy_button(0, JoyButton(b), true);
		input->joy_button(0, JoyButton(b), false);
	}
	for (int a = 0; a < (int)JoyAxis::SDL_MAX + 4; a++) {
		input->joy_axis(0, JoyAxis(a), 1.0f);
		input->joy_axis(0, JoyAxis(a), -1.0f);
		input->joy_axis(0, JoyAxis(a), 0.0f);
	}
	for (int mask = 0; mask < 16; mask++) {
		input->joy_hat_mask(0, mask);
	}
	input->flush_buffered_events();
	input->update_joy_connection(0, false, "");
	input->remove_joy_mapping(guid);
	return 0;
}
