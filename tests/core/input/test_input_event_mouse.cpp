#include "core/input/input_event.h"

#include "tests/core/input/input_event_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

class InputEventMouseTest : public ::testing::Test {
protected:
	void SetUp() override { register_input_event_classes(); }

	enum Mods {
		NONE = 0,
		CTRL = 1,
		SHIFT = 2,
		ALT = 4,
	};

	static Ref<InputEventMouseButton> button(MouseButton p_index, int p_mods, bool p_pressed, bool p_canceled = false) {
		Ref<InputEventMouseButton> mb;
		mb.instantiate();
		mb->set_button_index(p_index);
		mb->set_ctrl_pressed(p_mods & CTRL);
		mb->set_shift_pressed(p_mods & SHIFT);
		mb->set_alt_pressed(p_mods & ALT);
		mb->set_pressed(p_pressed);
		mb->set_canceled(p_canceled);
		return mb;
	}

	static Ref<InputEventMouseMotion> motion(const Vector2 &p_relative) {
		Ref<InputEventMouseMotion> mm;
		mm.instantiate();
		mm->set_relative(p_relative);
		return mm;
	}
};

TEST_F(InputEventMouseTest, NewButtonDefaults) {
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	EXPECT_EQ(mb->get_factor(), 1.0f);
	EXPECT_EQ(mb->get_button_index(), MouseButton::NONE);
	EXPECT_FALSE(mb->is_pressed());
	EXPECT_FALSE(mb->is_canceled());
	EXPECT_FALSE(mb->is_double_click());
	EXPECT_EQ((int64_t)mb->get_button_mask(), 0);
	EXPECT_EQ(mb->get_position(), Vector2());
	EXPECT_EQ(to_std(mb->as_text()), "Button #0");
	EXPECT_TRUE(mb->is_action_type());
	EXPECT_EQ(mb->get_event_kind(), InputEventKind::MOUSE_BUTTON);

	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	EXPECT_FALSE(mm->is_action_type());
	EXPECT_EQ(mm->get_event_kind(), InputEventKind::MOUSE_MOTION);
	EXPECT_FALSE(mm->match_for_action(mm, false, 0.5f, nullptr, nullptr, nullptr));
	EXPECT_FALSE(mm->is_match(mm));
}

TEST_F(InputEventMouseTest, ButtonActionMatchingTable) {
	struct Case {
		const char *name;
		MouseButton bound_index;
		int bound_mods;
		Ref<InputEventMouseButton> incoming;
		bool exact;
		bool match;
		bool pressed;
	};
	const Case cases[] = {
		{ "extra modifiers on a press", MouseButton::LEFT, CTRL, button(MouseButton::LEFT, CTRL | SHIFT, true), false, true, true },
		{ "extra modifiers, exact", MouseButton::LEFT, CTRL, button(MouseButton::LEFT, CTRL | SHIFT, true), true, false, false },
		{ "release with modifiers let go", MouseButton::LEFT, CTRL, button(MouseButton::LEFT, NONE, false), false, true, false },
		{ "press without the modifier", MouseButton::LEFT, CTRL, button(MouseButton::LEFT, NONE, true), false, false, false },
		{ "canceled press", MouseButton::RIGHT, NONE, button(MouseButton::RIGHT, NONE, true, true), false, true, false },
		{ "canceled press, modifiers let go", MouseButton::RIGHT, ALT, button(MouseButton::RIGHT, NONE, true, true), false, true, false },
		{ "other button", MouseButton::LEFT, NONE, button(MouseButton::RIGHT, NONE, true), false, false, false },
		{ "wheel step", MouseButton::WHEEL_UP, NONE, button(MouseButton::WHEEL_UP, NONE, true), true, true, true },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<InputEventMouseButton> bound = button(c.bound_index, c.bound_mods, true);
		// The device id plays no part here.
		bound->set_device(3);
		bool pressed = !c.pressed;
		float strength = -1.0f;
		float raw = -1.0f;
		EXPECT_EQ(bound->match_for_action(c.incoming, c.exact, 0.9f, &pressed, &strength, &raw), c.match);
		if (c.match) {
			EXPECT_EQ(pressed, c.pressed);
			EXPECT_EQ(strength, c.pressed ? 1.0f : 0.0f);
			EXPECT_EQ(raw, c.pressed ? 1.0f : 0.0f);
		} else {
			EXPECT_EQ(pressed, !c.pressed);
			EXPECT_EQ(strength, -1.0f);
			EXPECT_EQ(raw, -1.0f);
		}
	}

	Ref<InputEventMouseButton> bound = button(MouseButton::LEFT, NONE, true);
	Ref<InputEventKey> key;
	key.instantiate();
	EXPECT_FALSE(bound->match_for_action(key, false, 0.0f, nullptr, nullptr, nullptr));
	EXPECT_FALSE(bound->match_for_action(Ref<InputEvent>(), false, 0.0f, nullptr, nullptr, nullptr));
}

TEST_F(InputEventMouseTest, ButtonIsMatch) {
	Ref<InputEventMouseButton> with_alt = button(MouseButton::RIGHT, ALT, false);
	Ref<InputEventMouseButton> plain = button(MouseButton::RIGHT, NONE, true, true);
	EXPECT_TRUE(with_alt->is_match(plain, false));
	EXPECT_FALSE(with_alt->is_match(plain, true));
	EXPECT_TRUE(with_alt->is_match(button(MouseButton::RIGHT, ALT, true), true));
	EXPECT_FALSE(with_alt->is_match(button(MouseButton::LEFT, ALT, true), false));
	EXPECT_FALSE(with_alt->is_match(Ref<InputEvent>(), false));
	EXPECT_FALSE(with_alt->is_match(motion(Vector2()), false));
}

TEST_F(InputEventMouseTest, ButtonTexts) {
	struct Case {
		MouseButton index;
		int mods;
		bool double_click;
		const char *text;
	};
	const Case cases[] = {
		{ MouseButton::WHEEL_UP, NONE, false, "Mouse Wheel Up" },
		{ MouseButton::LEFT, NONE, true, "Left Mouse Button (Double Click)" },
		{ MouseButton::XBUTTON2, CTRL | ALT | SHIFT, false, "Ctrl+Option+Shift+Mouse Thumb Button 2" },
		{ MouseButton(10), NONE, false, "Button #10" },
		{ MouseButton(-1), SHIFT, true, "Shift+Button #-1 (Double Click)" },
	};
	for (const Case &c : cases) {
		Ref<InputEventMouseButton> mb = button(c.index, c.mods, false);
		mb->set_double_click(c.double_click);
		EXPECT_EQ(to_std(mb->as_text()), c.text);
	}

	Ref<InputEventMouseButton> mb = button(MouseButton::LEFT, NONE, true);
	mb->set_position(Vector2(10, 20));
	mb->set_button_mask(MouseButtonMask::LEFT);
	EXPECT_EQ(to_std(mb->to_string()), "InputEventMouseButton: button_index=1 (Left Mouse Button), mods=none, pressed=true, canceled=false, position=((10.0, 20.0)), button_mask=1, double_click=false");

	mb = button(MouseButton(12), CTRL, true, true);
	mb->set_position(Vector2(1.25, -3));
	mb->set_button_mask(BitField<MouseButtonMask>(384));
	mb->set_double_click(true);
	EXPECT_EQ(to_std(mb->to_string()), "InputEventMouseButton: button_index=12, mods=Ctrl, pressed=false, canceled=true, position=((1.25, -3.0)), button_mask=384, double_click=true");
}

TEST_F(InputEventMouseTest, MotionTexts) {
	Ref<InputEventMouseMotion> mm = motion(Vector2(1, 0));
	mm->set_position(Vector2(3, 4));
	mm->set_velocity(Vector2(0.5, 2));
	EXPECT_EQ(to_std(mm->as_text()), "Mouse motion at position ((3.0, 4.0)) with velocity ((0.5, 2.0))");

	mm->set_button_mask(BitField<MouseButtonMask>(7));
	mm->set_pressure(0.3f);
	mm->set_tilt(Vector2(0.5, -0.5));
	EXPECT_EQ(to_std(mm->to_string()), "InputEventMouseMotion: button_mask=7 (Left Mouse Button) (Middle Mouse Button) (Right Mouse Button), position=((3.0, 4.0)), relative=((1.0, 0.0)), velocity=((0.5, 2.0)), pressure=0.30, tilt=((0.5, -0.5)), pen_inverted=(false)");

	mm = motion(Vector2());
	mm->set_button_mask(BitField<MouseButtonMask>(384));
	mm->set_pen_inverted(true);
	EXPECT_EQ(to_std(mm->to_string()), "InputEventMouseMotion: button_mask=384 (Mouse Thumb Button 1) (Mouse Thumb Button 2), position=((0.0, 0.0)), relative=((0.0, 0.0)), velocity=((0.0, 0.0)), pressure=0.00, tilt=((0.0, 0.0)), pen_inverted=(true)");
}

TEST_F(InputEventMouseTest, MotionAccumulate) {
	Ref<InputEventMouseMotion> first = motion(Vector2(1, 2));
	first->set_window_id(7);
	first->set_device(1);
	first->set_pressure(0.25f);
	first->set_tilt(Vector2(0.1, 0.2));
	first->set_screen_relative(Vector2(10, 20));
	first->set_position(Vector2(5, 5));

	Ref<InputEventMouseMotion> second = motion(Vector2(3, 4));
	second->set_window_id(7);
	second->set_device(2); // The device is not compared.
	second->set_pressure(0.75f);
	second->set_pen_inverted(true);
	second->set_screen_relative(Vector2(30, 40));
	second->set_position(Vector2(9, 11));
	second->set_global_position(Vector2(90, 110));
	second->set_velocity(Vector2(100, 200));
	second->set_screen_velocity(Vector2(300, 400));

	EXPECT_TRUE(first->accumulate(second));
	EXPECT_EQ(first->get_relative(), Vector2(4, 6));
	EXPECT_EQ(first->get_screen_relative(), Vector2(40, 60));
	EXPECT_EQ(first->get_position(), Vector2(9, 11));
	EXPECT_EQ(first->get_global_position(), Vector2(90, 110));
	EXPECT_EQ(first->get_velocity(), Vector2(100, 200));
	EXPECT_EQ(first->get_screen_velocity(), Vector2(300, 400));
	EXPECT_EQ(first->get_pressure(), 0.25f);
	EXPECT_EQ(first->get_tilt(), Vector2(0.1, 0.2));
	EXPECT_FALSE(first->get_pen_inverted());
	EXPECT_EQ(first->get_device(), 1);

	// Each difference that keeps two motions apart.
	struct Case {
		const char *name;
		void (*change)(InputEventMouseMotion *);
	};
	const Case cases[] = {
		{ "window", [](InputEventMouseMotion *m) { m->set_window_id(8); } },
		{ "button mask", [](InputEventMouseMotion *m) { m->set_button_mask(MouseButtonMask::LEFT); } },
		{ "shift", [](InputEventMouseMotion *m) { m->set_shift_pressed(true); } },
		{ "ctrl", [](InputEventMouseMotion *m) { m->set_ctrl_pressed(true); } },
		{ "alt", [](InputEventMouseMotion *m) { m->set_alt_pressed(true); } },
		{ "meta", [](InputEventMouseMotion *m) { m->set_meta_pressed(true); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<InputEventMouseMotion> older = motion(Vector2(1, 2));
		older->set_window_id(7);
		Ref<InputEventMouseMotion> newer = motion(Vector2(3, 4));
		newer->set_window_id(7);
		newer->set_position(Vector2(50, 50));
		c.change(newer.ptr());
		EXPECT_FALSE(older->accumulate(newer));
		EXPECT_EQ(older->get_relative(), Vector2(1, 2));
		EXPECT_EQ(older->get_position(), Vector2());
	}

	EXPECT_FALSE(first->accumulate(Ref<InputEvent>()));
	EXPECT_FALSE(first->accumulate(button(MouseButton::LEFT, NONE, true)));
	EXPECT_FALSE(button(MouseButton::LEFT, NONE, true)->accumulate(button(MouseButton::LEFT, NONE, true)));
}

TEST_F(InputEventMouseTest, XformedBy) {
	const Transform2D scale_and_move(Vector2(2, 0), Vector2(0, 2), Vector2(10, 0));

	Ref<InputEventMouseMotion> mm = motion(Vector2(1, 0));
	mm->set_device(4);
	mm->set_window_id(9);
	mm->set_alt_pressed(true);
	mm->set_position(Vector2(5, 5));
	mm->set_global_position(Vector2(50, 50));
	mm->set_screen_relative(Vector2(7, 7));
	mm->set_velocity(Vector2(3, 1));
	mm->set_screen_velocity(Vector2(8, 8));
	mm->set_pressure(0.5f);
	mm->set_tilt(Vector2(0.25, 0));
	mm->set_pen_inverted(true);
	mm->set_button_mask(MouseButtonMask::RIGHT);
	mm->set_meta("tag", 42);

	Ref<InputEventMouseMotion> moved = mm->xformed_by(scale_and_move, Vector2(1, 1));
	ASSERT_TRUE(moved.is_valid());
	ASSERT_NE(moved.ptr(), mm.ptr());
	EXPECT_EQ(moved->get_position(), Vector2(22, 12));
	EXPECT_EQ(moved->get_relative(), Vector2(2, 0));
	EXPECT_EQ(moved->get_velocity(), Vector2(6, 2));
	EXPECT_EQ(moved->get_screen_relative(), Vector2(7, 7));
	EXPECT_EQ(moved->get_screen_velocity(), Vector2(8, 8));
	EXPECT_EQ(moved->get_global_position(), Vector2(50, 50));
	EXPECT_EQ(moved->get_device(), 4);
	EXPECT_EQ(moved->get_window_id(), 9);
	EXPECT_TRUE(moved->is_alt_pressed());
	EXPECT_EQ(moved->get_pressure(), 0.5f);
	EXPECT_EQ(moved->get_tilt(), Vector2(0.25, 0));
	EXPECT_TRUE(moved->get_pen_inverted());
	EXPECT_EQ((int64_t)moved->get_button_mask(), 2);
	EXPECT_EQ(moved->get_meta("tag"), Variant(42));
	// The source stays as it was.
	EXPECT_EQ(mm->get_position(), Vector2(5, 5));

	Ref<InputEventMouseButton> mb = button(MouseButton::MIDDLE, CTRL | SHIFT, true, true);
	mb->set_position(Vector2(5, 5));
	mb->set_global_position(Vector2(1, 2));
	mb->set_double_click(true);
	mb->set_factor(0.5f);
	mb->set_button_mask(MouseButtonMask::MIDDLE);
	mb->set_device(InputEvent::DEVICE_ID_EMULATION);
	Ref<InputEventMouseButton> mb_moved = mb->xformed_by(scale_and_move, Vector2(1, 1));
	ASSERT_TRUE(mb_moved.is_valid());
	EXPECT_EQ(mb_moved->get_position(), Vector2(22, 12));
	EXPECT_EQ(mb_moved->get_global_position(), Vector2(1, 2));
	EXPECT_EQ(mb_moved->get_button_index(), MouseButton::MIDDLE);
	EXPECT_TRUE(mb_moved->is_canceled());
	EXPECT_FALSE(mb_moved->is_pressed());
	EXPECT_TRUE(mb_moved->is_double_click());
	EXPECT_EQ(mb_moved->get_factor(), 0.5f);
	EXPECT_EQ((int64_t)mb_moved->get_button_mask(), 4);
	EXPECT_EQ(mb_moved->get_device(), -1);
	EXPECT_TRUE(mb_moved->is_ctrl_pressed());
	EXPECT_TRUE(mb_moved->is_shift_pressed());
	EXPECT_FALSE(mb_moved->is_alt_pressed());
}

// The autoremap flag is not copied: the Meta of an autoremapped source becomes a plain Meta.
TEST_F(InputEventMouseTest, XformedByCopiesStoredModifiers) {
	Ref<InputEventMouseButton> mb = button(MouseButton::LEFT, NONE, true);
	mb->set_command_or_control_autoremap(true);
	Ref<InputEventMouseButton> moved = mb->xformed_by(Transform2D());
	EXPECT_FALSE(moved->is_command_or_control_autoremap());
	EXPECT_TRUE(moved->is_meta_pressed());
	EXPECT_EQ((int64_t)moved->get_modifiers_mask(), (int64_t)mb->get_modifiers_mask());
}

TEST_F(InputEventMouseTest, ChangeNotificationsAndProperties) {
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	ChangeCounter *counter = memnew(ChangeCounter);
	counter->watch(mb.ptr());
	mb->set_button_mask(MouseButtonMask::LEFT);
	mb->set_button_index(MouseButton::LEFT);
	EXPECT_EQ(counter->count, 2);
	// The other setters store silently.
	mb->set_position(Vector2(1, 1));
	mb->set_global_position(Vector2(1, 1));
	mb->set_factor(2.0f);
	mb->set_pressed(true);
	mb->set_canceled(true);
	mb->set_double_click(true);
	EXPECT_EQ(counter->count, 2);
	memdelete(counter);

	EXPECT_EQ(own_property_names("InputEventMouse"), String("button_mask,position,global_position"));
	EXPECT_EQ(own_property_names("InputEventMouseButton"), String("factor,button_index,canceled,pressed,double_click"));
	EXPECT_EQ(own_property_names("InputEventMouseMotion"), String("tilt,pressure,pen_inverted,relative,screen_relative,velocity,screen_velocity"));
	EXPECT_EQ(find_property("InputEventMouse", "position").hint_string, String("suffix:px"));
	EXPECT_EQ(find_property("InputEventMouseMotion", "velocity").hint_string, String("suffix:px/s"));
	EXPECT_FALSE(ClassDB::can_instantiate("InputEventMouse"));

	Object *obj = ClassDB::instantiate("InputEventMouseButton");
	ASSERT_NE(obj, nullptr);
	Ref<InputEventMouseButton> made(Object::cast_to<InputEventMouseButton>(obj));
	made->set("button_index", 2);
	made->set("pressed", true);
	made->set("button_mask", 2);
	EXPECT_EQ(made->get_button_index(), MouseButton::RIGHT);
	EXPECT_EQ(made->get("pressed"), Variant(true));
	made->set("canceled", true);
	EXPECT_EQ(made->get("pressed"), Variant(false));
	EXPECT_EQ(call_bound("InputEventMouseButton", made.ptr(), "get_button_mask"), Variant(2));
	EXPECT_EQ(call_bound("InputEventMouseButton", made.ptr(), "as_text"), Variant("Right Mouse Button"));
}

} // namespace
