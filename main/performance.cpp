#include "main/performance.h"

#include "core/config/engine.h"
#include "core/io/resource.h"
#include "core/object/class_db_binding.h"
#include "core/object/message_queue.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "scene/main/scene_tree.h"
#include "servers/audio/audio_server.h"
#include "servers/navigation_2d/navigation_server_2d.h"
#include "servers/navigation_3d/navigation_server_3d.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/rendering/rendering_server.h"

#include <alloca.h>

namespace {

// Each server is asked through its singleton at the moment of the read. A
// run always has one of every kind (a dummy at worst); without one the read
// is reported and gives 0.

double rendering_info(RenderingServer::RenderingInfo p_info) {
	RenderingServer *server = RenderingServer::get_singleton();
	ERR_FAIL_NULL_V(server, 0.0);
	return (double)server->get_rendering_info(p_info);
}

double physics_2d_info(int p_info) {
	PhysicsServer2D *server = PhysicsServer2D::get_singleton();
	ERR_FAIL_NULL_V(server, 0.0);
	return (double)server->get_process_info(PhysicsServer2D::ProcessInfo(p_info));
}

double physics_3d_info(int p_info) {
	PhysicsServer3D *server = PhysicsServer3D::get_singleton();
	ERR_FAIL_NULL_V(server, 0.0);
	return (double)server->get_process_info(PhysicsServer3D::ProcessInfo(p_info));
}

bool navigation_2d_info(int p_info, int32_t &r_value) {
	NavigationServer2D *server = NavigationServer2D::get_singleton();
	ERR_FAIL_NULL_V(server, false);
	r_value = server->get_process_info(NavigationServer2D::ProcessInfo(p_info));
	return true;
}

bool navigation_3d_info(int p_info, int32_t &r_value) {
	NavigationServer3D *server = NavigationServer3D::get_singleton();
	ERR_FAIL_NULL_V(server, false);
	r_value = server->get_process_info(NavigationServer3D::ProcessInfo(p_info));
	return true;
}

} // namespace

double Performance::get_monitor(Monitor p_monitor) const {
	const int monitor = (int)p_monitor;
	switch (monitor) {
		case TIME_FPS:
			return Engine::get_singleton() ? Engine::get_singleton()->get_frames_per_second() : 0.0;
		case TIME_PROCESS:
			return process_time;
		case TIME_PHYSICS_PROCESS:
			return physics_process_time;
		case TIME_NAVIGATION_PROCESS:
			return navigation_process_time;
		case MEMORY_STATIC:
			return (double)Memory::get_mem_usage();
		case MEMORY_STATIC_MAX:
			return (double)Memory::get_mem_max_usage();
		case MEMORY_MESSAGE_BUFFER_MAX: {
			// The calling thread's own queue when it installed one, else the main one.
			CallQueue *queue = MessageQueue::get_singleton();
			ERR_FAIL_NULL_V(queue, 0.0);
			return (double)queue->get_max_buffer_usage();
		}
		case OBJECT_COUNT:
			return (double)(int32_t)ObjectDB::get_object_count();
		case OBJECT_RESOURCE_COUNT:
			return (double)ResourceCache::get_resource_count();
		case OBJECT_NODE_COUNT: {
			MainLoop *main_loop = OS::get_singleton() ? OS::get_singleton()->get_main_loop() : nullptr;
			SceneTree *tree = Object::cast_to<SceneTree>(main_loop);
			return tree ? (double)tree->get_node_count() : 0.0;
		}
		case OBJECT_ORPHAN_NODE_COUNT:
			return 0.0;
		case RENDER_TOTAL_OBJECTS_IN_FRAME:
			return rendering_info(RenderingServer::RENDERING_INFO_TOTAL_OBJECTS_IN_FRAME);
		case RENDER_TOTAL_PRIMITIVES_IN_FRAME:
			return rendering_info(RenderingServer::RENDERING_INFO_TOTAL_PRIMITIVES_IN_FRAME);
		case RENDER_TOTAL_DRAW_CALLS_IN_FRAME:
			return rendering_info(RenderingServer::RENDERING_INFO_TOTAL_DRAW_CALLS_IN_FRAME);
		// The server's memory figures run texture, buffer, video; the monitors
		// run video, texture, buffer.
		case RENDER_VIDEO_MEM_USED:
			return rendering_info(RenderingServer::RENDERING_INFO_VIDEO_MEM_USED);
		case RENDER_TEXTURE_MEM_USED:
			return rendering_info(RenderingServer::RENDERING_INFO_TEXTURE_MEM_USED);
		case RENDER_BUFFER_MEM_USED:
			return rendering_info(RenderingServer::RENDERING_INFO_BUFFER_MEM_USED);
		case PHYSICS_2D_ACTIVE_OBJECTS:
		case PHYSICS_2D_COLLISION_PAIRS:
		case PHYSICS_2D_ISLAND_COUNT:
			return physics_2d_info(monitor - PHYSICS_2D_ACTIVE_OBJECTS);
		case PHYSICS_3D_ACTIVE_OBJECTS:
		case PHYSICS_3D_COLLISION_PAIRS:
		case PHYSICS_3D_ISLAND_COUNT:
			return physics_3d_info(monitor - PHYSICS_3D_ACTIVE_OBJECTS);
		case AUDIO_OUTPUT_LATENCY: {
			AudioServer *server = AudioServer::get_singleton();
			ERR_FAIL_NULL_V(server, 0.0);
			return server->get_output_latency();
		}
		case PIPELINE_COMPILATIONS_CANVAS:
			return rendering_info(RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_CANVAS);
		case PIPELINE_COMPILATIONS_MESH:
			return rendering_info(RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_MESH);
		case PIPELINE_COMPILATIONS_SURFACE:
			return rendering_info(RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_SURFACE);
		case PIPELINE_COMPILATIONS_DRAW:
			return rendering_info(RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_DRAW);
		case PIPELINE_COMPILATIONS_SPECIALIZATION:
			return rendering_info(RenderingServer::RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION);
		default:
			break;
	}

	int32_t value_2d = 0;
	int32_t value_3d = 0;
	if (monitor >= NAVIGATION_ACTIVE_MAPS && monitor <= NAVIGATION_OBSTACLE_COUNT) {
		// The 2D server is asked first; the sum wraps as 32-bit integers do.
		const int info = monitor - NAVIGATION_ACTIVE_MAPS;
		if (!navigation_2d_info(info, value_2d) || !navigation_3d_info(info, value_3d)) {
			return 0.0;
		}
		return (double)(int32_t)((uint32_t)value_2d + (uint32_t)value_3d);
	}
	if (monitor >= NAVIGATION_2D_ACTIVE_MAPS && monitor <= NAVIGATION_2D_OBSTACLE_COUNT) {
		return navigation_2d_info(monitor - NAVIGATION_2D_ACTIVE_MAPS, value_2d) ? (double)value_2d : 0.0;
	}
	if (monitor >= NAVIGATION_3D_ACTIVE_MAPS && monitor <= NAVIGATION_3D_OBSTACLE_COUNT) {
		return navigation_3d_info(monitor - NAVIGATION_3D_ACTIVE_MAPS, value_3d) ? (double)value_3d : 0.0;
	}
	// MONITOR_MAX and anything outside the monitors.
	return 0.0;
}

Variant Performance::CustomMonitor::call(Callable::CallError &r_error) const {
	const int count = (int)arguments.size();
	const Variant **argptrs = count > 0 ? (const Variant **)alloca(sizeof(const Variant *) * count) : nullptr;
	for (int i = 0; i < count; i++) {
		argptrs[i] = &arguments[i];
	}
	Variant result;
	callable.callp(argptrs, count, result, r_error);
	return result;
}

void Performance::add_custom_monitor(const StringName &p_id, const Callable &p_callable, const Array &p_args, MonitorType p_type) {
	ERR_FAIL_COND_MSG(has_custom_monitor(p_id), "Custom monitor with id '" + String(p_id) + "' already exists.");

	CustomMonitor record;
	record.type = p_type;
	record.callable = p_callable;
	record.arguments.resize(p_args.size());
	for (int64_t i = 0; i < p_args.size(); i++) {
		record.arguments.write[i] = p_args[i];
	}
	custom_monitors.insert(p_id, record);
	monitor_modification_time = OS::get_singleton()->get_ticks_usec();
}

void Performance::_add_custom_monitor_bind_compat(const StringName &p_id, const Callable &p_callable, const Array &p_args) {
	add_custom_monitor(p_id, p_callable, p_args, MONITOR_TYPE_QUANTITY);
}

void Performance::remove_custom_monitor(const StringName &p_id) {
	ERR_FAIL_COND_MSG(!has_custom_monitor(p_id), "Custom monitor with id '" + String(p_id) + "' doesn't exist.");

	custom_monitors.erase(p_id);
	monitor_modification_time = OS::get_singleton()->get_ticks_usec();
}

bool Performance::has_custom_monitor(const StringName &p_id) const {
	return custom_monitors.has(p_id);
}

Variant Performance::get_custom_monitor(const StringName &p_id) {
	ERR_FAIL_COND_V_MSG(!has_custom_monitor(p_id), Variant(), "Custom monitor with id '" + String(p_id) + "' doesn't exist.");

	// A copy shares the stored callable and arguments; it stays whole when the
	// callable adds or removes monitors while it runs.
	const CustomMonitor record = custom_monitors[p_id];
	Callable::CallError call_error;
	const Variant return_value = record.call(call_error);
	const bool error = call_error.error != Callable::CallError::CALL_OK;
	if (error) {
		const int count = (int)record.arguments.size();
		const Variant **argptrs = count > 0 ? (const Variant **)alloca(sizeof(const Variant *) * count) : nullptr;
		for (int i = 0; i < count; i++) {
			argptrs[i] = &record.arguments[i];
		}
		const String error_text = Variant::get_callable_error_text(record.callable, argptrs, count, call_error);
		ERR_FAIL_COND_V_MSG(error, return_value, "Error calling from custom monitor '" + String(p_id) + "' to callable: " + error_text);
	}
	return return_value;
}

uint64_t Performance::get_monitor_modification_time() const {
	return monitor_modification_time;
}

TypedArray<StringName> Performance::get_custom_monitor_names() const {
	TypedArray<StringName> names;
	names.resize(custom_monitors.size());
	int64_t i = 0;
	for (const KeyValue<StringName, CustomMonitor> &entry : custom_monitors) {
		names[i++] = entry.key;
	}
	return names;
}

PackedInt32Array Performance::get_custom_monitor_types() const {
	PackedInt32Array types;
	types.resize(custom_monitors.size());
	int64_t i = 0;
	for (const KeyValue<StringName, CustomMonitor> &entry : custom_monitors) {
		types.write[i++] = (int32_t)entry.value.type;
	}
	return types;
}

void Performance::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_monitor", "monitor"), &Performance::get_monitor);
	ClassDB::bind_method(D_METHOD("add_custom_monitor", "id", "callable", "arguments", "type"), &Performance::add_custom_monitor, DEFVAL(Array()), DEFVAL(MONITOR_TYPE_QUANTITY));
	ClassDB::bind_method(D_METHOD("remove_custom_monitor", "id"), &Performance::remove_custom_monitor);
	ClassDB::bind_method(D_METHOD("has_custom_monitor", "id"), &Performance::has_custom_monitor);
	ClassDB::bind_method(D_METHOD("get_custom_monitor", "id"), &Performance::get_custom_monitor);
	ClassDB::bind_method(D_METHOD("get_monitor_modification_time"), &Performance::get_monitor_modification_time);
	ClassDB::bind_method(D_METHOD("get_custom_monitor_names"), &Performance::get_custom_monitor_names);
	ClassDB::bind_method(D_METHOD("get_custom_monitor_types"), &Performance::get_custom_monitor_types);

	BIND_ENUM_CONSTANT(TIME_FPS);
	BIND_ENUM_CONSTANT(TIME_PROCESS);
	BIND_ENUM_CONSTANT(TIME_PHYSICS_PROCESS);
	BIND_ENUM_CONSTANT(TIME_NAVIGATION_PROCESS);
	BIND_ENUM_CONSTANT(MEMORY_STATIC);
	BIND_ENUM_CONSTANT(MEMORY_STATIC_MAX);
	BIND_ENUM_CONSTANT(MEMORY_MESSAGE_BUFFER_MAX);
	BIND_ENUM_CONSTANT(OBJECT_COUNT);
	BIND_ENUM_CONSTANT(OBJECT_RESOURCE_COUNT);
	BIND_ENUM_CONSTANT(OBJECT_NODE_COUNT);
	BIND_ENUM_CONSTANT(OBJECT_ORPHAN_NODE_COUNT);
	BIND_ENUM_CONSTANT(RENDER_TOTAL_OBJECTS_IN_FRAME);
	BIND_ENUM_CONSTANT(RENDER_TOTAL_PRIMITIVES_IN_FRAME);
	BIND_ENUM_CONSTANT(RENDER_TOTAL_DRAW_CALLS_IN_FRAME);
	BIND_ENUM_CONSTANT(RENDER_VIDEO_MEM_USED);
	BIND_ENUM_CONSTANT(RENDER_TEXTURE_MEM_USED);
	BIND_ENUM_CONSTANT(RENDER_BUFFER_MEM_USED);
	BIND_ENUM_CONSTANT(PHYSICS_2D_ACTIVE_OBJECTS);
	BIND_ENUM_CONSTANT(PHYSICS_2D_COLLISION_PAIRS);
	BIND_ENUM_CONSTANT(PHYSICS_2D_ISLAND_COUNT);
	BIND_ENUM_CONSTANT(PHYSICS_3D_ACTIVE_OBJECTS);
	BIND_ENUM_CONSTANT(PHYSICS_3D_COLLISION_PAIRS);
	BIND_ENUM_CONSTANT(PHYSICS_3D_ISLAND_COUNT);
	BIND_ENUM_CONSTANT(AUDIO_OUTPUT_LATENCY);
	BIND_ENUM_CONSTANT(NAVIGATION_ACTIVE_MAPS);
	BIND_ENUM_CONSTANT(NAVIGATION_REGION_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_AGENT_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_LINK_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_POLYGON_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_EDGE_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_EDGE_MERGE_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_EDGE_CONNECTION_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_EDGE_FREE_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_OBSTACLE_COUNT);
	BIND_ENUM_CONSTANT(PIPELINE_COMPILATIONS_CANVAS);
	BIND_ENUM_CONSTANT(PIPELINE_COMPILATIONS_MESH);
	BIND_ENUM_CONSTANT(PIPELINE_COMPILATIONS_SURFACE);
	BIND_ENUM_CONSTANT(PIPELINE_COMPILATIONS_DRAW);
	BIND_ENUM_CONSTANT(PIPELINE_COMPILATIONS_SPECIALIZATION);
	BIND_ENUM_CONSTANT(NAVIGATION_2D_ACTIVE_MAPS);
	BIND_ENUM_CONSTANT(NAVIGATION_2D_REGION_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_2D_AGENT_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_2D_LINK_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_2D_POLYGON_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_2D_EDGE_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_2D_EDGE_MERGE_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_2D_EDGE_CONNECTION_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_2D_EDGE_FREE_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_2D_OBSTACLE_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_3D_ACTIVE_MAPS);
	BIND_ENUM_CONSTANT(NAVIGATION_3D_REGION_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_3D_AGENT_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_3D_LINK_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_3D_POLYGON_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_3D_EDGE_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_3D_EDGE_MERGE_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_3D_EDGE_CONNECTION_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_3D_EDGE_FREE_COUNT);
	BIND_ENUM_CONSTANT(NAVIGATION_3D_OBSTACLE_COUNT);
	BIND_ENUM_CONSTANT(MONITOR_MAX);

	BIND_ENUM_CONSTANT(MONITOR_TYPE_QUANTITY);
	BIND_ENUM_CONSTANT(MONITOR_TYPE_MEMORY);
	BIND_ENUM_CONSTANT(MONITOR_TYPE_TIME);
	BIND_ENUM_CONSTANT(MONITOR_TYPE_PERCENTAGE);
}

void Performance::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("add_custom_monitor", "id", "callable", "arguments"), &Performance::_add_custom_monitor_bind_compat, DEFVAL(Array()));
}
