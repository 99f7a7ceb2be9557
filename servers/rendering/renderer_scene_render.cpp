#include "servers/rendering/renderer_scene_render.h"

/* CameraData */

void RendererSceneRender::CameraData::set_camera(const Transform3D p_transform, const Projection p_projection, bool p_is_orthogonal, bool p_is_frustum, bool p_vaspect, const Vector2 &p_taa_jitter, float p_taa_frame_count, uint32_t p_visible_layers) {
	view_count = 1;
	is_orthogonal = p_is_orthogonal;
	is_frustum = p_is_frustum;
	vaspect = p_vaspect;
	visible_layers = p_visible_layers;

	main_transform = p_transform;
	main_projection = p_projection;

	view_offset[0] = Transform3D();
	view_projection[0] = p_projection;
	taa_jitter = p_taa_jitter;
	taa_frame_count = p_taa_frame_count;
}

bool RendererSceneRender::CameraData::set_multiview_camera(uint32_t p_view_count, const Transform3D *p_transforms, const Projection *p_projections, bool p_is_orthogonal, bool p_is_frustum, bool p_vaspect, uint32_t p_visible_layers) {
	ERR_FAIL_COND_V_MSG(p_view_count != 2, false, "Incorrect view count for stereoscopic view");

	view_count = p_view_count;
	is_orthogonal = p_is_orthogonal;
	is_frustum = p_is_frustum;
	vaspect = p_vaspect;
	visible_layers = p_visible_layers;

	Vector<Plane> planes[2];
	for (int i = 0; i < 2; i++) {
		planes[i] = p_projections[i].get_projection_planes(p_transforms[i]);
	}

	// The combined camera faces between the left plane of the left eye and
	// the right plane of the right eye.
	const Vector3 left_normal = planes[0][Projection::PLANE_LEFT].normal;
	const Vector3 right_normal = planes[1][Projection::PLANE_RIGHT].normal;
	const Vector3 z = (left_normal + right_normal).normalized();
	const Vector3 y0 = left_normal.cross(right_normal).normalized();
	const Vector3 x = y0.cross(z).normalized();
	const Vector3 y = z.cross(x).normalized();
	main_transform.basis.set_columns(x, y, z);

	// Its origin lies where those two planes meet the horizon of the left eye.
	const Plane horizon(y, p_transforms[0].origin);
	Vector3 origin;
	ERR_FAIL_COND_V_MSG(!horizon.intersect_3(planes[0][Projection::PLANE_LEFT], planes[1][Projection::PLANE_RIGHT], &origin), false, "Can't determine camera origin");
	main_transform.origin = origin;

	const Transform3D main_transform_inv = main_transform.affine_inverse();

	// Far plane half-way between the eyes' far planes.
	const Plane &far0 = planes[0][Projection::PLANE_FAR];
	const Plane &far1 = planes[1][Projection::PLANE_FAR];
	const Vector3 far_center = (far0.normal * far0.d + far1.normal * far1.d) * 0.5f;
	const Plane far_plane(-z, far_center);

	// The far corners that enclose both eyes.
	Vector3 top_left, bottom_left, top_right, bottom_right, other;

	ERR_FAIL_COND_V_MSG(!far_plane.intersect_3(planes[0][Projection::PLANE_LEFT], planes[0][Projection::PLANE_TOP], &top_left), false, "Can't determine left camera far/left/top vector");
	ERR_FAIL_COND_V_MSG(!far_plane.intersect_3(planes[1][Projection::PLANE_LEFT], planes[1][Projection::PLANE_TOP], &other), false, "Can't determine right camera far/left/top vector");
	if (y.dot(top_left) < y.dot(other)) {
		top_left = other;
	}

	ERR_FAIL_COND_V_MSG(!far_plane.intersect_3(planes[0][Projection::PLANE_LEFT], planes[0][Projection::PLANE_BOTTOM], &bottom_left), false, "Can't determine left camera far/left/bottom vector");
	ERR_FAIL_COND_V_MSG(!far_plane.intersect_3(planes[1][Projection::PLANE_LEFT], planes[1][Projection::PLANE_BOTTOM], &other), false, "Can't determine right camera far/left/bottom vector");
	if (y.dot(other) < y.dot(bottom_left)) {
		bottom_left = other;
	}

	ERR_FAIL_COND_V_MSG(!far_plane.intersect_3(planes[0][Projection::PLANE_RIGHT], planes[0][Projection::PLANE_TOP], &top_right), false, "Can't determine left camera far/right/top vector");
	ERR_FAIL_COND_V_MSG(!far_plane.intersect_3(planes[1][Projection::PLANE_RIGHT], planes[1][Projection::PLANE_TOP], &other), false, "Can't determine right camera far/right/top vector");
	if (y.dot(top_right) < y.dot(other)) {
		top_right = other;
	}

	ERR_FAIL_COND_V_MSG(!far_plane.intersect_3(planes[0][Projection::PLANE_RIGHT], planes[0][Projection::PLANE_BOTTOM], &bottom_right), false, "Can't determine left camera far/right/bottom vector");
	ERR_FAIL_COND_V_MSG(!far_plane.intersect_3(planes[1][Projection::PLANE_RIGHT], planes[1][Projection::PLANE_BOTTOM], &other), false, "Can't determine right camera far/right/bottom vector");
	if (y.dot(other) < y.dot(bottom_right)) {
		bottom_right = other;
	}

	// Top and bottom planes through the combined origin.
	const Vector3 &o = main_transform.origin;
	const Plane top((o - top_right).cross(o - top_left).normalized(), o);
	const Plane bottom((o - bottom_right).cross(o - bottom_left).normalized(), o);

	// The near plane passes through the eye that lies further forward.
	const Vector3 neg_z = -z;
	const Plane near_plane(neg_z, MAX(neg_z.dot(p_transforms[0].origin), neg_z.dot(p_transforms[1].origin)));

	Vector3 min_vec;
	ERR_FAIL_COND_V_MSG(!near_plane.intersect_3(bottom, planes[0][Projection::PLANE_LEFT], &min_vec), false, "Can't determine left camera near/left/bottom vector");
	ERR_FAIL_COND_V_MSG(!near_plane.intersect_3(bottom, planes[1][Projection::PLANE_LEFT], &other), false, "Can't determine right camera near/left/bottom vector");
	if (x.dot(other) < x.dot(min_vec)) {
		min_vec = other;
	}

	Vector3 max_vec;
	ERR_FAIL_COND_V_MSG(!near_plane.intersect_3(top, planes[0][Projection::PLANE_RIGHT], &max_vec), false, "Can't determine left camera near/right/top vector");
	ERR_FAIL_COND_V_MSG(!near_plane.intersect_3(top, planes[1][Projection::PLANE_RIGHT], &other), false, "Can't determine right camera near/right/top vector");
	if (x.dot(max_vec) < x.dot(other)) {
		max_vec = other;
	}

	const Vector3 local_min = main_transform_inv.xform(min_vec);
	const Vector3 local_max = main_transform_inv.xform(max_vec);

	const real_t z_near = -near_plane.distance_to(o);
	const real_t z_far = -far_plane.distance_to(o);

	// A collapsed frustum is refused by the projection, which keeps its
	// previous value; the views below are still placed.
	const bool frustum_valid = local_min.x < local_max.x && local_min.y < local_max.y && z_near < z_far;
	main_projection.set_frustum(local_min.x, local_max.x, local_min.y, local_max.y, z_near, z_far);

	for (uint32_t v = 0; v < view_count; v++) {
		view_offset[v] = main_transform_inv * p_transforms[v];
		view_projection[v] = p_projections[v] * Projection(view_offset[v].affine_inverse());
	}
	return frustum_valid;
}

/* Compositor effects and compositors. */

RID RendererSceneRender::compositor_effect_allocate() {
	return compositor_storage.compositor_effect_allocate();
}

void RendererSceneRender::compositor_effect_initialize(RID p_rid) {
	compositor_storage.compositor_effect_initialize(p_rid);
}

void RendererSceneRender::compositor_effect_free(RID p_rid) {
	compositor_storage.compositor_effect_free(p_rid);
}

bool RendererSceneRender::is_compositor_effect(RID p_effect) const {
	return compositor_storage.is_compositor_effect(p_effect);
}

void RendererSceneRender::compositor_effect_set_enabled(RID p_effect, bool p_enabled) {
	compositor_storage.compositor_effect_set_enabled(p_effect, p_enabled);
}

void RendererSceneRender::compositor_effect_set_callback(RID p_effect, RenderingServer::CompositorEffectCallbackType p_callback_type, const Callable &p_callback) {
	compositor_storage.compositor_effect_set_callback(p_effect, p_callback_type, p_callback);
}

void RendererSceneRender::compositor_effect_set_flag(RID p_effect, RenderingServer::CompositorEffectFlags p_flag, bool p_set) {
	compositor_storage.compositor_effect_set_flag(p_effect, p_flag, p_set);
}

RID RendererSceneRender::compositor_allocate() {
	return compositor_storage.compositor_allocate();
}

void RendererSceneRender::compositor_initialize(RID p_rid) {
	compositor_storage.compositor_initialize(p_rid);
}

void RendererSceneRender::compositor_free(RID p_rid) {
	compositor_storage.compositor_free(p_rid);
}

bool RendererSceneRender::is_compositor(RID p_compositor) const {
	return compositor_storage.is_compositor(p_compositor);
}

void RendererSceneRender::compositor_set_compositor_effects(RID p_compositor, const TypedArray<RID> &p_effects) {
	Vector<RID> effects;
	for (int i = 0; i < p_effects.size(); i++) {
		effects.push_back(p_effects[i]);
	}
	compositor_storage.compositor_set_compositor_effects(p_compositor, effects);
}

/* Environments. */

RID RendererSceneRender::environment_allocate() {
	return environment_storage.environment_allocate();
}

void RendererSceneRender::environment_initialize(RID p_rid) {
	environment_storage.environment_initialize(p_rid);
}

void RendererSceneRender::environment_free(RID p_rid) {
	environment_storage.environment_free(p_rid);
}

bool RendererSceneRender::is_environment(RID p_env) const {
	return environment_storage.is_environment(p_env);
}

void RendererSceneRender::environment_set_background(RID p_env, RenderingServer::EnvironmentBG p_bg) {
	environment_storage.environment_set_background(p_env, p_bg);
}

void RendererSceneRender::environment_set_sky(RID p_env, RID p_sky) {
	environment_storage.environment_set_sky(p_env, p_sky);
}

void RendererSceneRender::environment_set_sky_custom_fov(RID p_env, float p_scale) {
	environment_storage.environment_set_sky_custom_fov(p_env, p_scale);
}

void RendererSceneRender::environment_set_sky_orientation(RID p_env, const Basis &p_orientation) {
	environment_storage.environment_set_sky_orientation(p_env, p_orientation);
}

void RendererSceneRender::environment_set_bg_color(RID p_env, const Color &p_color) {
	environment_storage.environment_set_bg_color(p_env, p_color);
}

void RendererSceneRender::environment_set_bg_energy(RID p_env, float p_multiplier, float p_exposure_value) {
	environment_storage.environment_set_bg_energy(p_env, p_multiplier, p_exposure_value);
}

void RendererSceneRender::environment_set_canvas_max_layer(RID p_env, int p_max_layer) {
	environment_storage.environment_set_canvas_max_layer(p_env, p_max_layer);
}

void RendererSceneRender::environment_set_ambient_light(RID p_env, const Color &p_color, RenderingServer::EnvironmentAmbientSource p_ambient, float p_energy, float p_sky_contribution, RenderingServer::EnvironmentReflectionSource p_reflection_source) {
	environment_storage.environment_set_ambient_light(p_env, p_color, p_ambient, p_energy, p_sky_contribution, p_reflection_source);
}

void RendererSceneRender::environment_set_camera_feed_id(RID p_env, int p_camera_feed_id) {
	environment_storage.environment_set_camera_feed_id(p_env, p_camera_feed_id);
}

void RendererSceneRender::environment_set_tonemap(RID p_env, RenderingServer::EnvironmentToneMapper p_tone_mapper, float p_exposure, float p_white) {
	environment_storage.environment_set_tonemap(p_env, p_tone_mapper, p_exposure, p_white);
}

void RendererSceneRender::environment_set_tonemap_agx_contrast(RID p_env, float p_agx_contrast) {
	environment_storage.environment_set_tonemap_agx_contrast(p_env, p_agx_contrast);
}

void RendererSceneRender::environment_set_fog(RID p_env, bool p_enable, const Color &p_light_color, float p_light_energy, float p_sun_scatter, float p_density, float p_height, float p_height_density, float p_aerial_perspective, float p_sky_affect, RenderingServer::EnvironmentFogMode p_mode) {
	environment_storage.environment_set_fog(p_env, p_enable, p_light_color, p_light_energy, p_sun_scatter, p_density, p_height, p_height_density, p_aerial_perspective, p_sky_affect, p_mode);
}

void RendererSceneRender::environment_set_fog_depth(RID p_env, float p_curve, float p_begin, float p_end) {
	environment_storage.environment_set_fog_depth(p_env, p_curve, p_begin, p_end);
}

void RendererSceneRender::environment_set_volumetric_fog(RID p_env, bool p_enable, float p_density, const Color &p_albedo, const Color &p_emission, float p_emission_energy, float p_anisotropy, float p_length, float p_detail_spread, float p_gi_inject, bool p_temporal_reprojection, float p_temporal_reprojection_amount, float p_ambient_inject, float p_sky_affect) {
	environment_storage.environment_set_volumetric_fog(p_env, p_enable, p_density, p_albedo, p_emission, p_emission_energy, p_anisotropy, p_length, p_detail_spread, p_gi_inject, p_temporal_reprojection, p_temporal_reprojection_amount, p_ambient_inject, p_sky_affect);
}

void RendererSceneRender::environment_set_glow(RID p_env, bool p_enable, Vector<float> p_levels, float p_intensity, float p_strength, float p_mix, float p_bloom_threshold, RenderingServer::EnvironmentGlowBlendMode p_blend_mode, float p_hdr_bleed_threshold, float p_hdr_bleed_scale, float p_hdr_luminance_cap, float p_glow_map_strength, RID p_glow_map) {
	environment_storage.environment_set_glow(p_env, p_enable, p_levels, p_intensity, p_strength, p_mix, p_bloom_threshold, p_blend_mode, p_hdr_bleed_threshold, p_hdr_bleed_scale, p_hdr_luminance_cap, p_glow_map_strength, p_glow_map);
}

void RendererSceneRender::environment_set_ssr(RID p_env, bool p_enable, int p_max_steps, float p_fade_in, float p_fade_out, float p_depth_tolerance) {
	environment_storage.environment_set_ssr(p_env, p_enable, p_max_steps, p_fade_in, p_fade_out, p_depth_tolerance);
}

void RendererSceneRender::environment_set_ssao(RID p_env, bool p_enable, float p_radius, float p_intensity, float p_power, float p_detail, float p_horizon, float p_sharpness, float p_light_affect, float p_ao_channel_affect) {
	environment_storage.environment_set_ssao(p_env, p_enable, p_radius, p_intensity, p_power, p_detail, p_horizon, p_sharpness, p_light_affect, p_ao_channel_affect);
}

void RendererSceneRender::environment_set_ssil(RID p_env, bool p_enable, float p_radius, float p_intensity, float p_sharpness, float p_normal_rejection) {
	environment_storage.environment_set_ssil(p_env, p_enable, p_radius, p_intensity, p_sharpness, p_normal_rejection);
}

void RendererSceneRender::environment_set_sdfgi(RID p_env, bool p_enable, int p_cascades, float p_min_cell_size, RenderingServer::EnvironmentSDFGIYScale p_y_scale, bool p_use_occlusion, float p_bounce_feedback, bool p_read_sky, float p_energy, float p_normal_bias, float p_probe_bias) {
	environment_storage.environment_set_sdfgi(p_env, p_enable, p_cascades, p_min_cell_size, p_y_scale, p_use_occlusion, p_bounce_feedback, p_read_sky, p_energy, p_normal_bias, p_probe_bias);
}

void RendererSceneRender::environment_set_adjustment(RID p_env, bool p_enable, float p_brightness, float p_contrast, float p_saturation, bool p_use_1d_color_correction, RID p_color_correction) {
	environment_storage.environment_set_adjustment(p_env, p_enable, p_brightness, p_contrast, p_saturation, p_use_1d_color_correction, p_color_correction);
}
