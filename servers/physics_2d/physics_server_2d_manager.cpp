// The registry of 2D physics engines.

#include "servers/physics_2d/physics_server_2d_manager.h"

#include "core/object/class_db_binding.h"

PhysicsServer2DManager *PhysicsServer2DManager::singleton = nullptr;
const char *const PhysicsServer2DManager::engine_setting_key = "physics/2d/physics_engine";

void PhysicsServer2DManager::register_server(const String &p_name, const Callable &p_creation_callback) {
	registry.register_server(p_name, p_creation_callback);
}

void PhysicsServer2DManager::set_default_server(const String &p_name, int p_priority) {
	registry.set_default_server(p_name, p_priority);
}

int PhysicsServer2DManager::find_server_id(const String &p_name) const {
	return registry.find_server_id(p_name);
}

int PhysicsServer2DManager::get_servers_count() const {
	return registry.get_servers_count();
}

String PhysicsServer2DManager::get_server_name(int p_id) const {
	return registry.get_server_name(p_id);
}

PhysicsServer2D *PhysicsServer2DManager::new_default_server() const {
	return registry.new_default_server();
}

PhysicsServer2D *PhysicsServer2DManager::new_server(const String &p_name) const {
	return registry.new_server(p_name);
}

void PhysicsServer2DManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("register_server"), &PhysicsServer2DManager::register_server);
	ClassDB::bind_method(D_METHOD("set_default_server"), &PhysicsServer2DManager::set_default_server);
}

PhysicsServer2DManager::PhysicsServer2DManager() :
		registry(engine_setting_key) {
	// The registry that start-up creates is the singleton; a further one (made
	// by a script) is a separate registry and never replaces it.
	if (singleton == nullptr) {
		singleton = this;
	}
}

PhysicsServer2DManager::~PhysicsServer2DManager() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
