// Tween stepping by hand: groups, loops and their signals, sub-tweens, the
// refusals of building and playing, and the guard against endless tweens
// whose steps take no time.

#include "scene/animation/tween.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "test_utils.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the tween's signals and the callbacks it runs, in order.
class TweenLogProbe : public Object {
	OVCLASS(TweenLogProbe, Object);

public:
	std::vector<std::string> log;
	void on_step_finished(int p_idx) { log.push_back("step_finished " + std::to_string(p_idx)); }
	void on_loop_finished(int p_loops) { log.push_back("loop_finished " + std::to_string(p_loops)); }
	void on_finished() { log.push_back("finished"); }
	void cb_a() { log.push_back("a"); }
	void cb_b() { log.push_back("b"); }
};

class TweenTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	TweenLogProbe probe;

	void SetUp() override {
		if (!ClassDB::class_exists("Tween")) {
			ClassDB::register_class<Tween>();
		}
	}

	Ref<Tween> make_tween() {
		Ref<Tween> t = memnew(Tween(nullptr));
		t->connect("step_finished", callable_mp(&probe, &TweenLogProbe::on_step_finished));
		t->connect("loop_finished", callable_mp(&probe, &TweenLogProbe::on_loop_finished));
		t->connect("finished", callable_mp(&probe, &TweenLogProbe::on_finished));
		return t;
	}
};

} // namespace

TEST_F(TweenTest, LoopsEmitTheirSignalsInOrderAndTheTweenEndsOneStepLater) {
	Ref<Tween> t = make_tween();
	t->tween_interval(1.0);
	t->set_loops(3);
	EXPECT_TRUE(t->step(0.5));
	EXPECT_TRUE(probe.log.empty());
	EXPECT_TRUE(t->step(2.5)); // Leftover time runs on through the following loops.
	EXPECT_EQ(probe.log, (std::vector<std::string>{ "step_finished 0", "loop_finished 1", "step_finished 0", "loop_finished 2", "step_finished 0", "finished" }));
	EXPECT_FALSE(t->is_running());
	EXPECT_TRUE(t->is_valid());
	EXPECT_FALSE(t->step(0.1)); // Only now is it to be dropped.
	EXPECT_EQ(t->get_total_elapsed_time(), 3.0);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(TweenTest, ParallelAndChainShapeTheGroups) {
	Ref<Tween> t = make_tween();
	t->set_parallel(true);
	t->tween_callback(callable_mp(&probe, &TweenLogProbe::cb_a));
	t->tween_interval(1.0);
	t->chain();
	t->tween_callback(callable_mp(&probe, &TweenLogProbe::cb_b));
	t->tween_interval(0.5);
	// Group 0: a and a 1 s wait; group 1: b and a 0.5 s wait.
	t->step(0.9);
	EXPECT_EQ(probe.log, (std::vector<std::string>{ "a" }));
	t->step(0.2);
	EXPECT_EQ(probe.log, (std::vector<std::string>{ "a", "step_finished 0", "b" }));
	t->step(0.45);
	EXPECT_EQ(probe.log.back(), "finished");
}

TEST_F(TweenTest, BuildingAndPlayingRefusals) {
	Ref<Tween> t = make_tween();
	t->tween_interval(1.0);
	t->step(0.1);
	EXPECT_TRUE(t->tween_interval(1.0).is_null());
	t->stop();
	EXPECT_TRUE(t->tween_interval(1.0).is_valid());

	t->kill();
	EXPECT_FALSE(t->is_valid());
	EXPECT_TRUE(t->tween_callback(callable_mp(&probe, &TweenLogProbe::cb_a)).is_null());
	t->play();
	EXPECT_FALSE(t->step(1.0));

	Ref<Tween> finished = make_tween();
	finished->tween_interval(0.1);
	finished->step(1.0);
	finished->play();

	EXPECT_EQ(capture.shown(), (std::vector<std::string>{
									   "Can't append to a Tween that has started. Use stop() first.",
									   "Tween invalid. Either finished or created outside scene tree.",
									   "Tween invalid. Either finished or created outside scene tree.",
									   "Can't play finished Tween, use stop() first to reset its state.",
							   }));

	// Made directly (as a script would): invalid from the start.
	capture.clear();
	Ref<Tween> direct;
	direct.instantiate();
	EXPECT_FALSE(direct->is_valid());
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Tween can't be created directly. Use create_tween() method." }));
}

TEST_F(TweenTest, AnEmptyTweenReportsAtItsFirstStep) {
	Ref<Tween> t = make_tween();
	EXPECT_FALSE(t->step(0.1));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, to_std(t->to_string()) + ": started with no Tweeners.");
	EXPECT_TRUE(probe.log.empty());
}

TEST_F(TweenTest, EndlessTweenOfInstantStepsEndsTheStepWithAReport) {
	Ref<Tween> t = make_tween();
	t->tween_callback(callable_mp(&probe, &TweenLogProbe::cb_a));
	t->tween_callback(callable_mp(&probe, &TweenLogProbe::cb_b));
	t->set_loops(0);
	const std::vector<std::string> pass = { "a", "step_finished 0", "b", "step_finished 1" };
	EXPECT_TRUE(t->step(0.1));
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(t->get_loops_left(), -1);
	std::vector<std::string> expected = pass;
	expected.push_back("loop_finished 1");
	EXPECT_EQ(probe.log, expected);
	// The next step runs one more pass.
	EXPECT_TRUE(t->step(0.1));
	EXPECT_EQ(capture.errors.size(), 2u);
	expected.insert(expected.end(), pass.begin(), pass.end());
	expected.push_back("loop_finished 2");
	EXPECT_EQ(probe.log, expected);

	// A finite number of instant loops runs to its end.
	capture.clear();
	probe.log.clear();
	Ref<Tween> finite = make_tween();
	finite->tween_callback(callable_mp(&probe, &TweenLogProbe::cb_a));
	finite->set_loops(3);
	finite->step(0.1);
	EXPECT_EQ(probe.log.back(), "finished");
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(TweenTest, SubtweenRunsToItsEndInsideItsParent) {
	Ref<Tween> sub = memnew(Tween(nullptr));
	sub->tween_interval(1.0);
	Ref<Tween> t = make_tween();
	t->tween_subtween(sub);
	t->tween_callback(callable_mp(&probe, &TweenLogProbe::cb_a));
	t->step(0.6);
	EXPECT_EQ(sub->get_total_elapsed_time(), 0.6);
	t->step(0.6); // The sub-tween finishes here; its tweener ends at the next step.
	EXPECT_TRUE(probe.log.empty());
	t->step(0.1);
	EXPECT_EQ(probe.log, (std::vector<std::string>{ "step_finished 0", "a", "step_finished 1", "finished" }));

	t->kill();
	EXPECT_FALSE(sub->is_valid());
}

TEST_F(TweenTest, AClearedTweenStepsToNothing) {
	Ref<Tween> t = make_tween();
	t->tween_interval(1.0);
	EXPECT_TRUE(t->step(0.1));
	t->clear();
	EXPECT_FALSE(t->is_valid());
	EXPECT_FALSE(t->custom_step(0.1)); // Its groups are gone: nothing to run, nothing read.
	EXPECT_TRUE(probe.log.empty());
}

TEST_F(TweenTest, ANodeWithoutAnySceneTreeGetsNoTween) {
	ASSERT_EQ(SceneTree::get_singleton(), nullptr);
	Node *n = memnew(Node);
	EXPECT_TRUE(n->create_tween().is_null());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"tree\" is null.");
	EXPECT_EQ(capture.errors[0].message, "No available SceneTree to create the Tween.");
	memdelete(n);
}
