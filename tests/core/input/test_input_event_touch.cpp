#include "core/input/input_event.h"

#include "tests/core/input/input_event_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

class InputEventTouchTest : public ::testing::Test {
protected:
	void SetUp() override { register_input_event_classes(); }

	static Ref<InputEventScreenDrag> drag(int p_index, const Vector2 &p_relative) {
		Ref<InputEventScreenDrag> sd;
		sd.instantiate();
		sd->set_index(p_index);
		sd->set_relative(p_relative);
		return sd;
	}
};

TEST_F(InputEventTouchTest, DefaultsAndFixedAnswers) {
	Ref<InputEventScreenTouch> st;
	st.instantiate();
	Ref<InputEventScreenDrag> sd;
	sd.instantiate();
	Ref<InputEventMagnifyGesture> mg;
	mg.instantiate();
	Ref<InputEventPanGesture> pg;
	pg.instantiate();

	EXPECT_EQ(st->get_index(), 0);
	EXPECT_EQ(st->get_position(), Vector2());
	EXPECT_FALSE(st->is_double_tap());
	EXPECT_EQ(sd->get_pressure(), 0.0f);
	EXPECT_FALSE(sd->get_pen_inverted());
	EXPECT_EQ(mg->get_factor(), 1.0f);
	EXPECT_EQ(pg->get_delta(), Vector2());

	const Ref<InputEvent> events[] = { st, sd, mg, pg };
	const InputEventKind kinds[] = { InputEventKind::SCREEN_TOUCH, InputEventKind::SCREEN_DRAG, InputEventKind::MAGNIFY_GESTURE, InputEventKind::PAN_GESTURE };
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(events[i]->get_event_kind(), kinds[i]);
		EXPECT_FALSE(events[i]->is_action_type());
		EXPECT_FALSE(events[i]->is_match(events[i]));
		EXPECT_FALSE(events[i]->match_for_action(events[i], false, 0.0f, nullptr, nullptr, nullptr));
		EXPECT_FALSE(events[i]->is_pressed());
	}
	// Only drags merge.
	EXPECT_FALSE(st->accumulate(st));
	EXPECT_FALSE(mg->accumulate(mg));
	EXPECT_FALSE(pg->accumulate(pg));
	EXPECT_FALSE(ClassDB::can_instantiate("InputEventGesture"));
}

TEST_F(InputEventTouchTest, TouchStateAndTexts) {
	struct Case {
		bool pressed;
		bool canceled;
		bool is_pressed;
		const char *text;
		const char *debug;
	};
	const Case cases[] = {
		{ true, false, true, "Screen touched at ((10.0, 20.0)) with 0 touch points", "InputEventScreenTouch: index=0, pressed=true, canceled=false, position=((10.0, 20.0)), double_tap=false" },
		{ false, false, false, "Screen released at ((10.0, 20.0)) with 0 touch points", "InputEventScreenTouch: index=0, pressed=false, canceled=false, position=((10.0, 20.0)), double_tap=false" },
		// The debug text shows the raw pressed flag of a canceled touch.
		{ true, true, false, "Screen canceled at ((10.0, 20.0)) with 0 touch points", "InputEventScreenTouch: index=0, pressed=true, canceled=true, position=((10.0, 20.0)), double_tap=false" },
	};
	for (const Case &c : cases) {
		Ref<InputEventScreenTouch> st;
		st.instantiate();
		st->set_position(Vector2(10, 20));
		st->set_pressed(c.pressed);
		st->set_canceled(c.canceled);
		EXPECT_EQ(st->is_pressed(), c.is_pressed);
		EXPECT_EQ(st->get("pressed"), Variant(c.is_pressed));
		EXPECT_EQ(to_std(st->as_text()), c.text);
		EXPECT_EQ(to_std(st->to_string()), c.debug);
	}

	Ref<InputEventScreenTouch> st;
	st.instantiate();
	st->set_index(3);
	st->set_double_tap(true);
	st->set_position(Vector2(-1.5, 0.25));
	EXPECT_EQ(to_std(st->as_text()), "Screen released at ((-1.5, 0.25)) with 3 touch points");
	EXPECT_EQ(to_std(st->to_string()), "InputEventScreenTouch: index=3, pressed=false, canceled=false, position=((-1.5, 0.25)), double_tap=true");
}

TEST_F(InputEventTouchTest, DragAndGestureTexts) {
	Ref<InputEventScreenDrag> sd;
	sd.instantiate();
	EXPECT_EQ(to_std(sd->to_string()), "InputEventScreenDrag: index=0, position=((0.0, 0.0)), relative=((0.0, 0.0)), velocity=((0.0, 0.0)), pressure=0.00, tilt=((0.0, 0.0)), pen_inverted=(false)");

	sd->set_index(2);
	sd->set_position(Vector2(1, 2));
	sd->set_relative(Vector2(3, 4));
	sd->set_velocity(Vector2(5, 6));
	sd->set_screen_relative(Vector2(70, 80));
	sd->set_screen_velocity(Vector2(90, 100));
	sd->set_pressure(0.75f);
	sd->set_tilt(Vector2(0.5, 1));
	sd->set_pen_inverted(true);
	EXPECT_EQ(to_std(sd->as_text()), "Screen dragged with 2 touch points at position ((1.0, 2.0)) with velocity of ((5.0, 6.0))");
	EXPECT_EQ(to_std(sd->to_string()), "InputEventScreenDrag: index=2, position=((1.0, 2.0)), relative=((3.0, 4.0)), velocity=((5.0, 6.0)), pressure=0.75, tilt=((0.5, 1.0)), pen_inverted=(true)");

	Ref<InputEventMagnifyGesture> mg;
	mg.instantiate();
	mg->set_position(Vector2(10, 20));
	mg->set_factor(1.5f);
	EXPECT_EQ(to_std(mg->as_text()), "Magnify Gesture at ((10.0, 20.0)) with factor 1.5");
	EXPECT_EQ(to_std(mg->to_string()), "InputEventMagnifyGesture: factor=1.50, position=((10.0, 20.0))");
	mg->set_factor(2.0f);
	EXPECT_EQ(to_std(mg->as_text()), "Magnify Gesture at ((10.0, 20.0)) with factor 2");

	Ref<InputEventPanGesture> pg;
	pg.instantiate();
	pg->set_position(Vector2(1, 1));
	pg->set_delta(Vector2(-2, 0.5));
	EXPECT_EQ(to_std(pg->as_text()), "Pan Gesture at ((1.0, 1.0)) with delta ((-2.0, 0.5))");
	EXPECT_EQ(to_std(pg->to_string()), "InputEventPanGesture: delta=((-2.0, 0.5)), position=((1.0, 1.0))");
}

TEST_F(InputEventTouchTest, DragAccumulate) {
	Ref<InputEventScreenDrag> older = drag(1, Vector2(1, 0));
	older->set_tilt(Vector2(0.1, 0.1));
	older->set_pressure(0.2f);
	older->set_window_id(5);
	older->set_screen_relative(Vector2(10, 0));

	Ref<InputEventScreenDrag> newer = drag(1, Vector2(2, 3));
	newer->set_position(Vector2(40, 50));
	newer->set_velocity(Vector2(7, 8));
	newer->set_screen_velocity(Vector2(70, 80));
	newer->set_screen_relative(Vector2(20, 30));
	newer->set_tilt(Vector2(0.9, 0.9));
	newer->set_pressure(0.9f);
	newer->set_pen_inverted(true);
	// Another window and device still merge: only the index is compared.
	newer->set_window_id(6);
	newer->set_device(3);

	EXPECT_TRUE(older->accumulate(newer));
	EXPECT_EQ(older->get_relative(), Vector2(3, 3));
	EXPECT_EQ(older->get_screen_relative(), Vector2(30, 30));
	EXPECT_EQ(older->get_position(), Vector2(40, 50));
	EXPECT_EQ(older->get_velocity(), Vector2(7, 8));
	EXPECT_EQ(older->get_screen_velocity(), Vector2(70, 80));
	EXPECT_EQ(older->get_tilt(), Vector2(0.1, 0.1));
	EXPECT_EQ(older->get_pressure(), 0.2f);
	EXPECT_FALSE(older->get_pen_inverted());
	EXPECT_EQ(older->get_window_id(), 5);
	EXPECT_EQ(older->get_device(), 0);

	Ref<InputEventScreenTouch> touch;
	touch.instantiate();
	touch->set_index(1);
	const Ref<InputEvent> refused[] = { drag(2, Vector2(5, 5)), touch, Ref<InputEvent>() };
	for (const Ref<InputEvent> &ev : refused) {
		EXPECT_FALSE(older->accumulate(ev));
		EXPECT_EQ(older->get_relative(), Vector2(3, 3));
		EXPECT_EQ(older->get_position(), Vector2(40, 50));
	}
}

TEST_F(InputEventTouchTest, XformedBy) {
	const Transform2D scale_and_move(Vector2(2, 0), Vector2(0, 2), Vector2(5, 0));

	Ref<InputEventScreenDrag> sd = drag(4, Vector2(3, 4));
	sd->set_position(Vector2(10, 10));
	sd->set_velocity(Vector2(1, -1));
	sd->set_screen_relative(Vector2(30, 40));
	sd->set_screen_velocity(Vector2(9, 9));
	sd->set_pressure(0.5f);
	sd->set_tilt(Vector2(0.25, 0.5));
	sd->set_pen_inverted(true);
	sd->set_device(2);
	sd->set_window_id(8);
	sd->set_meta("origin", "pad");
	Ref<InputEventScreenDrag> sd2 = sd->xformed_by(scale_and_move, Vector2(1, 1));
	ASSERT_TRUE(sd2.is_valid());
	ASSERT_NE(sd2.ptr(), sd.ptr());
	EXPECT_EQ(sd2->get_position(), Vector2(27, 22));
	EXPECT_EQ(sd2->get_relative(), Vector2(6, 8));
	EXPECT_EQ(sd2->get_velocity(), Vector2(2, -2));
	EXPECT_EQ(sd2->get_screen_relative(), Vector2(30, 40));
	EXPECT_EQ(sd2->get_screen_velocity(), Vector2(9, 9));
	EXPECT_EQ(sd2->get_index(), 4);
	EXPECT_EQ(sd2->get_pressure(), 0.5f);
	EXPECT_EQ(sd2->get_tilt(), Vector2(0.25, 0.5));
	EXPECT_TRUE(sd2->get_pen_inverted());
	EXPECT_EQ(sd2->get_device(), 2);
	EXPECT_EQ(sd2->get_window_id(), 8);
	EXPECT_EQ(sd2->get_meta("origin"), Variant("pad"));
	EXPECT_EQ(sd->get_position(), Vector2(10, 10));

	Ref<InputEventScreenTouch> st;
	st.instantiate();
	st->set_index(1);
	st->set_position(Vector2(10, 10));
	st->set_pressed(true);
	st->set_canceled(true);
	st->set_double_tap(true);
	Ref<InputEventScreenTouch> st2 = st->xformed_by(scale_and_move, Vector2(1, 1));
	ASSERT_TRUE(st2.is_valid());
	EXPECT_EQ(st2->get_position(), Vector2(27, 22));
	EXPECT_EQ(st2->get_index(), 1);
	EXPECT_TRUE(st2->is_canceled());
	EXPECT_EQ(to_std(st2->to_string()), "InputEventScreenTouch: index=1, pressed=true, canceled=true, position=((27.0, 22.0)), double_tap=true");

	// A quarter turn moves the gesture position; the pan delta stays.
	const Transform2D quarter_turn(Vector2(0, 1), Vector2(-1, 0), Vector2());
	Ref<InputEventPanGesture> pg;
	pg.instantiate();
	pg->set_position(Vector2(1, 0));
	pg->set_delta(Vector2(3, 0));
	pg->set_shift_pressed(true);
	Ref<InputEventPanGesture> pg2 = pg->xformed_by(quarter_turn);
	ASSERT_TRUE(pg2.is_valid());
	EXPECT_TRUE(pg2->get_position().is_equal_approx(Vector2(0, 1)));
	EXPECT_EQ(pg2->get_delta(), Vector2(3, 0));
	EXPECT_TRUE(pg2->is_shift_pressed());

	Ref<InputEventMagnifyGesture> mg;
	mg.instantiate();
	mg->set_position(Vector2(2, 3));
	mg->set_factor(0.5f);
	mg->set_alt_pressed(true);
	Ref<InputEventMagnifyGesture> mg2 = mg->xformed_by(scale_and_move, Vector2(1, 1));
	ASSERT_TRUE(mg2.is_valid());
	EXPECT_EQ(mg2->get_position(), Vector2(11, 8));
	EXPECT_EQ(mg2->get_factor(), 0.5f);
	EXPECT_TRUE(mg2->is_alt_pressed());
}

TEST_F(InputEventTouchTest, PropertiesAndSilentSetters) {
	EXPECT_EQ(own_property_names("InputEventScreenTouch"), String("index,position,canceled,pressed,double_tap"));
	EXPECT_EQ(own_property_names("InputEventScreenDrag"), String("index,tilt,pressure,pen_inverted,position,relative,screen_relative,velocity,screen_velocity"));
	EXPECT_EQ(own_property_names("InputEventGesture"), String("position"));
	EXPECT_EQ(own_property_names("InputEventMagnifyGesture"), String("factor"));
	EXPECT_EQ(own_property_names("InputEventPanGesture"), String("delta"));
	EXPECT_EQ(find_property("InputEventScreenDrag", "screen_velocity").hint_string, String("suffix:px/s"));
	EXPECT_EQ(find_property("InputEventScreenDrag", "tilt").hint_string, String());

	Ref<InputEventScreenDrag> sd = drag(0, Vector2());
	ChangeCounter *counter = memnew(ChangeCounter);
	counter->watch(sd.ptr());
	sd->set_position(Vector2(1, 1));
	sd->set_relative(Vector2(1, 1));
	sd->set_index(3);
	EXPECT_EQ(counter->count, 0);
	sd->set_window_id(2);
	EXPECT_EQ(counter->count, 1);
	memdelete(counter);

	Object *obj = ClassDB::instantiate("InputEventScreenTouch");
	ASSERT_NE(obj, nullptr);
	Ref<InputEventScreenTouch> made(Object::cast_to<InputEventScreenTouch>(obj));
	made->set("index", 2);
	made->set("pressed", true);
	EXPECT_EQ(call_bound("InputEventScreenTouch", made.ptr(), "as_text"), Variant("Screen touched at ((0.0, 0.0)) with 2 touch points"));
}

} // namespace
