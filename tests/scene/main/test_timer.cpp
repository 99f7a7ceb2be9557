// The Timer node: counting in idle frames and physics ticks, one shot,
// autostart, pausing, switching the process callback, and its refusals.

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "node_services_test.h"
#include "scene/main/timer.h"

#include <cmath>
#include <functional>

namespace {

// Counts "timeout" emissions and runs an optional check inside the handler.
class TimerTimeoutProbe : public Object {
	OVCLASS(TimerTimeoutProbe, Object);

public:
	int fired = 0;
	std::function<void()> inside;
	void on_timeout() {
		fired++;
		if (inside) {
			inside();
		}
	}
};

class TimerTest : public NodeServicesTest {
protected:
	Engine *own_engine = nullptr;
	TimerTimeoutProbe probe;

	void SetUp() override {
		NodeServicesTest::SetUp();
		if (!ClassDB::class_exists("Timer")) {
			ClassDB::register_class<Timer>();
		}
		if (Engine::get_singleton() == nullptr) {
			own_engine = memnew(Engine);
		}
		Engine::get_singleton()->process_step.set(0.0);
	}
	void TearDown() override {
		NodeServicesTest::TearDown();
		if (own_engine) {
			memdelete(own_engine);
		}
	}

	Timer *make_timer(double p_wait, bool p_in_tree = true) {
		Timer *t = memnew(Timer);
		t->set_name("T");
		t->set_wait_time(p_wait);
		t->connect("timeout", callable_mp(&probe, &TimerTimeoutProbe::on_timeout));
		if (p_in_tree) {
			root()->add_child(t);
		}
		return t;
	}
};

} // namespace

TEST_F(TimerTest, NewTimerAndStartArguments) {
	Timer *t = make_timer(1.0);
	EXPECT_TRUE(t->is_stopped());
	EXPECT_EQ(t->get_time_left(), 0.0);
	EXPECT_EQ(t->get_timer_process_callback(), Timer::TIMER_PROCESS_IDLE);
	EXPECT_FALSE(t->is_processing_internal());

	t->start(0);
	EXPECT_EQ(t->get_wait_time(), 1.0);
	EXPECT_EQ(t->get_time_left(), 1.0);
	EXPECT_TRUE(t->is_processing_internal());
	t->start(-5);
	EXPECT_EQ(t->get_wait_time(), 1.0);
	t->start(2.5);
	EXPECT_EQ(t->get_wait_time(), 2.5);
	EXPECT_EQ(t->get_time_left(), 2.5);

	t->stop();
	EXPECT_TRUE(t->is_stopped());
	EXPECT_FALSE(t->is_processing_internal());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(TimerTest, IdleCountdownFiresBelowZeroWithoutCatchingUp) {
	Timer *t = make_timer(0.5);
	t->start();
	tree->process(0.25);
	tree->process(0.25);
	EXPECT_EQ(probe.fired, 0); // Exactly 0 left: not yet.
	EXPECT_TRUE(t->is_stopped());
	tree->process(0.25);
	EXPECT_EQ(probe.fired, 1);
	EXPECT_DOUBLE_EQ(t->get_time_left(), 0.25);

	// A 0.1 s repeat stepped by 0.25 s: one timeout per step, negative remainder.
	t->set_wait_time(0.1);
	t->start();
	probe.fired = 0;
	tree->process(0.25);
	EXPECT_EQ(probe.fired, 1);
	EXPECT_TRUE(t->is_stopped()); // -0.05 left, still counting.
	tree->process(0.25);
	EXPECT_EQ(probe.fired, 2);
	EXPECT_TRUE(t->is_processing_internal());

	// Physics ticks do not touch an idle timer.
	tree->physics_process(10.0);
	EXPECT_EQ(probe.fired, 2);
}

TEST_F(TimerTest, OneShotHasStoppedInsideItsHandler) {
	Timer *t = make_timer(0.1);
	t->set_one_shot(true);
	t->set_autostart(true);
	t->start();
	bool stopped_inside = false;
	bool autostart_inside = true;
	probe.inside = [&]() {
		stopped_inside = t->is_stopped();
		autostart_inside = t->has_autostart();
	};
	tree->process(0.2);
	EXPECT_EQ(probe.fired, 1);
	EXPECT_TRUE(stopped_inside);
	EXPECT_FALSE(autostart_inside);
	tree->process(0.2);
	EXPECT_EQ(probe.fired, 1);
	EXPECT_FALSE(t->is_processing_internal());
}

TEST_F(TimerTest, AutostartAtReadyAndOnlyInsideTheTree) {
	Timer *t = make_timer(0.1, false);
	t->set_autostart(true);
	root()->add_child(t);
	EXPECT_FALSE(t->has_autostart());
	EXPECT_EQ(t->get_time_left(), 0.1);
	tree->process(0.2);
	EXPECT_EQ(probe.fired, 1);

	capture.clear();
	Timer *outside = make_timer(1.0, false);
	outside->start(3.0);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!is_inside_tree()\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Unable to start the timer because it's not inside the scene tree. Either add it or set autostart to true.");
	EXPECT_EQ(outside->get_wait_time(), 1.0);
	EXPECT_TRUE(outside->is_stopped());
	memdelete(outside);
}

TEST_F(TimerTest, PausingHoldsTheCountWithoutStarting) {
	Timer *t = make_timer(1.0);
	t->set_paused(true);
	t->set_paused(false);
	EXPECT_FALSE(t->is_processing_internal()); // A stopped timer does not start.

	t->set_paused(true);
	t->start();
	EXPECT_EQ(t->get_time_left(), 1.0);
	EXPECT_FALSE(t->is_processing_internal());
	tree->process(0.75);
	EXPECT_EQ(t->get_time_left(), 1.0);
	t->set_paused(false);
	tree->process(0.75);
	EXPECT_DOUBLE_EQ(t->get_time_left(), 0.25);
	EXPECT_FALSE(t->is_paused());
	EXPECT_EQ(probe.fired, 0);
}

TEST_F(TimerTest, SwitchingTheProcessCallbackMovesARunningCountdown) {
	Timer *t = make_timer(1.0);
	t->start();
	t->set_timer_process_callback(Timer::TIMER_PROCESS_PHYSICS);
	EXPECT_FALSE(t->is_processing_internal());
	EXPECT_TRUE(t->is_physics_processing_internal());
	tree->process(0.5);
	EXPECT_EQ(t->get_time_left(), 1.0);
	tree->physics_process(0.5);
	EXPECT_DOUBLE_EQ(t->get_time_left(), 0.5);

	// A stopped timer switches nothing on.
	t->stop();
	t->set_timer_process_callback(Timer::TIMER_PROCESS_IDLE);
	EXPECT_FALSE(t->is_processing_internal());
	EXPECT_FALSE(t->is_physics_processing_internal());
}

TEST_F(TimerTest, IgnoringTheTimeScaleSubtractsTheUnscaledStep) {
	Timer *t = make_timer(1.0);
	t->set_timer_process_callback(Timer::TIMER_PROCESS_PHYSICS);
	t->set_ignore_time_scale(true);
	t->start();
	Engine::get_singleton()->process_step.set(0.3);
	tree->physics_process(0.05); // The scaled tick is not used.
	EXPECT_DOUBLE_EQ(t->get_time_left(), 0.7);
	tree->physics_process(0.05);
	EXPECT_DOUBLE_EQ(t->get_time_left(), 0.4);
}

TEST_F(TimerTest, WaitTimesThatAreNotPositiveOrNotFiniteAreRefused) {
	Timer *t = make_timer(2.0);
	struct Case {
		double time;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ 0.0, "Condition \"p_time <= 0\" is true.", "Time should be greater than zero." },
		{ -1.0, "Condition \"p_time <= 0\" is true.", "Time should be greater than zero." },
		{ NAN, "Condition \"!Math::is_finite(p_time)\" is true.", "Time should be a finite number." },
		{ INFINITY, "Condition \"!Math::is_finite(p_time)\" is true.", "Time should be a finite number." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.time);
		capture.clear();
		t->set_wait_time(c.time);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].message, c.message);
		EXPECT_EQ(t->get_wait_time(), 2.0);
	}
	// start() with a non-finite time changes nothing either.
	capture.clear();
	t->start(INFINITY);
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_TRUE(t->is_stopped());
	EXPECT_EQ(t->get_wait_time(), 2.0);
}

TEST_F(TimerTest, VeryLowWaitTimesWarn) {
	const struct {
		double time;
		bool warns;
	} cases[] = { { 0.0499, true }, { 0.04999, false }, { 0.05, false }, { 1.0, false } };
	Timer *t = make_timer(1.0);
	for (const auto &c : cases) {
		SCOPED_TRACE(c.time);
		t->set_wait_time(c.time);
		const PackedStringArray w = t->get_configuration_warnings();
		ASSERT_EQ(w.size(), c.warns ? 1 : 0);
		if (c.warns) {
			EXPECT_EQ(to_std(w[0]), "Very low timer wait times (< 0.05 seconds) may behave in significantly different ways depending on the rendered or physics frame rate.\nConsider using a script's process loop instead of relying on a Timer for very low wait times.");
		}
	}
}

TEST_F(TimerTest, ScriptInterface) {
	Timer *t = make_timer(1.0);
	call_bound("Timer", t, "start");
	EXPECT_EQ(t->get_time_left(), 1.0);
	EXPECT_EQ(int(call_bound("Timer", t, "get_timer_process_callback")), 1);
	EXPECT_EQ(ClassDB::get_integer_constant("Timer", "TIMER_PROCESS_PHYSICS"), 0);
	EXPECT_TRUE(ClassDB::has_signal("Timer", "timeout"));
	// "time_left" has no setter.
	bool valid = true;
	t->set("time_left", 5.0, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(double(t->get("wait_time")), 1.0);
}
