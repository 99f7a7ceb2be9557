#include "platform/macos/orvex_button_view.h"

#include "platform/host/window.h"
#include "platform/host/window_button.h"

void OrvexButtonView::init_with_frame(const host::Rect &p_frame) {
	set_frame(p_frame);
	offset = host::Point{ 8.0, 8.0 };
	spacing = 20.0;
	mouse_in_group = false;
	rtl = false;
	close_button.reset();
	miniaturize_button.reset();
	zoom_button.reset();
	tracking_area.reset();
}

void OrvexButtonView::init_buttons(double p_spacing, const host::Point &p_offset, bool p_rtl) {
	spacing = p_spacing;
	rtl = p_rtl;

	close_button = host::WindowButton::standard(host::Window::BUTTON_CLOSE, host::Window::STYLE_TITLED);
	close_button->set_frame_origin(host::Point{ rtl ? spacing * 2 : 0, 0 });
	add_subview(close_button);

	miniaturize_button = host::WindowButton::standard(host::Window::BUTTON_MINIATURIZE, host::Window::STYLE_TITLED);
	miniaturize_button->set_frame_origin(host::Point{ spacing, 0 });
	add_subview(miniaturize_button);

	zoom_button = host::WindowButton::standard(host::Window::BUTTON_ZOOM, host::Window::STYLE_TITLED);
	zoom_button->set_frame_origin(host::Point{ rtl ? 0 : spacing * 2, 0 });
	add_subview(zoom_button);

	// p_offset is the centre of the button next to the window's corner.
	const host::Rect zoom = zoom_button->frame();
	offset = host::Point{ p_offset.x - zoom.size.width / 2, p_offset.y - zoom.size.height / 2 };

	const host::Rect rightmost = (rtl ? close_button : zoom_button)->frame();
	host::Rect frame = this->frame();
	frame.size = host::Size{ rightmost.origin.x + rightmost.size.width, rightmost.size.height };
	set_frame(frame);

	display_buttons();
}

void OrvexButtonView::set_offset(const host::Point &p_offset) {
	if (!zoom_button) {
		return;
	}
	const host::Rect zoom = zoom_button->frame();
	offset = host::Point{ p_offset.x - zoom.size.width / 2, p_offset.y - zoom.size.height / 2 };
	view_did_move_to_window();
}

void OrvexButtonView::view_did_move_to_window() {
	host::Window *window = get_window();
	if (!window) {
		return;
	}
	const host::Rect window_frame = window->frame();
	const host::Size size = frame().size;
	const double y = window_frame.size.height - size.height - offset.y;
	if (rtl) {
		autoresizing_mask = AUTORESIZE_MIN_X_MARGIN | AUTORESIZE_MIN_Y_MARGIN;
		set_frame_origin(host::Point{ window_frame.size.width - size.width - offset.x, y });
	} else {
		autoresizing_mask = AUTORESIZE_MAX_X_MARGIN | AUTORESIZE_MIN_Y_MARGIN;
		set_frame_origin(host::Point{ offset.x, y });
	}
}

void OrvexButtonView::update_tracking_areas() {
	if (tracking_area) {
		remove_tracking_area(tracking_area);
	}
	// Over the visible rectangle, whatever the view's size.
	tracking_area = std::make_shared<host::TrackingArea>();
	tracking_area->rect = host::Rect();
	tracking_area->options = host::TrackingArea::MOUSE_ENTERED_AND_EXITED | host::TrackingArea::ACTIVE_ALWAYS | host::TrackingArea::IN_VISIBLE_RECT;
	tracking_area->owner = this;
	add_tracking_area(tracking_area);
}

void OrvexButtonView::mouse_entered(const host::Event &p_event) {
	host::View::mouse_entered(p_event);
	mouse_in_group = true;
	display_buttons();
}

void OrvexButtonView::mouse_exited(const host::Event &p_event) {
	host::View::mouse_exited(p_event);
	mouse_in_group = false;
	display_buttons();
}

void OrvexButtonView::display_buttons() {
	for (const std::shared_ptr<host::View> &subview : get_subviews()) {
		subview->set_needs_display();
	}
}
