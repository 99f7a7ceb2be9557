#include "servers/physics_2d/physics_server_2d_wrap_mt.h"

#include "core/object/worker_thread_pool.h"
#include "support/command_queue_mt_tester.h"
#include "support/physics_wrap_mt_probe.h"
#include "support/recording_physics_server_2d.h"
#include "tests/servers/physics_2d/physics_2d_test_fixture.h"

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct PhysicsServer2DWrapMTTester {
	static CommandQueueMT &queue(PhysicsServer2DWrapMT *p_wrapper) { return p_wrapper->core.command_queue; }
	static Thread::ID server_thread(PhysicsServer2DWrapMT *p_wrapper) { return p_wrapper->core.server_thread.load(); }
	static bool in_sync(PhysicsServer2DWrapMT *p_wrapper) { return p_wrapper->core.sync_in_progress.load(); }
};

namespace {

struct Ps2dWrapRow {
	const char *name;
	bool has_result;
	void (*call)(PhysicsServer2D *p_server);
};

// Every operation of the table with a call on value-initialised arguments,
// expanded inside the server's scope so that its type names resolve.
struct Ps2dWrapRows : PhysicsServer2D {
	static std::vector<Ps2dWrapRow> all() {
		return {
#define PHYSICS_SERVER_2D_OP(m_ret, m_name, m_const, m_params, m_types, m_args, m_bind, m_defaults, m_dummy, m_neutral) \
	{ #m_name, !std::is_void_v<m_ret>, [](PhysicsServer2D *p_server) { call_with_default_args(p_server, static_cast<m_ret(PhysicsServer2D::*) m_types PHYSICS_SERVER_2D_QUAL_##m_const>(&PhysicsServer2D::m_name)); } },
#include "servers/physics_2d/physics_server_2d_ops.inc"
		};
	}
};

class PhysicsServer2DWrapMTTest : public Physics2DTest {
protected:
	WorkerThreadPool *own_pool = nullptr;

	void SetUp() override {
		Physics2DTest::SetUp();
		if (WorkerThreadPool::get_singleton() == nullptr) {
			own_pool = memnew(WorkerThreadPool(true));
			own_pool->init(4);
		}
	}
	void TearDown() override {
		if (own_pool != nullptr) {
			memdelete(own_pool);
		}
		Physics2DTest::TearDown();
	}
};

// The thread each recorded call ran on, kept beside the recording server's
// own log (which is written by whichever thread runs the engine).
struct Ps2dThreadLog {
	std::mutex mutex;
	std::vector<std::pair<std::string, Thread::ID>> entries;
	static Ps2dThreadLog *current;

	static void on_call(RecordingPhysicsServer2D *, const RecordingPhysicsServer2D::Call &p_call) {
		std::lock_guard<std::mutex> lock(current->mutex);
		current->entries.push_back({ p_call.name.utf8().get_data(), Thread::get_caller_id() });
	}
	std::vector<std::string> names() {
		std::lock_guard<std::mutex> lock(mutex);
		std::vector<std::string> r;
		for (auto &e : entries) {
			r.push_back(e.first);
		}
		return r;
	}
	Thread::ID thread_of(const std::string &p_name) {
		std::lock_guard<std::mutex> lock(mutex);
		for (auto &e : entries) {
			if (e.first == p_name) {
				return e.second;
			}
		}
		return Thread::UNASSIGNED_ID;
	}
};
Ps2dThreadLog *Ps2dThreadLog::current = nullptr;

std::vector<std::string> ps2d_wrap_names(const RecordingPhysicsServer2D *p_engine) {
	std::vector<std::string> r;
	for (const String &name : p_engine->names()) {
		r.push_back(name.utf8().get_data());
	}
	return r;
}

} // namespace

TEST_F(PhysicsServer2DWrapMTTest, EveryOperationReachesTheEngineInItsOwnMode) {
	RecordingPhysicsServer2D *engine = memnew(RecordingPhysicsServer2D);
	PhysicsServer2DWrapMT *wrapper = memnew(PhysicsServer2DWrapMT(engine, false));
	EXPECT_EQ(PhysicsServer2D::get_singleton(), wrapper);
	wrapper->init();
	CommandQueueMT &queue = PhysicsServer2DWrapMTTester::queue(wrapper);

	// The modes that differ from "queued" (no result) or "blocking" (a result).
	const std::map<std::string, std::string> expected_exceptions = {
		{ "world_boundary_shape_create", "direct" },
		{ "separation_ray_shape_create", "direct" },
		{ "segment_shape_create", "direct" },
		{ "circle_shape_create", "direct" },
		{ "rectangle_shape_create", "direct" },
		{ "capsule_shape_create", "direct" },
		{ "convex_polygon_shape_create", "direct" },
		{ "concave_polygon_shape_create", "direct" },
		{ "shape_collide", "main-thread-only" },
		{ "space_create", "direct" },
		{ "space_get_direct_state", "main-thread-only" },
		{ "space_get_contacts", "main-thread-only" },
		{ "space_get_contact_count", "main-thread-only" },
		{ "area_create", "direct" },
		{ "body_create", "direct" },
		{ "body_get_collision_exceptions", "blocking" },
		{ "body_collide_shape", "direct" },
		{ "body_get_direct_state", "main-thread-only" },
		{ "body_test_motion", "main-thread-only" },
		{ "joint_create", "direct" },
		{ "flush_queries", "direct" },
		{ "is_flushing_queries", "direct" },
		{ "get_process_info", "direct" },
	};
	const std::map<std::string, std::string> refused_answers = {
		{ "shape_collide", "false" },
		{ "space_get_direct_state", "nullptr" },
		{ "space_get_contacts", "Vector<Vector2>()" },
		{ "space_get_contact_count", "0" },
		{ "body_get_direct_state", "nullptr" },
		{ "body_test_motion", "false" },
	};
	const std::vector<std::string> lifecycle = { "init", "step", "sync", "end_sync", "finish" };
	int main_thread_only = 0;
	int checked = 0;
	for (const Ps2dWrapRow &row : Ps2dWrapRows::all()) {
		if (std::find(lifecycle.begin(), lifecycle.end(), row.name) != lifecycle.end()) {
			continue;
		}
		SCOPED_TRACE(row.name);
		engine->calls.clear();
		errors.clear();
		const std::string mode = probe_wrap_mode(
				queue, [&]() { row.call(wrapper); }, [&]() { return engine->count(row.name); },
				[&]() { wrapper->sync(); });
		auto it = expected_exceptions.find(row.name);
		const std::string expected = it != expected_exceptions.end() ? it->second : (row.has_result ? "blocking" : "queued");
		EXPECT_EQ(mode, expected);
		if (mode == "main-thread-only") {
			main_thread_only++;
			ASSERT_EQ(errors.errors.size(), 1u);
			EXPECT_EQ(errors.errors[0].function, row.name);
			EXPECT_EQ(errors.errors[0].error, "Condition \"!Thread::is_main_thread()\" is true. Returning: " + refused_answers.at(row.name));
		}
		checked++;
	}
	EXPECT_EQ(checked, 133);
	EXPECT_EQ(main_thread_only, 6);

	// On the main thread the main-thread-only calls reach the engine.
	engine->calls.clear();
	EXPECT_EQ(wrapper->space_get_direct_state(RID()), nullptr);
	EXPECT_EQ(engine->count("space_get_direct_state"), 1);
	wrapper->finish();
	memdelete(wrapper);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), nullptr);
}

TEST_F(PhysicsServer2DWrapMTTest, InLineModeRunsOtherThreadsCallsAtTheMainThreadsNextFlush) {
	RecordingPhysicsServer2D *engine = memnew(RecordingPhysicsServer2D);
	PhysicsServer2DWrapMT *wrapper = memnew(PhysicsServer2DWrapMT(engine, false));
	EXPECT_EQ(PhysicsServer2DWrapMTTester::server_thread(wrapper), Thread::UNASSIGNED_ID);
	wrapper->init();
	EXPECT_EQ(PhysicsServer2DWrapMTTester::server_thread(wrapper), Thread::MAIN_ID);

	RID body;
	std::thread worker([&]() {
		body = wrapper->body_create();
		wrapper->body_set_max_contacts_reported(body, 3);
	});
	worker.join();
	// The creation ran at once on the worker; the setter waits in the queue.
	EXPECT_EQ(ps2d_wrap_names(engine), (std::vector<std::string>{ "init", "body_create" }));

	// step runs at once, without running the queue first.
	wrapper->step(0.5f);
	EXPECT_EQ(ps2d_wrap_names(engine), (std::vector<std::string>{ "init", "body_create", "step" }));

	// A main-thread call runs what other threads queued before its own effect.
	wrapper->body_set_omit_force_integration(body, true);
	EXPECT_EQ(ps2d_wrap_names(engine), (std::vector<std::string>{ "init", "body_create", "step", "body_set_max_contacts_reported", "body_set_omit_force_integration" }));

	std::thread late([&]() { wrapper->free_rid(body); });
	late.join();
	wrapper->sync();
	wrapper->flush_queries();
	wrapper->end_sync();
	EXPECT_EQ(ps2d_wrap_names(engine), (std::vector<std::string>{ "init", "body_create", "step", "body_set_max_contacts_reported", "body_set_omit_force_integration",
									   "free_rid", "sync", "flush_queries", "end_sync" }));
	wrapper->finish();
	EXPECT_EQ(engine->count("finish"), 1);
	memdelete(wrapper);
}

TEST_F(PhysicsServer2DWrapMTTest, OnItsOwnThreadTheEngineStepsBesideTheFrameAndTheSyncWindowIsExclusive) {
	Ps2dThreadLog log;
	Ps2dThreadLog::current = &log;
	static std::function<void()> on_slow;
	on_slow = nullptr;
	RecordingPhysicsServer2D *engine = memnew(RecordingPhysicsServer2D);
	engine->on_call = [](RecordingPhysicsServer2D *p_server, const RecordingPhysicsServer2D::Call &p_call) {
		Ps2dThreadLog::on_call(p_server, p_call);
		if (p_call.name == "body_set_max_contacts_reported" && on_slow) {
			on_slow();
		}
	};
	engine->replies["body_get_max_contacts_reported"] = 7;
	engine->replies["body_get_collision_layer"] = 4;
	PhysicsServer2DWrapMT *wrapper = memnew(PhysicsServer2DWrapMT(engine, true));
	CommandQueueMT &queue = PhysicsServer2DWrapMTTester::queue(wrapper);

	wrapper->init();
	const Thread::ID pump_thread = PhysicsServer2DWrapMTTester::server_thread(wrapper);
	EXPECT_NE(pump_thread, Thread::MAIN_ID);
	EXPECT_NE(pump_thread, Thread::UNASSIGNED_ID);
	EXPECT_EQ(log.thread_of("init"), pump_thread);

	// A slow setter is running on the pump task when the main thread opens
	// the window; another thread queues a setter right after the window's
	// command. It must not run on the pump task inside the window.
	const RID body = wrapper->body_create();
	std::atomic<bool> late_pushed = false;
	wrapper->step(0.25f);
	std::thread late;
	on_slow = [&]() {
		// Runs on the pump task: wait until the main thread waits in sync.
		while (CommandQueueMTTester::sync_awaiters(queue) == 0) {
			std::this_thread::yield();
		}
		late = std::thread([&]() {
			wrapper->body_set_pickable(body, true);
			late_pushed = true;
		});
		late.join();
	};
	wrapper->body_set_max_contacts_reported(body, 2);
	wrapper->sync();
	EXPECT_TRUE(late_pushed.load());
	EXPECT_TRUE(PhysicsServer2DWrapMTTester::in_sync(wrapper));
	EXPECT_EQ(log.thread_of("step"), pump_thread);
	EXPECT_EQ(log.thread_of("sync"), Thread::MAIN_ID);
	std::this_thread::sleep_for(std::chrono::milliseconds(20));
	EXPECT_EQ(log.thread_of("body_set_pickable"), Thread::UNASSIGNED_ID);

	// Inside the window: a main-thread setter is queued, and a main-thread
	// getter runs the queue itself, then answers at once.
	wrapper->body_set_omit_force_integration(body, true);
	EXPECT_EQ(log.thread_of("body_set_omit_force_integration"), Thread::UNASSIGNED_ID);
	EXPECT_EQ(wrapper->body_get_max_contacts_reported(body), 7);
	EXPECT_EQ(log.thread_of("body_set_pickable"), Thread::MAIN_ID);
	EXPECT_EQ(log.thread_of("body_set_omit_force_integration"), Thread::MAIN_ID);
	EXPECT_EQ(log.thread_of("body_get_max_contacts_reported"), Thread::MAIN_ID);

	// A setter queued in the window runs on the pump task after it, before the step.
	wrapper->body_set_collision_layer(body, 4);
	wrapper->end_sync();
	wrapper->step(0.25f);
	wrapper->sync();
	std::vector<std::string> names = log.names();
	auto at = [&](const std::string &p_name, int p_nth) {
		int seen = 0;
		for (size_t i = 0; i < names.size(); i++) {
			if (names[i] == p_name && seen++ == p_nth) {
				return int(i);
			}
		}
		return -1;
	};
	EXPECT_LT(at("body_set_collision_layer", 0), at("step", 1));
	EXPECT_EQ(log.thread_of("body_set_collision_layer"), pump_thread);
	wrapper->end_sync();

	// Outside the window a main-thread getter waits for the pump task.
	EXPECT_EQ(wrapper->body_get_collision_layer(body), 4u);
	EXPECT_EQ(log.thread_of("body_get_collision_layer"), pump_thread);

	wrapper->finish();
	EXPECT_EQ(log.thread_of("finish"), pump_thread);
	EXPECT_EQ(PhysicsServer2DWrapMTTester::server_thread(wrapper), Thread::MAIN_ID);
	engine->calls.clear();
	EXPECT_EQ(wrapper->body_get_collision_layer(body), 4u);
	memdelete(wrapper);
	Ps2dThreadLog::current = nullptr;
}

TEST_F(PhysicsServer2DWrapMTTest, AWrapperDestroyedWithoutFinishStopsItsPumpTask) {
	RecordingPhysicsServer2D *engine = memnew(RecordingPhysicsServer2D);
	PhysicsServer2DWrapMT *wrapper = memnew(PhysicsServer2DWrapMT(engine, true));
	wrapper->init();
	wrapper->step(0.1f);
	wrapper->sync();
	// Destroyed with the window open and the pump task alive.
	memdelete(wrapper);
	EXPECT_EQ(PhysicsServer2D::get_singleton(), nullptr);
}
