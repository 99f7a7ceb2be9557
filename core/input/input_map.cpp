#include "core/input/input_map.h"

#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/object/class_db_binding.h"
#include "core/variant/dictionary.h"

InputMap *InputMap::singleton = nullptr;

// Refuses a null event argument the way required arguments are checked.
#define INPUT_MAP_REQUIRE_EVENT(m_retval)                                                                      \
	if (p_event.is_null()) [[unlikely]] {                                                                      \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_event\" is null.");           \
		return m_retval;                                                                                       \
	} else                                                                                                     \
		((void)0)

InputMap::InputMap() {
	ERR_FAIL_COND_MSG(singleton, "Singleton in InputMap already exists.");
	singleton = this;
}

InputMap::~InputMap() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

/* Actions */

bool InputMap::has_action(const StringName &p_action) const {
	return input_map.has(p_action);
}

String InputMap::missing_action_message(const StringName &p_action) const {
	const String asked = p_action;
	float closest_similarity = 0.0f;
	String closest_action;
	for (const KeyValue<StringName, ActionEntry> &E : input_map) {
		const float similarity = String(E.key).similarity(asked);
		if (similarity > closest_similarity) {
			closest_similarity = similarity;
			closest_action = E.key;
		}
	}

	String message = vformat("The InputMap action \"%s\" doesn't exist.", p_action);
	if (double(closest_similarity) >= 0.4) {
		message += vformat(" Did you mean \"%s\"?", closest_action);
	}
	return message;
}

void InputMap::add_action(const StringName &p_action, float p_deadzone) {
	ERR_FAIL_COND_MSG(input_map.has(p_action), vformat("InputMap already has action \"%s\".", String(p_action)));
	ActionEntry entry;
	entry.deadzone = p_deadzone;
	input_map.insert(p_action, entry);
}

void InputMap::_add_action_bind_compat(const StringName &p_action, float p_deadzone) {
	add_action(p_action, p_deadzone);
}

void InputMap::erase_action(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), missing_action_message(p_action));
	input_map.erase(p_action);
}

TypedArray<StringName> InputMap::get_actions() const {
	TypedArray<StringName> ret;
	ret.resize(input_map.size());
	int i = 0;
	for (const KeyValue<StringName, ActionEntry> &E : input_map) {
		ret[i++] = E.key;
	}
	return ret;
}

String InputMap::get_action_description(const StringName &p_action) const {
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), String(), missing_action_message(p_action));

	String ret;
	for (const Ref<InputEvent> &event : input_map[p_action].events) {
		const Ref<InputEventKey> key = event;
		if (key.is_null()) {
			continue;
		}
		if (!ret.is_empty()) {
			ret += runtime_translate(" or ");
		}
		ret += key->as_text();
	}
	if (ret.is_empty()) {
		ret = runtime_translate("Action has no bound inputs");
	}
	return ret;
}

void InputMap::action_set_deadzone(const StringName &p_action, float p_deadzone) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), missing_action_message(p_action));
	input_map[p_action].deadzone = p_deadzone;
}

float InputMap::action_get_deadzone(const StringName &p_action) {
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), 0.0f, missing_action_message(p_action));
	return input_map[p_action].deadzone;
}

/* Events of an action */

const List<Ref<InputEvent>>::Element *InputMap::_find_event(const ActionEntry &p_action, const Ref<InputEvent> &p_event, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const {
	ERR_FAIL_COND_V(p_event.is_null(), nullptr);

	int i = 0;
	for (const List<Ref<InputEvent>>::Element *E = p_action.events.front(); E; E = E->next(), i++) {
		const Ref<InputEvent> &bound = E->get();
		// A bound event of device -1 stands for every device.
		const int device = bound->get_device();
		if (device != -1 && device != p_event->get_device()) {
			continue;
		}
		if (bound->match_for_action(p_event, p_exact_match, p_action.deadzone, r_pressed, r_strength, r_raw_strength)) {
			if (r_event_index) {
				*r_event_index = i;
			}
			return E;
		}
	}
	return nullptr;
}

void InputMap::action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	if (p_event.is_null()) [[unlikely]] {
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_event\" is null.", "It's not a reference to a valid InputEvent object.");
		return;
	}
	ERR_FAIL_COND_MSG(!input_map.has(p_action), missing_action_message(p_action));
	ActionEntry &entry = input_map[p_action];
	if (_find_event(entry, p_event, true)) {
		return; // Already bound.
	}
	entry.events.push_back(p_event);
}

bool InputMap::action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	INPUT_MAP_REQUIRE_EVENT(false);
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), false, missing_action_message(p_action));
	return _find_event(input_map[p_action], p_event, true) != nullptr;
}

void InputMap::action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	INPUT_MAP_REQUIRE_EVENT();
	ERR_FAIL_COND_MSG(!input_map.has(p_action), missing_action_message(p_action));
	ActionEntry &entry = input_map[p_action];
	const List<Ref<InputEvent>>::Element *E = _find_event(entry, p_event, true);
	if (E) {
		entry.events.erase(const_cast<List<Ref<InputEvent>>::Element *>(E));
		// The erased event may be what holds the action down.
		Input *input = Input::get_singleton();
		if (input && input->is_action_pressed(p_action)) {
			input->action_release(p_action);
		}
	}
}

void InputMap::action_erase_events(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), missing_action_message(p_action));
	// None of the events is left to release the action later.
	Input *input = Input::get_singleton();
	if (input && input->is_action_pressed(p_action)) {
		input->action_release(p_action);
	}
	input_map[p_action].events.clear();
}

const List<Ref<InputEvent>> *InputMap::action_get_events(const StringName &p_action) const {
	HashMap<StringName, ActionEntry>::ConstIterator E = input_map.find(p_action);
	if (!E) {
		return nullptr;
	}
	return &E->value.events;
}

TypedArray<InputEvent> InputMap::_action_get_events(const StringName &p_action) const {
	TypedArray<InputEvent> ret;
	const List<Ref<InputEvent>> *events = action_get_events(p_action);
	if (events) {
		ret.resize(events->size());
		int i = 0;
		for (const Ref<InputEvent> &event : *events) {
			ret[i++] = Variant(event.ptr());
		}
	}
	return ret;
}

/* Matching */

bool InputMap::event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	INPUT_MAP_REQUIRE_EVENT(false);
	return event_get_action_status(p_event, p_action, p_exact_match);
}

int InputMap::event_get_action_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	int index = -1;
	const bool valid = event_get_action_status(p_event, p_action, p_exact_match, nullptr, nullptr, nullptr, &index);
	return valid ? index : -1;
}

bool InputMap::event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const {
	HashMap<StringName, ActionEntry>::ConstIterator E = input_map.find(p_action);
	ERR_FAIL_COND_V_MSG(!E, false, missing_action_message(p_action));

	// An action event answers from its own fields, not from the bindings.
	const InputEventAction *action_event = Object::cast_to<InputEventAction>(p_event.ptr());
	if (action_event) {
		const bool pressed = action_event->is_pressed();
		if (r_pressed) {
			*r_pressed = pressed;
		}
		const float strength = pressed ? action_event->get_strength() : 0.0f;
		if (r_strength) {
			*r_strength = strength;
		}
		if (r_raw_strength) {
			*r_raw_strength = strength;
		}
		if (r_event_index) {
			const int index = action_event->get_event_index();
			*r_event_index = index >= 0 ? index : E->value.events.size();
		}
		return action_event->get_action() == p_action;
	}

	return _find_event(E->value, p_event, p_exact_match, r_pressed, r_strength, r_raw_strength, r_event_index) != nullptr;
}

/* Project settings */

void InputMap::load_from_project_settings() {
	input_map.clear();

	ProjectSettings *settings = ProjectSettings::get_singleton();
	List<PropertyInfo> pinfo;
	settings->get_property_list(&pinfo);

	for (const PropertyInfo &pi : pinfo) {
		if (!pi.name.begins_with("input/")) {
			continue;
		}

		const String name = pi.name.substr(pi.name.find_char('/') + 1);
		const Dictionary action = settings->get_setting_with_override(pi.name);
		const float deadzone = action.has("deadzone") ? float(action["deadzone"]) : DEFAULT_DEADZONE;
		const Array events = action.get("events", Array());

		add_action(name, deadzone);
		for (int i = 0; i < events.size(); i++) {
			const Ref<InputEvent> event = Object::cast_to<InputEvent>(events[i].get_validated_object());
			if (event.is_null()) {
				continue;
			}
			action_add_event(name, event);
		}
	}

	emit_signal("project_settings_loaded");
}

/* Built-in actions */

namespace {

// One default binding of a built-in action.
struct BuiltinEvent {
	enum Kind : uint8_t {
		NONE,
		KEY,
		BUTTON,
		AXIS,
	};
	Kind kind = NONE;
	uint32_t code = 0;
	float value = 0.0f;
};

struct BuiltinAction {
	const char *name;
	BuiltinEvent events[3];
};

constexpr BuiltinEvent key(Key p_key) {
	return { BuiltinEvent::KEY, uint32_t(p_key), 0.0f };
}

constexpr BuiltinEvent button(JoyButton p_button) {
	return { BuiltinEvent::BUTTON, uint32_t(p_button), 0.0f };
}

constexpr BuiltinEvent axis(JoyAxis p_axis, float p_value) {
	return { BuiltinEvent::AXIS, uint32_t(p_axis), p_value };
}

// Keys that type a character have its code point.
constexpr Key chr(char p_char) {
	return Key(uint32_t(p_char));
}

constexpr Key KEY_F5 = Key(uint32_t(Key::F1) + 4);
constexpr Key KEY_QUOTELEFT = Key(0x60);

constexpr KeyModifierMask CMD = KeyModifierMask::CMD_OR_CTRL;
constexpr KeyModifierMask SHIFT = KeyModifierMask::SHIFT;
constexpr KeyModifierMask ALT = KeyModifierMask::ALT;
constexpr KeyModifierMask META = KeyModifierMask::META;
constexpr KeyModifierMask CTRL = KeyModifierMask::CTRL;

// In table order; a ".macos" entry replaces its base entry's events on macOS
// through the settings' feature overrides.
const BuiltinAction builtin_actions[] = {
	{ "ui_accept", { key(Key::ENTER), key(Key::KP_ENTER), key(Key::SPACE) } },
	{ "ui_select", { button(JoyButton::Y), key(Key::SPACE) } },
	{ "ui_cancel", { key(Key::ESCAPE) } },
	{ "ui_close_dialog", { key(Key::ESCAPE) } },
	{ "ui_close_dialog.macos", { key(META | chr('W')), key(Key::ESCAPE) } },
	{ "ui_focus_next", { key(Key::TAB) } },
	{ "ui_focus_prev", { key(SHIFT | Key::TAB) } },
	{ "ui_left", { key(Key::LEFT), button(JoyButton::DPAD_LEFT), axis(JoyAxis::LEFT_X, -1.0f) } },
	{ "ui_right", { key(Key::RIGHT), button(JoyButton::DPAD_RIGHT), axis(JoyAxis::LEFT_X, 1.0f) } },
	{ "ui_up", { key(Key::UP), button(JoyButton::DPAD_UP), axis(JoyAxis::LEFT_Y, -1.0f) } },
	{ "ui_down", { key(Key::DOWN), button(JoyButton::DPAD_DOWN), axis(JoyAxis::LEFT_Y, 1.0f) } },
	{ "ui_page_up", { key(Key::PAGEUP) } },
	{ "ui_page_down", { key(Key::PAGEDOWN) } },
	{ "ui_home", { key(Key::HOME) } },
	{ "ui_end", { key(Key::END) } },
	{ "ui_accessibility_drag_and_drop", {} },
	{ "ui_cut", { key(CMD | chr('X')), key(SHIFT | Key::KEY_DELETE) } },
	{ "ui_copy", { key(CMD | chr('C')), key(CMD | Key::INSERT) } },
	{ "ui_focus_mode", { key(CTRL | chr('M')) } },
	{ "ui_paste", { key(CMD | chr('V')), key(SHIFT | Key::INSERT) } },
	{ "ui_undo", { key(CMD | chr('Z')) } },
	{ "ui_redo", { key(CMD | SHIFT | chr('Z')), key(CMD | chr('Y')) } },
	{ "ui_text_completion_query", { key(CTRL | Key::SPACE) } },
	{ "ui_text_completion_accept", { key(Key::TAB), key(Key::ENTER), key(Key::KP_ENTER) } },
	{ "ui_text_completion_replace", { key(SHIFT | Key::TAB), key(SHIFT | Key::ENTER), key(SHIFT | Key::KP_ENTER) } },
	{ "ui_text_newline", { key(Key::ENTER), key(Key::KP_ENTER) } },
	{ "ui_text_newline_blank", { key(CMD | Key::ENTER), key(CMD | Key::KP_ENTER) } },
	{ "ui_text_newline_above", { key(CMD | SHIFT | Key::ENTER), key(CMD | SHIFT | Key::KP_ENTER) } },
	{ "ui_text_indent", { key(Key::TAB) } },
	{ "ui_text_dedent", { key(SHIFT | Key::TAB) } },
	{ "ui_text_backspace", { key(Key::BACKSPACE), key(SHIFT | Key::BACKSPACE) } },
	{ "ui_text_backspace_word", { key(CMD | Key::BACKSPACE) } },
	{ "ui_text_backspace_word.macos", { key(ALT | Key::BACKSPACE) } },
	{ "ui_text_backspace_all_to_left", {} },
	{ "ui_text_backspace_all_to_left.macos", { key(CMD | Key::BACKSPACE) } },
	{ "ui_text_delete", { key(Key::KEY_DELETE) } },
	{ "ui_text_delete_word", { key(CMD | Key::KEY_DELETE) } },
	{ "ui_text_delete_word.macos", { key(ALT | Key::KEY_DELETE) } },
	{ "ui_text_delete_all_to_right", {} },
	{ "ui_text_delete_all_to_right.macos", { key(CMD | Key::KEY_DELETE) } },
	{ "ui_text_caret_left", { key(Key::LEFT) } },
	{ "ui_text_caret_word_left", { key(CMD | Key::LEFT) } },
	{ "ui_text_caret_word_left.macos", { key(ALT | Key::LEFT) } },
	{ "ui_text_caret_right", { key(Key::RIGHT) } },
	{ "ui_text_caret_word_right", { key(CMD | Key::RIGHT) } },
	{ "ui_text_caret_word_right.macos", { key(ALT | Key::RIGHT) } },
	{ "ui_text_caret_up", { key(Key::UP) } },
	{ "ui_text_caret_down", { key(Key::DOWN) } },
	{ "ui_text_caret_line_start", { key(Key::HOME) } },
	{ "ui_text_caret_line_start.macos", { key(CTRL | chr('A')), key(CMD | Key::LEFT), key(Key::HOME) } },
	{ "ui_text_caret_line_end", { key(Key::END) } },
	{ "ui_text_caret_line_end.macos", { key(CTRL | chr('E')), key(CMD | Key::RIGHT), key(Key::END) } },
	{ "ui_text_caret_page_up", { key(Key::PAGEUP) } },
	{ "ui_text_caret_page_down", { key(Key::PAGEDOWN) } },
	{ "ui_text_caret_document_start", { key(CMD | Key::HOME) } },
	{ "ui_text_caret_document_start.macos", { key(CMD | Key::UP), key(CMD | Key::HOME) } },
	{ "ui_text_caret_document_end", { key(CMD | Key::END) } },
	{ "ui_text_caret_document_end.macos", { key(CMD | Key::DOWN), key(CMD | Key::END) } },
	{ "ui_text_caret_add_below", { key(CMD | SHIFT | Key::DOWN) } },
	{ "ui_text_caret_add_below.macos", { key(CMD | SHIFT | chr('L')) } },
	{ "ui_text_caret_add_above", { key(CMD | SHIFT | Key::UP) } },
	{ "ui_text_caret_add_above.macos", { key(CMD | SHIFT | chr('O')) } },
	{ "ui_text_scroll_up", { key(CMD | Key::UP) } },
	{ "ui_text_scroll_up.macos", { key(CMD | ALT | Key::UP) } },
	{ "ui_text_scroll_down", { key(CMD | Key::DOWN) } },
	{ "ui_text_scroll_down.macos", { key(CMD | ALT | Key::DOWN) } },
	{ "ui_text_select_all", { key(CMD | chr('A')) } },
	{ "ui_text_select_word_under_caret", { key(ALT | chr('G')) } },
	{ "ui_text_select_word_under_caret.macos", { key(CTRL | META | chr('G')) } },
	{ "ui_text_add_selection_for_next_occurrence", { key(CMD | chr('D')) } },
	{ "ui_text_skip_selection_for_next_occurrence", { key(CMD | ALT | chr('D')) } },
	{ "ui_text_clear_carets_and_selection", { key(Key::ESCAPE) } },
	{ "ui_text_toggle_insert_mode", { key(Key::INSERT) } },
	{ "ui_menu", { key(Key::MENU) } },
	{ "ui_text_submit", { key(Key::ENTER), key(Key::KP_ENTER) } },
	{ "ui_unicode_start", { key(CTRL | SHIFT | chr('U')) } },
	{ "ui_graph_duplicate", { key(CMD | chr('D')) } },
	{ "ui_graph_delete", { key(Key::KEY_DELETE) } },
	{ "ui_graph_follow_left", { key(CMD | Key::LEFT) } },
	{ "ui_graph_follow_left.macos", { key(ALT | Key::LEFT) } },
	{ "ui_graph_follow_right", { key(CMD | Key::RIGHT) } },
	{ "ui_graph_follow_right.macos", { key(ALT | Key::RIGHT) } },
	{ "ui_filedialog_delete", { key(Key::KEY_DELETE) } },
	{ "ui_filedialog_up_one_level", { key(Key::BACKSPACE) } },
	{ "ui_filedialog_refresh", { key(KEY_F5) } },
	{ "ui_filedialog_show_hidden", { key(chr('H')) } },
	{ "ui_filedialog_find", { key(CMD | chr('F')) } },
	{ "ui_filedialog_focus_path", { key(CMD | chr('L')) } },
	{ "ui_filedialog_focus_path.macos", { key(CMD | chr('G')), key(CMD | chr('L')) } },
	{ "ui_swap_input_direction", { key(CMD | KEY_QUOTELEFT) } },
	{ "ui_colorpicker_delete_preset", { button(JoyButton::X), key(Key::KEY_DELETE) } },
};

Ref<InputEvent> make_builtin_event(const BuiltinEvent &p_event) {
	switch (p_event.kind) {
		case BuiltinEvent::KEY:
			return InputEventKey::create_reference(Key(p_event.code));
		case BuiltinEvent::BUTTON:
			return InputEventJoypadButton::create_reference(JoyButton(p_event.code), -1);
		case BuiltinEvent::AXIS:
			return InputEventJoypadMotion::create_reference(JoyAxis(p_event.code), p_event.value, -1);
		case BuiltinEvent::NONE:
			break;
	}
	return Ref<InputEvent>();
}

} // namespace

const HashMap<String, List<Ref<InputEvent>>> &InputMap::get_builtin_actions() {
	if (!builtin_action_cache.is_empty()) {
		return builtin_action_cache;
	}
	for (const BuiltinAction &row : builtin_actions) {
		List<Ref<InputEvent>> events;
		for (const BuiltinEvent &event : row.events) {
			if (event.kind != BuiltinEvent::NONE) {
				events.push_back(make_builtin_event(event));
			}
		}
		builtin_action_cache.insert(row.name, events);
	}
	return builtin_action_cache;
}

/* Bindings */

void InputMap::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_action"), &InputMap::has_action);
	ClassDB::bind_method(D_METHOD("get_actions"), &InputMap::get_actions);
	ClassDB::bind_method(D_METHOD("add_action"), &InputMap::add_action, DEFVAL(DEFAULT_DEADZONE));
	ClassDB::bind_method(D_METHOD("erase_action"), &InputMap::erase_action);
	ClassDB::bind_method(D_METHOD("get_action_description"), &InputMap::get_action_description);

	ClassDB::bind_method(D_METHOD("action_set_deadzone"), &InputMap::action_set_deadzone);
	ClassDB::bind_method(D_METHOD("action_get_deadzone"), &InputMap::action_get_deadzone);
	ClassDB::bind_method(D_METHOD("action_add_event"), &InputMap::action_add_event);
	ClassDB::bind_method(D_METHOD("action_has_event"), &InputMap::action_has_event);
	ClassDB::bind_method(D_METHOD("action_erase_event"), &InputMap::action_erase_event);
	ClassDB::bind_method(D_METHOD("action_erase_events"), &InputMap::action_erase_events);
	ClassDB::bind_method(D_METHOD("action_get_events"), &InputMap::_action_get_events);
	ClassDB::bind_method(D_METHOD("event_is_action"), &InputMap::event_is_action, DEFVAL(false));
	ClassDB::bind_method(D_METHOD("load_from_project_settings"), &InputMap::load_from_project_settings);

	ADD_SIGNAL(MethodInfo("project_settings_loaded"));
}

void InputMap::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("add_action"), &InputMap::_add_action_bind_compat, DEFVAL(DEFAULT_TOGGLE_DEADZONE));
}
