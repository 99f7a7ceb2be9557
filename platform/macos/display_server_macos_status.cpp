#include "platform/macos/display_server_macos.h"

#include "platform/host/image.h"
#include "platform/host/menu.h"
#include "platform/host/status_bar.h"
#include "platform/macos/native_menu_macos.h"
#include "platform/macos/orvex_status_item.h"
#include "scene/resources/texture.h"

namespace {

// The icon of a status item; null for a missing, empty or imageless texture.
std::shared_ptr<host::Image> _status_icon(const Ref<Texture2D> &p_icon) {
	if (p_icon.is_null() || p_icon->get_width() <= 0 || p_icon->get_height() <= 0) {
		return nullptr;
	}
	Ref<Image> image = p_icon->get_image();
	if (image.is_null()) {
		return nullptr;
	}
	image = image->duplicate();
	if (image->is_compressed()) {
		image->decompress();
	}
	return DisplayServerMacOS::_convert_to_nsimg(image);
}

} // namespace

DisplayServer::IndicatorID DisplayServerMacOS::create_status_indicator(const Ref<Texture2D> &p_icon, const String &p_tooltip, const Callable &p_callback) {
	std::shared_ptr<host::Image> icon = _status_icon(p_icon);

	std::shared_ptr<host::StatusItem> item = host::StatusBar::system_status_bar().status_item_with_length(host::StatusItem::SQUARE_LENGTH);
	std::shared_ptr<OrvexStatusItemDelegate> delegate = std::make_shared<OrvexStatusItemDelegate>();
	delegate->set_callback(p_callback);

	host::StatusBarButton *button = item->button();
	button->image = icon;
	button->image_position = host::StatusBarButton::IMAGE_ONLY;
	button->image_scaling = host::StatusBarButton::IMAGE_SCALE_PROPORTIONALLY_UP_OR_DOWN;
	button->target = delegate.get();
	button->action = "click:";
	// The action fires on the press of any button.
	button->send_action_on = host::StatusBarButton::MASK_LEFT_MOUSE_DOWN | host::StatusBarButton::MASK_RIGHT_MOUSE_DOWN | host::StatusBarButton::MASK_OTHER_MOUSE_DOWN;
	button->tool_tip = p_tooltip.utf8().get_data();

	const IndicatorID id = next_indicator_id++;
	indicators[id] = StatusIndicatorRecord{ delegate, item };
	return id;
}

void DisplayServerMacOS::status_indicator_set_icon(IndicatorID p_id, const Ref<Texture2D> &p_icon) {
	ERR_FAIL_COND(!indicators.has(p_id));
	indicators[p_id].item->button()->image = _status_icon(p_icon);
}

void DisplayServerMacOS::status_indicator_set_tooltip(IndicatorID p_id, const String &p_tooltip) {
	ERR_FAIL_COND(!indicators.has(p_id));
	indicators[p_id].item->button()->tool_tip = p_tooltip.utf8().get_data();
}

void DisplayServerMacOS::status_indicator_set_menu(IndicatorID p_id, const RID &p_menu_rid) {
	ERR_FAIL_COND(!indicators.has(p_id));
	std::shared_ptr<host::Menu> menu;
	NativeMenuMacOS *nmenu = Object::cast_to<NativeMenuMacOS>(NativeMenu::get_singleton());
	if (p_menu_rid.is_valid() && nmenu && nmenu->has_menu(p_menu_rid)) {
		menu = nmenu->get_native_menu_handle(p_menu_rid);
	}
	indicators[p_id].item->set_menu(menu);
}

void DisplayServerMacOS::status_indicator_set_callback(IndicatorID p_id, const Callable &p_callback) {
	ERR_FAIL_COND(!indicators.has(p_id));
	indicators[p_id].delegate->set_callback(p_callback);
}

Rect2 DisplayServerMacOS::status_indicator_get_rect(IndicatorID p_id) const {
	ERR_FAIL_COND_V(!indicators.has(p_id), Rect2());
	const host::StatusBarButton *button = indicators.getptr(p_id)->item->button();
	const host::Rect rect = button->get_window()->convert_rect_to_screen(button->frame());
	const double scale = screen_get_max_scale();
	const Point2i origin = get_screens_origin();
	return Rect2(Point2(scale * rect.origin.x - origin.x, origin.y - scale * (rect.origin.y + rect.size.height)), Size2(scale * rect.size.width, scale * rect.size.height));
}

void DisplayServerMacOS::delete_status_indicator(IndicatorID p_id) {
	ERR_FAIL_COND(!indicators.has(p_id));
	host::StatusBar::system_status_bar().remove_status_item(indicators[p_id].item);
	indicators.erase(p_id);
}
