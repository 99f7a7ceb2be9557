#include "servers/text/text_server_manager.h"

#include "core/object/class_db_binding.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

TextServerManager *TextServerManager::singleton = nullptr;

void TextServerManager::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add_interface"), &TextServerManager::add_interface);
	ClassDB::bind_method(D_METHOD("get_interface_count"), &TextServerManager::get_interface_count);
	ClassDB::bind_method(D_METHOD("remove_interface"), &TextServerManager::remove_interface);
	ClassDB::bind_method(D_METHOD("get_interface"), &TextServerManager::get_interface);
	ClassDB::bind_method(D_METHOD("get_interfaces"), &TextServerManager::get_interfaces);
	ClassDB::bind_method(D_METHOD("find_interface"), &TextServerManager::find_interface);
	ClassDB::bind_method(D_METHOD("set_primary_interface"), &TextServerManager::set_primary_interface);
	ClassDB::bind_method(D_METHOD("get_primary_interface"), &TextServerManager::get_primary_interface);

	ADD_SIGNAL(MethodInfo("interface_added", PropertyInfo(Variant::STRING_NAME, "interface_name")));
	ADD_SIGNAL(MethodInfo("interface_removed", PropertyInfo(Variant::STRING_NAME, "interface_name")));
}

void TextServerManager::add_interface(const Ref<TextServer> &p_interface) {
	ERR_FAIL_COND(p_interface.is_null());

	for (int i = 0; i < interfaces.size(); i++) {
		if (interfaces[i] == p_interface) {
			ERR_PRINT("TextServer: Interface was already added.");
			return;
		}
	}

	interfaces.push_back(p_interface);
	print_verbose("TextServer: Added interface \"" + p_interface->get_name() + "\"");
	emit_signal(StringName("interface_added"), p_interface->get_name());
}

void TextServerManager::remove_interface(const Ref<TextServer> &p_interface) {
	ERR_FAIL_COND(p_interface.is_null());
	ERR_FAIL_COND_MSG(p_interface == primary_interface, "TextServer: Can't remove primary interface.");

	int idx = -1;
	for (int i = 0; i < interfaces.size(); i++) {
		if (interfaces[i] == p_interface) {
			idx = i;
			break;
		}
	}
	ERR_FAIL_COND_MSG(idx == -1, "Interface not found.");

	print_verbose("TextServer: Removed interface \"" + p_interface->get_name() + "\"");
	emit_signal(StringName("interface_removed"), p_interface->get_name());
	interfaces.remove_at(idx);
}

int TextServerManager::get_interface_count() const {
	return interfaces.size();
}

Ref<TextServer> TextServerManager::get_interface(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, interfaces.size(), nullptr);
	return interfaces[p_index];
}

Ref<TextServer> TextServerManager::find_interface(const String &p_name) const {
	int idx = -1;
	for (int i = 0; i < interfaces.size(); i++) {
		if (interfaces[i]->get_name() == p_name) {
			idx = i;
			break;
		}
	}
	ERR_FAIL_COND_V_MSG(idx == -1, nullptr, "Interface not found.");
	return interfaces[idx];
}

TypedArray<Dictionary> TextServerManager::get_interfaces() const {
	TypedArray<Dictionary> ret;
	for (int i = 0; i < interfaces.size(); i++) {
		Dictionary iface_info;
		iface_info["id"] = i;
		iface_info["name"] = interfaces[i]->get_name();
		ret.push_back(iface_info);
	}
	return ret;
}

void TextServerManager::set_primary_interface(const Ref<TextServer> &p_primary_interface) {
	// The old primary is released after the lock, so that its destruction
	// runs no code under it.
	Ref<TextServer> previous;
	if (p_primary_interface.is_null()) {
		print_verbose("TextServer: Clearing primary interface");
		{
			MutexLock lock(primary_lock);
			previous = primary_interface;
			primary_interface.unref();
		}
		return;
	}

	{
		MutexLock lock(primary_lock);
		previous = primary_interface;
		primary_interface = p_primary_interface;
	}
	print_verbose("TextServer: Primary interface set to: \"" + p_primary_interface->get_name() + "\".");

	if (OS::get_singleton() != nullptr) {
		MainLoop *main_loop = OS::get_singleton()->get_main_loop();
		if (main_loop != nullptr) {
			main_loop->notification(MainLoop::NOTIFICATION_TEXT_SERVER_CHANGED);
		}
	}
}

Ref<TextServer> TextServerManager::get_primary_interface() const {
	MutexLock lock(primary_lock);
	return primary_interface;
}

TextServerManager::TextServerManager() {
	// The manager that start-up creates is the singleton; a further one (made
	// by a script) is an ordinary object that neither replaces nor clears it.
	if (singleton == nullptr) {
		singleton = this;
	}
}

TextServerManager::~TextServerManager() {
	{
		MutexLock lock(primary_lock);
		primary_interface.unref();
	}
	while (interfaces.size() > 0) {
		interfaces.remove_at(0);
	}
	if (singleton == this) {
		singleton = nullptr;
	}
}
