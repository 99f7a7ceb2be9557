#include "core/input/input.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/os/midi_driver.h"
#include "core/os/os.h"
#include "tests/core/input/input_event_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

// An OS whose tick clock the test moves by hand, and which records handheld
// vibration requests.
class ClockOS : public OS {
public:
	uint64_t ticks = 1000000;
	std::vector<std::pair<int, float>> vibrations;
	uint64_t get_ticks_usec() const override { return ticks; }
	void vibrate_handheld(int p_duration_ms, float p_amplitude) override { vibrations.push_back({ p_duration_ms, p_amplitude }); }
};

std::vector<Ref<InputEvent>> dispatched;

void record_dispatch(const Ref<InputEvent> &p_event) {
	dispatched.push_back(p_event);
}

class InputTest : public ::testing::Test {
protected:
	ClockOS *os = nullptr;
	ProjectSettings *settings = nullptr;
	Engine *engine = nullptr;
	InputMap *map = nullptr;
	Input *input = nullptr;

	void SetUp() override {
		register_input_event_classes();
		ClassDB::register_class<InputMap>();
		ClassDB::register_abstract_class<Input>();
		os = memnew(ClockOS);
		settings = memnew(ProjectSettings);
		engine = memnew(Engine);
		map = memnew(InputMap);
		create_input();
		dispatched.clear();
	}
	void TearDown() override {
		memdelete(input);
		memdelete(map);
		memdelete(engine);
		memdelete(settings);
		memdelete(os);
		dispatched.clear();
	}

	void create_input() {
		input = memnew(Input);
		input->set_event_dispatcher(record_dispatch);
	}

	// Processes each event at once, as with buffering switched off.
	void immediate() {
		input->set_use_accumulated_input(false);
		input->set_agile_event_flushing(false);
	}

	void add_action(const char *p_name, std::initializer_list<Ref<InputEvent>> p_events, float p_deadzone = 0.2f) {
		map->add_action(p_name, p_deadzone);
		for (const Ref<InputEvent> &ev : p_events) {
			map->action_add_event(p_name, ev);
		}
	}

	void next_process_frame() { engine->process_frames.set(engine->process_frames.get() + 1); }
	void begin_physics_step() {
		engine->physics_frames.set(engine->physics_frames.get() + 1);
		engine->in_physics_frame.set();
	}
	void end_physics_step() { engine->in_physics_frame.clear(); }
};

// A letter key by its code.
constexpr Key letter(char p_c) {
	return Key(uint32_t(p_c));
}

Ref<InputEventKey> key(Key p_code, bool p_pressed, Key p_physical = Key::NONE, Key p_label = Key::NONE, bool p_echo = false) {
	Ref<InputEventKey> ev;
	ev.instantiate();
	ev->set_keycode(p_code);
	ev->set_physical_keycode(p_physical);
	ev->set_key_label(p_label);
	ev->set_pressed(p_pressed);
	ev->set_echo(p_echo);
	return ev;
}

Ref<InputEventMouseMotion> motion(const Vector2 &p_pos, const Vector2 &p_relative, BitField<MouseButtonMask> p_mask = MouseButtonMask::NONE) {
	Ref<InputEventMouseMotion> ev;
	ev.instantiate();
	ev->set_position(p_pos);
	ev->set_global_position(p_pos);
	ev->set_relative(p_relative);
	ev->set_screen_relative(p_relative);
	ev->set_button_mask(p_mask);
	return ev;
}

Ref<InputEventMouseButton> mouse_button(MouseButton p_button, bool p_pressed, const Vector2 &p_pos = Vector2()) {
	Ref<InputEventMouseButton> ev;
	ev.instantiate();
	ev->set_button_index(p_button);
	ev->set_pressed(p_pressed);
	ev->set_position(p_pos);
	ev->set_global_position(p_pos);
	return ev;
}

Ref<InputEventScreenTouch> touch(int p_index, bool p_pressed, const Vector2 &p_pos) {
	Ref<InputEventScreenTouch> ev;
	ev.instantiate();
	ev->set_index(p_index);
	ev->set_pressed(p_pressed);
	ev->set_position(p_pos);
	return ev;
}

Ref<InputEventScreenDrag> drag(int p_index, const Vector2 &p_pos, const Vector2 &p_relative) {
	Ref<InputEventScreenDrag> ev;
	ev.instantiate();
	ev->set_index(p_index);
	ev->set_position(p_pos);
	ev->set_relative(p_relative);
	ev->set_screen_relative(p_relative);
	return ev;
}

Ref<InputEventJoypadMotion> axis(JoyAxis p_axis, float p_value, int p_device = 0) {
	return InputEventJoypadMotion::create_reference(p_axis, p_value, p_device);
}

// The class of each dispatched event with its device, in order.
std::vector<std::string> dispatch_log() {
	std::vector<std::string> log;
	for (const Ref<InputEvent> &ev : dispatched) {
		log.push_back(to_std(ev->get_class()) + "@" + std::to_string(ev->get_device()));
	}
	return log;
}

/* Entry and buffering */

TEST_F(InputTest, AccumulatedMotionWaitsForTheFlushAsOneEvent) {
	input->parse_input_event(motion(Vector2(10, 10), Vector2(1, 0)));
	input->parse_input_event(motion(Vector2(12, 10), Vector2(2, 0)));
	EXPECT_TRUE(dispatched.empty());
	EXPECT_EQ(input->get_mouse_position(), Vector2());

	input->flush_buffered_events();
	ASSERT_EQ(dispatched.size(), 1u);
	const Ref<InputEventMouseMotion> merged = dispatched[0];
	EXPECT_EQ(merged->get_relative(), Vector2(3, 0));
	EXPECT_EQ(input->get_mouse_position(), Vector2(12, 10));

	// A second flush has nothing left to process.
	input->flush_buffered_events();
	EXPECT_EQ(dispatched.size(), 1u);
}

TEST_F(InputTest, BufferingModes) {
	struct Case {
		const char *name;
		bool accumulate;
		bool agile;
		size_t before_flush;
		size_t after_flush;
	};
	const Case cases[] = {
		{ "accumulated", true, false, 0, 1 },
		{ "agile, not merged", false, true, 0, 2 },
		{ "immediate", false, false, 2, 2 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		dispatched.clear();
		input->set_use_accumulated_input(c.accumulate);
		input->set_agile_event_flushing(c.agile);
		input->parse_input_event(motion(Vector2(1, 1), Vector2(1, 1)));
		input->parse_input_event(motion(Vector2(2, 2), Vector2(1, 1)));
		EXPECT_EQ(dispatched.size(), c.before_flush);
		input->flush_buffered_events();
		EXPECT_EQ(dispatched.size(), c.after_flush);
	}
}

// Dispatch happens with the lock free, so a receiver may feed new events
// that the same flush then processes.
Input *reentrant_input = nullptr;
void reenter_dispatch(const Ref<InputEvent> &p_event) {
	dispatched.push_back(p_event);
	if (p_event->get_event_kind() == InputEventKind::KEY && dispatched.size() == 1) {
		reentrant_input->parse_input_event(key(letter('B'), true));
	}
}

TEST_F(InputTest, EventsFedDuringDispatchAreProcessedByTheSameFlush) {
	reentrant_input = input;
	input->set_event_dispatcher(reenter_dispatch);
	input->parse_input_event(key(Key::A, true));
	input->flush_buffered_events();
	EXPECT_EQ(dispatched.size(), 2u);
	EXPECT_TRUE(input->is_key_pressed(letter('B')));
}

TEST_F(InputTest, NullEventIsRefused) {
	ErrorCapture capture;
	input->parse_input_event(Ref<InputEvent>());
	input->flush_buffered_events();
	EXPECT_TRUE(dispatched.empty());
	EXPECT_EQ(capture.texts(), std::vector<std::string>({ "Required object \"rp_event\" is null." }));
}

/* Device state */

TEST_F(InputTest, KeySetsTrackCodesPhysicalCodesAndLabels) {
	immediate();
	input->parse_input_event(key(Key::NONE, true, Key::Q, Key::A));
	EXPECT_FALSE(input->is_key_pressed(Key::NONE));
	EXPECT_TRUE(input->is_physical_key_pressed(Key::Q));
	EXPECT_TRUE(input->is_key_label_pressed(Key::A));
	// The keycode set alone decides "anything pressed".
	EXPECT_FALSE(input->is_anything_pressed());

	input->parse_input_event(key(letter('W'), true, Key::Z, letter('W')));
	EXPECT_TRUE(input->is_key_pressed(letter('W')));
	EXPECT_TRUE(input->is_anything_pressed());

	// Echoes change nothing, not even a release.
	input->parse_input_event(key(letter('W'), false, Key::Z, letter('W'), true));
	EXPECT_TRUE(input->is_key_pressed(letter('W')));

	input->parse_input_event(key(letter('W'), false, Key::Z, letter('W')));
	EXPECT_FALSE(input->is_key_pressed(letter('W')));
	EXPECT_FALSE(input->is_physical_key_pressed(Key::Z));
	EXPECT_TRUE(input->is_physical_key_pressed(Key::Q));
}

TEST_F(InputTest, MouseButtonsAndJoypadState) {
	immediate();
	input->parse_input_event(mouse_button(MouseButton::RIGHT, true, Vector2(5, 6)));
	EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::RIGHT));
	EXPECT_FALSE(input->is_mouse_button_pressed(MouseButton::LEFT));
	EXPECT_EQ(int64_t(input->get_mouse_button_mask()), int64_t(MouseButtonMask::RIGHT));
	EXPECT_EQ(input->get_mouse_position(), Vector2(5, 6));

	{
		ErrorCapture capture;
		EXPECT_FALSE(input->is_mouse_button_pressed(MouseButton::NONE));
		EXPECT_EQ(capture.texts(), std::vector<std::string>({ "Condition \"button == MouseButton::NONE\" is true. Returning: MouseButtonMask::NONE" }));
	}

	Ref<InputEventJoypadButton> jb = InputEventJoypadButton::create_reference(JoyButton::X, 3);
	jb->set_pressed(true);
	input->parse_input_event(jb);
	input->parse_input_event(axis(JoyAxis::RIGHT_Y, -0.5f, 3));
	EXPECT_TRUE(input->is_joy_button_pressed(3, JoyButton::X));
	EXPECT_FALSE(input->is_joy_button_pressed(2, JoyButton::X));
	EXPECT_FLOAT_EQ(input->get_joy_axis(3, JoyAxis::RIGHT_Y), -0.5f);

	input->parse_input_event(key(letter('K'), true));
	input->release_all_pressed();
	EXPECT_FALSE(input->is_key_pressed(letter('K')));
	EXPECT_FALSE(input->is_joy_button_pressed(3, JoyButton::X));
	EXPECT_FLOAT_EQ(input->get_joy_axis(3, JoyAxis::RIGHT_Y), 0.0f);
	// The mouse keeps its buttons.
	EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::RIGHT));
}

/* Actions */

TEST_F(InputTest, JustPressedAndReleasedFollowTheFrameCounters) {
	add_action("jump", { key(Key::SPACE, false), key(letter('W'), false) });
	engine->process_frames.set(10);
	engine->physics_frames.set(20);

	// Flushed before the frame: seen by the process step and the first
	// physics step of that frame.
	const Ref<InputEventKey> space_down = key(Key::SPACE, true);
	input->parse_input_event(space_down);
	input->flush_buffered_events();
	EXPECT_TRUE(input->is_action_pressed("jump"));
	EXPECT_TRUE(input->is_action_just_pressed("jump"));
	EXPECT_TRUE(input->is_action_just_pressed_by_event("jump", space_down));
	EXPECT_FALSE(input->is_action_just_pressed_by_event("jump", key(Key::SPACE, true)));
	begin_physics_step();
	EXPECT_TRUE(input->is_action_just_pressed("jump"));
	end_physics_step();
	begin_physics_step();
	EXPECT_FALSE(input->is_action_just_pressed("jump"));
	end_physics_step();
	next_process_frame();
	EXPECT_FALSE(input->is_action_just_pressed("jump"));

	// A second key of the action: releasing one of the two keeps it held.
	input->parse_input_event(key(letter('W'), true));
	input->parse_input_event(key(Key::SPACE, false));
	input->flush_buffered_events();
	EXPECT_TRUE(input->is_action_pressed("jump"));
	EXPECT_FALSE(input->is_action_just_released("jump"));

	const Ref<InputEventKey> w_up = key(letter('W'), false);
	input->parse_input_event(w_up);
	input->flush_buffered_events();
	EXPECT_FALSE(input->is_action_pressed("jump"));
	EXPECT_TRUE(input->is_action_just_released("jump"));
	EXPECT_TRUE(input->is_action_just_released_by_event("jump", w_up));
	EXPECT_FALSE(input->is_anything_pressed());
}

TEST_F(InputTest, PressedAndReleasedInOneFrame) {
	add_action("fire", { key(letter('F'), false) });
	input->parse_input_event(key(letter('F'), true));
	input->parse_input_event(key(letter('F'), false));
	input->flush_buffered_events();
	EXPECT_TRUE(input->is_action_just_pressed("fire"));
	EXPECT_TRUE(input->is_action_just_released("fire"));

	// The legacy behaviour reports only the state the action ended in.
	memdelete(input);
	ProjectSettings::get_singleton()->set_setting("input_devices/compatibility/legacy_just_pressed_behavior", true);
	create_input();
	input->parse_input_event(key(letter('F'), true));
	input->parse_input_event(key(letter('F'), false));
	input->flush_buffered_events();
	EXPECT_FALSE(input->is_action_just_pressed("fire"));
	EXPECT_TRUE(input->is_action_just_released("fire"));
}

TEST_F(InputTest, ActionsPressedFromCode) {
	add_action("walk", { key(letter('D'), false) });

	input->action_press("walk", 7.0f);
	EXPECT_FLOAT_EQ(input->get_action_strength("walk"), 1.0f);
	input->action_press("walk", -1.0f);
	EXPECT_FLOAT_EQ(input->get_action_strength("walk"), 0.0f);
	EXPECT_TRUE(input->is_action_pressed("walk"));
	// No event caused the press.
	EXPECT_FALSE(input->is_action_just_pressed_by_event("walk", key(letter('D'), true)));

	// Any release event of the action ends the press from code.
	immediate();
	input->action_press("walk", 0.5f);
	input->parse_input_event(key(letter('D'), false));
	EXPECT_FALSE(input->is_action_pressed("walk"));

	// A press from code inside a physics step shows in the next one.
	begin_physics_step();
	input->action_press("walk");
	EXPECT_FALSE(input->is_action_just_pressed("walk"));
	end_physics_step();
	begin_physics_step();
	EXPECT_TRUE(input->is_action_just_pressed("walk"));
	end_physics_step();

	// Release stamps the frames even for an action that was not held.
	input->action_release("walk");
	input->action_release("walk");
	EXPECT_TRUE(input->is_action_just_released("walk"));
	EXPECT_FLOAT_EQ(input->get_action_strength("walk"), 0.0f);
}

// Every access to the action states holds the input lock: one thread presses
// and releases actions, from code and by events, while another asks about
// them. The actions' states are created while the other thread looks them up.
// Run under ThreadSanitizer to see the accesses checked.
TEST_F(InputTest, ActionStatesAreSharedBetweenThreads) {
	immediate();
	input->set_event_dispatcher(nullptr);
	constexpr int ACTIONS = 64;
	std::vector<StringName> names;
	for (int i = 0; i < ACTIONS; i++) {
		names.push_back(StringName(String("act") + String::num_int64(i)));
		add_action(String(names.back()).utf8().get_data(), { key(Key(uint32_t(Key::F1) + i), false) });
	}
	std::atomic<bool> done{ false };
	std::thread writer([&] {
		for (int round = 0; round < 20; round++) {
			for (int i = 0; i < ACTIONS; i++) {
				input->action_press(names[i], 0.5f);
				input->parse_input_event(key(Key(uint32_t(Key::F1) + i), true));
				input->parse_input_event(key(Key(uint32_t(Key::F1) + i), false));
				input->action_release(names[i]);
			}
			input->release_all_pressed();
		}
		done = true;
	});
	int odd_strengths = 0;
	while (!done) {
		for (int i = 0; i < ACTIONS; i++) {
			const float strength = input->get_action_strength(names[i]);
			const float raw = input->get_action_raw_strength(names[i]);
			// Only whole states are seen: released, pressed from code, or by the key.
			odd_strengths += (strength != 0.0f && strength != 0.5f && strength != 1.0f);
			odd_strengths += (raw != 0.0f && raw != 0.5f && raw != 1.0f);
			(void)input->is_action_pressed(names[i]);
			(void)input->is_action_just_pressed(names[i]);
			(void)input->is_action_just_released(names[i]);
		}
		(void)input->is_anything_pressed();
	}
	writer.join();
	EXPECT_EQ(odd_strengths, 0);
	for (const StringName &name : names) {
		EXPECT_FALSE(input->is_action_pressed(name));
		EXPECT_EQ(input->get_action_strength(name), 0.0f);
	}
	EXPECT_FALSE(input->is_anything_pressed());
}

TEST_F(InputTest, ExactMatchingOfActions) {
	immediate();
	add_action("save", { key(letter('S'), false) });
	Ref<InputEventKey> ctrl_s = key(letter('S'), true);
	ctrl_s->set_ctrl_pressed(true);
	input->parse_input_event(ctrl_s);
	EXPECT_TRUE(input->is_action_pressed("save"));
	EXPECT_FALSE(input->is_action_pressed("save", true));
	EXPECT_FALSE(input->is_action_just_pressed("save", true));
	EXPECT_FLOAT_EQ(input->get_action_strength("save", true), 0.0f);
	EXPECT_FLOAT_EQ(input->get_action_strength("save"), 1.0f);
}

TEST_F(InputTest, StrengthsGoThroughTheActionDeadzone) {
	immediate();
	add_action("right", { axis(JoyAxis::LEFT_X, 1.0f, -1) }, 0.5f);
	add_action("left", { axis(JoyAxis::LEFT_X, -1.0f, -1) }, 0.5f);

	input->parse_input_event(axis(JoyAxis::LEFT_X, 0.75f, 1));
	EXPECT_TRUE(input->is_action_pressed("right"));
	EXPECT_FLOAT_EQ(input->get_action_strength("right"), 0.5f);
	EXPECT_FLOAT_EQ(input->get_action_raw_strength("right"), 0.75f);
	EXPECT_FLOAT_EQ(input->get_axis("left", "right"), 0.5f);

	// Two devices hold the action; it stays held until both let go.
	input->parse_input_event(axis(JoyAxis::LEFT_X, 1.0f, 2));
	input->parse_input_event(axis(JoyAxis::LEFT_X, 0.0f, 1));
	EXPECT_TRUE(input->is_action_pressed("right"));
	EXPECT_FLOAT_EQ(input->get_action_strength("right"), 1.0f);
	input->parse_input_event(axis(JoyAxis::LEFT_X, 0.2f, 2));
	EXPECT_FALSE(input->is_action_pressed("right"));
	EXPECT_FLOAT_EQ(input->get_action_strength("right"), 0.0f);
	EXPECT_FLOAT_EQ(input->get_action_raw_strength("right"), 0.2f);
}

TEST_F(InputTest, VectorsFromFourActions) {
	for (const char *name : { "nx", "px", "ny", "py" }) {
		map->add_action(name, 0.5f);
	}
	struct Case {
		float px, py, deadzone;
		Vector2 expected;
	};
	const Case cases[] = {
		{ 0.3f, 0.0f, 0.5f, Vector2(0, 0) },
		{ 0.75f, 0.0f, 0.5f, Vector2(0.5f, 0) },
		{ 1.0f, 1.0f, 0.5f, Vector2(Math::SQRT12, Math::SQRT12) },
		// No deadzone given: the average of the four actions' (0.5).
		{ 0.75f, 0.0f, -1.0f, Vector2(0.5f, 0) },
	};
	for (const Case &c : cases) {
		input->action_press("px", c.px);
		input->action_press("py", c.py);
		const Vector2 v = input->get_vector("nx", "px", "ny", "py", c.deadzone);
		EXPECT_NEAR(v.x, c.expected.x, 1e-5);
		EXPECT_NEAR(v.y, c.expected.y, 1e-5);
	}
}

TEST_F(InputTest, UnknownActionsAreReported) {
	map->add_action("jump");
	ErrorCapture capture;
	EXPECT_FALSE(input->is_action_pressed("jumq"));
	EXPECT_FLOAT_EQ(input->get_action_strength("jumq"), 0.0f);
	input->action_press("jumq");
	EXPECT_FALSE(input->is_action_just_pressed_by_event("jump", Ref<InputEvent>()));
	ASSERT_EQ(capture.errors.size(), 4u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!InputMap::get_singleton()->has_action(p_action)\" is true. Returning: false");
	EXPECT_EQ(capture.errors[0].message, "The InputMap action \"jumq\" doesn't exist. Did you mean \"jump\"?");
	EXPECT_EQ(capture.errors[1].error, "Condition \"!InputMap::get_singleton()->has_action(p_action)\" is true. Returning: 0.0");
	EXPECT_EQ(capture.errors[2].error, "Condition \"!InputMap::get_singleton()->has_action(p_action)\" is true.");
	EXPECT_EQ(capture.errors[3].error, "Required object \"rp_event\" is null.");
}

TEST_F(InputTest, EventsPastTheSlotsAreReportedButStillDispatched) {
	immediate();
	map->add_action("many");
	for (int i = 0; i < 33; i++) {
		map->action_add_event("many", InputEventJoypadButton::create_reference(JoyButton(i), -1));
	}
	add_action("also", { InputEventJoypadButton::create_reference(JoyButton(32), -1) });

	ErrorCapture capture;
	Ref<InputEventJoypadButton> ev = InputEventJoypadButton::create_reference(JoyButton(32), 0);
	ev->set_pressed(true);
	input->parse_input_event(ev);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"event_index >= (int)MAX_EVENT\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Input singleton does not support more than 32 events assigned to an action.");
	EXPECT_FALSE(input->is_action_pressed("many"));
	EXPECT_TRUE(input->is_action_pressed("also"));
	EXPECT_EQ(dispatched.size(), 1u);
}

TEST_F(InputTest, ErasingBoundEventsReleasesTheAction) {
	immediate();
	const Ref<InputEventKey> bound = key(letter('E'), false);
	add_action("use", { bound, key(letter('R'), false) });
	input->parse_input_event(key(letter('E'), true));
	ASSERT_TRUE(input->is_action_pressed("use"));
	map->action_erase_event("use", bound);
	EXPECT_FALSE(input->is_action_pressed("use"));

	input->parse_input_event(key(letter('R'), true));
	ASSERT_TRUE(input->is_action_pressed("use"));
	map->action_erase_events("use");
	EXPECT_FALSE(input->is_action_pressed("use"));
}

/* Emulation */

TEST_F(InputTest, TouchFromMouse) {
	immediate();
	input->set_emulate_touch_from_mouse(true);
	input->parse_input_event(mouse_button(MouseButton::LEFT, true, Vector2(4, 4)));
	input->parse_input_event(motion(Vector2(6, 4), Vector2(2, 0), MouseButtonMask::LEFT));
	input->parse_input_event(mouse_button(MouseButton::RIGHT, true, Vector2(6, 4)));
	EXPECT_EQ(dispatch_log(), std::vector<std::string>({
									  "InputEventScreenTouch@-1",
									  "InputEventMouseButton@0",
									  "InputEventScreenDrag@-1",
									  "InputEventMouseMotion@0",
									  "InputEventMouseButton@0",
							  }));
	const Ref<InputEventScreenTouch> t = dispatched[0];
	EXPECT_TRUE(t->is_pressed());
	EXPECT_EQ(t->get_position(), Vector2(4, 4));
	const Ref<InputEventScreenDrag> d = dispatched[2];
	EXPECT_EQ(d->get_position(), Vector2(6, 4));
	EXPECT_EQ(d->get_relative(), Vector2(2, 0));
}

TEST_F(InputTest, MouseFromTouchFollowsTheFirstTouchOnly) {
	immediate();
	input->set_emulate_mouse_from_touch(true);
	input->parse_input_event(touch(0, true, Vector2(1, 1)));
	input->parse_input_event(touch(1, true, Vector2(9, 9)));
	EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::LEFT));
	EXPECT_EQ(input->get_mouse_position(), Vector2(1, 1));

	input->parse_input_event(drag(1, Vector2(8, 8), Vector2(-1, -1)));
	input->parse_input_event(drag(0, Vector2(3, 1), Vector2(2, 0)));
	EXPECT_EQ(input->get_mouse_position(), Vector2(3, 1));

	input->parse_input_event(touch(1, false, Vector2(8, 8)));
	EXPECT_TRUE(input->is_mouse_button_pressed(MouseButton::LEFT));
	input->parse_input_event(touch(0, false, Vector2(3, 1)));
	EXPECT_FALSE(input->is_mouse_button_pressed(MouseButton::LEFT));

	EXPECT_EQ(dispatch_log(), std::vector<std::string>({
									  "InputEventMouseButton@-1",
									  "InputEventScreenTouch@0",
									  "InputEventScreenTouch@0",
									  "InputEventScreenDrag@0",
									  "InputEventMouseMotion@-1",
									  "InputEventScreenDrag@0",
									  "InputEventScreenTouch@0",
									  "InputEventMouseButton@-1",
									  "InputEventScreenTouch@0",
							  }));

	// A touch that is still down is let go through the focus hook.
	input->parse_input_event(touch(2, true, Vector2(5, 5)));
	dispatched.clear();
	input->release_emulated_touch_button();
	EXPECT_FALSE(input->is_mouse_button_pressed(MouseButton::LEFT));
	EXPECT_EQ(dispatch_log(), std::vector<std::string>({ "InputEventMouseButton@-1" }));
	input->release_emulated_touch_button();
	EXPECT_EQ(dispatched.size(), 1u);
}

TEST_F(InputTest, GesturesAreDispatchedOnce) {
	immediate();
	Ref<InputEventMagnifyGesture> g;
	g.instantiate();
	input->parse_input_event(g);
	EXPECT_EQ(dispatched.size(), 1u);
}

/* Velocity */

TEST_F(InputTest, MouseVelocityTrack) {
	immediate();
	os->ticks += 50000;
	input->parse_input_event(motion(Vector2(10, 0), Vector2(10, 0)));
	// Less than the minimum reference frame: no estimate yet.
	EXPECT_EQ(input->get_last_mouse_velocity(), Vector2());
	os->ticks += 50000;
	input->parse_input_event(motion(Vector2(20, 0), Vector2(10, 0)));
	const Vector2 v = input->get_last_mouse_velocity();
	EXPECT_NEAR(v.x, 200.0f, 1e-3);

	// More than 3 s without motion: the estimate decays to zero.
	os->ticks += 3100000;
	EXPECT_EQ(input->get_last_mouse_velocity(), Vector2());

	// A pause that wraps a 32-bit microsecond count is still a long pause.
	os->ticks += 50000;
	input->parse_input_event(motion(Vector2(30, 0), Vector2(10, 0)));
	os->ticks += 60000;
	input->parse_input_event(motion(Vector2(40, 0), Vector2(10, 0)));
	ASSERT_NE(input->get_last_mouse_velocity(), Vector2());
	os->ticks += (uint64_t(1) << 32) + 1000;
	EXPECT_EQ(input->get_last_mouse_screen_velocity(), Vector2());
}

/* Mouse mode and cursor */

Input::MouseMode hook_mode = Input::MOUSE_MODE_VISIBLE;
void set_mode_hook(Input::MouseMode p_mode) {
	hook_mode = p_mode;
}
Input::MouseMode get_mode_hook() {
	return hook_mode;
}

TEST_F(InputTest, MouseModeAndCursorGoThroughTheHooks) {
	// Neutral until a display server installs its own.
	input->set_mouse_mode(Input::MOUSE_MODE_CAPTURED);
	input->warp_mouse(Vector2(1, 2));
	input->set_custom_mouse_cursor(Ref<Resource>());
	EXPECT_EQ(input->get_mouse_mode(), Input::MOUSE_MODE_VISIBLE);
	EXPECT_EQ(input->get_current_cursor_shape(), Input::CURSOR_ARROW);

	Input::set_mouse_mode_hook = set_mode_hook;
	Input::get_mouse_mode_hook = get_mode_hook;
	input->set_mouse_mode(Input::MOUSE_MODE_CONFINED);
	EXPECT_EQ(input->get_mouse_mode(), Input::MOUSE_MODE_CONFINED);
	{
		ErrorCapture capture;
		input->set_mouse_mode(Input::MOUSE_MODE_MAX);
		input->set_custom_mouse_cursor(Ref<Resource>(), Input::CURSOR_MAX);
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[0].error, "Index p_mode = 5 is out of bounds (MouseMode::MOUSE_MODE_MAX = 5).");
		EXPECT_EQ(capture.errors[1].error, "Index p_shape = 17 is out of bounds (CursorShape::CURSOR_MAX = 17).");
	}
	EXPECT_EQ(hook_mode, Input::MOUSE_MODE_CONFINED);
	Input::set_mouse_mode_hook = [](Input::MouseMode) {};
	Input::get_mouse_mode_hook = []() { return Input::MOUSE_MODE_VISIBLE; };
}

TEST_F(InputTest, NewDefaultCursorShapeQueuesAGeneratedMotion) {
	input->set_mouse_position(Vector2(7, 8));
	input->set_default_cursor_shape(Input::CURSOR_ARROW);
	input->flush_buffered_events();
	EXPECT_TRUE(dispatched.empty());

	input->set_default_cursor_shape(Input::CURSOR_IBEAM);
	EXPECT_EQ(input->get_default_cursor_shape(), Input::CURSOR_IBEAM);
	EXPECT_TRUE(dispatched.empty());
	input->flush_buffered_events();
	ASSERT_EQ(dispatch_log(), std::vector<std::string>({ "InputEventMouseMotion@-2" }));
	EXPECT_EQ(Ref<InputEventMouseMotion>(dispatched[0])->get_global_position(), Vector2(7, 8));
}

/* Producers */

TEST_F(InputTest, MidiEventsArriveThroughTheDriverHandler) {
	const uint8_t note[2] = { 60, 100 };
	MIDIDriver::send_event(0, 0x90, note, 2);
	input->flush_buffered_events();
	ASSERT_EQ(dispatched.size(), 1u);
	EXPECT_EQ(to_std(dispatched[0]->get_class()), "InputEventMIDI");

	// Once the input object is gone, the driver drops events.
	memdelete(input);
	input = nullptr;
	MIDIDriver::send_event(0, 0x90, note, 2);
	create_input();
	input->flush_buffered_events();
	EXPECT_EQ(dispatched.size(), 1u);
}

/* Script interface */

TEST_F(InputTest, ScriptInterface) {
	EXPECT_FALSE(ClassDB::can_instantiate("Input"));
	List<MethodInfo> methods;
	ClassDB::get_method_list("Input", &methods, true);
	EXPECT_EQ(methods.size(), 58);

	map->add_action("go");
	call_bound("Input", input, "action_press", { "go" });
	EXPECT_EQ(call_bound("Input", input, "is_action_pressed", { "go" }), Variant(true));
	EXPECT_EQ(call_bound("Input", input, "get_action_strength", { "go" }), Variant(1.0));
	EXPECT_EQ(call_bound("Input", input, "get_vector", { "go", "go", "go", "go" }), Variant(Vector2()));
	call_bound("Input", input, "action_release", { "go" });
	EXPECT_EQ(call_bound("Input", input, "is_action_just_released", { "go" }), Variant(true));

	call_bound("Input", input, "vibrate_handheld");
	ASSERT_EQ(os->vibrations.size(), 1u);
	EXPECT_EQ(os->vibrations[0].first, 500);
	EXPECT_FLOAT_EQ(os->vibrations[0].second, -1.0f);

	call_bound("Input", input, "set_default_cursor_shape", { 3 });
	call_bound("Input", input, "set_default_cursor_shape");
	EXPECT_EQ(input->get_default_cursor_shape(), Input::CURSOR_ARROW);

	// Null event arguments reach the method's own check.
	{
		ErrorCapture capture;
		call_bound("Input", input, "parse_input_event", { Variant() });
		EXPECT_EQ(capture.texts(), std::vector<std::string>({ "Required object \"rp_event\" is null." }));
	}

	Variant mode;
	ASSERT_TRUE(ClassDB::get_property(input, "mouse_mode", mode));
	EXPECT_EQ(mode.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(mode), 0);

	EXPECT_EQ(ClassDB::get_integer_constant("Input", "MOUSE_MODE_MAX"), 5);
	EXPECT_EQ(ClassDB::get_integer_constant("Input", "CURSOR_HELP"), 16);
	EXPECT_FALSE(ClassDB::has_integer_constant("Input", "CURSOR_MAX"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Input", "CURSOR_HELP"), StringName("CursorShape"));
	EXPECT_TRUE(ClassDB::has_signal("Input", "joy_connection_changed"));
}

} // namespace
