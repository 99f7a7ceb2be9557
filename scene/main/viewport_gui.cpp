// GUI input routing and focus of a viewport: which control receives each
// event, the mouse capture and held buttons, the focus owner, the deferred
// click focus, the root controls and the search for the control under a
// point.
//
// Script code reached through a control's input call may free that control
// or others: every control held across such a call is looked up again by
// its object id afterwards.

#include "scene/main/viewport.h"

#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/object/callable_method_pointer.h"
#include "scene/gui/control.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "servers/display/display_server.h"

#include <algorithm>

static BitField<MouseButtonMask> mouse_button_to_mask(MouseButton button) {
	ERR_FAIL_COND_V(button == MouseButton::NONE, MouseButtonMask::NONE);
	return MouseButtonMask(1 << ((int)button - 1));
}

// The control named by an id, when it still exists.
static Control *_gui_control_from_id(ObjectID p_id) {
	return Object::cast_to<Control>(ObjectDB::get_instance(p_id));
}

static bool _gui_id_in(const LocalVector<ObjectID> &p_ids, ObjectID p_id) {
	for (const ObjectID &id : p_ids) {
		if (id == p_id) {
			return true;
		}
	}
	return false;
}

// A position in viewport coordinates taken into a control's own.
static Vector2 _gui_local_position(const Control *p_control, const Vector2 &p_pos) {
	return p_control->get_global_transform_with_canvas().affine_inverse().xform(p_pos);
}

// A copy of an event, positioned at p_pos when it has a position.
static Ref<InputEvent> _gui_event_copy(const Ref<InputEvent> &p_event) {
	return p_event->xformed_by(Transform2D());
}

// Whether an action of the input map matches a pressed event, as the focus
// actions test it. An action that the map does not know never matches.
static bool _gui_action_matches(const Ref<InputEvent> &p_event, const StringName &p_action) {
	const InputMap *map = InputMap::get_singleton();
	if (map == nullptr || !map->has_action(p_action)) {
		return false;
	}
	if (Object::cast_to<InputEventJoypadMotion>(p_event.ptr())) {
		const Input *input = Input::get_singleton();
		return p_event->is_action_pressed(p_action) && input && input->is_action_just_pressed_by_event(p_action, p_event);
	}
	return p_event->is_action_pressed(p_action, true, true);
}

static bool _gui_action_pressed(const Ref<InputEvent> &p_event, const StringName &p_action) {
	const InputMap *map = InputMap::get_singleton();
	return map && map->has_action(p_action) && p_event->is_action_pressed(p_action);
}

void Viewport::_gui_input_event(const Ref<InputEvent> &p_event) {
	ERR_FAIL_COND(p_event.is_null());
	const ObjectID self_id = get_instance_id();

	/* Mouse buttons. */
	if (InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr())) {
		const Vector2 pos = mb->get_position();
		const MouseButton button = mb->get_button_index();
		if (mb->is_pressed()) {
			if (gui.dragging && button == MouseButton::RIGHT) {
				gui_perform_drop_at(pos, nullptr);
				set_input_as_handled();
				return;
			}
			const BitField<MouseButtonMask> bit = mouse_button_to_mask(button);
			if (!gui.held_buttons.is_empty() && !gui.held_buttons.has_flag(MouseButtonMask((int64_t)bit))) {
				// Another button is held: the capture does not move.
				if (gui.mouse_capture == nullptr) {
					return;
				}
				gui.held_buttons.set_flag(MouseButtonMask((int64_t)bit));
			} else {
				gui.mouse_capture = gui_find_control(pos);
				if (gui.mouse_capture == nullptr) {
					if (gui.focus_owner && button == MouseButton::LEFT && _can_hide_focus_state()) {
						gui.focus_hidden = true;
						gui.focus_owner->queue_redraw();
					}
					return;
				}
				gui.held_buttons.set_flag(MouseButtonMask((int64_t)bit));
				if (button == MouseButton::LEFT) {
					gui.drag_decided = false;
					gui.drag_travel = Vector2();
				}
			}

			Control *capture = gui.mouse_capture;
			const ObjectID capture_id = capture->get_instance_id();
			Ref<InputEvent> copy = _gui_event_copy(p_event);
			Object::cast_to<InputEventMouseButton>(copy.ptr())->set_position(_gui_local_position(capture, pos));

			if (button == MouseButton::LEFT) {
				// Click focus: the first focusable control up the canvas
				// items takes the focus, when the mouse is over it.
				for (CanvasItem *ci = capture; ci; ci = ci->get_parent_item()) {
					Control *c = Object::cast_to<Control>(ci);
					if (c && c->can_take_focus()) {
						if (_gui_id_in(gui.hover_chain, c->get_instance_id())) {
							c->grab_focus(true);
						}
						break;
					}
					if ((c && c->get_mouse_filter_with_override() == Control::MOUSE_FILTER_STOP) || ci->is_set_as_top_level()) {
						break;
					}
				}
				// Focus handlers may free the capture.
				if (ObjectDB::get_instance(self_id) == nullptr) {
					return;
				}
				if (_gui_control_from_id(capture_id) == nullptr) {
					if (gui.mouse_capture == capture) {
						gui.mouse_capture = nullptr;
					}
					return;
				}
			}

			if (gui.mouse_capture && gui.mouse_capture->can_process()) {
				_gui_call_input(gui.mouse_capture, copy);
				if (ObjectDB::get_instance(self_id) == nullptr) {
					return;
				}
			}

			if (gui.dragging && button == MouseButton::LEFT) {
				if (Control *target = gui.mouse_capture) {
					gui_perform_drop_at(target->get_local_mouse_position(), target);
				} else {
					gui_perform_drop_at(pos, nullptr);
				}
			}

			_gui_cancel_tooltip();
		} else {
			if (gui.dragging && button == MouseButton::LEFT) {
				if (Control *target = gui.drop_target) {
					gui_perform_drop_at(target->get_local_mouse_position(), target);
				} else {
					gui_perform_drop_at(pos, nullptr);
				}
				if (ObjectDB::get_instance(self_id) == nullptr) {
					return;
				}
			}
			gui.held_buttons.clear_flag(MouseButtonMask((int64_t)mouse_button_to_mask(button)));
			Control *capture = gui.mouse_capture;
			if (capture == nullptr) {
				return;
			}
			Ref<InputEvent> copy = _gui_event_copy(p_event);
			Object::cast_to<InputEventMouseButton>(copy.ptr())->set_position(_gui_local_position(capture, pos));
			if (gui.held_buttons.is_empty()) {
				// A popup opened by the release must not inherit the capture.
				gui.mouse_capture = nullptr;
			}
			if (capture->can_process()) {
				_gui_call_input(capture, copy);
			}
		}
		return;
	}

	/* Mouse motion. */
	if (InputEventMouseMotion *mm = Object::cast_to<InputEventMouseMotion>(p_event.ptr())) {
		const Vector2 mpos = mm->get_position();
		Viewport *root = get_section_root_viewport();

		_gui_drag_detect(mm);
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}

		Control *over = gui.mouse_capture;
		if (over == nullptr && gui.mouse_in_area) {
			over = gui_find_control(mpos);
		}

		const Input *input = Input::get_singleton();
		int shape = input ? (int)input->get_default_cursor_shape() : (int)Control::CURSOR_ARROW;
		const bool over_is_container = over && over->is_class("SubViewportContainer");

		if (over) {
			const Transform2D local = over->get_global_transform_with_canvas().affine_inverse();
			Ref<InputEvent> copy = _gui_event_copy(p_event);
			InputEventMouseMotion *motion = Object::cast_to<InputEventMouseMotion>(copy.ptr());
			motion->set_global_position(mpos);
			motion->set_velocity(local.basis_xform(mm->get_velocity()));
			motion->set_relative(local.basis_xform(mm->get_relative()));
			const Vector2 local_pos = local.xform(mpos);

			// The tooltip timer restarts over a new control or after the
			// mouse moved away from where it started, with no button held.
			if (motion->get_button_mask().is_empty()) {
				bool keep = false;
				if (gui.tooltip_window) {
					if (gui.tooltip_target) {
						const Vector2 target_pos = _gui_local_position(gui.tooltip_target, mpos);
						const String text = _gui_get_tooltip(over, target_pos).strip_edges();
						keep = text == gui.tooltip_shown_text;
					}
					if (!keep) {
						_gui_cancel_tooltip();
					}
				}
				if (ObjectDB::get_instance(self_id) == nullptr) {
					return;
				}
				if (!keep && over->can_process()) {
					const Vector2 anchor = over->get_screen_transform().xform(local_pos);
					if (over != gui.tooltip_target || anchor.distance_squared_to(gui.tooltip_anchor) > 25) {
						if (gui.tooltip_delay_timer.is_valid()) {
							gui.tooltip_delay_timer->release_connections();
						}
						gui.tooltip_target = over;
						gui.tooltip_anchor = anchor;
						if (SceneTree *tree = get_tree()) {
							gui.tooltip_delay_timer = tree->create_timer(gui.tooltip_delay_seconds, true, false, false);
							gui.tooltip_delay_timer->set_ignore_time_scale(true);
							static const StringName timeout("timeout");
							gui.tooltip_delay_timer->connect(timeout, callable_mp(this, &Viewport::_gui_show_tooltip));
						}
					}
				}
			}

			motion->set_position(local_pos);

			// The cursor shape: the first control up the chain that gives
			// one other than the arrow.
			Control *c = over;
			Vector2 q = local_pos;
			while (c) {
				if (!gui.held_buttons.is_empty() || c->has_point(q)) {
					shape = (int)c->get_cursor_shape(q);
				} else {
					shape = (int)Control::CURSOR_ARROW;
				}
				q = c->get_transform().xform(q);
				if (shape != (int)Control::CURSOR_ARROW || c->get_mouse_filter_with_override() == Control::MOUSE_FILTER_STOP || c->is_set_as_top_level()) {
					break;
				}
				c = c->get_parent_control();
			}

			if (over->can_process()) {
				_gui_call_input(over, copy);
				if (ObjectDB::get_instance(self_id) == nullptr) {
					return;
				}
			}
		}

		_gui_drag_motion(mpos, shape);

		DisplayServer *ds = DisplayServer::get_singleton();
		if (ds && ds->has_feature(DisplayServer::FEATURE_CURSOR_SHAPE) && (gui.dragging || ((root == nullptr || !root->gui.global_dragging) && !over_is_container))) {
			ds->cursor_set_shape(DisplayServer::CursorShape(shape));
		}
		return;
	}

	/* Touches. */
	if (InputEventScreenTouch *touch = Object::cast_to<InputEventScreenTouch>(p_event.ptr())) {
		const Vector2 pos = touch->get_position();
		const int index = touch->get_index();
		if (touch->is_pressed()) {
			if (Control *over = gui_find_control(pos)) {
				gui.touch_owners[index] = over->get_instance_id();
				if (over->can_process()) {
					Ref<InputEvent> copy = _gui_event_copy(p_event);
					Object::cast_to<InputEventScreenTouch>(copy.ptr())->set_position(_gui_local_position(over, pos));
					_gui_call_input(over, copy);
				}
				return;
			}
		} else {
			HashMap<int, ObjectID>::Iterator owner = gui.touch_owners.find(index);
			const ObjectID owner_id = owner ? owner->value : ObjectID();
			Control *over = _gui_control_from_id(owner_id);
			if (over && over->can_process()) {
				Ref<InputEvent> copy = _gui_event_copy(p_event);
				Object::cast_to<InputEventScreenTouch>(copy.ptr())->set_position(_gui_local_position(over, pos));
				_gui_call_input(over, copy);
				if (ObjectDB::get_instance(self_id) == nullptr) {
					return;
				}
			}
			gui.touch_owners.erase(index);
			return;
		}
	}

	/* Gestures. */
	if (InputEventGesture *gesture = Object::cast_to<InputEventGesture>(p_event.ptr())) {
		_gui_cancel_tooltip();
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
		const Vector2 pos = gesture->get_position();
		if (Control *over = gui_find_control(pos)) {
			if (over->can_process()) {
				Ref<InputEvent> copy = _gui_event_copy(p_event);
				Object::cast_to<InputEventGesture>(copy.ptr())->set_position(_gui_local_position(over, pos));
				_gui_call_input(over, copy);
			}
			return;
		}
	}

	/* Screen drags. */
	if (InputEventScreenDrag *drag = Object::cast_to<InputEventScreenDrag>(p_event.ptr())) {
		const Vector2 pos = drag->get_position();
		HashMap<int, ObjectID>::Iterator owner = gui.touch_owners.find(drag->get_index());
		Control *over = owner ? _gui_control_from_id(owner->value) : nullptr;
		if (over == nullptr) {
			over = gui_find_control(pos);
		}
		if (over) {
			if (over->can_process()) {
				const Transform2D local = over->get_global_transform_with_canvas().affine_inverse();
				Ref<InputEvent> copy = _gui_event_copy(p_event);
				InputEventScreenDrag *d = Object::cast_to<InputEventScreenDrag>(copy.ptr());
				d->set_position(local.xform(pos));
				d->set_velocity(local.basis_xform(drag->get_velocity()));
				d->set_relative(local.basis_xform(drag->get_relative()));
				_gui_call_input(over, copy);
			}
			return;
		}
	}

	/* Actions and keys. */
	if (Object::cast_to<InputEventMouseButton>(p_event.ptr()) || Object::cast_to<InputEventMouseMotion>(p_event.ptr()) || !p_event->is_action_type()) {
		return;
	}

	static const StringName ui_cancel("ui_cancel");
	if (gui.dragging) {
		const Input *input = Input::get_singleton();
		if (_gui_action_pressed(p_event, ui_cancel) && input && input->is_action_just_pressed(ui_cancel)) {
			gui_perform_drop_at(Vector2(), nullptr);
			set_input_as_handled();
			return;
		}
	}
	if (_gui_action_pressed(p_event, ui_cancel)) {
		const bool had_tooltip = gui.tooltip_window != nullptr;
		_gui_cancel_tooltip();
		if (had_tooltip) {
			set_input_as_handled();
			return;
		}
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
	}

	if (gui.focus_owner && !gui.focus_owner->is_visible_in_tree()) {
		gui.focus_owner->release_focus();
	}

	Control *from = nullptr;
	if (Control *focus = gui.focus_owner) {
		const ObjectID focus_id = focus->get_instance_id();
		if (focus->can_process()) {
			focus->_dispatch_gui_input(p_event);
			if (ObjectDB::get_instance(self_id) == nullptr) {
				return;
			}
			if (is_input_handled()) {
				return;
			}
		}
		// The handler may have freed the control or moved the focus.
		from = _gui_control_from_id(focus_id);
		if (from == nullptr) {
			return;
		}
	} else {
		for (int i = 0; i < get_child_count(true); i++) {
			Control *c = Object::cast_to<Control>(get_child(i, true));
			if (c && c->is_visible_in_tree() && !c->is_set_as_top_level()) {
				from = c;
				break;
			}
		}
		if (from == nullptr) {
			return;
		}
	}

	if (!p_event->is_pressed()) {
		return;
	}

	static const StringName ui_focus_next("ui_focus_next");
	static const StringName ui_focus_prev("ui_focus_prev");
	static const StringName ui_accessibility_drag_and_drop("ui_accessibility_drag_and_drop");
	static const StringName ui_up("ui_up");
	static const StringName ui_left("ui_left");
	static const StringName ui_right("ui_right");
	static const StringName ui_down("ui_down");

	Control *next = nullptr;
	bool attempted = false;
	if (_gui_action_matches(p_event, ui_focus_next)) {
		next = from->find_next_valid_focus();
		attempted = true;
	}
	if (_gui_action_matches(p_event, ui_focus_prev)) {
		next = from->find_prev_valid_focus();
		attempted = true;
	}
	if (_gui_action_matches(p_event, ui_accessibility_drag_and_drop)) {
		// Drag and drop by keyboard; the focus does not move.
		const Viewport *section_root = get_section_root_viewport();
		const ObjectID from_id = from->get_instance_id();
		if (section_root && section_root->gui.global_dragging) {
			from->accessibility_drop();
		} else {
			from->accessibility_drag();
		}
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
		from = _gui_control_from_id(from_id);
		if (from == nullptr) {
			return;
		}
	}
	if (_gui_action_matches(p_event, ui_up)) {
		next = from->_get_focus_neighbor(SIDE_TOP);
		attempted = true;
	}
	if (_gui_action_matches(p_event, ui_left)) {
		next = from->_get_focus_neighbor(SIDE_LEFT);
		attempted = true;
	}
	if (_gui_action_matches(p_event, ui_right)) {
		next = from->_get_focus_neighbor(SIDE_RIGHT);
		attempted = true;
	}
	if (_gui_action_matches(p_event, ui_down)) {
		next = from->_get_focus_neighbor(SIDE_BOTTOM);
		attempted = true;
	}

	if (next) {
		next->grab_focus(false);
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
		set_input_as_handled();
	} else if (attempted && gui.focus_hidden) {
		gui.focus_hidden = false;
		if (gui.focus_owner) {
			gui.focus_owner->queue_redraw();
		}
	}
}

void Viewport::_gui_call_input(Control *p_control, const Ref<InputEvent> &p_event) {
	const bool pointer = Object::cast_to<InputEventMouse>(p_event.ptr()) || Object::cast_to<InputEventScreenDrag>(p_event.ptr()) || Object::cast_to<InputEventScreenTouch>(p_event.ptr());
	bool scroll = false;
	if (const InputEventMouseButton *mb = Object::cast_to<InputEventMouseButton>(p_event.ptr())) {
		const MouseButton index = mb->get_button_index();
		scroll = index == MouseButton::WHEEL_UP || index == MouseButton::WHEEL_DOWN || index == MouseButton::WHEEL_LEFT || index == MouseButton::WHEEL_RIGHT;
	}

	const ObjectID self_id = get_instance_id();
	Ref<InputEvent> ev = p_event;
	CanvasItem *ci = p_control;
	while (ci) {
		// The item's handlers may free it, its parents or this viewport: the
		// parent is found and every object re-checked after the call.
		const ObjectID item_id = ci->get_instance_id();
		if (Control *c = Object::cast_to<Control>(ci)) {
			if (c->get_mouse_filter_with_override() != Control::MOUSE_FILTER_IGNORE) {
				c->_dispatch_gui_input(ev);
				if (ObjectDB::get_instance(self_id) == nullptr) {
					return;
				}
				if (ObjectDB::get_instance(item_id) == nullptr) {
					return;
				}
			}
			if (!c->is_inside_tree() || c->is_set_as_top_level()) {
				break;
			}
			if (pointer && c->get_mouse_filter_with_override() == Control::MOUSE_FILTER_STOP && !(scroll && c->is_force_pass_scroll_events())) {
				set_input_as_handled();
				break;
			}
		}
		if (is_input_handled()) {
			break;
		}
		if (ci->is_set_as_top_level()) {
			break;
		}
		ev = ev->xformed_by(ci->get_transform());
		ci = ci->get_parent_item();
	}
}

Control *Viewport::gui_find_control(const Vector2 &p_global) {
	if (gui.root_order_dirty) {
		if (gui.root_controls.size() >= 2) {
			// Ascending canvas layer, then tree order: the search runs from
			// the end, so the highest layer and the latest node come first.
			struct RootOrder {
				static int layer_of(Control *p_control) {
					const CanvasLayer *layer = p_control->get_canvas_layer_node();
					return layer ? layer->get_layer() : 0;
				}
				bool operator()(Control *p_a, Control *p_b) const {
					const int la = layer_of(p_a);
					const int lb = layer_of(p_b);
					if (la != lb) {
						return la < lb;
					}
					return p_b->is_greater_than(p_a);
				}
			};
			// The elements are relinked, not refilled: each control holds its
			// own element for its removal.
			LocalVector<List<Control *>::Element *> roots;
			for (List<Control *>::Element *E = gui.root_controls.front(); E; E = E->next()) {
				roots.push_back(E);
			}
			std::stable_sort(roots.ptr(), roots.ptr() + roots.size(), [](List<Control *>::Element *p_a, List<Control *>::Element *p_b) { return RootOrder()(p_a->get(), p_b->get()); });
			for (List<Control *>::Element *E : roots) {
				gui.root_controls.move_to_back(E);
			}
		}
		gui.root_order_dirty = false;
	}

	for (List<Control *>::Element *E = gui.root_controls.back(); E; E = E->prev()) {
		Control *root = E->get();
		if (!root->is_visible_in_tree()) {
			continue;
		}
		CanvasItem *parent_item = root->get_parent_item();
		const Transform2D base = parent_item ? parent_item->get_global_transform_with_canvas() : root->get_canvas_transform();
		if (Control *found = _gui_find_control_at_pos(root, p_global, base)) {
			return found;
		}
	}
	return nullptr;
}

Control *Viewport::_gui_find_control_at_pos(CanvasItem *p_node, const Vector2 &p_global, const Transform2D &p_xform) {
	// An explicit stack: the depth of the canvas tree comes from the scene.
	struct Frame {
		CanvasItem *item;
		Transform2D xform; // base × the item's transform
		int next_child; // the next child to visit, counting down
		bool children_allowed;
	};

	const Control *preview = _gui_control_from_id(gui.drag_preview_object);

	// The answer for one item once its children found nothing.
	auto self_result = [&](CanvasItem *p_item, const Transform2D &p_m) -> Control * {
		Control *c = Object::cast_to<Control>(p_item);
		if (c == nullptr || c->get_mouse_filter_with_override() == Control::MOUSE_FILTER_IGNORE) {
			return nullptr;
		}
		if (!c->has_point(p_m.affine_inverse().xform(p_global))) {
			return nullptr;
		}
		if (preview && (c == preview || preview->is_ancestor_of(c))) {
			return nullptr;
		}
		return c;
	};

	// Pushes an item; false when it is invisible or degenerate.
	LocalVector<Frame> stack;
	auto push = [&](CanvasItem *p_item, const Transform2D &p_base) -> bool {
		if (!p_item->is_visible()) {
			return false;
		}
		const Transform2D m = p_base * p_item->get_transform();
		if (m.determinant() == 0) {
			return false;
		}
		Control *c = Object::cast_to<Control>(p_item);
		const bool allowed = c == nullptr || !c->is_clipping_contents() || c->has_point(m.affine_inverse().xform(p_global));
		stack.push_back(Frame{ p_item, m, allowed ? p_item->get_child_count(true) - 1 : -1, allowed });
		return true;
	};

	if (!push(p_node, p_xform)) {
		return nullptr;
	}
	while (!stack.is_empty()) {
		Frame &top = stack[stack.size() - 1];
		if (top.next_child >= 0) {
			Node *child = top.item->get_child(top.next_child--, true);
			CanvasItem *ci = Object::cast_to<CanvasItem>(child);
			if (ci == nullptr || ci->is_set_as_top_level()) {
				continue;
			}
			const Transform2D base = top.xform;
			push(ci, base);
			continue;
		}
		Control *found = self_result(top.item, top.xform);
		stack.resize(stack.size() - 1);
		if (found) {
			return found;
		}
	}
	return nullptr;
}

List<Control *>::Element *Viewport::_gui_add_root_control(Control *p_control) {
	gui.root_order_dirty = true;
	return gui.root_controls.push_back(p_control);
}

void Viewport::_gui_remove_root_control(List<Control *>::Element *RI) {
	gui.root_controls.erase(RI);
}

void Viewport::gui_set_root_order_dirty() {
	gui.root_order_dirty = true;
}

void Viewport::_gui_control_grab_focus(Control *p_control, bool p_hide_focus) {
	ERR_FAIL_NULL(p_control);
	if (gui.focus_owner == p_control) {
		if (p_hide_focus == gui.focus_hidden) {
			return;
		}
		if (_can_hide_focus_state()) {
			gui.focus_hidden = p_hide_focus;
			p_control->queue_redraw();
		}
		return;
	}

	const ObjectID control_id = p_control->get_instance_id();
	const ObjectID self_id = get_instance_id();
	if (is_inside_tree()) {
		static const StringName viewports_group("_viewports");
		static const StringName remove_focus("_gui_remove_focus_for_window");
		get_tree()->call_group_flags(SceneTree::GROUP_CALL_DEFAULT, viewports_group, remove_focus, Variant(get_base_window()));
	}
	// Focus-exit handlers may free the requester or this viewport.
	if (ObjectDB::get_instance(self_id) == nullptr) {
		return;
	}
	p_control = _gui_control_from_id(control_id);
	if (p_control == nullptr || !p_control->is_inside_tree() || p_control->get_viewport() != this) {
		return;
	}

	gui.focus_owner = p_control;
	if (_can_hide_focus_state()) {
		gui.focus_hidden = p_hide_focus;
	}
	static const StringName gui_focus_changed("gui_focus_changed");
	emit_signal(gui_focus_changed, Variant(p_control));
	if (ObjectDB::get_instance(self_id) == nullptr || _gui_control_from_id(control_id) == nullptr) {
		return;
	}
	p_control->notification(Control::NOTIFICATION_FOCUS_ENTER);
	if (_gui_control_from_id(control_id) == nullptr) {
		return;
	}
	p_control->queue_redraw();
}

bool Viewport::_gui_control_has_focus(const Control *p_control, bool p_ignore_hidden_focus) {
	if (p_ignore_hidden_focus && gui.focus_hidden) {
		return false;
	}
	return p_control != nullptr && gui.focus_owner == p_control;
}

void Viewport::gui_release_focus() {
	Control *former = gui.focus_owner;
	if (former == nullptr) {
		return;
	}
	const ObjectID former_id = former->get_instance_id();
	gui.focus_owner = nullptr;
	former->notification(Control::NOTIFICATION_FOCUS_EXIT, true);
	if (_gui_control_from_id(former_id)) {
		former->queue_redraw();
	}
}

void Viewport::_gui_remove_focus_for_window(Node *p_window) {
	if (get_base_window() == p_window) {
		gui_release_focus();
	}
}

Control *Viewport::gui_get_focus_owner() const {
	return gui.focus_owner;
}

Control *Viewport::gui_get_hovered_control() const {
	return _gui_control_from_id(gui.hovered_id);
}

void Viewport::_gui_grab_click_focus(Control *p_control) {
	ERR_FAIL_NULL(p_control);
	// Held by id: the requester may be freed before the deferred call runs.
	const bool queued = gui.click_focus_request.is_valid();
	gui.click_focus_request = p_control->get_instance_id();
	if (!queued) {
		callable_mp(this, &Viewport::_post_gui_grab_click_focus).call_deferred();
	}
}

void Viewport::_post_gui_grab_click_focus() {
	const ObjectID requester_id = gui.click_focus_request;
	gui.click_focus_request = ObjectID();
	Control *requester = _gui_control_from_id(requester_id);
	if (requester == nullptr || !requester->is_inside_tree()) {
		return;
	}
	Control *capture = gui.mouse_capture;
	if (capture == nullptr || capture == requester) {
		return;
	}

	static const MouseButton buttons[3] = { MouseButton::LEFT, MouseButton::RIGHT, MouseButton::MIDDLE };
	const BitField<MouseButtonMask> held = gui.held_buttons;
	const ObjectID self_id = get_instance_id();
	const ObjectID capture_id = capture->get_instance_id();

	// Releases to the old capture, each delivered at once: its handlers may
	// free it, the requester or this viewport.
	for (const MouseButton button : buttons) {
		Control *old = _gui_control_from_id(capture_id);
		if (old == nullptr || !held.has_flag(MouseButtonMask((int64_t)mouse_button_to_mask(button)))) {
			continue;
		}
		Ref<InputEventMouseButton> release;
		release.instantiate();
		release->set_position(_gui_local_position(old, gui.pointer_position));
		release->set_button_index(button);
		release->set_pressed(false);
		release->set_device(InputEvent::DEVICE_ID_GENERATED);
		old->_dispatch_gui_input(release);
		if (ObjectDB::get_instance(self_id) == nullptr) {
			return;
		}
	}

	requester = _gui_control_from_id(requester_id);
	if (requester == nullptr || !requester->is_inside_tree()) {
		if (gui.mouse_capture && _gui_control_from_id(capture_id) == nullptr) {
			gui.mouse_capture = nullptr;
		}
		return;
	}
	// The held buttons stay held: the requester receives their releases.
	gui.mouse_capture = requester;
	gui.held_buttons = held;
	const Vector2 p = _gui_local_position(requester, gui.pointer_position);
	for (const MouseButton button : buttons) {
		if (!held.has_flag(MouseButtonMask((int64_t)mouse_button_to_mask(button)))) {
			continue;
		}
		Ref<InputEventMouseButton> press;
		press.instantiate();
		press->set_position(p);
		press->set_button_index(button);
		press->set_pressed(true);
		press->set_device(InputEvent::DEVICE_ID_GENERATED);
		// The deferred call finds the requester by id and skips it when freed.
		callable_mp(requester, &Control::_dispatch_gui_input).call_deferred(Variant(press.ptr()));
	}
}

void Viewport::_gui_hide_control(Control *p_control) {
	const ObjectID control_id = p_control->get_instance_id();
	const ObjectID self_id = get_instance_id();
	if (gui.mouse_capture == p_control) {
		_drop_mouse_focus();
		if (ObjectDB::get_instance(self_id) == nullptr || _gui_control_from_id(control_id) == nullptr) {
			return;
		}
	}
	if (gui.focus_owner == p_control) {
		gui.focus_owner = nullptr;
		p_control->notification(Control::NOTIFICATION_FOCUS_EXIT, true);
		if (ObjectDB::get_instance(self_id) == nullptr || _gui_control_from_id(control_id) == nullptr) {
			return;
		}
		p_control->queue_redraw();
	}
	if (gui.hovered_id == control_id || _gui_id_in(gui.hover_chain, control_id)) {
		_drop_mouse_over(p_control->get_parent_control());
	}
	if (gui.drop_target == p_control) {
		gui.drop_target = nullptr;
	}
	if (gui.click_focus_request == control_id) {
		gui.click_focus_request = ObjectID();
	}
	if (gui.tooltip_target == p_control) {
		_gui_cancel_tooltip();
	}
}

void Viewport::_gui_remove_control(Control *p_control) {
	const ObjectID control_id = p_control->get_instance_id();
	if (gui.mouse_capture == p_control) {
		gui.mouse_capture = nullptr;
		gui.held_buttons.clear();
	}
	if (gui.focus_owner == p_control) {
		gui.focus_owner = nullptr;
	}
	if (gui.hovered_id == control_id || _gui_id_in(gui.hover_chain, control_id)) {
		_drop_mouse_over(p_control->get_parent_control());
	}
	if (gui.drop_target == p_control) {
		gui.drop_target = nullptr;
	}
	if (gui.click_focus_request == control_id) {
		gui.click_focus_request = ObjectID();
	}
	if (gui.tooltip_target == p_control) {
		gui.tooltip_target = nullptr;
	}
	if (gui.pointed_control == p_control) {
		gui.pointed_control = nullptr;
	}
}

void Viewport::_drop_mouse_focus() {
	Control *capture = gui.mouse_capture;
	const BitField<MouseButtonMask> held = gui.held_buttons;
	gui.mouse_capture = nullptr;
	gui.held_buttons.clear();
	if (capture == nullptr) {
		return;
	}
	const ObjectID capture_id = capture->get_instance_id();
	static const MouseButton buttons[3] = { MouseButton::LEFT, MouseButton::RIGHT, MouseButton::MIDDLE };
	for (const MouseButton button : buttons) {
		if (!held.has_flag(MouseButtonMask((int64_t)mouse_button_to_mask(button)))) {
			continue;
		}
		// Each release may free the former capture.
		capture = _gui_control_from_id(capture_id);
		if (capture == nullptr) {
			return;
		}
		Ref<InputEventMouseButton> release;
		release.instantiate();
		const Vector2 pos = capture->get_local_mouse_position();
		release->set_position(pos);
		release->set_global_position(pos);
		release->set_button_index(button);
		release->set_pressed(false);
		release->set_device(InputEvent::DEVICE_ID_GENERATED);
		capture->_dispatch_gui_input(release);
	}
}

void Viewport::gui_reset_canvas_sort_index() {
	gui.sort_index = 0;
}

int Viewport::gui_get_canvas_sort_index() {
	return gui.sort_index++;
}

bool Viewport::_can_hide_focus_state() {
	if (ProjectSettings::get_singleton() == nullptr) {
		return true;
	}
	// Process-wide cache, re-read only when the settings changed.
	return GLOBAL_GET_CACHED(int, "gui/common/show_focus_state_on_pointer_event") < 2;
}

void Viewport::_on_settings_changed() {
	if (gui.focus_hidden && !_can_hide_focus_state()) {
		gui.focus_hidden = false;
		if (gui.focus_owner) {
			gui.focus_owner->queue_redraw();
		}
	}
}
