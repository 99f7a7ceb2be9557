#pragma once

// The interface of the 2D navigation service: one server per process, through
// which scene objects and scripts create and drive navigation maps, regions,
// links, avoidance agents and obstacles and source geometry parsers (all by
// RID), ask for paths and closest points, and bake navigation polygons. The
// operations are listed once, in navigation_server_2d_ops.inc; this class
// declares them pure virtual in that order, and the do-nothing server and the
// tests' recording double are expanded from the same list.

#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/variant/typed_array.h"
#include "servers/navigation_common/navigation_server_common.h"

class NavigationPolygon;
class NavigationMeshSourceGeometryData2D;
class NavigationPathQueryParameters2D;
class NavigationPathQueryResult2D;
class Node;

// One registered source geometry parser: its own RID and the callback that
// parses a node's geometry (empty until set).
struct NavMeshGeometryParser2D {
	RID self;
	Callable callback;
};

class NavigationServer2D;

// The 2D types of the shared interface base.
struct NavigationServer2DTypes {
	using Server = NavigationServer2D;
	using Vector = Vector2;
	using GeometryParser = NavMeshGeometryParser2D;
	using QueryParameters = NavigationPathQueryParameters2D;
	using QueryResult = NavigationPathQueryResult2D;
};

class NavigationServer2D : public NavigationServerCommon<NavigationServer2DTypes> {
	OVCLASS(NavigationServer2D, NavigationServerCommon<NavigationServer2DTypes>);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	// The script form of get_process_info, which refuses a value outside the
	// enumeration.
	int _get_process_info_bind(ProcessInfo p_info) const;

public:
#define NAV2D_OP(m_result, m_name, m_params, m_args, m_qualifier, m_neutral, m_bind_rank, m_defaults) \
	virtual m_result m_name m_params m_qualifier = 0;
#include "servers/navigation_2d/navigation_server_2d_ops.inc"

	NavigationServer2D();
	~NavigationServer2D() override;
};

VARIANT_ENUM_CAST(NavigationServer2D::ProcessInfo);
