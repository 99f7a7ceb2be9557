#include "scene/main/viewport_texture.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "scene/main/node.h"
#include "scene/main/viewport.h"
#include "servers/rendering/rendering_server.h"

void ViewportTexture::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_viewport_path_in_scene", "path"), &ViewportTexture::set_viewport_path_in_scene);
	ClassDB::bind_method(D_METHOD("get_viewport_path_in_scene"), &ViewportTexture::get_viewport_path_in_scene);
	ADD_PROPERTY(PropertyInfo(Variant::NODE_PATH, "viewport_path", PROPERTY_HINT_NODE_PATH_VALID_TYPES, "Viewport", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NODE_PATH_FROM_SCENE_ROOT), "set_viewport_path_in_scene", "get_viewport_path_in_scene");
}

void ViewportTexture::_err_print_viewport_not_set() const {
	if (_report_unbound()) {
		ERR_PRINT("Viewport Texture must be set to use it.");
	}
}

void ViewportTexture::_unbind() {
	if (vp) {
		vp->bound_textures.erase(this);
		vp = nullptr;
	}
}

void ViewportTexture::set_viewport_path_in_scene(const NodePath &p_path) {
	if (viewport_path == p_path) {
		return;
	}
	viewport_path = p_path;
	reset_local_to_scene();
	if (get_local_scene() && !viewport_path.is_empty()) {
		setup_local_to_scene();
		return;
	}
	if (viewport_path.is_empty()) {
		needs_rebind = false;
	}
	emit_changed();
}

void ViewportTexture::reset_local_to_scene() {
	needs_rebind = true;
	_unbind();
	if (proxy.is_valid() && placeholder_texture.is_null()) {
		if (RenderingServer *rs = RenderingServer::get_singleton()) {
			placeholder_texture = rs->texture_2d_placeholder_create();
			rs->texture_proxy_update(proxy, placeholder_texture);
		}
	}
}

void ViewportTexture::setup_local_to_scene() {
	if (!needs_rebind || awaiting_scene_ready) {
		return;
	}
	Node *scene = get_local_scene();
	if (!scene) {
		return;
	}
	_unbind();
	if (scene->is_node_ready()) {
		_setup_local_to_scene(scene);
	} else {
		scene->connect(StringName("ready"), callable_mp(this, &ViewportTexture::_setup_local_to_scene).bind(scene), CONNECT_ONE_SHOT);
		awaiting_scene_ready = true;
	}
}

void ViewportTexture::_setup_local_to_scene(Node *p_loc_scene) {
	awaiting_scene_ready = false;
	ERR_FAIL_NULL(p_loc_scene);

	Node *vpn = p_loc_scene->get_node_or_null(viewport_path);
	ERR_FAIL_NULL_MSG(vpn, "Path to node is invalid: '" + String(viewport_path) + "'.");

	vp = Object::cast_to<Viewport>(vpn);
	ERR_FAIL_NULL_MSG(vp, "Path to node does not point to a viewport: '" + String(viewport_path) + "'.");

	vp->bound_textures.insert(this);

	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	if (placeholder_texture.is_valid()) {
		rs->texture_proxy_update(proxy, vp->render_target_texture);
		rs->free_rid(placeholder_texture);
		placeholder_texture = RID();
	} else {
		ERR_FAIL_COND(proxy.is_valid());
		proxy = rs->texture_proxy_create(vp->render_target_texture);
	}
	needs_rebind = false;
	emit_changed();
}

RID ViewportTexture::get_rid() const {
	if (proxy.is_null()) {
		RenderingServer *rs = RenderingServer::get_singleton();
		ERR_FAIL_NULL_V(RenderingServer::get_singleton(), RID());
		placeholder_texture = rs->texture_2d_placeholder_create();
		proxy = rs->texture_proxy_create(placeholder_texture);
	}
	return proxy;
}

int ViewportTexture::get_width() const {
	if (!vp) {
		_err_print_viewport_not_set();
		return 0;
	}
	if (vp->is_sub_viewport()) {
		return vp->size.x;
	}
	return int(vp->size.x * vp->stretch_transform.get_scale().x);
}

int ViewportTexture::get_height() const {
	if (!vp) {
		_err_print_viewport_not_set();
		return 0;
	}
	if (vp->is_sub_viewport()) {
		return vp->size.y;
	}
	return int(vp->size.y * vp->stretch_transform.get_scale().y);
}

Vector2 ViewportTexture::get_size() const {
	if (!vp) {
		_err_print_viewport_not_set();
		return Vector2();
	}
	if (vp->is_sub_viewport()) {
		return Vector2(vp->size.x, vp->size.y);
	}
	const Vector2 scale = vp->stretch_transform.get_scale();
	return Vector2(Math::ceil(vp->size.x * scale.x), Math::ceil(vp->size.y * scale.y));
}

Ref<Image> ViewportTexture::get_image() const {
	if (!vp) {
		_err_print_viewport_not_set();
		return Ref<Image>();
	}
	RenderingServer *rs = RenderingServer::get_singleton();
	ERR_FAIL_NULL_V(RenderingServer::get_singleton(), Ref<Image>());
	return rs->texture_2d_get(vp->render_target_texture);
}

ViewportTexture::ViewportTexture() {
	set_local_to_scene(true);
}

ViewportTexture::~ViewportTexture() {
	_unbind();
	RenderingServer *rs = RenderingServer::get_singleton();
	if (placeholder_texture.is_null() && proxy.is_null()) {
		return;
	}
	ERR_FAIL_NULL(RenderingServer::get_singleton());
	if (placeholder_texture.is_valid()) {
		rs->free_rid(placeholder_texture);
	}
	if (proxy.is_valid()) {
		rs->free_rid(proxy);
	}
}
