#include "scene/main/canvas_layer.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "scene/main/canvas_item.h"
#include "scene/main/viewport.h"
#include "scene/resources/world_2d.h"
#include "servers/rendering/rendering_server.h"

#include <cmath>

namespace {
const StringName &child_order_changed_name() {
	static const StringName name("child_order_changed", true);
	return name;
}
} // namespace

Viewport *CanvasLayer::_get_vp() const {
	return Object::cast_to<Viewport>(ObjectDB::get_instance(vp_id));
}

void CanvasLayer::_connect_parent_order(Viewport *p_vp) {
	Node *parent = get_parent();
	if (!parent || !p_vp) {
		return;
	}
	parent->connect(child_order_changed_name(), callable_mp(p_vp, &Viewport::canvas_parent_mark_dirty).bind(parent), CONNECT_REFERENCE_COUNTED);
	p_vp->canvas_parent_mark_dirty(parent);
}

void CanvasLayer::_disconnect_parent_order(Viewport *p_vp) {
	Node *parent = get_parent();
	// A freed viewport took its connections with it.
	if (!parent || !p_vp) {
		return;
	}
	const Callable callable = callable_mp(p_vp, &Viewport::canvas_parent_mark_dirty).bind(parent);
	if (parent->is_connected(child_order_changed_name(), callable)) {
		parent->disconnect(child_order_changed_name(), callable);
	}
}

void CanvasLayer::_attach(Viewport *p_vp) {
	vp_id = p_vp->get_instance_id();
	p_vp->_canvas_layer_add(this);
	viewport = p_vp->get_viewport_rid();
	RenderingServer::get_singleton()->viewport_attach_canvas(viewport, canvas);
}

void CanvasLayer::_detach(Viewport *p_vp) {
	if (p_vp) {
		p_vp->_canvas_layer_remove(this);
		RenderingServer::get_singleton()->viewport_remove_canvas(viewport, canvas);
	}
	// A freed viewport took its server viewport, and the attachment, with it.
	viewport = RID();
}

void CanvasLayer::_notification(int p_what) {
	switch (p_what) {
		case NOTIFICATION_ENTER_TREE: {
			Viewport *vp = Object::cast_to<Viewport>(ObjectDB::get_instance(custom_viewport_id));
			if (!vp) {
				vp = Node::get_viewport();
			}
			ERR_FAIL_NULL_MSG(vp, "Viewport is not initialized.");
			_attach(vp);
			RenderingServer::get_singleton()->viewport_set_canvas_transform(viewport, canvas, transform);
			_update_follow_viewport();
			_connect_parent_order(vp);
		} break;
		case NOTIFICATION_EXIT_TREE: {
			if (vp_id.is_null()) {
				// Never attached: no viewport was found when entering.
				const Viewport *vp = nullptr;
				ERR_FAIL_NULL_MSG(vp, "Viewport is not initialized.");
			}
			Viewport *vp = _get_vp();
			_disconnect_parent_order(vp);
			_detach(vp);
			if (vp || !follow_viewport) {
				_update_follow_viewport();
			}
		} break;
	}
}

void CanvasLayer::set_layer(int p_layer) {
	layer = p_layer;
	if (viewport.is_valid()) {
		RenderingServer::get_singleton()->viewport_set_canvas_stacking(viewport, canvas, layer, get_index());
		if (Viewport *vp = _get_vp()) {
			vp->gui_set_root_order_dirty();
		}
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

void CanvasLayer::_send_transform() {
	if (viewport.is_valid()) {
		RenderingServer::get_singleton()->viewport_set_canvas_transform(viewport, canvas, transform);
	}
}

void CanvasLayer::set_transform(const Transform2D &p_transform) {
	transform = p_transform;
	decomposition_dirty = true;
	_send_transform();
}

void CanvasLayer::_refresh_decomposition() const {
	if (!decomposition_dirty) {
		return;
	}
	offset = transform.get_origin();
	rotation = transform.get_rotation();
	scale = transform.get_scale();
	decomposition_dirty = false;
}

void CanvasLayer::_rebuild_transform() {
	const real_t c = std::cos(rotation);
	const real_t s = std::sin(rotation);
	transform.columns[0] = Vector2(c * scale.x, s * scale.x);
	transform.columns[1] = Vector2(-s * scale.y, c * scale.y);
	transform.columns[2] = offset;
	_send_transform();
}

void CanvasLayer::set_offset(const Vector2 &p_offset) {
	_refresh_decomposition();
	offset = p_offset;
	_rebuild_transform();
}

Vector2 CanvasLayer::get_offset() const {
	_refresh_decomposition();
	return offset;
}

void CanvasLayer::set_rotation(real_t p_radians) {
	_refresh_decomposition();
	rotation = p_radians;
	_rebuild_transform();
}

real_t CanvasLayer::get_rotation() const {
	_refresh_decomposition();
	return rotation;
}

void CanvasLayer::set_scale(const Vector2 &p_scale) {
	_refresh_decomposition();
	scale = p_scale;
	_rebuild_transform();
}

Vector2 CanvasLayer::get_scale() const {
	_refresh_decomposition();
	return scale;
}

Transform2D CanvasLayer::get_final_transform() const {
	if (!follow_viewport) {
		return transform;
	}
	Transform2D follow;
	follow.scale(Vector2(follow_viewport_scale, follow_viewport_scale));
	if (Viewport *vp = _get_vp()) {
		follow = vp->get_canvas_transform() * follow;
	}
	return follow * transform;
}

void CanvasLayer::_update_follow_viewport() {
	if (!is_inside_tree()) {
		return;
	}
	if (follow_viewport) {
		Viewport *vp = _get_vp();
		ERR_FAIL_NULL_MSG(vp, "Viewport is not initialized.");
		RenderingServer::get_singleton()->canvas_set_parent(canvas, vp->find_world_2d()->get_canvas(), follow_viewport_scale);
	} else {
		RenderingServer::get_singleton()->canvas_set_parent(canvas, RID(), 1.0);
	}
}

void CanvasLayer::set_follow_viewport(bool p_enable) {
	if (follow_viewport == p_enable) {
		return;
	}
	follow_viewport = p_enable;
	_update_follow_viewport();
}

void CanvasLayer::set_follow_viewport_scale(float p_ratio) {
	follow_viewport_scale = p_ratio;
	_update_follow_viewport();
}

void CanvasLayer::set_custom_viewport(Node *p_viewport) {
	ERR_FAIL_NULL_MSG(p_viewport, "Cannot set viewport to nullptr.");
	if (is_inside_tree()) {
		Viewport *old_vp = _get_vp();
		_disconnect_parent_order(old_vp);
		_detach(old_vp);
	}

	Viewport *custom = Object::cast_to<Viewport>(p_viewport);
	custom_viewport_id = custom ? custom->get_instance_id() : ObjectID();

	if (is_inside_tree()) {
		Viewport *vp = custom ? custom : Node::get_viewport();
		ERR_FAIL_NULL_MSG(vp, "Viewport is not initialized.");
		_attach(vp);
		RenderingServer::get_singleton()->viewport_set_canvas_stacking(viewport, canvas, layer, get_index());
		RenderingServer::get_singleton()->viewport_set_canvas_transform(viewport, canvas, transform);
		// The parent's order signal and the followed canvas move with the
		// canvas, so that leaving the tree undoes exactly what was made.
		_connect_parent_order(vp);
		_update_follow_viewport();
	}
}

Node *CanvasLayer::get_custom_viewport() const {
	return Object::cast_to<Viewport>(ObjectDB::get_instance(custom_viewport_id));
}

Vector2 CanvasLayer::get_viewport_size() const {
	if (!is_inside_tree()) {
		return Vector2(1, 1);
	}
	Viewport *vp = _get_vp();
	ERR_FAIL_NULL_V_MSG(vp, Vector2(1, 1), "Viewport is not initialized.");
	return vp->get_visible_rect().size;
}

void CanvasLayer::update_draw_order() {
	if (is_inside_tree() && viewport.is_valid()) {
		RenderingServer::get_singleton()->viewport_set_canvas_stacking(viewport, canvas, layer, get_index());
	}
}

void CanvasLayer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_layer", "layer"), &CanvasLayer::set_layer);
	ClassDB::bind_method(D_METHOD("get_layer"), &CanvasLayer::get_layer);
	ClassDB::bind_method(D_METHOD("set_visible", "visible"), &CanvasLayer::set_visible);
	ClassDB::bind_method(D_METHOD("is_visible"), &CanvasLayer::is_visible);
	ClassDB::bind_method(D_METHOD("show"), &CanvasLayer::show);
	ClassDB::bind_method(D_METHOD("hide"), &CanvasLayer::hide);
	ClassDB::bind_method(D_METHOD("set_transform", "transform"), &CanvasLayer::set_transform);
	ClassDB::bind_method(D_METHOD("get_transform"), &CanvasLayer::get_transform);
	ClassDB::bind_method(D_METHOD("get_final_transform"), &CanvasLayer::get_final_transform);
	ClassDB::bind_method(D_METHOD("set_offset", "offset"), &CanvasLayer::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset"), &CanvasLayer::get_offset);
	ClassDB::bind_method(D_METHOD("set_rotation", "radians"), &CanvasLayer::set_rotation);
	ClassDB::bind_method(D_METHOD("get_rotation"), &CanvasLayer::get_rotation);
	ClassDB::bind_method(D_METHOD("set_scale", "scale"), &CanvasLayer::set_scale);
	ClassDB::bind_method(D_METHOD("get_scale"), &CanvasLayer::get_scale);
	ClassDB::bind_method(D_METHOD("set_follow_viewport", "enable"), &CanvasLayer::set_follow_viewport);
	ClassDB::bind_method(D_METHOD("is_following_viewport"), &CanvasLayer::is_following_viewport);
	ClassDB::bind_method(D_METHOD("set_follow_viewport_scale", "scale"), &CanvasLayer::set_follow_viewport_scale);
	ClassDB::bind_method(D_METHOD("get_follow_viewport_scale"), &CanvasLayer::get_follow_viewport_scale);
	ClassDB::bind_method(D_METHOD("set_custom_viewport", "viewport"), &CanvasLayer::set_custom_viewport);
	ClassDB::bind_method(D_METHOD("get_custom_viewport"), &CanvasLayer::get_custom_viewport);
	ClassDB::bind_method(D_METHOD("get_canvas"), &CanvasLayer::get_canvas);

	ADD_GROUP("Layer", "");
	ADD_PROPERTY(PropertyInfo(Variant::INT, "layer", PROPERTY_HINT_RANGE, "-2147483648,2147483647,1"), "set_layer", "get_layer");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "visible"), "set_visible", "is_visible");
	ADD_GROUP("Transform", "");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "offset", PROPERTY_HINT_NONE, "suffix:px"), "set_offset", "get_offset");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "rotation", PROPERTY_HINT_RANGE, "-1080,1080,0.1,or_less,or_greater,radians_as_degrees"), "set_rotation", "get_rotation");
	ADD_PROPERTY(PropertyInfo(Variant::VECTOR2, "scale", PROPERTY_HINT_LINK), "set_scale", "get_scale");
	ADD_PROPERTY(PropertyInfo(Variant::TRANSFORM2D, "transform", PROPERTY_HINT_NONE, "suffix:px"), "set_transform", "get_transform");
	ADD_GROUP("", "");
	ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "custom_viewport", PROPERTY_HINT_RESOURCE_TYPE, "Viewport", PROPERTY_USAGE_NONE), "set_custom_viewport", "get_custom_viewport");
	ADD_GROUP("Follow Viewport", "follow_viewport");
	ADD_PROPERTY(PropertyInfo(Variant::BOOL, "follow_viewport_enabled", PROPERTY_HINT_GROUP_ENABLE), "set_follow_viewport", "is_following_viewport");
	ADD_PROPERTY(PropertyInfo(Variant::FLOAT, "follow_viewport_scale", PROPERTY_HINT_RANGE, "0.001,1000,0.001,or_greater,or_less"), "set_follow_viewport_scale", "get_follow_viewport_scale");

	ADD_SIGNAL(MethodInfo("visibility_changed"));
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
