#pragma once

// The interface of the 3D navigation service: one server per process, through
// which scene objects and scripts create and drive navigation maps, regions,
// links, avoidance agents and obstacles and source geometry parsers (all by
// RID), ask for paths and closest points, and bake navigation meshes. The
// operations are listed once, in navigation_server_3d_ops.inc; this class
// declares them pure virtual in that order, and the do-nothing server and the
// tests' recording double are expanded from the same list.

#include "core/math/aabb.h"
#include "core/math/transform_3d.h"
#include "core/math/vector3.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/rw_lock.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/templates/rid_owner.h"
#include "core/variant/callable.h"
#include "core/variant/typed_array.h"
#include "core/variant/variant.h"

class NavigationMesh;
class NavigationMeshSourceGeometryData3D;
class NavigationPathQueryParameters3D;
class NavigationPathQueryResult3D;
class Node;

// One registered source geometry parser: its own RID and the callback that
// parses a node's geometry (empty until set).
struct NavMeshGeometryParser3D {
	RID self;
	Callable callback;
};

class NavigationServer3D : public Object {
	OVCLASS(NavigationServer3D, Object);

	static NavigationServer3D *singleton;

	bool debug_enabled = false;

public:
	enum ProcessInfo : int32_t {
		INFO_ACTIVE_MAPS,
		INFO_REGION_COUNT,
		INFO_AGENT_COUNT,
		INFO_LINK_COUNT,
		INFO_POLYGON_COUNT,
		INFO_EDGE_COUNT,
		INFO_EDGE_MERGE_COUNT,
		INFO_EDGE_CONNECTION_COUNT,
		INFO_EDGE_FREE_COUNT,
		INFO_OBSTACLE_COUNT,
		INFO_MAX,
	};

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	// The older script forms of two operations.
	PackedVector3Array _map_get_path_bind_compat(RID p_map, Vector3 p_origin, Vector3 p_destination, bool p_optimize, uint32_t p_navigation_layers = 1) const;
	void _query_path_bind_compat(const Ref<NavigationPathQueryParameters3D> &p_query_parameters, Ref<NavigationPathQueryResult3D> p_query_result) const;

	// The script form of get_process_info, which refuses a value outside the
	// enumeration.
	int _get_process_info_bind(ProcessInfo p_info) const;

	// The registry of source geometry parsers, one per process. An
	// implementation creates parsers and sets their callbacks under the write
	// lock and copies the list for its baking under the read lock; the
	// singleton's destruction frees them all.
	static RWLock geometry_parser_rwlock;
	static RID_Owner<NavMeshGeometryParser3D> geometry_parser_owner;
	static LocalVector<NavMeshGeometryParser3D *> generator_parsers;

public:
	static NavigationServer3D *get_singleton() { return singleton; }

#define NAV3D_OP(m_result, m_name, m_params, m_args, m_qualifier, m_neutral, m_bind_rank, m_defaults) \
	virtual m_result m_name m_params m_qualifier = 0;
#include "servers/navigation_3d/navigation_server_3d_ops.inc"

	// Accepted and ignored: the debug flag stays false.
	void set_debug_enabled(bool p_enabled);
	bool get_debug_enabled() const;

	NavigationServer3D();
	~NavigationServer3D() override;
};

VARIANT_ENUM_CAST(NavigationServer3D::ProcessInfo);
