#pragma once

// The environments of the 3D renderer: a passive store of per-environment
// settings that the scene renderer reads while it renders a view. Setters
// and getters run on the rendering thread without a lock; allocation may run
// on any thread.

#include "core/templates/rid_owner.h"
#include "servers/rendering/rendering_server.h"

class RendererEnvironmentStorage {
	static RendererEnvironmentStorage *singleton;

public:
	struct Environment {
#define ENV_FIELD(m_type, m_name, m_default, m_invalid) m_type m_name = m_default;
#define ENV_FIELD_NO_GETTER(m_type, m_name, m_default) m_type m_name = m_default;
#include "servers/rendering/storage/environment_storage_fields.inc"
#undef ENV_FIELD
#undef ENV_FIELD_NO_GETTER
	};

private:
	mutable RID_Owner<Environment, true> environment_owner;

public:
	static RendererEnvironmentStorage *get_singleton() { return singleton; }

	RendererEnvironmentStorage();
	~RendererEnvironmentStorage();

	// Life cycle.
	RID environment_allocate();
	void environment_initialize(RID p_rid);
	void environment_free(RID p_rid);
	bool is_environment(RID p_rid) const;

	// Setters, in the order of their fields.
	void environment_set_background(RID p_env, RenderingServer::EnvironmentBG p_bg);
	void environment_set_sky(RID p_env, RID p_sky);
	void environment_set_sky_custom_fov(RID p_env, float p_scale);
	void environment_set_sky_orientation(RID p_env, const Basis &p_orientation);
	void environment_set_bg_color(RID p_env, const Color &p_color);
	void environment_set_bg_energy(RID p_env, float p_multiplier, float p_exposure_value);
	void environment_set_canvas_max_layer(RID p_env, int p_max_layer);
	void environment_set_ambient_light(RID p_env, const Color &p_color, RenderingServer::EnvironmentAmbientSource p_ambient = RenderingServer::ENV_AMBIENT_SOURCE_BG, float p_energy = 1.0f, float p_sky_contribution = 0.0f, RenderingServer::EnvironmentReflectionSource p_reflection_source = RenderingServer::ENV_REFLECTION_SOURCE_BG);
	void environment_set_camera_feed_id(RID p_env, int p_camera_feed_id);
	void environment_set_tonemap(RID p_env, RenderingServer::EnvironmentToneMapper p_tone_mapper, float p_exposure, float p_white);
	void environment_set_tonemap_agx_contrast(RID p_env, float p_agx_contrast);
	void environment_set_fog(RID p_env, bool p_enable, const Color &p_light_color, float p_light_energy, float p_sun_scatter, float p_density, float p_height, float p_height_density, float p_aerial_perspective, float p_sky_affect, RenderingServer::EnvironmentFogMode p_mode = RenderingServer::ENV_FOG_MODE_EXPONENTIAL);
	void environment_set_fog_depth(RID p_env, float p_curve, float p_begin, float p_end);
	void environment_set_volumetric_fog(RID p_env, bool p_enable, float p_density, const Color &p_albedo, const Color &p_emission, float p_emission_energy, float p_anisotropy, float p_length, float p_detail_spread, float p_gi_inject, bool p_temporal_reprojection, float p_temporal_reprojection_amount, float p_ambient_inject, float p_sky_affect);
	void environment_set_glow(RID p_env, bool p_enable, Vector<float> p_levels, float p_intensity, float p_strength, float p_mix, float p_bloom_threshold, RenderingServer::EnvironmentGlowBlendMode p_blend_mode, float p_hdr_bleed_threshold, float p_hdr_bleed_scale, float p_hdr_luminance_cap, float p_glow_map_strength, RID p_glow_map);
	void environment_set_ssr(RID p_env, bool p_enable, int p_max_steps, float p_fade_in, float p_fade_out, float p_depth_tolerance);
	void environment_set_ssao(RID p_env, bool p_enable, float p_radius, float p_intensity, float p_power, float p_detail, float p_horizon, float p_sharpness, float p_light_affect, float p_ao_channel_affect);
	void environment_set_ssil(RID p_env, bool p_enable, float p_radius, float p_intensity, float p_sharpness, float p_normal_rejection);
	void environment_set_sdfgi(RID p_env, bool p_enable, int p_cascades, float p_min_cell_size, RenderingServer::EnvironmentSDFGIYScale p_y_scale, bool p_use_occlusion, float p_bounce_feedback, bool p_read_sky, float p_energy, float p_normal_bias, float p_probe_bias);
	void environment_set_adjustment(RID p_env, bool p_enable, float p_brightness, float p_contrast, float p_saturation, bool p_use_1d_color_correction, RID p_color_correction);

	// Getters: environment_get_<field>, one per field of the table.
#define ENV_FIELD(m_type, m_name, m_default, m_invalid) m_type environment_get_##m_name(RID p_env) const;
#define ENV_FIELD_NO_GETTER(m_type, m_name, m_default)
#include "servers/rendering/storage/environment_storage_fields.inc"
#undef ENV_FIELD
#undef ENV_FIELD_NO_GETTER

	// The white point the tone mapper uses.
	float environment_get_white(RID p_env, bool p_limit_agx_white) const;
	// The curve constants of the selected tone mapper.
	void environment_get_tonemap_parameters(RID p_env, bool p_limit_agx_white, float *r_tonemap_parameters) const;
};
