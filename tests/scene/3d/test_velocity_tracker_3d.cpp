// VelocityTracker3D: the history of timed positions and the average velocity
// over at most 0.2 s.

#include "core/config/engine.h"
#include "scene/3d/velocity_tracker_3d.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace velocity_tracker_3d_test {

class VelocityTracker3DTest : public ::testing::Test {
protected:
	Engine *owned_engine = nullptr;
	uint64_t saved_frames = 0;
	uint64_t saved_ticks = 0;

	void SetUp() override {
		if (Engine::get_singleton() == nullptr) {
			owned_engine = memnew(Engine);
		}
		saved_frames = Engine::get_singleton()->physics_frames.get();
		saved_ticks = Engine::get_singleton()->frame_ticks.get();
	}
	void TearDown() override {
		Engine::get_singleton()->physics_frames.set(saved_frames);
		Engine::get_singleton()->frame_ticks.set(saved_ticks);
		if (owned_engine) {
			memdelete(owned_engine);
		}
	}
	static void at_usec(uint64_t p_usec) { Engine::get_singleton()->frame_ticks.set(p_usec); }
	static void at_tick(uint64_t p_tick) { Engine::get_singleton()->physics_frames.set(p_tick); }
};

TEST_F(VelocityTracker3DTest, IdleTimingAveragesOverTheRecentSamples) {
	Ref<VelocityTracker3D> t;
	t.instantiate();
	EXPECT_EQ(t->get_tracked_linear_velocity(), Vector3());
	at_usec(1000000);
	t->push_position(Vector3(0, 0, 0));
	// One sample has no interval.
	EXPECT_EQ(t->get_tracked_linear_velocity(), Vector3());
	at_usec(1016667);
	t->push_position(Vector3(1, 0, 0));
	at_usec(1033334);
	// Two pushes within one tick keep the later position.
	t->push_position(Vector3(7, 0, 0));
	t->push_position(Vector3(2, 0, 0));
	const Vector3 v = t->get_tracked_linear_velocity();
	EXPECT_NEAR(v.x, 60.0f, 0.01f);
	EXPECT_EQ(v.y, 0.0f);
}

TEST_F(VelocityTracker3DTest, PhysicsTimingKeepsFourSamplesAndForgetsOldOnes) {
	Ref<VelocityTracker3D> t;
	t.instantiate();
	t->set_use_physics_steps(true);
	const int tps = Engine::get_singleton()->get_physics_ticks_in_effect();
	// Five pushes: the first falls off; the jump it made does not count.
	at_tick(10);
	t->push_position(Vector3(-100, 0, 0));
	for (int i = 0; i < 4; i++) {
		at_tick(11 + i);
		t->push_position(Vector3(0.5f * i, 0, 0));
	}
	EXPECT_NEAR(t->get_tracked_linear_velocity().x, 0.5f * tps, 1e-3f);
	// Asked more than 0.2 s after the newest sample.
	at_tick(14 + uint64_t(tps) / 5 + 1);
	EXPECT_EQ(t->get_tracked_linear_velocity(), Vector3());
	// A sample from the future (timing switched without a reset) gives nothing.
	at_tick(5);
	EXPECT_EQ(t->get_tracked_linear_velocity(), Vector3());
	// A reset keeps one sample.
	at_tick(20);
	t->reset_history(Vector3(3, 3, 3));
	EXPECT_EQ(t->get_tracked_linear_velocity(), Vector3());
}

} // namespace velocity_tracker_3d_test
