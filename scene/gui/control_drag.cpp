// Drags that a control starts from script: a forced drag with its data and
// preview, the preview of a running drag, and the result of the last drop.
// The keyboard accessibility drag is not built yet.

#include "scene/gui/control.h"

#include "scene/main/viewport.h"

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
