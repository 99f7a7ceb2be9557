#include "core/input/input_event.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "tests/core/input/input_event_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

// The smallest concrete event with modifiers.
class ModifiersEvent : public InputEventWithModifiers {
	OVCLASS(ModifiersEvent, InputEventWithModifiers);

public:
	virtual InputEventKind get_event_kind() const override { return InputEventKind::KEY; }
};

class InputEventTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<Resource>();
		ClassDB::register_abstract_class<InputEvent>();
		ClassDB::register_abstract_class<InputEventFromWindow>();
		ClassDB::register_abstract_class<InputEventWithModifiers>();
		ClassDB::register_class<InputEventAction>();
		ClassDB::register_class<InputEventMIDI>();
		ClassDB::register_class<ModifiersEvent>();
	}

	static uint32_t usage_of(const Object *p_object, const char *p_name) {
		List<PropertyInfo> list;
		p_object->get_property_list(&list);
		for (const PropertyInfo &pi : list) {
			if (pi.name == p_name) {
				return pi.usage;
			}
		}
		return UINT32_MAX;
	}
};

TEST_F(InputEventTest, PressedCanceledAndDevice) {
	Ref<InputEventAction> ev;
	ev.instantiate();
	EXPECT_EQ(ev->get_device(), 0);
	EXPECT_FALSE(ev->is_pressed());
	EXPECT_TRUE(ev->is_released());
	EXPECT_FALSE(ev->is_canceled());
	ev->set_pressed(true);
	EXPECT_TRUE(ev->is_pressed());
	EXPECT_FALSE(ev->is_released());
	ev->set_device(InputEvent::DEVICE_ID_EMULATION);
	EXPECT_EQ(ev->get_device(), -1);

	// Positionless events transform into themselves.
	EXPECT_EQ(ev->xformed_by(Transform2D(), Vector2(3, 4)).ptr(), ev.ptr());
	Ref<InputEventMIDI> midi;
	midi.instantiate();
	EXPECT_EQ(midi->xformed_by(Transform2D()).ptr(), midi.ptr());
	EXPECT_FALSE(midi->is_match(Ref<InputEvent>()));
	EXPECT_FALSE(midi->is_action_type());
	EXPECT_FALSE(midi->accumulate(ev));
}

TEST_F(InputEventTest, ModifiersMaskAndText) {
	Ref<ModifiersEvent> ev;
	ev.instantiate();
	EXPECT_EQ(ev->InputEventWithModifiers::as_text(), String());
	EXPECT_EQ((int64_t)ev->get_modifiers_mask(), 0);

	ev->set_ctrl_pressed(true);
	ev->set_alt_pressed(true);
	ev->set_shift_pressed(true);
	ev->set_meta_pressed(true);
	EXPECT_EQ(ev->InputEventWithModifiers::as_text(), String("Ctrl+Option+Shift+Command"));
	EXPECT_EQ((int64_t)ev->get_modifiers_mask(), 0x10000000 | 0x2000000 | 0x4000000 | 0x8000000);

	ev->set_ctrl_pressed(false);
	ev->set_meta_pressed(false);
	EXPECT_EQ(ev->InputEventWithModifiers::as_text(), String("Option+Shift"));
}

TEST_F(InputEventTest, CommandOrControlAutoremap) {
	Ref<ModifiersEvent> ev;
	ev.instantiate();
	ChangeCounter *counter = memnew(ChangeCounter);
	ev->connect("changed", callable_mp(counter, &ChangeCounter::on_changed));

	ev->set_ctrl_pressed(true);
	EXPECT_EQ(counter->count, 1);
	ev->set_command_or_control_autoremap(true);
	EXPECT_EQ(counter->count, 2);
	EXPECT_TRUE(ev->is_meta_pressed());
	EXPECT_FALSE(ev->is_ctrl_pressed());
	EXPECT_TRUE(ev->is_command_or_control_pressed());
	EXPECT_EQ((int64_t)ev->get_modifiers_mask(), 0x8000000);
	ev->set_shift_pressed(true);
	EXPECT_EQ((int64_t)ev->get_modifiers_mask(), 0xA000000);
	EXPECT_EQ(counter->count, 3);

	// A repeat changes nothing and emits nothing.
	ev->set_command_or_control_autoremap(true);
	EXPECT_EQ(counter->count, 3);

	{
		ErrorCapture capture;
		ev->set_ctrl_pressed(true);
		ev->set_meta_pressed(false);
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"command_or_control_autoremap\" is true.");
		EXPECT_EQ(capture.errors[0].message, "Command or Control autoremapping is enabled, cannot set Control directly!");
		EXPECT_EQ(capture.errors[0].function, "set_ctrl_pressed");
		EXPECT_EQ(capture.errors[0].file, "core/input/input_event.cpp");
		EXPECT_EQ(capture.errors[1].message, "Command or Control autoremapping is enabled, cannot set Meta directly!");
	}
	EXPECT_FALSE(ev->is_ctrl_pressed());
	EXPECT_TRUE(ev->is_meta_pressed());
	EXPECT_EQ(counter->count, 3);

	// Copying into an autoremapped event keeps only Alt and Shift.
	Ref<ModifiersEvent> src;
	src.instantiate();
	src->set_alt_pressed(true);
	src->set_ctrl_pressed(true);
	{
		ErrorCapture capture;
		ev->copy_modifiers_from(*src.ptr());
		EXPECT_EQ(capture.errors.size(), 2u);
	}
	EXPECT_TRUE(ev->is_alt_pressed());
	EXPECT_FALSE(ev->is_shift_pressed());
	EXPECT_FALSE(ev->is_ctrl_pressed());

	// Off clears both, whatever they held.
	ev->set_command_or_control_autoremap(false);
	EXPECT_FALSE(ev->is_meta_pressed());
	EXPECT_FALSE(ev->is_ctrl_pressed());
	memdelete(counter);
}

TEST_F(InputEventTest, ModifierPropertyUsageFollowsAutoremap) {
	Ref<ModifiersEvent> ev;
	ev.instantiate();
	EXPECT_EQ(usage_of(ev.ptr(), "command_or_control_autoremap"), (uint32_t)PROPERTY_USAGE_EDITOR);
	EXPECT_EQ(usage_of(ev.ptr(), "ctrl_pressed"), (uint32_t)PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(usage_of(ev.ptr(), "meta_pressed"), (uint32_t)PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(usage_of(ev.ptr(), "device"), (uint32_t)PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(usage_of(ev.ptr(), "window_id"), (uint32_t)PROPERTY_USAGE_DEFAULT);

	ev->set("command_or_control_autoremap", true);
	EXPECT_EQ(usage_of(ev.ptr(), "command_or_control_autoremap"), (uint32_t)PROPERTY_USAGE_DEFAULT);
	EXPECT_EQ(usage_of(ev.ptr(), "ctrl_pressed"), 0u);
	EXPECT_EQ(usage_of(ev.ptr(), "meta_pressed"), 0u);
	EXPECT_EQ(ev->get("meta_pressed"), Variant(true));
}

TEST_F(InputEventTest, ActionEventFieldsAndMatching) {
	Ref<InputEventAction> bound;
	bound.instantiate();
	EXPECT_EQ(bound->get_action(), StringName());
	EXPECT_EQ(bound->get_strength(), 1.0f);
	EXPECT_EQ(bound->get_event_index(), -1);
	EXPECT_TRUE(bound->is_action_type());
	EXPECT_EQ(bound->get_event_kind(), InputEventKind::ACTION);

	struct StrengthCase {
		float in;
		float out;
	};
	for (const StrengthCase &c : { StrengthCase{ -0.5f, 0.0f }, StrengthCase{ 2.0f, 1.0f }, StrengthCase{ 0.25f, 0.25f } }) {
		bound->set_strength(c.in);
		EXPECT_EQ(bound->get_strength(), c.out) << c.in;
	}
	bound->set_strength(NAN);
	EXPECT_TRUE(std::isnan(bound->get_strength()));
	bound->set_event_index(100);
	EXPECT_EQ(bound->get_event_index(), 100);

	bound->set_action("jump");
	EXPECT_TRUE(bound->has_action_name("jump"));

	struct MatchCase {
		const char *action;
		bool pressed;
		bool match;
		float strength;
	};
	const MatchCase cases[] = {
		{ "jump", true, true, 1.0f },
		{ "jump", false, true, 0.0f },
		{ "run", true, false, -7.0f },
	};
	for (const MatchCase &c : cases) {
		Ref<InputEventAction> incoming;
		incoming.instantiate();
		incoming->set_action(c.action);
		incoming->set_pressed(c.pressed);
		incoming->set_strength(0.3f);
		bool pressed = !c.pressed;
		float strength = -7.0f;
		float raw = -7.0f;
		EXPECT_EQ(bound->match_for_action(incoming, true, 0.5f, &pressed, &strength, &raw), c.match) << c.action;
		EXPECT_EQ(pressed, c.match ? c.pressed : !c.pressed);
		EXPECT_EQ(strength, c.strength);
		EXPECT_EQ(raw, c.strength);
	}
	// Null outputs are fine; a null or other-class event is no match.
	Ref<InputEventAction> same;
	same.instantiate();
	same->set_action("jump");
	EXPECT_TRUE(bound->match_for_action(same, false, 0.0f, nullptr, nullptr, nullptr));
	EXPECT_FALSE(bound->match_for_action(Ref<InputEvent>(), false, 0.0f, nullptr, nullptr, nullptr));
	Ref<InputEventMIDI> midi;
	midi.instantiate();
	EXPECT_FALSE(bound->match_for_action(midi, false, 0.0f, nullptr, nullptr, nullptr));
	EXPECT_FALSE(bound->is_match(Ref<InputEvent>()));
}

TEST_F(InputEventTest, ActionEventDebugText) {
	Ref<InputEventAction> ev;
	ev.instantiate();
	ev->set_action("ui_accept");
	ev->set_pressed(true);
	EXPECT_EQ(ev->to_string(), String("InputEventAction: action=\"ui_accept\", pressed=true"));
	ev->set_pressed(false);
	EXPECT_EQ(ev->to_string(), String("InputEventAction: action=\"ui_accept\", pressed=false"));
}

TEST_F(InputEventTest, MIDIEventTexts) {
	Ref<InputEventMIDI> ev;
	ev.instantiate();
	EXPECT_EQ(ev->get_event_kind(), InputEventKind::MIDI);
	EXPECT_EQ(ev->to_string(), String("InputEventMIDI: channel=0, message=0, pitch=0, velocity=0, pressure=0, controller_number=0, controller_value=0, instrument=0"));
	EXPECT_EQ(ev->as_text(), String("MIDI Input on Channel=0 Message=0"));

	ev->set_channel(3);
	ev->set_pitch(60);
	ev->set_velocity(100);
	ev->set_pressure(5);
	ev->set_controller_number(7);
	ev->set_controller_value(8);
	ev->set_instrument(9);

	struct TextCase {
		MIDIMessage message;
		const char *text;
	};
	const TextCase cases[] = {
		{ MIDI_MESSAGE_NOTE_OFF, "Note Off: channel=3, pitch=60, velocity=100" },
		{ MIDI_MESSAGE_NOTE_ON, "Note On: channel=3, pitch=60, velocity=100" },
		{ MIDI_MESSAGE_CONTROL_CHANGE, "Control Change: channel=3, controller_number=7, controller_value=8" },
		{ MIDI_MESSAGE_CHANNEL_PRESSURE, "Channel Pressure: channel=3, pressure=5" },
		{ MIDI_MESSAGE_PITCH_BEND, "Pitch Bend: channel=3, pitch=60" },
		{ MIDI_MESSAGE_AFTERTOUCH, "channel=3, message=10, pitch=60, velocity=100, pressure=5, controller_number=7, controller_value=8, instrument=9" },
		{ MIDI_MESSAGE_PROGRAM_CHANGE, "channel=3, message=12, pitch=60, velocity=100, pressure=5, controller_number=7, controller_value=8, instrument=9" },
	};
	for (const TextCase &c : cases) {
		ev->set_message(c.message);
		EXPECT_EQ(ev->to_string(), String("InputEventMIDI: ") + c.text) << c.text;
	}
	ev->set_message(MIDI_MESSAGE_TIMING_CLOCK);
	EXPECT_EQ(ev->as_text(), String("MIDI Input on Channel=3 Message=248"));
}

TEST_F(InputEventTest, PropertiesThroughClassDB) {
	Object *obj = ClassDB::instantiate("InputEventMIDI");
	ASSERT_NE(obj, nullptr);
	Ref<InputEventMIDI> ev(Object::cast_to<InputEventMIDI>(obj));
	const char *props[] = { "channel", "message", "pitch", "velocity", "instrument", "pressure", "controller_number", "controller_value", "device" };
	int value = 11;
	for (const char *name : props) {
		bool valid = false;
		ev->set(name, value, &valid);
		EXPECT_TRUE(valid) << name;
		EXPECT_EQ(ev->get(name), Variant(value)) << name;
		value++;
	}
	EXPECT_EQ(ev->get_message(), (MIDIMessage)12);
	EXPECT_EQ(call_bound("InputEventMIDI", ev.ptr(), "get_controller_value"), Variant(18));

	EXPECT_TRUE(ClassDB::is_parent_class("InputEventWithModifiers", "InputEventFromWindow"));
	EXPECT_TRUE(ClassDB::is_parent_class("InputEventMIDI", "Resource"));
	EXPECT_FALSE(ClassDB::can_instantiate("InputEvent"));

	Ref<InputEventAction> act;
	act.instantiate();
	act->set("strength", 3.0);
	act->set("action", StringName("fire"));
	act->set("pressed", true);
	EXPECT_EQ(act->get("strength"), Variant(1.0));
	EXPECT_EQ(act->get_action(), StringName("fire"));
	EXPECT_EQ(act->get("pressed"), Variant(true));

	List<PropertyInfo> list;
	ClassDB::get_property_list("InputEventAction", &list, true);
	Vector<String> names;
	for (const PropertyInfo &pi : list) {
		names.push_back(pi.name);
		if (pi.name == "action") {
			EXPECT_EQ(pi.hint, PROPERTY_HINT_INPUT_NAME);
			EXPECT_EQ(pi.hint_string, String("show_builtin,loose_mode"));
		} else if (pi.name == "event_index") {
			EXPECT_EQ(pi.hint_string, String("-1,31,1"));
		}
	}
	EXPECT_EQ(String(",").join(names), String("action,pressed,strength,event_index"));
	EXPECT_EQ(ClassDB::get_integer_constant("InputEvent", "DEVICE_ID_EMULATION"), -1);
}

} // namespace

namespace {

class InputEventShortcutTest : public ::testing::Test {
protected:
	void SetUp() override { register_input_event_classes(); }
};

TEST_F(InputEventShortcutTest, StartsPressedAndNamesItsShortcut) {
	Ref<InputEventShortcut> ev;
	ev.instantiate();
	EXPECT_TRUE(ev->is_pressed());
	EXPECT_FALSE(ev->is_canceled());
	EXPECT_FALSE(ev->is_action_type());
	EXPECT_EQ(ev->get_event_kind(), InputEventKind::SHORTCUT);
	EXPECT_EQ(ev->xformed_by(Transform2D()).ptr(), ev.ptr());
	EXPECT_FALSE(ev->is_match(ev));

	{
		ErrorCapture capture;
		EXPECT_EQ(ev->as_text(), String("None"));
		EXPECT_EQ(ev->to_string(), String("None"));
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"shortcut.is_null()\" is true. Returning: \"None\"");
		EXPECT_EQ(capture.errors[0].function, "as_text");
		EXPECT_EQ(capture.errors[1].function, "_class_to_string");
	}

	Ref<Shortcut> sc;
	sc.instantiate();
	ev->set_shortcut(sc);
	EXPECT_EQ(ev->get_shortcut(), sc);
	EXPECT_EQ(to_std(ev->as_text()), "Input Event with Shortcut=None");
	EXPECT_EQ(to_std(ev->to_string()), "InputEventShortcut: shortcut=None");

	Array events;
	events.push_back(Variant());
	events.push_back(Variant(InputEventKey::create_reference(Key(0x10000000 | 65)).ptr()));
	sc->set_events(events);
	EXPECT_EQ(to_std(ev->as_text()), "Input Event with Shortcut=Ctrl+A");
	EXPECT_EQ(to_std(ev->to_string()), "InputEventShortcut: shortcut=Ctrl+A");
}

TEST_F(InputEventShortcutTest, SetShortcutAlwaysEmitsAndHoldsOneReference) {
	Ref<InputEventShortcut> ev;
	ev.instantiate();
	Ref<Shortcut> sc;
	sc.instantiate();
	ChangeCounter *counter = memnew(ChangeCounter);
	counter->watch(ev.ptr());
	ev->set_shortcut(sc);
	ev->set_shortcut(sc);
	EXPECT_EQ(counter->count, 2);
	EXPECT_EQ(sc->get_reference_count(), 2);
	ev->set_shortcut(Ref<Shortcut>());
	EXPECT_EQ(counter->count, 3);
	EXPECT_EQ(sc->get_reference_count(), 1);
	memdelete(counter);

	EXPECT_EQ(own_property_names("InputEventShortcut"), String("shortcut"));
	const PropertyInfo prop = find_property("InputEventShortcut", "shortcut");
	EXPECT_EQ(prop.hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(prop.hint_string, String("Shortcut"));
}

// A shortcut never takes a shortcut event through set_events; one slipped into
// the shared array that carries the same shortcut is not named, so the text
// does not recurse.
TEST_F(InputEventShortcutTest, ShortcutTextDoesNotRecurse) {
	Ref<Shortcut> sc;
	sc.instantiate();
	Ref<InputEventShortcut> ev;
	ev.instantiate();
	ev->set_shortcut(sc);

	Array with_event;
	with_event.push_back(Variant(ev.ptr()));
	{
		ErrorCapture capture;
		sc->set_events(with_event);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"ies.is_valid()\" is true.");
		EXPECT_EQ(capture.errors[0].message, "Cannot set a shortcut event to an instance of InputEventShortcut.");
	}
	EXPECT_TRUE(sc->get_events().is_empty());

	Array shared = sc->get_events();
	shared.push_back(Variant(ev.ptr()));
	EXPECT_EQ(to_std(ev->as_text()), "Input Event with Shortcut=None");
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_button_index(MouseButton::MIDDLE);
	shared.push_back(Variant(mb.ptr()));
	EXPECT_EQ(to_std(ev->as_text()), "Input Event with Shortcut=Middle Mouse Button");
	// Break the cycle so that both are freed.
	shared.clear();
}

} // namespace
