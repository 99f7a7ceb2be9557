// Control focus: focus modes with the recursive focus behaviour, taking and
// dropping focus through the viewport, and the three traversals: forward and
// backward in tree order and towards a screen side.

#include "scene/gui/control.h"

#include "core/templates/hash_set.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"

#include <cmath>

// An index test whose report names the index and the bound as the traversal
// states them, which differ from the expressions used here.
#define FOCUS_FAIL_INDEX_V(m_index, m_size, m_index_text, m_size_text, m_retval)                                        \
	if ((m_index) < 0 || (m_index) >= (m_size)) [[unlikely]] {                                                           \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, (int64_t)(m_index), (int64_t)(m_size), m_index_text, m_size_text); \
		return m_retval;                                                                                                 \
	} else                                                                                                               \
		((void)0)

namespace {

constexpr int MAX_NEIGHBOR_SEARCH_COUNT = 512;

const Vector2 side_directions[4] = {
	Vector2(-1, 0),
	Vector2(0, -1),
	Vector2(1, 0),
	Vector2(0, 1),
};

// A child that the tree-order traversals may enter: a visible control that
// is not top level.
Control *qualifying_control(Node *p_node) {
	Control *c = Object::cast_to<Control>(p_node);
	if (c && c->is_visible_in_tree() && !c->is_set_as_top_level()) {
		return c;
	}
	return nullptr;
}

bool is_container(const Node *p_node) {
	return p_node && p_node->is_class("Container");
}

// Scroll containers clamp the directional search to what they show, unless
// they follow focus.
bool is_scroll_container(const Node *p_node) {
	return p_node && p_node->is_class("ScrollContainer");
}

bool scroll_container_follows_focus(const Node *p_node) {
	return bool(p_node->get("follow_focus"));
}

} // namespace

/* Modes and behaviour. */

bool Control::_is_focus_recursively_enabled() const {
	if (data.focus_behavior_recursive == FOCUS_BEHAVIOR_ENABLED) {
		return true;
	}
	if (data.focus_behavior_recursive == FOCUS_BEHAVIOR_INHERITED) {
		return data.parent_control == nullptr || data.inherited_focus_enabled;
	}
	return false;
}

bool Control::_screen_reader_active() const {
	return is_inside_tree() && get_tree()->is_accessibility_enabled();
}

bool Control::_compute_inherited_focus_state() const {
	if (data.focus_behavior_recursive != FOCUS_BEHAVIOR_INHERITED) {
		return data.focus_behavior_recursive == FOCUS_BEHAVIOR_ENABLED;
	}
	const Control *parent = data.parent_control;
	if (!parent) {
		return true;
	}
	if (parent->data.focus_behavior_recursive != FOCUS_BEHAVIOR_INHERITED) {
		return parent->data.focus_behavior_recursive == FOCUS_BEHAVIOR_ENABLED;
	}
	return parent->data.parent_control ? parent->data.inherited_focus_enabled : true;
}

void Control::set_focus_mode(FocusMode p_focus_mode) {
	ERR_FAIL_INDEX((int)p_focus_mode, 4);
	if (is_inside_tree() && p_focus_mode == FOCUS_NONE && data.focus_mode != FOCUS_NONE && has_focus()) {
		release_focus();
	}
	if (data.focus_mode == p_focus_mode) {
		return;
	}
	data.focus_mode = p_focus_mode;
	queue_accessibility_update();
}

Control::FocusMode Control::get_focus_mode() const {
	return data.focus_mode;
}

Control::FocusMode Control::get_focus_mode_with_override() const {
	return _is_focus_recursively_enabled() ? data.focus_mode : FOCUS_NONE;
}

void Control::set_focus_behavior_recursive(FocusBehaviorRecursive p_focus_behavior_recursive) {
	ERR_FAIL_INDEX((int)p_focus_behavior_recursive, 3);
	if (data.focus_behavior_recursive == p_focus_behavior_recursive) {
		return;
	}
	data.focus_behavior_recursive = p_focus_behavior_recursive;
	propagate_focus_behavior(_compute_inherited_focus_state());
	queue_accessibility_update();
}

Control::FocusBehaviorRecursive Control::get_focus_behavior_recursive() const {
	return data.focus_behavior_recursive;
}

void Control::propagate_focus_behavior(bool p_enabled, bool p_force) {
	_propagate_focus_behavior_visit(p_enabled, !p_force);
}

void Control::_propagate_focus_behavior_visit(bool p_enabled, bool p_first) {
	if (is_inside_tree() && (data.focus_behavior_recursive == FOCUS_BEHAVIOR_DISABLED || (data.focus_behavior_recursive == FOCUS_BEHAVIOR_INHERITED && !p_enabled)) && has_focus()) {
		release_focus();
	}
	if (!p_first && data.focus_behavior_recursive != FOCUS_BEHAVIOR_INHERITED) {
		return;
	}
	data.inherited_focus_enabled = p_enabled;
	for (int i = 0; i < get_child_count(true); i++) {
		if (Control *c = Object::cast_to<Control>(get_child(i, true))) {
			c->_propagate_focus_behavior_visit(p_enabled, false);
		}
	}
}

bool Control::can_take_focus() const {
	if (!is_visible_in_tree()) {
		return false;
	}
	const FocusMode mode = get_focus_mode_with_override();
	return mode == FOCUS_CLICK || mode == FOCUS_ALL || (mode == FOCUS_ACCESSIBILITY && _screen_reader_active());
}

/* Taking and dropping focus. */

bool Control::has_focus(bool p_ignore_hidden_focus) const {
	return is_inside_tree() && _viewport_control_has_focus(p_ignore_hidden_focus);
}

void Control::grab_focus(bool p_hide_focus) {
	ERR_FAIL_COND(!is_inside_tree());

	if (_is_focus_recursively_enabled() && data.focus_mode == FOCUS_ACCESSIBILITY && !get_tree()->is_accessibility_enabled()) {
		WARN_PRINT("This control can grab focus only when screen reader is active. Use set_focus_mode() and set_focus_behavior_recursive() to allow a control to get focus. Use get_tree().is_accessibility_enabled() to check screen-reader state.");
		return;
	}
	if (get_focus_mode_with_override() == FOCUS_NONE) {
		WARN_PRINT("This control can't grab focus. Use set_focus_mode() and set_focus_behavior_recursive() to allow a control to get focus.");
		return;
	}
	_viewport_grab_focus(p_hide_focus);
}

void Control::release_focus() {
	ERR_FAIL_COND(!is_inside_tree());
	if (!has_focus()) {
		return;
	}
	_viewport_release_focus();
}

void Control::grab_click_focus() {
	ERR_FAIL_COND(!is_inside_tree());
	_viewport_grab_click_focus();
}

/* Explicit paths. */

void Control::set_focus_neighbor(Side p_side, const NodePath &p_neighbor) {
	ERR_FAIL_INDEX((int)p_side, 4);
	data.focus_neighbor[p_side] = p_neighbor;
}

NodePath Control::get_focus_neighbor(Side p_side) const {
	ERR_FAIL_INDEX_V((int)p_side, 4, NodePath());
	return data.focus_neighbor[p_side];
}

void Control::set_focus_next(const NodePath &p_next) {
	data.focus_next = p_next;
}

NodePath Control::get_focus_next() const {
	return data.focus_next;
}

void Control::set_focus_previous(const NodePath &p_prev) {
	data.focus_prev = p_prev;
}

NodePath Control::get_focus_previous() const {
	return data.focus_prev;
}

/* Tree-order traversal. */

Control *Control::_first_focusable_child(Control *p_from) const {
	for (int i = 0; i < p_from->get_child_count(true); i++) {
		if (Control *c = qualifying_control(p_from->get_child(i, true))) {
			return c;
		}
	}
	return nullptr;
}

Control *Control::_last_focusable_descendant(Control *p_from) const {
	Control *current = p_from;
	while (true) {
		Control *last = nullptr;
		for (int i = current->get_child_count(true) - 1; i >= 0; i--) {
			if (Control *c = qualifying_control(current->get_child(i, true))) {
				last = c;
				break;
			}
		}
		if (!last) {
			return current;
		}
		current = last;
	}
}

Control *Control::_next_control(Control *p_from) const {
	Control *x = p_from;
	while (true) {
		if (x->is_set_as_top_level() || !x->data.parent_control) {
			return nullptr;
		}
		Control *parent = x->data.parent_control;
		const int next = x->get_index(true);
		const int count = parent->get_child_count(true);
		FOCUS_FAIL_INDEX_V(next, count, "next", "parent->get_child_count()", nullptr);
		for (int i = next + 1; i < count; i++) {
			if (Control *c = qualifying_control(parent->get_child(i, true))) {
				return c;
			}
		}
		x = parent;
	}
}

Control *Control::find_next_valid_focus() const {
	Control *from = const_cast<Control *>(this);

	if (!data.focus_next.is_empty()) {
		Node *n = get_node_or_null(data.focus_next);
		ERR_FAIL_NULL_V_MSG(n, nullptr, "Next focus node path is invalid: '" + String(data.focus_next) + "'.");
		Control *c = Object::cast_to<Control>(n);
		ERR_FAIL_NULL_V_MSG(c, nullptr, "Next focus node is not a control: '" + String(n->get_name()) + "'.");
		if (c->can_take_focus()) {
			return c;
		}
	}

	// Outside the tree the lookup reports it, and no screen reader counts.
	SceneTree *tree = get_tree();
	const bool screen_reader = tree && tree->is_accessibility_enabled();

	HashSet<Control *> visited;
	visited.insert(from);
	Control *current = from;
	int window_next = -1;

	while (true) {
		Control *candidate = _first_focusable_child(current);
		if (!candidate) {
			candidate = _next_control(current);
		}
		if (!candidate) {
			// Wrap within the window: move on to the next root subtree.
			Control *root = from;
			while (root && !root->is_set_as_top_level() && !root->data.gui_root) {
				root = root->data.parent_control;
			}
			if (!root) {
				return nullptr;
			}
			if (Window *win = Object::cast_to<Window>(root->get_parent())) {
				const int count = win->get_child_count(true);
				if (window_next == -1) {
					window_next = root->get_index(true);
					FOCUS_FAIL_INDEX_V(window_next, count, "window_next", "win->get_child_count()", nullptr);
				}
				for (int k = 0; k < count; k++) {
					const int idx = ((window_next + 1 + k) % count + count) % count;
					if (Control *c = qualifying_control(win->get_child(idx, true))) {
						candidate = c;
						window_next = idx;
						break;
					}
				}
			}
			if (!candidate) {
				candidate = root;
			}
		}

		const FocusMode mode = candidate->get_focus_mode_with_override();
		if (mode == FOCUS_ALL || (screen_reader && mode == FOCUS_ACCESSIBILITY)) {
			return candidate;
		}
		if (visited.has(candidate)) {
			return nullptr;
		}
		visited.insert(candidate);
		current = candidate;
	}
}

Control *Control::find_prev_valid_focus() const {
	Control *from = const_cast<Control *>(this);

	if (!data.focus_prev.is_empty()) {
		Node *n = get_node_or_null(data.focus_prev);
		ERR_FAIL_NULL_V_MSG(n, nullptr, "Previous focus node path is invalid: '" + String(data.focus_prev) + "'.");
		Control *c = Object::cast_to<Control>(n);
		ERR_FAIL_NULL_V_MSG(c, nullptr, "Previous focus node is not a control: '" + String(n->get_name()) + "'.");
		if (c->can_take_focus()) {
			return c;
		}
	}

	// Outside the tree the lookup reports it, and no screen reader counts.
	SceneTree *tree = get_tree();
	const bool screen_reader = tree && tree->is_accessibility_enabled();

	HashSet<Control *> visited;
	visited.insert(from);
	Control *current = from;
	int window_prev = -1;

	while (true) {
		Control *candidate = nullptr;
		if (!current->is_set_as_top_level() && current->data.parent_control) {
			Control *parent = current->data.parent_control;
			for (int i = current->get_index(true) - 1; i >= 0; i--) {
				if (Control *c = qualifying_control(parent->get_child(i, true))) {
					candidate = _last_focusable_descendant(c);
					break;
				}
			}
			if (!candidate) {
				candidate = parent;
			}
		} else {
			if (Window *win = Object::cast_to<Window>(current->get_parent())) {
				const int count = win->get_child_count(true);
				if (window_prev == -1) {
					window_prev = current->get_index(true);
					FOCUS_FAIL_INDEX_V(window_prev, count, "window_prev", "win->get_child_count()", nullptr);
				}
				for (int k = 0; k < count; k++) {
					const int idx = ((window_prev - 1 - k) % count + count) % count;
					if (Control *c = qualifying_control(win->get_child(idx, true))) {
						candidate = _last_focusable_descendant(c);
						window_prev = idx;
						break;
					}
				}
			}
			if (!candidate) {
				candidate = _last_focusable_descendant(current);
			}
		}

		const FocusMode mode = candidate->get_focus_mode_with_override();
		if (mode == FOCUS_ALL || (screen_reader && mode == FOCUS_ACCESSIBILITY)) {
			return candidate;
		}
		if (visited.has(candidate)) {
			return nullptr;
		}
		visited.insert(candidate);
		current = candidate;
	}
}

/* Directional traversal. */

Control *Control::find_valid_focus_neighbor(Side p_side) const {
	return const_cast<Control *>(this)->_get_focus_neighbor(p_side, 0);
}

Control *Control::_get_focus_neighbor(Side p_side, int p_count) {
	ERR_FAIL_INDEX_V((int)p_side, 4, nullptr);
	if (p_count >= MAX_NEIGHBOR_SEARCH_COUNT) {
		return nullptr;
	}

	if (!data.focus_neighbor[p_side].is_empty()) {
		Node *n = get_node_or_null(data.focus_neighbor[p_side]);
		ERR_FAIL_NULL_V_MSG(n, nullptr, "Neighbor focus node path is invalid: '" + String(data.focus_neighbor[p_side]) + "'.");
		Control *c = Object::cast_to<Control>(n);
		ERR_FAIL_NULL_V_MSG(c, nullptr, "Neighbor focus node is not a control: '" + String(n->get_name()) + "'.");
		if (c->can_take_focus()) {
			return c;
		}
		return c->_get_focus_neighbor(p_side, p_count + 1);
	}

	const Vector2 dir = side_directions[p_side];
	Rect2 r = get_global_rect();
	real_t maxd = MAX(dir.dot(r.position), dir.dot(r.get_end()));
	real_t closest_dist = 1e14;
	Control *result = nullptr;
	const Rect2 initial_clamp(Point2(-1e7, -1e7), Size2(2e7, 2e7));
	Rect2 result_rect;

	Node *base = this;
	while (base) {
		if (is_scroll_container(base)) {
			const Control *sc = Object::cast_to<Control>(base);
			const Rect2 sr = sc->get_global_rect();
			const bool follow = scroll_container_follows_focus(base);
			bool skip = false;
			if (result) {
				if (follow) {
					skip = true;
				} else if (!sr.intersects(result_rect)) {
					result = nullptr;
				} else {
					skip = true;
				}
			}
			if (!skip && !result) {
				const real_t d0 = dir.dot(sr.position);
				const real_t d1 = dir.dot(sr.get_end());
				const real_t sc_min = MIN(d0, d1);
				const real_t sc_max = MAX(d0, d1);
				if (!follow && maxd < sc_min) {
					r.position += dir * (sc_min - maxd);
					maxd = sc_min;
				}
				if (follow || maxd < sc_max) {
					_window_find_focus_neighbor(dir, base, r, initial_clamp, maxd, closest_dist, &result);
				}
				if (!result) {
					r.position += dir * (sc_max - maxd);
					maxd = sc_max;
				} else {
					result_rect = result->get_global_rect();
					if (follow) {
						const real_t rd0 = dir.dot(result_rect.position);
						const real_t rd1 = dir.dot(result_rect.get_end());
						const real_t rmin = MIN(rd0, rd1);
						const real_t rmax = MAX(rd0, rd1);
						if (rmax > sc_max) {
							result_rect.position += dir * (sc_max - rmax);
						} else if (rmin < sc_min) {
							result_rect.position += dir * (sc_min - rmin);
						}
					}
				}
			}
		}

		Control *c = Object::cast_to<Control>(base);
		if (c && c->data.gui_root) {
			if (result) {
				return result;
			}
			_window_find_focus_neighbor(dir, base, r, initial_clamp, maxd, closest_dist, &result);
			return result;
		}
		base = base->get_parent();
	}
	return result;
}

void Control::_window_find_focus_neighbor(const Vector2 &p_dir, Node *p_at, const Rect2 &p_rect, const Rect2 &p_clamp, real_t p_min, real_t &r_closest_dist_squared, Control **r_closest) {
	if (Object::cast_to<Viewport>(p_at)) {
		return; // The search never enters other viewports.
	}

	const bool screen_reader = _screen_reader_active();
	const bool container_above_start = is_container(p_at) && p_at->is_ancestor_of(this);

	Control *c = Object::cast_to<Control>(p_at);
	if (c && c != this) {
		const FocusMode mode = c->get_focus_mode_with_override();
		if ((mode == FOCUS_ALL || (screen_reader && mode == FOCUS_ACCESSIBILITY)) && !container_above_start) {
			const Rect2 cr_full = c->get_global_rect();
			if (cr_full.intersects(p_clamp)) {
				const Rect2 cr = cr_full.intersection(p_clamp);
				const real_t far = MAX(p_dir.dot(cr.position), p_dir.dot(cr.get_end()));
				if (double(far) > double(p_min) + 0.00001) {
					const Vector2 hr = p_rect.size / 2;
					const Vector2 cr0 = p_rect.position + hr;
					const Vector2 hc = cr.size / 2;
					const Vector2 cc = cr.position + hc;
					const real_t gx = std::fabs(cc.x - cr0.x) - hc.x - hr.x;
					const real_t gy = std::fabs(cc.y - cr0.y) - hc.y - hr.y;
					const real_t d = (gx > 0 ? gx * gx : 0) + (gy > 0 ? gy * gy : 0);
					if (d < r_closest_dist_squared || !*r_closest) {
						*r_closest = c;
						r_closest_dist_squared = d;
					} else if (d == r_closest_dist_squared) {
						const Vector2 q = (*r_closest)->get_global_rect().get_center();
						if (std::fabs(p_dir.cross(cc - cr0)) < std::fabs(p_dir.cross(q - cr0))) {
							*r_closest = c;
							r_closest_dist_squared = d;
						}
					}
				}
			}
		}
	}

	Rect2 clamp = p_clamp;
	const bool scroll = is_scroll_container(p_at);
	if (scroll && !(scroll_container_follows_focus(p_at) && container_above_start)) {
		clamp = clamp.intersection(Object::cast_to<Control>(p_at)->get_global_rect());
		if (clamp.size.x <= 0 || clamp.size.y <= 0) {
			return;
		}
	}

	for (int i = 0; i < p_at->get_child_count(true); i++) {
		Node *child = p_at->get_child(i, true);
		if (Control *cc = Object::cast_to<Control>(child)) {
			if (cc->data.gui_root || !cc->is_visible_in_tree()) {
				continue;
			}
			if (is_scroll_container(cc) && cc->is_ancestor_of(this)) {
				continue;
			}
		}
		_window_find_focus_neighbor(p_dir, child, p_rect, clamp, p_min, r_closest_dist_squared, r_closest);
	}
}
