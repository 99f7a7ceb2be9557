// The registry of 2D navigation servers and the life cycle of the engine's one.

#include "servers/navigation_2d/navigation_server_2d_manager.h"

#include "servers/navigation_2d/navigation_server_2d_dummy.h"

#include "core/config/project_settings.h"
#include "core/object/class_db_binding.h"
#include "core/string/print_string.h"

NavigationServer2DManager *NavigationServer2DManager::singleton = nullptr;
NavigationServer2D *NavigationServer2DManager::navigation_server_2d = nullptr;
const char *const NavigationServer2DManager::engine_setting_key = "navigation/2d/navigation_engine";

void NavigationServer2DManager::register_server(const String &p_name, const Callable &p_create_callback) {
	registry.register_server(p_name, p_create_callback);
}

void NavigationServer2DManager::set_default_server(const String &p_name, int p_priority) {
	registry.set_default_server(p_name, p_priority);
}

int NavigationServer2DManager::find_server_id(const String &p_name) const {
	return registry.find_server_id(p_name);
}

int NavigationServer2DManager::get_servers_count() const {
	return registry.get_servers_count();
}

String NavigationServer2DManager::get_server_name(int p_id) const {
	return registry.get_server_name(p_id);
}

NavigationServer2D *NavigationServer2DManager::new_default_server() const {
	return registry.new_default_server();
}

NavigationServer2D *NavigationServer2DManager::new_server(const String &p_name) const {
	return registry.new_server(p_name);
}

void NavigationServer2DManager::initialize_server_manager() {
	ERR_FAIL_COND(singleton != nullptr);
	singleton = memnew(NavigationServer2DManager);
}

void NavigationServer2DManager::finalize_server_manager() {
	ERR_FAIL_NULL(singleton);
	NavigationServer2DManager *manager = singleton;
	singleton = nullptr;
	memdelete(manager);
}

void NavigationServer2DManager::initialize_server() {
	ERR_FAIL_COND(navigation_server_2d != nullptr);

	const String name = ProjectSettings::get_singleton() ? String(ProjectSettings::get_singleton()->get_setting_with_override(engine_setting_key)) : String();
	// Without the engine's registry there is nothing to choose from; the
	// engine still gets a server.
	if (singleton != nullptr) {
		navigation_server_2d = singleton->new_server(name);
		if (navigation_server_2d == nullptr) {
			navigation_server_2d = singleton->new_default_server();
		}
	}
	if (navigation_server_2d == nullptr) {
		// A project that names an engine which cannot be made is told so;
		// the plain default falls back quietly unless verbose.
		const bool named = !name.is_empty() && name != "DEFAULT";
		if (named || is_print_verbose_enabled()) {
			WARN_PRINT("Failed to initialize NavigationServer2D. Fall back to dummy server.");
		}
		navigation_server_2d = memnew(NavigationServer2DDummy);
	}
	navigation_server_2d->init();
}

void NavigationServer2DManager::finalize_server() {
	ERR_FAIL_NULL(navigation_server_2d);
	navigation_server_2d->finish();
	memdelete(navigation_server_2d);
	navigation_server_2d = nullptr;
}

void NavigationServer2DManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("register_server"), &NavigationServer2DManager::register_server);
	ClassDB::bind_method(D_METHOD("set_default_server"), &NavigationServer2DManager::set_default_server);
}

NavigationServer2DManager::NavigationServer2DManager() :
		registry(engine_setting_key) {}

NavigationServer2DManager::~NavigationServer2DManager() {
	// A registry that a script made is not the engine's: its deletion leaves
	// the singleton alone.
	if (singleton == this) {
		singleton = nullptr;
	}
}
