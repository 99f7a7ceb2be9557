#include "scene/resources/3d/world_3d.h"

#include "servers/physics_3d/physics_server_3d.h"

#include "core/object/class_db_binding.h"
#include "scene/resources/environment.h"
#include "servers/rendering/rendering_server.h"

void World3D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_scenario"), &World3D::get_scenario);
	ClassDB::bind_method(D_METHOD("set_environment", "env"), &World3D::set_environment);
	ClassDB::bind_method(D_METHOD("get_environment"), &World3D::get_environment);
	ClassDB::bind_method(D_METHOD("set_fallback_environment", "env"), &World3D::set_fallback_environment);
	ClassDB::bind_method(D_METHOD("get_fallback_environment"), &World3D::get_fallback_environment);

	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "environment", PROPERTY_HINT_RESOURCE_TYPE, "Environment"), "set_environment", "get_environment");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "fallback_environment", PROPERTY_HINT_RESOURCE_TYPE, "Environment"), "set_fallback_environment", "get_fallback_environment");
	ADD_PROPERTY(PropertyInfo(Variant::RID, "scenario", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "", "get_scenario");
}

void World3D::set_environment(const Ref<Environment> &p_environment) {
	if (environment == p_environment) {
		return;
	}
	environment = p_environment;
	if (scenario.is_valid()) {
		RenderingServer::get_singleton()->scenario_set_environment(scenario, environment.is_valid() ? environment->get_rid() : RID());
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
		RenderingServer::get_singleton()->scenario_set_fallback_environment(scenario, fallback_environment.is_valid() ? fallback_environment->get_rid() : RID());
	}
	emit_changed();
}

Ref<Environment> World3D::get_fallback_environment() const {
	return fallback_environment;
}

World3D::World3D() {
	// A world made while no rendering server exists has no scenario.
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		scenario = rs->scenario_create();
	}
	if (PhysicsServer3D *ps = PhysicsServer3D::get_singleton()) {
		space = ps->space_create();
	}
}

World3D::~World3D() {
	if (space.is_valid() && PhysicsServer3D::get_singleton()) {
		PhysicsServer3D::get_singleton()->free_rid(space);
	}
	if (scenario.is_valid()) {
		RenderingServer *rs = RenderingServer::get_singleton();
		ERR_FAIL_NULL(RenderingServer::get_singleton());
		rs->free_rid(scenario);
	}
}
