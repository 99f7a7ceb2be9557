#include "scene/resources/3d/world_3d.h"

#include "core/config/project_settings.h"
#include "core/object/class_db_binding.h"
#include "scene/resources/camera_attributes.h"
#include "scene/resources/compositor.h"
#include "scene/resources/environment.h"
#include "servers/navigation_3d/navigation_server_3d.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/rendering/rendering_server.h"

// A project setting as it stands for this platform, or nil without settings.
static Variant _world_3d_setting(const char *p_name) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->get_setting_with_override(p_name) : Variant();
}

RID World3D::get_scenario() const {
	return scenario;
}

RID World3D::get_space() const {
	MutexLock lock(lazy_lock);
	if (space.is_valid()) {
		return space;
	}
	PhysicsServer3D *ps = PhysicsServer3D::get_singleton();
	ERR_FAIL_NULL_V(PhysicsServer3D::get_singleton(), RID());
	space = ps->space_create();
	ps->space_set_active(space, true);
	// The settings are read only now: a later change reaches only spaces made
	// afterwards. They go to the space's own area as the values they are.
	ps->area_set_param(space, PhysicsServer3D::AREA_PARAM_GRAVITY, _world_3d_setting("physics/3d/default_gravity"));
	ps->area_set_param(space, PhysicsServer3D::AREA_PARAM_GRAVITY_VECTOR, _world_3d_setting("physics/3d/default_gravity_vector"));
	ps->area_set_param(space, PhysicsServer3D::AREA_PARAM_LINEAR_DAMP, _world_3d_setting("physics/3d/default_linear_damp"));
	ps->area_set_param(space, PhysicsServer3D::AREA_PARAM_ANGULAR_DAMP, _world_3d_setting("physics/3d/default_angular_damp"));
	return space;
}

RID World3D::get_navigation_map() const {
	MutexLock lock(lazy_lock);
	if (navigation_map.is_valid()) {
		return navigation_map;
	}
	NavigationServer3D *ns = NavigationServer3D::get_singleton();
	ERR_FAIL_NULL_V(NavigationServer3D::get_singleton(), RID());
	navigation_map = ns->map_create();
	ns->map_set_active(navigation_map, true);
	ns->map_set_cell_size(navigation_map, float(_world_3d_setting("navigation/3d/default_cell_size")));
	ns->map_set_cell_height(navigation_map, float(_world_3d_setting("navigation/3d/default_cell_height")));
	ns->map_set_up(navigation_map, Vector3(_world_3d_setting("navigation/3d/default_up")));
	ns->map_set_merge_rasterizer_cell_scale(navigation_map, float(_world_3d_setting("navigation/3d/merge_rasterizer_cell_scale")));
	ns->map_set_use_edge_connections(navigation_map, bool(_world_3d_setting("navigation/3d/use_edge_connections")));
	ns->map_set_edge_connection_margin(navigation_map, float(_world_3d_setting("navigation/3d/default_edge_connection_margin")));
	ns->map_set_link_connection_radius(navigation_map, float(_world_3d_setting("navigation/3d/default_link_connection_radius")));
	return navigation_map;
}

PhysicsDirectSpaceState3D *World3D::get_direct_space_state() {
	PhysicsServer3D *ps = PhysicsServer3D::get_singleton();
	ERR_FAIL_NULL_V(PhysicsServer3D::get_singleton(), nullptr);
	return ps->space_get_direct_state(get_space());
}

void World3D::set_environment(const Ref<Environment> &p_environment) {
	if (environment == p_environment) {
		return;
	}
	environment = p_environment;
	if (scenario.is_valid()) {
		RenderingServer *rs = RenderingServer::get_singleton();
		ERR_FAIL_NULL(RenderingServer::get_singleton());
		rs->scenario_set_environment(scenario, environment.is_valid() ? environment->get_rid() : RID());
	}
	emit_changed();
}

Ref<Environment> World3D::get_environment() const {
	return environment;
}

void World3D::set_fallback_environment(const Ref<Environment> &p_environment) {
	if (fallback_environment == p_environment) {
		return;
	}
	fallback_environment = p_environment;
	if (scenario.is_valid()) {
		RenderingServer *rs = RenderingServer::get_singleton();
		ERR_FAIL_NULL(RenderingServer::get_singleton());
		rs->scenario_set_fallback_environment(scenario, fallback_environment.is_valid() ? fallback_environment->get_rid() : RID());
	}
	emit_changed();
}

Ref<Environment> World3D::get_fallback_environment() const {
	return fallback_environment;
}

void World3D::set_camera_attributes(const Ref<CameraAttributes> &p_camera_attributes) {
	if (camera_attributes != p_camera_attributes) {
		camera_attributes = p_camera_attributes;
	}
	// Sent also when the reference did not change.
	if (scenario.is_valid()) {
		RenderingServer *rs = RenderingServer::get_singleton();
		ERR_FAIL_NULL(RenderingServer::get_singleton());
		rs->scenario_set_camera_attributes(scenario, camera_attributes.is_valid() ? camera_attributes->get_rid() : RID());
	}
}

Ref<CameraAttributes> World3D::get_camera_attributes() const {
	return camera_attributes;
}

void World3D::set_compositor(const Ref<Compositor> &p_compositor) {
	if (compositor != p_compositor) {
		compositor = p_compositor;
	}
	// Sent also when the reference did not change.
	if (scenario.is_valid()) {
		RenderingServer *rs = RenderingServer::get_singleton();
		ERR_FAIL_NULL(RenderingServer::get_singleton());
		rs->scenario_set_compositor(scenario, compositor.is_valid() ? compositor->get_rid() : RID());
	}
}

Ref<Compositor> World3D::get_compositor() const {
	return compositor;
}

void World3D::insert_camera(Camera3D *p_camera) {
	cameras.insert(p_camera);
}

void World3D::erase_camera(Camera3D *p_camera) {
	cameras.erase(p_camera);
}

void World3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_space"), &World3D::get_space);
	ClassDB::bind_method(D_METHOD("get_navigation_map"), &World3D::get_navigation_map);
	ClassDB::bind_method(D_METHOD("get_scenario"), &World3D::get_scenario);
	ClassDB::bind_method(D_METHOD("set_environment"), &World3D::set_environment);
	ClassDB::bind_method(D_METHOD("get_environment"), &World3D::get_environment);
	ClassDB::bind_method(D_METHOD("set_fallback_environment"), &World3D::set_fallback_environment);
	ClassDB::bind_method(D_METHOD("get_fallback_environment"), &World3D::get_fallback_environment);
	ClassDB::bind_method(D_METHOD("set_camera_attributes"), &World3D::set_camera_attributes);
	ClassDB::bind_method(D_METHOD("get_camera_attributes"), &World3D::get_camera_attributes);
	ClassDB::bind_method(D_METHOD("get_direct_space_state"), &World3D::get_direct_space_state);

	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "environment", PROPERTY_HINT_RESOURCE_TYPE, "Environment"), "set_environment", "get_environment");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "fallback_environment", PROPERTY_HINT_RESOURCE_TYPE, "Environment"), "set_fallback_environment", "get_fallback_environment");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "camera_attributes", PROPERTY_HINT_RESOURCE_TYPE, "CameraAttributesPractical,CameraAttributesPhysical"), "set_camera_attributes", "get_camera_attributes");
	ADD_PROPERTY(PropertyInfo(Variant::RID, "space", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_space");
	ADD_PROPERTY(PropertyInfo(Variant::RID, "navigation_map", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_navigation_map");
	ADD_PROPERTY(PropertyInfo(Variant::RID, "scenario", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_scenario");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "direct_space_state", PROPERTY_HINT_RESOURCE_TYPE, "PhysicsDirectSpaceState3D", PROPERTY_USAGE_NONE), "", "get_direct_space_state");
}

World3D::World3D() {
	// Nothing else is sent: the scenario starts without environments, camera
	// attributes or compositor. A world made while no rendering server exists
	// has no scenario.
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		scenario = rs->scenario_create();
	}
}

World3D::~World3D() {
	// Each server is checked on its own, and only for an object this world
	// made on it: a missing server does not make the others leak.
	if (scenario.is_valid()) {
		if (RenderingServer *rs = RenderingServer::get_singleton()) {
			rs->free_rid(scenario);
		} else {
			ERR_PRINT("Parameter \"RenderingServer::get_singleton()\" is null.");
		}
	}
	if (space.is_valid()) {
		if (PhysicsServer3D *ps = PhysicsServer3D::get_singleton()) {
			ps->free_rid(space);
		} else {
			ERR_PRINT("Parameter \"PhysicsServer3D::get_singleton()\" is null.");
		}
	}
	if (navigation_map.is_valid()) {
		if (NavigationServer3D *ns = NavigationServer3D::get_singleton()) {
			ns->free_rid(navigation_map);
		} else {
			ERR_PRINT("Parameter \"NavigationServer3D::get_singleton()\" is null.");
		}
	}
	// The references go in the order compositor, camera attributes, fallback
	// environment, environment.
	compositor.unref();
	camera_attributes.unref();
	fallback_environment.unref();
	environment.unref();
}
