#pragma once

// The servers' side of the remote debugger: the "servers" message capture
// (memory report, forced draw, raising the window) and two profilers bound in
// the engine debugger, "servers" (frame times, the servers' function times
// and the script functions) and "visual" (the rendering server's frame
// timing). It exists only while the engine debugger is active.

#include "core/debugger/engine_profiler.h"
#include "core/object/script_language.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "servers/rendering/rendering_server.h"

class ServersDebugger {
public:
	struct ResourceUsageEntry {
		String path;
		String format;
		String type;
		RID id;
		// Kept in 64 bits: textures and meshes of 2 GiB and more are possible.
		int64_t memory_bytes = 0;
	};

	struct ResourceUsageReport {
		Vector<ResourceUsageEntry> infos;
		Array serialize() const;
	};

	struct ScriptFunctionTiming {
		StringName name;
		int sig_id = -1;
		int call_count = 0;
		double self_time = 0.0;
		double total_time = 0.0;
		double internal_time = 0.0;
	};

	struct ServerFunctionTime {
		StringName name;
		double time = 0.0;
	};

	struct ServerTimings {
		StringName name;
		List<ServerFunctionTime> functions;
	};

	struct ServersFrameReport {
		int frame_number = 0;
		double frame_time = 0.0;
		double process_time = 0.0;
		double physics_time = 0.0;
		double physics_frame_time = 0.0;
		double script_time = 0.0;
		List<ServerTimings> servers;
		Vector<ScriptFunctionTiming> script_functions;
		Array serialize() const;
	};

	struct VisualFrameReport {
		uint64_t frame_number = 0;
		Vector<RenderingServer::FrameTimingArea> areas;
		Array serialize() const;
	};

	class ScriptsProfiler : public EngineProfiler {
		OVCLASS(ScriptsProfiler, EngineProfiler);

		Vector<ScriptLanguage::ProfilingInfo> info;
		Vector<ScriptLanguage::ProfilingInfo *> ptrs;
		HashMap<StringName, int> sig_map;
		int max_frame_functions = 16;

	public:
		void toggle(bool p_enable, const Array &p_opts) override;
		void collect_frame_data(Vector<ScriptFunctionTiming> &r_funcs, double &r_total, bool p_accumulated);

		ScriptsProfiler();
	};

	class ServersProfiler : public EngineProfiler {
		OVCLASS(ServersProfiler, EngineProfiler);

		bool skip_frame = false;
		HashMap<StringName, ServerTimings> server_data;
		ScriptsProfiler scripts_profiler;
		double frame_time = 0.0;
		double process_time = 0.0;
		double physics_time = 0.0;
		double physics_frame_time = 0.0;

		void _send_frame_data(bool p_final);

	public:
		void toggle(bool p_enable, const Array &p_opts) override;
		void add_frame(const Array &p_data) override;
		void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override;
		void skip_frame_once() { skip_frame = true; }
	};

	class VisualProfiler : public EngineProfiler {
		OVCLASS(VisualProfiler, EngineProfiler);

	public:
		void toggle(bool p_enable, const Array &p_opts) override;
		void add_frame(const Array &p_data) override {}
		void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override;
	};

private:
	double last_draw_time = 0.0;
	Ref<ServersProfiler> servers_profiler;
	Ref<VisualProfiler> visual_profiler;

	static ServersDebugger *singleton;

	void _send_resource_usage();

	ServersDebugger();

public:
	static ServersDebugger *get_singleton() { return singleton; }
	static void initialize();
	static void deinitialize();

	// The handler of the "servers" message capture.
	static Error _capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);

	~ServersDebugger();
};
