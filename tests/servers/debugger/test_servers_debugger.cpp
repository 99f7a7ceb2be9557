#include "servers/debugger/servers_debugger.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/os/os.h"
#include "drivers/stack_only_language.h"
#include "servers/display/display_server_headless.h"
#include "support/rendering_server_recorder.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An engine debugger that keeps every message it is asked to send, each as
// its name and its array written out.
class MessageLogDebugger : public EngineDebugger {
public:
	static inline std::vector<std::string> *sent = nullptr;

	void send_message(const String &p_msg, const Array &p_data) override {
		sent->push_back(to_std(p_msg) + " " + to_std(Variant(p_data).stringify()));
	}
	void send_error(const String &, const String &, int, const String &, const String &, bool, ErrorHandlerType) override {}
	void debug(bool, bool) override {}

	static void install() {
		singleton = memnew(MessageLogDebugger);
		script_debugger = memnew(ScriptDebugger);
	}
};

// A script language whose profiler hands out rows that a test sets; it logs
// the room it was given on each request.
class ProfiledLanguage : public StackOnlyLanguage {
	OVCLASS(ProfiledLanguage, StackOnlyLanguage);

public:
	std::vector<ScriptLanguage::ProfilingInfo> rows;
	// Claimed in answer, whatever was written; -1 claims what was written.
	int claim = -1;
	std::vector<std::string> requests;

	String get_extension() const override { return name; }

	int _hand_out(const char *p_kind, ProfilingInfo *p_info_arr, int p_info_max) {
		requests.push_back(std::string(p_kind) + " " + std::to_string(p_info_max));
		int written = 0;
		for (const ProfilingInfo &row : rows) {
			if (written == p_info_max) {
				break;
			}
			p_info_arr[written++] = row;
		}
		return claim < 0 ? written : claim;
	}
	void profiling_start() override { requests.push_back("start"); }
	void profiling_stop() override { requests.push_back("stop"); }
	void profiling_set_save_native_calls(bool p_enable) override { requests.push_back(p_enable ? "native on" : "native off"); }
	int profiling_get_accumulated_data(ProfilingInfo *p_info_arr, int p_info_max) override { return _hand_out("accumulated", p_info_arr, p_info_max); }
	int profiling_get_frame_data(ProfilingInfo *p_info_arr, int p_info_max) override { return _hand_out("frame", p_info_arr, p_info_max); }
};

// A windowless display server that counts how often its window was raised.
class RaiseCountingDisplayServer : public DisplayServerHeadless {
public:
	std::vector<int> raised;
	void window_move_to_foreground(WindowID p_window) override { raised.push_back(p_window); }
};

ScriptLanguage::ProfilingInfo profiled_row(const char *p_signature, uint64_t p_calls, uint64_t p_total_usec, uint64_t p_self_usec) {
	ScriptLanguage::ProfilingInfo row;
	row.signature = p_signature;
	row.call_count = p_calls;
	row.total_time = p_total_usec;
	row.self_time = p_self_usec;
	return row;
}

class ServersDebuggerTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	std::vector<std::string> sent;
	ProjectSettings *settings = nullptr;
	RenderingServerRecorder *rs = nullptr;
	RaiseCountingDisplayServer *display = nullptr;

	void SetUp() override {
		settings = memnew(ProjectSettings);
		// A small function buffer, so that a full one can be shown.
		settings->set_setting("debug/settings/profiler/max_functions", 3);
		rs = memnew(RenderingServerRecorder);
		display = memnew(RaiseCountingDisplayServer);
		MessageLogDebugger::sent = &sent;
		MessageLogDebugger::install();
		ServersDebugger::initialize();
		ASSERT_NE(ServersDebugger::get_singleton(), nullptr);
	}
	void TearDown() override {
		ServersDebugger::deinitialize();
		EngineDebugger::shutdown();
		memdelete(display);
		memdelete(rs);
		memdelete(settings);
	}

	Error command(const char *p_command, bool *r_captured = nullptr) {
		bool captured = false;
		const Error err = EngineDebugger::capture_parse("servers", p_command, Array(), captured);
		if (r_captured) {
			*r_captured = captured;
		}
		return err;
	}
};

} // namespace

TEST_F(ServersDebuggerTest, LivesOnlyWithAnActiveDebugger) {
	EXPECT_TRUE(EngineDebugger::has_capture("servers"));
	EXPECT_TRUE(EngineDebugger::has_profiler("servers"));
	EXPECT_TRUE(EngineDebugger::has_profiler("visual"));
	bool captured = true;
	EXPECT_EQ(command("unknown", &captured), OK);
	EXPECT_FALSE(captured);

	ServersDebugger::deinitialize();
	EXPECT_EQ(ServersDebugger::get_singleton(), nullptr);
	EXPECT_FALSE(EngineDebugger::has_capture("servers"));
	EXPECT_FALSE(EngineDebugger::has_profiler("servers"));
	EXPECT_FALSE(EngineDebugger::has_profiler("visual"));

	// The handler without an instance leaves the message not captured.
	captured = false;
	EXPECT_EQ(ServersDebugger::_capture(nullptr, "memory", Array(), captured), ERR_BUG);
	EXPECT_FALSE(captured);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"singleton\" is null.");
	EXPECT_EQ(capture.errors[0].function, "_capture");
	EXPECT_EQ(capture.errors[0].file, "servers/debugger/servers_debugger.cpp");

	// Without an active engine debugger nothing is made.
	EngineDebugger::shutdown();
	ServersDebugger::initialize();
	EXPECT_EQ(ServersDebugger::get_singleton(), nullptr);
	EXPECT_FALSE(EngineDebugger::has_capture("servers"));
	MessageLogDebugger::install();
	ServersDebugger::initialize();
}

TEST_F(ServersDebuggerTest, MemoryReportListsTexturesAndMeshesLargestFirst) {
	command("memory");
	EXPECT_EQ(sent, (std::vector<std::string>{ "servers:memory_usage [0]" }));
	sent.clear();

	auto texture = [](uint64_t p_rid, uint32_t p_w, uint32_t p_h, uint32_t p_depth, int64_t p_bytes, RenderingServer::TextureType p_type, const char *p_path) {
		RenderingServer::TextureInfo info;
		info.texture = RID::from_uint64(p_rid);
		info.width = p_w;
		info.height = p_h;
		info.depth = p_depth;
		info.format = Image::FORMAT_RGBA8;
		info.bytes = p_bytes;
		info.type = p_type;
		info.path = p_path;
		return info;
	};
	auto mesh = [](uint64_t p_rid, uint32_t p_size, uint64_t p_vertices, const char *p_path) {
		RenderingServer::MeshInfo info;
		info.mesh = RID::from_uint64(p_rid);
		info.vertex_buffer_size = p_size;
		info.index_buffer_size = p_size;
		info.vertex_count = p_vertices;
		info.path = p_path;
		return info;
	};
	rs->texture_rows.push_back(texture(5, 256, 128, 0, 131072, RenderingServer::TEXTURE_TYPE_2D, "res://a.png"));
	rs->texture_rows.push_back(texture(4, 256, 128, 4, 131072, RenderingServer::TEXTURE_TYPE_LAYERED, ""));
	// Sizes of 2 GiB and more stay whole.
	rs->texture_rows.push_back(texture(6, 32768, 32768, 0, int64_t(3) << 30, RenderingServer::TEXTURE_TYPE_3D, ""));
	rs->mesh_rows.push_back(mesh(7, 0, 0, ""));
	rs->mesh_rows.push_back(mesh(8, 0, 0, "res://empty.mesh"));
	rs->mesh_rows.push_back(mesh(9, 0xC0000000u, 12, ""));
	command("memory");
	EXPECT_EQ(sent, (std::vector<std::string>{
								"servers:memory_usage [20, \"\", \"12 Vertices\", \"Mesh\", 6442450944, "
								"\"\", \"32768x32768 RGBA8\", \"Texture3D\", 3221225472, "
								"\"\", \"256x128x4 RGBA8\", \"TextureLayered\", 131072, "
								"\"res://a.png\", \"256x128 RGBA8\", \"Texture2D\", 131072, "
								"\"res://empty.mesh\", \"0 Vertices\", \"Mesh\", 0]" }));
}

TEST_F(ServersDebuggerTest, DrawAnswersEvenWhenNothingChanged) {
	bool captured = false;
	EXPECT_EQ(command("draw", &captured), OK);
	EXPECT_TRUE(captured);
	EXPECT_EQ(rs->calls, (std::vector<std::string>{ "force_sync" }));
	EXPECT_EQ(sent, (std::vector<std::string>{ "servers:drawn []" }));

	rs->calls.clear();
	rs->changed = true;
	OS::get_singleton()->delay_usec(2000);
	command("draw");
	ASSERT_EQ(rs->calls.size(), 2u);
	EXPECT_EQ(rs->calls[0], "force_sync");
	EXPECT_EQ(rs->calls[1].rfind("force_draw true ", 0), 0u);
	EXPECT_GT(std::stod(rs->calls[1].substr(16)), 0.0);

	// Raising the window starts the frame steps again from 0.
	rs->calls.clear();
	EXPECT_EQ(command("foreground", &captured), OK);
	EXPECT_TRUE(captured);
	EXPECT_EQ(display->raised, (std::vector<int>{ DisplayServer::MAIN_WINDOW_ID }));
	command("draw");
	EXPECT_EQ(rs->calls, (std::vector<std::string>{ "force_sync", "force_draw true 0.000000" }));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ServersDebuggerTest, ServersProfilerReportsEachFrame) {
	Engine engine;
	engine.process_frames.set(42);
	EngineDebugger::profiler_enable("servers", true);

	struct Case {
		Array data;
		const char *note;
	};
	Array one_name;
	one_name.push_back("physics_2d");
	Array odd_pair;
	odd_pair.push_back("physics_3d");
	odd_pair.push_back("step");
	odd_pair.push_back(0.25);
	odd_pair.push_back("dangling");
	for (const Array &data : { Array(), one_name, odd_pair }) {
		EngineDebugger::profiler_add_frame_data("servers", data);
	}
	EngineDebugger::get_singleton()->frame_update(1000000, 500000, 250000, 0.125);
	EXPECT_EQ(sent, (std::vector<std::string>{
								"servers:profile_frame [42, 1.0, 0.5, 0.25, 0.125, 0.0, 2, &\"physics_2d\", 0, &\"physics_3d\", 2, &\"step\", 0.25, 0]" }));

	// The next frame sends the servers again, without their old times; after
	// "foreground" one frame is dropped.
	sent.clear();
	EngineDebugger::get_singleton()->frame_update(1000000, 500000, 250000, 0.125);
	command("foreground");
	EngineDebugger::get_singleton()->frame_update(1000000, 500000, 250000, 0.125);
	EXPECT_EQ(sent, (std::vector<std::string>{
								"servers:profile_frame [42, 1.0, 0.5, 0.25, 0.125, 0.0, 2, &\"physics_2d\", 0, &\"physics_3d\", 0, 0]" }));

	// Switching off sends the total with no servers, even right after "foreground".
	sent.clear();
	command("foreground");
	EngineDebugger::profiler_enable("servers", false);
	EXPECT_EQ(sent, (std::vector<std::string>{ "servers:profile_total [42, 1.0, 0.5, 0.25, 0.125, 0.0, 0, 0]" }));
}

TEST_F(ServersDebuggerTest, ScriptFunctionsTravelAsIdsAfterTheirSignature) {
	ProfiledLanguage language;
	ASSERT_EQ(ScriptServer::register_language(&language), OK);
	language.rows = { profiled_row("a", 1, 100, 40), profiled_row("b", 2, 300, 200), profiled_row("c", 3, 200, 100) };

	struct Case {
		Array options;
		std::vector<std::string> requests;
		std::vector<std::string> messages;
	};
	Array two;
	two.push_back(2);
	two.push_back(true);
	Array zero;
	zero.push_back(0);
	Array negative;
	negative.push_back(-5);
	const Case cases[] = {
		// The two largest totals, their signatures first; ids restart at 0 on each enable.
		{ two, { "start", "native on", "frame 3" },
				{ "servers:function_signature [&\"b\", 0]", "servers:function_signature [&\"c\", 1]",
						"servers:profile_frame [0, 0.0, 0.0, 0.0, 0.0, 0.0003, 0, 10, 0, 2, 0.0002, 0.0003, 0.0, 1, 3, 0.0001, 0.0002, 0.0]" } },
		{ zero, { "start", "frame 3" }, { "servers:profile_frame [0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0]" } },
		{ negative, { "start", "frame 3" }, { "servers:profile_frame [0, 0.0, 0.0, 0.0, 0.0, 0.0, 0, 0]" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(to_std(Variant(c.options).stringify()));
		sent.clear();
		language.requests.clear();
		EngineDebugger::profiler_enable("servers", true, c.options);
		EngineDebugger::get_singleton()->frame_update(0, 0, 0, 0);
		EXPECT_EQ(language.requests, c.requests);
		EXPECT_EQ(sent, c.messages);
		EngineDebugger::profiler_enable("servers", false);
	}

	// A signature travels once while the profiler stays on.
	EngineDebugger::profiler_enable("servers", true, two);
	EngineDebugger::get_singleton()->frame_update(0, 0, 0, 0);
	sent.clear();
	EngineDebugger::get_singleton()->frame_update(0, 0, 0, 0);
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].rfind("servers:profile_frame", 0), 0u);

	// A language that claims more rows than it had room for is not believed,
	// and a second language finds the buffer full and is not asked.
	ProfiledLanguage second;
	second.name = "Second";
	ASSERT_EQ(ScriptServer::register_language(&second), OK);
	language.claim = 1000;
	language.requests.clear();
	sent.clear();
	EngineDebugger::get_singleton()->frame_update(0, 0, 0, 0);
	EXPECT_EQ(language.requests, (std::vector<std::string>{ "frame 3" }));
	EXPECT_TRUE(second.requests.empty());
	ASSERT_EQ(sent.size(), 1u);

	EngineDebugger::profiler_enable("servers", false);
	ScriptServer::unregister_language(&second);
	ScriptServer::unregister_language(&language);
}

TEST_F(ServersDebuggerTest, VisualProfilerSendsTimingAreas) {
	EngineDebugger::profiler_enable("visual", true);
	EXPECT_EQ(rs->calls, (std::vector<std::string>{ "set_frame_timing_enabled true" }));
	EXPECT_EQ(sent, (std::vector<std::string>{ "visual:hardware_info [\"" + to_std(OS::get_singleton()->get_processor_name()) + "\", \"Test Adapter\"]" }));

	sent.clear();
	EngineDebugger::get_singleton()->frame_update(0, 0, 0, 0);
	EXPECT_TRUE(sent.empty());

	RenderingServer::FrameTimingArea area;
	area.name = "Render";
	area.cpu_msec = 1.5;
	area.gpu_msec = 2.25;
	rs->timing.push_back(area);
	rs->timing_frame = 77;
	EngineDebugger::get_singleton()->frame_update(0, 0, 0, 0);
	EngineDebugger::get_singleton()->frame_update(0, 0, 0, 0);
	const std::string frame = "visual:profile_frame [77, 3, \"Render\", 1.5, 2.25]";
	EXPECT_EQ(sent, (std::vector<std::string>{ frame, frame }));

	sent.clear();
	rs->calls.clear();
	EngineDebugger::profiler_enable("visual", false);
	EXPECT_EQ(rs->calls, (std::vector<std::string>{ "set_frame_timing_enabled false" }));
	ASSERT_EQ(sent.size(), 1u);
	EXPECT_EQ(sent[0].rfind("visual:hardware_info", 0), 0u);
}
