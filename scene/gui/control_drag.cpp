// Drags that a control starts from script: a forced drag with its data and
// preview, the preview of a running drag, and the result of the last drop.
// The keyboard drag starts and drops on the focused control, at a position
// that no control contains.

#include "scene/gui/control.h"

#include "core/input/input_map.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"

#include <cmath>

void Control::force_drag(const Variant &p_data, Control *p_control) {
	ERR_FAIL_COND(!is_inside_tree());
	ERR_FAIL_COND(p_data.get_type() == Variant::NIL);
	Viewport *vp = get_viewport();
	ERR_FAIL_NULL(vp);
	vp->_gui_force_drag_start();
	vp->_gui_force_drag(this, p_data, p_control);
}

void Control::set_drag_preview(Control *p_control) {
	ERR_FAIL_COND(!is_inside_tree());
	ERR_FAIL_COND(!get_viewport()->gui_is_dragging());
	get_viewport()->_gui_set_drag_preview(this, p_control);
}

bool Control::is_drag_successful() const {
	const Viewport *vp = is_inside_tree() ? get_viewport() : nullptr;
	return vp && vp->gui_is_drag_successful();
}

void Control::accessibility_drag() {
	ERR_FAIL_COND(!is_inside_tree());
	Viewport *vp = get_viewport();
	ERR_FAIL_NULL(vp);
	const ObjectID self_id = get_instance_id();
	vp->_gui_force_drag_start();
	const Variant data = get_drag_data(Point2(INFINITY, INFINITY));
	// The drag callback is script code and may free this control.
	if (ObjectDB::get_instance(self_id) == nullptr) {
		vp->_gui_force_drag_cancel();
		return;
	}
	if (data.get_type() == Variant::NIL) {
		vp->_gui_force_drag_cancel();
		return;
	}
	Window *host = get_window() ? Window::get_from_id(get_window()->get_window_id()) : nullptr;
	if (host) {
		const InputMap *im = InputMap::get_singleton();
		const String drop = im ? im->get_action_description("ui_accessibility_drag_and_drop") : String();
		const String cancel = im ? im->get_action_description("ui_cancel") : String();
		host->accessibility_announcement(vformat(runtime_translate("%s grabbed. Select target and use %s to drop, use %s to cancel."), vp->gui_get_drag_description(), drop, cancel));
	}
	vp->_gui_force_drag(this, data, nullptr);
	queue_accessibility_update();
}

void Control::accessibility_drop() {
	ERR_FAIL_COND(!is_inside_tree());
	ERR_FAIL_COND(!get_viewport()->gui_is_dragging());
	const ObjectID self_id = get_instance_id();
	get_viewport()->gui_perform_drop_at(Point2(INFINITY, INFINITY), this);
	if (ObjectDB::get_instance(self_id) != nullptr) {
		queue_accessibility_update();
	}
}
