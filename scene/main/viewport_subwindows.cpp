// Embedded sub-windows: their stack, drawing, focus and input.
//
// Window callbacks (focus events, input, rectangle changes, close requests)
// run synchronously here and may restack, hide or free windows. Every
// operation therefore keeps windows by instance id across such a call and
// looks the stack index up again afterwards.

#include "scene/main/viewport.h"

#include "core/input/input_event.h"
#include "scene/main/viewport_texture.h"
#include "scene/main/window.h"
#include "scene/resources/font.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"
#include "servers/display/display_server.h"
#include "servers/rendering/rendering_server.h"

static Window *_window_from_id(ObjectID p_id) {
	return Object::cast_to<Window>(ObjectDB::get_instance(p_id));
}

void Viewport::_sub_window_register(Window *p_window) {
	ERR_FAIL_COND(!is_inside_tree());
	for (int i = 0; i < gui.sub_windows.size(); i++) {
		ERR_FAIL_COND(gui.sub_windows[i].window == p_window);
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);

	if (gui.sub_windows.is_empty()) {
		embedded_canvas = rs->canvas_create();
		rs->viewport_attach_canvas(viewport_rid, embedded_canvas);
		rs->viewport_set_canvas_stacking(viewport_rid, embedded_canvas, 1024, 0);
	}
	SubWindowEntry entry;
	entry.window = p_window;
	entry.window_item = rs->canvas_item_create();
	rs->canvas_item_set_parent(entry.window_item, embedded_canvas);
	gui.sub_windows.push_back(entry);

	const ObjectID window_id = p_window->get_instance_id();
	if (gui.window_drag_mode != DRAG_NONE) {
		// The dragged window stays on top.
		const int index = _sub_window_find(gui.currently_dragged_subwindow);
		if (index != -1) {
			const SubWindowEntry dragged = gui.sub_windows[index];
			gui.sub_windows.remove_at(index);
			gui.sub_windows.push_back(dragged);
		}
		_sub_window_update_order();
	} else if (p_window->get_flag(Window::FLAG_NO_FOCUS)) {
		_sub_window_update_order();
	} else {
		_sub_window_grab_focus(p_window);
	}

	// The focus events may have freed or hidden the window.
	Window *window = _window_from_id(window_id);
	if (window) {
		rs->viewport_set_parent_viewport(window->get_viewport_rid(), viewport_rid);
	}
}

void Viewport::_sub_window_remove(Window *p_window) {
	const int index = _sub_window_find(p_window);
	ERR_FAIL_COND(index == -1);
	RenderingServer *rs = RenderingServer::get_singleton();

	if (gui.hovered_subwindow == p_window) {
		gui.hovered_subwindow = nullptr;
		p_window->_mouse_leave_viewport();
	}

	// The entry goes even without a rendering server (after reporting it):
	// a stale entry would keep a pointer to a window that no longer counts
	// this viewport as its embedder.
	const int current = _sub_window_find(p_window);
	if (current != -1) {
		const RID item = gui.sub_windows[current].window_item;
		gui.sub_windows.remove_at(current);
		if (rs) {
			rs->free_rid(item);
			if (gui.sub_windows.is_empty() && embedded_canvas.is_valid()) {
				rs->free_rid(embedded_canvas);
			}
		}
		if (gui.sub_windows.is_empty()) {
			embedded_canvas = RID();
		}
	}
	if (!rs) {
		ERR_PRINT("Parameter \"RenderingServer::get_singleton()\" is null.");
	}

	if (gui.currently_dragged_subwindow == p_window) {
		gui.window_drag_mode = DRAG_NONE;
		gui.currently_dragged_subwindow = nullptr;
	}

	const ObjectID window_id = p_window->get_instance_id();
	if (gui.focused_embedded_window == p_window) {
		Window *parent_visible = p_window->get_parent_visible_window();
		const ObjectID parent_id = parent_visible ? parent_visible->get_instance_id() : ObjectID();
		gui.focused_embedded_window = nullptr;
		p_window->_event_callback(DisplayServer::WINDOW_EVENT_FOCUS_OUT);
		parent_visible = _window_from_id(parent_id);
		if (!parent_visible) {
			parent_visible = Object::cast_to<Window>(this);
		}
		if (parent_visible) {
			gui.focused_embedded_window = _sub_window_find(parent_visible) != -1 ? parent_visible : nullptr;
			parent_visible->_event_callback(DisplayServer::WINDOW_EVENT_FOCUS_IN);
		}
	}

	Window *window = _window_from_id(window_id);
	if (window && rs) {
		rs->viewport_set_parent_viewport(window->get_viewport_rid(), window->parent ? window->parent->get_viewport_rid() : RID());
	}
}

void Viewport::_sub_window_grab_focus(Window *p_window) {
	if (p_window == nullptr) {
		if (gui.focused_embedded_window) {
			Window *previous = gui.focused_embedded_window;
			gui.focused_embedded_window = nullptr;
			gui.window_drag_mode = DRAG_NONE;
			previous->_event_callback(DisplayServer::WINDOW_EVENT_FOCUS_OUT);
		}
		if (Window *this_window = Object::cast_to<Window>(this)) {
			this_window->_event_callback(DisplayServer::WINDOW_EVENT_FOCUS_IN);
		}
		return;
	}

	int index = _sub_window_find(p_window);
	ERR_FAIL_COND(index == -1);
	const ObjectID window_id = p_window->get_instance_id();

	if (p_window->get_flag(Window::FLAG_NO_FOCUS)) {
		if (gui.focused_embedded_window) {
			Window *previous = gui.focused_embedded_window;
			gui.focused_embedded_window = nullptr;
			gui.window_drag_mode = DRAG_NONE;
			previous->_event_callback(DisplayServer::WINDOW_EVENT_FOCUS_OUT);
		}
		Window *window = _window_from_id(window_id);
		if (!window) {
			return; // Freed by the focus callbacks.
		}
		index = _sub_window_find(window);
		ERR_FAIL_COND(index == -1);
		const SubWindowEntry entry = gui.sub_windows[index];
		gui.sub_windows.remove_at(index);
		gui.sub_windows.push_back(entry);
		_sub_window_update_order();
		return;
	}

	if (gui.focused_embedded_window == p_window) {
		return;
	}

	ObjectID previous_id;
	if (gui.focused_embedded_window) {
		Window *previous = gui.focused_embedded_window;
		previous_id = previous->get_instance_id();
		gui.focused_embedded_window = nullptr;
		gui.window_drag_mode = DRAG_NONE;
		previous->_event_callback(DisplayServer::WINDOW_EVENT_FOCUS_OUT);
	} else if (Window *this_window = Object::cast_to<Window>(this)) {
		this_window->_event_callback(DisplayServer::WINDOW_EVENT_FOCUS_OUT);
	}

	// A window freed by these callbacks is gone without a report; one that
	// still exists but left the stack is reported.
	Window *window = _window_from_id(window_id);
	if (!window) {
		return;
	}
	index = _sub_window_find(window);
	ERR_FAIL_COND(index == -1);
	gui.focused_embedded_window = window;
	window->_event_callback(DisplayServer::WINDOW_EVENT_FOCUS_IN);

	window = _window_from_id(window_id);
	if (!window) {
		return;
	}
	index = _sub_window_find(window);
	ERR_FAIL_COND(index == -1);
	const SubWindowEntry entry = gui.sub_windows[index];
	gui.sub_windows.remove_at(index);
	gui.sub_windows.push_back(entry);
	_sub_window_update_order();

	if (Window *previous = _window_from_id(previous_id)) {
		_sub_window_update(previous);
	}
	if (Window *focused = _window_from_id(window_id)) {
		_sub_window_update(focused);
	}
}

// An entry that stays above the others: always-on-top windows and the
// exclusive children of always-on-top windows.
static bool _sub_window_is_top_most(const Window *p_window) {
	if (p_window->get_flag(Window::FLAG_ALWAYS_ON_TOP)) {
		return true;
	}
	if (p_window->is_exclusive()) {
		const Window *parent = p_window->get_parent_visible_window();
		return parent && parent->get_flag(Window::FLAG_ALWAYS_ON_TOP);
	}
	return false;
}

void Viewport::_sub_window_update_order() {
	if (gui.sub_windows.size() < 2) {
		return;
	}

	// Top-most windows to the top, keeping their order.
	int insert_index = gui.sub_windows.size() - 1;
	for (int i = gui.sub_windows.size() - 1; i >= 0; i--) {
		if (!_sub_window_is_top_most(gui.sub_windows[i].window)) {
			continue;
		}
		if (i != insert_index) {
			const SubWindowEntry entry = gui.sub_windows[i];
			gui.sub_windows.remove_at(i);
			gui.sub_windows.insert(insert_index, entry);
		}
		insert_index--;
	}

	// Exclusive children directly above their parents.
	for (int i = 0; i < gui.sub_windows.size(); i++) {
		const Window *child = gui.sub_windows[i].window->get_exclusive_child();
		if (!child || !child->is_visible()) {
			continue;
		}
		const int child_index = _sub_window_find(const_cast<Window *>(child));
		if (child_index != -1 && child_index < i) {
			const SubWindowEntry entry = gui.sub_windows[child_index];
			gui.sub_windows.remove_at(child_index);
			gui.sub_windows.insert(i, entry);
		}
	}

	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	for (int i = 0; i < gui.sub_windows.size(); i++) {
		rs->canvas_item_set_draw_index(gui.sub_windows[i].window_item, i);
	}
}

void Viewport::_sub_window_update(Window *p_window) {
	const int index = _sub_window_find(p_window);
	if (index == -1) {
		return;
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(rs);
	const SubWindowEntry &entry = gui.sub_windows[index];
	const RID item = entry.window_item;
	const Window::ThemeCache &theme = p_window->get_theme_cache();

	rs->canvas_item_clear(item);
	const Rect2i r(p_window->get_position(), p_window->get_size());

	if (!p_window->get_flag(Window::FLAG_BORDERLESS)) {
		const bool focused = gui.focused_embedded_window == p_window;
		const Ref<StyleBox> &border = focused ? theme.embedded_border : theme.embedded_unfocused_border;
		if (border.is_valid()) {
			border->draw(item, Rect2(r));
		}

		// Style boxes have no minimum size yet, and fonts no measuring: the
		// title line takes the whole available width and the font size as
		// its height. The viewport's oversampling goes to the font calls.
		const int available = r.size.x - theme.close_h_offset;
		if (available > 0 && theme.title_font.is_valid()) {
			const Size2 line(available, theme.title_font_size);
			const int x = int((r.size.x - line.x) * 0.5f);
			const int y = int((-theme.title_height - line.y) * 0.5f);
			const Vector2 pos = Vector2(r.position) + Vector2(x, y);
			const TextServer::Direction direction = p_window->is_layout_rtl() ? TextServer::DIRECTION_RTL : TextServer::DIRECTION_LTR;
			const String title = p_window->get_displayed_title();
			if (theme.title_outline_size >= 1 && theme.title_outline_modulate.a > 0) {
				theme.title_font->draw_string_outline(item, pos, title, HORIZONTAL_ALIGNMENT_LEFT, available, theme.title_font_size, theme.title_outline_size, theme.title_outline_modulate, Font::DEFAULT_JUSTIFICATION, direction, TextServer::ORIENTATION_HORIZONTAL, oversampling);
			}
			theme.title_font->draw_string(item, pos, title, HORIZONTAL_ALIGNMENT_LEFT, available, theme.title_font_size, theme.title_color, Font::DEFAULT_JUSTIFICATION, direction, TextServer::ORIENTATION_HORIZONTAL, oversampling);
		}

		const bool pressed = focused && gui.window_drag_mode == DRAG_CLOSE && gui.close_button_hovered;
		const Ref<Texture2D> &close = pressed ? theme.close_pressed : theme.close;
		if (close.is_valid()) {
			close->draw(item, Vector2(r.position) + Vector2(r.size.x - theme.close_h_offset, -theme.close_v_offset));
		}
	}

	const Transform2D xform = p_window->get_content_scale_transform() * p_window->get_stretch_transform();
	const Rect2 visible = p_window->get_visible_rect();
	const Vector2 corners[4] = {
		xform.xform(visible.position),
		xform.xform(Vector2(visible.position.x + visible.size.x, visible.position.y)),
		xform.xform(Vector2(visible.position.x, visible.position.y + visible.size.y)),
		xform.xform(visible.position + visible.size),
	};
	Rect2 content(corners[0], Size2());
	for (int i = 1; i < 4; i++) {
		content = content.expand(corners[i]);
	}
	content.position += Vector2(r.position);
	if (content != Rect2(r)) {
		rs->canvas_item_add_rect(item, Rect2(r), Color(0, 0, 0, 1));
	}
	const RID texture = p_window->own_texture.is_valid() ? p_window->own_texture->get_rid() : RID();
	rs->canvas_item_add_texture_rect(item, content, texture, false, Color(1, 1, 1, 1), false);
}

int Viewport::_sub_window_find(Window *p_window) const {
	for (int i = 0; i < gui.sub_windows.size(); i++) {
		if (gui.sub_windows[i].window == p_window) {
			return i;
		}
	}
	return -1;
}

void Viewport::subwindow_set_popup_safe_rect(Window *p_window, const Rect2i &p_rect) {
	const int index = _sub_window_find(p_window);
	ERR_FAIL_COND(index == -1);
	gui.sub_windows.write[index].popup_safe_rect = p_rect;
}

Rect2i Viewport::subwindow_get_popup_safe_rect(Window *p_window) const {
	const int index = _sub_window_find(p_window);
	if (index == -1) {
		return Rect2i();
	}
	return gui.sub_windows[index].popup_safe_rect;
}

bool Viewport::is_embedding_subwindows() const {
	return gui.embed_subwindows;
}

TypedArray<Window> Viewport::get_embedded_subwindows() const {
	TypedArray<Window> windows;
	for (const SubWindowEntry &entry : gui.sub_windows) {
		windows.append(entry.window);
	}
	return windows;
}

/*************************************************************************/
/* Input: the window manager                                             */
/*************************************************************************/

static bool _rect_has_point_int(const Rect2i &p_rect, const Vector2i &p_point) {
	return p_point.x >= p_rect.position.x && p_point.x < p_rect.position.x + p_rect.size.x &&
			p_point.y >= p_rect.position.y && p_point.y < p_rect.position.y + p_rect.size.y;
}

static DisplayServer::CursorShape _resize_cursor(Viewport::SubWindowResize p_edge) {
	static const DisplayServer::CursorShape shapes[Viewport::SUB_WINDOW_RESIZE_MAX] = {
		DisplayServer::CURSOR_ARROW,
		DisplayServer::CURSOR_FDIAGSIZE,
		DisplayServer::CURSOR_VSIZE,
		DisplayServer::CURSOR_BDIAGSIZE,
		DisplayServer::CURSOR_HSIZE,
		DisplayServer::CURSOR_HSIZE,
		DisplayServer::CURSOR_BDIAGSIZE,
		DisplayServer::CURSOR_VSIZE,
		DisplayServer::CURSOR_FDIAGSIZE,
	};
	return shapes[p_edge];
}

static void _set_cursor_shape(DisplayServer::CursorShape p_shape) {
	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds && ds->has_feature(DisplayServer::FEATURE_CURSOR_SHAPE)) {
		ds->cursor_set_shape(p_shape);
	}
}

Viewport::SubWindowResize Viewport::_sub_window_get_resize_margin(Window *p_subwindow, const Vector2 &p_point) {
	if (p_subwindow->get_flag(Window::FLAG_BORDERLESS) || p_subwindow->get_flag(Window::FLAG_RESIZE_DISABLED)) {
		return SUB_WINDOW_RESIZE_DISABLED;
	}
	const Window::ThemeCache &theme = p_subwindow->get_theme_cache();
	const Vector2i pos = p_subwindow->get_position();
	const Vector2i size = p_subwindow->get_size();
	const int title = theme.title_height;
	const Vector2i pi(int(p_point.x), int(p_point.y));
	if (_rect_has_point_int(Rect2i(pos.x, pos.y - title, size.x, size.y + title), pi)) {
		return SUB_WINDOW_RESIZE_DISABLED;
	}

	int dx = 0;
	if (p_point.x < pos.x) {
		dx = int(p_point.x - float(pos.x));
	} else if (p_point.x > pos.x + size.x) {
		dx = int(p_point.x - float(pos.x + size.x));
	}
	int dy = 0;
	if (p_point.y < pos.y - title) {
		dy = int(p_point.y - float(pos.y - title));
	} else if (p_point.y > pos.y + size.y) {
		dy = int(p_point.y - float(pos.y + size.y));
	}

	const int margin = theme.resize_margin;
	if (Math::abs(dx) > margin || Math::abs(dy) > margin) {
		return SUB_WINDOW_RESIZE_DISABLED;
	}
	if (dx < 0) {
		return dy < 0 ? SUB_WINDOW_RESIZE_TOP_LEFT : (dy > 0 ? SUB_WINDOW_RESIZE_BOTTOM_LEFT : SUB_WINDOW_RESIZE_LEFT);
	}
	if (dx > 0) {
		return dy < 0 ? SUB_WINDOW_RESIZE_TOP_RIGHT : (dy > 0 ? SUB_WINDOW_RESIZE_BOTTOM_RIGHT : SUB_WINDOW_RESIZE_RIGHT);
	}
	return dy < 0 ? SUB_WINDOW_RESIZE_TOP : (dy > 0 ? SUB_WINDOW_RESIZE_BOTTOM : SUB_WINDOW_RESIZE_DISABLED);
}

// Gives p_window the focus unless it has it; false when the focus events
// freed it or took it out of the stack.
static bool _sub_window_focus_if_needed(Viewport *p_viewport, Window *p_window, Window *p_focused) {
	if (p_focused == p_window) {
		return true;
	}
	const ObjectID id = p_window->get_instance_id();
	p_viewport->_sub_window_grab_focus(p_window);
	return ObjectDB::get_instance(id) != nullptr;
}

bool Viewport::_sub_windows_forward_input(const Ref<InputEvent> &p_event) {
	Ref<InputEventMouseButton> mb = p_event;
	Ref<InputEventMouseMotion> mm = p_event;
	Ref<InputEventMouse> mouse = p_event;
	const Vector2 p = mouse.is_valid() ? mouse->get_position() : Vector2();
	const Vector2i pi(int(p.x), int(p.y));
	const bool left_press = mb.is_valid() && mb->get_button_index() == MouseButton::LEFT && mb->is_pressed();
	const bool left_release = mb.is_valid() && mb->get_button_index() == MouseButton::LEFT && !mb->is_pressed();

	if (gui.window_drag_mode != DRAG_NONE) {
		ERR_FAIL_NULL_V(gui.currently_dragged_subwindow, false);
		const ObjectID dragged_id = gui.currently_dragged_subwindow->get_instance_id();

		if (left_release) {
			if (gui.window_drag_mode == DRAG_CLOSE && _rect_has_point_int(gui.close_button_rect, pi)) {
				gui.currently_dragged_subwindow->_event_callback(DisplayServer::WINDOW_EVENT_CLOSE_REQUEST);
			}
			gui.window_drag_mode = DRAG_NONE;
			if (Window *dragged = _window_from_id(dragged_id)) {
				_sub_window_update(dragged);
			}
			gui.currently_dragged_subwindow = nullptr;
		}

		if (mm.is_valid()) {
			Window *dragged = gui.currently_dragged_subwindow;
			if (gui.window_drag_mode == DRAG_MOVE) {
				const Vector2 moved = p - gui.drag_start_mouse + gui.drag_start_window_position;
				Rect2i rect(Vector2i(int(moved.x), int(moved.y)), dragged->get_size());
				if (dragged->is_clamped_to_embedder()) {
					const Size2 visible = get_visible_rect().size;
					rect = dragged->fit_rect_in_parent(rect, Rect2i(Vector2i(), Vector2i(int(visible.x), int(visible.y))));
				}
				dragged->_rect_changed_callback(rect);
				_set_cursor_shape(DisplayServer::CURSOR_MOVE);
			} else if (gui.window_drag_mode == DRAG_CLOSE) {
				gui.close_button_hovered = _rect_has_point_int(gui.close_button_rect, pi);
			} else if (gui.window_drag_mode == DRAG_RESIZE) {
				const Vector2 delta = p - gui.drag_start_mouse;
				const Vector2i d(int(delta.x), int(delta.y));
				const Vector2 clamped_min = dragged->get_clamped_minimum_size();
				const Vector2i limit(MAX(int(clamped_min.x), 1), MAX(int(clamped_min.y), 1));
				Rect2i r = gui.resize_start_rect;
				const SubWindowResize edge = gui.resize_edge;
				const bool left = edge == SUB_WINDOW_RESIZE_TOP_LEFT || edge == SUB_WINDOW_RESIZE_LEFT || edge == SUB_WINDOW_RESIZE_BOTTOM_LEFT;
				const bool right = edge == SUB_WINDOW_RESIZE_TOP_RIGHT || edge == SUB_WINDOW_RESIZE_RIGHT || edge == SUB_WINDOW_RESIZE_BOTTOM_RIGHT;
				const bool top = edge == SUB_WINDOW_RESIZE_TOP_LEFT || edge == SUB_WINDOW_RESIZE_TOP || edge == SUB_WINDOW_RESIZE_TOP_RIGHT;
				const bool bottom = edge == SUB_WINDOW_RESIZE_BOTTOM_LEFT || edge == SUB_WINDOW_RESIZE_BOTTOM || edge == SUB_WINDOW_RESIZE_BOTTOM_RIGHT;
				if (left) {
					const int k = MIN(d.x, r.size.x - limit.x);
					r.position.x += k;
					r.size.x -= k;
				} else if (right) {
					r.size.x = MAX(r.size.x + d.x, limit.x);
				}
				if (top) {
					const int k = MIN(d.y, r.size.y - limit.y);
					r.position.y += k;
					r.size.y -= k;
				} else if (bottom) {
					r.size.y = MAX(r.size.y + d.y, limit.y);
				}
				const Vector2i max_size = dragged->get_max_size();
				const Vector2i min_size = dragged->get_min_size();
				if ((max_size.x > 0 || max_size.y > 0) && max_size.x >= min_size.x && max_size.y >= min_size.y) {
					r.size.x = MIN(r.size.x, MAX(max_size.x, 1));
					r.size.y = MIN(r.size.y, MAX(max_size.y, 1));
				}
				dragged->_rect_changed_callback(r);
			}
			if (Window *still = _window_from_id(dragged_id)) {
				_sub_window_update(still);
			}
		}
		return true;
	}

	if (left_press) {
		bool hit = false;
		for (int i = gui.sub_windows.size() - 1; i >= 0 && !hit; i--) {
			Window *sw = gui.sub_windows[i].window;
			const Window::ThemeCache &theme = sw->get_theme_cache();
			const Vector2i pos = sw->get_position();
			const Vector2i size = sw->get_size();
			const bool borderless = sw->get_flag(Window::FLAG_BORDERLESS);
			const int title_height = theme.title_height;
			const ObjectID sw_id = sw->get_instance_id();

			if (!borderless && title_height >= 1 && _rect_has_point_int(Rect2i(pos.x, pos.y - title_height, size.x, title_height), pi)) {
				const bool pressed = gui.focused_embedded_window == sw && gui.window_drag_mode == DRAG_CLOSE && gui.close_button_hovered;
				const Ref<Texture2D> &close = pressed ? theme.close_pressed : theme.close;
				const Size2 close_size = close.is_valid() ? close->get_size() : Size2();
				const Rect2 close_rect(Vector2(pos.x + size.x - theme.close_h_offset, pos.y - theme.close_v_offset), close_size);
				hit = true;
				if (!_sub_window_focus_if_needed(this, sw, gui.focused_embedded_window)) {
					break;
				}
				sw = _window_from_id(sw_id);
				if (_sub_window_find(sw) == -1) {
					break;
				}
				if (close_rect.has_point(p)) {
					gui.window_drag_mode = DRAG_CLOSE;
					gui.close_button_hovered = true;
					gui.close_button_rect = Rect2i(Vector2i(int(close_rect.position.x), int(close_rect.position.y)), Vector2i(int(close_rect.size.x), int(close_rect.size.y)));
				} else {
					gui.window_drag_mode = DRAG_MOVE;
				}
				gui.drag_start_mouse = p;
				gui.drag_start_window_position = Vector2(sw->get_position());
				gui.currently_dragged_subwindow = sw;
				_sub_window_update(sw);
				break;
			}

			if (!borderless) {
				const SubWindowResize edge = _sub_window_get_resize_margin(sw, p);
				if (edge != SUB_WINDOW_RESIZE_DISABLED) {
					hit = true;
					if (!_sub_window_focus_if_needed(this, sw, gui.focused_embedded_window)) {
						break;
					}
					sw = _window_from_id(sw_id);
					if (_sub_window_find(sw) == -1) {
						break;
					}
					gui.resize_edge = edge;
					gui.resize_start_rect = Rect2i(sw->get_position(), sw->get_size());
					gui.drag_start_mouse = p;
					gui.window_drag_mode = DRAG_RESIZE;
					gui.currently_dragged_subwindow = sw;
					break;
				}
			}

			if (_rect_has_point_int(Rect2i(pos, size), pi)) {
				hit = true;
				if (!_sub_window_focus_if_needed(this, sw, gui.focused_embedded_window)) {
					break;
				}
				sw = _window_from_id(sw_id);
				gui.currently_dragged_subwindow = _sub_window_find(sw) != -1 ? sw : nullptr;
				break;
			}
		}
		if (!hit) {
			gui.currently_dragged_subwindow = nullptr;
			if (gui.focused_embedded_window) {
				_sub_window_grab_focus(nullptr);
			}
		}
	}

	if (mm.is_valid() && gui.focused_embedded_window) {
		const SubWindowResize edge = _sub_window_get_resize_margin(gui.focused_embedded_window, p);
		if (edge != SUB_WINDOW_RESIZE_DISABLED) {
			_set_cursor_shape(_resize_cursor(edge));
			return true;
		}
	}

	if (gui.window_drag_mode != DRAG_NONE) {
		return true;
	}

	if (gui.focused_embedded_window) {
		Window *focused = gui.focused_embedded_window;
		const Transform2D xform(Vector2(1, 0), Vector2(0, 1), -Vector2(focused->get_position()));
		focused->_window_input(p_event->xformed_by(xform));
		return true;
	}

	if (mouse.is_valid()) {
		for (int i = gui.sub_windows.size() - 1; i >= 0; i--) {
			Window *sw = gui.sub_windows[i].window;
			if (!sw->get_flag(Window::FLAG_NO_FOCUS) || sw->get_flag(Window::FLAG_MOUSE_PASSTHROUGH)) {
				continue;
			}
			if (_rect_has_point_int(Rect2i(sw->get_position(), sw->get_size()), pi)) {
				const Transform2D xform(Vector2(1, 0), Vector2(0, 1), -Vector2(sw->get_position()));
				sw->_window_input(p_event->xformed_by(xform));
				return true;
			}
		}
	}
	return false;
}

void Viewport::_window_start_drag(Window *p_window) {
	const int index = _sub_window_find(p_window);
	ERR_FAIL_COND(index == -1);
	const ObjectID id = p_window->get_instance_id();
	if (!_sub_window_focus_if_needed(this, p_window, gui.focused_embedded_window)) {
		return;
	}
	Window *window = _window_from_id(id);
	ERR_FAIL_COND(_sub_window_find(window) == -1);
	gui.window_drag_mode = DRAG_MOVE;
	gui.drag_start_mouse = get_mouse_position();
	gui.drag_start_window_position = Vector2(window->get_position());
	gui.currently_dragged_subwindow = window;
	_sub_window_update(window);
}

void Viewport::_window_start_resize(SubWindowResize p_edge, Window *p_window) {
	const int index = _sub_window_find(p_window);
	ERR_FAIL_COND(index == -1);
	const ObjectID id = p_window->get_instance_id();
	if (!_sub_window_focus_if_needed(this, p_window, gui.focused_embedded_window)) {
		return;
	}
	Window *window = _window_from_id(id);
	ERR_FAIL_COND(_sub_window_find(window) == -1);
	gui.window_drag_mode = DRAG_RESIZE;
	gui.resize_edge = p_edge;
	gui.resize_start_rect = Rect2i(window->get_position(), window->get_size());
	gui.drag_start_mouse = get_mouse_position();
	gui.drag_start_window_position = Vector2(window->get_position());
	gui.currently_dragged_subwindow = window;
	_sub_window_update(window);
}
