#include "platform/macos/orvex_status_item.h"

#include "core/input/input_enums.h"
#include "core/variant/variant.h"
#include "platform/host/application.h"
#include "platform/macos/display_server_macos.h"
#include "platform/macos/macos_callback.h"

void OrvexStatusItemDelegate::perform_action(const std::string &p_action, host::MenuItem *p_sender) {
	if (p_action == "click:") {
		click(p_sender);
	}
}

void OrvexStatusItemDelegate::click(host::MenuItem *p_sender) {
	MouseButton button = MouseButton::LEFT;
	host::Application *app = host::Application::shared();
	const host::Event *event = app ? app->get_current_event() : nullptr;
	if (event) {
		if (event->type == host::Event::TYPE_RIGHT_MOUSE_DOWN) {
			button = MouseButton::RIGHT;
		} else if (event->type == host::Event::TYPE_OTHER_MOUSE_DOWN) {
			switch (event->button_number) {
				case 2:
					button = MouseButton::MIDDLE;
					break;
				case 3:
					button = MouseButton::XBUTTON1;
					break;
				case 4:
					button = MouseButton::XBUTTON2;
					break;
				default:
					break;
			}
		}
	}

	DisplayServer *ds = DisplayServer::get_singleton();
	if (!ds || !cb.is_valid()) {
		return;
	}
	// Held by value: the callback may replace itself or delete the indicator.
	const Callable callback = cb;
	const Variant button_arg = (int)button;
	const Variant position_arg = ds->mouse_get_position();
	const Variant *args[2] = { &button_arg, &position_arg };
	MACOS_CALL_REPORTING(callback, args, 2, "status indicator callback", nullptr);
}
