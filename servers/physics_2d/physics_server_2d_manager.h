#pragma once

// The registry of the 2D physics engines the program knows, by name. Start-up
// creates the engine that "physics/2d/physics_engine" names, or else the
// default engine.

#include "core/object/object.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/server_registry.h"

class PhysicsServer2DManager : public Object {
	OVCLASS(PhysicsServer2DManager, Object);

	static PhysicsServer2DManager *singleton;

	ServerRegistry<PhysicsServer2D> registry;

protected:
	static void _bind_methods();

public:
	static const char *const engine_setting_key;

	static PhysicsServer2DManager *get_singleton() { return singleton; }

	void register_server(const String &p_name, const Callable &p_creation_callback);
	void set_default_server(const String &p_name, int p_priority);
	int find_server_id(const String &p_name) const;
	int get_servers_count() const;
	String get_server_name(int p_id) const;
	PhysicsServer2D *new_default_server() const;
	PhysicsServer2D *new_server(const String &p_name) const;

	PhysicsServer2DManager();
	~PhysicsServer2DManager() override;
};
