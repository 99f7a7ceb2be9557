#pragma once

// How a 3D world is lit and post-processed. Each environment owns one
// environment object of the rendering server and keeps its own copy of every
// setting; a setter stores its value and sends the whole bundle of its group
// in one server call. The registration (methods, property table, constants)
// is in environment_bind.cpp.

#include "core/io/resource.h"
#include "core/math/color.h"
#include "core/math/vector3.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "scene/resources/sky.h"
#include "scene/resources/texture.h"

class RenderingServer;

class Environment : public Resource {
	OVCLASS(Environment, Resource);

public:
	// The values are those of the rendering server's matching enumerations.
	// Values outside an enumeration are stored and sent unchanged, so each
	// is a plain int underneath and any integer is a value of it.
	enum BGMode : int {
		BG_CLEAR_COLOR,
		BG_COLOR,
		BG_SKY,
		BG_CANVAS,
		BG_KEEP,
		BG_CAMERA_FEED,
		BG_MAX
	};

	enum AmbientSource : int {
		AMBIENT_SOURCE_BG,
		AMBIENT_SOURCE_DISABLED,
		AMBIENT_SOURCE_COLOR,
		AMBIENT_SOURCE_SKY,
	};

	enum ReflectionSource : int {
		REFLECTION_SOURCE_BG,
		REFLECTION_SOURCE_DISABLED,
		REFLECTION_SOURCE_SKY,
	};

	enum ToneMapper : int {
		TONE_MAPPER_LINEAR,
		TONE_MAPPER_REINHARDT,
		TONE_MAPPER_FILMIC,
		TONE_MAPPER_ACES,
		TONE_MAPPER_AGX,
	};

	enum SDFGIYScale : int {
		SDFGI_Y_SCALE_50_PERCENT,
		SDFGI_Y_SCALE_75_PERCENT,
		SDFGI_Y_SCALE_100_PERCENT,
	};

	enum GlowBlendMode : int {
		GLOW_BLEND_MODE_ADDITIVE,
		GLOW_BLEND_MODE_SCREEN,
		GLOW_BLEND_MODE_SOFTLIGHT,
		GLOW_BLEND_MODE_REPLACE,
		GLOW_BLEND_MODE_MIX,
	};

	enum FogMode : int {
		FOG_MODE_EXPONENTIAL,
		FOG_MODE_DEPTH,
	};

private:
	RID environment;
	// Whether the constructor made the server's environment (a server existed).
	bool has_server_environment = false;

	// Background.
	BGMode bg_mode = BG_CLEAR_COLOR;
	Ref<Sky> bg_sky;
	float bg_sky_custom_fov = 0.0f;
	Vector3 bg_sky_rotation;
	Color bg_color = Color(0, 0, 0, 1);
	int bg_canvas_max_layer = 0;
	int bg_camera_feed_id = 1;
	float bg_energy_multiplier = 1.0f;
	float bg_intensity = 30000.0f; // In nits.

	// Ambient light.
	Color ambient_color = Color(0, 0, 0, 1);
	AmbientSource ambient_source = AMBIENT_SOURCE_BG;
	float ambient_energy = 1.0f;
	float ambient_sky_contribution = 1.0f;
	ReflectionSource reflection_source = REFLECTION_SOURCE_BG;

	// Tonemap.
	ToneMapper tone_mapper = TONE_MAPPER_LINEAR;
	float tonemap_exposure = 1.0f;
	float tonemap_white = 1.0f;
	float tonemap_agx_white = 16.29f;
	float tonemap_agx_contrast = 1.25f;

	// SSR.
	bool ssr_enabled = false;
	int ssr_max_steps = 64;
	float ssr_fade_in = 0.15f;
	float ssr_fade_out = 2.0f;
	float ssr_depth_tolerance = 0.5f;

	// SSAO.
	bool ssao_enabled = false;
	float ssao_radius = 1.0f;
	float ssao_intensity = 2.0f;
	float ssao_power = 1.5f;
	float ssao_detail = 0.5f;
	float ssao_horizon = 0.06f;
	float ssao_sharpness = 0.98f;
	float ssao_direct_light_affect = 0.0f;
	float ssao_ao_channel_affect = 0.0f;

	// SSIL.
	bool ssil_enabled = false;
	float ssil_radius = 5.0f; // In metres.
	float ssil_intensity = 1.0f;
	float ssil_sharpness = 0.98f;
	float ssil_normal_rejection = 1.0f;

	// SDFGI.
	bool sdfgi_enabled = false;
	int sdfgi_cascades = 4;
	float sdfgi_min_cell_size = 0.2f;
	SDFGIYScale sdfgi_y_scale = SDFGI_Y_SCALE_75_PERCENT;
	bool sdfgi_use_occlusion = false;
	float sdfgi_bounce_feedback = 0.5f;
	bool sdfgi_read_sky_light = true;
	float sdfgi_energy = 1.0f;
	float sdfgi_normal_bias = 1.1f;
	float sdfgi_probe_bias = 1.1f;

	// Glow.
	bool glow_enabled = false;
	Vector<float> glow_levels; // Always 7 entries.
	bool glow_normalize_levels = false;
	float glow_intensity = 0.3f;
	float glow_strength = 1.0f;
	float glow_mix = 0.05f;
	float glow_bloom = 0.0f;
	GlowBlendMode glow_blend_mode = GLOW_BLEND_MODE_SCREEN;
	float glow_hdr_bleed_threshold = 1.0f;
	float glow_hdr_bleed_scale = 2.0f;
	float glow_hdr_luminance_cap = 12.0f;
	float glow_map_strength = 0.8f;
	Ref<Texture> glow_map;

	// Fog.
	bool fog_enabled = false;
	FogMode fog_mode = FOG_MODE_EXPONENTIAL;
	Color fog_light_color = Color(0.518f, 0.553f, 0.608f, 1.0f);
	float fog_light_energy = 1.0f;
	float fog_sun_scatter = 0.0f;
	float fog_density = 0.01f;
	float fog_height = 0.0f; // In metres.
	float fog_height_density = 0.0f;
	float fog_aerial_perspective = 0.0f;
	float fog_sky_affect = 1.0f;
	float fog_depth_curve = 1.0f;
	float fog_depth_begin = 10.0f; // In metres.
	float fog_depth_end = 100.0f; // In metres.

	// Volumetric fog.
	bool volumetric_fog_enabled = false;
	float volumetric_fog_density = 0.05f;
	Color volumetric_fog_albedo = Color(1, 1, 1, 1);
	Color volumetric_fog_emission = Color(0, 0, 0, 1);
	float volumetric_fog_emission_energy = 1.0f;
	float volumetric_fog_anisotropy = 0.2f;
	float volumetric_fog_length = 64.0f; // In metres.
	float volumetric_fog_detail_spread = 2.0f;
	float volumetric_fog_gi_inject = 1.0f;
	float volumetric_fog_ambient_inject = 0.0f;
	float volumetric_fog_sky_affect = 1.0f;
	bool volumetric_fog_temporal_reproject = true;
	float volumetric_fog_temporal_reproject_amount = 0.9f;

	// Adjustment.
	bool adjustment_enabled = false;
	float adjustment_brightness = 1.0f;
	float adjustment_contrast = 1.0f;
	float adjustment_saturation = 1.0f;
	bool use_1d_color_correction = true;
	Ref<Texture> adjustment_color_correction;

	// The rendering server, or null: silently when this environment was made
	// without one, after reporting it when the server went away since.
	RenderingServer *_server() const;

	// The bundles, each sent whole in one server call.
	void _update_bg_energy();
	void _update_ambient_light();
	void _update_tonemap();
	void _update_ssr();
	void _update_ssao();
	void _update_ssil();
	void _update_sdfgi();
	void _update_glow();
	void _update_fog();
	void _update_fog_depth();
	void _update_volumetric_fog();
	void _update_adjustment();

protected:
	static void _bind_methods();
	// Accepts the three legacy sky names of an older layout.
	bool _set(const StringName &p_name, const Variant &p_value);
	// Changes nothing: every property is always listed.
	void _validate_property(PropertyInfo &p_property) const;

public:
	RID get_rid() const override;

	// Background.
	void set_background(BGMode p_bg);
	BGMode get_background() const;
	void set_sky(const Ref<Sky> &p_sky);
	Ref<Sky> get_sky() const;
	void set_sky_custom_fov(float p_scale);
	float get_sky_custom_fov() const;
	void set_sky_rotation(const Vector3 &p_rotation);
	Vector3 get_sky_rotation() const;
	void set_bg_color(const Color &p_color);
	Color get_bg_color() const;
	void set_bg_energy_multiplier(float p_multiplier);
	float get_bg_energy_multiplier() const;
	void set_bg_intensity(float p_intensity);
	float get_bg_intensity() const;
	void set_canvas_max_layer(int p_max_layer);
	int get_canvas_max_layer() const;
	void set_camera_feed_id(int p_id);
	int get_camera_feed_id() const;

	// Ambient light.
	void set_ambient_light_color(const Color &p_color);
	Color get_ambient_light_color() const;
	void set_ambient_source(AmbientSource p_source);
	AmbientSource get_ambient_source() const;
	void set_ambient_light_energy(float p_energy);
	float get_ambient_light_energy() const;
	// Clamped to [0, 1].
	void set_ambient_light_sky_contribution(float p_ratio);
	float get_ambient_light_sky_contribution() const;

	// Reflected light.
	void set_reflection_source(ReflectionSource p_source);
	ReflectionSource get_reflection_source() const;

	// Tonemap.
	void set_tonemapper(ToneMapper p_tone_mapper);
	ToneMapper get_tonemapper() const;
	void set_tonemap_exposure(float p_exposure);
	float get_tonemap_exposure() const;
	void set_tonemap_white(float p_white);
	float get_tonemap_white() const;
	void set_tonemap_agx_white(float p_white);
	float get_tonemap_agx_white() const;
	void set_tonemap_agx_contrast(float p_agx_contrast);
	float get_tonemap_agx_contrast() const;

	// SSR.
	void set_ssr_enabled(bool p_enabled);
	bool is_ssr_enabled() const;
	void set_ssr_max_steps(int p_steps);
	int get_ssr_max_steps() const;
	// Both fades keep the larger of the value and 0.
	void set_ssr_fade_in(float p_fade_in);
	float get_ssr_fade_in() const;
	void set_ssr_fade_out(float p_fade_out);
	float get_ssr_fade_out() const;
	void set_ssr_depth_tolerance(float p_depth_tolerance);
	float get_ssr_depth_tolerance() const;

	// SSAO.
	void set_ssao_enabled(bool p_enabled);
	bool is_ssao_enabled() const;
	void set_ssao_radius(float p_radius);
	float get_ssao_radius() const;
	void set_ssao_intensity(float p_intensity);
	float get_ssao_intensity() const;
	void set_ssao_power(float p_power);
	float get_ssao_power() const;
	void set_ssao_detail(float p_detail);
	float get_ssao_detail() const;
	void set_ssao_horizon(float p_horizon);
	float get_ssao_horizon() const;
	void set_ssao_sharpness(float p_sharpness);
	float get_ssao_sharpness() const;
	void set_ssao_direct_light_affect(float p_direct_light_affect);
	float get_ssao_direct_light_affect() const;
	void set_ssao_ao_channel_affect(float p_ao_channel_affect);
	float get_ssao_ao_channel_affect() const;

	// SSIL.
	void set_ssil_enabled(bool p_enabled);
	bool is_ssil_enabled() const;
	void set_ssil_radius(float p_radius);
	float get_ssil_radius() const;
	void set_ssil_intensity(float p_intensity);
	float get_ssil_intensity() const;
	void set_ssil_sharpness(float p_sharpness);
	float get_ssil_sharpness() const;
	void set_ssil_normal_rejection(float p_normal_rejection);
	float get_ssil_normal_rejection() const;

	// SDFGI.
	void set_sdfgi_enabled(bool p_enabled);
	bool is_sdfgi_enabled() const;
	// 1 to 8; any other count is refused.
	void set_sdfgi_cascades(int p_cascades);
	int get_sdfgi_cascades() const;
	void set_sdfgi_min_cell_size(float p_size);
	float get_sdfgi_min_cell_size() const;
	// The two distances are derived from the minimum cell size and the
	// cascade count; setting one stores the cell size that gives it.
	void set_sdfgi_max_distance(float p_distance);
	float get_sdfgi_max_distance() const;
	void set_sdfgi_cascade0_distance(float p_distance);
	float get_sdfgi_cascade0_distance() const;
	void set_sdfgi_y_scale(SDFGIYScale p_y_scale);
	SDFGIYScale get_sdfgi_y_scale() const;
	void set_sdfgi_use_occlusion(bool p_enabled);
	bool is_sdfgi_using_occlusion() const;
	void set_sdfgi_bounce_feedback(float p_amount);
	float get_sdfgi_bounce_feedback() const;
	void set_sdfgi_read_sky_light(bool p_enabled);
	bool is_sdfgi_reading_sky_light() const;
	void set_sdfgi_energy(float p_energy);
	float get_sdfgi_energy() const;
	void set_sdfgi_normal_bias(float p_bias);
	float get_sdfgi_normal_bias() const;
	void set_sdfgi_probe_bias(float p_bias);
	float get_sdfgi_probe_bias() const;

	// Glow.
	void set_glow_enabled(bool p_enabled);
	bool is_glow_enabled() const;
	// One of the seven levels, 0 to 6.
	void set_glow_level(int p_level, float p_intensity);
	float get_glow_level(int p_level) const;
	void set_glow_normalized(bool p_normalized);
	bool is_glow_normalized() const;
	void set_glow_intensity(float p_intensity);
	float get_glow_intensity() const;
	void set_glow_strength(float p_strength);
	float get_glow_strength() const;
	void set_glow_mix(float p_mix);
	float get_glow_mix() const;
	void set_glow_bloom(float p_threshold);
	float get_glow_bloom() const;
	void set_glow_blend_mode(GlowBlendMode p_mode);
	GlowBlendMode get_glow_blend_mode() const;
	void set_glow_hdr_bleed_threshold(float p_threshold);
	float get_glow_hdr_bleed_threshold() const;
	void set_glow_hdr_bleed_scale(float p_scale);
	float get_glow_hdr_bleed_scale() const;
	void set_glow_hdr_luminance_cap(float p_amount);
	float get_glow_hdr_luminance_cap() const;
	void set_glow_map_strength(float p_strength);
	float get_glow_map_strength() const;
	void set_glow_map(const Ref<Texture> &p_glow_map);
	Ref<Texture> get_glow_map() const;

	// Fog.
	void set_fog_enabled(bool p_enabled);
	bool is_fog_enabled() const;
	// Resets the density before it stores the mode.
	void set_fog_mode(FogMode p_mode);
	FogMode get_fog_mode() const;
	void set_fog_light_color(const Color &p_light_color);
	Color get_fog_light_color() const;
	void set_fog_light_energy(float p_amount);
	float get_fog_light_energy() const;
	void set_fog_sun_scatter(float p_amount);
	float get_fog_sun_scatter() const;
	void set_fog_density(float p_amount);
	float get_fog_density() const;
	void set_fog_height(float p_amount);
	float get_fog_height() const;
	void set_fog_height_density(float p_amount);
	float get_fog_height_density() const;
	void set_fog_aerial_perspective(float p_aerial_perspective);
	float get_fog_aerial_perspective() const;
	void set_fog_sky_affect(float p_sky_affect);
	float get_fog_sky_affect() const;
	void set_fog_depth_curve(float p_curve);
	float get_fog_depth_curve() const;
	// Begin never ends above end: each setter moves the other bound along.
	void set_fog_depth_begin(float p_begin);
	float get_fog_depth_begin() const;
	void set_fog_depth_end(float p_end);
	float get_fog_depth_end() const;

	// Volumetric fog.
	void set_volumetric_fog_enabled(bool p_enable);
	bool is_volumetric_fog_enabled() const;
	void set_volumetric_fog_density(float p_density);
	float get_volumetric_fog_density() const;
	void set_volumetric_fog_albedo(Color p_color);
	Color get_volumetric_fog_albedo() const;
	void set_volumetric_fog_emission(Color p_color);
	Color get_volumetric_fog_emission() const;
	void set_volumetric_fog_emission_energy(float p_begin);
	float get_volumetric_fog_emission_energy() const;
	void set_volumetric_fog_anisotropy(float p_anisotropy);
	float get_volumetric_fog_anisotropy() const;
	void set_volumetric_fog_length(float p_length);
	float get_volumetric_fog_length() const;
	// Clamped to [0.5, 6].
	void set_volumetric_fog_detail_spread(float p_detail_spread);
	float get_volumetric_fog_detail_spread() const;
	void set_volumetric_fog_gi_inject(float p_gi_inject);
	float get_volumetric_fog_gi_inject() const;
	void set_volumetric_fog_ambient_inject(float p_ambient_inject);
	float get_volumetric_fog_ambient_inject() const;
	void set_volumetric_fog_sky_affect(float p_sky_affect);
	float get_volumetric_fog_sky_affect() const;
	void set_volumetric_fog_temporal_reprojection_enabled(bool p_enable);
	bool is_volumetric_fog_temporal_reprojection_enabled() const;
	void set_volumetric_fog_temporal_reprojection_amount(float p_amount);
	float get_volumetric_fog_temporal_reprojection_amount() const;

	// Adjustment.
	void set_adjustment_enabled(bool p_enabled);
	bool is_adjustment_enabled() const;
	void set_adjustment_brightness(float p_brightness);
	float get_adjustment_brightness() const;
	void set_adjustment_contrast(float p_contrast);
	float get_adjustment_contrast() const;
	void set_adjustment_saturation(float p_saturation);
	float get_adjustment_saturation() const;
	// A 2D texture is a one-dimensional colour correction; a gradient texture
	// is watched so that editing the gradient re-sends the adjustments.
	void set_adjustment_color_correction(Ref<Texture> p_color_correction);
	Ref<Texture> get_adjustment_color_correction() const;

	Environment();
	~Environment() override;
};

VARIANT_ENUM_CAST(Environment::BGMode)
VARIANT_ENUM_CAST(Environment::AmbientSource)
VARIANT_ENUM_CAST(Environment::ReflectionSource)
VARIANT_ENUM_CAST(Environment::ToneMapper)
VARIANT_ENUM_CAST(Environment::SDFGIYScale)
VARIANT_ENUM_CAST(Environment::GlowBlendMode)
VARIANT_ENUM_CAST(Environment::FogMode)
