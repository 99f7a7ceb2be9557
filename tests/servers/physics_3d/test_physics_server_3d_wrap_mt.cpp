#include "servers/physics_3d/physics_server_3d_wrap_mt.h"

#include "physics_3d_test_fixture.h"

#include "core/object/worker_thread_pool.h"
#include "support/command_queue_mt_tester.h"
#include "support/physics_wrap_mt_probe.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

struct PhysicsServer3DWrapMTTester {
	static CommandQueueMT &queue(PhysicsServer3DWrapMT *p_wrapper) { return p_wrapper->core.command_queue; }
	static Thread::ID server_thread(PhysicsServer3DWrapMT *p_wrapper) { return p_wrapper->core.server_thread.load(); }
};

namespace {

struct Ps3dWrapRow {
	const char *name;
	bool has_result;
	void (*call)(PhysicsServer3D *p_server);
};

#define PS3D_WRAP_TEST_ROW(m_r, m_name, m_q, ...) \
	{ #m_name, !std::is_void_v<m_r>, [](PhysicsServer3D *p_server) { call_with_default_args(p_server, static_cast<m_r (PhysicsServer3D::*)(__VA_ARGS__) m_q>(&PhysicsServer3D::m_name)); } },

// Every operation of the table with a call on value-initialised arguments,
// expanded inside the server's scope so that its type names resolve.
struct Ps3dWrapRows : PhysicsServer3D {
	static std::vector<Ps3dWrapRow> all() {
		return {
#define PS3D_OP0(m_r, m_name, m_q, m_n) PS3D_WRAP_TEST_ROW(m_r, m_name, m_q)
#define PS3D_OP1(m_r, m_name, m_q, m_n, ...) PS3D_WRAP_TEST_ROW(m_r, m_name, m_q, __VA_ARGS__)
#define PS3D_OP2(m_r, m_name, m_q, m_n, ...) PS3D_WRAP_TEST_ROW(m_r, m_name, m_q, __VA_ARGS__)
#define PS3D_OP3(m_r, m_name, m_q, m_n, ...) PS3D_WRAP_TEST_ROW(m_r, m_name, m_q, __VA_ARGS__)
#define PS3D_OP4(m_r, m_name, m_q, m_n, ...) PS3D_WRAP_TEST_ROW(m_r, m_name, m_q, __VA_ARGS__)
#define PS3D_OP5(m_r, m_name, m_q, m_n, ...) PS3D_WRAP_TEST_ROW(m_r, m_name, m_q, __VA_ARGS__)
#define PS3D_OP6(m_r, m_name, m_q, m_n, ...) PS3D_WRAP_TEST_ROW(m_r, m_name, m_q, __VA_ARGS__)
#define PS3D_OP7(m_r, m_name, m_q, m_n, ...) PS3D_WRAP_TEST_ROW(m_r, m_name, m_q, __VA_ARGS__)
#include "servers/physics_3d/physics_server_3d_ops.inc"
		};
	}
};
#undef PS3D_WRAP_TEST_ROW

int ps3d_wrap_count(const RecordingPhysicsServer3D *p_engine, const std::string &p_name) {
	return int(std::count_if(p_engine->calls.begin(), p_engine->calls.end(), [&](const RecordingPhysicsServer3D::Call &p_call) { return p_call.name == p_name; }));
}

class PhysicsServer3DWrapMTTest : public Physics3DTest {
protected:
	WorkerThreadPool *own_pool = nullptr;

	void SetUp() override {
		Physics3DTest::SetUp();
		if (WorkerThreadPool::get_singleton() == nullptr) {
			own_pool = memnew(WorkerThreadPool(true));
			own_pool->init(4);
		}
	}
	void TearDown() override {
		if (own_pool != nullptr) {
			memdelete(own_pool);
		}
		Physics3DTest::TearDown();
	}
};

} // namespace

TEST_F(PhysicsServer3DWrapMTTest, EveryOperationReachesTheWrappedServerInItsOwnMode) {
	RecordingPhysicsServer3D *engine = memnew(RecordingPhysicsServer3D);
	PhysicsServer3DWrapMT *wrapper = memnew(PhysicsServer3DWrapMT(engine, false));
	EXPECT_EQ(PhysicsServer3D::get_singleton(), wrapper);
	wrapper->init();
	CommandQueueMT &queue = PhysicsServer3DWrapMTTester::queue(wrapper);

	// The modes that differ from "queued" (no result) or "blocking" (a result).
	const std::map<std::string, std::string> expected_exceptions = {
		{ "world_boundary_shape_create", "direct" },
		{ "separation_ray_shape_create", "direct" },
		{ "sphere_shape_create", "direct" },
		{ "box_shape_create", "direct" },
		{ "capsule_shape_create", "direct" },
		{ "cylinder_shape_create", "direct" },
		{ "convex_polygon_shape_create", "direct" },
		{ "concave_polygon_shape_create", "direct" },
		{ "heightmap_shape_create", "direct" },
		{ "custom_shape_create", "direct" },
		{ "space_create", "direct" },
		{ "space_get_direct_state", "main-thread-only" },
		{ "space_get_contacts", "main-thread-only" },
		{ "space_get_contact_count", "main-thread-only" },
		{ "area_create", "direct" },
		{ "body_create", "direct" },
		{ "body_get_collision_exceptions", "blocking" },
		{ "body_get_direct_state", "main-thread-only" },
		{ "body_test_motion", "main-thread-only" },
		{ "soft_body_create", "direct" },
		{ "soft_body_get_collision_exceptions", "blocking" },
		{ "joint_create", "direct" },
		{ "flush_queries", "direct" },
		{ "is_flushing_queries", "direct" },
		{ "get_process_info", "direct" },
	};
	const std::map<std::string, std::string> refused_answers = {
		{ "space_get_direct_state", "nullptr" },
		{ "space_get_contacts", "Vector<Vector3>()" },
		{ "space_get_contact_count", "0" },
		{ "body_get_direct_state", "nullptr" },
		{ "body_test_motion", "false" },
	};
	const std::vector<std::string> lifecycle = { "init", "step", "sync", "end_sync", "finish" };
	int checked = 0;
	for (const Ps3dWrapRow &row : Ps3dWrapRows::all()) {
		if (std::find(lifecycle.begin(), lifecycle.end(), row.name) != lifecycle.end()) {
			continue;
		}
		SCOPED_TRACE(row.name);
		engine->calls.clear();
		errors->clear();
		const std::string mode = probe_wrap_mode(
				queue, [&]() { row.call(wrapper); }, [&]() { return ps3d_wrap_count(engine, row.name); },
				[&]() { wrapper->sync(); });
		auto it = expected_exceptions.find(row.name);
		const std::string expected = it != expected_exceptions.end() ? it->second : (row.has_result ? "blocking" : "queued");
		EXPECT_EQ(mode, expected);
		if (mode == "main-thread-only") {
			ASSERT_EQ(errors->errors.size(), 1u);
			EXPECT_EQ(errors->errors[0].function, row.name);
			EXPECT_EQ(errors->errors[0].error, "Condition \"!Thread::is_main_thread()\" is true. Returning: " + refused_answers.at(row.name));
		}
		checked++;
	}
	EXPECT_EQ(checked, 189);
	wrapper->finish();
	memdelete(wrapper);
	EXPECT_EQ(PhysicsServer3D::get_singleton(), nullptr);
}

TEST_F(PhysicsServer3DWrapMTTest, OnItsOwnThreadStepIsAlwaysQueuedAndFinishEndsThePumpTask) {
	static std::mutex log_mutex;
	static std::vector<std::pair<std::string, Thread::ID>> log;
	log.clear();
	RecordingPhysicsServer3D *engine = memnew(RecordingPhysicsServer3D);
	engine->on_call = [](const RecordingPhysicsServer3D::Call &p_call) {
		std::lock_guard<std::mutex> lock(log_mutex);
		log.push_back({ p_call.name, Thread::get_caller_id() });
	};
	auto thread_of = [](const std::string &p_name) {
		std::lock_guard<std::mutex> lock(log_mutex);
		for (auto &entry : log) {
			if (entry.first == p_name) {
				return entry.second;
			}
		}
		return Thread::UNASSIGNED_ID;
	};
	PhysicsServer3DWrapMT *wrapper = memnew(PhysicsServer3DWrapMT(engine, true));
	wrapper->init();
	const Thread::ID pump_thread = PhysicsServer3DWrapMTTester::server_thread(wrapper);
	EXPECT_NE(pump_thread, Thread::MAIN_ID);
	EXPECT_EQ(thread_of("init"), pump_thread);

	const RID body = wrapper->body_create();
	EXPECT_EQ(thread_of("body_create"), Thread::MAIN_ID);
	wrapper->body_set_max_contacts_reported(body, 5);
	wrapper->step(0.5f);
	wrapper->sync();
	EXPECT_EQ(thread_of("body_set_max_contacts_reported"), pump_thread);
	EXPECT_EQ(thread_of("step"), pump_thread);
	EXPECT_EQ(thread_of("sync"), Thread::MAIN_ID);

	// In the window the main thread's synchronised call runs on the main thread.
	List<RID> exceptions;
	wrapper->body_get_collision_exceptions(body, &exceptions);
	EXPECT_EQ(thread_of("body_get_collision_exceptions"), Thread::MAIN_ID);
	wrapper->end_sync();

	// Outside it, a synchronised call from another thread runs on the pump task.
	std::thread worker([&]() { wrapper->soft_body_get_collision_exceptions(body, &exceptions); });
	worker.join();
	EXPECT_EQ(thread_of("soft_body_get_collision_exceptions"), pump_thread);

	wrapper->finish();
	EXPECT_EQ(thread_of("finish"), pump_thread);
	EXPECT_EQ(PhysicsServer3DWrapMTTester::server_thread(wrapper), Thread::MAIN_ID);
	memdelete(wrapper);
}
