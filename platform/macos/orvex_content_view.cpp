#include "platform/macos/orvex_content_view.h"

#include "core/input/input.h"
#include "core/os/os.h"
#include "main/main.h"
#include "platform/host/event.h"
#include "platform/host/url.h"
#include "platform/host/window.h"
#include "platform/macos/display_server_macos.h"
#include "platform/macos/orvex_window.h"

#include <cmath>

namespace {

// The display server and this window's record, or null when either is gone.
DisplayServerMacOS::WindowData *content_view_record(DisplayServer::WindowID p_id, DisplayServerMacOS **r_ds = nullptr) {
	DisplayServerMacOS *ds = Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton());
	if (r_ds) {
		*r_ds = ds;
	}
	if (!ds || !ds->has_window(p_id)) {
		return nullptr;
	}
	return &ds->get_window(p_id);
}

int content_view_int_scale(const DisplayServerMacOS *p_ds) {
	return MAX(1, int(p_ds->screen_get_max_scale()));
}

BitField<MouseButtonMask> content_view_button_bit(MouseButton p_button) {
	ERR_FAIL_COND_V(p_button == MouseButton::NONE, MouseButtonMask::NONE);
	return MouseButtonMask(1 << (int(p_button) - 1));
}

bool content_view_is_approx(double p_a, double p_b) {
	if (p_a == p_b) {
		return true;
	}
	double tolerance = MAX(std::abs(p_a) * 0.00001, 0.00001);
	return std::abs(p_a - p_b) < tolerance;
}

} // namespace

/* layer delegate */

void OrvexContentLayerDelegate::display_layer(host::Layer *p_layer) {
	DisplayServerMacOS *ds = Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton());
	if (!OS::get_singleton() || !OS::get_singleton()->get_main_loop() || !ds || !ds->is_live_resizing() || !need_redraw) {
		return;
	}
	Main::request_redraw();
	// A redraw asked for from inside a running frame must not start another.
	if (!Main::is_in_iteration()) {
		Main::iteration();
	}
	need_redraw = false;
}

/* creation and view overrides */

void OrvexContentView::init() {
	layer_delegate = std::make_shared<OrvexContentLayerDelegate>();
	window_id = DisplayServer::INVALID_WINDOW_ID;
	mouse_down_control = false;
	ignore_momentum_scroll = false;
	last_pen_inverted = false;
	ime_suppress_next_keyup = false;
	registered_observers.clear();
	update_tracking_areas();
	set_layer_contents_redraw_policy(2); // redraw during view resize
	set_layer_contents_placement(host::Layer::PLACEMENT_TOP_LEFT);
	register_for_dragged_types({ host::PASTEBOARD_TYPE_FILE_URL });
	marked_text.clear();
}

void OrvexContentView::set_window_id(DisplayServer::WindowID p_id) {
	window_id = p_id;
	if (layer_delegate) {
		layer_delegate->set_window_id(p_id);
	}
}

void OrvexContentView::update_layer_delegate() {
	std::shared_ptr<host::Layer> layer = get_layer();
	if (!layer) {
		return;
	}
	layer->delegate = layer_delegate.get();
	layer->autoresizing_mask = host::Layer::AUTORESIZE_WIDTH_SIZABLE | host::Layer::AUTORESIZE_HEIGHT_SIZABLE;
	layer->needs_display_on_bounds_change = true;
}

std::shared_ptr<host::Layer> OrvexContentView::make_backing_layer() {
	std::shared_ptr<host::Layer> layer = std::make_shared<host::Layer>();
	layer->is_metal = true;
	layer->edge_antialiasing_mask = 0;
	layer->masks_to_bounds = false;
	layer->presents_with_transaction = false;
	layer->remove_all_animations();
	return layer;
}

bool OrvexContentView::can_become_key_view() const {
	DisplayServerMacOS::WindowData *wd = content_view_record(window_id);
	return !(wd && wd->no_focus);
}

void OrvexContentView::set_frame_size(const host::Size &p_size) {
	DisplayServerMacOS::WindowData *wd = content_view_record(window_id);
	if (wd && wd->window_object) {
		const host::Rect frame = wd->window_object->frame();
		const host::Rect &last = wd->last_frame_rect;
		if (wd->fullscreen_transition || wd->initial_resize) {
			set_layer_contents_placement(host::Layer::PLACEMENT_SCALE_AXES_INDEPENDENTLY);
			wd->initial_resize = false;
		} else {
			// Anchor the old contents at the edges that stayed put.
			const bool left_moved = frame.min_x() != last.min_x();
			const bool right_moved = frame.max_x() != last.max_x();
			const bool top_moved = frame.max_y() != last.max_y();
			const bool bottom_moved = frame.min_y() != last.min_y();
			if (left_moved || right_moved) {
				int placement;
				if (left_moved) {
					placement = top_moved ? host::Layer::PLACEMENT_BOTTOM_RIGHT : (bottom_moved ? host::Layer::PLACEMENT_TOP_RIGHT : host::Layer::PLACEMENT_RIGHT);
				} else {
					placement = top_moved ? host::Layer::PLACEMENT_BOTTOM_LEFT : (bottom_moved ? host::Layer::PLACEMENT_TOP_LEFT : host::Layer::PLACEMENT_LEFT);
				}
				set_layer_contents_placement(placement);
			}
		}
		wd->last_frame_rect = frame;
	}
	host::View::set_frame_size(p_size);
	if (layer_delegate) {
		layer_delegate->set_need_redraw(true);
	}
	if (std::shared_ptr<host::Layer> layer = get_layer()) {
		layer->set_needs_display();
	}
}

void OrvexContentView::update_tracking_areas() {
	if (tracking_area) {
		remove_tracking_area(tracking_area);
	}
	tracking_area = std::make_shared<host::TrackingArea>();
	tracking_area->rect = bounds();
	tracking_area->options = host::TrackingArea::MOUSE_ENTERED_AND_EXITED | host::TrackingArea::CURSOR_UPDATE | host::TrackingArea::ACTIVE_WHEN_FIRST_RESPONDER | host::TrackingArea::IN_VISIBLE_RECT;
	tracking_area->owner = this;
	add_tracking_area(tracking_area);
	host::View::update_tracking_areas();
}

void OrvexContentView::add_observer(const std::string &p_observer, const std::string &p_key_path) {
	registered_observers.insert(p_observer + p_key_path);
	host::View::add_observer(p_observer, p_key_path);
}

void OrvexContentView::remove_observer(const std::string &p_observer, const std::string &p_key_path) {
	// An observer that was never added is ignored instead of throwing.
	auto it = registered_observers.find(p_observer + p_key_path);
	if (it != registered_observers.end()) {
		host::View::remove_observer(p_observer, p_key_path);
		registered_observers.erase(it);
	}
}

/* buttons */

void OrvexContentView::process_mouse_event(const host::Event &p_event, MouseButton p_index, bool p_pressed, bool p_outofstream) {
	DisplayServerMacOS *ds = nullptr;
	DisplayServerMacOS::WindowData *wd = content_view_record(window_id, &ds);
	if (!wd) {
		return;
	}
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_window_id(window_id);
	const host::Point location = p_outofstream ? wd->window_object->mouse_location_outside_of_event_stream() : p_event.location_in_window;
	ds->update_mouse_position(*wd, location);
	DisplayServerMacOS::apply_modifier_state(uint32_t(p_event.modifier_flags), mb.ptr());
	mb->set_button_index(p_index);
	mb->set_pressed(p_pressed);
	mb->set_position(Vector2(wd->mouse_position));
	mb->set_global_position(Vector2(wd->mouse_position));
	mb->set_button_mask(ds->mouse_get_button_state());
	if (!p_outofstream && p_index == MouseButton::LEFT && p_pressed) {
		mb->set_double_click(p_event.click_count == 2);
	}
	Input::get_singleton()->parse_input_event(mb);
}

void OrvexContentView::mouse_down(const host::Event &p_event) {
	if (DisplayServerMacOS::WindowData *wd = content_view_record(window_id)) {
		wd->resize_edge = DisplayServer::WINDOW_EDGE_MAX;
	}
	mouse_down_control = (p_event.modifier_flags & host::Event::FLAG_CONTROL) != 0;
	process_mouse_event(p_event, mouse_down_control ? MouseButton::RIGHT : MouseButton::LEFT, true, false);
}

void OrvexContentView::mouse_up(const host::Event &p_event) {
	if (DisplayServerMacOS::WindowData *wd = content_view_record(window_id)) {
		wd->resize_edge = DisplayServer::WINDOW_EDGE_MAX;
	}
	process_mouse_event(p_event, mouse_down_control ? MouseButton::RIGHT : MouseButton::LEFT, false, false);
}

void OrvexContentView::right_mouse_down(const host::Event &p_event) {
	process_mouse_event(p_event, MouseButton::RIGHT, true, false);
}

void OrvexContentView::right_mouse_up(const host::Event &p_event) {
	process_mouse_event(p_event, MouseButton::RIGHT, false, false);
}

static bool content_view_other_button(int p_number, MouseButton &r_button) {
	switch (p_number) {
		case 2:
			r_button = MouseButton::MIDDLE;
			return true;
		case 3:
			r_button = MouseButton::XBUTTON1;
			return true;
		case 4:
			r_button = MouseButton::XBUTTON2;
			return true;
		default:
			return false;
	}
}

void OrvexContentView::other_mouse_down(const host::Event &p_event) {
	MouseButton button;
	if (content_view_other_button(p_event.button_number, button)) {
		process_mouse_event(p_event, button, true, false);
	}
}

void OrvexContentView::other_mouse_up(const host::Event &p_event) {
	MouseButton button;
	if (content_view_other_button(p_event.button_number, button)) {
		process_mouse_event(p_event, button, false, false);
	}
}

/* motion */

void OrvexContentView::mouse_moved(const host::Event &p_event) {
	DisplayServerMacOS *ds = nullptr;
	DisplayServerMacOS::WindowData *wd = content_view_record(window_id, &ds);
	if (!wd) {
		return;
	}
	host::Point delta{ p_event.delta_x, p_event.delta_y };
	host::Point location = p_event.location_in_window;
	if (ds->filter_confined_motion(*wd, delta, location, p_event.timestamp)) {
		return;
	}

	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_window_id(window_id);
	mm->set_button_mask(ds->mouse_get_button_state());
	ds->update_mouse_position(*wd, location);
	mm->set_position(Vector2(wd->mouse_position));
	mm->set_pressure(float(p_event.pressure));
	if (p_event.subtype == host::Event::SUBTYPE_TABLET_PROXIMITY) {
		last_pen_inverted = p_event.pointing_device_type == host::Event::POINTING_DEVICE_ERASER;
		mm->set_pen_inverted(last_pen_inverted);
	} else if ((p_event.subtype & 0xFFFF) == host::Event::SUBTYPE_TABLET_POINT) {
		mm->set_tilt(Vector2(p_event.tilt.x, -p_event.tilt.y));
		mm->set_pen_inverted(last_pen_inverted);
	}
	mm->set_global_position(Vector2(wd->mouse_position));
	const Vector2 velocity = Input::get_singleton()->get_last_mouse_velocity();
	mm->set_velocity(velocity);
	mm->set_screen_velocity(velocity);
	const int scale = content_view_int_scale(ds);
	const Vector2 relative(int(delta.x) * scale, int(delta.y) * scale);
	mm->set_relative(relative);
	mm->set_screen_relative(relative);
	DisplayServerMacOS::apply_modifier_state(uint32_t(p_event.modifier_flags), mm.ptr());

	// The mouse may have come in without an enter event (for example over a
	// window that was just shown): repair the mouse-over window.
	const host::Point pointer = host::event_state::mouse_location();
	if (frame().contains(p_event.location_in_window) && host::Window::window_number_at_point(pointer, 0) == wd->window_object->window_number()) {
		ds->notify_mouse_enter(window_id);
	}

	Input::get_singleton()->parse_input_event(mm);
}

void OrvexContentView::mouse_dragged(const host::Event &p_event) {
	DisplayServerMacOS *ds = nullptr;
	DisplayServerMacOS::WindowData *wd = content_view_record(window_id, &ds);
	if (wd && wd->resize_edge != DisplayServer::WINDOW_EDGE_MAX) {
		// An engine-started resize: the drag moves the chosen edge.
		const int scale = content_view_int_scale(ds);
		const double min_w = wd->min_size.width / scale;
		const double min_h = wd->min_size.height / scale;
		const bool unlimited = wd->max_size == Size2i();
		const double max_w = unlimited ? 1e30 : double(wd->max_size.width / scale);
		const double max_h = unlimited ? 1e30 : double(wd->max_size.height / scale);
		const host::Rect r = wd->window_object->frame();
		const double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;
		const double dx = p_event.delta_x, dy = p_event.delta_y;
		auto clamp = [](double v, double lo, double hi) { return v < lo ? lo : (v > hi ? hi : v); };
		auto cw = [&](double v) { return double(int(clamp(v, min_w, max_w) - w)); };
		auto ch = [&](double v) { return double(int(clamp(v, min_h, max_h) - h)); };
		host::Rect nr = r;
		switch (wd->resize_edge) {
			case DisplayServer::WINDOW_EDGE_TOP_LEFT: {
				double dw = cw(w - dx), dh = ch(h - dy);
				nr = host::Rect(x - dw, y, w + dw, h + dh);
			} break;
			case DisplayServer::WINDOW_EDGE_TOP: {
				double dh = ch(h - dy);
				nr = host::Rect(x, y, w, h + dh);
			} break;
			case DisplayServer::WINDOW_EDGE_TOP_RIGHT: {
				double dw = cw(w + dx), dh = ch(h - dy);
				nr = host::Rect(x, y, w + dw, h + dh);
			} break;
			case DisplayServer::WINDOW_EDGE_LEFT: {
				double dw = cw(w - dx);
				nr = host::Rect(x - dw, y, w + dw, h);
			} break;
			case DisplayServer::WINDOW_EDGE_RIGHT: {
				double dw = cw(w + dx);
				nr = host::Rect(x, y, w + dw, h);
			} break;
			case DisplayServer::WINDOW_EDGE_BOTTOM_LEFT: {
				double dw = cw(w - dx), dh = ch(h + dy);
				nr = host::Rect(x - dw, y - dh, w + dw, h + dh);
			} break;
			case DisplayServer::WINDOW_EDGE_BOTTOM: {
				double dh = ch(h + dy);
				nr = host::Rect(x, y - dh, w, h + dh);
			} break;
			case DisplayServer::WINDOW_EDGE_BOTTOM_RIGHT: {
				double dw = cw(w + dx), dh = ch(h + dy);
				nr = host::Rect(x, y - dh, w + dw, h + dh);
			} break;
			default:
				break;
		}
		wd->window_object->set_frame(nr, true);
		return;
	}
	mouse_moved(p_event);
}

void OrvexContentView::right_mouse_dragged(const host::Event &p_event) {
	mouse_moved(p_event);
}

void OrvexContentView::other_mouse_dragged(const host::Event &p_event) {
	mouse_moved(p_event);
}

/* entering and leaving */

void OrvexContentView::mouse_entered(const host::Event &p_event) {
	DisplayServerMacOS *ds = nullptr;
	if (!content_view_record(window_id, &ds)) {
		return;
	}
	if (ds->mouse_get_mode() != DisplayServer::MOUSE_MODE_CAPTURED) {
		ds->notify_mouse_enter(window_id);
	}
	ds->update_cursor_shape();
}

void OrvexContentView::mouse_exited(const host::Event &p_event) {
	DisplayServerMacOS *ds = nullptr;
	if (!content_view_record(window_id, &ds)) {
		return;
	}
	if (ds->mouse_get_mode() != DisplayServer::MOUSE_MODE_CAPTURED) {
		ds->notify_mouse_exit(window_id);
	}
}

void OrvexContentView::cursor_update(const host::Event &p_event) {
	if (DisplayServerMacOS *ds = Object::cast_to<DisplayServerMacOS>(DisplayServer::get_singleton())) {
		ds->update_cursor_shape();
	}
}

/* wheel and gestures */

void OrvexContentView::process_scroll_event(const host::Event &p_event, MouseButton p_button, double p_factor) {
	DisplayServerMacOS *ds = nullptr;
	DisplayServerMacOS::WindowData *wd = content_view_record(window_id, &ds);
	if (!wd) {
		return;
	}
	const BitField<MouseButtonMask> bit = content_view_button_bit(p_button);

	Ref<InputEventMouseButton> press;
	press.instantiate();
	press->set_window_id(window_id);
	DisplayServerMacOS::apply_modifier_state(uint32_t(p_event.modifier_flags), press.ptr());
	press->set_button_index(p_button);
	press->set_factor(p_factor);
	press->set_pressed(true);
	press->set_position(Vector2(wd->mouse_position));
	press->set_global_position(Vector2(wd->mouse_position));
	BitField<MouseButtonMask> state = ds->mouse_get_button_state();
	state.set_flag(MouseButtonMask(int64_t(bit)));
	press->set_button_mask(state);
	Input::get_singleton()->parse_input_event(press);

	Ref<InputEventMouseButton> release;
	release.instantiate();
	release->set_window_id(window_id);
	release->set_button_index(p_button);
	release->set_factor(p_factor);
	release->set_pressed(false);
	release->set_position(Vector2(wd->mouse_position));
	release->set_global_position(Vector2(wd->mouse_position));
	state.clear_flag(MouseButtonMask(int64_t(bit)));
	release->set_button_mask(state);
	Input::get_singleton()->parse_input_event(release);
}

void OrvexContentView::process_pan_event(const host::Event &p_event, double p_dx, double p_dy) {
	DisplayServerMacOS::WindowData *wd = content_view_record(window_id);
	if (!wd) {
		return;
	}
	Ref<InputEventPanGesture> pg;
	pg.instantiate();
	pg->set_window_id(window_id);
	DisplayServerMacOS::apply_modifier_state(uint32_t(p_event.modifier_flags), pg.ptr());
	pg->set_position(Vector2(wd->mouse_position));
	pg->set_delta(Vector2(-float(p_dx), -float(p_dy)));
	Input::get_singleton()->parse_input_event(pg);
}

void OrvexContentView::scroll_wheel(const host::Event &p_event) {
	DisplayServerMacOS *ds = nullptr;
	DisplayServerMacOS::WindowData *wd = content_view_record(window_id, &ds);
	if (!wd) {
		return;
	}
	ds->update_mouse_position(*wd, p_event.location_in_window);
	double dx = p_event.scrolling_delta_x;
	double dy = p_event.scrolling_delta_y;
	if (p_event.has_precise_scrolling_deltas) {
		dx *= 0.03;
		dy *= 0.03;
	}
	if (p_event.momentum_phase == host::Event::PHASE_NONE) {
		ignore_momentum_scroll = false;
	} else if (ignore_momentum_scroll) {
		return;
	}
	if (p_event.phase != host::Event::PHASE_NONE || p_event.momentum_phase != host::Event::PHASE_NONE) {
		process_pan_event(p_event, dx, dy);
		return;
	}
	if (dx != 0.0) {
		process_scroll_event(p_event, dx < 0 ? MouseButton::WHEEL_RIGHT : MouseButton::WHEEL_LEFT, std::abs(dx * 0.3));
	}
	if (dy != 0.0) {
		process_scroll_event(p_event, dy > 0 ? MouseButton::WHEEL_UP : MouseButton::WHEEL_DOWN, std::abs(dy * 0.3));
	}
}

void OrvexContentView::magnify(const host::Event &p_event) {
	DisplayServerMacOS *ds = nullptr;
	DisplayServerMacOS::WindowData *wd = content_view_record(window_id, &ds);
	if (!wd) {
		return;
	}
	Ref<InputEventMagnifyGesture> ev;
	ev.instantiate();
	ev->set_window_id(window_id);
	DisplayServerMacOS::apply_modifier_state(uint32_t(p_event.modifier_flags), ev.ptr());
	ds->update_mouse_position(*wd, p_event.location_in_window);
	ev->set_position(Vector2(wd->mouse_position));
	ev->set_factor(p_event.magnification + 1.0);
	Input::get_singleton()->parse_input_event(ev);
}

void OrvexContentView::swipe(const host::Event &p_event) {
	if (p_event.phase != host::Event::PHASE_ENDED && p_event.phase != host::Event::PHASE_CHANGED) {
		return;
	}
	MouseButton button;
	if (content_view_is_approx(p_event.delta_x, 1.0)) {
		button = MouseButton::XBUTTON1;
	} else if (content_view_is_approx(p_event.delta_x, -1.0)) {
		button = MouseButton::XBUTTON2;
	} else {
		return;
	}
	process_mouse_event(p_event, button, true, true);
	process_mouse_event(p_event, button, false, true);
}

/* drag and drop */

int OrvexContentView::dragging_entered(const host::DraggingInfo &p_info) {
	return DRAG_OPERATION_COPY;
}

int OrvexContentView::dragging_updated(const host::DraggingInfo &p_info) {
	return DRAG_OPERATION_COPY;
}

bool OrvexContentView::perform_drag_operation(const host::DraggingInfo &p_info) {
	DisplayServerMacOS::WindowData *wd = content_view_record(window_id);
	if (!wd || !wd->drop_files_callback.is_valid()) {
		return false;
	}
	PackedStringArray files;
	for (const std::map<std::string, std::string> &item : p_info.items) {
		auto it = item.find(host::PASTEBOARD_TYPE_FILE_URL);
		if (it == item.end()) {
			continue;
		}
		files.push_back(String::utf8(host::url::path(it->second).c_str()));
	}

	Variant v_files = files;
	const Variant *args[1] = { &v_files };
	Variant ret;
	Callable::CallError ce;
	wd->drop_files_callback.callp((const Variant **)&args, 1, ret, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_V_MSG(false, vformat("Failed to execute drop files callback: %s.", Variant::get_callable_error_text(wd->drop_files_callback, args, 1, ce)));
	}
	return true;
}
