// Canvas lights, light occluders, occluder polygons and the physics
// interpolation of items, lights and occluders.

#include "servers/rendering/renderer_canvas_cull.h"

#include "core/error/error_macros.h"
#include "servers/rendering/rendering_server_globals.h"

// Lights.

RID RendererCanvasCull::canvas_light_allocate() {
	return canvas_light_owner.allocate_rid();
}

void RendererCanvasCull::canvas_light_initialize(RID p_rid) {
	canvas_light_owner.initialize_rid(p_rid);
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(clight);
	clight->render_light = RSG::canvas_render->light_create();
}

void RendererCanvasCull::canvas_light_set_mode(RID p_light, RenderingServer::CanvasLightMode p_mode) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	if (clight->mode == p_mode) {
		return;
	}
	const RID canvas = clight->canvas;
	if (canvas.is_valid()) {
		canvas_light_attach_to_canvas(p_light, RID());
	}
	clight->mode = p_mode;
	if (canvas.is_valid()) {
		canvas_light_attach_to_canvas(p_light, canvas);
	}
}

void RendererCanvasCull::canvas_light_attach_to_canvas(RID p_light, RID p_canvas) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);

	if (clight->canvas.is_valid()) {
		Canvas *canvas = canvas_owner.get_or_null(clight->canvas);
		if (canvas) {
			if (clight->mode == RenderingServer::CANVAS_LIGHT_MODE_DIRECTIONAL) {
				canvas->directional_lights.erase(clight);
			} else {
				canvas->lights.erase(clight);
			}
		}
	}

	if (!canvas_owner.owns(p_canvas)) {
		clight->canvas = RID();
		return;
	}
	Canvas *canvas = canvas_owner.get_or_null(p_canvas);
	if (canvas == nullptr) {
		clight->canvas = RID();
		return;
	}
	clight->canvas = p_canvas;
	if (clight->mode == RenderingServer::CANVAS_LIGHT_MODE_DIRECTIONAL) {
		canvas->directional_lights.insert(clight);
	} else {
		canvas->lights.insert(clight);
	}
}

#define CANVAS_LIGHT_SETTER(m_name, m_type, m_field)                            \
	void RendererCanvasCull::m_name(RID p_light, m_type p_value) {             \
		RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light); \
		ERR_FAIL_NULL(clight);                                                   \
		clight->m_field = p_value;                                               \
	}

CANVAS_LIGHT_SETTER(canvas_light_set_enabled, bool, enabled)
CANVAS_LIGHT_SETTER(canvas_light_set_texture_scale, float, texture_scale)
CANVAS_LIGHT_SETTER(canvas_light_set_texture_offset, const Vector2 &, texture_offset)
CANVAS_LIGHT_SETTER(canvas_light_set_color, const Color &, color)
CANVAS_LIGHT_SETTER(canvas_light_set_height, float, height)
CANVAS_LIGHT_SETTER(canvas_light_set_energy, float, energy)
CANVAS_LIGHT_SETTER(canvas_light_set_item_cull_mask, int, item_cull_mask)
CANVAS_LIGHT_SETTER(canvas_light_set_item_shadow_cull_mask, int, item_shadow_cull_mask)
CANVAS_LIGHT_SETTER(canvas_light_set_directional_distance, float, directional_distance)
CANVAS_LIGHT_SETTER(canvas_light_set_blend_mode, RenderingServer::CanvasLightBlendMode, blend_mode)
CANVAS_LIGHT_SETTER(canvas_light_set_shadow_filter, RenderingServer::CanvasLightShadowFilter, shadow_filter)
CANVAS_LIGHT_SETTER(canvas_light_set_shadow_color, const Color &, shadow_color)
CANVAS_LIGHT_SETTER(canvas_light_set_shadow_smooth, float, shadow_smooth)
CANVAS_LIGHT_SETTER(canvas_light_set_interpolated, bool, interpolated)

#undef CANVAS_LIGHT_SETTER

void RendererCanvasCull::canvas_light_set_transform(RID p_light, const Transform2D &p_transform) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	if (interpolation_data.interpolation_enabled && clight->interpolated && !clight->on_transform_update_list) {
		interpolation_data.light_list_current->push_back(p_light);
		clight->on_transform_update_list = true;
	}
	clight->transform = p_transform;
}

void RendererCanvasCull::canvas_light_set_texture(RID p_light, RID p_texture) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	if (clight->texture == p_texture) {
		return;
	}
	clight->texture = p_texture;
	clight->version++;
	RSG::canvas_render->light_set_texture(clight->render_light, p_texture);
}

void RendererCanvasCull::canvas_light_set_z_range(RID p_light, int p_min_z, int p_max_z) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->z_min = p_min_z;
	clight->z_max = p_max_z;
}

void RendererCanvasCull::canvas_light_set_layer_range(RID p_light, int p_min_layer, int p_max_layer) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->layer_min = p_min_layer;
	clight->layer_max = p_max_layer;
}

void RendererCanvasCull::canvas_light_set_shadow_enabled(RID p_light, bool p_enabled) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	if (clight->shadow_enabled == p_enabled) {
		return;
	}
	clight->shadow_enabled = p_enabled;
	clight->version++;
	RSG::canvas_render->light_set_use_shadow(clight->render_light, p_enabled);
}

void RendererCanvasCull::canvas_light_reset_physics_interpolation(RID p_light) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->previous_transform = clight->transform;
}

void RendererCanvasCull::canvas_light_transform_physics_interpolation(RID p_light, const Transform2D &p_transform) {
	RendererCanvasRender::Light *clight = canvas_light_owner.get_or_null(p_light);
	ERR_FAIL_NULL(clight);
	clight->previous_transform = p_transform * clight->previous_transform;
	clight->transform = p_transform * clight->transform;
}

// Light occluders.

RID RendererCanvasCull::canvas_light_occluder_allocate() {
	return canvas_light_occluder_owner.allocate_rid();
}

void RendererCanvasCull::canvas_light_occluder_initialize(RID p_rid) {
	canvas_light_occluder_owner.initialize_rid(p_rid);
}

void RendererCanvasCull::canvas_light_occluder_attach_to_canvas(RID p_occluder, RID p_canvas) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);

	if (occluder->canvas.is_valid()) {
		Canvas *canvas = canvas_owner.get_or_null(occluder->canvas);
		if (canvas) {
			canvas->occluders.erase(occluder);
		}
	}
	if (!canvas_owner.owns(p_canvas)) {
		occluder->canvas = RID();
		return;
	}
	Canvas *canvas = canvas_owner.get_or_null(p_canvas);
	if (canvas == nullptr) {
		occluder->canvas = RID();
		return;
	}
	occluder->canvas = p_canvas;
	canvas->occluders.insert(occluder);
}

void RendererCanvasCull::canvas_light_occluder_set_enabled(RID p_occluder, bool p_enabled) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->enabled = p_enabled;
}

void RendererCanvasCull::canvas_light_occluder_set_polygon(RID p_occluder, RID p_polygon) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);

	if (occluder->polygon.is_valid()) {
		LightOccluderPolygon *occluder_poly = canvas_light_occluder_polygon_owner.get_or_null(occluder->polygon);
		if (occluder_poly) {
			occluder_poly->owners.erase(occluder);
		}
	}
	occluder->polygon = p_polygon;
	occluder->render_polygon = RID();
	if (p_polygon.is_null()) {
		return;
	}
	LightOccluderPolygon *occluder_poly = canvas_light_occluder_polygon_owner.get_or_null(p_polygon);
	if (occluder_poly == nullptr) {
		occluder->polygon = RID();
		ERR_FAIL_NULL(occluder_poly);
	}
	occluder_poly->owners.insert(occluder);
	occluder->render_polygon = occluder_poly->render_polygon;
	occluder->bounds = occluder_poly->bounds;
	occluder->cull_mode = occluder_poly->cull_mode;
}

void RendererCanvasCull::canvas_light_occluder_set_as_sdf_collision(RID p_occluder, bool p_enable) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->sdf_collision = p_enable;
}

void RendererCanvasCull::canvas_light_occluder_set_transform(RID p_occluder, const Transform2D &p_xform) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	if (interpolation_data.interpolation_enabled && occluder->interpolated && !occluder->on_transform_update_list) {
		interpolation_data.occluder_list_current->push_back(p_occluder);
		occluder->on_transform_update_list = true;
	}
	occluder->transform = p_xform;
}

void RendererCanvasCull::canvas_light_occluder_set_light_mask(RID p_occluder, int p_mask) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->light_mask = p_mask;
}

void RendererCanvasCull::canvas_light_occluder_set_interpolated(RID p_occluder, bool p_interpolated) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->interpolated = p_interpolated;
}

void RendererCanvasCull::canvas_light_occluder_reset_physics_interpolation(RID p_occluder) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->previous_transform = occluder->transform;
}

void RendererCanvasCull::canvas_light_occluder_transform_physics_interpolation(RID p_occluder, const Transform2D &p_transform) {
	RendererCanvasRender::LightOccluderInstance *occluder = canvas_light_occluder_owner.get_or_null(p_occluder);
	ERR_FAIL_NULL(occluder);
	occluder->previous_transform = p_transform * occluder->previous_transform;
	occluder->transform = p_transform * occluder->transform;
}

// Occluder polygons.

RID RendererCanvasCull::canvas_occluder_polygon_allocate() {
	return canvas_light_occluder_polygon_owner.allocate_rid();
}

void RendererCanvasCull::canvas_occluder_polygon_initialize(RID p_rid) {
	canvas_light_occluder_polygon_owner.initialize_rid(p_rid);
	LightOccluderPolygon *occluder_poly = canvas_light_occluder_polygon_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(occluder_poly);
	occluder_poly->render_polygon = RSG::canvas_render->occluder_polygon_create();
}

void RendererCanvasCull::canvas_occluder_polygon_set_shape(RID p_occluder_polygon, const Vector<Vector2> &p_shape, bool p_closed) {
	LightOccluderPolygon *occluder_poly = canvas_light_occluder_polygon_owner.get_or_null(p_occluder_polygon);
	ERR_FAIL_NULL(occluder_poly);

	const int pc = p_shape.size();
	ERR_FAIL_COND(pc < 2);

	const Vector2 *r = p_shape.ptr();
	occluder_poly->bounds = Rect2(r[0], Vector2());
	for (int i = 1; i < pc; i++) {
		occluder_poly->bounds = occluder_poly->bounds.expand(r[i]);
	}
	RSG::canvas_render->occluder_polygon_set_shape(occluder_poly->render_polygon, p_shape, p_closed);
	for (RendererCanvasRender::LightOccluderInstance *owner : occluder_poly->owners) {
		owner->bounds = occluder_poly->bounds;
	}
}

void RendererCanvasCull::canvas_occluder_polygon_set_cull_mode(RID p_occluder_polygon, RenderingServer::CanvasOccluderPolygonCullMode p_mode) {
	LightOccluderPolygon *occluder_poly = canvas_light_occluder_polygon_owner.get_or_null(p_occluder_polygon);
	ERR_FAIL_NULL(occluder_poly);
	occluder_poly->cull_mode = p_mode;
	RSG::canvas_render->occluder_polygon_set_cull_mode(occluder_poly->render_polygon, p_mode);
	for (RendererCanvasRender::LightOccluderInstance *owner : occluder_poly->owners) {
		owner->cull_mode = p_mode;
	}
}

void RendererCanvasCull::canvas_set_shadow_texture_size(int p_size) {
	RSG::canvas_render->set_shadow_texture_size(p_size);
}

// Physics interpolation of items (lights and occluders above).

void RendererCanvasCull::canvas_item_set_interpolated(RID p_item, bool p_interpolated) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->interpolated = p_interpolated;
}

void RendererCanvasCull::canvas_item_reset_physics_interpolation(RID p_item) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->previous_transform = canvas_item->transform;
}

void RendererCanvasCull::canvas_item_transform_physics_interpolation(RID p_item, const Transform2D &p_transform) {
	Item *canvas_item = canvas_item_owner.get_or_null(p_item);
	ERR_FAIL_NULL(canvas_item);
	canvas_item->previous_transform = p_transform * canvas_item->previous_transform;
	canvas_item->transform = p_transform * canvas_item->transform;
}

void RendererCanvasCull::tick() {
	if (interpolation_data.interpolation_enabled) {
		update_interpolation_tick(true);
	}
}

template <typename T, typename O>
static void _canvas_interpolation_step(O &p_owner, LocalVector<RID> *&r_current, LocalVector<RID> *&r_previous, bool p_process) {
	for (const RID &rid : *r_previous) {
		T *object = p_owner.get_or_null(rid);
		if (object && !object->on_transform_update_list) {
			object->previous_transform = object->transform;
		}
	}
	if (p_process) {
		for (const RID &rid : *r_current) {
			T *object = p_owner.get_or_null(rid);
			if (object) {
				object->previous_transform = object->transform;
				object->on_transform_update_list = false;
			}
		}
	}
	SWAP(r_current, r_previous);
	r_current->clear();
}

void RendererCanvasCull::update_interpolation_tick(bool p_process) {
	InterpolationData &d = interpolation_data;
	_canvas_interpolation_step<Item>(canvas_item_owner, d.item_list_current, d.item_list_previous, p_process);
	_canvas_interpolation_step<RendererCanvasRender::Light>(canvas_light_owner, d.light_list_current, d.light_list_previous, p_process);
	_canvas_interpolation_step<RendererCanvasRender::LightOccluderInstance>(canvas_light_occluder_owner, d.occluder_list_current, d.occluder_list_previous, p_process);
}
