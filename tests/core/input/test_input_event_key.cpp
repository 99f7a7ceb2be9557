#include "core/input/input_event.h"

#include "core/os/os.h"
#include "tests/core/input/input_event_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

constexpr uint32_t MASK_SHIFT = 0x2000000;
constexpr uint32_t MASK_ALT = 0x4000000;
constexpr uint32_t MASK_META = 0x8000000;
constexpr uint32_t MASK_CTRL = 0x10000000;
constexpr uint32_t MASK_CMD_OR_CTRL = 0x1000000;
constexpr uint32_t KEY_ESCAPE = 0x400001;

// A platform whose command modifier is Ctrl.
class CtrlCommandOS : public OS {
public:
	bool prefers_command_key() const override { return false; }
};

// Key events take the canceled flag only from their producer.
class CancelableKey : public InputEventKey {
public:
	void cancel() { canceled = true; }
};

class InputEventKeyTest : public ::testing::Test {
protected:
	void SetUp() override { register_input_event_classes(); }

	struct KeySpec {
		uint32_t keycode = 0;
		uint32_t physical = 0;
		uint32_t label = 0;
		KeyLocation location = KeyLocation::UNSPECIFIED;
		uint32_t mods = 0; // KeyModifierMask bits held
		bool pressed = false;
		bool canceled = false;
	};

	static Ref<InputEventKey> make(const KeySpec &p_spec) {
		CancelableKey *key = memnew(CancelableKey);
		if (p_spec.canceled) {
			key->cancel();
		}
		Ref<InputEventKey> k(key);
		k->set_keycode(Key(p_spec.keycode));
		k->set_physical_keycode(Key(p_spec.physical));
		k->set_key_label(Key(p_spec.label));
		k->set_location(p_spec.location);
		k->set_shift_pressed(p_spec.mods & MASK_SHIFT);
		k->set_alt_pressed(p_spec.mods & MASK_ALT);
		k->set_ctrl_pressed(p_spec.mods & MASK_CTRL);
		k->set_meta_pressed(p_spec.mods & MASK_META);
		k->set_pressed(p_spec.pressed);
		return k;
	}
};

TEST_F(InputEventKeyTest, NewEventDefaults) {
	Ref<InputEventKey> k;
	k.instantiate();
	EXPECT_EQ(k->get_keycode(), Key::NONE);
	EXPECT_EQ(k->get_physical_keycode(), Key::NONE);
	EXPECT_EQ(k->get_key_label(), Key::NONE);
	EXPECT_EQ(k->get_unicode(), 0u);
	EXPECT_EQ(k->get_location(), KeyLocation::UNSPECIFIED);
	EXPECT_FALSE(k->is_echo());
	EXPECT_EQ(k->get_device(), 0);
	EXPECT_EQ(k->get_window_id(), 0);
	EXPECT_FALSE(k->is_pressed());
	EXPECT_TRUE(k->is_released());
	EXPECT_FALSE(k->is_canceled());
	EXPECT_TRUE(k->is_action_type());
	EXPECT_EQ(k->get_event_kind(), InputEventKind::KEY);
	EXPECT_FALSE(k->accumulate(k));
	EXPECT_EQ(k->xformed_by(Transform2D(2, Vector2(5, 5))).ptr(), k.ptr());
}

// A bound key against incoming key events: key identity, the modifier rule
// for presses, exact matching, and what is written on a match.
TEST_F(InputEventKeyTest, ActionMatchingTable) {
	struct Case {
		const char *name;
		KeySpec bound;
		KeySpec incoming;
		bool exact;
		bool match;
		bool pressed;
	};
	const Case cases[] = {
		{ "extra modifiers on a press", { .keycode = 65, .mods = MASK_CTRL }, { .keycode = 65, .mods = MASK_CTRL | MASK_SHIFT, .pressed = true }, false, true, true },
		{ "extra modifiers, exact", { .keycode = 65, .mods = MASK_CTRL }, { .keycode = 65, .mods = MASK_CTRL | MASK_SHIFT, .pressed = true }, true, false, false },
		{ "missing modifier on a press", { .keycode = 65, .mods = MASK_CTRL }, { .keycode = 65, .pressed = true }, false, false, false },
		{ "release without the modifier", { .keycode = 65, .mods = MASK_CTRL }, { .keycode = 65 }, false, true, false },
		{ "release without the modifier, exact", { .keycode = 65, .mods = MASK_CTRL }, { .keycode = 65 }, true, false, false },
		{ "canceled press without the modifier", { .keycode = 65, .mods = MASK_CTRL }, { .keycode = 65, .pressed = true, .canceled = true }, false, true, false },
		{ "same modifiers, exact", { .keycode = 65, .mods = MASK_CTRL }, { .keycode = 65, .mods = MASK_CTRL, .pressed = true }, true, true, true },
		{ "other keycode", { .keycode = 65 }, { .keycode = 66, .pressed = true }, false, false, false },
		// The keycode decides when set: the physical code of the event is not looked at.
		{ "keycode over physical", { .keycode = 65, .physical = 90 }, { .keycode = 65, .physical = 81, .pressed = true }, false, true, true },
		{ "physical, left against right", { .physical = KEY_ESCAPE, .location = KeyLocation::LEFT }, { .physical = KEY_ESCAPE, .location = KeyLocation::RIGHT, .pressed = true }, false, false, false },
		{ "physical, left against left", { .physical = KEY_ESCAPE, .location = KeyLocation::LEFT }, { .physical = KEY_ESCAPE, .location = KeyLocation::LEFT, .pressed = true }, false, true, true },
		{ "physical, any side", { .physical = KEY_ESCAPE }, { .physical = KEY_ESCAPE, .location = KeyLocation::RIGHT, .pressed = true }, false, true, true },
		{ "label", { .label = 65 }, { .keycode = 90, .label = 65, .pressed = true }, false, true, true },
		{ "label mismatch", { .label = 65 }, { .keycode = 65, .label = 66, .pressed = true }, false, false, false },
		{ "nothing set matches nothing", {}, { .pressed = true }, false, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<InputEventKey> bound = make(c.bound);
		Ref<InputEventKey> incoming = make(c.incoming);
		bool pressed = !c.pressed;
		float strength = -1.0f;
		float raw = -1.0f;
		EXPECT_EQ(bound->match_for_action(incoming, c.exact, 0.5f, &pressed, &strength, &raw), c.match);
		if (c.match) {
			EXPECT_EQ(pressed, c.pressed);
			EXPECT_EQ(strength, c.pressed ? 1.0f : 0.0f);
			EXPECT_EQ(raw, c.pressed ? 1.0f : 0.0f);
		} else {
			// Nothing is written on a miss.
			EXPECT_EQ(pressed, !c.pressed);
			EXPECT_EQ(strength, -1.0f);
			EXPECT_EQ(raw, -1.0f);
		}
		// Null outputs are allowed.
		EXPECT_EQ(bound->match_for_action(incoming, c.exact, 0.5f, nullptr, nullptr, nullptr), c.match);
	}
}

TEST_F(InputEventKeyTest, OtherClassesAndNullNeverMatch) {
	Ref<InputEventKey> bound = make({ .keycode = 65 });
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	bool pressed = false;
	EXPECT_FALSE(bound->match_for_action(Ref<InputEvent>(), false, 0.5f, &pressed, nullptr, nullptr));
	EXPECT_FALSE(bound->match_for_action(mb, false, 0.5f, &pressed, nullptr, nullptr));
	EXPECT_FALSE(bound->is_match(Ref<InputEvent>()));
	EXPECT_FALSE(bound->is_match(mb));
}

TEST_F(InputEventKeyTest, IsMatchTable) {
	struct Case {
		const char *name;
		KeySpec a;
		KeySpec b;
		bool exact;
		bool match;
	};
	const Case cases[] = {
		{ "same key, modifiers ignored", { .keycode = 65, .mods = MASK_ALT }, { .keycode = 65, .pressed = true }, false, true },
		{ "same key, exact modifiers differ", { .keycode = 65, .mods = MASK_ALT }, { .keycode = 65 }, true, false },
		{ "same key and modifiers, exact", { .keycode = 65, .mods = MASK_ALT }, { .keycode = 65, .mods = MASK_ALT }, true, true },
		{ "location mismatch", { .physical = 65, .location = KeyLocation::LEFT }, { .physical = 65, .location = KeyLocation::RIGHT }, false, false },
		{ "unset key", {}, {}, false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(make(c.a)->is_match(make(c.b), c.exact), c.match);
	}
}

TEST_F(InputEventKeyTest, Texts) {
	struct Case {
		KeySpec spec;
		const char *as_text;
		const char *keycode_text;
		const char *physical_text;
		const char *label_text;
	};
	const Case cases[] = {
		{ {}, "(unset)", "(unset)", "(unset)", "(unset)" },
		{ { .keycode = 65 }, "A", "A", "(unset)", "(unset)" },
		{ { .keycode = 65, .mods = MASK_CTRL | MASK_ALT | MASK_SHIFT | MASK_META }, "Ctrl+Option+Shift+Command+A", "Ctrl+Option+Shift+Command+A", "Ctrl+Option+Shift+Command+(unset)", "Ctrl+Option+Shift+Command+(unset)" },
		{ { .physical = 65 }, "A - Physical", "(unset)", "A", "(unset)" },
		{ { .physical = KEY_ESCAPE }, "Escape", "(unset)", "Escape", "(unset)" },
		{ { .label = 0xE9 }, "\u00e9 - Unicode", "(unset)", "(unset)", "\u00e9" },
		{ { .keycode = 0x20, .physical = 65, .label = 66, .mods = MASK_SHIFT }, "Shift+Space", "Shift+Space", "Shift+A", "Shift+B" },
		// Modifier bits stored in the code field itself are named too.
		{ { .keycode = 65 | MASK_SHIFT }, "Shift+A", "Shift+A", "(unset)", "(unset)" },
	};
	for (const Case &c : cases) {
		Ref<InputEventKey> k = make(c.spec);
		SCOPED_TRACE(c.as_text);
		EXPECT_EQ(to_std(k->as_text()), c.as_text);
		EXPECT_EQ(to_std(k->as_text_keycode()), c.keycode_text);
		EXPECT_EQ(to_std(k->as_text_physical_keycode()), c.physical_text);
		EXPECT_EQ(to_std(k->as_text_key_label()), c.label_text);
	}

	Ref<InputEventKey> k;
	k.instantiate();
	EXPECT_EQ(k->as_text_location(), String());
	k->set_location(KeyLocation::LEFT);
	EXPECT_EQ(k->as_text_location(), String("left"));
	k->set_location(KeyLocation::RIGHT);
	EXPECT_EQ(k->as_text_location(), String("right"));
	k->set_location(KeyLocation(7));
	EXPECT_EQ(k->as_text_location(), String());
}

TEST_F(InputEventKeyTest, DebugText) {
	Ref<InputEventKey> k;
	k.instantiate();
	EXPECT_EQ(to_std(k->to_string()), "InputEventKey: keycode=(unset), mods=none, physical=false, location=unspecified, pressed=false, echo=false");

	k->set_unicode(0xE9);
	EXPECT_EQ(to_std(k->to_string()), "InputEventKey: keycode=U+e9 (\u00e9), mods=none, physical=false, location=unspecified, pressed=false, echo=false");

	k->set_physical_keycode(Key(KEY_ESCAPE));
	k->set_location(KeyLocation::RIGHT);
	EXPECT_EQ(to_std(k->to_string()), "InputEventKey: keycode=4194305 (Escape), mods=none, physical=true, location=right, pressed=false, echo=false");

	k->set_keycode(Key::A);
	k->set_ctrl_pressed(true);
	k->set_shift_pressed(true);
	k->set_pressed(true);
	k->set_echo(true);
	// The key label never shows here.
	k->set_key_label(Key::Z);
	EXPECT_EQ(to_std(k->to_string()), "InputEventKey: keycode=65 (A), mods=Ctrl+Shift, physical=false, location=right, pressed=true, echo=true");
}

TEST_F(InputEventKeyTest, CreateReference) {
	struct Case {
		uint32_t combined;
		bool physical;
		uint32_t code;
		uint32_t unicode;
		bool autoremap, shift, alt, ctrl, meta;
		uint32_t with_modifiers;
	};
	const Case cases[] = {
		{ MASK_CMD_OR_CTRL | 65, false, 65, 65, true, false, false, false, true, MASK_META | 65 },
		{ MASK_SHIFT | MASK_ALT | MASK_CTRL | MASK_META | 65, false, 65, 65, false, true, true, true, true, MASK_SHIFT | MASK_ALT | MASK_CTRL | MASK_META | 65 },
		{ KEY_ESCAPE, false, KEY_ESCAPE, 0, false, false, false, false, false, KEY_ESCAPE },
		{ 0xD800, false, 0xD800, 0, false, false, false, false, false, 0xD800 },
		{ 0xDFFF, false, 0xDFFF, 0, false, false, false, false, false, 0xDFFF },
		{ 0xE000, false, 0xE000, 0xE000, false, false, false, false, false, 0xE000 },
		{ 0x10FFFF, false, 0x10FFFF, 0x10FFFF, false, false, false, false, false, 0x10FFFF },
		{ 0x110000, false, 0x110000, 0, false, false, false, false, false, 0x110000 },
		{ MASK_SHIFT | 65, true, 65, 65, false, true, false, false, false, MASK_SHIFT | 65 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.combined);
		Ref<InputEventKey> k = InputEventKey::create_reference(Key(c.combined), c.physical);
		EXPECT_EQ((uint32_t)(c.physical ? k->get_physical_keycode() : k->get_keycode()), c.code);
		EXPECT_EQ((uint32_t)(c.physical ? k->get_keycode() : k->get_physical_keycode()), 0u);
		EXPECT_EQ((uint32_t)k->get_unicode(), c.unicode);
		EXPECT_EQ(k->is_command_or_control_autoremap(), c.autoremap);
		EXPECT_EQ(k->is_shift_pressed(), c.shift);
		EXPECT_EQ(k->is_alt_pressed(), c.alt);
		EXPECT_EQ(k->is_ctrl_pressed(), c.ctrl);
		EXPECT_EQ(k->is_meta_pressed(), c.meta);
		EXPECT_EQ((uint32_t)(c.physical ? k->get_physical_keycode_with_modifiers() : k->get_keycode_with_modifiers()), c.with_modifiers);
		EXPECT_FALSE(k->is_pressed());
	}

	// Command-or-Control wins over explicit Ctrl and Meta bits, with a warning.
	ErrorCapture capture;
	Ref<InputEventKey> k = InputEventKey::create_reference(Key(MASK_CMD_OR_CTRL | MASK_CTRL | 65));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.errors[0].function, "create_reference");
	EXPECT_EQ(capture.errors[0].file, "core/input/input_event_key.cpp");
	EXPECT_EQ(capture.shown()[0], "Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!");
	EXPECT_TRUE(k->is_command_or_control_autoremap());
	EXPECT_TRUE(k->is_meta_pressed());
	EXPECT_FALSE(k->is_ctrl_pressed());
}

// Where the platform's command modifier is Ctrl, the autoremap holds Ctrl.
TEST_F(InputEventKeyTest, CommandModifierFollowsThePlatform) {
	if (OS::get_singleton() != nullptr) {
		GTEST_SKIP() << "needs to install its own OS";
	}
	CtrlCommandOS *os = memnew(CtrlCommandOS);
	Ref<InputEventKey> k = InputEventKey::create_reference(Key(MASK_CMD_OR_CTRL | 65));
	EXPECT_TRUE(k->is_ctrl_pressed());
	EXPECT_FALSE(k->is_meta_pressed());
	EXPECT_TRUE(k->is_command_or_control_pressed());
	EXPECT_EQ((uint32_t)k->get_keycode_with_modifiers(), MASK_CTRL | 65);
	memdelete(os);

	// Asked at each call: the same event now reads the command modifier as Meta.
	EXPECT_FALSE(k->is_command_or_control_pressed());
	EXPECT_EQ((uint32_t)k->get_keycode_with_modifiers(), MASK_CTRL | MASK_META | 65);
}

TEST_F(InputEventKeyTest, SettersEmitChangedAndBindings) {
	Ref<InputEventKey> k;
	k.instantiate();
	ChangeCounter *counter = memnew(ChangeCounter);
	counter->watch(k.ptr());
	k->set_keycode(Key::A);
	k->set_physical_keycode(Key::A);
	k->set_key_label(Key::A);
	k->set_unicode('a');
	k->set_location(KeyLocation::LEFT);
	k->set_echo(true);
	k->set_pressed(true);
	EXPECT_EQ(counter->count, 7);
	memdelete(counter);

	EXPECT_EQ(own_property_names("InputEventKey"), String("pressed,keycode,physical_keycode,key_label,unicode,location,echo"));
	const PropertyInfo location = find_property("InputEventKey", "location");
	EXPECT_EQ(location.hint, PROPERTY_HINT_ENUM);
	EXPECT_EQ(location.hint_string, String("Unspecified,Left,Right"));

	Object *obj = ClassDB::instantiate("InputEventKey");
	ASSERT_NE(obj, nullptr);
	Ref<InputEventKey> made(Object::cast_to<InputEventKey>(obj));
	made->set("keycode", 65);
	made->set("unicode", 0x263A);
	made->set("location", 2);
	made->set("shift_pressed", true);
	EXPECT_EQ(made->get_keycode(), Key::A);
	EXPECT_EQ(made->get_unicode(), (char32_t)0x263A);
	EXPECT_EQ(made->get_location(), KeyLocation::RIGHT);
	EXPECT_EQ(call_bound("InputEventKey", made.ptr(), "get_keycode_with_modifiers"), Variant((int64_t)(MASK_SHIFT | 65)));
	EXPECT_EQ(call_bound("InputEventKey", made.ptr(), "as_text_keycode"), Variant("Shift+A"));
	EXPECT_EQ(call_bound("InputEventKey", made.ptr(), "as_text"), Variant("Shift+A"));
	EXPECT_EQ(call_bound("InputEventKey", made.ptr(), "is_match", { Variant(made.ptr()) }), Variant(true));
}

} // namespace
