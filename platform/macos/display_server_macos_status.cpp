#include "platform/macos/display_server_macos.h"

// Placeholder bodies; the real ones replace this file.

DisplayServer::IndicatorID DisplayServerMacOS::create_status_indicator(const Ref<Texture2D> &p_icon, const String &p_tooltip, const Callable &p_callback) {
	return {};
}

void DisplayServerMacOS::status_indicator_set_icon(IndicatorID p_id, const Ref<Texture2D> &p_icon) {
}

void DisplayServerMacOS::status_indicator_set_tooltip(IndicatorID p_id, const String &p_tooltip) {
}

void DisplayServerMacOS::status_indicator_set_menu(IndicatorID p_id, const RID &p_menu_rid) {
}

void DisplayServerMacOS::status_indicator_set_callback(IndicatorID p_id, const Callable &p_callback) {
}

Rect2 DisplayServerMacOS::status_indicator_get_rect(IndicatorID p_id) const {
	return {};
}

void DisplayServerMacOS::delete_status_indicator(IndicatorID p_id) {
}
