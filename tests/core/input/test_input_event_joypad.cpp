#include "core/input/input_event.h"

#include "tests/core/input/input_event_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

// Joypad buttons take the canceled flag only from their producer.
class CancelableButton : public InputEventJoypadButton {
public:
	void cancel() { canceled = true; }
};

class InputEventJoypadTest : public ::testing::Test {
protected:
	void SetUp() override { register_input_event_classes(); }

	static Ref<InputEventJoypadMotion> motion(JoyAxis p_axis, float p_value) {
		Ref<InputEventJoypadMotion> jm;
		jm.instantiate();
		jm->set_axis(p_axis);
		jm->set_axis_value(p_value);
		return jm;
	}

	static Ref<InputEventJoypadButton> button(JoyButton p_index, bool p_pressed) {
		Ref<InputEventJoypadButton> jb;
		jb.instantiate();
		jb->set_button_index(p_index);
		jb->set_pressed(p_pressed);
		return jb;
	}
};

TEST_F(InputEventJoypadTest, Defaults) {
	Ref<InputEventJoypadMotion> jm;
	jm.instantiate();
	EXPECT_EQ(jm->get_axis(), JoyAxis::LEFT_X);
	EXPECT_EQ(jm->get_axis_value(), 0.0f);
	EXPECT_FALSE(jm->is_pressed());
	EXPECT_TRUE(jm->is_action_type());
	EXPECT_EQ(jm->get_event_kind(), InputEventKind::JOYPAD_MOTION);
	EXPECT_EQ(jm->xformed_by(Transform2D(1, Vector2(3, 3))).ptr(), jm.ptr());

	Ref<InputEventJoypadButton> jb;
	jb.instantiate();
	EXPECT_EQ(jb->get_button_index(), JoyButton::A);
	EXPECT_EQ(jb->get_pressure(), 0.0f);
	EXPECT_TRUE(jb->is_action_type());
	EXPECT_EQ(jb->get_event_kind(), InputEventKind::JOYPAD_BUTTON);
	EXPECT_EQ(jb->xformed_by(Transform2D()).ptr(), jb.ptr());
}

TEST_F(InputEventJoypadTest, SetAxisRange) {
	Ref<InputEventJoypadMotion> jm = motion(JoyAxis::RIGHT_Y, 0.0f);
	for (int bad : { 11, -2 }) {
		ErrorCapture capture;
		jm->set_axis(JoyAxis(bad));
		ASSERT_EQ(capture.errors.size(), 1u) << bad;
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_axis < JoyAxis::INVALID || p_axis > JoyAxis::MAX\" is true.");
		EXPECT_EQ(capture.errors[0].function, "set_axis");
		EXPECT_EQ(capture.errors[0].file, "core/input/input_event_joypad.cpp");
		EXPECT_EQ(jm->get_axis(), JoyAxis::RIGHT_Y);
	}
	jm->set_axis(JoyAxis::INVALID);
	EXPECT_EQ(jm->get_axis(), JoyAxis::INVALID);
	jm->set_axis(JoyAxis::MAX);
	EXPECT_EQ(jm->get_axis(), JoyAxis::MAX);

	// A refused axis leaves the default; value and device still apply.
	ErrorCapture capture;
	Ref<InputEventJoypadMotion> ref = InputEventJoypadMotion::create_reference(JoyAxis(42), -0.75f, -1);
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(ref->get_axis(), JoyAxis::LEFT_X);
	EXPECT_EQ(ref->get_axis_value(), -0.75f);
	EXPECT_EQ(ref->get_device(), -1);

	Ref<InputEventJoypadButton> jb = InputEventJoypadButton::create_reference(JoyButton::START, -1);
	EXPECT_EQ(jb->get_button_index(), JoyButton::START);
	EXPECT_EQ(jb->get_device(), -1);
	EXPECT_FALSE(jb->is_pressed());
}

TEST_F(InputEventJoypadTest, AxisValueSetsPressed) {
	struct Case {
		float value;
		bool pressed;
	};
	for (const Case &c : { Case{ 0.5f, true }, Case{ -0.7f, true }, Case{ 0.49f, false }, Case{ -0.5f, true }, Case{ 0.0f, false } }) {
		EXPECT_EQ(motion(JoyAxis::LEFT_X, c.value)->is_pressed(), c.pressed) << c.value;
	}
}

// A bound axis event against incoming axis events, with the action's deadzone.
TEST_F(InputEventJoypadTest, MotionActionMatchingTable) {
	struct Case {
		float bound;
		JoyAxis axis; // of the incoming event; the bound one is on LEFT_X unless it is TRIGGER_RIGHT
		float incoming;
		float deadzone;
		bool exact;
		bool match;
		bool pressed;
		float strength;
		float raw;
	};
	const Case cases[] = {
		{ -1.0f, JoyAxis::LEFT_X, -0.75f, 0.5f, false, true, true, 0.5f, 0.75f },
		{ -1.0f, JoyAxis::LEFT_X, -0.75f, 0.5f, true, true, true, 0.5f, 0.75f },
		// The other direction: matched but neither pressed nor strong, unless exact.
		{ -1.0f, JoyAxis::LEFT_X, 0.75f, 0.5f, false, true, false, 0.0f, 0.0f },
		{ -1.0f, JoyAxis::LEFT_X, 0.75f, 0.5f, true, false, false, 0.0f, 0.0f },
		// A centred axis counts as this direction, below any deadzone above 0.
		{ -1.0f, JoyAxis::LEFT_X, 0.0f, 0.5f, false, true, false, 0.0f, 0.0f },
		{ -1.0f, JoyAxis::LEFT_X, 0.0f, 0.0f, false, true, true, 0.0f, 0.0f },
		{ -1.0f, JoyAxis::LEFT_X, 0.0f, 0.5f, true, false, false, 0.0f, 0.0f },
		{ -1.0f, JoyAxis::LEFT_X, -1.0f, 1.0f, false, true, true, 1.0f, 1.0f },
		{ -1.0f, JoyAxis::LEFT_X, -0.99f, 1.0f, false, true, false, 0.0f, 0.99f },
		{ -1.0f, JoyAxis::LEFT_X, -1.5f, 0.2f, false, true, true, 1.0f, 1.5f },
		{ -1.0f, JoyAxis::LEFT_X, -0.5f, 0.5f, false, true, true, 0.0f, 0.5f },
		{ 1.0f, JoyAxis::TRIGGER_RIGHT, 0.6f, 0.2f, false, true, true, 0.5f, 0.6f },
		{ -1.0f, JoyAxis::LEFT_Y, -1.0f, 0.5f, false, false, false, 0.0f, 0.0f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "bound " << c.bound << " incoming " << c.incoming << " deadzone " << c.deadzone << " exact " << c.exact);
		Ref<InputEventJoypadMotion> bound = motion(c.axis == JoyAxis::TRIGGER_RIGHT ? JoyAxis::TRIGGER_RIGHT : JoyAxis::LEFT_X, c.bound);
		Ref<InputEventJoypadMotion> incoming = motion(c.axis, c.incoming);
		bool pressed = !c.pressed;
		float strength = -1.0f;
		float raw = -1.0f;
		EXPECT_EQ(bound->match_for_action(incoming, c.exact, c.deadzone, &pressed, &strength, &raw), c.match);
		if (c.match) {
			EXPECT_EQ(pressed, c.pressed);
			EXPECT_FLOAT_EQ(strength, c.strength);
			EXPECT_FLOAT_EQ(raw, c.raw);
		} else {
			EXPECT_EQ(pressed, !c.pressed);
			EXPECT_EQ(strength, -1.0f);
			EXPECT_EQ(raw, -1.0f);
		}
	}
	// The deadzone-1.0 case is exactly full strength, not a rounding of it.
	float strength = 0.0f;
	motion(JoyAxis::LEFT_X, -1.0f)->match_for_action(motion(JoyAxis::LEFT_X, -1.0f), false, 1.0f, nullptr, &strength, nullptr);
	EXPECT_EQ(strength, 1.0f);

	Ref<InputEventJoypadMotion> bound = motion(JoyAxis::LEFT_X, 1.0f);
	EXPECT_FALSE(bound->match_for_action(button(JoyButton::A, true), false, 0.5f, nullptr, nullptr, nullptr));
	EXPECT_FALSE(bound->match_for_action(Ref<InputEvent>(), false, 0.5f, nullptr, nullptr, nullptr));
}

TEST_F(InputEventJoypadTest, MotionIsMatch) {
	Ref<InputEventJoypadMotion> bound = motion(JoyAxis::RIGHT_X, -0.5f);
	EXPECT_TRUE(bound->is_match(motion(JoyAxis::RIGHT_X, 0.9f), false));
	EXPECT_FALSE(bound->is_match(motion(JoyAxis::RIGHT_X, 0.9f), true));
	EXPECT_TRUE(bound->is_match(motion(JoyAxis::RIGHT_X, -0.1f), true));
	EXPECT_FALSE(bound->is_match(motion(JoyAxis::RIGHT_Y, -0.5f), false));
	EXPECT_FALSE(bound->is_match(button(JoyButton::A, true), false));
	EXPECT_FALSE(bound->is_match(Ref<InputEvent>(), false));
}

TEST_F(InputEventJoypadTest, ButtonMatching) {
	Ref<InputEventJoypadButton> bound = button(JoyButton::X, false);
	bound->set_device(-1);
	struct Case {
		const char *name;
		Ref<InputEventJoypadButton> incoming;
		bool match;
		bool pressed;
	};
	CancelableButton *canceled = memnew(CancelableButton);
	canceled->set_button_index(JoyButton::X);
	canceled->set_pressed(true);
	canceled->cancel();
	// The pressure plays no part.
	Ref<InputEventJoypadButton> heavy = button(JoyButton::X, true);
	heavy->set_pressure(0.25f);
	const Case cases[] = {
		{ "press", button(JoyButton::X, true), true, true },
		{ "release", button(JoyButton::X, false), true, false },
		{ "with pressure", heavy, true, true },
		{ "canceled press", Ref<InputEventJoypadButton>(canceled), true, false },
		{ "other button", button(JoyButton::Y, true), false, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		for (bool exact : { false, true }) {
			bool pressed = !c.pressed;
			float strength = -1.0f;
			float raw = -1.0f;
			EXPECT_EQ(bound->match_for_action(c.incoming, exact, 0.99f, &pressed, &strength, &raw), c.match);
			EXPECT_EQ(pressed, c.match ? c.pressed : !c.pressed);
			EXPECT_EQ(strength, c.match ? (c.pressed ? 1.0f : 0.0f) : -1.0f);
			EXPECT_EQ(raw, strength);
			EXPECT_EQ(bound->is_match(c.incoming, exact), c.match);
		}
	}
	EXPECT_FALSE(bound->match_for_action(motion(JoyAxis::LEFT_X, 1.0f), false, 0.5f, nullptr, nullptr, nullptr));
	EXPECT_FALSE(bound->is_match(Ref<InputEvent>(), true));
}

TEST_F(InputEventJoypadTest, Texts) {
	struct MotionCase {
		int axis;
		float value;
		const char *text;
	};
	const MotionCase motions[] = {
		{ 0, 0.5f, "Joypad Motion on Axis 0 (Left Stick X-Axis, Joystick 0 X-Axis) with Value 0.50" },
		{ 5, -1.0f, "Joypad Motion on Axis 5 (Joystick 2 Y-Axis, Right Trigger, Sony R2, Xbox RT) with Value -1.00" },
		{ 9, 0.25f, "Joypad Motion on Axis 9 (Joystick 4 Y-Axis) with Value 0.25" },
		{ -1, 0.0f, "Joypad Motion on Axis -1 (Unknown Joypad Axis) with Value 0.00" },
		{ 10, 0.0f, "Joypad Motion on Axis 10 (Unknown Joypad Axis) with Value 0.00" },
	};
	for (const MotionCase &c : motions) {
		EXPECT_EQ(to_std(motion(JoyAxis(c.axis), c.value)->as_text()), c.text);
	}
	EXPECT_EQ(to_std(motion(JoyAxis::RIGHT_X, -0.25f)->to_string()), "InputEventJoypadMotion: axis=2, axis_value=-0.25");

	struct ButtonCase {
		int index;
		float pressure;
		const char *text;
	};
	const ButtonCase buttons[] = {
		{ 0, 0.0f, "Joypad Button 0 (Bottom Action, Sony Cross, Xbox A, Nintendo B)" },
		{ 20, 0.0f, "Joypad Button 20 (PS4/5 Touchpad)" },
		{ 21, 0.0f, "Joypad Button 21" },
		{ -1, 0.0f, "Joypad Button -1" },
		{ 3, 0.5f, "Joypad Button 3 (Top Action, Sony Triangle, Xbox Y, Nintendo X), Pressure: 0.5" },
		{ 4, 1.0f, "Joypad Button 4 (Back, Sony Select, Xbox Back, Nintendo -), Pressure: 1.0" },
	};
	for (const ButtonCase &c : buttons) {
		Ref<InputEventJoypadButton> jb = button(JoyButton(c.index), false);
		jb->set_pressure(c.pressure);
		EXPECT_EQ(to_std(jb->as_text()), c.text);
	}
	EXPECT_EQ(to_std(button(JoyButton::B, true)->to_string()), "InputEventJoypadButton: button_index=1, pressed=true, pressure=0.00");
}

TEST_F(InputEventJoypadTest, ChangeNotificationsAndProperties) {
	Ref<InputEventJoypadMotion> jm;
	jm.instantiate();
	Ref<InputEventJoypadButton> jb;
	jb.instantiate();
	ChangeCounter *counter = memnew(ChangeCounter);
	counter->watch(jm.ptr());
	counter->watch(jb.ptr());
	jm->set_axis(JoyAxis::LEFT_Y);
	jm->set_axis_value(0.1f);
	jb->set_button_index(JoyButton::B);
	EXPECT_EQ(counter->count, 3);
	jb->set_pressure(0.5f);
	jb->set_pressed(true);
	{
		ErrorCapture capture;
		jm->set_axis(JoyAxis(99));
	}
	EXPECT_EQ(counter->count, 3);
	memdelete(counter);

	EXPECT_EQ(own_property_names("InputEventJoypadMotion"), String("axis,axis_value"));
	EXPECT_EQ(own_property_names("InputEventJoypadButton"), String("button_index,pressure,pressed"));

	Object *obj = ClassDB::instantiate("InputEventJoypadMotion");
	ASSERT_NE(obj, nullptr);
	Ref<InputEventJoypadMotion> made(Object::cast_to<InputEventJoypadMotion>(obj));
	made->set("axis", 3);
	made->set("axis_value", -0.8);
	EXPECT_EQ(made->get_axis(), JoyAxis::RIGHT_Y);
	EXPECT_TRUE(made->is_pressed());
	EXPECT_EQ(call_bound("InputEventJoypadMotion", made.ptr(), "get_axis"), Variant(3));
}

} // namespace
