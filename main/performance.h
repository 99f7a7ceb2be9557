#pragma once

// The engine's registry of measurements: built-in monitors read on demand
// from the servers and registries that own each figure, and custom monitors
// that scripts and modules register under an id with a callable. One object
// per run, created by the first start-up stage and published as the engine
// singleton "Performance".

#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"
#include "core/variant/callable.h"
#include "core/variant/typed_array.h"

class Performance : public Object {
	OVCLASS(Performance, Object);

public:
	// Fixed to int so that an out-of-range value from a script is a value
	// like any other, refused by get_monitor.
	enum Monitor : int {
		TIME_FPS,
		TIME_PROCESS,
		TIME_PHYSICS_PROCESS,
		TIME_NAVIGATION_PROCESS,
		MEMORY_STATIC,
		MEMORY_STATIC_MAX,
		MEMORY_MESSAGE_BUFFER_MAX,
		OBJECT_COUNT,
		OBJECT_RESOURCE_COUNT,
		OBJECT_NODE_COUNT,
		OBJECT_ORPHAN_NODE_COUNT,
		RENDER_TOTAL_OBJECTS_IN_FRAME,
		RENDER_TOTAL_PRIMITIVES_IN_FRAME,
		RENDER_TOTAL_DRAW_CALLS_IN_FRAME,
		RENDER_VIDEO_MEM_USED,
		RENDER_TEXTURE_MEM_USED,
		RENDER_BUFFER_MEM_USED,
		PHYSICS_2D_ACTIVE_OBJECTS,
		PHYSICS_2D_COLLISION_PAIRS,
		PHYSICS_2D_ISLAND_COUNT,
		PHYSICS_3D_ACTIVE_OBJECTS,
		PHYSICS_3D_COLLISION_PAIRS,
		PHYSICS_3D_ISLAND_COUNT,
		AUDIO_OUTPUT_LATENCY,
		NAVIGATION_ACTIVE_MAPS,
		NAVIGATION_REGION_COUNT,
		NAVIGATION_AGENT_COUNT,
		NAVIGATION_LINK_COUNT,
		NAVIGATION_POLYGON_COUNT,
		NAVIGATION_EDGE_COUNT,
		NAVIGATION_EDGE_MERGE_COUNT,
		NAVIGATION_EDGE_CONNECTION_COUNT,
		NAVIGATION_EDGE_FREE_COUNT,
		NAVIGATION_OBSTACLE_COUNT,
		PIPELINE_COMPILATIONS_CANVAS,
		PIPELINE_COMPILATIONS_MESH,
		PIPELINE_COMPILATIONS_SURFACE,
		PIPELINE_COMPILATIONS_DRAW,
		PIPELINE_COMPILATIONS_SPECIALIZATION,
		NAVIGATION_2D_ACTIVE_MAPS,
		NAVIGATION_2D_REGION_COUNT,
		NAVIGATION_2D_AGENT_COUNT,
		NAVIGATION_2D_LINK_COUNT,
		NAVIGATION_2D_POLYGON_COUNT,
		NAVIGATION_2D_EDGE_COUNT,
		NAVIGATION_2D_EDGE_MERGE_COUNT,
		NAVIGATION_2D_EDGE_CONNECTION_COUNT,
		NAVIGATION_2D_EDGE_FREE_COUNT,
		NAVIGATION_2D_OBSTACLE_COUNT,
		NAVIGATION_3D_ACTIVE_MAPS,
		NAVIGATION_3D_REGION_COUNT,
		NAVIGATION_3D_AGENT_COUNT,
		NAVIGATION_3D_LINK_COUNT,
		NAVIGATION_3D_POLYGON_COUNT,
		NAVIGATION_3D_EDGE_COUNT,
		NAVIGATION_3D_EDGE_MERGE_COUNT,
		NAVIGATION_3D_EDGE_CONNECTION_COUNT,
		NAVIGATION_3D_EDGE_FREE_COUNT,
		NAVIGATION_3D_OBSTACLE_COUNT,
		MONITOR_MAX
	};

	// How a viewer presents a custom monitor's value; kept, never interpreted.
	enum MonitorType {
		MONITOR_TYPE_QUANTITY,
		MONITOR_TYPE_MEMORY,
		MONITOR_TYPE_TIME,
		MONITOR_TYPE_PERCENTAGE,
	};

private:
	struct CustomMonitor {
		MonitorType type = MONITOR_TYPE_QUANTITY;
		Callable callable;
		Vector<Variant> arguments;

		// Calls the callable with the stored arguments, in order.
		Variant call(Callable::CallError &r_error) const;
	};

	double process_time = 0;
	double physics_process_time = 0;
	double navigation_process_time = 0;
	HashMap<StringName, CustomMonitor> custom_monitors;
	uint64_t monitor_modification_time = 0;

	void _add_custom_monitor_bind_compat(const StringName &p_id, const Callable &p_callable, const Array &p_args);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

public:
	// The monitor's current value; 0.0 for a value outside the monitors.
	double get_monitor(Monitor p_monitor) const;

	void add_custom_monitor(const StringName &p_id, const Callable &p_callable, const Array &p_args = Array(), MonitorType p_type = MONITOR_TYPE_QUANTITY);
	void remove_custom_monitor(const StringName &p_id);
	bool has_custom_monitor(const StringName &p_id) const;
	// Whatever the monitor's callable returned; nil after a failed call.
	Variant get_custom_monitor(const StringName &p_id);
	// The ticks in microseconds at the last add or remove; 0 before any.
	uint64_t get_monitor_modification_time() const;
	// The ids, and the types in the same order, in registration order.
	TypedArray<StringName> get_custom_monitor_names() const;
	PackedInt32Array get_custom_monitor_types() const;

	// The frame iteration stores the longest step times of the last second.
	void set_process_time(double p_time) { process_time = p_time; }
	void set_physics_process_time(double p_time) { physics_process_time = p_time; }
	void set_navigation_process_time(double p_time) { navigation_process_time = p_time; }
};

VARIANT_ENUM_CAST(Performance::Monitor);
VARIANT_ENUM_CAST(Performance::MonitorType);
