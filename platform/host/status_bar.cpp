#include "platform/host/status_bar.h"

#include "platform/host/application.h"
#include "platform/host/event.h"
#include "platform/host/menu.h"
#include "platform/host/screen.h"

#include <algorithm>

namespace host {

namespace {

constexpr double STATUS_BAR_MARGIN = 8.0;

} // namespace

Rect StatusBarWindow::frame() const {
	return item ? item->screen_frame() : Rect();
}

Rect StatusBarWindow::convert_rect_to_screen(const Rect &p_rect) const {
	const Rect window_frame = frame();
	return Rect(window_frame.origin.x + p_rect.origin.x, window_frame.origin.y + p_rect.origin.y, p_rect.size.width, p_rect.size.height);
}

Rect StatusBarButton::frame() const {
	const Rect screen = item ? item->screen_frame() : Rect();
	return Rect(0.0, 0.0, screen.size.width, screen.size.height);
}

StatusItem::StatusItem() {
	button_object.item = this;
	button_object.window.item = this;
}

Rect StatusItem::screen_frame() const {
	if (!pinned_frame.is_zero()) {
		return pinned_frame;
	}
	return StatusBar::system_status_bar().frame_of(this);
}

bool StatusItem::_click(int p_event_type, int p_button_number) {
	if (menu) {
		return Menu::_track(menu);
	}
	if (p_event_type < 0 || p_event_type >= 64 || (button_object.send_action_on & (uint64_t(1) << p_event_type)) == 0) {
		return false;
	}
	Event event;
	event.type = p_event_type;
	event.button_number = p_button_number;
	event.click_count = 1;
	Application *app = Application::shared();
	if (app) {
		app->_set_current_event(&event);
	}
	const bool sent = send_action(button_object.action, button_object.target, nullptr);
	if (app) {
		app->_set_current_event(nullptr);
	}
	return sent;
}

StatusBar &StatusBar::system_status_bar() {
	static StatusBar bar;
	return bar;
}

std::shared_ptr<StatusItem> StatusBar::status_item_with_length(double p_length) {
	std::shared_ptr<StatusItem> item = std::make_shared<StatusItem>();
	item->length = p_length < 0.0 ? StatusItem::SQUARE_LENGTH : p_length;
	items.push_back(item);
	return item;
}

void StatusBar::remove_status_item(const std::shared_ptr<StatusItem> &p_item) {
	items.erase(std::remove(items.begin(), items.end(), p_item), items.end());
}

Rect StatusBar::frame_of(const StatusItem *p_item) const {
	const ScreenInfo *primary = screens::at(0);
	if (!primary) {
		return Rect();
	}
	const double bar_height = std::max(0.0, primary->frame.max_y() - primary->visible_frame.max_y());
	double right = primary->frame.max_x() - STATUS_BAR_MARGIN;
	for (const std::shared_ptr<StatusItem> &item : items) {
		const double width = item->length < 0.0 ? StatusItem::THICKNESS : item->length;
		if (item.get() == p_item) {
			const double y = primary->frame.max_y() - bar_height + std::max(0.0, (bar_height - StatusItem::THICKNESS) / 2.0);
			return Rect(right - width, y, width, StatusItem::THICKNESS);
		}
		right -= width + STATUS_BAR_MARGIN;
	}
	return Rect();
}

} // namespace host
