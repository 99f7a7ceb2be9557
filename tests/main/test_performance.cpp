// The monitors registry: its script interface, every built-in monitor read
// from servers and registries in known states, and the custom monitors with
// their order, types, modification time and failed calls.

#include "main/performance.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/resource.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "core/os/os.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "servers/audio/audio_server.h"
#include "support/bind_table.h"
#include "support/recording_navigation_server_2d.h"
#include "support/recording_navigation_server_3d.h"
#include "support/recording_physics_server_2d.h"
#include "support/recording_physics_server_3d.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>
#include <vector>

namespace {

// Servers whose process figures depend on the figure asked, so that a
// monitor that reads the wrong figure or the wrong server shows it.
class PerfPhysics2D : public RecordingPhysicsServer2D {
public:
	int get_process_info(ProcessInfo p_info) override { return 20 + (int)p_info; }
};

class PerfPhysics3D : public RecordingPhysicsServer3D {
public:
	int get_process_info(ProcessInfo p_info) override { return 30 + (int)p_info; }
};

class PerfNavigation2D : public RecordingNavigationServer2D {
public:
	int base = 200;
	int get_process_info(ProcessInfo p_info) const override { return base + (int)p_info; }
};

class PerfNavigation3D : public RecordingNavigationServer3D {
public:
	int base = 300;
	int get_process_info(ProcessInfo p_info) const override { return base + (int)p_info; }
};

class PerfOS : public OS {
public:
	MainLoop *main_loop = nullptr;
	MainLoop *get_main_loop() const override { return main_loop; }
};

class PerfEngine : public Engine {
public:
	double get_frames_per_second() const override { return 57.5; }
};

class PerfAudioDriver : public AudioDriver {
public:
	const char *get_name() const override { return "PerfLatency"; }
	Error init() override { return OK; }
	void start() override {}
	int get_mix_rate() const override { return 44100; }
	AudioServer::SpeakerMode get_speaker_mode() const override { return AudioServer::SPEAKER_MODE_STEREO; }
	float get_output_latency() override { return 0.25f; }
	void lock() override {}
	void unlock() override {}
	void finish() override {}
};

// A source of custom monitor values that records how it was called.
class PerfSource : public Object {
	OVCLASS(PerfSource, Object);

public:
	std::vector<std::vector<Variant>> calls;
	Variant answer = 7;

	Variant none() {
		calls.push_back({});
		return answer;
	}
	Variant two(int p_a, const String &p_b) {
		calls.push_back({ p_a, p_b });
		return answer;
	}
};

} // namespace

class PerformanceTest : public ::testing::Test {
protected:
	PerfOS *os = nullptr;
	PerfEngine *engine = nullptr;
	ProjectSettings *settings = nullptr;
	ErrorCapture *capture = nullptr;
	MessageQueue *queue = nullptr;
	Performance *performance = nullptr;

	void SetUp() override {
		ASSERT_EQ(OS::get_singleton(), nullptr);
		os = memnew(PerfOS);
		if (Engine::get_singleton() == nullptr) {
			engine = memnew(PerfEngine);
		}
		if (ProjectSettings::get_singleton() == nullptr) {
			settings = memnew(ProjectSettings);
		}
		capture = new ErrorCapture;
		if (MessageQueue::get_main_singleton() == nullptr) {
			queue = memnew(MessageQueue);
		}
		performance = memnew(Performance);
		ClassDB::register_class<Performance>();
	}
	void TearDown() override {
		memdelete(performance);
		if (queue) {
			memdelete(queue);
		}
		delete capture;
		if (settings) {
			memdelete(settings);
		}
		if (engine) {
			memdelete(engine);
		}
		memdelete(os);
	}

	double monitor(int p_monitor) {
		return performance->get_monitor(Performance::Monitor(p_monitor));
	}
	std::vector<std::string> names() {
		std::vector<std::string> out;
		const TypedArray<StringName> list = performance->get_custom_monitor_names();
		EXPECT_EQ(list.get_typed_builtin(), Variant::STRING_NAME);
		for (int64_t i = 0; i < list.size(); i++) {
			out.push_back(to_std(String(StringName(list[i]))));
		}
		return out;
	}
	std::vector<int> types() {
		std::vector<int> out;
		const PackedInt32Array list = performance->get_custom_monitor_types();
		for (int64_t i = 0; i < list.size(); i++) {
			out.push_back(list[i]);
		}
		return out;
	}
};

TEST_F(PerformanceTest, BindsItsMethodsAndBothEnumerationsInOrder) {
	using bind_table::Arg;
	using bind_table::NONE;
	bind_table::expect_methods("Performance", {
			{ "get_monitor", { Arg(Variant::INT, "Performance.Monitor") }, Variant::FLOAT, true, {} },
			{ "add_custom_monitor", { Variant::STRING_NAME, Variant::CALLABLE, Variant::ARRAY, Arg(Variant::INT, "Performance.MonitorType") }, NONE, false, { Array(), (int64_t)Performance::MONITOR_TYPE_QUANTITY } },
			{ "remove_custom_monitor", { Variant::STRING_NAME }, NONE, false, {} },
			{ "has_custom_monitor", { Variant::STRING_NAME }, Variant::BOOL, true, {} },
			{ "get_custom_monitor", { Variant::STRING_NAME }, Variant::NIL, false, {} },
			{ "get_monitor_modification_time", {}, Variant::INT, true, {} },
			{ "get_custom_monitor_names", {}, Variant::ARRAY, true, {} },
			{ "get_custom_monitor_types", {}, Variant::PACKED_INT32_ARRAY, true, {} },
	});

	// The three-argument form stays reachable by its own hash and registers
	// a quantity.
	MethodBind *current = ClassDB::get_method("Performance", "add_custom_monitor");
	const LocalVector<MethodBind *> *older = nullptr;
	{
		ClassDB::Locker::Lock lock(ClassDB::Locker::STATE_READ);
		older = ClassDB::classes.getptr("Performance")->compat_method_map.getptr("add_custom_monitor");
	}
	ASSERT_NE(older, nullptr);
	ASSERT_EQ(older->size(), 1u);
	MethodBind *compat = (*older)[0];
	EXPECT_EQ(compat->get_argument_count(), 3);
	EXPECT_EQ(compat->get_default_arguments().size(), 1);
	EXPECT_NE(compat->get_hash(), current->get_hash());
	EXPECT_EQ(ClassDB::get_method_with_compatibility("Performance", "add_custom_monitor", compat->get_hash()), compat);

	PerfSource source;
	const Variant id = StringName("old_form");
	const Variant callable = callable_mp(&source, &PerfSource::none);
	const Variant *args[] = { &id, &callable };
	Callable::CallError error;
	compat->call(performance, args, 2, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(names(), std::vector<std::string>{ "old_form" });
	EXPECT_EQ(types(), std::vector<int>{ Performance::MONITOR_TYPE_QUANTITY });

	// The 60 monitor constants with their values, then the four types.
	const char *monitors[] = {
		"TIME_FPS", "TIME_PROCESS", "TIME_PHYSICS_PROCESS", "TIME_NAVIGATION_PROCESS", "MEMORY_STATIC", "MEMORY_STATIC_MAX",
		"MEMORY_MESSAGE_BUFFER_MAX", "OBJECT_COUNT", "OBJECT_RESOURCE_COUNT", "OBJECT_NODE_COUNT", "OBJECT_ORPHAN_NODE_COUNT",
		"RENDER_TOTAL_OBJECTS_IN_FRAME", "RENDER_TOTAL_PRIMITIVES_IN_FRAME", "RENDER_TOTAL_DRAW_CALLS_IN_FRAME", "RENDER_VIDEO_MEM_USED",
		"RENDER_TEXTURE_MEM_USED", "RENDER_BUFFER_MEM_USED", "PHYSICS_2D_ACTIVE_OBJECTS", "PHYSICS_2D_COLLISION_PAIRS",
		"PHYSICS_2D_ISLAND_COUNT", "PHYSICS_3D_ACTIVE_OBJECTS", "PHYSICS_3D_COLLISION_PAIRS", "PHYSICS_3D_ISLAND_COUNT",
		"AUDIO_OUTPUT_LATENCY", "NAVIGATION_ACTIVE_MAPS", "NAVIGATION_REGION_COUNT", "NAVIGATION_AGENT_COUNT", "NAVIGATION_LINK_COUNT",
		"NAVIGATION_POLYGON_COUNT", "NAVIGATION_EDGE_COUNT", "NAVIGATION_EDGE_MERGE_COUNT", "NAVIGATION_EDGE_CONNECTION_COUNT",
		"NAVIGATION_EDGE_FREE_COUNT", "NAVIGATION_OBSTACLE_COUNT", "PIPELINE_COMPILATIONS_CANVAS", "PIPELINE_COMPILATIONS_MESH",
		"PIPELINE_COMPILATIONS_SURFACE", "PIPELINE_COMPILATIONS_DRAW", "PIPELINE_COMPILATIONS_SPECIALIZATION",
		"NAVIGATION_2D_ACTIVE_MAPS", "NAVIGATION_2D_REGION_COUNT", "NAVIGATION_2D_AGENT_COUNT", "NAVIGATION_2D_LINK_COUNT",
		"NAVIGATION_2D_POLYGON_COUNT", "NAVIGATION_2D_EDGE_COUNT", "NAVIGATION_2D_EDGE_MERGE_COUNT", "NAVIGATION_2D_EDGE_CONNECTION_COUNT",
		"NAVIGATION_2D_EDGE_FREE_COUNT", "NAVIGATION_2D_OBSTACLE_COUNT", "NAVIGATION_3D_ACTIVE_MAPS", "NAVIGATION_3D_REGION_COUNT",
		"NAVIGATION_3D_AGENT_COUNT", "NAVIGATION_3D_LINK_COUNT", "NAVIGATION_3D_POLYGON_COUNT", "NAVIGATION_3D_EDGE_COUNT",
		"NAVIGATION_3D_EDGE_MERGE_COUNT", "NAVIGATION_3D_EDGE_CONNECTION_COUNT", "NAVIGATION_3D_EDGE_FREE_COUNT",
		"NAVIGATION_3D_OBSTACLE_COUNT", "MONITOR_MAX"
	};
	const std::vector<std::pair<const char *, std::vector<std::string>>> enums = {
		{ "Monitor", std::vector<std::string>(std::begin(monitors), std::end(monitors)) },
		{ "MonitorType", { "MONITOR_TYPE_QUANTITY", "MONITOR_TYPE_MEMORY", "MONITOR_TYPE_TIME", "MONITOR_TYPE_PERCENTAGE" } },
	};
	List<StringName> enum_names;
	ClassDB::get_enum_list("Performance", &enum_names, true);
	std::vector<std::string> enum_list;
	for (const StringName &name : enum_names) {
		enum_list.push_back(to_std(String(name)));
	}
	EXPECT_EQ(enum_list, (std::vector<std::string>{ "Monitor", "MonitorType" }));
	for (const auto &[name, expected] : enums) {
		SCOPED_TRACE(name);
		List<StringName> members;
		ClassDB::get_enum_constants("Performance", name, &members, true);
		std::vector<std::string> got;
		for (const StringName &member : members) {
			got.push_back(to_std(String(member)));
		}
		EXPECT_EQ(got, expected);
		for (size_t i = 0; i < expected.size(); i++) {
			bool valid = false;
			EXPECT_EQ(ClassDB::get_integer_constant("Performance", expected[i].c_str(), &valid), (int64_t)i) << expected[i];
			EXPECT_TRUE(valid);
		}
	}
	// The profiler reads the count by name.
	EXPECT_EQ(performance->get("MONITOR_MAX"), Variant(59));
	EXPECT_TRUE(capture->errors.empty());
}

// Every built-in monitor over servers whose figures are known, read through
// the binding as scripts and the profiler read them.
TEST_F(PerformanceTest, BuiltInMonitorsReadTheirSources) {
	RecordingRenderingServer *rs = memnew(RecordingRenderingServer);
	rs->replies["get_rendering_info"] = [](const Array &p_args) { return Variant(1000 + (int64_t)p_args[0]); };
	PerfPhysics2D *ps2d = memnew(PerfPhysics2D);
	PerfPhysics3D *ps3d = memnew(PerfPhysics3D);
	PerfNavigation2D *ns2d = memnew(PerfNavigation2D);
	PerfNavigation3D *ns3d = memnew(PerfNavigation3D);
	AudioServer *audio = memnew(AudioServer);
	static PerfAudioDriver latency_driver;
	AudioDriver *previous_driver = AudioDriver::get_singleton();
	latency_driver.set_singleton();
	ASSERT_EQ(RenderingServer::get_singleton(), rs);
	ASSERT_EQ(PhysicsServer2D::get_singleton(), ps2d);
	ASSERT_EQ(PhysicsServer3D::get_singleton(), ps3d);
	ASSERT_EQ(NavigationServer2D::get_singleton(), ns2d);
	ASSERT_EQ(NavigationServer3D::get_singleton(), ns3d);
	ASSERT_EQ(AudioServer::get_singleton(), audio);

	performance->set_process_time(0.125);
	performance->set_physics_process_time(0.25);
	performance->set_navigation_process_time(0.5);

	struct Row {
		int monitor;
		double expected;
	};
	std::vector<Row> rows = {
		{ Performance::TIME_FPS, Engine::get_singleton()->get_frames_per_second() },
		{ Performance::TIME_PROCESS, 0.125 },
		{ Performance::TIME_PHYSICS_PROCESS, 0.25 },
		{ Performance::TIME_NAVIGATION_PROCESS, 0.5 },
		{ Performance::MEMORY_STATIC, 0 },
		{ Performance::MEMORY_STATIC_MAX, 0 },
		{ Performance::OBJECT_ORPHAN_NODE_COUNT, 0 },
		// The rendering figures, with the memory ones in the monitors' order.
		{ Performance::RENDER_TOTAL_OBJECTS_IN_FRAME, 1000 },
		{ Performance::RENDER_TOTAL_PRIMITIVES_IN_FRAME, 1001 },
		{ Performance::RENDER_TOTAL_DRAW_CALLS_IN_FRAME, 1002 },
		{ Performance::RENDER_VIDEO_MEM_USED, 1005 },
		{ Performance::RENDER_TEXTURE_MEM_USED, 1003 },
		{ Performance::RENDER_BUFFER_MEM_USED, 1004 },
		{ Performance::PHYSICS_2D_ACTIVE_OBJECTS, 20 },
		{ Performance::PHYSICS_2D_COLLISION_PAIRS, 21 },
		{ Performance::PHYSICS_2D_ISLAND_COUNT, 22 },
		{ Performance::PHYSICS_3D_ACTIVE_OBJECTS, 30 },
		{ Performance::PHYSICS_3D_COLLISION_PAIRS, 31 },
		{ Performance::PHYSICS_3D_ISLAND_COUNT, 32 },
		{ Performance::AUDIO_OUTPUT_LATENCY, 0.25 },
		{ Performance::PIPELINE_COMPILATIONS_CANVAS, 1006 },
		{ Performance::PIPELINE_COMPILATIONS_MESH, 1007 },
		{ Performance::PIPELINE_COMPILATIONS_SURFACE, 1008 },
		{ Performance::PIPELINE_COMPILATIONS_DRAW, 1009 },
		{ Performance::PIPELINE_COMPILATIONS_SPECIALIZATION, 1010 },
		// Outside the monitors.
		{ Performance::MONITOR_MAX, 0 },
		{ -1, 0 },
		{ 1000, 0 },
	};
	for (int i = 0; i < 10; i++) {
		rows.push_back({ Performance::NAVIGATION_ACTIVE_MAPS + i, 500.0 + 2 * i });
		rows.push_back({ Performance::NAVIGATION_2D_ACTIVE_MAPS + i, 200.0 + i });
		rows.push_back({ Performance::NAVIGATION_3D_ACTIVE_MAPS + i, 300.0 + i });
	}
	// All but the message buffer and the three live counts, and three values outside.
	ASSERT_EQ(rows.size(), 58u);
	for (const Row &row : rows) {
		SCOPED_TRACE("monitor " + std::to_string(row.monitor));
		const Variant value = call_bound("Performance", performance, "get_monitor", { row.monitor });
		EXPECT_EQ(value.get_type(), Variant::FLOAT);
		EXPECT_EQ((double)value, row.expected);
	}
	EXPECT_TRUE(capture->errors.empty());

	// Nothing is cached: a changed figure shows at the next read.
	ns2d->base = 400;
	EXPECT_EQ(monitor(Performance::NAVIGATION_REGION_COUNT), 401 + 301);
	performance->set_process_time(2.0);
	EXPECT_EQ(monitor(Performance::TIME_PROCESS), 2.0);

	// The combined navigation figures add as 32-bit integers do.
	ns2d->base = INT_MAX;
	ns3d->base = 1;
	EXPECT_EQ(monitor(Performance::NAVIGATION_ACTIVE_MAPS), (double)INT_MIN);

	if (previous_driver) {
		previous_driver->set_singleton();
	}
	memdelete(audio);
	memdelete(ns3d);
	memdelete(ns2d);
	memdelete(ps3d);
	memdelete(ps2d);
	memdelete(rs);

	// Without a server of a kind the read is reported and gives 0.
	capture->clear();
	EXPECT_EQ(monitor(Performance::RENDER_TOTAL_OBJECTS_IN_FRAME), 0.0);
	EXPECT_EQ(monitor(Performance::PHYSICS_3D_ISLAND_COUNT), 0.0);
	EXPECT_EQ(monitor(Performance::NAVIGATION_EDGE_COUNT), 0.0);
	EXPECT_EQ(capture->errors.size(), 3u);
}

TEST_F(PerformanceTest, ObjectCountsFollowTheRegistries) {
	EXPECT_EQ(monitor(Performance::OBJECT_COUNT), (double)ObjectDB::get_object_count());
	Object *extra = memnew(Object);
	EXPECT_EQ(monitor(Performance::OBJECT_COUNT), (double)ObjectDB::get_object_count());
	const double with_extra = monitor(Performance::OBJECT_COUNT);
	memdelete(extra);
	EXPECT_EQ(monitor(Performance::OBJECT_COUNT), with_extra - 1);

	const double resources = monitor(Performance::OBJECT_RESOURCE_COUNT);
	EXPECT_EQ(resources, (double)ResourceCache::get_resource_count());
	{
		Ref<Resource> cached;
		cached.instantiate();
		cached->set_path("res://performance_probe.tres");
		EXPECT_EQ(monitor(Performance::OBJECT_RESOURCE_COUNT), resources + 1);
	}
	EXPECT_EQ(monitor(Performance::OBJECT_RESOURCE_COUNT), resources);

	// Nodes are counted only while the main loop is a scene tree.
	EXPECT_EQ(monitor(Performance::OBJECT_NODE_COUNT), 0.0);
	MainLoop *plain = memnew(MainLoop);
	os->main_loop = plain;
	EXPECT_EQ(monitor(Performance::OBJECT_NODE_COUNT), 0.0);
	os->main_loop = nullptr;
	memdelete(plain);

	RecordingRenderingServer *rs = memnew(RecordingRenderingServer);
	Node::_init_node_hrcr_count();
	SceneTree *tree = memnew(SceneTree);
	tree->initialize();
	os->main_loop = tree;
	const double bare = monitor(Performance::OBJECT_NODE_COUNT);
	EXPECT_EQ(bare, (double)tree->get_node_count());
	EXPECT_GE(bare, 1.0); // the root window
	Node *a = memnew(Node);
	Node *b = memnew(Node);
	tree->get_root()->add_child(a);
	a->add_child(b);
	EXPECT_EQ(monitor(Performance::OBJECT_NODE_COUNT), bare + 2);
	// A node outside the tree is no orphan count either.
	tree->get_root()->remove_child(a);
	EXPECT_EQ(monitor(Performance::OBJECT_NODE_COUNT), bare);
	EXPECT_EQ(monitor(Performance::OBJECT_ORPHAN_NODE_COUNT), 0.0);
	memdelete(a);
	os->main_loop = nullptr;
	MessageQueue::get_main_singleton()->flush();
	tree->finalize();
	memdelete(tree);
	MessageQueue::get_main_singleton()->flush();
	memdelete(rs);
}

// The message buffer figure is the calling thread's own queue when it has
// one, else the main queue.
TEST_F(PerformanceTest, MessageBufferIsTheCallingThreadsQueue) {
	CallQueue *main_queue = MessageQueue::get_main_singleton();
	Object target;
	main_queue->push_notification(target.get_instance_id(), 1234);
	EXPECT_EQ(monitor(Performance::MEMORY_MESSAGE_BUFFER_MAX), (double)main_queue->get_max_buffer_usage());
	EXPECT_GT(monitor(Performance::MEMORY_MESSAGE_BUFFER_MAX), 0.0);

	double own_value = -1;
	double own_usage = -2;
	double seen_without = -3;
	std::thread worker([&]() {
		seen_without = monitor(Performance::MEMORY_MESSAGE_BUFFER_MAX);
		CallQueue own;
		MessageQueue::set_thread_singleton_override(&own);
		for (int i = 0; i < 4000; i++) {
			own.push_notification(target.get_instance_id(), 1234);
		}
		own_value = monitor(Performance::MEMORY_MESSAGE_BUFFER_MAX);
		own_usage = own.get_max_buffer_usage();
		MessageQueue::set_thread_singleton_override(nullptr);
		own.clear();
	});
	worker.join();
	EXPECT_EQ(seen_without, (double)main_queue->get_max_buffer_usage());
	EXPECT_EQ(own_value, own_usage);
	EXPECT_GT(own_usage, (double)main_queue->get_max_buffer_usage());
	main_queue->clear();
}

TEST_F(PerformanceTest, CustomMonitorsKeepRegistrationOrderAndTypes) {
	PerfSource source;
	const Callable value = callable_mp(&source, &PerfSource::none);
	EXPECT_EQ(performance->get_monitor_modification_time(), 0u);
	EXPECT_EQ(performance->get_custom_monitor_names().size(), 0);
	EXPECT_EQ(performance->get_custom_monitor_types().size(), 0);

	call_bound("Performance", performance, "add_custom_monitor", { StringName("a"), value, Array(), Performance::MONITOR_TYPE_MEMORY });
	const uint64_t after_a = performance->get_monitor_modification_time();
	EXPECT_GT(after_a, 0u);
	call_bound("Performance", performance, "add_custom_monitor", { StringName("b"), value });
	call_bound("Performance", performance, "add_custom_monitor", { StringName("c"), value, Array(), Performance::MONITOR_TYPE_PERCENTAGE });
	EXPECT_EQ(names(), (std::vector<std::string>{ "a", "b", "c" }));
	EXPECT_EQ(types(), (std::vector<int>{ 1, 0, 3 }));
	EXPECT_TRUE(capture->errors.empty());

	// A second add under a taken id keeps the first and the time.
	const uint64_t before_twice = performance->get_monitor_modification_time();
	EXPECT_GE(before_twice, after_a);
	performance->add_custom_monitor("a", value, Array(), Performance::MONITOR_TYPE_TIME);
	ASSERT_EQ(capture->errors.size(), 1u);
	EXPECT_EQ(capture->errors[0].message, "Custom monitor with id 'a' already exists.");
	EXPECT_EQ(capture->errors[0].error, "Condition \"has_custom_monitor(p_id)\" is true.");
	EXPECT_EQ(types(), (std::vector<int>{ 1, 0, 3 }));
	EXPECT_EQ(performance->get_monitor_modification_time(), before_twice);

	// Removing keeps the others' order; adding again goes last.
	performance->remove_custom_monitor("b");
	EXPECT_EQ(names(), (std::vector<std::string>{ "a", "c" }));
	EXPECT_EQ(types(), (std::vector<int>{ 1, 3 }));
	EXPECT_FALSE(performance->has_custom_monitor("b"));
	EXPECT_GE(performance->get_monitor_modification_time(), before_twice);
	performance->add_custom_monitor("b", value, Array(), Performance::MONITOR_TYPE_TIME);
	EXPECT_EQ(names(), (std::vector<std::string>{ "a", "c", "b" }));
	EXPECT_EQ(types(), (std::vector<int>{ 1, 3, 2 }));
	EXPECT_TRUE(performance->has_custom_monitor("b"));

	// Unknown ids are reported and change nothing.
	capture->clear();
	const uint64_t before_unknown = performance->get_monitor_modification_time();
	performance->remove_custom_monitor("missing");
	EXPECT_EQ(performance->get_custom_monitor("missing"), Variant());
	EXPECT_EQ(capture->shown(), (std::vector<std::string>{ "Custom monitor with id 'missing' doesn't exist.", "Custom monitor with id 'missing' doesn't exist." }));
	EXPECT_EQ(capture->errors[0].error, "Condition \"!has_custom_monitor(p_id)\" is true.");
	EXPECT_EQ(performance->get_monitor_modification_time(), before_unknown);
	EXPECT_EQ(names(), (std::vector<std::string>{ "a", "c", "b" }));
}

TEST_F(PerformanceTest, CustomMonitorsCallTheirCallableWithTheStoredArguments) {
	PerfSource *source = memnew(PerfSource);
	Array args;
	args.push_back(5);
	args.push_back("five");
	performance->add_custom_monitor("pair", callable_mp(source, &PerfSource::two), args);
	performance->add_custom_monitor("plain", callable_mp(source, &PerfSource::none));

	// Whatever the callable returns comes back unchanged, a string included.
	source->answer = "a text";
	EXPECT_EQ(call_bound("Performance", performance, "get_custom_monitor", { StringName("pair") }), Variant("a text"));
	source->answer = 2.5;
	EXPECT_EQ(performance->get_custom_monitor("pair"), Variant(2.5));
	EXPECT_EQ(performance->get_custom_monitor("plain"), Variant(2.5));
	ASSERT_EQ(source->calls.size(), 3u);
	EXPECT_EQ(source->calls[0], (std::vector<Variant>{ 5, "five" }));
	EXPECT_EQ(source->calls[1], (std::vector<Variant>{ 5, "five" }));
	EXPECT_TRUE(source->calls[2].empty());
	// Changing the caller's array later changes nothing stored.
	args[0] = 6;
	performance->get_custom_monitor("pair");
	EXPECT_EQ(source->calls[3], (std::vector<Variant>{ 5, "five" }));
	EXPECT_TRUE(capture->errors.empty());

	// Wrong arguments for the callable: reported, nil, still registered.
	performance->add_custom_monitor("short", callable_mp(source, &PerfSource::two), Array());
	EXPECT_EQ(performance->get_custom_monitor("short"), Variant());
	ASSERT_EQ(capture->errors.size(), 1u);
	EXPECT_EQ(capture->errors[0].error, "Condition \"error\" is true. Returning: return_value");
	const std::string prefix = "Error calling from custom monitor 'short' to callable: ";
	EXPECT_EQ(capture->errors[0].message.substr(0, prefix.size()), prefix);
	EXPECT_GT(capture->errors[0].message.size(), prefix.size());

	// A freed target: reported on every read, the monitor stays until removed.
	memdelete(source);
	capture->clear();
	EXPECT_EQ(performance->get_custom_monitor("plain"), Variant());
	EXPECT_EQ(performance->get_custom_monitor("plain"), Variant());
	ASSERT_EQ(capture->errors.size(), 2u);
	for (const CapturedError &error : capture->errors) {
		EXPECT_EQ(error.message.substr(0, 49), "Error calling from custom monitor 'plain' to call");
	}
	EXPECT_TRUE(performance->has_custom_monitor("plain"));
	performance->remove_custom_monitor("plain");
	EXPECT_FALSE(performance->has_custom_monitor("plain"));
}

// A monitor whose callable removes monitors, itself included, while it runs.
TEST_F(PerformanceTest, CustomMonitorMayRemoveItselfWhileCalled) {
	struct Remover : public Object {
		Performance *performance = nullptr;
		Variant run(int p_value) {
			performance->remove_custom_monitor("self");
			performance->remove_custom_monitor("other");
			return p_value * 2;
		}
	};
	Remover remover;
	remover.performance = performance;
	PerfSource source;
	Array args;
	args.push_back(21);
	performance->add_custom_monitor("self", callable_mp(&remover, &Remover::run), args);
	performance->add_custom_monitor("other", callable_mp(&source, &PerfSource::none));
	EXPECT_EQ(performance->get_custom_monitor("self"), Variant(42));
	EXPECT_TRUE(names().empty());
	EXPECT_TRUE(capture->errors.empty());
}
