#include "servers/physics_3d/physics_server_3d_manager.h"

#include "core/object/class_db_binding.h"

PhysicsServer3DManager *PhysicsServer3DManager::singleton = nullptr;
const char *const PhysicsServer3DManager::engine_setting_key = "physics/3d/physics_engine";

void PhysicsServer3DManager::register_server(const String &p_name, const Callable &p_creation_callback) {
	registry.register_server(p_name, p_creation_callback);
}

void PhysicsServer3DManager::set_default_server(const String &p_name, int p_priority) {
	registry.set_default_server(p_name, p_priority);
}

int PhysicsServer3DManager::find_server_id(const String &p_name) const {
	return registry.find_server_id(p_name);
}

int PhysicsServer3DManager::get_servers_count() const {
	return registry.get_servers_count();
}

String PhysicsServer3DManager::get_server_name(int p_id) const {
	return registry.get_server_name(p_id);
}

PhysicsServer3D *PhysicsServer3DManager::new_default_server() const {
	return registry.new_default_server();
}

PhysicsServer3D *PhysicsServer3DManager::new_server(const String &p_name) const {
	return registry.new_server(p_name);
}

void PhysicsServer3DManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("register_server"), &PhysicsServer3DManager::register_server);
	ClassDB::bind_method(D_METHOD("set_default_server"), &PhysicsServer3DManager::set_default_server);
}

PhysicsServer3DManager::PhysicsServer3DManager() :
		registry(engine_setting_key) {
	// The engine's registry is the first one made; another one (made by a
	// script through the class database) is a separate, empty registry.
	if (singleton == nullptr) {
		singleton = this;
	}
}

PhysicsServer3DManager::~PhysicsServer3DManager() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
