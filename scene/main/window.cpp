#include "scene/main/window.h"

#include "core/config/engine.h"
#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "core/templates/local_vector.h"
#include "scene/gui/control.h"
#include "scene/main/scene_tree.h"
#include "scene/resources/style_box.h"
#include "scene/theme/theme_db.h"
#include "scene/theme/theme_owner.h"
#include "servers/display/display_server.h"
#include "servers/rendering/rendering_server.h"

Window *Window::focused_window = nullptr;

namespace {

// The rendering server, when there is one and it holds the viewport.
RenderingServer *window_rs(const Viewport *p_viewport) {
	return p_viewport->get_viewport_rid().is_valid() ? RenderingServer::get_singleton() : nullptr;
}

void window_set_update_mode(const Viewport *p_viewport, RenderingServer::ViewportUpdateMode p_mode) {
	if (RenderingServer *rs = window_rs(p_viewport)) {
		rs->viewport_set_update_mode(p_viewport->get_viewport_rid(), p_mode);
	}
}

// The viewport of a node's parent: where the walks up the viewport chain go
// next. Null without a parent or outside the tree.
Viewport *viewport_above(const Node *p_node) {
	const Node *parent = p_node ? p_node->get_parent() : nullptr;
	return parent ? parent->get_viewport() : nullptr;
}

bool has_ds_feature(DisplayServer::Feature p_feature) {
	DisplayServer *ds = DisplayServer::get_singleton();
	return ds && ds->has_feature(p_feature);
}

} // namespace

/*************************************************************************/
/* Embedding                                                             */
/*************************************************************************/

Viewport *Window::_get_embedder() const {
	if (force_native && has_ds_feature(DisplayServer::FEATURE_SUBWINDOWS)) {
		return nullptr;
	}
	Viewport *v = viewport_above(this);
	while (v) {
		if (v->is_embedding_subwindows()) {
			return v;
		}
		v = viewport_above(v);
	}
	return nullptr;
}

bool Window::is_embedded() const {
	return _get_embedder() != nullptr;
}

Viewport *Window::get_embedder() const {
	return _get_embedder();
}

void Window::set_force_native(bool p_force_native) {
	if (force_native == p_force_native) {
		return;
	}
	ERR_FAIL_COND_MSG(visible, "Can't change \"force_native\" while a window is displayed. Consider hiding window before changing this value.");
	if (window_id == DisplayServer::MAIN_WINDOW_ID) {
		return;
	}
	force_native = p_force_native;
	if (is_inside_tree() && get_tree()->get_root()->is_embedding_subwindows()) {
		set_embedding_subwindows(force_native);
	}
}

/*************************************************************************/
/* Native window                                                         */
/*************************************************************************/

void Window::_make_window() {
	ERR_FAIL_COND(window_id != DisplayServer::INVALID_WINDOW_ID);
	DisplayServer *ds = DisplayServer::get_singleton();
	if (!ds) {
		// No display server (headless runs): there is no native window to talk to.
		return;
	}

	if (transient && transient_to_focused) {
		_make_transient();
	}

	uint32_t f = 0;
	for (int i = 0; i < FLAG_MAX; i++) {
		if (flags[i]) {
			f |= (1u << i);
		}
	}

	const DisplayServer::VSyncMode vsync_mode = ds->window_get_vsync_mode(DisplayServer::MAIN_WINDOW_ID);

	Rect2i window_rect;
	int screen = -100;
	switch (initial_position) {
		case WINDOW_INITIAL_POSITION_ABSOLUTE:
			window_rect = Rect2i(position, size);
			break;
		case WINDOW_INITIAL_POSITION_CENTER_PRIMARY_SCREEN:
			screen = DisplayServer::SCREEN_PRIMARY;
			break;
		case WINDOW_INITIAL_POSITION_CENTER_MAIN_WINDOW_SCREEN:
			screen = DisplayServer::SCREEN_OF_MAIN_WINDOW;
			break;
		case WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN:
			screen = current_screen;
			break;
		case WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_MOUSE_FOCUS:
			screen = DisplayServer::SCREEN_WITH_MOUSE_FOCUS;
			break;
		case WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_KEYBOARD_FOCUS:
			screen = DisplayServer::SCREEN_WITH_KEYBOARD_FOCUS;
			break;
		default:
			break;
	}
	if (screen != -100) {
		const Point2i screen_pos = ds->screen_get_position(screen);
		const Size2i screen_size = ds->screen_get_size(screen);
		// Integer division truncating toward zero, as C++ does.
		window_rect = Rect2i(screen_pos + (Vector2i(screen_size) - size) / 2, size);
	}

	window_id = ds->create_sub_window(DisplayServer::WindowMode(mode), vsync_mode, f, window_rect, exclusive,
			transient_parent ? transient_parent->window_id : DisplayServer::INVALID_WINDOW_ID);
	ERR_FAIL_COND(window_id == DisplayServer::INVALID_WINDOW_ID);

	ds->window_set_max_size(Size2i(), window_id);
	ds->window_set_min_size(Size2i(), window_id);
	ds->window_set_mouse_passthrough(mouse_passthrough_polygon, window_id);
	ds->window_set_title(displayed_title, window_id);
	ds->window_attach_instance_id(get_instance_id(), window_id);
	ds->accessibility_set_window_callbacks(window_id, callable_mp(this, &Window::_accessibility_activate), callable_mp(this, &Window::_accessibility_deactivate));

	_update_window_size();

	for (Window *child : transient_child_set) {
		if (child->window_id != DisplayServer::INVALID_WINDOW_ID) {
			ds->window_set_transient(child->window_id, window_id);
		}
	}

	_update_window_callbacks();

	window_set_update_mode(this, RenderingServer::VIEWPORT_UPDATE_WHEN_VISIBLE);
	ds->show_window(window_id);
}

void Window::_clear_window() {
	ERR_FAIL_COND(window_id == DisplayServer::INVALID_WINDOW_ID);
	DisplayServer *ds = DisplayServer::get_singleton();
	if (!ds) {
		// The display server is gone, and its windows with it.
		window_id = DisplayServer::INVALID_WINDOW_ID;
		return;
	}

	const bool had_focus = ds->window_is_focused(window_id);

	if (ds->has_feature(DisplayServer::FEATURE_SELF_FITTING_WINDOWS)) {
		const float s = ds->screen_get_scale(ds->window_get_current_screen(window_id));
		_rect_changed_callback(Rect2i(Vector2i(Vector2(position) / s), Vector2i(Vector2(size) / s)));
	}

	if (transient_parent && transient_parent->window_id != DisplayServer::INVALID_WINDOW_ID) {
		ds->window_set_transient(window_id, DisplayServer::INVALID_WINDOW_ID);
	}
	for (Window *child : transient_child_set) {
		if (child->window_id != DisplayServer::INVALID_WINDOW_ID) {
			ds->window_set_transient(child->window_id, DisplayServer::INVALID_WINDOW_ID);
		}
	}

	_update_from_window();

	ds->delete_sub_window(window_id);
	window_id = DisplayServer::INVALID_WINDOW_ID;

	if (had_focus && transient_parent) {
		if (transient_parent->embedder) {
			transient_parent->embedder->_sub_window_grab_focus(transient_parent);
		} else if (transient_parent->window_id != DisplayServer::INVALID_WINDOW_ID) {
			ds->window_move_to_foreground(transient_parent->window_id);
		}
	}

	_update_viewport_size();
	window_set_update_mode(this, RenderingServer::VIEWPORT_UPDATE_DISABLED);

	if (transient && transient_to_focused && transient_parent) {
		_detach_from_transient_parent();
	}
}

void Window::_update_from_window() {
	ERR_FAIL_COND(window_id == DisplayServer::INVALID_WINDOW_ID);
	DisplayServer *ds = DisplayServer::get_singleton();
	if (!ds) {
		// No display server (headless runs): there is no native window to talk to.
		return;
	}
	mode = Mode(ds->window_get_mode(window_id));
	for (int i = 0; i < FLAG_MAX; i++) {
		flags[i] = ds->window_get_flag(DisplayServer::WindowFlags(i), window_id);
	}
}

void Window::_update_window_callbacks() {
	DisplayServer *ds = DisplayServer::get_singleton();
	if (!ds) {
		// No display server (headless runs): there is no native window to talk to.
		return;
	}
	ds->window_set_rect_changed_callback(callable_mp(this, &Window::_rect_changed_callback), window_id);
	ds->window_set_window_event_callback(callable_mp(this, &Window::_event_callback), window_id);
	ds->window_set_input_event_callback(callable_mp(this, &Window::_window_input), window_id);
	ds->window_set_input_text_callback(callable_mp(this, &Window::_window_input_text), window_id);
	ds->window_set_drop_files_callback(callable_mp(this, &Window::_window_drop_files), window_id);
}

/*************************************************************************/
/* Fields mirrored onto the native window                                */
/*************************************************************************/

void Window::set_title(const String &p_title) {
	title = p_title;
	_update_displayed_title();
	static const StringName title_changed("title_changed", true);
	emit_signal(title_changed);
}

void Window::_update_displayed_title() {
	displayed_title = can_auto_translate() ? String(tr(title)) : title;
	if (embedder) {
		embedder->_sub_window_update(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer *ds = DisplayServer::get_singleton();
		if (!ds) {
			// No display server (headless runs): there is no native window to talk to.
			return;
		}
		ds->window_set_title(displayed_title, window_id);
		if (keep_title_visible) {
			const Size2i title_size = ds->window_get_title_size(displayed_title, window_id);
			const Vector2i min = Vector2i(get_clamped_minimum_size());
			if (title_size.x > min.x || title_size.y > min.y) {
				_update_window_size();
			}
		}
	}
	queue_accessibility_update();
}

void Window::set_initial_position(WindowInitialPosition p_initial_position) {
	initial_position = p_initial_position;
	notify_property_list_changed();
}

void Window::set_current_screen(int p_screen) {
	current_screen = p_screen;
	if (window_id == DisplayServer::INVALID_WINDOW_ID) {
		return;
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	if (!ds) {
		// No display server (headless runs): there is no native window to talk to.
		return;
	}
	ds->window_set_current_screen(p_screen, window_id);
}

int Window::get_current_screen() const {
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			const_cast<Window *>(this)->current_screen = ds->window_get_current_screen(window_id);
		}
	}
	return current_screen;
}

void Window::set_position(const Vector2i &p_position) {
	position = p_position;
	if (embedder) {
		embedder->_sub_window_update(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer *ds = DisplayServer::get_singleton();
		if (!ds) {
			// No display server (headless runs): there is no native window to talk to.
			return;
		}
		ds->window_set_position(p_position, window_id);
	}
}

void Window::move_to_center() {
	ERR_FAIL_COND(!is_inside_tree());
	Rect2 parent_rect;
	if (Viewport *v = _get_embedder()) {
		parent_rect = v->get_visible_rect();
	} else {
		DisplayServer *ds = DisplayServer::get_singleton();
		if (!ds) {
			// No display server (headless runs): there is no native window to talk to.
			return;
		}
		const int screen = ds->window_get_current_screen(get_window_id());
		parent_rect = Rect2(Vector2(ds->screen_get_position(screen)), Vector2(ds->screen_get_size(screen)));
	}
	if (parent_rect.position == Vector2() && parent_rect.size == Vector2()) {
		return;
	}
	const Vector2 centered = parent_rect.position + (parent_rect.size - Vector2(size)) * 0.5f;
	set_position(Vector2i(centered));
}

void Window::set_size(const Vector2i &p_size) {
	size = p_size;
	_update_window_size();
}

void Window::reset_size() {
	set_size(Vector2i());
}

Vector2i Window::get_position_with_decorations() const {
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			return ds->window_get_position_with_decorations(window_id);
		}
	}
	if (visible && is_embedded() && !flags[FLAG_BORDERLESS]) {
		return position - _embedded_border_offset();
	}
	return position;
}

Vector2i Window::get_size_with_decorations() const {
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			return ds->window_get_size_with_decorations(window_id);
		}
	}
	if (visible && is_embedded() && !flags[FLAG_BORDERLESS]) {
		return size + _embedded_border_size();
	}
	return size;
}

Vector2i Window::_embedded_border_offset() const {
	// Per axis the larger top-left offset of the two border style boxes;
	// style boxes have no margins yet, so the border adds nothing.
	return Vector2i();
}

Vector2i Window::_embedded_border_size() const {
	// Per axis the larger minimum size of the two border style boxes; none
	// yet, as above.
	return Vector2i();
}

void Window::set_mode(Mode p_mode) {
	mode = p_mode;
	if (embedder) {
		embedder->_sub_window_update(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer *ds = DisplayServer::get_singleton();
		if (!ds) {
			// No display server (headless runs): there is no native window to talk to.
			return;
		}
		ds->window_set_mode(DisplayServer::WindowMode(p_mode), window_id);
	}
}

Window::Mode Window::get_mode() const {
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			const_cast<Window *>(this)->mode = Mode(ds->window_get_mode(window_id));
		}
	}
	return mode;
}

void Window::set_flag(Flags p_flag, bool p_enabled) {
	ERR_FAIL_INDEX(p_flag, FLAG_MAX);
	flags[p_flag] = p_enabled;
	if (p_flag == FLAG_TRANSPARENT) {
		set_transparent_background(p_enabled);
	}
	if (embedder) {
		embedder->_sub_window_update(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		DisplayServer *ds = DisplayServer::get_singleton();
		if (!ds) {
			// No display server (headless runs): there is no native window to talk to.
			return;
		}
		ds->window_set_flag(DisplayServer::WindowFlags(p_flag), p_enabled, window_id);
	}
}

bool Window::get_flag(Flags p_flag) const {
	ERR_FAIL_INDEX_V(p_flag, FLAG_MAX, false);
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			const_cast<Window *>(this)->flags[p_flag] = ds->window_get_flag(DisplayServer::WindowFlags(p_flag), window_id);
		}
	}
	return flags[p_flag];
}

bool Window::is_maximize_allowed() const {
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			return ds->window_is_maximize_allowed(window_id);
		}
	}
	return true;
}

void Window::request_attention() {
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			ds->window_request_attention(window_id);
		}
	}
}

void Window::move_to_foreground() {
	WARN_DEPRECATED_MSG("The \"move_to_foreground()\" method is deprecated, use \"grab_focus()\" instead.");
	grab_focus();
}

bool Window::can_draw() const {
	if (!is_inside_tree()) {
		return false;
	}
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			return ds->window_can_draw(window_id);
		}
	}
	return visible;
}

void Window::set_ime_active(bool p_active) {
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			ds->window_set_ime_active(p_active, window_id);
		}
	}
}

void Window::set_ime_position(const Vector2i &p_pos) {
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			ds->window_set_ime_position(p_pos, window_id);
		}
	}
}

void Window::set_mouse_passthrough_polygon(const Vector<Vector2> &p_region) {
	mouse_passthrough_polygon = p_region;
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			ds->window_set_mouse_passthrough(mouse_passthrough_polygon, window_id);
		}
	}
}

bool Window::is_popup() const {
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			Window *self = const_cast<Window *>(this);
			self->flags[FLAG_POPUP] = ds->window_get_flag(DisplayServer::WINDOW_FLAG_POPUP, window_id);
			if (!flags[FLAG_POPUP]) {
				self->flags[FLAG_NO_FOCUS] = ds->window_get_flag(DisplayServer::WINDOW_FLAG_NO_FOCUS, window_id);
			}
		}
	}
	return flags[FLAG_POPUP] || flags[FLAG_NO_FOCUS];
}

Window *Window::get_parent_visible_window() const {
	Viewport *v = viewport_above(this);
	while (v) {
		Window *w = Object::cast_to<Window>(v);
		if (w && w->visible) {
			return w;
		}
		if (!v->get_parent()) {
			return w;
		}
		v = viewport_above(v);
	}
	return nullptr;
}

Window *Window::get_from_id(DisplayServer::WindowID p_window_id) {
	if (p_window_id == DisplayServer::INVALID_WINDOW_ID) {
		return nullptr;
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	if (!ds) {
		return nullptr;
	}
	return Object::cast_to<Window>(ObjectDB::get_instance(ds->window_get_attached_instance_id(p_window_id)));
}

/*************************************************************************/
/* Visibility                                                            */
/*************************************************************************/

void Window::show() {
	set_visible(true);
}

void Window::hide() {
	set_visible(false);
}

void Window::_show_embedded(Viewport *p_embedder) {
	embedder = p_embedder;
	if (initial_position != WINDOW_INITIAL_POSITION_ABSOLUTE) {
		position = Vector2i((p_embedder->get_visible_rect().size - Vector2(size)) * 0.5f);
	}
	p_embedder->_sub_window_register(this);
	window_set_update_mode(this, RenderingServer::VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE);
}

void Window::set_visible(bool p_visible) {
	if (visible == p_visible) {
		return;
	}
	if (!is_inside_tree()) {
		visible = p_visible;
		return;
	}
	ERR_FAIL_NULL_MSG(get_parent(), "Can't change visibility of main window.");

	visible = p_visible;
	child_controls_update_pending = false;

	Viewport *embedder_vp = _get_embedder();
	const bool native_path = embedder_vp == nullptr;
	if (embedder_vp) {
		if (visible) {
			_show_embedded(embedder_vp);
		} else {
			if (embedder) {
				embedder->_sub_window_remove(this);
			}
			embedder = nullptr;
			window_set_update_mode(this, RenderingServer::VIEWPORT_UPDATE_DISABLED);
		}
		_update_window_size();
	} else {
		if (visible && window_id == DisplayServer::INVALID_WINDOW_ID) {
			_make_window();
		} else if (!visible && window_id != DisplayServer::INVALID_WINDOW_ID) {
			_clear_window();
		}
	}

	SceneTree *tree = get_tree();
	if (tree && tree->is_accessibility_supported()) {
		DisplayServer *ds = DisplayServer::get_singleton();
		LocalVector<Node *> nodes;
		_accessibility_subtree_nodes(nodes);
		if (visible) {
			tree->_accessibility_force_update();
			for (Node *n : nodes) {
				n->queue_accessibility_update();
			}
			if (native_path && ds) {
				ds->accessibility_window_activation_completed(get_window_id());
			}
		} else {
			for (Node *n : nodes) {
				n->notification(NOTIFICATION_ACCESSIBILITY_INVALIDATE);
			}
			if (native_path && ds) {
				ds->accessibility_window_deactivation_completed(get_window_id());
			}
		}
	}

	if (!visible) {
		focused = false;
		if (focused_window == this) {
			focused_window = nullptr;
		}
	}

	if (get_parent()) {
		get_parent()->queue_accessibility_update();
	}
	if (embedder) {
		embedder->queue_accessibility_update();
	}

	notification(NOTIFICATION_VISIBILITY_CHANGED);
	static const StringName visibility_changed("visibility_changed", true);
	emit_signal(visibility_changed);

	if (RenderingServer *rs = window_rs(this)) {
		rs->viewport_set_active(get_viewport_rid(), visible);
	}

	if (transient_parent) {
		_set_transient_exclusive_child(true);
	}
}

/*************************************************************************/
/* Callbacks from the display server or the embedder                     */
/*************************************************************************/

void Window::_propagate_window_notification(Node *p_node, int p_notification) {
	// Pre-order over the subtree, child windows and what is below them left
	// out. The list is taken first and walked by id, so handlers may free or
	// move nodes, and deep trees do not grow the call stack.
	LocalVector<ObjectID> order;
	LocalVector<Node *> stack;
	stack.push_back(p_node);
	while (!stack.is_empty()) {
		Node *n = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		order.push_back(n->get_instance_id());
		const int count = n->get_child_count(true);
		for (int i = count - 1; i >= 0; i--) {
			Node *child = n->get_child(i, true);
			if (!Object::cast_to<Window>(child)) {
				stack.push_back(child);
			}
		}
	}
	for (const ObjectID &id : order) {
		if (Object *obj = ObjectDB::get_instance(id)) {
			obj->notification(p_notification);
		}
	}
}

void Window::_rect_changed_callback(const Rect2i &p_callback) {
	if (position == p_callback.position && size == p_callback.size) {
		return;
	}
	if (position != p_callback.position) {
		position = p_callback.position;
		_propagate_window_notification(this, NOTIFICATION_WM_POSITION_CHANGED);
	}
	if (size != p_callback.size) {
		size = p_callback.size;
		_update_viewport_size();
	}
	DisplayServer *ds = DisplayServer::get_singleton();
	if (window_id != DisplayServer::INVALID_WINDOW_ID && ds && !ds->has_feature(DisplayServer::FEATURE_SELF_FITTING_WINDOWS)) {
		const Rect2 outer(Vector2(ds->window_get_position_with_decorations(window_id)), Vector2(ds->window_get_size_with_decorations(window_id)));
		const Rect2 inner(Vector2(ds->window_get_position(window_id)), Vector2(ds->window_get_size(window_id)));
		ds->accessibility_set_window_rect(window_id, outer, inner);
	}
	queue_accessibility_update();
}

void Window::_event_callback(DisplayServer::WindowEvent p_event) {
	switch (p_event) {
		case DisplayServer::WINDOW_EVENT_MOUSE_ENTER: {
			if (!is_inside_tree()) {
				return;
			}
			ObjectID &under_mouse = get_tree()->get_root()->gui.window_under_mouse;
			Window *current = Object::cast_to<Window>(ObjectDB::get_instance(under_mouse));
			if (mouse_in_window && current == this) {
				return;
			}
			if (current && current->is_inside_tree()) {
				if (Input *input = Input::get_singleton()) {
					input->flush_buffered_events();
				}
				current->mouse_in_window = false;
				current->_mouse_leave_viewport();
				under_mouse = ObjectID();
				current->_propagate_window_notification(current, NOTIFICATION_WM_MOUSE_EXIT);
			}
			_propagate_window_notification(this, NOTIFICATION_WM_MOUSE_ENTER);
			// The handlers may have left the tree.
			if (is_inside_tree()) {
				get_tree()->get_root()->gui.window_under_mouse = get_instance_id();
			}
			mouse_in_window = true;
			if (has_ds_feature(DisplayServer::FEATURE_CURSOR_SHAPE)) {
				DisplayServer::get_singleton()->cursor_set_shape(DisplayServer::CURSOR_ARROW);
			}
		} break;
		case DisplayServer::WINDOW_EVENT_MOUSE_EXIT: {
			if (!is_inside_tree()) {
				return;
			}
			if (Input *input = Input::get_singleton()) {
				input->flush_buffered_events();
			}
			ObjectID &under_mouse = get_tree()->get_root()->gui.window_under_mouse;
			Window *current = Object::cast_to<Window>(ObjectDB::get_instance(under_mouse));
			if (current) {
				mouse_in_window = false;
				current->_mouse_leave_viewport();
				under_mouse = ObjectID();
				_propagate_window_notification(this, NOTIFICATION_WM_MOUSE_EXIT);
			}
		} break;
		case DisplayServer::WINDOW_EVENT_FOCUS_IN: {
			focused = true;
			focused_window = this;
			_propagate_window_notification(this, NOTIFICATION_WM_WINDOW_FOCUS_IN);
			static const StringName focus_entered("focus_entered", true);
			emit_signal(focus_entered);
			// Outside the tree the lookup reports the missing tree; the focus
			// state and the signal above are already done.
			SceneTree *tree = get_tree();
			if (!tree) {
				return;
			}
			if (tree->is_accessibility_enabled() && exclusive_child) {
				Window *last = exclusive_child;
				while (last->exclusive_child) {
					last = last->exclusive_child;
				}
				last->grab_focus();
			}
		} break;
		case DisplayServer::WINDOW_EVENT_FOCUS_OUT: {
			focused = false;
			if (focused_window == this) {
				focused_window = nullptr;
			}
			_propagate_window_notification(this, NOTIFICATION_WM_WINDOW_FOCUS_OUT);
			static const StringName focus_exited("focus_exited", true);
			emit_signal(focus_exited);
		} break;
		case DisplayServer::WINDOW_EVENT_CLOSE_REQUEST: {
			if (exclusive_child) {
				return;
			}
			_propagate_window_notification(this, NOTIFICATION_WM_CLOSE_REQUEST);
			static const StringName close_requested("close_requested", true);
			emit_signal(close_requested);
		} break;
		case DisplayServer::WINDOW_EVENT_GO_BACK_REQUEST: {
			_propagate_window_notification(this, NOTIFICATION_WM_GO_BACK_REQUEST);
			static const StringName go_back_requested("go_back_requested", true);
			emit_signal(go_back_requested);
		} break;
		case DisplayServer::WINDOW_EVENT_DPI_CHANGE: {
			_update_viewport_size();
			_propagate_window_notification(this, NOTIFICATION_WM_DPI_CHANGE);
			static const StringName dpi_changed("dpi_changed", true);
			emit_signal(dpi_changed);
		} break;
		case DisplayServer::WINDOW_EVENT_TITLEBAR_CHANGE: {
			static const StringName titlebar_changed("titlebar_changed", true);
			emit_signal(titlebar_changed);
		} break;
		case DisplayServer::WINDOW_EVENT_FORCE_CLOSE: {
			hide();
		} break;
		default:
			break;
	}
}

void Window::_window_input(const Ref<InputEvent> &p_ev) {
	ERR_FAIL_COND(p_ev.is_null());
	if (exclusive_child) {
		if (nonclient_area.size.x > 0 && nonclient_area.size.y > 0 && is_inside_tree()) {
			if (const InputEventMouse *mm = Object::cast_to<InputEventMouse>(p_ev.ptr())) {
				if (nonclient_area.has_point(Vector2i(mm->get_position()))) {
					static const StringName nonclient_window_input("nonclient_window_input", true);
					emit_signal(nonclient_window_input, Variant(p_ev.ptr()));
				}
			}
		}
		if (!is_embedding_subwindows()) {
			return;
		}
	}

	_preview_window_input(p_ev);

	if (p_ev->get_device() != InputEvent::DEVICE_ID_GENERATED && is_inside_tree()) {
		static const StringName window_input("window_input", true);
		emit_signal(window_input, Variant(p_ev.ptr()));
	}

	if (is_inside_tree()) {
		push_input(p_ev, false);
	}
}

void Window::_window_input_text(const String &p_text) {
	push_text_input(p_text);
}

void Window::_window_drop_files(const Vector<String> &p_files) {
	static const StringName files_dropped("files_dropped", true);
	emit_signal(files_dropped, PackedStringArray(p_files));
}

/*************************************************************************/
/* Accessibility                                                         */
/*************************************************************************/

void Window::_accessibility_subtree_nodes(LocalVector<Node *> &r_nodes) {
	LocalVector<Node *> stack;
	stack.push_back(this);
	while (!stack.is_empty()) {
		Node *n = stack[stack.size() - 1];
		stack.resize(stack.size() - 1);
		r_nodes.push_back(n);
		if (n != this && Object::cast_to<Window>(n)) {
			continue;
		}
		for (int i = n->get_child_count(true) - 1; i >= 0; i--) {
			stack.push_back(n->get_child(i, true));
		}
	}
}

void Window::_accessibility_activate() {
	LocalVector<Node *> nodes;
	_accessibility_subtree_nodes(nodes);
	for (Node *n : nodes) {
		n->queue_accessibility_update();
	}
	if (!is_embedded()) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			ds->accessibility_window_activation_completed(get_window_id());
		}
	}
}

void Window::_accessibility_deactivate() {
	LocalVector<Node *> nodes;
	_accessibility_subtree_nodes(nodes);
	for (Node *n : nodes) {
		n->notification(NOTIFICATION_ACCESSIBILITY_INVALIDATE);
	}
	if (!is_embedded()) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			ds->accessibility_window_deactivation_completed(get_window_id());
		}
	}
}

void Window::_accessibility_update() {
	const RID ae = get_accessibility_element();
	ERR_FAIL_COND(ae.is_null());
	DisplayServer *ds = DisplayServer::get_singleton();
	if (!ds) {
		return;
	}

	ds->accessibility_update_set_role(ae, DisplayServer::ROLE_WINDOW);
	ds->accessibility_update_set_name(ae, accessibility_name.is_empty() ? displayed_title : accessibility_name);
	ds->accessibility_update_set_description(ae, accessibility_description);
	ds->accessibility_update_set_flag(ae, DisplayServer::FLAG_MODAL, exclusive);
	ds->accessibility_update_add_action(ae, DisplayServer::ACTION_FOCUS, callable_mp(this, &Window::_accessibility_action_grab_focus));
	ds->accessibility_update_set_flag(ae, DisplayServer::FLAG_HIDDEN, !visible);

	if (is_embedded() || is_popup()) {
		// A child area of the window or control it belongs to.
		Transform2D parent_xform;
		if (const Control *parent_ctrl = Object::cast_to<Control>(get_parent())) {
			parent_xform = parent_ctrl->get_global_transform();
		}
		Vector2 offset = Vector2(position);
		if (window_id != DisplayServer::INVALID_WINDOW_ID) {
			Window *above = nullptr;
			for (Viewport *v = viewport_above(this); v; v = viewport_above(v)) {
				Window *w = Object::cast_to<Window>(v);
				if (w && !w->is_popup() && (w->is_visible() || !w->get_parent())) {
					above = w;
					break;
				}
			}
			offset = above ? Vector2(position - above->get_position()) : Vector2();
		}
		ds->accessibility_update_set_transform(ae, parent_xform.affine_inverse() * Transform2D().translated_local(offset));
		ds->accessibility_update_set_bounds(ae, Rect2(Vector2(), Vector2(size)));

		if (accessibility_title_element.is_null()) {
			accessibility_title_element = ds->accessibility_create_sub_element(ae, DisplayServer::ROLE_TITLE_BAR);
		}
		const int title_height = get_theme_constant("title_height");
		ds->accessibility_update_set_name(accessibility_title_element, displayed_title);
		ds->accessibility_update_set_bounds(accessibility_title_element, Rect2(0, -title_height, size.x, title_height));
	} else {
		ds->accessibility_update_set_transform(ae, get_final_transform());
		const Vector2 size_2d_override = _get_size_2d_override();
		ds->accessibility_update_set_bounds(ae, Rect2(Vector2(), size_2d_override != Vector2() ? size_2d_override : Vector2(_get_size())));

		if (live_announcement_element.is_null()) {
			live_announcement_element = ds->accessibility_create_sub_element(ae, DisplayServer::ROLE_STATIC_TEXT);
		}
		if (!live_announcement.is_empty()) {
			ds->accessibility_update_set_name(live_announcement_element, live_announcement);
			ds->accessibility_update_set_live(live_announcement_element, DisplayServer::LIVE_ASSERTIVE);
		} else {
			ds->accessibility_update_set_live(live_announcement_element, DisplayServer::LIVE_OFF);
		}
	}
}

RID Window::get_accessibility_element() const {
	if (!visible) {
		return RID();
	}
	if (is_embedded() || is_popup()) {
		return Node::get_accessibility_element();
	}
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			return ds->accessibility_get_window_root(window_id);
		}
	}
	return RID();
}

RID Window::get_focused_accessibility_element() const {
	if (window_id == DisplayServer::MAIN_WINDOW_ID && !get_parent() && get_child_count(true) > 0) {
		return get_child(0, true)->get_focused_accessibility_element();
	}
	return Node::get_focused_accessibility_element();
}

/*************************************************************************/
/* Answers to the viewport's virtual operations                          */
/*************************************************************************/

void Window::_update_mouse_over(Vector2 p_pos) {
	if (!mouse_in_window && is_embedded()) {
		mouse_in_window = true;
		_propagate_window_notification(this, NOTIFICATION_WM_MOUSE_ENTER);
	}
	const bool inside = get_visible_rect().has_point(p_pos);
	const bool in_area = gui.mouse_in_area;
	if (inside && !in_area) {
		notification(NOTIFICATION_VP_MOUSE_ENTER);
		Viewport::_update_mouse_over(p_pos);
	} else if (inside) {
		Viewport::_update_mouse_over(p_pos);
	} else if (in_area) {
		Viewport::_mouse_leave_viewport();
	}
}

void Window::_mouse_leave_viewport() {
	Viewport::_mouse_leave_viewport();
	if (is_embedded()) {
		mouse_in_window = false;
		_propagate_window_notification(this, NOTIFICATION_WM_MOUSE_EXIT);
	}
}

bool Window::_can_consume_input_events() const {
	return exclusive_child == nullptr;
}

Transform2D Window::get_final_transform() const {
	return content_scale_transform * get_stretch_transform() * get_global_canvas_transform();
}

void Window::update_mouse_cursor_state() {
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	const Vector2 pos = get_mouse_position();
	mm->set_position(pos);
	mm->set_global_position(get_global_canvas_transform().affine_inverse().xform(pos));
	mm->set_device(InputEvent::DEVICE_ID_GENERATED);
	push_input(mm, true);
}

int32_t Window::get_window_id() const {
	if (force_native && has_ds_feature(DisplayServer::FEATURE_SUBWINDOWS)) {
		return window_id;
	}
	if (is_embedded()) {
		return viewport_above(this)->get_window_id();
	}
	return window_id;
}

Transform2D Window::get_screen_transform_internal(bool p_absolute_position) const {
	Transform2D embedder_transform;
	if (Viewport *v = _get_embedder()) {
		embedder_transform = v->get_screen_transform_internal(p_absolute_position) * Transform2D().translated_local(Vector2(position));
	} else if (p_absolute_position) {
		embedder_transform = Transform2D().translated_local(Vector2(position));
	}
	return embedder_transform * get_final_transform();
}

Transform2D Window::get_popup_base_transform_native() const {
	if (!has_ds_feature(DisplayServer::FEATURE_SUBWINDOWS)) {
		return Transform2D();
	}
	const Transform2D popup_base = Transform2D().translated_local(Vector2(position)) * get_final_transform();
	if (Viewport *v = _get_embedder()) {
		return v->get_popup_base_transform_native() * popup_base;
	}
	return popup_base;
}

Transform2D Window::get_popup_base_transform() const {
	if (is_embedding_subwindows()) {
		return Transform2D();
	}
	const Transform2D popup_base = Transform2D().translated_local(Vector2(position)) * get_final_transform();
	if (Viewport *v = _get_embedder()) {
		return v->get_popup_base_transform() * popup_base;
	}
	return popup_base;
}

Viewport *Window::get_section_root_viewport() const {
	if (Viewport *v = _get_embedder()) {
		return v->get_section_root_viewport();
	}
	if (is_inside_tree()) {
		return get_tree()->get_root();
	}
	return const_cast<Window *>(this);
}

bool Window::is_attached_in_viewport() const {
	return is_embedded();
}

/*************************************************************************/
/* Notifications                                                         */
/*************************************************************************/

void Window::add_child_notify(Node *p_child) {
	Viewport::add_child_notify(p_child);
	if (is_inside_tree() && wrap_controls) {
		child_controls_changed();
	}
}

void Window::remove_child_notify(Node *p_child) {
	Viewport::remove_child_notify(p_child);
	if (is_inside_tree() && wrap_controls) {
		child_controls_changed();
	}
}

void Window::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_POSTINITIALIZE: {
			postinitialized = true;
			_invalidate_theme_cache();
			_update_theme_item_cache();
		} break;

		case NOTIFICATION_PARENTED: {
			theme_owner->adopt_parent_owner(this);
		} break;

		case NOTIFICATION_UNPARENTED: {
			theme_owner->release_parent_owner(this);
		} break;

		case NOTIFICATION_ENTER_TREE: {
			SceneTree *tree = get_tree();
			if (get_parent() && tree->get_root()->is_embedding_subwindows()) {
				set_embedding_subwindows(force_native);
			}

			if (Viewport *v = _get_embedder()) {
				if (visible) {
					_show_embedded(v);
					_update_window_size();
				} else {
					embedder = nullptr;
				}
			} else {
				embedder = nullptr;
				if (!get_parent()) {
					// The main window takes over the display server's main window.
					visible = true;
					window_id = DisplayServer::MAIN_WINDOW_ID;
					focused_window = this;
					if (DisplayServer *ds = DisplayServer::get_singleton()) {
						ds->window_attach_instance_id(get_instance_id(), window_id);
						ds->accessibility_set_window_callbacks(window_id, callable_mp(this, &Window::_accessibility_activate), callable_mp(this, &Window::_accessibility_deactivate));
						_update_from_window();
						position = ds->window_get_position(window_id);
						size = ds->window_get_size(window_id);
						focused = ds->window_is_focused(window_id);
					}
					_update_window_size();
					_update_viewport_size();
					if (DisplayServer *ds = DisplayServer::get_singleton()) {
						_update_window_callbacks();
						if (!mouse_in_window && Rect2i(position, size).has_point(ds->mouse_get_position())) {
							_event_callback(DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
						}
					}
					window_set_update_mode(this, RenderingServer::VIEWPORT_UPDATE_WHEN_VISIBLE);
					if (DisplayServer *ds = DisplayServer::get_singleton()) {
						if (ds->window_get_flag(DisplayServer::WINDOW_FLAG_TRANSPARENT, window_id)) {
							set_transparent_background(true);
						}
					}
				} else if (visible) {
					_make_window();
				}
			}

			if (transient && !transient_to_focused) {
				_make_transient();
			}

			if (visible) {
				if (window_id != DisplayServer::MAIN_WINDOW_ID && tree->is_accessibility_supported()) {
					tree->_accessibility_force_update();
					LocalVector<Node *> nodes;
					_accessibility_subtree_nodes(nodes);
					for (Node *n : nodes) {
						n->queue_accessibility_update();
					}
					if (!embedder) {
						if (DisplayServer *ds = DisplayServer::get_singleton()) {
							ds->accessibility_window_activation_completed(get_window_id());
						}
					}
				}
				notification(NOTIFICATION_VISIBILITY_CHANGED);
				static const StringName visibility_changed("visibility_changed", true);
				emit_signal(visibility_changed);
				if (RenderingServer *rs = window_rs(this)) {
					rs->viewport_set_active(get_viewport_rid(), true);
				}
				if (get_parent()) {
					get_parent()->queue_accessibility_update();
				}
				if (embedder) {
					embedder->queue_accessibility_update();
				}
			}

			ThemeDB *db = ThemeDB::get_singleton();
			theme_owner->set_theme_context(db ? db->get_nearest_theme_context(this) : nullptr, true);
		} break;

		case NOTIFICATION_READY: {
			if (wrap_controls && child_controls_update_pending) {
				_update_window_size();
				child_controls_update_pending = false;
			}
		} break;

		case NOTIFICATION_VISIBILITY_CHANGED: {
			if (unparent_when_invisible && !visible && get_parent()) {
				get_parent()->remove_child(this);
			}
		} break;

		case NOTIFICATION_THEME_CHANGED: {
			static const StringName theme_changed("theme_changed", true);
			emit_signal(theme_changed);
			_invalidate_theme_cache();
			_update_theme_item_cache();
		} break;

		case NOTIFICATION_VP_MOUSE_ENTER: {
			static const StringName mouse_entered("mouse_entered", true);
			emit_signal(mouse_entered);
		} break;

		case NOTIFICATION_VP_MOUSE_EXIT: {
			static const StringName mouse_exited("mouse_exited", true);
			emit_signal(mouse_exited);
		} break;

		case NOTIFICATION_TRANSLATION_CHANGED: {
			_invalidate_theme_cache();
			_update_theme_item_cache();
			_update_displayed_title();
		} break;

		case NOTIFICATION_ACCESSIBILITY_INVALIDATE: {
			DisplayServer *ds = DisplayServer::get_singleton();
			if (ds && accessibility_title_element.is_valid()) {
				ds->accessibility_free_element(accessibility_title_element);
			}
			if (ds && live_announcement_element.is_valid()) {
				ds->accessibility_free_element(live_announcement_element);
			}
			accessibility_title_element = RID();
			live_announcement_element = RID();
		} break;

		case NOTIFICATION_EXIT_TREE: {
			theme_owner->set_theme_context(nullptr, false);

			SceneTree *tree = get_tree();
			if (visible && window_id != DisplayServer::MAIN_WINDOW_ID && tree->is_accessibility_supported()) {
				LocalVector<Node *> nodes;
				_accessibility_subtree_nodes(nodes);
				for (Node *n : nodes) {
					n->notification(NOTIFICATION_ACCESSIBILITY_INVALIDATE);
				}
				if (!embedder) {
					if (DisplayServer *ds = DisplayServer::get_singleton()) {
						ds->accessibility_window_deactivation_completed(get_window_id());
					}
				}
				if (get_parent()) {
					get_parent()->queue_accessibility_update();
				}
				if (embedder) {
					embedder->queue_accessibility_update();
				}
			}
			accessibility_title_element = RID();
			live_announcement_element = RID();

			if (transient) {
				_detach_from_transient_parent();
			}
			// Children transient to this window may live elsewhere in the
			// tree (transient to the focused window): they let go of it here.
			_clear_transient_children();

			if (is_embedded() || window_id == DisplayServer::INVALID_WINDOW_ID) {
				if (embedder) {
					embedder->_sub_window_remove(this);
					embedder = nullptr;
					window_set_update_mode(this, RenderingServer::VIEWPORT_UPDATE_DISABLED);
				}
				_update_viewport_size();
			} else if (window_id != DisplayServer::MAIN_WINDOW_ID) {
				_clear_window();
			} else {
				window_set_update_mode(this, RenderingServer::VIEWPORT_UPDATE_DISABLED);
			}

			ObjectID &under_mouse = tree->get_root()->gui.window_under_mouse;
			if (under_mouse == get_instance_id()) {
				under_mouse = ObjectID();
			}

			if (RenderingServer *rs = window_rs(this)) {
				rs->viewport_set_active(get_viewport_rid(), false);
			}
		} break;

		case NOTIFICATION_ACCESSIBILITY_UPDATE: {
			_accessibility_update();
		} break;

		default:
			break;
	}
}

/*************************************************************************/
/* Object-model hooks                                                    */
/*************************************************************************/

void Window::_validate_property(PropertyInfo &p_property) const {
	if (p_property.name == "position" && initial_position != WINDOW_INITIAL_POSITION_ABSOLUTE) {
		p_property.usage = PROPERTY_USAGE_NONE;
	} else if (p_property.name == "current_screen" && initial_position != WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN) {
		p_property.usage = PROPERTY_USAGE_NONE;
	}
}

/*************************************************************************/
/* Construction                                                          */
/*************************************************************************/

Window::Window() {
	max_size = _viewport_size_limit();
	effective_max_size = max_size;
	theme_owner = memnew(ThemeOwner(this));
	window_set_update_mode(this, RenderingServer::VIEWPORT_UPDATE_DISABLED);
}

Window::~Window() {
	if (focused_window == this) {
		focused_window = nullptr;
	}
	if (transient_parent) {
		_detach_from_transient_parent();
	}
	_clear_transient_children();
	_disconnect_theme_overrides();
	memdelete(theme_owner);
}
