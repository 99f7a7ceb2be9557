#include "scene/main/viewport.h"

#include "core/object/class_db_binding.h"
#include "scene/main/window.h"

Window *Viewport::get_base_window() const {
	for (const Node *n = this; n; n = n->get_parent()) {
		if (Window *w = Object::cast_to<Window>(const_cast<Node *>(n))) {
			return w;
		}
	}
	return nullptr;
}

Viewport::Viewport() {}

Viewport::~Viewport() {}
