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
#include "core/variant/typed_array.h"
#include "servers/navigation_common/navigation_server_common.h"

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

class NavigationServer3D;

// The 3D types of the shared interface base.
struct NavigationServer3DTypes {
	using Server = NavigationServer3D;
	using Vector = Vector3;
	using GeometryParser = NavMeshGeometryParser3D;
	using QueryParameters = NavigationPathQueryParameters3D;
	using QueryResult = NavigationPathQueryResult3D;
};

class NavigationServer3D : public NavigationServerCommon<NavigationServer3DTypes> {
	OVCLASS(NavigationServer3D, NavigationServerCommon<NavigationServer3DTypes>);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	// The script form of get_process_info, which refuses a value outside the
	// enumeration.
	int _get_process_info_bind(ProcessInfo p_info) const;

public:
#define NAV3D_OP(m_result, m_name, m_params, m_args, m_qualifier, m_neutral, m_bind_rank, m_defaults) \
	virtual m_result m_name m_params m_qualifier = 0;
#include "servers/navigation_3d/navigation_server_3d_ops.inc"

	NavigationServer3D();
	~NavigationServer3D() override;
};

VARIANT_ENUM_CAST(NavigationServer3D::ProcessInfo);
