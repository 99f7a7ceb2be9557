#include "main/server_choice.h"

#include "servers/display/display_server.h"
#include "servers/text/text_server_manager.h"

int find_display_driver_index(const String &p_name) {
	if (p_name.is_empty() || p_name == "default") {
		return 0;
	}
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		if (p_name == DisplayServer::get_create_function_name(i)) {
			return i;
		}
	}
	return 0;
}

String text_driver_option_list(const TextServerManager *p_manager) {
	String options;
	for (int i = 0; i < p_manager->get_interface_count(); i++) {
		const String name = p_manager->get_interface(i)->get_name();
		if (name == "Dummy") {
			continue;
		}
		if (!options.is_empty()) {
			options += ",";
		}
		options += name;
	}
	return options;
}

int choose_text_server_index(const TextServerManager *p_manager, const String &p_name) {
	if (!p_name.is_empty()) {
		for (int i = 0; i < p_manager->get_interface_count(); i++) {
			if (p_manager->get_interface(i)->get_name() == p_name) {
				return i;
			}
		}
	}
	int chosen = -1;
	int max_features = 0;
	for (int i = 0; i < p_manager->get_interface_count(); i++) {
		const uint32_t features = uint32_t(p_manager->get_interface(i)->get_features());
		int feature_count = 0;
		for (int bit = 0; bit < 32; bit++) {
			feature_count += (features >> bit) & 1u;
		}
		if (feature_count >= max_features) {
			max_features = feature_count;
			chosen = i;
		}
	}
	return chosen;
}
