#pragma once

// The 2D and 3D navigation classes side by side, so that one typed test covers
// both twins.

#include "servers/navigation_2d/navigation_path_query_parameters_2d.h"
#include "servers/navigation_2d/navigation_path_query_result_2d.h"
#include "servers/navigation_2d/navigation_server_2d.h"
#include "servers/navigation_2d/navigation_server_2d_dummy.h"
#include "servers/navigation_3d/navigation_path_query_parameters_3d.h"
#include "servers/navigation_3d/navigation_path_query_result_3d.h"
#include "servers/navigation_3d/navigation_server_3d.h"
#include "servers/navigation_3d/navigation_server_3d_dummy.h"
#include "support/recording_navigation_server_2d.h"
#include "support/recording_navigation_server_3d.h"

struct NavigationTwin2D {
	using Server = NavigationServer2D;
	using Dummy = NavigationServer2DDummy;
	using Recording = RecordingNavigationServer2D;
	using Parameters = NavigationPathQueryParameters2D;
	using Result = NavigationPathQueryResult2D;
	using Vec = Vector2;
	using PackedVec = PackedVector2Array;
	using Transform = Transform2D;

	static Vec vec(real_t p_x, real_t p_y, real_t p_z) { return Vec(p_x, p_y); }
	static constexpr PropertyHint layers_hint = PROPERTY_HINT_LAYERS_2D_NAVIGATION;
	static constexpr Variant::Type packed_vec_type = Variant::PACKED_VECTOR2_ARRAY;
	static constexpr const char *server_file = "servers/navigation_2d/navigation_server_2d.cpp";
	static constexpr int operation_count = 0
#define NAV2D_OP(...) +1
#include "servers/navigation_2d/navigation_server_2d_ops.inc"
			;
};

struct NavigationTwin3D {
	using Server = NavigationServer3D;
	using Dummy = NavigationServer3DDummy;
	using Recording = RecordingNavigationServer3D;
	using Parameters = NavigationPathQueryParameters3D;
	using Result = NavigationPathQueryResult3D;
	using Vec = Vector3;
	using PackedVec = PackedVector3Array;
	using Transform = Transform3D;

	static Vec vec(real_t p_x, real_t p_y, real_t p_z) { return Vec(p_x, p_y, p_z); }
	static constexpr PropertyHint layers_hint = PROPERTY_HINT_LAYERS_3D_NAVIGATION;
	static constexpr Variant::Type packed_vec_type = Variant::PACKED_VECTOR3_ARRAY;
	static constexpr const char *server_file = "servers/navigation_3d/navigation_server_3d.cpp";
	static constexpr int operation_count = 0
#define NAV3D_OP(...) +1
#include "servers/navigation_3d/navigation_server_3d_ops.inc"
			;
};
