// The registry of 3D navigation servers and the life cycle of the engine's one.

#include "servers/navigation_3d/navigation_server_3d_manager.h"

#include "servers/navigation_3d/navigation_server_3d_dummy.h"

#include "core/config/project_settings.h"
#include "core/object/class_db_binding.h"
#include "core/string/print_string.h"

NavigationServer3DManager *NavigationServer3DManager::singleton = nullptr;
NavigationServer3D *NavigationServer3DManager::navigation_server_3d = nullptr;
const char *const NavigationServer3DManager::engine_setting_key = "navigation/3d/navigation_engine";

void NavigationServer3DManager::register_server(const String &p_name, const Callable &p_create_callback) {
	registry.register_server(p_name, p_create_callback);
}

void NavigationServer3DManager::set_default_server(const String &p_name, int p_priority) {
	registry.set_default_server(p_name, p_priority);
}

int NavigationServer3DManager::find_server_id(const String &p_name) const {
	return registry.find_server_id(p_name);
}

int NavigationServer3DManager::get_servers_count() const {
	return registry.get_servers_count();
}

String NavigationServer3DManager::get_server_name(int p_id) const {
	return registry.get_server_name(p_id);
}

NavigationServer3D *NavigationServer3DManager::new_default_server() const {
	return registry.new_default_server();
}

NavigationServer3D *NavigationServer3DManager::new_server(const String &p_name) const {
	return registry.new_server(p_name);
}

void NavigationServer3DManager::initialize_server_manager() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = memnew(NavigationServer3DManager);
}

void NavigationServer3DManager::finalize_server_manager() {
	ERR_FAIL_NULL(singleton);
	NavigationServer3DManager *manager = singleton;
	singleton = nullptr;
	memdelete(manager);
}

void NavigationServer3DManager::initialize_server() {
	ERR_FAIL_COND(navigation_server_3d != nullptr);

	const String name = ProjectSettings::get_singleton() ? String(ProjectSettings::get_singleton()->get_setting_with_override(engine_setting_key)) : String();
	// Without the engine's registry there is nothing to choose from; the
	// engine still gets a server.
	if (singleton != nullptr) {
		navigation_server_3d = singleton->new_server(name);
		if (navigation_server_3d == nullptr) {
			navigation_server_3d = singleton->new_default_server();
		}
	}
	if (navigation_server_3d == nullptr) {
		// A project that names an engine which cannot be made is told so;
		// the plain default falls back quietly unless verbose.
		const bool named = !name.is_empty() && name != "DEFAULT";
		if (named || is_print_verbose_enabled()) {
			WARN_PRINT("Failed to initialize NavigationServer3D. Fall back to dummy server.");
		}
		navigation_server_3d = memnew(NavigationServer3DDummy);
	}
	navigation_server_3d->init();
}

void NavigationServer3DManager::finalize_server() {
	ERR_FAIL_NULL(navigation_server_3d);
	navigation_server_3d->finish();
	memdelete(navigation_server_3d);
	navigation_server_3d = nullptr;
}

void NavigationServer3DManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("register_server"), &NavigationServer3DManager::register_server);
	ClassDB::bind_method(D_METHOD("set_default_server"), &NavigationServer3DManager::set_default_server);
}

NavigationServer3DManager::NavigationServer3DManager() :
		registry(engine_setting_key) {}

NavigationServer3DManager::~NavigationServer3DManager() {
	// A registry that a script made is not the engine's: its deletion leaves
	// the singleton alone.
	if (singleton == this) {
		singleton = nullptr;
	}
}
