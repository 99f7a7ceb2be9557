#include "servers/rendering/storage/environment_storage.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

struct EnvironmentStorageTest : ::testing::Test {
	RendererEnvironmentStorage storage;
	RID env;

	void SetUp() override {
		env = storage.environment_allocate();
		storage.environment_initialize(env);
	}
	void TearDown() override {
		if (storage.is_environment(env)) {
			storage.environment_free(env);
		}
	}
};

// A getter read on a live environment and on an RID that names none.
struct EnvironmentNeutralCase {
	const char *name;
	std::function<Variant(RendererEnvironmentStorage &, RID)> get;
	Variant fresh;
	Variant invalid;
};

} // namespace

// The neutral values for an invalid RID differ from the defaults for some
// fields; both columns hold, and every invalid read reports the parameter.
TEST_F(EnvironmentStorageTest, FreshAndInvalidReadsAnswerTheirOwnValues) {
	const EnvironmentNeutralCase cases[] = {
		{ "fog_density", [](RendererEnvironmentStorage &s, RID r) { return Variant(s.environment_get_fog_density(r)); }, Variant(0.01f), Variant(0.001f) },
		{ "fog_light_color", [](RendererEnvironmentStorage &s, RID r) { return Variant(s.environment_get_fog_light_color(r)); }, Variant(Color(0.518f, 0.553f, 0.608f, 1.0f)), Variant(Color(0.5f, 0.6f, 0.7f, 1.0f)) },
		{ "fog_sky_affect", [](RendererEnvironmentStorage &s, RID r) { return Variant(s.environment_get_fog_sky_affect(r)); }, Variant(1.0f), Variant(0.0f) },
		{ "fog_depth_curve", [](RendererEnvironmentStorage &s, RID r) { return Variant(s.environment_get_fog_depth_curve(r)); }, Variant(1.0f), Variant(0.0f) },
		{ "fog_depth_begin", [](RendererEnvironmentStorage &s, RID r) { return Variant(s.environment_get_fog_depth_begin(r)); }, Variant(10.0f), Variant(0.0f) },
		{ "fog_depth_end", [](RendererEnvironmentStorage &s, RID r) { return Variant(s.environment_get_fog_depth_end(r)); }, Variant(100.0f), Variant(0.0f) },
		{ "volumetric_fog_gi_inject", [](RendererEnvironmentStorage &s, RID r) { return Variant(s.environment_get_volumetric_fog_gi_inject(r)); }, Variant(1.0f), Variant(0.0f) },
		{ "volumetric_fog_sky_affect", [](RendererEnvironmentStorage &s, RID r) { return Variant(s.environment_get_volumetric_fog_sky_affect(r)); }, Variant(1.0f), Variant(0.0f) },
		{ "sdfgi_y_scale", [](RendererEnvironmentStorage &s, RID r) { return Variant((int64_t)s.environment_get_sdfgi_y_scale(r)); }, Variant((int64_t)RenderingServer::ENV_SDFGI_Y_SCALE_75_PERCENT), Variant((int64_t)RenderingServer::ENV_SDFGI_Y_SCALE_75_PERCENT) },
		{ "glow_blend_mode", [](RendererEnvironmentStorage &s, RID r) { return Variant((int64_t)s.environment_get_glow_blend_mode(r)); }, Variant((int64_t)RenderingServer::ENV_GLOW_BLEND_MODE_SCREEN), Variant((int64_t)RenderingServer::ENV_GLOW_BLEND_MODE_SCREEN) },
		{ "volumetric_fog_temporal_reprojection", [](RendererEnvironmentStorage &s, RID r) { return Variant(s.environment_get_volumetric_fog_temporal_reprojection(r)); }, Variant(true), Variant(true) },
		{ "ssr_max_steps", [](RendererEnvironmentStorage &s, RID r) { return Variant(s.environment_get_ssr_max_steps(r)); }, Variant(64), Variant(64) },
		{ "white", [](RendererEnvironmentStorage &s, RID r) { return Variant(s.environment_get_white(r, false)); }, Variant(1.0f), Variant(1.0f) },
	};

	const RID freed = storage.environment_allocate();
	storage.environment_initialize(freed);
	storage.environment_free(freed);

	for (const EnvironmentNeutralCase &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.get(storage, env), c.fresh);
		for (const RID &bad : { RID(), freed }) {
			ErrorCapture capture;
			EXPECT_EQ(c.get(storage, bad), c.invalid);
			EXPECT_EQ(count_text(capture, "Parameter \"env\" is null."), 1);
		}
	}
}

TEST_F(EnvironmentStorageTest, SettersWriteTheirParametersInOrder) {
	storage.environment_set_fog(env, true, Color(0.1f, 0.2f, 0.3f, 1.0f), 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f, RenderingServer::ENV_FOG_MODE_DEPTH);
	EXPECT_TRUE(storage.environment_get_fog_enabled(env));
	EXPECT_EQ(storage.environment_get_fog_light_color(env), Color(0.1f, 0.2f, 0.3f, 1.0f));
	EXPECT_EQ(storage.environment_get_fog_light_energy(env), 2.0f);
	EXPECT_EQ(storage.environment_get_fog_sun_scatter(env), 3.0f);
	EXPECT_EQ(storage.environment_get_fog_density(env), 4.0f);
	EXPECT_EQ(storage.environment_get_fog_height(env), 5.0f);
	EXPECT_EQ(storage.environment_get_fog_height_density(env), 6.0f);
	EXPECT_EQ(storage.environment_get_fog_aerial_perspective(env), 7.0f);
	EXPECT_EQ(storage.environment_get_fog_sky_affect(env), 8.0f);
	EXPECT_EQ(storage.environment_get_fog_mode(env), RenderingServer::ENV_FOG_MODE_DEPTH);

	storage.environment_set_volumetric_fog(env, true, 1.0f, Color(1, 0, 0), Color(0, 1, 0), 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, false, 7.0f, 8.0f, 9.0f);
	EXPECT_EQ(storage.environment_get_volumetric_fog_density(env), 1.0f);
	EXPECT_EQ(storage.environment_get_volumetric_fog_scattering(env), Color(1, 0, 0));
	EXPECT_EQ(storage.environment_get_volumetric_fog_emission(env), Color(0, 1, 0));
	EXPECT_EQ(storage.environment_get_volumetric_fog_emission_energy(env), 2.0f);
	EXPECT_EQ(storage.environment_get_volumetric_fog_anisotropy(env), 3.0f);
	EXPECT_EQ(storage.environment_get_volumetric_fog_length(env), 4.0f);
	EXPECT_EQ(storage.environment_get_volumetric_fog_detail_spread(env), 5.0f);
	EXPECT_EQ(storage.environment_get_volumetric_fog_gi_inject(env), 6.0f);
	EXPECT_FALSE(storage.environment_get_volumetric_fog_temporal_reprojection(env));
	EXPECT_EQ(storage.environment_get_volumetric_fog_temporal_reprojection_amount(env), 7.0f);
	EXPECT_EQ(storage.environment_get_volumetric_fog_ambient_inject(env), 8.0f);
	EXPECT_EQ(storage.environment_get_volumetric_fog_sky_affect(env), 9.0f);

	Vector<float> levels;
	for (int i = 0; i < 7; i++) {
		levels.push_back((float)i);
	}
	const RID glow_map = RID::from_uint64(77);
	storage.environment_set_glow(env, true, levels, 1.0f, 2.0f, 3.0f, 4.0f, RenderingServer::ENV_GLOW_BLEND_MODE_MIX, 5.0f, 6.0f, 7.0f, 8.0f, glow_map);
	EXPECT_EQ(storage.environment_get_glow_levels(env), levels);
	EXPECT_EQ(storage.environment_get_glow_intensity(env), 1.0f);
	EXPECT_EQ(storage.environment_get_glow_strength(env), 2.0f);
	EXPECT_EQ(storage.environment_get_glow_mix(env), 3.0f);
	EXPECT_EQ(storage.environment_get_glow_bloom(env), 4.0f);
	EXPECT_EQ(storage.environment_get_glow_blend_mode(env), RenderingServer::ENV_GLOW_BLEND_MODE_MIX);
	EXPECT_EQ(storage.environment_get_glow_hdr_bleed_threshold(env), 5.0f);
	EXPECT_EQ(storage.environment_get_glow_hdr_bleed_scale(env), 6.0f);
	EXPECT_EQ(storage.environment_get_glow_hdr_luminance_cap(env), 7.0f);
	EXPECT_EQ(storage.environment_get_glow_map_strength(env), 8.0f);
	EXPECT_EQ(storage.environment_get_glow_map(env), glow_map);

	storage.environment_set_ssao(env, true, 1.0f, 2.0f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f);
	EXPECT_EQ(storage.environment_get_ssao_radius(env), 1.0f);
	EXPECT_EQ(storage.environment_get_ssao_intensity(env), 2.0f);
	EXPECT_EQ(storage.environment_get_ssao_power(env), 3.0f);
	EXPECT_EQ(storage.environment_get_ssao_detail(env), 4.0f);
	EXPECT_EQ(storage.environment_get_ssao_horizon(env), 5.0f);
	EXPECT_EQ(storage.environment_get_ssao_sharpness(env), 6.0f);
	EXPECT_EQ(storage.environment_get_ssao_direct_light_affect(env), 7.0f);
	EXPECT_EQ(storage.environment_get_ssao_ao_channel_affect(env), 8.0f);

	storage.environment_set_sdfgi(env, true, 6, 1.0f, RenderingServer::ENV_SDFGI_Y_SCALE_100_PERCENT, true, 2.0f, false, 3.0f, 4.0f, 5.0f);
	EXPECT_EQ(storage.environment_get_sdfgi_cascades(env), 6);
	EXPECT_EQ(storage.environment_get_sdfgi_min_cell_size(env), 1.0f);
	EXPECT_EQ(storage.environment_get_sdfgi_y_scale(env), RenderingServer::ENV_SDFGI_Y_SCALE_100_PERCENT);
	EXPECT_TRUE(storage.environment_get_sdfgi_use_occlusion(env));
	EXPECT_EQ(storage.environment_get_sdfgi_bounce_feedback(env), 2.0f);
	EXPECT_FALSE(storage.environment_get_sdfgi_read_sky_light(env));
	EXPECT_EQ(storage.environment_get_sdfgi_energy(env), 3.0f);
	EXPECT_EQ(storage.environment_get_sdfgi_normal_bias(env), 4.0f);
	EXPECT_EQ(storage.environment_get_sdfgi_probe_bias(env), 5.0f);

	storage.environment_set_ambient_light(env, Color(0.5f, 0.5f, 0.5f), RenderingServer::ENV_AMBIENT_SOURCE_SKY, 2.0f, 3.0f, RenderingServer::ENV_REFLECTION_SOURCE_SKY);
	EXPECT_EQ(storage.environment_get_ambient_source(env), RenderingServer::ENV_AMBIENT_SOURCE_SKY);
	EXPECT_EQ(storage.environment_get_ambient_light_energy(env), 2.0f);
	EXPECT_EQ(storage.environment_get_ambient_sky_contribution(env), 3.0f);
	EXPECT_EQ(storage.environment_get_reflection_source(env), RenderingServer::ENV_REFLECTION_SOURCE_SKY);

	storage.environment_set_bg_energy(env, 2.0f, 3.0f);
	EXPECT_EQ(storage.environment_get_bg_energy_multiplier(env), 2.0f);
	EXPECT_EQ(storage.environment_get_bg_intensity(env), 3.0f);
}

TEST_F(EnvironmentStorageTest, GlowNeedsExactlySevenLevels) {
	for (int count : { 0, 6, 8 }) {
		SCOPED_TRACE(count);
		Vector<float> levels;
		levels.resize(count);
		ErrorCapture capture;
		storage.environment_set_glow(env, true, levels, 9.0f, 9.0f, 9.0f, 9.0f, RenderingServer::ENV_GLOW_BLEND_MODE_MIX, 9.0f, 9.0f, 9.0f, 9.0f, RID());
		EXPECT_EQ(count_text(capture, "Size of array of glow levels must be 7"), 1);
		EXPECT_FALSE(storage.environment_get_glow_enabled(env));
		EXPECT_TRUE(storage.environment_get_glow_levels(env).is_empty());
		EXPECT_EQ(storage.environment_get_glow_intensity(env), 0.3f);
	}
}

TEST_F(EnvironmentStorageTest, BrightnessIsStoredOnTheLinearScale) {
	struct Case {
		float brightness;
		double linear;
	};
	const Case cases[] = {
		{ 0.0f, 0.0 },
		{ 0.04f, 0.04 / 12.92 },
		{ 0.5f, std::pow((0.5 + 0.055) / 1.055, 2.4) },
		{ 1.0f, 1.0 },
		{ 2.0f, std::pow((2.0 + 0.055) / 1.055, 2.4) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.brightness);
		storage.environment_set_adjustment(env, true, c.brightness, 1.5f, 0.5f, true, RID());
		EXPECT_NEAR(storage.environment_get_adjustments_brightness(env), c.linear, 1e-6 * std::max(1.0, c.linear));
		EXPECT_EQ(storage.environment_get_adjustments_contrast(env), 1.5f);
		EXPECT_EQ(storage.environment_get_adjustments_saturation(env), 0.5f);
	}
}

TEST_F(EnvironmentStorageTest, WhitePointAndToneMapCurves) {
	struct Case {
		RenderingServer::EnvironmentToneMapper mapper;
		float white;
		bool limit;
		float expected_white;
	};
	const Case cases[] = {
		{ RenderingServer::ENV_TONE_MAPPER_LINEAR, 8.0f, false, 1.0f },
		{ RenderingServer::ENV_TONE_MAPPER_FILMIC, 0.5f, false, 1.0f },
		{ RenderingServer::ENV_TONE_MAPPER_REINHARD, 3.0f, false, 3.0f },
		{ RenderingServer::ENV_TONE_MAPPER_AGX, 6.0f, false, 6.0f },
		{ RenderingServer::ENV_TONE_MAPPER_AGX, 6.0f, true, 2.0f },
		{ RenderingServer::ENV_TONE_MAPPER_AGX, 1.0f, false, 2.0f },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.mapper << " " << c.white << " " << c.limit);
		storage.environment_set_tonemap(env, c.mapper, 1.0f, c.white);
		EXPECT_EQ(storage.environment_get_white(env, c.limit), c.expected_white);
	}

	float params[4];
	storage.environment_set_tonemap(env, RenderingServer::ENV_TONE_MAPPER_LINEAR, 1.0f, 5.0f);
	storage.environment_get_tonemap_parameters(env, false, params);
	EXPECT_EQ(params[0], 0.0f);
	EXPECT_EQ(params[3], 0.0f);

	storage.environment_set_tonemap(env, RenderingServer::ENV_TONE_MAPPER_REINHARD, 1.0f, 3.0f);
	storage.environment_get_tonemap_parameters(env, false, params);
	EXPECT_EQ(params[0], 9.0f);

	// AgX, from the curve's definition evaluated in double precision.
	storage.environment_set_tonemap(env, RenderingServer::ENV_TONE_MAPPER_AGX, 1.0f, 6.0f);
	storage.environment_set_tonemap_agx_contrast(env, 1.5f);
	storage.environment_get_tonemap_parameters(env, false, params);
	const double c = 1.5;
	const double mid = 0.18f;
	const double s = std::pow(mid, c);
	const double p1 = s * ((double)0.82f / mid);
	const double p2 = c * std::pow(mid, c - 1.0) * p1 / ((s + p1) * (s + p1));
	const double p3 = (6.0 - mid) * (6.0 - mid) / 0.82 * p2;
	EXPECT_EQ(params[0], 1.5f);
	EXPECT_NEAR(params[1], p1, 1e-6);
	EXPECT_NEAR(params[2], p2, 1e-5);
	EXPECT_NEAR(params[3], p3, 1e-4);

	ErrorCapture capture;
	params[0] = 7.0f;
	storage.environment_get_tonemap_parameters(RID(), false, params);
	EXPECT_EQ(params[0], 0.0f);
	EXPECT_EQ(count_text(capture, "Parameter \"env\" is null."), 1);
}
