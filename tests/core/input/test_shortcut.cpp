#include "core/input/shortcut.h"

#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/object/class_db.h"
#include "tests/core/input/input_event_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

class ShortcutTest : public ::testing::Test {
protected:
	InputMap *map = nullptr;

	void SetUp() override {
		register_input_event_classes();
		map = memnew(InputMap);
	}
	void TearDown() override {
		memdelete(map);
	}
};

constexpr Key CTRL_A = Key(uint32_t(KeyModifierMask::CTRL) | uint32_t(Key::A));

Ref<InputEventKey> pressed_key(Key p_code) {
	Ref<InputEventKey> ev = InputEventKey::create_reference(p_code);
	ev->set_pressed(true);
	return ev;
}

Ref<InputEventShortcut> carrying(const Ref<Shortcut> &p_shortcut) {
	Ref<InputEventShortcut> ev;
	ev.instantiate();
	ev->set_shortcut(p_shortcut);
	return ev;
}

Array array_of(std::initializer_list<Variant> p_values) {
	Array out;
	for (const Variant &v : p_values) {
		out.push_back(v);
	}
	return out;
}

TEST_F(ShortcutTest, EmptyShortcutMatchesNothing) {
	Ref<Shortcut> sc;
	sc.instantiate();
	EXPECT_FALSE(sc->has_valid_event());
	EXPECT_EQ(to_std(sc->get_as_text()), "None");
	EXPECT_TRUE(sc->get_events().is_empty());
	EXPECT_FALSE(sc->matches_event(pressed_key(Key::A)));
	EXPECT_FALSE(sc->matches_event(Ref<InputEvent>()));

	// Values that are no input events count for nothing.
	sc->set_events(array_of({ Variant(), 5, "A" }));
	EXPECT_FALSE(sc->has_valid_event());
	EXPECT_EQ(to_std(sc->get_as_text()), "None");
}

TEST_F(ShortcutTest, StoredEventsDecideWithExactMatching) {
	Ref<Shortcut> sc;
	sc.instantiate();
	ChangeCounter *counter = memnew(ChangeCounter);
	counter->watch(sc.ptr());
	sc->set_events(array_of({ Variant(), Variant(InputEventKey::create_reference(Key::Q).ptr()), Variant(InputEventKey::create_reference(CTRL_A).ptr()) }));
	EXPECT_EQ(counter->count, 1);
	EXPECT_TRUE(sc->has_valid_event());
	EXPECT_EQ(to_std(sc->get_as_text()), "Q");

	struct Case {
		Key key;
		bool matches;
	};
	const Case cases[] = {
		{ Key::Q, true },
		{ CTRL_A, true },
		// Exact: an extra modifier is no match, nor a missing one.
		{ Key(uint32_t(CTRL_A) | uint32_t(KeyModifierMask::SHIFT)), false },
		{ Key::A, false },
		{ Key::Z, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(sc->matches_event(pressed_key(c.key)), c.matches) << uint32_t(c.key);
	}
	EXPECT_FALSE(sc->matches_event(Ref<InputEvent>()));

	// The array is shared: an appended event counts at once, unannounced.
	Array shared = sc->get_events();
	shared.push_back(Variant(InputEventKey::create_reference(Key::Z).ptr()));
	EXPECT_TRUE(sc->matches_event(pressed_key(Key::Z)));
	EXPECT_EQ(counter->count, 1);
	memdelete(counter);
}

TEST_F(ShortcutTest, ShortcutEventsAreRefusedBySetEvents) {
	Ref<Shortcut> sc;
	sc.instantiate();
	const Array before = array_of({ Variant(InputEventKey::create_reference(Key::A).ptr()) });
	sc->set_events(before);
	ChangeCounter *counter = memnew(ChangeCounter);
	counter->watch(sc.ptr());

	Ref<Shortcut> other;
	other.instantiate();
	const Ref<InputEventShortcut> ies = carrying(other);
	const Array refused[] = {
		array_of({ Variant(ies.ptr()) }),
		array_of({ Variant(InputEventKey::create_reference(Key::Q).ptr()), Variant(ies.ptr()) }),
	};
	for (const Array &events : refused) {
		for (bool through_property : { false, true }) {
			ErrorCapture capture;
			if (through_property) {
				sc->set("events", events);
			} else {
				sc->set_events(events);
			}
			ASSERT_EQ(capture.errors.size(), 1u);
			EXPECT_EQ(capture.errors[0].function, "set_events");
			EXPECT_EQ(capture.errors[0].file, "core/input/shortcut.cpp");
			EXPECT_EQ(capture.errors[0].error, "Condition \"ies.is_valid()\" is true.");
			EXPECT_EQ(capture.errors[0].message, "Cannot set a shortcut event to an instance of InputEventShortcut.");
			EXPECT_TRUE(sc->get_events().is_same_instance(before));
		}
	}
	EXPECT_EQ(counter->count, 0);
	memdelete(counter);

	const PropertyInfo prop = find_property("Shortcut", "events");
	EXPECT_EQ(prop.type, Variant::ARRAY);
	EXPECT_EQ(prop.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(to_std(prop.hint_string), "24/17:InputEvent");
	EXPECT_EQ(prop.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
}

TEST_F(ShortcutTest, ShortcutEventsMatchByIdentity) {
	Ref<Shortcut> sc;
	sc.instantiate();
	EXPECT_TRUE(sc->matches_event(carrying(sc)));

	// Same contents, another object: tested against the stored events, which
	// take no shortcut event.
	sc->set_events(array_of({ Variant(InputEventKey::create_reference(Key::A).ptr()) }));
	Ref<Shortcut> twin;
	twin.instantiate();
	twin->set_events(sc->get_events().duplicate());
	EXPECT_FALSE(sc->matches_event(carrying(twin)));
	EXPECT_TRUE(sc->matches_event(carrying(sc)));
}

// Shortcut events that reach the arrays through shared references: a text
// never names a shortcut whose text is being built, so cycles end.
TEST_F(ShortcutTest, TextOfShortcutsCarryingEachOther) {
	Ref<Shortcut> a;
	a.instantiate();
	Ref<Shortcut> b;
	b.instantiate();
	b->set_events(array_of({ Variant(InputEventKey::create_reference(CTRL_A).ptr()) }));
	Array a_events = a->get_events();
	a_events.push_back(Variant(carrying(b).ptr()));
	// A chain without a cycle is named in full.
	EXPECT_EQ(to_std(a->get_as_text()), "Input Event with Shortcut=Ctrl+A");

	Array b_events = b->get_events();
	b_events.push_front(Variant(carrying(a).ptr()));
	EXPECT_EQ(to_std(a->get_as_text()), "Input Event with Shortcut=Ctrl+A");
	EXPECT_EQ(to_std(b->get_as_text()), "Input Event with Shortcut=None");
	EXPECT_EQ(to_std(carrying(a)->to_string()), "InputEventShortcut: shortcut=Input Event with Shortcut=Ctrl+A");

	b_events.remove_at(1);
	EXPECT_EQ(to_std(a->get_as_text()), "Input Event with Shortcut=None");
	EXPECT_EQ(to_std(b->get_as_text()), "Input Event with Shortcut=None");
	// A shortcut carrying itself.
	a_events.push_front(Variant(carrying(a).ptr()));
	EXPECT_EQ(to_std(a->get_as_text()), "Input Event with Shortcut=None");
	EXPECT_TRUE(a->has_valid_event());

	// Break the cycles so that everything is freed.
	a_events.clear();
	b_events.clear();
}

TEST_F(ShortcutTest, ActionShortcutsFollowTheInputMap) {
	map->add_action("jump");
	map->action_add_event("jump", InputEventKey::create_reference(Key::SPACE));
	Ref<InputEventJoypadButton> pad = InputEventJoypadButton::create_reference(JoyButton::A, -1);
	map->action_add_event("jump", pad);

	const Ref<Shortcut> sc = Shortcut::create_for_action("jump");
	ASSERT_EQ(sc->get_events().size(), 1);
	const Ref<InputEventAction> stored = Object::cast_to<InputEventAction>(sc->get_events()[0]);
	ASSERT_TRUE(stored.is_valid());
	EXPECT_EQ(stored->get_action(), StringName("jump"));
	EXPECT_EQ(stored->get_strength(), 1.0f);
	EXPECT_EQ(stored->get_event_index(), -1);
	EXPECT_FALSE(stored->is_pressed());

	EXPECT_EQ(to_std(sc->get_as_text()), "Space");
	EXPECT_TRUE(sc->matches_event(pressed_key(Key::SPACE)));
	Ref<InputEventJoypadButton> press = InputEventJoypadButton::create_reference(JoyButton::A, 3);
	press->set_pressed(true);
	EXPECT_TRUE(sc->matches_event(press));
	EXPECT_FALSE(sc->matches_event(pressed_key(Key::ENTER)));
	// Exact matching: Shift+Space is not the bound Space.
	EXPECT_FALSE(sc->matches_event(pressed_key(Key(uint32_t(Key::SPACE) | uint32_t(KeyModifierMask::SHIFT)))));
	Ref<InputEventAction> act;
	act.instantiate();
	act->set_action("jump");
	EXPECT_TRUE(sc->matches_event(act));
}

TEST_F(ShortcutTest, BoundMethods) {
	ClassDB::register_class<Shortcut>();
	Ref<Shortcut> sc;
	sc.instantiate();
	call_bound("Shortcut", sc.ptr(), "set_events", { array_of({ Variant(InputEventKey::create_reference(CTRL_A).ptr()) }) });
	EXPECT_TRUE(bool(call_bound("Shortcut", sc.ptr(), "has_valid_event")));
	EXPECT_EQ(to_std(String(call_bound("Shortcut", sc.ptr(), "get_as_text"))), "Ctrl+A");
	EXPECT_TRUE(bool(call_bound("Shortcut", sc.ptr(), "matches_event", { Variant(pressed_key(CTRL_A).ptr()) })));
	EXPECT_FALSE(bool(call_bound("Shortcut", sc.ptr(), "matches_event", { Variant() })));
	EXPECT_EQ(Array(call_bound("Shortcut", sc.ptr(), "get_events")).size(), 1);
}

} // namespace
