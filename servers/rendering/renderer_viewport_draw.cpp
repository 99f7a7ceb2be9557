// Drawing: the 3D render buffers and their scaling, one viewport, and every
// active viewport each frame.

#include "servers/rendering/renderer_viewport.h"

#include "core/config/engine.h"
#include "core/math/geometry_2d.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/templates/local_vector.h"
#include "core/templates/rb_map.h"
#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/renderer_canvas_render.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/renderer_scene_occlusion_cull.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/light_storage.h"
#include "servers/rendering/storage/texture_storage.h"
#include "servers/rendering/storage/utilities.h"
#include "servers/xr/xr_interface.h"
#include "servers/xr/xr_server.h"

/* 3D render buffers and scaling. */

namespace {

enum ScalingKind {
	SCALING_KIND_NONE,
	SCALING_KIND_SPATIAL,
	SCALING_KIND_TEMPORAL,
};

// 255 lies outside the enumeration: no scaling method is in use.
constexpr RenderingServer::ViewportScaling3DMode SCALING_3D_MODE_OFF = (RenderingServer::ViewportScaling3DMode)255;

ScalingKind _scaling_kind(RenderingServer::ViewportScaling3DMode p_mode) {
	switch (p_mode) {
		case RenderingServer::VIEWPORT_SCALING_3D_MODE_BILINEAR:
		case RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR:
		case RenderingServer::VIEWPORT_SCALING_3D_MODE_METALFX_SPATIAL:
			return SCALING_KIND_SPATIAL;
		case RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR2:
		case RenderingServer::VIEWPORT_SCALING_3D_MODE_METALFX_TEMPORAL:
			return SCALING_KIND_TEMPORAL;
		default:
			return SCALING_KIND_NONE;
	}
}

// The rendering device of this build offers no feature queries: with no
// device, or a device that cannot be asked, neither MetalFX mode is
// supported and their scale limits are never read.
bool _metalfx_spatial_supported() {
	return false;
}

bool _metalfx_temporal_supported() {
	return false;
}

double _metalfx_temporal_min_scale() {
	return 1.0;
}

double _metalfx_temporal_max_scale() {
	return 1.0;
}

} // namespace

void RendererViewport::_configure_3d_render_buffers(Viewport *p_viewport) {
	if (p_viewport->render_buffers.is_null()) {
		return;
	}
	if (p_viewport->size.width == 0 || p_viewport->size.height == 0) {
		p_viewport->render_buffers.unref();
		return;
	}

	const float EPSILON = 0.0001f;
	const int width = p_viewport->size.width;
	const int height = p_viewport->size.height;
	float scaling_3d_scale = p_viewport->scaling_3d_scale;
	RenderingServer::ViewportScaling3DMode scaling_3d_mode = p_viewport->scaling_3d_mode;
	RenderingServer::ViewportMSAA msaa_3d = p_viewport->msaa_3d;
	bool use_taa = p_viewport->use_taa;
	ScalingKind scaling_kind = _scaling_kind(scaling_3d_mode);

	const bool scale_is_one = (double)scaling_3d_scale >= 1.0 - (double)EPSILON && (double)scaling_3d_scale <= 1.0 + (double)EPSILON;

	if ((!p_viewport->upscaling_allowed || scaling_kind == SCALING_KIND_SPATIAL) && scale_is_one) {
		// Spatial scaling at scale 1 is no scaling at all.
		scaling_3d_mode = SCALING_3D_MODE_OFF;
		scaling_3d_scale = 1.0f;
	} else if (scaling_3d_mode != RenderingServer::VIEWPORT_SCALING_3D_MODE_BILINEAR && scaling_3d_mode != SCALING_3D_MODE_OFF && OS::get_singleton() != nullptr && OS::get_singleton()->get_current_rendering_method() == "gl_compatibility") {
		WARN_PRINT_ONCE("MetalFX and FSR upscaling are not supported in the Compatibility renderer. Falling back to bilinear scaling.");
		scaling_3d_mode = RenderingServer::VIEWPORT_SCALING_3D_MODE_BILINEAR;
		scaling_kind = SCALING_KIND_SPATIAL;
	} else {
		if (scaling_3d_mode == RenderingServer::VIEWPORT_SCALING_3D_MODE_METALFX_SPATIAL && !_metalfx_spatial_supported()) {
			WARN_PRINT_ONCE("MetalFX spatial upscaling is not supported by the current renderer or hardware. Falling back to FSR scaling.");
			scaling_3d_mode = RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR;
		} else if (scaling_3d_mode == RenderingServer::VIEWPORT_SCALING_3D_MODE_METALFX_TEMPORAL) {
			if (_metalfx_temporal_supported()) {
				const double min_scale = _metalfx_temporal_min_scale();
				const double max_scale = _metalfx_temporal_max_scale();
				if (min_scale <= (double)scaling_3d_scale && (double)scaling_3d_scale <= max_scale) {
					if (msaa_3d != RenderingServer::VIEWPORT_MSAA_DISABLED) {
						WARN_PRINT_ONCE("MetalFX temporal upscaling does not support 3D MSAA. Disabling 3D MSAA internally.");
						msaa_3d = RenderingServer::VIEWPORT_MSAA_DISABLED;
					}
				} else {
					WARN_PRINT_ONCE(vformat("MetalFX temporal upscaling scale is outside limits; scale must be between %f and %f. Falling back to FSR 2 3D resolution scaling.", min_scale, max_scale));
					scaling_3d_mode = RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR2;
				}
			} else if (_metalfx_spatial_supported()) {
				WARN_PRINT_ONCE("MetalFX temporal upscaling is not supported by the current renderer or hardware. Falling back to MetalFX Spatial scaling.");
				scaling_kind = SCALING_KIND_SPATIAL;
				scaling_3d_mode = RenderingServer::VIEWPORT_SCALING_3D_MODE_METALFX_SPATIAL;
			} else {
				WARN_PRINT_ONCE("MetalFX upscaling is not supported by the current renderer or hardware. Falling back to FSR 2 scaling.");
				scaling_3d_mode = RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR2;
				scaling_kind = SCALING_KIND_TEMPORAL;
			}
		}

		if (scaling_3d_mode != RenderingServer::VIEWPORT_SCALING_3D_MODE_BILINEAR && scaling_3d_mode != SCALING_3D_MODE_OFF) {
			// The upscalers only upscale, and only where the viewport allows them.
			if ((double)scaling_3d_scale >= 1.0 + (double)EPSILON) {
				WARN_PRINT_ONCE("FSR 3D resolution scaling is not designed for downsampling. Falling back to bilinear 3D resolution scaling.");
				scaling_3d_mode = RenderingServer::VIEWPORT_SCALING_3D_MODE_BILINEAR;
				scaling_kind = SCALING_KIND_SPATIAL;
			} else if (!p_viewport->upscaling_allowed) {
				WARN_PRINT_ONCE("FSR 3D resolution scaling is not available. Falling back to bilinear 3D resolution scaling.");
				scaling_3d_mode = RenderingServer::VIEWPORT_SCALING_3D_MODE_BILINEAR;
				scaling_kind = SCALING_KIND_SPATIAL;
			}
		}
	}

	if (use_taa && scaling_kind == SCALING_KIND_TEMPORAL) {
		WARN_PRINT_ONCE("FSR 2 or MetalFX Temporal is not compatible with TAA. Disabling TAA internally.");
		use_taa = false;
	}

	int render_width;
	int render_height;
	switch ((unsigned int)scaling_3d_mode) { // also the off value, outside the enumeration
		case RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR:
		case RenderingServer::VIEWPORT_SCALING_3D_MODE_FSR2:
		case RenderingServer::VIEWPORT_SCALING_3D_MODE_METALFX_SPATIAL:
		case RenderingServer::VIEWPORT_SCALING_3D_MODE_METALFX_TEMPORAL:
			render_width = (int)MAX((double)(scaling_3d_scale * (float)width), 1.0);
			render_height = (int)MAX((double)(scaling_3d_scale * (float)height), 1.0);
			break;
		case SCALING_3D_MODE_OFF:
			render_width = width;
			render_height = height;
			break;
		case RenderingServer::VIEWPORT_SCALING_3D_MODE_BILINEAR:
			render_width = (int)CLAMP(scaling_3d_scale * (float)width, 1.0f, 16384.0f);
			render_height = (int)CLAMP(scaling_3d_scale * (float)height, 1.0f, 16384.0f);
			break;
		default:
			WARN_PRINT_ONCE(vformat("Unknown scaling mode: %d. Disabling 3D resolution scaling.", (int)scaling_3d_mode));
			scaling_3d_mode = SCALING_3D_MODE_OFF;
			scaling_3d_scale = 1.0f;
			render_width = width;
			render_height = height;
			break;
	}

	uint32_t jitter_phase_count = 0;
	if (scaling_kind == SCALING_KIND_TEMPORAL) {
		// Enough jitter phases to cover every output pixel of an upscaled one.
		const float ratio = (float)width / (float)render_width;
		jitter_phase_count = (uint32_t)(ratio * ratio * 8.0f);
	} else if (use_taa) {
		jitter_phase_count = 16;
	}
	p_viewport->jitter_phase_count = jitter_phase_count;
	p_viewport->internal_size = Vector2i(render_width, render_height);

	const float texture_mipmap_bias = (float)(std::log2(MIN((double)scaling_3d_scale, 1.0)) + (double)p_viewport->texture_mipmap_bias);

	Ref<RenderSceneBuffersConfiguration> rb_config;
	rb_config.instantiate();
	rb_config->set_render_target(p_viewport->render_target);
	rb_config->set_internal_size(Vector2i(render_width, render_height));
	rb_config->set_target_size(Vector2i(width, height));
	rb_config->set_view_count(p_viewport->view_count);
	rb_config->set_scaling_3d_mode(scaling_3d_mode);
	rb_config->set_msaa_3d(msaa_3d);
	rb_config->set_screen_space_aa(p_viewport->screen_space_aa);
	rb_config->set_anisotropic_filtering_level(p_viewport->anisotropic_filtering_level);
	rb_config->set_fsr_sharpness(p_viewport->fsr_sharpness);
	rb_config->set_texture_mipmap_bias(texture_mipmap_bias);
	rb_config->set_use_taa(use_taa);
	rb_config->set_use_debanding(p_viewport->use_debanding);

	p_viewport->render_buffers->configure(rb_config.ptr());
}

void RendererViewport::_draw_3d(Viewport *p_viewport) {
	_capture_timestamp("> Render 3D Scene");

	Ref<XRInterface> xr_interface;
	if (p_viewport->use_xr && XRServer::get_singleton() != nullptr) {
		xr_interface = XRServer::get_singleton()->get_primary_interface();
	}

	if (p_viewport->use_occlusion_culling && p_viewport->occlusion_buffer_dirty) {
		const float aspect = (float)p_viewport->size.width / (float)p_viewport->size.height;
		// Counted in 64 bits: a large viewport or ray count set by a script
		// must not wrap, and a negative count asks for no rays.
		const int64_t pixels = (int64_t)p_viewport->size.width * (int64_t)p_viewport->size.height;
		const int64_t thread_count = WorkerThreadPool::get_singleton() != nullptr ? (int64_t)WorkerThreadPool::get_singleton()->thread_count() : 1;
		int64_t budget = (int64_t)occlusion_rays_per_thread * thread_count;
		budget = MIN(budget, pixels / 4);
		budget = MAX(budget, pixels / 1024);
		budget = MAX(budget, (int64_t)0);
		const float buffer_height = Math::sqrt((float)budget / aspect);
		const Vector2i buffer_size((int)(aspect * buffer_height), (int)buffer_height);
		RendererSceneOcclusionCull::get_singleton()->buffer_set_size(p_viewport->self, buffer_size);
		p_viewport->occlusion_buffer_dirty = false;
	}

	const float screen_mesh_lod_threshold = p_viewport->mesh_lod_threshold / (float)p_viewport->size.width;
	RSG::scene->render_camera(p_viewport->render_buffers, p_viewport->camera, p_viewport->scenario, p_viewport->self, Vector2(p_viewport->internal_size), p_viewport->jitter_phase_count, screen_mesh_lod_threshold, p_viewport->shadow_atlas, xr_interface, &p_viewport->render_info);

	_capture_timestamp("< Render 3D Scene");
}

/* One viewport. */

Transform2D RendererViewport::_canvas_get_transform(Viewport *p_viewport, RID p_canvas, const AttachedCanvas *p_entry, const Vector2 &p_vp_size) {
	Transform2D xf = p_viewport->global_transform;

	// Snapping to pixel centres: an even size puts them half a pixel in.
	Vector2 snap_offset;
	if (p_viewport->snap_2d_transforms_to_pixel) {
		snap_offset.x = ((int)p_vp_size.x % 2) == 0 ? -0.5f : 0.0f;
		snap_offset.y = ((int)p_vp_size.y % 2) == 0 ? -0.5f : 0.0f;
	}

	float scale = 1.0f;
	const RendererCanvasCull::Canvas *canvas = RSG::canvas->canvas_owner.get_or_null(p_canvas);
	if (canvas != nullptr && p_viewport->canvas_map.has(canvas->parent)) {
		Transform2D parent_xform = p_viewport->canvas_map[canvas->parent].transform;
		if (p_viewport->snap_2d_transforms_to_pixel) {
			parent_xform.columns[2] = (parent_xform.columns[2] * canvas->parent_scale + snap_offset).ceil() / canvas->parent_scale;
		}
		xf = xf * parent_xform;
		scale = canvas->parent_scale;
	}

	Transform2D canvas_xform = p_entry->transform;
	if (p_viewport->snap_2d_transforms_to_pixel) {
		canvas_xform.columns[2] = (canvas_xform.columns[2] + snap_offset).ceil();
	}
	xf = xf * canvas_xform;

	if (scale != 1.0f && !RSG::canvas->disable_scale) {
		Transform2D pivot;
		pivot.set_origin(p_vp_size * 0.5f);
		Transform2D scaling;
		scaling.scale(Vector2(scale, scale));
		xf = pivot * scaling * pivot.affine_inverse() * xf;
	}
	return xf;
}

bool RendererViewport::_viewport_is_environment_disabled(Viewport *p_viewport) {
	// Follow the parents while the viewport inherits its environment mode.
	Viewport *viewport = p_viewport;
	int depth = 0;
	while (viewport->parent.is_valid() && viewport->disable_environment == RenderingServer::VIEWPORT_ENVIRONMENT_INHERIT) {
		Viewport *parent = viewport_owner.get_or_null(viewport->parent);
		if (parent == nullptr) {
			_err_print_error("viewport_is_environment_disabled", __FILE__, __LINE__, "Parameter \"viewport\" is null.");
			return false;
		}
		viewport = parent;
		// A parent chain that loops never settles on a mode: treat it as enabled.
		if (++depth > 4096) {
			ERR_PRINT("Viewport parent chain loops; the environment counts as enabled.");
			return false;
		}
	}
	return viewport->disable_environment == RenderingServer::VIEWPORT_ENVIRONMENT_DISABLED;
}

namespace {

struct CanvasOrderKey {
	int64_t stacking = 0;
	RID canvas;

	bool operator<(const CanvasOrderKey &p_other) const {
		if (stacking != p_other.stacking) {
			return stacking < p_other.stacking;
		}
		return canvas.get_id() < p_other.canvas.get_id();
	}

	int32_t get_layer() const { return (int32_t)(stacking >> 32); }

	CanvasOrderKey() {}
	CanvasOrderKey(int p_layer, int p_sublayer, RID p_canvas) :
			stacking(((int64_t)p_layer << 32) + p_sublayer), canvas(p_canvas) {}
};

// The transform a light or occluder is drawn with this frame.
Transform2D _interpolated_transform(bool p_interpolated, const Transform2D &p_previous, const Transform2D &p_current) {
	if (p_interpolated && RSG::canvas->is_physics_interpolation_enabled()) {
		const double fraction = Engine::get_singleton() != nullptr ? Engine::get_singleton()->physics_interpolation_fraction.get() : 1.0;
		return p_previous.interpolate_with(p_current, (real_t)fraction);
	}
	return p_current;
}

// Refreshes an occluder's cached transform for a canvas transform.
void _occluder_cache_transform(RendererCanvasRender::LightOccluderInstance *p_occluder, const Transform2D &p_xf) {
	p_occluder->transform_cache = _interpolated_transform(p_occluder->interpolated, p_occluder->previous_transform, p_occluder->transform);
	p_occluder->transform_cache = p_xf * p_occluder->transform_cache;
}

// Whether a convex polygon (given around its outline) overlaps a rectangle:
// an edge crosses the rectangle, or the rectangle's centre lies inside.
bool _polygon_overlaps_rect(const Vector<Vector2> &p_polygon, const Rect2 &p_rect) {
	const int count = p_polygon.size();
	if (count < 2) {
		return false;
	}
	for (int i = 0; i < count; i++) {
		if (p_rect.intersects_segment(p_polygon[i], p_polygon[(i + 1) % count])) {
			return true;
		}
	}
	if (count < 3) {
		return false;
	}
	const Vector2 center = p_rect.get_center();
	int positive = 0;
	int negative = 0;
	for (int i = 0; i < count; i++) {
		const Vector2 a = p_polygon[i];
		const Vector2 b = p_polygon[(i + 1) % count];
		const real_t side = (b - a).cross(center - a);
		if (side > 0) {
			positive++;
		} else if (side < 0) {
			negative++;
		}
	}
	return positive == 0 || negative == 0;
}

} // namespace

void RendererViewport::_draw_viewport(Viewport *p_viewport) {
	if (p_viewport->measure_render_time) {
		const String label = "vp_begin_" + String::num_uint64(p_viewport->self.get_id());
		RSG::utilities->capture_timestamp(label);
		timestamp_vp_map[label] = p_viewport->self;
	}

	// Making a window current only matters to a GL context; this build has none.

	const bool draws_2d = !p_viewport->disable_2d && p_viewport->view_count == 1;
	p_viewport->render_info = RenderingMethod::RenderInfo();

	bool canvas_background = false;
	bool clear_before_3d = false;
	int max_layer_under_3d = 0;
	if (RSG::scene->is_scenario(p_viewport->scenario)) {
		const RID environment = RSG::scene->scenario_get_environment(p_viewport->scenario);
		if (RSG::scene->is_environment(environment)) {
			if (draws_2d && !_viewport_is_environment_disabled(p_viewport)) {
				canvas_background = RSG::scene->environment_get_background(environment) == RenderingServer::ENV_BG_CANVAS;
				max_layer_under_3d = RSG::scene->environment_get_canvas_max_layer(environment);
			} else {
				clear_before_3d = RSG::scene->environment_get_background(environment) == RenderingServer::ENV_BG_CANVAS;
			}
		}
	}

	const bool draws_3d = RSG::scene->is_camera(p_viewport->camera) && !p_viewport->disable_3d;
	if ((canvas_background || draws_3d) && p_viewport->render_buffers.is_null()) {
		p_viewport->render_buffers = RSG::scene->render_buffers_create();
		_configure_3d_render_buffers(p_viewport);
	}

	const Color bgcolor = p_viewport->transparent_bg ? Color(0, 0, 0, 0) : RSG::texture_storage->get_default_clear_color();
	if (p_viewport->clear_mode != RenderingServer::VIEWPORT_CLEAR_NEVER) {
		RSG::texture_storage->render_target_request_clear(p_viewport->render_target, bgcolor);
		if (p_viewport->clear_mode == RenderingServer::VIEWPORT_CLEAR_ONLY_NEXT_FRAME) {
			p_viewport->clear_mode = RenderingServer::VIEWPORT_CLEAR_NEVER;
		}
	}

	if (!canvas_background && draws_3d) {
		if (clear_before_3d) {
			RSG::texture_storage->render_target_do_clear_request(p_viewport->render_target);
		}
		_draw_3d(p_viewport);
	}

	if (draws_2d) {
		const Rect2 clip_rect(0, 0, p_viewport->size.x, p_viewport->size.y);
		const Vector2 vp_size = Vector2(p_viewport->size);

		RendererCanvasRender::Light *lights = nullptr;
		RendererCanvasRender::Light *lights_with_shadow = nullptr;
		RendererCanvasRender::Light *directional_lights = nullptr;
		RendererCanvasRender::Light *directional_lights_with_shadow = nullptr;
		RBMap<CanvasOrderKey, AttachedCanvas *> canvas_map;

		if (p_viewport->sdf_active) {
			// The distance field asked for by last frame's canvases.
			const Rect2 sdf_area = Rect2(RSG::texture_storage->render_target_get_sdf_rect(p_viewport->render_target));
			RendererCanvasRender::LightOccluderInstance *occluders = nullptr;
			for (KeyValue<RID, AttachedCanvas> &E : p_viewport->canvas_map) {
				RendererCanvasCull::Canvas *canvas = RSG::canvas->canvas_owner.get_or_null(E.key);
				if (canvas == nullptr) {
					continue;
				}
				const Transform2D xf = _canvas_get_transform(p_viewport, E.key, &E.value, vp_size);
				for (RendererCanvasRender::LightOccluderInstance *occluder : canvas->occluders) {
					if (!occluder->enabled) {
						continue;
					}
					_occluder_cache_transform(occluder, xf);
					if (sdf_area.intersects(occluder->transform_cache.xform(occluder->bounds))) {
						occluder->next = occluders;
						occluders = occluder;
					}
				}
			}
			RSG::canvas_render->render_sdf(p_viewport->render_target, occluders);
			RSG::texture_storage->render_target_mark_sdf_enabled(p_viewport->render_target, true);
			p_viewport->sdf_active = false;
		} else {
			RSG::texture_storage->render_target_mark_sdf_enabled(p_viewport->render_target, false);
		}

		Rect2 shadow_rect;
		int directional_light_count = 0;

		_capture_timestamp("Cull 2D Lights");
		for (KeyValue<RID, AttachedCanvas> &E : p_viewport->canvas_map) {
			RendererCanvasCull::Canvas *canvas = RSG::canvas->canvas_owner.get_or_null(E.key);
			if (canvas == nullptr) {
				continue;
			}
			const Transform2D xf = _canvas_get_transform(p_viewport, E.key, &E.value, vp_size);

			for (RendererCanvasRender::Light *light : canvas->lights) {
				if (!light->enabled || !light->texture.is_valid()) {
					continue;
				}
				const Vector2 texture_size = RSG::texture_storage->texture_get_size(light->texture) * light->texture_scale;
				const Rect2 local_rect(light->texture_offset - texture_size / 2.0f, texture_size);

				light->transform_cache = xf * _interpolated_transform(light->interpolated, light->previous_transform, light->transform);
				light->rect_cache = light->transform_cache.xform(local_rect);

				// Touching the viewport along an edge does not count.
				if (!clip_rect.intersects(light->rect_cache)) {
					continue;
				}
				light->filter_next = lights;
				lights = light;

				Transform2D scale_to_local;
				scale_to_local.columns[0] *= local_rect.size.x;
				scale_to_local.columns[1] *= local_rect.size.y;
				scale_to_local.columns[2] = local_rect.position;
				light->light_shader_transform = light->transform_cache * scale_to_local;
				light->radius_cache = local_rect.size.length();

				if (light->shadow_enabled) {
					light->shadows_next = lights_with_shadow;
					shadow_rect = lights_with_shadow == nullptr ? light->rect_cache : shadow_rect.merge(light->rect_cache);
					lights_with_shadow = light;
				}
			}

			for (RendererCanvasRender::Light *light : canvas->directional_lights) {
				if (directional_light_count >= RenderingServer::MAX_2D_DIRECTIONAL_LIGHTS) {
					break;
				}
				if (!light->enabled) {
					continue;
				}
				light->filter_next = directional_lights;
				directional_lights = light;
				light->transform_cache = xf * _interpolated_transform(light->interpolated, light->previous_transform, light->transform);
				light->transform_cache.set_origin(Vector2());
				if (light->shadow_enabled) {
					light->shadows_next = directional_lights_with_shadow;
					directional_lights_with_shadow = light;
				}
				directional_light_count++;
			}

			canvas_map[CanvasOrderKey(E.value.layer, E.value.sublayer, E.key)] = &E.value;
		}

		int shadow_index = 0;

		if (lights_with_shadow != nullptr) {
			_capture_timestamp("> Render PointLight2D Shadows");
			_capture_timestamp("Cull LightOccluder2Ds");

			RendererCanvasRender::LightOccluderInstance *occluders = nullptr;
			for (KeyValue<RID, AttachedCanvas> &E : p_viewport->canvas_map) {
				RendererCanvasCull::Canvas *canvas = RSG::canvas->canvas_owner.get_or_null(E.key);
				if (canvas == nullptr) {
					continue;
				}
				const Transform2D xf = _canvas_get_transform(p_viewport, E.key, &E.value, vp_size);
				for (RendererCanvasRender::LightOccluderInstance *occluder : canvas->occluders) {
					if (!occluder->enabled) {
						continue;
					}
					_occluder_cache_transform(occluder, xf);
					if (shadow_rect.intersects(occluder->transform_cache.xform(occluder->bounds))) {
						occluder->next = occluders;
						occluders = occluder;
					}
				}
			}

			for (RendererCanvasRender::Light *light = lights_with_shadow; light != nullptr; light = light->shadows_next) {
				_capture_timestamp("Render PointLight2D Shadow");
				RSG::canvas_render->render_light_shadow(light->render_light, shadow_index, light->transform_cache.affine_inverse(), light->item_shadow_cull_mask, light->radius_cache / 1000.0f, (float)(light->radius_cache * 1.1), occluders, light->rect_cache);
				shadow_index++;
			}
			_capture_timestamp("< Render PointLight2D Shadows");
		}

		if (directional_lights_with_shadow != nullptr) {
			_capture_timestamp("> Render DirectionalLight2D Shadows");
			for (RendererCanvasRender::Light *light = directional_lights_with_shadow; light != nullptr; light = light->shadows_next) {
				Vector2 dir = light->transform_cache.columns[1].normalized();
				// Tiny components count as zero, so the swept region keeps no near-duplicate corners.
				if (Math::abs(dir.x) < 0.00001f) {
					dir.x = 0.0f;
				}
				if (Math::abs(dir.y) < 0.00001f) {
					dir.y = 0.0f;
				}
				const float distance = light->directional_distance;
				const Vector2 offset = dir * distance;

				// The viewport swept backwards along the light.
				Vector<Vector2> corners;
				const Vector2 end = clip_rect.get_end();
				const Vector2 rect_points[4] = { clip_rect.position, Vector2(end.x, clip_rect.position.y), end, Vector2(clip_rect.position.x, end.y) };
				for (int i = 0; i < 4; i++) {
					corners.push_back(rect_points[i]);
					corners.push_back(rect_points[i] - offset);
				}
				Vector<Vector2> swept = Geometry2D::convex_hull(corners);
				// The hull repeats its first point at the end.
				if (swept.size() > 1 && swept[0] == swept[swept.size() - 1]) {
					swept.resize(swept.size() - 1);
				}

				RendererCanvasRender::LightOccluderInstance *occluders = nullptr;
				for (KeyValue<RID, AttachedCanvas> &E : p_viewport->canvas_map) {
					RendererCanvasCull::Canvas *canvas = RSG::canvas->canvas_owner.get_or_null(E.key);
					if (canvas == nullptr) {
						continue;
					}
					const Transform2D xf = _canvas_get_transform(p_viewport, E.key, &E.value, vp_size);
					for (RendererCanvasRender::LightOccluderInstance *occluder : canvas->occluders) {
						if (!occluder->enabled) {
							continue;
						}
						_occluder_cache_transform(occluder, xf);
						const Transform2D local = occluder->transform_cache.affine_inverse();
						Vector<Vector2> local_polygon;
						for (const Vector2 &point : swept) {
							local_polygon.push_back(local.xform(point));
						}
						if (_polygon_overlaps_rect(local_polygon, occluder->bounds)) {
							occluder->next = occluders;
							occluders = occluder;
						}
					}
				}

				RSG::canvas_render->render_directional_light_shadow(light->render_light, shadow_index, light->transform_cache, light->item_shadow_cull_mask, distance, clip_rect, occluders);
				shadow_index++;
			}
			_capture_timestamp("< Render DirectionalLight2D Shadows");
		}

		bool draw_3d_pending = canvas_background;
		auto draw_3d_now = [&]() {
			RSG::texture_storage->render_target_do_clear_request(p_viewport->render_target);
			if (draws_3d) {
				_draw_3d(p_viewport);
			} else {
				RSG::scene->render_empty_scene(p_viewport->render_buffers, p_viewport->scenario, p_viewport->shadow_atlas);
			}
			draw_3d_pending = false;
		};

		if (canvas_background && !canvas_map.is_empty() && canvas_map.front()->key().get_layer() > max_layer_under_3d) {
			draw_3d_now();
		}

		for (RBMap<CanvasOrderKey, AttachedCanvas *>::Element *E = canvas_map.front(); E; E = E->next()) {
			RendererCanvasCull::Canvas *canvas = RSG::canvas->canvas_owner.get_or_null(E->key().canvas);
			if (canvas == nullptr) {
				continue;
			}
			const AttachedCanvas *entry = E->get();
			const Transform2D xf = _canvas_get_transform(p_viewport, E->key().canvas, entry, vp_size);

			RendererCanvasRender::Light *canvas_lights = nullptr;
			for (RendererCanvasRender::Light *light = lights; light != nullptr; light = light->filter_next) {
				if (entry->layer >= light->layer_min && entry->layer <= light->layer_max) {
					light->next = canvas_lights;
					canvas_lights = light;
				}
			}
			RendererCanvasRender::Light *canvas_directional_lights = nullptr;
			for (RendererCanvasRender::Light *light = directional_lights; light != nullptr; light = light->filter_next) {
				if (entry->layer >= light->layer_min && entry->layer <= light->layer_max) {
					light->next = canvas_directional_lights;
					canvas_directional_lights = light;
				}
			}

			RSG::canvas->render_canvas(p_viewport->render_target, canvas, xf, canvas_lights, canvas_directional_lights, clip_rect, p_viewport->texture_filter, p_viewport->texture_repeat, p_viewport->snap_2d_transforms_to_pixel, p_viewport->snap_2d_vertices_to_pixel, p_viewport->canvas_cull_mask, &p_viewport->render_info.info);
			if (RSG::canvas->was_sdf_used()) {
				p_viewport->sdf_active = true;
			}

			if (draw_3d_pending && E->key().get_layer() >= max_layer_under_3d) {
				draw_3d_now();
			}
		}

		if (draw_3d_pending) {
			draw_3d_now();
		}
	}

	if (RSG::texture_storage->render_target_is_clear_requested(p_viewport->render_target)) {
		RSG::texture_storage->render_target_do_clear_request(p_viewport->render_target);
	}

	if (RSG::texture_storage->render_target_get_msaa_needs_resolve(p_viewport->render_target)) {
		WARN_PRINT_ONCE("2D MSAA is enabled while there is no 2D content. Disable 2D MSAA for better performance.");
		RSG::texture_storage->render_target_do_msaa_resolve(p_viewport->render_target);
	}

	if (p_viewport->measure_render_time) {
		const String label = "vp_end_" + String::num_uint64(p_viewport->self.get_id());
		RSG::utilities->capture_timestamp(label);
		timestamp_vp_map[label] = p_viewport->self;
	}
}

/* Every active viewport. */

Vector<RendererViewport::Viewport *> RendererViewport::_sort_active_viewports() {
	// Children are put in front of their parents, so drawing the list from
	// the front draws a viewport before the viewports that show it.
	Vector<Viewport *> result;
	// Viewports waiting in the queue are those at or after `head`.
	LocalVector<Viewport *> queue;
	uint32_t head = 0;

	for (int i = active_viewports.size() - 1; i >= 0; i--) {
		Viewport *viewport = active_viewports[i];
		if (viewport->parent.is_valid()) {
			continue;
		}
		queue.push_back(viewport);
		result.insert(0, viewport);
	}

	while (head < queue.size()) {
		const Viewport *current = queue[head++];
		for (int i = active_viewports.size() - 1; i >= 0; i--) {
			Viewport *child = active_viewports[i];
			if (child->parent != current->self) {
				continue;
			}
			bool waiting = false;
			for (uint32_t j = head; j < queue.size(); j++) {
				if (queue[j] == child) {
					waiting = true;
					break;
				}
			}
			if (waiting) {
				continue;
			}
			queue.push_back(child);
			result.insert(0, child);
		}
	}

	return result;
}

void RendererViewport::_draw_xr_viewport(Viewport *p_viewport, Ref<XRInterface> &p_xr_interface, bool p_swap_buffers, HashMap<DisplayServer::WindowID, Vector<ScreenBlit>> &r_blits) {
	if (!p_xr_interface->pre_draw_viewport(p_viewport->render_target)) {
		return;
	}

	RSG::texture_storage->render_target_set_override(p_viewport->render_target, p_xr_interface->get_color_texture(), p_xr_interface->get_depth_texture(), p_xr_interface->get_velocity_texture(), p_xr_interface->get_velocity_depth_texture());
	RSG::texture_storage->render_target_set_velocity_target_size(p_viewport->render_target, p_xr_interface->get_velocity_target_size());

	// Motion vectors follow whether the interface supplies a velocity target.
	const bool has_velocity = p_xr_interface->get_velocity_texture().is_valid();
	if (has_velocity != p_viewport->force_motion_vectors) {
		const bool needed_before = _viewport_needs_motion_vectors(p_viewport);
		p_viewport->force_motion_vectors = has_velocity;
		_update_motion_vector_count(needed_before, p_viewport);
		_configure_3d_render_buffers(p_viewport);
	}

	RSG::texture_storage->render_target_set_render_region(p_viewport->render_target, p_xr_interface->get_render_region());

	RSG::scene->set_debug_draw_mode(p_viewport->debug_draw);
	_draw_viewport(p_viewport);

	const Vector<ScreenBlit> blits = p_xr_interface->post_draw_viewport(p_viewport->render_target, p_viewport->viewport_to_screen_rect);
	if (p_viewport->viewport_to_screen != DisplayServer::INVALID_WINDOW_ID && blits.size() > 0) {
		if (RSG::rasterizer->is_opengl()) {
			RSG::rasterizer->blit_render_targets_to_screen(p_viewport->viewport_to_screen, blits.ptr(), blits.size());
			RSG::rasterizer->gl_end_frame(p_swap_buffers);
		} else {
			Vector<ScreenBlit> &window_blits = r_blits[p_viewport->viewport_to_screen];
			for (const ScreenBlit &blit : blits) {
				window_blits.push_back(blit);
			}
		}
	}
}

void RendererViewport::draw_viewports(bool p_swap_buffers) {
	timestamp_vp_map.clear();

	Ref<XRInterface> xr_interface;
	if (XRServer::get_singleton() != nullptr) {
		xr_interface = XRServer::get_singleton()->get_primary_interface();
	}

	if (sorted_active_viewports_dirty) {
		sorted_active_viewports = _sort_active_viewports();
		sorted_active_viewports_dirty = false;
	}

	HashMap<DisplayServer::WindowID, Vector<ScreenBlit>> blit_to_screen_list;

	_capture_timestamp("> Render Viewports");

	draw_viewports_pass++;

	// Select, parents first.
	for (int i = sorted_active_viewports.size() - 1; i >= 0; i--) {
		Viewport *viewport = sorted_active_viewports[i];

		if (viewport->update_mode == RenderingServer::VIEWPORT_UPDATE_DISABLED || !viewport->render_target.is_valid()) {
			continue;
		}

		bool visible = viewport->viewport_to_screen_rect != Rect2();

		if (viewport->use_xr) {
			if (xr_interface.is_null()) {
				// Nothing to be sized by or drawn through.
				viewport->size = Vector2i();
				continue;
			}
			// The interface decides the size and the views.
			const Vector2 xr_size = xr_interface->get_render_target_size();
			const Vector2i size((int)xr_size.x, (int)xr_size.y);
			const uint32_t view_count = xr_interface->get_view_count();
			if (viewport->size != size || viewport->view_count != view_count) {
				viewport->size = size;
				viewport->view_count = view_count;
				RSG::texture_storage->render_target_set_size(viewport->render_target, size.x, size.y, view_count);
				_configure_3d_render_buffers(viewport);
				viewport->occlusion_buffer_dirty = true;
			}
			visible = true;
		} else {
			if (viewport->update_mode == RenderingServer::VIEWPORT_UPDATE_ALWAYS || viewport->update_mode == RenderingServer::VIEWPORT_UPDATE_ONCE) {
				visible = true;
			}
			if (viewport->update_mode == RenderingServer::VIEWPORT_UPDATE_WHEN_VISIBLE && RSG::texture_storage->render_target_was_used(viewport->render_target)) {
				visible = true;
			}
			if (viewport->update_mode == RenderingServer::VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE && viewport->parent.is_valid()) {
				const Viewport *parent = viewport_owner.get_or_null(viewport->parent);
				if (parent != nullptr && parent->last_pass == draw_viewports_pass) {
					visible = true;
				}
			}
		}

		if (!visible) {
			continue;
		}
		if (viewport->size.width >= 2 && viewport->size.height >= 2) {
			viewport->last_pass = draw_viewports_pass;
		}
	}

	int objects_drawn = 0;
	int primitives_drawn = 0;
	int draw_calls_used = 0;

	// Draw, children first.
	for (int i = 0; i < sorted_active_viewports.size(); i++) {
		Viewport *viewport = sorted_active_viewports[i];
		if (viewport->last_pass != draw_viewports_pass) {
			continue;
		}

		if (RSG::utilities->capturing_timings) {
			RSG::utilities->capture_timestamp("> Render Viewport " + String::num_int64(i));
		}

		RSG::texture_storage->render_target_set_as_unused(viewport->render_target);

		if (viewport->use_xr && xr_interface.is_valid()) {
			_draw_xr_viewport(viewport, xr_interface, p_swap_buffers, blit_to_screen_list);
		} else {
			RSG::scene->set_debug_draw_mode(viewport->debug_draw);
			_draw_viewport(viewport);

			if (viewport->viewport_to_screen != DisplayServer::INVALID_WINDOW_ID && !(viewport->viewport_render_direct_to_screen && RendererCompositor::is_low_end())) {
				ScreenBlit blit;
				blit.render_target = viewport->render_target;
				if (viewport->viewport_to_screen_rect != Rect2()) {
					blit.target_rect = Rect2i(viewport->viewport_to_screen_rect);
				} else {
					blit.target_rect = Rect2i(Point2i(), viewport->size);
				}

				if (RSG::rasterizer->is_opengl()) {
					RSG::rasterizer->blit_render_targets_to_screen(viewport->viewport_to_screen, &blit, 1);
					RSG::rasterizer->gl_end_frame(p_swap_buffers);
				} else {
					blit_to_screen_list[viewport->viewport_to_screen].push_back(blit);
				}
			}
		}

		if (viewport->update_mode == RenderingServer::VIEWPORT_UPDATE_ONCE) {
			viewport->update_mode = RenderingServer::VIEWPORT_UPDATE_DISABLED;
		}

		if (RSG::utilities->capturing_timings) {
			RSG::utilities->capture_timestamp("< Render Viewport " + String::num_int64(i));
		}

		for (int row = 0; row < (int)RenderingServer::VIEWPORT_RENDER_INFO_TYPE_MAX; row++) {
			objects_drawn += viewport->render_info.info[row][RenderingServer::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME];
			primitives_drawn += viewport->render_info.info[row][RenderingServer::VIEWPORT_RENDER_INFO_PRIMITIVES_IN_FRAME];
			draw_calls_used += viewport->render_info.info[row][RenderingServer::VIEWPORT_RENDER_INFO_DRAW_CALLS_IN_FRAME];
		}
	}

	RSG::scene->set_debug_draw_mode(RenderingServer::VIEWPORT_DEBUG_DRAW_DISABLED);

	total_objects_drawn = objects_drawn;
	total_primitives_drawn = primitives_drawn;
	total_draw_calls_used = draw_calls_used;

	_capture_timestamp("< Render Viewports");

	if (p_swap_buffers) {
		for (const KeyValue<DisplayServer::WindowID, Vector<ScreenBlit>> &E : blit_to_screen_list) {
			RSG::rasterizer->blit_render_targets_to_screen(E.key, E.value.ptr(), E.value.size());
		}
	}
}
