#pragma once

// The registry of the 2D navigation servers the program knows, by name. It
// owns the engine's 2D navigation server: initialize_server creates the one
// that "navigation/2d/navigation_engine" names, or else the default one, or
// else the do-nothing server.

#include "core/object/object.h"
#include "servers/navigation_2d/navigation_server_2d.h"
#include "servers/server_registry.h"

class NavigationServer2DManager : public Object {
	OVCLASS(NavigationServer2DManager, Object);

	static NavigationServer2DManager *singleton;
	static NavigationServer2D *navigation_server_2d;

	ServerRegistry<NavigationServer2D> registry;

protected:
	static void _bind_methods();

public:
	static const char *const engine_setting_key;

	static NavigationServer2DManager *get_singleton() { return singleton; }

	void register_server(const String &p_name, const Callable &p_create_callback);
	void set_default_server(const String &p_name, int p_priority);
	int find_server_id(const String &p_name) const;
	int get_servers_count() const;
	String get_server_name(int p_id) const;
	NavigationServer2D *new_default_server() const;
	NavigationServer2D *new_server(const String &p_name) const;

	// Create and delete the engine's registry.
	static void initialize_server_manager();
	static void finalize_server_manager();

	// Create the engine's 2D navigation server and call its init; finish and
	// delete it.
	static void initialize_server();
	static void finalize_server();

	NavigationServer2DManager();
	~NavigationServer2DManager() override;
};
