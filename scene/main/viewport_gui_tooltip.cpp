// GUI tooltips: the text under the mouse, the popup that shows it, its
// placement next to the mouse, and taking it down again.
//
// PopupPanel and Label do not exist yet: the popup is a plain Window with the
// "TooltipPanel" variation, and a control's custom tooltip is its content. A
// built-in text tooltip therefore gets an empty popup of the panel's minimum
// size; its label comes with the Label class.

#include "scene/main/viewport.h"

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "scene/gui/control.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "servers/display/display_server.h"

void Viewport::_gui_cancel_tooltip() {
	gui.tooltip_target = nullptr;
	gui.tooltip_shown_text = String();
	if (gui.tooltip_delay_timer.is_valid()) {
		// A timer already counting can no longer show a tooltip.
		gui.tooltip_delay_timer->release_connections();
		gui.tooltip_delay_timer.unref();
	}
	if (gui.tooltip_window) {
		// Cleared by the popup's own deletion.
		gui.tooltip_window->queue_free();
	}
}

void Viewport::cancel_tooltip() {
	_gui_cancel_tooltip();
}

String Viewport::_gui_get_tooltip(Control *p_control, const Vector2 &p_pos, Control **r_tooltip_owner) {
	String tooltip;
	Vector2 pos = p_pos;
	Control *c = p_control;
	while (c) {
		tooltip = c->get_tooltip(pos);
		if (r_tooltip_owner) {
			*r_tooltip_owner = c;
		}
		if (!tooltip.is_empty() || c->get_mouse_filter_with_override() == Control::MOUSE_FILTER_STOP || c->is_set_as_top_level()) {
			break;
		}
		pos = c->get_transform().xform(pos);
		c = c->get_parent_control();
	}
	return tooltip;
}

void Viewport::_gui_show_tooltip() {
	_gui_show_tooltip_at(Vector2i(gui.pointer_position));
}

void Viewport::_gui_show_tooltip_at(const Vector2i &p_pos) {
	// The text is looked up at the pointer and the popup placed at the
	// anchor; the position argument only names the caller's point.
	(void)p_pos;
	Control *target = gui.tooltip_target;
	if (target == nullptr) {
		return;
	}
	const Vector2 local = target->get_global_transform_with_canvas().affine_inverse().xform(gui.pointer_position);
	Control *owner = nullptr;
	const ObjectID target_id = target->get_instance_id();
	gui.tooltip_shown_text = _gui_get_tooltip(target, local, &owner).strip_edges(true, true);
	if (owner == nullptr || ObjectDB::get_instance(target_id) == nullptr) {
		return;
	}
	const ObjectID owner_id = owner->get_instance_id();
	Control *custom = owner->make_custom_tooltip(gui.tooltip_shown_text);
	if (ObjectDB::get_instance(owner_id) == nullptr) {
		// Script code freed the owner while making its tooltip.
		if (custom) {
			memdelete(custom);
		}
		return;
	}
	if (custom && !custom->is_visible()) {
		memdelete(custom);
		return;
	}
	if (custom == nullptr && gui.tooltip_shown_text.is_empty()) {
		return;
	}

	if (gui.tooltip_window) {
		// Replaced at once; its deletion clears the two pointers.
		memdelete(gui.tooltip_window);
		gui.tooltip_window = nullptr;
	}

	Window *panel = memnew(Window);
	static const StringName tooltip_panel("TooltipPanel");
	panel->set_theme_type_variation(tooltip_panel);
	if (custom) {
		custom->set_anchors_and_offsets_preset(Control::PRESET_FULL_RECT, Control::PRESET_MODE_MINSIZE, 0);
	} else {
		static const StringName mouse_entered("mouse_entered");
		panel->connect(mouse_entered, callable_mp(this, &Viewport::_gui_cancel_tooltip));
	}
	panel->set_flag(Window::FLAG_NO_FOCUS, true);
	panel->set_flag(Window::FLAG_POPUP, false);
	panel->set_flag(Window::FLAG_MOUSE_PASSTHROUGH, true);
	panel->set_wrap_controls(true);
	panel->set_default_canvas_item_texture_filter(get_default_canvas_item_texture_filter());
	panel->set_default_canvas_item_texture_repeat(get_default_canvas_item_texture_repeat());
	if (custom) {
		panel->add_child(custom);
	}
	panel->tooltip_owner = get_instance_id();
	gui.tooltip_window = panel;
	owner->add_child(panel);

	Window *parent_window = Object::cast_to<Window>(panel->get_embedder());
	if (parent_window == nullptr) {
		parent_window = panel->get_parent_visible_window();
	}

	const Transform2D base = get_popup_base_transform();
	const Vector2 scale = base.get_scale();
	const real_t s = MIN(scale.x, scale.y);

	Vector2 offset(10, 10);
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings && settings->has_setting("display/mouse_cursor/tooltip_position_offset")) {
		offset = GLOBAL_GET("display/mouse_cursor/tooltip_position_offset");
	}
	Rect2 r;
	r.position = gui.tooltip_anchor + offset * s;
	const Vector2 min_size = panel->get_contents_minimum_size();

	const bool embedded = panel->is_embedded();
	Rect2i visible;
	if (embedded) {
		visible = Rect2i(panel->get_embedder()->get_visible_rect());
	} else if (parent_window) {
		visible = parent_window->get_usable_parent_rect();
	} else {
		// A native popup without a visible parent window has no rectangle to
		// fit in or window to ask: the tooltip is not shown.
		panel->child_controls_changed();
		return;
	}

	// Through the setter: the field is private to Window.
	panel->set_content_scale_factor(float(s));
	r.size = Vector2(Math::ceil(min_size.x * s), Math::ceil(min_size.y * s));
	const Vector2i max_size = panel->get_max_size();
	// A zero component of the maximum size means no limit, as everywhere in Window.
	if (max_size.x > 0) {
		r.size.x = MIN(r.size.x, real_t(max_size.x));
	}
	if (max_size.y > 0) {
		r.size.y = MIN(r.size.y, real_t(max_size.y));
	}

	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds == nullptr || !ds->has_feature(DisplayServer::FEATURE_SELF_FITTING_WINDOWS) || embedded) {
		const Rect2 v(visible);
		for (int axis = 0; axis < 2; axis++) {
			if (r.position[axis] + r.size[axis] > v.position[axis] + v.size[axis]) {
				// Flipped to the other side of the anchor.
				r.position[axis] = gui.tooltip_anchor[axis] - r.size[axis] - offset[axis] * s;
				if (r.position[axis] < v.position[axis]) {
					r.position[axis] = v.position[axis] + v.size[axis] - r.size[axis];
				}
			} else if (r.position[axis] < v.position[axis]) {
				r.position[axis] = v.position[axis];
			}
		}
	}

	const DisplayServer::WindowID active_popup = ds ? ds->window_get_active_popup() : DisplayServer::INVALID_WINDOW_ID;
	if (active_popup == DisplayServer::INVALID_WINDOW_ID || (parent_window && active_popup == parent_window->get_window_id())) {
		panel->popup(Rect2i(int(r.position.x), int(r.position.y), int(r.size.x), int(r.size.y)));
	}
	panel->child_controls_changed();
}

void Viewport::show_tooltip(Control *p_control) {
	if (p_control == nullptr) {
		return;
	}
	if (gui.tooltip_delay_timer.is_valid()) {
		gui.tooltip_delay_timer->release_connections();
		gui.tooltip_delay_timer.unref();
	}
	gui.tooltip_target = p_control;
	_gui_show_tooltip_at(Vector2i(p_control->get_size() / 2));
}
