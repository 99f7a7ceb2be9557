// The shared registry of server implementations.

#include "servers/server_registry.h"

#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/object/object.h"

void ServerRegistryCore::register_server(const String &p_name, const Callable &p_creation_callback) {
	ERR_FAIL_COND(find_server_id(p_name) != -1);
	registered_servers.push_back(ServerEntry{ p_name, p_creation_callback });
	update_setting_hint();
}

void ServerRegistryCore::set_default_server(const String &p_name, int p_priority) {
	const int id = find_server_id(p_name);
	ERR_FAIL_COND(id == -1); // Not found.
	if (default_priority < p_priority) {
		default_index = id;
		default_priority = p_priority;
	}
}

int ServerRegistryCore::find_server_id(const String &p_name) const {
	for (int i = registered_servers.size() - 1; i >= 0; i--) {
		if (registered_servers[i].name == p_name) {
			return i;
		}
	}
	return -1;
}

int ServerRegistryCore::get_servers_count() const {
	return registered_servers.size();
}

String ServerRegistryCore::get_server_name(int p_id) const {
	ERR_FAIL_INDEX_V(p_id, get_servers_count(), String());
	return registered_servers[p_id].name;
}

void ServerRegistryCore::update_setting_hint() const {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);

	String hint = "DEFAULT";
	for (int i = registered_servers.size() - 1; i >= 0; i--) {
		hint += "," + registered_servers[i].name;
	}
	settings->set_custom_property_info(PropertyInfo(Variant::STRING, setting_key, PROPERTY_HINT_ENUM, hint));
	settings->set_restart_if_changed(setting_key, true);
	settings->set_as_basic(setting_key, true);
}

Object *ServerRegistryCore::_create(int p_id, bool (*p_is_server)(Object *), Callable::CallError &r_error) const {
	Variant ret;
	registered_servers[p_id].creation_callback.callp(nullptr, 0, ret, r_error);
	if (r_error.error != Callable::CallError::CALL_OK) {
		return nullptr;
	}
	Object *object = ret.get_validated_object();
	return object != nullptr && p_is_server(object) ? object : nullptr;
}
