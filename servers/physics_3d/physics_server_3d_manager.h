#pragma once

// The registry of the 3D physics engines the program knows, by name. Start-up
// creates the engine that "physics/3d/physics_engine" names, or else the
// default engine, or else the do-nothing server.

#include "core/object/object.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/server_registry.h"

class PhysicsServer3DManager : public Object {
	OVCLASS(PhysicsServer3DManager, Object);

	static PhysicsServer3DManager *singleton;

	ServerRegistry<PhysicsServer3D> registry;

protected:
	static void _bind_methods();

public:
	static const char *const engine_setting_key;

	static PhysicsServer3DManager *get_singleton() { return singleton; }

	void register_server(const String &p_name, const Callable &p_creation_callback);
	void set_default_server(const String &p_name, int p_priority);
	int find_server_id(const String &p_name) const;
	int get_servers_count() const;
	String get_server_name(int p_id) const;
	PhysicsServer3D *new_default_server() const;
	PhysicsServer3D *new_server(const String &p_name) const;

	PhysicsServer3DManager();
	~PhysicsServer3DManager() override;
};
