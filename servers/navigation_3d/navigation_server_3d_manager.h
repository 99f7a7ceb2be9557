#pragma once

// The registry of the 3D navigation servers the program knows, by name. It
// owns the engine's 3D navigation server: initialize_server creates the one
// that "navigation/3d/navigation_engine" names, or else the default one, or
// else the do-nothing server.

#include "core/object/object.h"
#include "servers/navigation_3d/navigation_server_3d.h"
#include "servers/server_registry.h"

class NavigationServer3DManager : public Object {
	OVCLASS(NavigationServer3DManager, Object);

	static NavigationServer3DManager *singleton;
	static NavigationServer3D *navigation_server_3d;

	ServerRegistry<NavigationServer3D> registry;

protected:
	static void _bind_methods();

public:
	static const char *const engine_setting_key;

	static NavigationServer3DManager *get_singleton() { return singleton; }

	void register_server(const String &p_name, const Callable &p_create_callback);
	void set_default_server(const String &p_name, int p_priority);
	int find_server_id(const String &p_name) const;
	int get_servers_count() const;
	String get_server_name(int p_id) const;
	NavigationServer3D *new_default_server() const;
	NavigationServer3D *new_server(const String &p_name) const;

	// Create and delete the engine's registry.
	static void initialize_server_manager();
	static void finalize_server_manager();

	// Create the engine's 3D navigation server and call its init; finish and
	// delete it.
	static void initialize_server();
	static void finalize_server();

	NavigationServer3DManager();
	~NavigationServer3DManager() override;
};
