#include "servers/debugger/servers_debugger.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/os/os.h"
#include "core/templates/sort_array.h"
#include "servers/display/display_server.h"

#include <type_traits>

ServersDebugger *ServersDebugger::singleton = nullptr;

static void _send_debugger_message(const String &p_name, const Array &p_data) {
	EngineDebugger *debugger = EngineDebugger::get_singleton();
	ERR_FAIL_NULL(debugger);
	debugger->send_message(p_name, p_data);
}

// The internal time of a profiled function, where the script languages' rows carry one.
template <typename T>
static uint64_t _internal_time_of(const T &p_info) {
	if constexpr (requires { p_info.internal_time; }) {
		return p_info.internal_time;
	} else {
		return 0;
	}
}

Array ServersDebugger::ResourceUsageReport::serialize() const {
	Array arr;
	arr.push_back(int64_t(infos.size()) * 4);
	for (const ResourceUsageEntry &E : infos) {
		arr.push_back(E.path);
		arr.push_back(E.format);
		arr.push_back(E.type);
		arr.push_back(E.memory_bytes);
	}
	return arr;
}

Array ServersDebugger::ServersFrameReport::serialize() const {
	Array arr;
	arr.push_back(frame_number);
	arr.push_back(frame_time);
	arr.push_back(process_time);
	arr.push_back(physics_time);
	arr.push_back(physics_frame_time);
	arr.push_back(script_time);

	arr.push_back(int64_t(servers.size()));
	for (const ServerTimings &s : servers) {
		arr.push_back(s.name);
		arr.push_back(int64_t(s.functions.size()) * 2);
		for (const ServerFunctionTime &f : s.functions) {
			arr.push_back(f.name);
			arr.push_back(f.time);
		}
	}

	arr.push_back(int64_t(script_functions.size()) * 5);
	for (int i = 0; i < script_functions.size(); i++) {
		arr.push_back(script_functions[i].sig_id);
		arr.push_back(script_functions[i].call_count);
		arr.push_back(script_functions[i].self_time);
		arr.push_back(script_functions[i].total_time);
		arr.push_back(script_functions[i].internal_time);
	}
	return arr;
}

Array ServersDebugger::VisualFrameReport::serialize() const {
	Array arr;
	arr.push_back(int64_t(frame_number));
	arr.push_back(int64_t(areas.size()) * 3);
	for (int i = 0; i < areas.size(); i++) {
		arr.push_back(areas[i].name);
		arr.push_back(areas[i].cpu_msec);
		arr.push_back(areas[i].gpu_msec);
	}
	return arr;
}

/* Scripts profiler */

ServersDebugger::ScriptsProfiler::ScriptsProfiler() {
	int max_functions = 16384;
	if (ProjectSettings::get_singleton() && ProjectSettings::get_singleton()->has_setting("debug/settings/profiler/max_functions")) {
		max_functions = int(GLOBAL_GET("debug/settings/profiler/max_functions"));
	}
	info.resize(MAX(max_functions, 0));
	ptrs.resize(info.size());
}

void ServersDebugger::ScriptsProfiler::toggle(bool p_enable, const Array &p_opts) {
	const int count = ScriptServer::get_language_count();
	if (p_enable) {
		sig_map.clear();
		for (int i = 0; i < count; i++) {
			ScriptServer::get_language(i)->profiling_start();
			if (p_opts.size() == 2 && p_opts[1].get_type() == Variant::BOOL) {
				ScriptServer::get_language(i)->profiling_set_save_native_calls(p_opts[1]);
			}
		}
		if (p_opts.size() > 0 && p_opts[0].get_type() == Variant::INT) {
			max_frame_functions = MAX(0, int(p_opts[0]));
		}
	} else {
		for (int i = 0; i < count; i++) {
			ScriptServer::get_language(i)->profiling_stop();
		}
	}
}

void ServersDebugger::ScriptsProfiler::collect_frame_data(Vector<ScriptFunctionTiming> &r_funcs, double &r_total, bool p_accumulated) {
	const int capacity = info.size();
	ScriptLanguage::ProfilingInfo *rows = info.ptrw();
	int count = 0;
	for (int i = 0; i < ScriptServer::get_language_count(); i++) {
		// A language is never handed a position past the end of the buffer,
		// and a count it reports beyond the room it had is not believed.
		const int room = capacity - count;
		if (room <= 0) {
			break;
		}
		const int written = p_accumulated ? ScriptServer::get_language(i)->profiling_get_accumulated_data(rows + count, room)
										  : ScriptServer::get_language(i)->profiling_get_frame_data(rows + count, room);
		count += CLAMP(written, 0, room);
	}

	ScriptLanguage::ProfilingInfo **sorted = ptrs.ptrw();
	for (int i = 0; i < count; i++) {
		sorted[i] = &rows[i];
	}
	struct ByTotalTime {
		bool operator()(const ScriptLanguage::ProfilingInfo *p_a, const ScriptLanguage::ProfilingInfo *p_b) const {
			return p_a->total_time > p_b->total_time;
		}
	};
	SortArray<ScriptLanguage::ProfilingInfo *, ByTotalTime> sort;
	sort.sort(sorted, count);

	const int n = MIN(count, max_frame_functions);
	r_total = 0;
	r_funcs.resize(n);
	ScriptFunctionTiming *out = r_funcs.ptrw();
	for (int i = 0; i < n; i++) {
		const ScriptLanguage::ProfilingInfo &row = *sorted[i];
		int *known = sig_map.getptr(row.signature);
		int id;
		if (known) {
			id = *known;
		} else {
			id = sig_map.size();
			Array msg;
			msg.push_back(row.signature);
			msg.push_back(id);
			_send_debugger_message("servers:function_signature", msg);
			sig_map.insert(row.signature, id);
		}
		r_total += row.self_time;
		out[i].sig_id = id;
		out[i].call_count = int(row.call_count);
		out[i].self_time = row.self_time / 1000000.0;
		out[i].total_time = row.total_time / 1000000.0;
		out[i].internal_time = _internal_time_of(row) / 1000000.0;
	}
}

/* Servers profiler */

void ServersDebugger::ServersProfiler::toggle(bool p_enable, const Array &p_opts) {
	skip_frame = false;
	if (p_enable) {
		server_data.clear();
	} else {
		_send_frame_data(true);
	}
	scripts_profiler.toggle(p_enable, p_opts);
}

void ServersDebugger::ServersProfiler::add_frame(const Array &p_data) {
	// An array without a server name says nothing.
	if (p_data.is_empty()) {
		return;
	}
	const StringName name = String(p_data[0]);
	if (!server_data.has(name)) {
		ServerTimings timings;
		timings.name = name;
		server_data.insert(name, timings);
	}
	ServerTimings &timings = server_data[name];
	for (int i = 1; i < p_data.size() - 1; i += 2) {
		ServerFunctionTime function;
		function.name = p_data[i];
		function.time = p_data[i + 1];
		timings.functions.push_back(function);
	}
}

void ServersDebugger::ServersProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	frame_time = p_frame_time;
	process_time = p_process_time;
	physics_time = p_physics_time;
	physics_frame_time = p_physics_frame_time;
	_send_frame_data(false);
}

void ServersDebugger::ServersProfiler::_send_frame_data(bool p_final) {
	ServersFrameReport report;
	report.frame_number = Engine::get_singleton() ? int(Engine::get_singleton()->process_frames.get()) : 0;
	report.frame_time = frame_time;
	report.process_time = process_time;
	report.physics_time = physics_time;
	report.physics_frame_time = physics_frame_time;

	for (KeyValue<StringName, ServerTimings> &E : server_data) {
		if (!p_final) {
			report.servers.push_back(E.value);
		}
		E.value.functions.clear();
	}

	double total = 0;
	scripts_profiler.collect_frame_data(report.script_functions, total, p_final);
	report.script_time = total / 1000000.0;

	if (skip_frame) {
		skip_frame = false;
		return;
	}
	_send_debugger_message(p_final ? "servers:profile_total" : "servers:profile_frame", report.serialize());
}

/* Visual profiler */

void ServersDebugger::VisualProfiler::toggle(bool p_enable, const Array &p_opts) {
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	rs->set_frame_timing_enabled(p_enable);
	Array hardware;
	hardware.push_back(OS::get_singleton() ? OS::get_singleton()->get_processor_name() : String());
	hardware.push_back(rs->get_video_adapter_name());
	_send_debugger_message("visual:hardware_info", hardware);
}

void ServersDebugger::VisualProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	const Vector<RenderingServer::FrameTimingArea> areas = rs->get_frame_timing();
	if (areas.is_empty()) {
		return;
	}
	VisualFrameReport report;
	report.frame_number = rs->get_frame_timing_frame();
	report.areas = areas;
	_send_debugger_message("visual:profile_frame", report.serialize());
}

/* Servers debugger */

static String _resource_type_of(const String &p_path) {
	if (p_path.is_empty() || !ResourceLoader::exists(p_path)) {
		return String();
	}
	const Ref<Resource> cached = ResourceCache::get_ref(p_path);
	if (cached.is_valid()) {
		return cached->get_class_name();
	}
	return ResourceLoader::get_resource_type(p_path);
}

void ServersDebugger::_send_resource_usage() {
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	ResourceUsageReport usage;

	List<RenderingServer::TextureInfo> textures;
	rs->texture_usage_list(&textures);
	for (const RenderingServer::TextureInfo &E : textures) {
		ResourceUsageEntry entry;
		entry.path = E.path;
		entry.memory_bytes = E.bytes;
		entry.id = E.texture;
		switch (E.type) {
			case RenderingServer::TEXTURE_TYPE_2D:
				entry.type = "Texture2D";
				break;
			case RenderingServer::TEXTURE_TYPE_LAYERED:
				entry.type = "TextureLayered";
				break;
			case RenderingServer::TEXTURE_TYPE_3D:
				entry.type = "Texture3D";
				break;
		}
		const String resource_type = _resource_type_of(E.path);
		if (!resource_type.is_empty()) {
			entry.type = resource_type;
		}
		entry.format = String::num_int64(E.width) + "x" + String::num_int64(E.height);
		if (E.depth != 0) {
			entry.format += "x" + String::num_int64(E.depth);
		}
		entry.format += " " + Image::get_format_name(E.format);
		usage.infos.push_back(entry);
	}

	List<RenderingServer::MeshInfo> meshes;
	rs->mesh_usage_list(&meshes);
	for (const RenderingServer::MeshInfo &E : meshes) {
		// Summed in 64 bits: six buffers of up to 4 GiB each.
		const int64_t size = int64_t(E.vertex_buffer_size) + E.attribute_buffer_size + E.skin_buffer_size + E.index_buffer_size + E.blend_shape_buffer_size + E.lod_index_buffers_size;
		if (size == 0 && E.path.is_empty()) {
			continue;
		}
		ResourceUsageEntry entry;
		entry.path = E.path;
		entry.memory_bytes = size;
		entry.id = E.mesh;
		entry.type = "Mesh";
		const String resource_type = _resource_type_of(E.path);
		if (!resource_type.is_empty()) {
			entry.type = resource_type;
		}
		entry.format = String::num_int64(int64_t(E.vertex_count)) + " Vertices";
		usage.infos.push_back(entry);
	}

	struct BySize {
		bool operator()(const ResourceUsageEntry &p_a, const ResourceUsageEntry &p_b) const {
			if (p_a.memory_bytes == p_b.memory_bytes) {
				return p_a.id < p_b.id;
			}
			return p_a.memory_bytes > p_b.memory_bytes;
		}
	};
	SortArray<ResourceUsageEntry, BySize> sort;
	sort.sort(usage.infos.ptrw(), usage.infos.size());

	_send_debugger_message("servers:memory_usage", usage.serialize());
}

Error ServersDebugger::_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	ERR_FAIL_NULL_V(singleton, ERR_BUG);
	r_captured = true;
	if (p_cmd == "memory") {
		singleton->_send_resource_usage();
	} else if (p_cmd == "draw") {
		const double now = double(OS::get_singleton()->get_ticks_usec());
		const double step = singleton->last_draw_time == 0.0 ? 0.0 : (now - singleton->last_draw_time) / 1000000.0;
		singleton->last_draw_time = double(OS::get_singleton()->get_ticks_usec());
		RenderingServer *rs = RenderingServer::get_singleton();
		if (rs) {
			rs->force_sync();
			if (rs->has_changed()) {
				rs->force_draw(true, step);
			}
		} else {
			ERR_PRINT("Parameter \"RenderingServer::get_singleton()\" is null.");
		}
		_send_debugger_message("servers:drawn", Array());
	} else if (p_cmd == "foreground") {
		singleton->last_draw_time = 0.0;
		DisplayServer *display = DisplayServer::get_singleton();
		if (display) {
			display->window_move_to_foreground(DisplayServer::MAIN_WINDOW_ID);
		} else {
			ERR_PRINT("Parameter \"DisplayServer::get_singleton()\" is null.");
		}
		singleton->servers_profiler->skip_frame_once();
	} else {
		r_captured = false;
	}
	return OK;
}

void ServersDebugger::initialize() {
	if (EngineDebugger::is_active()) {
		memnew(ServersDebugger);
	}
}

void ServersDebugger::deinitialize() {
	if (singleton) {
		memdelete(singleton);
	}
}

ServersDebugger::ServersDebugger() {
	singleton = this;

	servers_profiler.instantiate();
	servers_profiler->bind("servers");

	visual_profiler.instantiate();
	visual_profiler->bind("visual");

	EngineDebugger::register_message_capture("servers", EngineDebugger::CaptureEntry(nullptr, _capture));
}

ServersDebugger::~ServersDebugger() {
	EngineDebugger::unregister_message_capture("servers");
	singleton = nullptr;
	visual_profiler.unref();
	servers_profiler.unref();
}
