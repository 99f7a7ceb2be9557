// Transient and exclusive windows, and where the focus goes.

#include "scene/main/window.h"


namespace {

// How a window is named in the exclusive-child report.
String describe_window(const Window *p_window) {
	return p_window->is_inside_tree() ? String(p_window->get_path()) : String(p_window->get_name());
}

} // namespace

void Window::_make_transient() {
	if (!get_parent()) {
		return;
	}
	Window *found = nullptr;
	if (transient_to_focused && !is_embedded()) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			const DisplayServer::WindowID focused_id = ds->get_last_focused_window();
			if (focused_id != DisplayServer::INVALID_WINDOW_ID) {
				Window *w = Window::get_from_id(focused_id);
				// A window cannot be transient to itself.
				if (w && w != this) {
					found = w;
				}
			}
		}
	}
	if (!found) {
		const Node *n = get_parent();
		Viewport *v = n ? n->get_viewport() : nullptr;
		while (v) {
			if (Window *w = Object::cast_to<Window>(v)) {
				found = w;
				break;
			}
			v = v->get_parent() ? v->get_parent()->get_viewport() : nullptr;
		}
	}
	if (!found) {
		return;
	}
	if (transient_parent && transient_parent != found) {
		// Linked elsewhere before: the old parent must not keep this window
		// in its set.
		_detach_from_transient_parent();
	}

	transient_parent = found;
	found->transient_child_set.insert(this);
	_set_transient_exclusive_child();

	if (transient_parent->window_id != DisplayServer::INVALID_WINDOW_ID && window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			ds->window_set_transient(window_id, transient_parent->window_id);
		}
	}
}

void Window::_detach_from_transient_parent() {
	if (!transient_parent) {
		return;
	}
	if (transient_parent->window_id != DisplayServer::INVALID_WINDOW_ID && window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			ds->window_set_transient(window_id, DisplayServer::INVALID_WINDOW_ID);
		}
	}
	transient_parent->transient_child_set.erase(this);
	if (transient_parent->exclusive_child == this) {
		transient_parent->exclusive_child = nullptr;
	}
	transient_parent = nullptr;
}

void Window::_clear_transient_children() {
	// Copied first: detaching erases from the set.
	LocalVector<Window *> children;
	for (Window *child : transient_child_set) {
		children.push_back(child);
	}
	for (Window *child : children) {
		child->_detach_from_transient_parent();
	}
	transient_child_set.clear();
	exclusive_child = nullptr;
}

void Window::_set_transient_exclusive_child(bool p_clear_invalid) {
	ERR_FAIL_NULL(transient_parent);
	if (exclusive && visible && is_inside_tree()) {
		if (transient_parent->exclusive_child && transient_parent->exclusive_child != this) {
			ERR_PRINT(vformat("Attempting to make child window exclusive, but the parent window already has another exclusive child. This window: %s, parent window: %s, current exclusive child window: %s",
					describe_window(this), describe_window(transient_parent), describe_window(transient_parent->exclusive_child)));
		}
		transient_parent->exclusive_child = this;
	} else if (p_clear_invalid && transient_parent->exclusive_child == this) {
		transient_parent->exclusive_child = nullptr;
	}
}

void Window::set_transient(bool p_transient) {
	if (transient == p_transient) {
		return;
	}
	transient = p_transient;
	if (!is_inside_tree()) {
		return;
	}
	if (transient) {
		if (!transient_to_focused) {
			_make_transient();
		}
	} else {
		_detach_from_transient_parent();
	}
}

void Window::set_transient_to_focused(bool p_transient_to_focused) {
	transient_to_focused = p_transient_to_focused;
}

void Window::set_exclusive(bool p_exclusive) {
	if (exclusive == p_exclusive) {
		return;
	}
	exclusive = p_exclusive;
	if (!embedder && window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			ds->window_set_exclusive(window_id, exclusive);
		}
	}
	if (transient_parent) {
		_set_transient_exclusive_child(true);
	}
}

void Window::grab_focus() {
	if (embedder) {
		embedder->_sub_window_grab_focus(this);
	} else if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			ds->window_move_to_foreground(window_id);
		}
	}
}

bool Window::has_focus() const {
	if (window_id != DisplayServer::INVALID_WINDOW_ID) {
		if (DisplayServer *ds = DisplayServer::get_singleton()) {
			return ds->window_is_focused(window_id);
		}
	}
	return focused;
}

void Window::_accessibility_action_grab_focus(const Variant &p_data) {
	grab_focus();
}
