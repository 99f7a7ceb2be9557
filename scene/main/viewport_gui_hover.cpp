// Mouse-over tracking: the control or embedded window under the mouse, the
// chain of controls that were told the mouse entered them, and the enter and
// exit notifications. Controls are held by id: a handler may free any of
// them, and a freed one is skipped.

#include "scene/main/viewport.h"

#include "core/input/input_event.h"
#include "core/object/callable_method_pointer.h"
#include "scene/gui/control.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "servers/display/display_server.h"

namespace {

Control *hover_control_from_id(ObjectID p_id) {
	return Object::cast_to<Control>(ObjectDB::get_instance(p_id));
}

int64_t hover_chain_index(const LocalVector<ObjectID> &p_chain, ObjectID p_id) {
	for (uint32_t i = 0; i < p_chain.size(); i++) {
		if (p_chain[i] == p_id) {
			return int64_t(i);
		}
	}
	return -1;
}

// Sends the enter or exit notification followed by its signal.
void hover_notify(Control *p_control, bool p_enter) {
	static const StringName entered("mouse_entered");
	static const StringName exited("mouse_exited");
	const ObjectID id = p_control->get_instance_id();
	p_control->notification(p_enter ? Control::NOTIFICATION_MOUSE_ENTER : Control::NOTIFICATION_MOUSE_EXIT);
	// The notification's handler may free the control.
	if (Control *c = hover_control_from_id(id)) {
		c->emit_signal(p_enter ? entered : exited);
	}
}

// Half-open containment, as the sub-window hit test uses it.
bool hover_rect_has(const Rect2 &p_rect, const Vector2 &p_point) {
	return p_point.x >= p_rect.position.x && p_point.x < p_rect.position.x + p_rect.size.x &&
			p_point.y >= p_rect.position.y && p_point.y < p_rect.position.y + p_rect.size.y;
}

} // namespace

void Viewport::_update_mouse_over(const Ref<InputEvent> &p_event) {
	Ref<InputEventMouse> mm = p_event;
	ERR_FAIL_COND(mm.is_null());
	if (is_attached_in_viewport()) {
		return; // The containing viewport does the work.
	}
	SceneTree *tree = get_tree();
	Window *root = tree ? tree->get_root() : nullptr;
	if ((root && root->is_embedding_subwindows()) || is_sub_viewport() || root == nullptr) {
		_update_mouse_over(mm->get_position());
		return;
	}
	// Native windows: the root knows which window is under the mouse.
	Window *w = Object::cast_to<Window>(ObjectDB::get_instance(root->gui.window_under_mouse));
	if (w == nullptr) {
		return;
	}
	if (mm->get_window_id() == w->get_window_id()) {
		w->_update_mouse_over(mm->get_position());
		return;
	}
	// An event of another native window: the pointer is taken from the
	// display server into the window's coordinates.
	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds == nullptr) {
		return;
	}
	const Vector2i p = ds->mouse_get_position() - w->get_position();
	w->_update_mouse_over(w->get_final_transform().affine_inverse().xform(Vector2(p)));
}

void Viewport::_update_mouse_over(Vector2 p_pos) {
	gui.pointer_position = p_pos;

	if (is_embedding_subwindows()) {
		for (int i = gui.sub_windows.size() - 1; i >= 0; i--) {
			Window *sw = gui.sub_windows[i].window;
			if (sw == nullptr) {
				continue;
			}
			const Rect2 content(Vector2(sw->get_position()), Vector2(sw->get_size()));
			Rect2 outer = content;
			if (!sw->get_flag(Window::FLAG_BORDERLESS)) {
				static const StringName title_height("title_height");
				static const StringName resize_margin("resize_margin");
				const real_t t = sw->get_theme_constant(title_height);
				const real_t m = sw->get_theme_constant(resize_margin);
				outer = Rect2(content.position.x - m, content.position.y - t - m, content.size.x + 2 * m, content.size.y + t + 2 * m);
			}
			if (!hover_rect_has(outer, p_pos)) {
				continue;
			}
			const ObjectID sw_id = sw->get_instance_id();
			if (gui.hovered_id.is_valid()) {
				_drop_mouse_over(nullptr);
				if (ObjectDB::get_instance(sw_id) == nullptr) {
					return; // An exit handler freed the window.
				}
			} else if (gui.hovered_subwindow == nullptr) {
				_drop_physics_mouseover(false);
			}
			if (hover_rect_has(content, p_pos)) {
				if (sw != gui.hovered_subwindow) {
					if (gui.hovered_subwindow) {
						gui.hovered_subwindow->_mouse_leave_viewport();
					}
					gui.hovered_subwindow = sw;
				}
				if (!sw->is_input_disabled()) {
					sw->_update_mouse_over(sw->get_final_transform().affine_inverse().xform(p_pos - content.position));
				}
			} else if (gui.hovered_subwindow) {
				// On the title bar or border: nothing inside is hovered.
				Window *old = gui.hovered_subwindow;
				gui.hovered_subwindow = nullptr;
				old->_mouse_leave_viewport();
			}
			return;
		}
		if (gui.hovered_subwindow) {
			Window *old = gui.hovered_subwindow;
			gui.hovered_subwindow = nullptr;
			old->_mouse_leave_viewport();
		}
	}

	Control *over = gui_find_control(p_pos);
	Viewport *section_root = get_section_root_viewport();
	if (section_root) {
		section_root->gui.pointed_control = over;
	}

	const ObjectID over_id = over ? over->get_instance_id() : ObjectID();
	if (over_id == gui.hovered_id) {
		if (over == nullptr && !gui.hover_chain.is_empty()) {
			_drop_mouse_over(nullptr);
		}
		// The hovered control is not newly entered; sub-viewport containers
		// would pass the position on here.
		return;
	}

	// The new part of the chain, innermost first, up to the common ancestor.
	LocalVector<ObjectID> entered;
	Control *common = nullptr;
	for (CanvasItem *ci = over; ci; ci = ci->get_parent_item()) {
		if (Control *c = Object::cast_to<Control>(ci)) {
			if (c->get_mouse_filter_with_override() != Control::MOUSE_FILTER_IGNORE) {
				if (hover_chain_index(gui.hover_chain, c->get_instance_id()) >= 0) {
					common = c;
					break;
				}
				entered.push_back(c->get_instance_id());
			}
			if (c->get_mouse_filter_with_override() == Control::MOUSE_FILTER_STOP) {
				break;
			}
		}
		if (ci->is_set_as_top_level()) {
			break;
		}
	}

	if (gui.hovered_id.is_valid() || !gui.hover_chain.is_empty()) {
		_drop_mouse_over(common);
	} else {
		_drop_physics_mouseover(false);
	}

	if (over == nullptr || ObjectDB::get_instance(over_id) == nullptr) {
		return; // Nothing is under the mouse, or an exit handler freed it.
	}
	gui.hovered_id = over_id;
	gui.sending_hover_notifications = true;
	for (int64_t i = int64_t(entered.size()) - 1; i >= 0; i--) {
		if (Control *c = hover_control_from_id(entered[i])) {
			gui.hover_chain.push_back(entered[i]);
			hover_notify(c, true);
		}
	}
	if (CanvasItem *h = Object::cast_to<CanvasItem>(ObjectDB::get_instance(gui.hovered_id))) {
		h->notification(Control::NOTIFICATION_MOUSE_ENTER_SELF);
	}
	gui.sending_hover_notifications = false;
}

void Viewport::_drop_mouse_over_deferred(uint64_t p_until_id) {
	// An ancestor freed meanwhile has no entry left: the whole chain is left.
	_drop_mouse_over(p_until_id != 0 ? hover_control_from_id(ObjectID(p_until_id)) : nullptr);
}

void Viewport::_drop_mouse_over(Control *p_until_control) {
	// By id: the notifications below may free the "until" control.
	const ObjectID until_id = p_until_control ? p_until_control->get_instance_id() : ObjectID();
	if (gui.sending_hover_notifications) {
		// Never nested: the leave runs after the current batch.
		callable_mp(this, &Viewport::_drop_mouse_over_deferred).call_deferred(uint64_t(until_id));
		return;
	}
	_gui_cancel_tooltip();

	gui.sending_hover_notifications = true;
	Object *hovered = ObjectDB::get_instance(gui.hovered_id);
	if (CanvasItem *h = Object::cast_to<CanvasItem>(hovered)) {
		if (h->is_inside_tree()) {
			h->notification(Control::NOTIFICATION_MOUSE_EXIT_SELF);
		}
	}
	// Looked up again: the handler above may have freed it.
	hovered = ObjectDB::get_instance(gui.hovered_id);
	Viewport *section_root = get_section_root_viewport();
	if (section_root && hovered && section_root->gui.pointed_control == hovered) {
		section_root->gui.pointed_control = nullptr;
	}
	gui.hovered_id = ObjectID();

	int64_t from = 0;
	if (until_id.is_valid()) {
		from = hover_chain_index(gui.hover_chain, until_id) + 1;
	}
	for (int64_t i = int64_t(gui.hover_chain.size()) - 1; i >= from; i--) {
		// Handlers may shorten the chain through a nested leave; re-check.
		if (i >= int64_t(gui.hover_chain.size())) {
			continue;
		}
		Control *c = hover_control_from_id(gui.hover_chain[i]);
		if (c && c->is_inside_tree()) {
			hover_notify(c, false);
		}
	}
	if (int64_t(gui.hover_chain.size()) > from) {
		gui.hover_chain.resize(from);
	}
	gui.sending_hover_notifications = false;
}

void Viewport::_gui_update_mouse_over() {
	if (gui.hovered_id.is_null() || gui.hover_chain.is_empty()) {
		return;
	}
	if (gui.sending_hover_notifications) {
		// Rebuild at the next frame, once.
		static const StringName process_frame("process_frame");
		SceneTree *tree = get_tree();
		if (tree) {
			const Callable rebuild = callable_mp(this, &Viewport::_gui_update_mouse_over);
			if (!tree->is_connected(process_frame, rebuild)) {
				tree->connect(process_frame, rebuild, CONNECT_ONE_SHOT);
			}
		}
		return;
	}

	LocalVector<ObjectID> new_chain; // Innermost first.
	LocalVector<int64_t> exit_indices;
	LocalVector<ObjectID> enter_ids;

	CanvasItem *ci = Object::cast_to<CanvasItem>(ObjectDB::get_instance(gui.hovered_id));
	bool removing = false;
	bool reached_top = false;
	while (ci) {
		if (Control *c = Object::cast_to<Control>(ci)) {
			const Control::MouseFilter filter = c->get_mouse_filter_with_override();
			const int64_t found = hover_chain_index(gui.hover_chain, c->get_instance_id());
			if (found >= 0) {
				reached_top = found == 0;
				if (removing || filter == Control::MOUSE_FILTER_IGNORE) {
					exit_indices.push_back(found);
					if (found == 0 && removing) {
						break;
					}
				}
			}
			if (!removing && filter != Control::MOUSE_FILTER_IGNORE) {
				new_chain.push_back(c->get_instance_id());
				if (found == -1) {
					enter_ids.push_back(c->get_instance_id());
				}
			}
			if (filter == Control::MOUSE_FILTER_STOP) {
				if (reached_top) {
					break;
				}
				removing = true;
			}
		}
		if (ci->is_set_as_top_level()) {
			if (reached_top) {
				break;
			}
			removing = true;
			ci = Object::cast_to<CanvasItem>(ci->get_parent());
		} else {
			ci = ci->get_parent_item();
		}
	}

	if (!exit_indices.is_empty()) {
		gui.sending_hover_notifications = true;
		if (exit_indices[0] == int64_t(gui.hover_chain.size()) - 1) {
			// The hovered control itself left the chain.
			if (CanvasItem *h = Object::cast_to<CanvasItem>(ObjectDB::get_instance(gui.hovered_id))) {
				h->notification(Control::NOTIFICATION_MOUSE_EXIT_SELF);
			}
			gui.hovered_id = ObjectID();
		}
		for (const int64_t index : exit_indices) {
			if (index >= int64_t(gui.hover_chain.size())) {
				continue;
			}
			if (Control *c = hover_control_from_id(gui.hover_chain[index])) {
				hover_notify(c, false);
			}
		}
	} else if (enter_ids.is_empty()) {
		return;
	}

	gui.sending_hover_notifications = true;
	gui.hover_chain.clear();
	for (int64_t i = int64_t(new_chain.size()) - 1; i >= 0; i--) {
		gui.hover_chain.push_back(new_chain[i]);
	}
	for (int64_t i = int64_t(enter_ids.size()) - 1; i >= 0; i--) {
		if (Control *c = hover_control_from_id(enter_ids[i])) {
			hover_notify(c, true);
		}
	}
	gui.sending_hover_notifications = false;
}

void Viewport::_mouse_leave_viewport() {
	if (!is_inside_tree() || is_input_disabled()) {
		return;
	}
	if (gui.hovered_subwindow) {
		Window *old = gui.hovered_subwindow;
		gui.hovered_subwindow = nullptr;
		old->_mouse_leave_viewport();
	} else if (gui.hovered_id.is_valid()) {
		_drop_mouse_over(nullptr);
	}
	notification(NOTIFICATION_VP_MOUSE_EXIT);
}

void Viewport::notify_mouse_entered() {
	if (gui.mouse_in_area) {
		WARN_PRINT("The Viewport was previously notified that the mouse is in its area. There is no need to notify it at this time.");
		return;
	}
	notification(NOTIFICATION_VP_MOUSE_ENTER);
}

void Viewport::notify_mouse_exited() {
	if (!gui.mouse_in_area) {
		WARN_PRINT("The Viewport was previously notified that the mouse has left its area. There is no need to notify it at this time.");
		return;
	}
	_mouse_leave_viewport();
}
