// Scene timers and tween stepping by the tree: kinds of step, pause and time
// scale, creation order, handlers run without the tree lock, and tweens that
// callbacks remove from the tree during the walk.

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "node_services_test.h"
#include "scene/animation/tween.h"

#include <cmath>
#include <functional>
#include <thread>

namespace {

// Runs a test-given action for each "timeout" it hears, and counts them.
class TreeTimerProbe : public Object {
	OVCLASS(TreeTimerProbe, Object);

public:
	std::vector<std::string> log;
	std::function<void(const std::string &)> action;
	void on_timeout(const String &p_name) {
		log.push_back(to_std(p_name));
		if (action) {
			action(to_std(p_name));
		}
	}
	void cb(const String &p_name) { on_timeout(p_name); }
};

// Whether another thread can take the mutex right now.
bool tree_lock_free_for_others(const Mutex &p_mutex) {
	bool taken = false;
	std::thread other([&]() {
		taken = p_mutex.try_lock();
		if (taken) {
			p_mutex.unlock();
		}
	});
	other.join();
	return taken;
}

class SceneTreeTimersTest : public NodeServicesTest {
protected:
	Engine *own_engine = nullptr;
	TreeTimerProbe probe;

	void SetUp() override {
		NodeServicesTest::SetUp();
		if (!ClassDB::class_exists("Tween")) {
			ClassDB::register_class<Tween>();
		}
		if (!ClassDB::class_exists("SceneTreeTimer")) {
			ClassDB::register_class<SceneTreeTimer>();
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

	Ref<SceneTreeTimer> timer(const char *p_name, double p_time, bool p_always = true, bool p_physics = false, bool p_ignore_scale = false) {
		Ref<SceneTreeTimer> t = tree->create_timer(p_time, p_always, p_physics, p_ignore_scale);
		t->connect("timeout", callable_mp(&probe, &TreeTimerProbe::on_timeout).bind(String(p_name)));
		return t;
	}
	Callable cb(const char *p_name) { return callable_mp(&probe, &TreeTimerProbe::cb).bind(String(p_name)); }
};

} // namespace

TEST_F(SceneTreeTimersTest, TimersCountOnlyInTheirKindOfStepAndWhileAllowed) {
	Ref<SceneTreeTimer> idle = timer("idle", 1.0);
	Ref<SceneTreeTimer> phys = timer("phys", 1.0, true, true);
	Ref<SceneTreeTimer> stops = timer("stops", 1.0, false);

	tree->step_timers(0.25, true);
	EXPECT_EQ(idle->get_time_left(), 1.0);
	EXPECT_EQ(phys->get_time_left(), 0.75);
	tree->step_timers(0.25, false);
	EXPECT_EQ(idle->get_time_left(), 0.75);
	EXPECT_EQ(phys->get_time_left(), 0.75);

	tree->set_pause(true);
	tree->step_timers(0.25, false);
	EXPECT_EQ(idle->get_time_left(), 0.5); // Processes always.
	EXPECT_EQ(stops->get_time_left(), 0.75); // Held while paused.
	tree->set_pause(false);

	// Two timers that run out in one step fire in creation order, then leave the list.
	tree->step_timers(0.75, false);
	EXPECT_EQ(probe.log, (std::vector<std::string>{ "idle", "stops" }));
	EXPECT_EQ(idle->get_time_left(), 0.0); // Never negative.
	tree->step_timers(5.0, false);
	EXPECT_EQ(probe.log.size(), 2u);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneTreeTimersTest, TimeScaleAndTheUnscaledStep) {
	// Deltas given to the step are scaled; a timer that ignores the scale takes the frame's unscaled step.
	Engine::get_singleton()->process_step.set(0.5);
	Ref<SceneTreeTimer> scaled = timer("scaled", 1.0);
	Ref<SceneTreeTimer> real = timer("real", 1.0, true, false, true);
	Ref<SceneTreeTimer> real_phys = timer("real_phys", 1.0, true, true, true);
	tree->step_timers(0.25, false); // Time scale 0.5.
	EXPECT_EQ(scaled->get_time_left(), 0.75);
	EXPECT_EQ(real->get_time_left(), 0.5);
	tree->step_timers(0.1, true);
	EXPECT_EQ(real_phys->get_time_left(), 0.5); // The frame's step at each physics step.
	tree->step_timers(0.1, true);
	EXPECT_EQ(probe.log, (std::vector<std::string>{ "real_phys" }));
}

TEST_F(SceneTreeTimersTest, TimerMadeInAHandlerWaitsForTheNextStepAndHandlersRunUnlocked) {
	timer("first", 0.1);
	bool unlocked = false;
	probe.action = [&](const std::string &p_name) {
		if (p_name == "first") {
			unlocked = tree_lock_free_for_others(tree->tree_lock);
			timer("second", 0.0);
		}
	};
	tree->step_timers(0.2, false);
	EXPECT_EQ(probe.log, (std::vector<std::string>{ "first" }));
	EXPECT_TRUE(unlocked);
	tree->step_timers(0.2, false);
	EXPECT_EQ(probe.log, (std::vector<std::string>{ "first", "second" }));
}

TEST_F(SceneTreeTimersTest, NonFiniteTimesAreRefused) {
	for (double bad : { double(NAN), double(INFINITY), -double(INFINITY) }) {
		SCOPED_TRACE(bad);
		capture.clear();
		EXPECT_TRUE(tree->create_timer(bad).is_null());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].message, "Time should be a finite number.");
	}
	Ref<SceneTreeTimer> t = tree->create_timer(2.0);
	capture.clear();
	t->set_time_left(NAN);
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(t->get_time_left(), 2.0);
}

TEST_F(SceneTreeTimersTest, TweensStepInTheirModeAndPauseRule) {
	struct Case {
		const char *name;
		Tween::TweenProcessMode mode;
		Tween::TweenPauseMode pause;
		double after_idle;
		double after_physics;
		double after_paused_idle;
	};
	const Case cases[] = {
		{ "idle", Tween::TWEEN_PROCESS_IDLE, Tween::TWEEN_PAUSE_BOUND, 0.25, 0.25, 0.25 },
		{ "physics", Tween::TWEEN_PROCESS_PHYSICS, Tween::TWEEN_PAUSE_STOP, 0.0, 0.25, 0.25 },
		{ "always", Tween::TWEEN_PROCESS_IDLE, Tween::TWEEN_PAUSE_PROCESS, 0.25, 0.25, 0.5 },
	};
	std::vector<Ref<Tween>> tweens;
	for (const Case &c : cases) {
		Ref<Tween> t = tree->create_tween();
		t->set_process_mode(c.mode)->set_pause_mode(c.pause);
		t->tween_interval(10.0);
		tweens.push_back(t);
	}
	tree->step_tweens(0.25, false);
	for (size_t i = 0; i < tweens.size(); i++) {
		EXPECT_EQ(tweens[i]->get_total_elapsed_time(), cases[i].after_idle) << cases[i].name;
	}
	tree->step_tweens(0.25, true);
	for (size_t i = 0; i < tweens.size(); i++) {
		EXPECT_EQ(tweens[i]->get_total_elapsed_time(), cases[i].after_physics) << cases[i].name;
	}
	tree->set_pause(true);
	tree->step_tweens(0.25, false);
	for (size_t i = 0; i < tweens.size(); i++) {
		EXPECT_EQ(tweens[i]->get_total_elapsed_time(), cases[i].after_paused_idle) << cases[i].name;
	}
	tree->set_pause(false);

	// Ignoring the time scale takes the frame's unscaled step.
	Engine::get_singleton()->process_step.set(1.0);
	tweens[0]->set_ignore_time_scale(true);
	tree->step_tweens(0.25, false);
	EXPECT_EQ(tweens[0]->get_total_elapsed_time(), 1.25);
}

TEST_F(SceneTreeTimersTest, AFinishedTweenIsDroppedAtItsNextStep) {
	Ref<Tween> t = tree->create_tween();
	t->tween_interval(0.1);
	tree->step_tweens(0.2, false);
	EXPECT_TRUE(t->is_valid()); // Finished in this step, still listed.
	EXPECT_EQ(tree->get_processed_tweens().size(), 1);
	tree->step_tweens(0.2, false);
	EXPECT_FALSE(t->is_valid());
	EXPECT_EQ(tree->get_processed_tweens().size(), 0);
}

TEST_F(SceneTreeTimersTest, CallbacksThatRemoveTweensDuringTheWalk) {
	// Tween a's callback makes the tweens after it sub-tweens of a new tween,
	// which takes them off the tree's list in the middle of the walk.
	Ref<Tween> a = tree->create_tween();
	Ref<Tween> b = tree->create_tween();
	Ref<Tween> c = tree->create_tween();
	a->tween_callback(cb("a"));
	b->tween_callback(cb("b"));
	c->tween_callback(cb("c"));
	b->tween_interval(1.0);
	Ref<Tween> parent;
	probe.action = [&](const std::string &p_name) {
		if (p_name == "a") {
			parent = tree->create_tween();
			parent->tween_subtween(b);
			parent->tween_subtween(c);
		}
	};
	tree->step_tweens(0.1, false);
	// b and c were not stepped by the tree; the new tween waits for the next step.
	EXPECT_EQ(probe.log, (std::vector<std::string>{ "a" }));
	TypedArray<Tween> listed = tree->get_processed_tweens();
	ASSERT_EQ(listed.size(), 2);
	EXPECT_EQ(listed[0].get_validated_object(), a.ptr());
	EXPECT_EQ(listed[1].get_validated_object(), parent.ptr());

	// From now on only the parent advances them.
	tree->step_tweens(0.1, false);
	EXPECT_EQ(probe.log, (std::vector<std::string>{ "a", "b" }));
	EXPECT_EQ(b->get_total_elapsed_time(), 0.1);
	EXPECT_TRUE(capture.errors.empty());

	// A callback that kills and drops the tweens after it.
	probe.log.clear();
	probe.action = nullptr;
	Ref<Tween> d = tree->create_tween();
	Ref<Tween> e = tree->create_tween();
	d->tween_callback(cb("d"));
	e->tween_callback(cb("e"));
	probe.action = [&](const std::string &p_name) {
		if (p_name == "d") {
			e->kill();
			e = Ref<Tween>();
		}
	};
	tree->step_tweens(0.1, false);
	tree->step_tweens(0.1, false);
	EXPECT_EQ(probe.log, (std::vector<std::string>{ "d" }));
}

TEST_F(SceneTreeTimersTest, ATweenIsNotSteppedAgainFromInsideItsOwnStep) {
	Ref<Tween> t = tree->create_tween();
	t->tween_callback(cb("t"));
	t->tween_interval(1.0);
	probe.action = [&](const std::string &) { tree->step_tweens(0.5, false); };
	tree->step_tweens(0.1, false);
	EXPECT_EQ(probe.log.size(), 1u);
	EXPECT_EQ(t->get_total_elapsed_time(), 0.1);
	EXPECT_TRUE(t->is_running());
}

TEST_F(SceneTreeTimersTest, TweenCallbacksRunWithoutTheTreeLock) {
	Ref<Tween> t = tree->create_tween();
	t->tween_callback(cb("t"));
	bool unlocked = false;
	probe.action = [&](const std::string &) { unlocked = tree_lock_free_for_others(tree->tree_lock); };
	tree->step_tweens(0.1, false);
	EXPECT_EQ(probe.log.size(), 1u);
	EXPECT_TRUE(unlocked);
}

TEST_F(SceneTreeTimersTest, NodeTweensAreBoundToTheirNode) {
	Node *n = named("N", root());
	Ref<Tween> t = n->create_tween();
	t->tween_interval(10.0);
	EXPECT_EQ(to_std(t->to_string()).find(" (bound to N)") != std::string::npos, true);

	root()->remove_child(n); // Outside the tree the tween waits.
	tree->step_tweens(0.5, false);
	EXPECT_EQ(t->get_total_elapsed_time(), 0.0);
	root()->add_child(n);
	tree->step_tweens(0.5, false);
	EXPECT_EQ(t->get_total_elapsed_time(), 0.5);

	// A bound node that cannot process holds the tween.
	n->set_process_mode(Node::PROCESS_MODE_DISABLED);
	tree->step_tweens(0.5, false);
	EXPECT_EQ(t->get_total_elapsed_time(), 0.5);

	// Freed: dropped at the next step without any signal.
	memdelete(n);
	tree->step_tweens(0.5, false);
	EXPECT_FALSE(t->is_valid());
	EXPECT_EQ(tree->get_processed_tweens().size(), 0);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneTreeTimersTest, FrameStepsDriveTimersAndTweens) {
	Ref<SceneTreeTimer> idle = timer("idle", 0.1);
	Ref<SceneTreeTimer> phys = timer("phys", 0.1, true, true);
	Ref<Tween> t = tree->create_tween();
	t->tween_interval(10.0);
	tree->physics_process(0.2);
	EXPECT_EQ(probe.log, (std::vector<std::string>{ "phys" }));
	EXPECT_EQ(t->get_total_elapsed_time(), 0.0);
	tree->process(0.2);
	EXPECT_EQ(probe.log, (std::vector<std::string>{ "phys", "idle" }));
	EXPECT_EQ(t->get_total_elapsed_time(), 0.2);

}

TEST_F(SceneTreeTimersTest, FinalizeReleasesTimersAndClearsTweens) {
	SceneTree *own = memnew(SceneTree);
	own->initialize();
	Ref<SceneTreeTimer> left = own->create_timer(5.0);
	left->connect("timeout", cb("left"));
	Ref<Tween> t = own->create_tween();
	t->tween_interval(10.0);
	own->finalize();
	List<Object::Connection> connections;
	left->get_all_signal_connections(&connections);
	EXPECT_TRUE(connections.is_empty());
	EXPECT_FALSE(t->is_valid());
	EXPECT_EQ(own->get_processed_tweens().size(), 0);
	memdelete(own);
}

TEST_F(SceneTreeTimersTest, ATweenThatOutlivesItsTreeCanStillBeASubtween) {
	SceneTree *own = memnew(SceneTree);
	Ref<Tween> orphan = own->create_tween();
	orphan->tween_interval(1.0);
	memdelete(own); // Freed without finalize: the tween only remembers which tree made it.

	Ref<Tween> parent = tree->create_tween();
	EXPECT_TRUE(parent->tween_subtween(orphan).is_valid());
	tree->step_tweens(0.5, false);
	EXPECT_EQ(orphan->get_total_elapsed_time(), 0.5);
	EXPECT_TRUE(capture.errors.empty());
}
