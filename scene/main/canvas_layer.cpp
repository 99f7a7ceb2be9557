#include "scene/main/canvas_layer.h"

#include "core/object/callable_method_pointer.h"
#include "scene/main/canvas_item.h"
#include "scene/main/viewport.h"
#include "servers/rendering/rendering_server.h"

void CanvasLayer::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			vp = get_viewport();
			ERR_FAIL_NULL_MSG(vp, "Viewport is not initialized.");
			viewport = vp->get_viewport_rid();
			RenderingServer::get_singleton()->viewport_attach_canvas(viewport, canvas);
			RenderingServer::get_singleton()->viewport_set_canvas_transform(viewport, canvas, transform);
			if (Node *parent = get_parent()) {
				static const StringName child_order_changed("child_order_changed", true);
				parent->connect(child_order_changed, callable_mp(vp, &Viewport::canvas_parent_mark_dirty).bind(parent), CONNECT_REFERENCE_COUNTED);
				vp->canvas_parent_mark_dirty(parent);
			}
		} break;
		case NOTIFICATION_EXIT_TREE: {
			ERR_FAIL_NULL_MSG(vp, "Viewport is not initialized.");
			if (Node *parent = get_parent()) {
				static const StringName child_order_changed("child_order_changed", true);
				parent->disconnect(child_order_changed, callable_mp(vp, &Viewport::canvas_parent_mark_dirty).bind(parent));
			}
			RenderingServer::get_singleton()->viewport_remove_canvas(viewport, canvas);
			viewport = RID();
		} break;
	}
}

void CanvasLayer::set_layer(int p_layer) {
	layer = p_layer;
	if (viewport.is_valid()) {
		RenderingServer::get_singleton()->viewport_set_canvas_stacking(viewport, canvas, layer, get_index());
	}
}

void CanvasLayer::set_visible(bool p_visible) {
	if (p_visible == visible) {
		return;
	}
	visible = p_visible;
	static const StringName visibility_changed("visibility_changed", true);
	emit_signal(visibility_changed);

	// The child count is read again after each child: a handler may change it.
	for (int i = 0; i < get_child_count(true); i++) {
		CanvasItem *c = Object::cast_to<CanvasItem>(get_child(i, true));
		if (!c) {
			continue;
		}
		RenderingServer::get_singleton()->canvas_item_set_visible(c->get_canvas_item(), visible && c->is_visible());
		c->set_parent_visible(visible);
	}
}

void CanvasLayer::set_transform(const Transform2D &p_transform) {
	transform = p_transform;
	if (viewport.is_valid()) {
		RenderingServer::get_singleton()->viewport_set_canvas_transform(viewport, canvas, transform);
	}
}

void CanvasLayer::update_draw_order() {
	if (is_inside_tree() && viewport.is_valid()) {
		RenderingServer::get_singleton()->viewport_set_canvas_stacking(viewport, canvas, layer, get_index());
	}
}

CanvasLayer::CanvasLayer() {
	if (RenderingServer *rs = RenderingServer::get_singleton()) {
		canvas = rs->canvas_create();
	}
}

CanvasLayer::~CanvasLayer() {
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	RenderingServer::get_singleton()->free_rid(canvas);
}
