#include "scene/resources/world_2d.h"

#include "core/config/project_settings.h"
#include "core/object/class_db_binding.h"
#include "servers/navigation_2d/navigation_server_2d.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/rendering/rendering_server.h"

// A project setting as it stands for this platform, or nil without settings.
static Variant _world_2d_setting(const char *p_name) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->get_setting_with_override(p_name) : Variant();
}

RID World2D::get_canvas() const {
	return canvas;
}

RID World2D::get_space() const {
	MutexLock lock(lazy_lock);
	if (space.is_valid()) {
		return space;
	}
	PhysicsServer2D *ps = PhysicsServer2D::get_singleton();
	ERR_FAIL_NULL_V(PhysicsServer2D::get_singleton(), RID());
	space = ps->space_create();
	ps->space_set_active(space, true);
	// The settings are read only now: a later change reaches only spaces made
	// afterwards. They go to the space's own area as the values they are.
	ps->area_set_param(space, PhysicsServer2D::AREA_PARAM_GRAVITY, _world_2d_setting("physics/2d/default_gravity"));
	ps->area_set_param(space, PhysicsServer2D::AREA_PARAM_GRAVITY_VECTOR, _world_2d_setting("physics/2d/default_gravity_vector"));
	ps->area_set_param(space, PhysicsServer2D::AREA_PARAM_LINEAR_DAMP, _world_2d_setting("physics/2d/default_linear_damp"));
	ps->area_set_param(space, PhysicsServer2D::AREA_PARAM_ANGULAR_DAMP, _world_2d_setting("physics/2d/default_angular_damp"));
	return space;
}

RID World2D::get_navigation_map() const {
	MutexLock lock(lazy_lock);
	if (navigation_map.is_valid()) {
		return navigation_map;
	}
	NavigationServer2D *ns = NavigationServer2D::get_singleton();
	ERR_FAIL_NULL_V(NavigationServer2D::get_singleton(), RID());
	navigation_map = ns->map_create();
	ns->map_set_active(navigation_map, true);
	ns->map_set_cell_size(navigation_map, float(_world_2d_setting("navigation/2d/default_cell_size")));
	ns->map_set_merge_rasterizer_cell_scale(navigation_map, float(_world_2d_setting("navigation/2d/merge_rasterizer_cell_scale")));
	ns->map_set_use_edge_connections(navigation_map, bool(_world_2d_setting("navigation/2d/use_edge_connections")));
	ns->map_set_edge_connection_margin(navigation_map, float(_world_2d_setting("navigation/2d/default_edge_connection_margin")));
	ns->map_set_link_connection_radius(navigation_map, float(_world_2d_setting("navigation/2d/default_link_connection_radius")));
	return navigation_map;
}

PhysicsDirectSpaceState2D *World2D::get_direct_space_state() {
	PhysicsServer2D *ps = PhysicsServer2D::get_singleton();
	ERR_FAIL_NULL_V(PhysicsServer2D::get_singleton(), nullptr);
	return ps->space_get_direct_state(get_space());
}

void World2D::insert_viewport(Viewport *p_viewport) {
	viewports.insert(p_viewport);
}

void World2D::erase_viewport(Viewport *p_viewport) {
	viewports.erase(p_viewport);
}

void World2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_canvas"), &World2D::get_canvas);
	ClassDB::bind_method(D_METHOD("get_navigation_map"), &World2D::get_navigation_map);
	ClassDB::bind_method(D_METHOD("get_space"), &World2D::get_space);
	ClassDB::bind_method(D_METHOD("get_direct_space_state"), &World2D::get_direct_space_state);

	ADD_PROPERTY(PropertyInfo(Variant::RID, "canvas", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_canvas");
	ADD_PROPERTY(PropertyInfo(Variant::RID, "navigation_map", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_navigation_map");
	ADD_PROPERTY(PropertyInfo(Variant::RID, "space", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_space");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "direct_space_state", PROPERTY_HINT_RESOURCE_TYPE, "PhysicsDirectSpaceState2D", PROPERTY_USAGE_NONE), "", "get_direct_space_state");
}

World2D::World2D() {
	// A world made while no rendering server exists has no canvas; the users
	// of the canvas get the null RID.
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		canvas = rs->canvas_create();
	}
}

World2D::~World2D() {
	// Each server is checked on its own, and only for an object this world
	// made on it: a missing server does not make the others leak.
	if (canvas.is_valid()) {
		if (RenderingServer *rs = RenderingServer::get_singleton()) {
			rs->free_rid(canvas);
		} else {
			ERR_PRINT("Parameter \"RenderingServer::get_singleton()\" is null.");
		}
	}
	if (navigation_map.is_valid()) {
		if (NavigationServer2D *ns = NavigationServer2D::get_singleton()) {
			ns->free_rid(navigation_map);
		} else {
			ERR_PRINT("Parameter \"NavigationServer2D::get_singleton()\" is null.");
		}
	}
	if (space.is_valid()) {
		if (PhysicsServer2D *ps = PhysicsServer2D::get_singleton()) {
			ps->free_rid(space);
		} else {
			ERR_PRINT("Parameter \"PhysicsServer2D::get_singleton()\" is null.");
		}
	}
}
