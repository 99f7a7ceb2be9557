#include "core/input/input_map.h"

#include "core/config/project_settings.h"
#include "core/input/input_event.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/dictionary.h"
#include "tests/core/input/input_event_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class InputMapTest : public ::testing::Test {
protected:
	InputMap *map = nullptr;

	void SetUp() override {
		register_input_event_classes();
		ClassDB::register_class<InputMap>();
		map = memnew(InputMap);
	}
	void TearDown() override {
		memdelete(map);
	}
};

Ref<InputEventKey> key_event(Key p_code, bool p_pressed, int p_device = 0) {
	Ref<InputEventKey> ev = InputEventKey::create_reference(p_code);
	ev->set_pressed(p_pressed);
	ev->set_device(p_device);
	return ev;
}

Ref<InputEventJoypadMotion> axis_event(JoyAxis p_axis, float p_value, int p_device) {
	return InputEventJoypadMotion::create_reference(p_axis, p_value, p_device);
}

Ref<InputEventJoypadButton> button_event(JoyButton p_button, bool p_pressed, int p_device) {
	Ref<InputEventJoypadButton> ev = InputEventJoypadButton::create_reference(p_button, p_device);
	ev->set_pressed(p_pressed);
	return ev;
}

Ref<InputEventAction> action_event(const char *p_action, bool p_pressed, float p_strength, int p_index) {
	Ref<InputEventAction> ev;
	ev.instantiate();
	ev->set_action(p_action);
	ev->set_pressed(p_pressed);
	ev->set_strength(p_strength);
	ev->set_event_index(p_index);
	return ev;
}

constexpr Key SHIFT_A = Key(uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::A));

// Counts emissions of a signal without arguments.
class SignalCounter : public Object {
	OVCLASS(SignalCounter, Object);

public:
	int count = 0;
	void on_signal() { count++; }
};

TEST_F(InputMapTest, ActionsKeepInsertionOrderAndTheirDeadzone) {
	map->add_action("b");
	map->add_action("a", 0.7f);
	map->add_action("c");
	EXPECT_TRUE(map->has_action("a"));
	EXPECT_FALSE(map->has_action("d"));
	EXPECT_FLOAT_EQ(map->action_get_deadzone("b"), 0.2f);
	EXPECT_FLOAT_EQ(map->action_get_deadzone("a"), 0.7f);
	// No range check.
	map->action_set_deadzone("c", -3.0f);
	EXPECT_EQ(map->action_get_deadzone("c"), -3.0f);

	map->action_add_event("a", key_event(Key::A, false));
	{
		ErrorCapture capture;
		map->add_action("a", 0.1f);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"input_map.has(p_action)\" is true.");
		EXPECT_EQ(capture.errors[0].message, "InputMap already has action \"a\".");
		EXPECT_EQ(capture.errors[0].function, "add_action");
		EXPECT_EQ(capture.errors[0].file, "core/input/input_map.cpp");
	}
	EXPECT_FLOAT_EQ(map->action_get_deadzone("a"), 0.7f);
	EXPECT_EQ(map->action_get_events("a")->size(), 1);

	const Array names = call_bound("InputMap", map, "get_actions");
	EXPECT_EQ(names.get_typed_builtin(), Variant::STRING_NAME);
	ASSERT_EQ(names.size(), 3);
	EXPECT_EQ(StringName(names[0]), StringName("b"));
	EXPECT_EQ(StringName(names[1]), StringName("a"));
	EXPECT_EQ(StringName(names[2]), StringName("c"));

	map->erase_action("a");
	EXPECT_FALSE(map->has_action("a"));
	EXPECT_EQ(map->action_get_events("a"), nullptr);
	map->add_action("a");
	const Array after = call_bound("InputMap", map, "get_actions");
	EXPECT_EQ(StringName(after[2]), StringName("a"));
	EXPECT_EQ(map->action_get_events("a")->size(), 0);

	// The bound form takes the default deadzone too.
	call_bound("InputMap", map, "add_action", { "d" });
	EXPECT_FLOAT_EQ(map->action_get_deadzone("d"), 0.2f);
}

TEST_F(InputMapTest, MissingActionsAreReportedWithASuggestion) {
	struct Case {
		const char *function;
		const char *condition;
		std::function<void()> call;
	};
	const Ref<InputEvent> ev = key_event(Key::A, true);
	const std::vector<Case> cases = {
		{ "erase_action", "Condition \"!input_map.has(p_action)\" is true.", [&] { map->erase_action("ui_acept"); } },
		{ "action_set_deadzone", "Condition \"!input_map.has(p_action)\" is true.", [&] { map->action_set_deadzone("ui_acept", 0.5f); } },
		{ "action_add_event", "Condition \"!input_map.has(p_action)\" is true.", [&] { map->action_add_event("ui_acept", ev); } },
		{ "action_erase_event", "Condition \"!input_map.has(p_action)\" is true.", [&] { map->action_erase_event("ui_acept", ev); } },
		{ "action_erase_events", "Condition \"!input_map.has(p_action)\" is true.", [&] { map->action_erase_events("ui_acept"); } },
		{ "get_action_description", "Condition \"!input_map.has(p_action)\" is true. Returning: String()", [&] { EXPECT_EQ(map->get_action_description("ui_acept"), String()); } },
		{ "action_get_deadzone", "Condition \"!input_map.has(p_action)\" is true. Returning: 0.0f", [&] { EXPECT_EQ(map->action_get_deadzone("ui_acept"), 0.0f); } },
		{ "action_has_event", "Condition \"!input_map.has(p_action)\" is true. Returning: false", [&] { EXPECT_FALSE(map->action_has_event("ui_acept", ev)); } },
		{ "event_get_action_status", "Condition \"!E\" is true. Returning: false", [&] { EXPECT_FALSE(ev->is_action_pressed("ui_acept")); } },
	};

	map->add_action("ui_accept");
	map->add_action("ui_cancel");
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.errors.size(), 1u) << c.function;
		EXPECT_EQ(capture.errors[0].function, c.function);
		EXPECT_EQ(capture.errors[0].error, c.condition) << c.function;
		EXPECT_EQ(capture.errors[0].message, "The InputMap action \"ui_acept\" doesn't exist. Did you mean \"ui_accept\"?") << c.function;
	}
	EXPECT_FALSE(map->has_action("ui_acept"));

	struct MessageCase {
		const char *asked;
		const char *message;
	};
	const MessageCase messages[] = {
		// Nothing similar enough.
		{ "zzz", "The InputMap action \"zzz\" doesn't exist." },
		// ui_accept and ui_cancel score alike: the earlier action wins.
		{ "ui_", "The InputMap action \"ui_\" doesn't exist. Did you mean \"ui_accept\"?" },
		{ "ui_cance", "The InputMap action \"ui_cance\" doesn't exist. Did you mean \"ui_cancel\"?" },
		{ "", "The InputMap action \"\" doesn't exist." },
	};
	for (const MessageCase &c : messages) {
		EXPECT_EQ(to_std(map->missing_action_message(c.asked)), c.message);
	}

	memdelete(map);
	map = memnew(InputMap);
	EXPECT_EQ(to_std(map->missing_action_message("ui_acept")), "The InputMap action \"ui_acept\" doesn't exist.");
}

// One action with four bindings: an axis for any device, A and Shift+A on
// device 0, and a joypad button on device 2.
TEST_F(InputMapTest, EventsMatchThroughTheFirstFittingBinding) {
	map->add_action("move", 0.5f);
	map->action_add_event("move", axis_event(JoyAxis::LEFT_X, 1.0f, -1));
	map->action_add_event("move", key_event(Key::A, false));
	map->action_add_event("move", button_event(JoyButton::A, false, 2));
	map->action_add_event("move", key_event(SHIFT_A, false));
	ASSERT_EQ(map->action_get_events("move")->size(), 4);

	struct Case {
		const char *what;
		Ref<InputEvent> event;
		bool exact;
		bool valid;
		bool pressed;
		float strength;
		float raw;
		int index;
	};
	const Case cases[] = {
		{ "axis past the deadzone", axis_event(JoyAxis::LEFT_X, 0.75f, 3), false, true, true, 0.5f, 0.75f, 0 },
		{ "axis within the deadzone", axis_event(JoyAxis::LEFT_X, 0.25f, 3), false, true, false, 0.0f, 0.25f, 0 },
		{ "axis the other way", axis_event(JoyAxis::LEFT_X, -0.75f, 3), false, true, false, 0.0f, 0.0f, 0 },
		{ "axis the other way, exact", axis_event(JoyAxis::LEFT_X, -0.75f, 3), true, false, false, 0.0f, 0.0f, -1 },
		{ "other axis", axis_event(JoyAxis::LEFT_Y, 1.0f, 0), false, false, false, 0.0f, 0.0f, -1 },
		{ "key press", key_event(Key::A, true), false, true, true, 1.0f, 1.0f, 1 },
		{ "key release", key_event(Key::A, false), false, true, false, 0.0f, 0.0f, 1 },
		{ "key with an extra modifier", key_event(SHIFT_A, true), false, true, true, 1.0f, 1.0f, 1 },
		{ "key with an extra modifier, exact", key_event(SHIFT_A, true), true, true, true, 1.0f, 1.0f, 3 },
		{ "key of another device", key_event(Key::A, true, 1), false, false, false, 0.0f, 0.0f, -1 },
		// The skipped key bindings still count in the index.
		{ "button of its device", button_event(JoyButton::A, true, 2), false, true, true, 1.0f, 1.0f, 2 },
		{ "button of another device", button_event(JoyButton::A, true, 3), false, false, false, 0.0f, 0.0f, -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		bool pressed = true;
		float strength = -7.0f;
		float raw = -7.0f;
		int index = -9;
		const bool valid = map->event_get_action_status(c.event, "move", c.exact, &pressed, &strength, &raw, &index);
		EXPECT_EQ(valid, c.valid);
		// A failed match writes nothing.
		EXPECT_EQ(pressed, c.valid ? c.pressed : true);
		EXPECT_EQ(strength, c.valid ? c.strength : -7.0f);
		EXPECT_EQ(raw, c.valid ? c.raw : -7.0f);
		EXPECT_EQ(index, c.valid ? c.index : -9);
		EXPECT_EQ(map->event_get_action_index(c.event, "move", c.exact), c.index);

		// The event's own queries go through the map.
		EXPECT_EQ(c.event->is_action("move", c.exact), c.valid);
		EXPECT_EQ(map->event_is_action(c.event, "move", c.exact), c.valid);
		EXPECT_EQ(c.event->is_action_pressed("move", false, c.exact), c.valid && c.pressed);
		EXPECT_EQ(c.event->is_action_released("move", c.exact), c.valid && !c.pressed);
		EXPECT_EQ(c.event->get_action_strength("move", c.exact), c.valid ? c.strength : 0.0f);
		EXPECT_EQ(c.event->get_action_raw_strength("move", c.exact), c.valid ? c.raw : 0.0f);
	}
}

TEST_F(InputMapTest, EchoesAndCanceledPresses) {
	map->add_action("fire");
	map->action_add_event("fire", key_event(Key::SPACE, false));
	Ref<InputEventMouseButton> bound;
	bound.instantiate();
	bound->set_button_index(MouseButton::LEFT);
	map->action_add_event("fire", bound);

	Ref<InputEventKey> echo = key_event(Key::SPACE, true);
	echo->set_echo(true);
	EXPECT_FALSE(echo->is_action_pressed("fire"));
	EXPECT_TRUE(echo->is_action_pressed("fire", true));

	// A canceled press is neither pressed nor released, but releases the action.
	Ref<InputEventMouseButton> canceled;
	canceled.instantiate();
	canceled->set_button_index(MouseButton::LEFT);
	canceled->set_pressed(true);
	canceled->set_canceled(true);
	EXPECT_FALSE(canceled->is_released());
	EXPECT_TRUE(canceled->is_action_released("fire"));
	EXPECT_FALSE(canceled->is_action_pressed("fire"));
	EXPECT_EQ(map->event_get_action_index(canceled, "fire"), 1);
}

// An action event answers from its own fields, whatever action it names.
TEST_F(InputMapTest, ActionEventsAnswerFromTheirOwnFields) {
	map->add_action("a");
	map->add_action("b");
	for (Key k : { Key::A, Key::Q, Key::Z }) {
		map->action_add_event("a", key_event(k, false));
	}

	struct Case {
		const char *name;
		bool pressed;
		float strength;
		int own_index;
		bool valid;
		float out_strength;
		int out_index;
	};
	const Case cases[] = {
		{ "a", true, 0.3f, -1, true, 0.3f, 3 },
		{ "b", true, 0.3f, -1, false, 0.3f, 3 },
		{ "b", false, 0.7f, 5, false, 0.0f, 5 },
		{ "a", false, 0.7f, 0, true, 0.0f, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const Ref<InputEventAction> ev = action_event(c.name, c.pressed, c.strength, c.own_index);
		bool pressed = !c.pressed;
		float strength = -7.0f;
		float raw = -7.0f;
		int index = -9;
		EXPECT_EQ(map->event_get_action_status(ev, "a", true, &pressed, &strength, &raw, &index), c.valid);
		EXPECT_EQ(pressed, c.pressed);
		EXPECT_EQ(strength, c.out_strength);
		EXPECT_EQ(raw, c.out_strength);
		EXPECT_EQ(index, c.out_index);
		EXPECT_EQ(map->event_get_action_index(ev, "a"), c.valid ? c.out_index : -1);
	}
	// No bound events: the index is the list size, 0.
	int index = -9;
	EXPECT_TRUE(map->event_get_action_status(action_event("b", true, 1.0f, -1), "b", false, nullptr, nullptr, nullptr, &index));
	EXPECT_EQ(index, 0);
}

TEST_F(InputMapTest, AddHasAndEraseUseExactMatching) {
	map->add_action("jump");
	Ref<InputEventKey> on_device_1 = key_event(Key::A, false, 1);
	Ref<InputEventKey> any_device = key_event(Key::A, false, -1);
	map->action_add_event("jump", on_device_1);
	map->action_add_event("jump", any_device);
	// Equal to a bound event: not added again.
	map->action_add_event("jump", key_event(Key::A, false, -1));
	map->action_add_event("jump", key_event(Key::A, true, 1));
	ASSERT_EQ(map->action_get_events("jump")->size(), 2);
	// Exact matching: the modifiers must agree.
	EXPECT_TRUE(map->action_has_event("jump", key_event(Key::A, true, 1)));
	EXPECT_FALSE(map->action_has_event("jump", key_event(SHIFT_A, true, 7)));
	map->action_add_event("jump", key_event(SHIFT_A, false, 0));
	EXPECT_EQ(map->action_get_events("jump")->size(), 3);

	// Only the first match goes.
	map->action_erase_event("jump", key_event(Key::A, false, 1));
	const Array left = call_bound("InputMap", map, "action_get_events", { StringName("jump") });
	EXPECT_EQ(left.get_typed_builtin(), Variant::OBJECT);
	EXPECT_EQ(left.get_typed_class_name(), StringName("InputEvent"));
	ASSERT_EQ(left.size(), 2);
	EXPECT_EQ(Object::cast_to<InputEvent>(left[0]), any_device.ptr());
	map->action_erase_event("jump", key_event(Key::Q, false));
	EXPECT_EQ(map->action_get_events("jump")->size(), 2);

	map->action_erase_events("jump");
	EXPECT_EQ(map->action_get_events("jump")->size(), 0);
	EXPECT_TRUE(map->has_action("jump"));
	EXPECT_EQ(Array(call_bound("InputMap", map, "action_get_events", { StringName("nothing") })).size(), 0);
}

TEST_F(InputMapTest, NullEventsAreRefusedFirst) {
	map->add_action("jump");
	const Ref<InputEvent> null_event;
	struct Case {
		const char *function;
		const char *message;
		std::function<void()> call;
	};
	const std::vector<Case> cases = {
		{ "action_add_event", "It's not a reference to a valid InputEvent object.", [&] { map->action_add_event("missing", null_event); } },
		{ "action_has_event", "", [&] { EXPECT_FALSE(map->action_has_event("missing", null_event)); } },
		{ "action_erase_event", "", [&] { map->action_erase_event("missing", null_event); } },
		{ "event_is_action", "", [&] { EXPECT_FALSE(map->event_is_action(null_event, "missing")); } },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.errors.size(), 1u) << c.function;
		EXPECT_EQ(capture.errors[0].function, c.function);
		EXPECT_EQ(capture.errors[0].error, "Required object \"rp_event\" is null.");
		EXPECT_EQ(capture.errors[0].message, c.message);
	}

	ErrorCapture capture;
	EXPECT_FALSE(map->event_get_action_status(null_event, "jump"));
	EXPECT_EQ(map->event_get_action_index(null_event, "jump"), -1);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].function, "_find_event");
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_event.is_null()\" is true. Returning: nullptr");
	EXPECT_EQ(map->action_get_events("jump")->size(), 0);
}

TEST_F(InputMapTest, DescriptionsNameTheBoundKeys) {
	map->add_action("pad");
	map->action_add_event("pad", button_event(JoyButton::A, false, -1));
	map->action_add_event("pad", axis_event(JoyAxis::LEFT_X, 1.0f, -1));
	EXPECT_EQ(to_std(map->get_action_description("pad")), "Action has no bound inputs");

	map->add_action("keys");
	map->action_add_event("keys", key_event(Key::A, false));
	map->action_add_event("keys", button_event(JoyButton::B, false, -1));
	map->action_add_event("keys", key_event(SHIFT_A, false));
	EXPECT_EQ(to_std(map->get_action_description("keys")), "A or Shift+A");

	// An action event's text is that of the first bound event.
	EXPECT_EQ(to_std(action_event("keys", true, 1.0f, -1)->as_text()), "A");
	EXPECT_EQ(to_std(action_event("pad", true, 1.0f, -1)->as_text()), "Joypad Button 0 (Bottom Action, Sony Cross, Xbox A, Nintendo B)");
	map->add_action("empty");
	EXPECT_EQ(action_event("empty", true, 1.0f, -1)->as_text(), String());
	EXPECT_EQ(action_event("missing", true, 1.0f, -1)->as_text(), String());
}

TEST_F(InputMapTest, SecondInstanceStaysOutOfTheWay) {
	ErrorCapture capture;
	InputMap *second = memnew(InputMap);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"singleton\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Singleton in InputMap already exists.");
	EXPECT_EQ(InputMap::get_singleton(), map);
	second->add_action("only_here");
	EXPECT_FALSE(map->has_action("only_here"));
	memdelete(second);
	EXPECT_EQ(InputMap::get_singleton(), map);
}

/* Built-in actions */

// The bindings of a built-in action in the notation of its table.
std::string describe(const List<Ref<InputEvent>> &p_events) {
	struct Name {
		uint32_t code;
		const char *name;
	};
	static const Name key_names[] = {
		{ 0x20, "SPACE" },
		{ 0x60, "QUOTELEFT" },
		{ 0x400001, "ESCAPE" },
		{ 0x400002, "TAB" },
		{ 0x400004, "BACKSPACE" },
		{ 0x400005, "ENTER" },
		{ 0x400006, "KP_ENTER" },
		{ 0x400007, "INSERT" },
		{ 0x400008, "DELETE" },
		{ 0x40000D, "HOME" },
		{ 0x40000E, "END" },
		{ 0x40000F, "LEFT" },
		{ 0x400010, "UP" },
		{ 0x400011, "RIGHT" },
		{ 0x400012, "DOWN" },
		{ 0x400013, "PAGEUP" },
		{ 0x400014, "PAGEDOWN" },
		{ 0x400020, "F5" },
		{ 0x400042, "MENU" },
	};
	static const char *const button_names[] = { "A", "B", "X", "Y", "BACK", "GUIDE", "START", "LEFT_STICK", "RIGHT_STICK", "LEFT_SHOULDER", "RIGHT_SHOULDER", "DPAD_UP", "DPAD_DOWN", "DPAD_LEFT", "DPAD_RIGHT" };
	static const char *const axis_names[] = { "LEFT_X", "LEFT_Y" };

	std::vector<std::string> parts;
	for (const Ref<InputEvent> &ev : p_events) {
		const Ref<InputEventKey> k = ev;
		const Ref<InputEventJoypadButton> jb = ev;
		const Ref<InputEventJoypadMotion> jm = ev;
		std::string part;
		if (k.is_valid()) {
			if (k->is_command_or_control_autoremap()) {
				part += "CmdOrCtrl+";
			} else if (k->is_ctrl_pressed()) {
				part += "Ctrl+";
			}
			if (k->is_shift_pressed()) {
				part += "Shift+";
			}
			if (k->is_alt_pressed()) {
				part += "Alt+";
			}
			if (k->is_meta_pressed() && !k->is_command_or_control_autoremap()) {
				part += "Meta+";
			}
			const uint32_t code = uint32_t(k->get_keycode());
			std::string name = code >= 'A' && code <= 'Z' ? std::string(1, char(code)) : "?";
			for (const Name &n : key_names) {
				if (n.code == code) {
					name = n.name;
				}
			}
			part += name;
		} else if (jb.is_valid()) {
			part = std::string("button ") + button_names[int(jb->get_button_index())];
		} else if (jm.is_valid()) {
			part = std::string("axis ") + axis_names[int(jm->get_axis())] + (jm->get_axis_value() < 0 ? " -" : " +") + std::to_string(int(Math::abs(jm->get_axis_value()))) + ".0";
		} else {
			part = "?";
		}
		parts.push_back(part);
	}
	if (parts.empty()) {
		return "(none)";
	}
	std::string out = parts[0];
	for (size_t i = 1; i < parts.size(); i++) {
		out += "; " + parts[i];
	}
	return out;
}

struct BuiltinRow {
	const char *name;
	const char *events;
};

const BuiltinRow expected_builtins[] = {
	{ "ui_accept", "ENTER; KP_ENTER; SPACE" },
	{ "ui_select", "button Y; SPACE" },
	{ "ui_cancel", "ESCAPE" },
	{ "ui_close_dialog", "ESCAPE" },
	{ "ui_close_dialog.macos", "Meta+W; ESCAPE" },
	{ "ui_focus_next", "TAB" },
	{ "ui_focus_prev", "Shift+TAB" },
	{ "ui_left", "LEFT; button DPAD_LEFT; axis LEFT_X -1.0" },
	{ "ui_right", "RIGHT; button DPAD_RIGHT; axis LEFT_X +1.0" },
	{ "ui_up", "UP; button DPAD_UP; axis LEFT_Y -1.0" },
	{ "ui_down", "DOWN; button DPAD_DOWN; axis LEFT_Y +1.0" },
	{ "ui_page_up", "PAGEUP" },
	{ "ui_page_down", "PAGEDOWN" },
	{ "ui_home", "HOME" },
	{ "ui_end", "END" },
	{ "ui_accessibility_drag_and_drop", "(none)" },
	{ "ui_cut", "CmdOrCtrl+X; Shift+DELETE" },
	{ "ui_copy", "CmdOrCtrl+C; CmdOrCtrl+INSERT" },
	{ "ui_focus_mode", "Ctrl+M" },
	{ "ui_paste", "CmdOrCtrl+V; Shift+INSERT" },
	{ "ui_undo", "CmdOrCtrl+Z" },
	{ "ui_redo", "CmdOrCtrl+Shift+Z; CmdOrCtrl+Y" },
	{ "ui_text_completion_query", "Ctrl+SPACE" },
	{ "ui_text_completion_accept", "TAB; ENTER; KP_ENTER" },
	{ "ui_text_completion_replace", "Shift+TAB; Shift+ENTER; Shift+KP_ENTER" },
	{ "ui_text_newline", "ENTER; KP_ENTER" },
	{ "ui_text_newline_blank", "CmdOrCtrl+ENTER; CmdOrCtrl+KP_ENTER" },
	{ "ui_text_newline_above", "CmdOrCtrl+Shift+ENTER; CmdOrCtrl+Shift+KP_ENTER" },
	{ "ui_text_indent", "TAB" },
	{ "ui_text_dedent", "Shift+TAB" },
	{ "ui_text_backspace", "BACKSPACE; Shift+BACKSPACE" },
	{ "ui_text_backspace_word", "CmdOrCtrl+BACKSPACE" },
	{ "ui_text_backspace_word.macos", "Alt+BACKSPACE" },
	{ "ui_text_backspace_all_to_left", "(none)" },
	{ "ui_text_backspace_all_to_left.macos", "CmdOrCtrl+BACKSPACE" },
	{ "ui_text_delete", "DELETE" },
	{ "ui_text_delete_word", "CmdOrCtrl+DELETE" },
	{ "ui_text_delete_word.macos", "Alt+DELETE" },
	{ "ui_text_delete_all_to_right", "(none)" },
	{ "ui_text_delete_all_to_right.macos", "CmdOrCtrl+DELETE" },
	{ "ui_text_caret_left", "LEFT" },
	{ "ui_text_caret_word_left", "CmdOrCtrl+LEFT" },
	{ "ui_text_caret_word_left.macos", "Alt+LEFT" },
	{ "ui_text_caret_right", "RIGHT" },
	{ "ui_text_caret_word_right", "CmdOrCtrl+RIGHT" },
	{ "ui_text_caret_word_right.macos", "Alt+RIGHT" },
	{ "ui_text_caret_up", "UP" },
	{ "ui_text_caret_down", "DOWN" },
	{ "ui_text_caret_line_start", "HOME" },
	{ "ui_text_caret_line_start.macos", "Ctrl+A; CmdOrCtrl+LEFT; HOME" },
	{ "ui_text_caret_line_end", "END" },
	{ "ui_text_caret_line_end.macos", "Ctrl+E; CmdOrCtrl+RIGHT; END" },
	{ "ui_text_caret_page_up", "PAGEUP" },
	{ "ui_text_caret_page_down", "PAGEDOWN" },
	{ "ui_text_caret_document_start", "CmdOrCtrl+HOME" },
	{ "ui_text_caret_document_start.macos", "CmdOrCtrl+UP; CmdOrCtrl+HOME" },
	{ "ui_text_caret_document_end", "CmdOrCtrl+END" },
	{ "ui_text_caret_document_end.macos", "CmdOrCtrl+DOWN; CmdOrCtrl+END" },
	{ "ui_text_caret_add_below", "CmdOrCtrl+Shift+DOWN" },
	{ "ui_text_caret_add_below.macos", "CmdOrCtrl+Shift+L" },
	{ "ui_text_caret_add_above", "CmdOrCtrl+Shift+UP" },
	{ "ui_text_caret_add_above.macos", "CmdOrCtrl+Shift+O" },
	{ "ui_text_scroll_up", "CmdOrCtrl+UP" },
	{ "ui_text_scroll_up.macos", "CmdOrCtrl+Alt+UP" },
	{ "ui_text_scroll_down", "CmdOrCtrl+DOWN" },
	{ "ui_text_scroll_down.macos", "CmdOrCtrl+Alt+DOWN" },
	{ "ui_text_select_all", "CmdOrCtrl+A" },
	{ "ui_text_select_word_under_caret", "Alt+G" },
	{ "ui_text_select_word_under_caret.macos", "Ctrl+Meta+G" },
	{ "ui_text_add_selection_for_next_occurrence", "CmdOrCtrl+D" },
	{ "ui_text_skip_selection_for_next_occurrence", "CmdOrCtrl+Alt+D" },
	{ "ui_text_clear_carets_and_selection", "ESCAPE" },
	{ "ui_text_toggle_insert_mode", "INSERT" },
	{ "ui_menu", "MENU" },
	{ "ui_text_submit", "ENTER; KP_ENTER" },
	{ "ui_unicode_start", "Ctrl+Shift+U" },
	{ "ui_graph_duplicate", "CmdOrCtrl+D" },
	{ "ui_graph_delete", "DELETE" },
	{ "ui_graph_follow_left", "CmdOrCtrl+LEFT" },
	{ "ui_graph_follow_left.macos", "Alt+LEFT" },
	{ "ui_graph_follow_right", "CmdOrCtrl+RIGHT" },
	{ "ui_graph_follow_right.macos", "Alt+RIGHT" },
	{ "ui_filedialog_delete", "DELETE" },
	{ "ui_filedialog_up_one_level", "BACKSPACE" },
	{ "ui_filedialog_refresh", "F5" },
	{ "ui_filedialog_show_hidden", "H" },
	{ "ui_filedialog_find", "CmdOrCtrl+F" },
	{ "ui_filedialog_focus_path", "CmdOrCtrl+L" },
	{ "ui_filedialog_focus_path.macos", "CmdOrCtrl+G; CmdOrCtrl+L" },
	{ "ui_swap_input_direction", "CmdOrCtrl+QUOTELEFT" },
	{ "ui_colorpicker_delete_preset", "button X; DELETE" },
};

TEST_F(InputMapTest, BuiltinActionRows) {
	const HashMap<String, List<Ref<InputEvent>>> &builtins = map->get_builtin_actions();
	ASSERT_EQ(builtins.size(), std::size(expected_builtins));
	int row = 0;
	int keys = 0;
	int buttons = 0;
	int axes = 0;
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : builtins) {
		SCOPED_TRACE(to_std(E.key));
		EXPECT_EQ(to_std(E.key), expected_builtins[row].name);
		EXPECT_EQ(describe(E.value), expected_builtins[row].events);
		row++;
		for (const Ref<InputEvent> &ev : E.value) {
			const Ref<InputEventKey> k = ev;
			if (k.is_valid()) {
				keys++;
				EXPECT_EQ(k->get_physical_keycode(), Key::NONE);
				EXPECT_EQ(k->get_device(), 0);
				EXPECT_FALSE(k->is_pressed());
			} else {
				Ref<InputEventJoypadButton>(ev).is_valid() ? buttons++ : axes++;
				EXPECT_EQ(ev->get_device(), -1);
			}
		}
	}
	EXPECT_EQ(keys, 111);
	EXPECT_EQ(buttons, 6);
	EXPECT_EQ(axes, 4);

	// A character key also types its character.
	const Ref<InputEventKey> space = builtins["ui_accept"].back()->get();
	EXPECT_EQ(space->get_unicode(), U' ');
	const Ref<InputEventJoypadMotion> left = builtins["ui_left"].back()->get();
	EXPECT_TRUE(left->is_pressed());

	// Built once: the same event objects come back.
	const InputEvent *first = builtins["ui_accept"].front()->get().ptr();
	EXPECT_EQ(&map->get_builtin_actions(), &builtins);
	EXPECT_EQ(map->get_builtin_actions()["ui_accept"].front()->get().ptr(), first);
	EXPECT_EQ(map->get_builtin_actions().size(), builtins.size());
}

/* Loading from the project settings */

// Reports the "macos" feature when asked to.
class PlatformOS : public OS {
public:
	bool macos = false;
	bool _check_internal_feature_support(const String &p_feature) override { return macos && p_feature == "macos"; }
};

class InputMapSettingsTest : public ::testing::Test {
protected:
	PlatformOS *os = nullptr;
	ProjectSettings *settings = nullptr;
	InputMap *map = nullptr;
	SignalCounter *loaded = nullptr;

	void SetUp() override {
		ASSERT_EQ(OS::get_singleton(), nullptr);
		ASSERT_EQ(ProjectSettings::get_singleton(), nullptr);
		register_input_event_classes();
		ClassDB::register_class<InputMap>();
		os = memnew(PlatformOS);
		// The store comes first, so that it defines no built-in actions itself.
		settings = memnew(ProjectSettings);
		map = memnew(InputMap);
		loaded = memnew(SignalCounter);
		map->connect("project_settings_loaded", callable_mp(loaded, &SignalCounter::on_signal));
	}
	void TearDown() override {
		memdelete(map);
		memdelete(loaded);
		memdelete(settings);
		memdelete(os);
	}

	// Defines the built-in actions as settings, as the store's construction does.
	void define_builtins() {
		for (const KeyValue<String, List<Ref<InputEvent>>> &E : map->get_builtin_actions()) {
			Array events;
			for (const Ref<InputEvent> &ev : E.value) {
				events.push_back(Variant(ev.ptr()));
			}
			Dictionary action;
			action["deadzone"] = 0.5;
			action["events"] = events;
			_GLOBAL_DEF("input/" + E.key, action);
		}
	}

	std::vector<std::string> actions() const {
		std::vector<std::string> names;
		for (const KeyValue<StringName, InputMap::ActionEntry> &E : map->get_input_map()) {
			names.push_back(to_std(E.key));
		}
		return names;
	}
};

TEST_F(InputMapSettingsTest, ActionsComeFromTheInputSettings) {
	Array jump_events;
	jump_events.push_back(Variant(key_event(Key::SPACE, false).ptr()));
	jump_events.push_back(Variant(key_event(Key::SPACE, false).ptr()));
	jump_events.push_back(5);
	jump_events.push_back(Variant());
	jump_events.push_back(Variant(button_event(JoyButton::A, false, -1).ptr()));
	Dictionary jump;
	jump["events"] = jump_events;
	settings->set_setting("input/jump", jump);

	Array slow_events;
	slow_events.push_back(Variant(axis_event(JoyAxis::LEFT_Y, 1.0f, -1).ptr()));
	Dictionary slow;
	slow["deadzone"] = 0.75;
	slow["events"] = slow_events;
	settings->set_setting("input/slow", slow);
	settings->set_setting("input/odd", 42);
	settings->set_setting("input/menu/open", Dictionary());
	settings->set_setting("application/not_input", jump);

	map->add_action("from_script");
	map->load_from_project_settings();
	EXPECT_EQ(loaded->count, 1);
	EXPECT_EQ(actions(), (std::vector<std::string>{ "jump", "slow", "odd", "menu/open" }));
	EXPECT_FLOAT_EQ(map->action_get_deadzone("jump"), 0.2f);
	EXPECT_FLOAT_EQ(map->action_get_deadzone("slow"), 0.75f);
	EXPECT_FLOAT_EQ(map->action_get_deadzone("odd"), 0.2f);
	// The exact duplicate and the values that are no events are dropped.
	ASSERT_EQ(map->action_get_events("jump")->size(), 2);
	EXPECT_EQ(map->action_get_events("odd")->size(), 0);
	EXPECT_EQ(map->action_get_events("menu/open")->size(), 0);
	EXPECT_TRUE(key_event(Key::SPACE, true)->is_action_pressed("jump"));

	// Loading again discards what scripts added in between.
	map->add_action("from_script");
	map->load_from_project_settings();
	EXPECT_FALSE(map->has_action("from_script"));
	EXPECT_EQ(loaded->count, 2);
	EXPECT_EQ(actions().size(), 4u);
}

TEST_F(InputMapSettingsTest, BuiltinActionsLoadWithTheirPlatformVariants) {
	map->load_from_project_settings();
	EXPECT_EQ(loaded->count, 1);
	EXPECT_TRUE(actions().empty());

	define_builtins();
	Dictionary own;
	own["events"] = Array();
	settings->set_setting("input/own", own);

	struct Case {
		bool macos;
		const char *close_dialog;
		const char *line_start;
		const char *backspace_all;
	};
	const Case cases[] = {
		{ false, "ESCAPE", "HOME", "(none)" },
		{ true, "Meta+W; ESCAPE", "Ctrl+A; CmdOrCtrl+LEFT; HOME", "CmdOrCtrl+BACKSPACE" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.macos);
		os->macos = c.macos;
		map->load_from_project_settings();
		EXPECT_EQ(actions().size(), std::size(expected_builtins) + 1);
		EXPECT_EQ(describe(*map->action_get_events("ui_close_dialog")), c.close_dialog);
		EXPECT_EQ(describe(*map->action_get_events("ui_text_caret_line_start")), c.line_start);
		EXPECT_EQ(describe(*map->action_get_events("ui_text_backspace_all_to_left")), c.backspace_all);
		// The variant is an action of its own too.
		EXPECT_EQ(describe(*map->action_get_events("ui_close_dialog.macos")), "Meta+W; ESCAPE");
		EXPECT_FLOAT_EQ(map->action_get_deadzone("ui_accept"), 0.5f);
		EXPECT_FLOAT_EQ(map->action_get_deadzone("own"), 0.2f);
	}
	EXPECT_EQ(loaded->count, 3);

	// Built-in bindings at work: the Enter key accepts, the stick moves left.
	EXPECT_TRUE(key_event(Key::ENTER, true)->is_action_pressed("ui_accept"));
	Ref<InputEventJoypadMotion> stick = axis_event(JoyAxis::LEFT_X, -0.75f, 1);
	EXPECT_FLOAT_EQ(stick->get_action_strength("ui_left"), 0.5f);
	EXPECT_EQ(stick->get_action_strength("ui_right"), 0.0f);
}

} // namespace
