// Environment: what reaches the rendering server for each setting, the rules
// that change or refuse values, the legacy names, the registered property
// table and the server object's life.

#include "core/config/project_settings.h"
#include "core/math/basis.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "scene/resources/environment.h"
#include "scene/resources/gradient_texture.h"
#include "scene/resources/sky.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace environment_test {

// Textures that answer a fixed server handle.
class FixedRidTexture2D : public Texture2D {
	OVCLASS(FixedRidTexture2D, Texture2D);

public:
	RID rid;
	RID get_rid() const override { return rid; }
};

class FixedRidTexture3D : public Texture3D {
	OVCLASS(FixedRidTexture3D, Texture3D);

public:
	RID rid;
	RID get_rid() const override { return rid; }
};

class FixedRidGradient : public GradientTexture1D {
	OVCLASS(FixedRidGradient, GradientTexture1D);

public:
	RID rid;
	RID get_rid() const override { return rid; }
};

static Variant obj(const Ref<RefCounted> &p_ref) {
	return Variant(static_cast<Object *>(p_ref.ptr()));
}

static Array args(std::initializer_list<Variant> p_values) {
	Array out;
	for (const Variant &v : p_values) {
		out.push_back(v);
	}
	return out;
}

class EnvironmentTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingRenderingServer *rs = nullptr;
	uint64_t next_rid = 500;

	void SetUp() override {
		rs = memnew(RecordingRenderingServer);
		// Every created object gets its own RID.
		const auto fresh = [this](const Array &) { return Variant(RID::from_uint64(next_rid++)); };
		rs->replies["environment_create"] = fresh;
		rs->replies["sky_create"] = fresh;
		ClassDB::register_class<Resource>();
		ClassDB::register_class<Sky>();
		ClassDB::register_class<Environment>();
	}
	void TearDown() override {
		if (rs) {
			memdelete(rs);
		}
	}

	std::vector<std::string> op_names() const { return rs->op_names(); }
	Array last(const char *p_op) const { return rs->last_call_of(p_op); }
	static std::string show(const Variant &p_value) { return to_std(p_value.stringify()); }
};

TEST_F(EnvironmentTest, ConstructionSendsItsBundlesInOrderWithTheDefaults) {
	rs->op_calls.clear();
	Ref<Environment> env;
	env.instantiate();
	const Variant rid = env->get_rid();
	ASSERT_TRUE(env->get_rid().is_valid());

	// Background mode, sky, field of view, orientation, colour, canvas layer,
	// AgX contrast and fog depth are left to the server.
	EXPECT_EQ(op_names(), (std::vector<std::string>{ "environment_create", "environment_set_camera_id", "environment_set_ambient_light", "environment_set_tonemap", "environment_set_ssr", "environment_set_ssao", "environment_set_ssil", "environment_set_sdfgi", "environment_set_glow", "environment_set_fog", "environment_set_adjustment", "environment_set_volumetric_fog", "environment_set_bg_energy" }));

	PackedFloat32Array levels;
	for (float level : { 0.0f, 0.8f, 0.4f, 0.1f, 0.0f, 0.0f, 0.0f }) {
		levels.push_back(level);
	}
	const int64_t zero = 0;
	const int64_t one = 1;
	const struct {
		const char *op;
		Array expected;
	} sent[] = {
		{ "environment_set_camera_id", args({ rid, 1 }) },
		// The two sources are not adjacent in the bundle.
		{ "environment_set_ambient_light", args({ rid, Color(0, 0, 0, 1), zero, 1.0f, 1.0f, zero }) },
		{ "environment_set_tonemap", args({ rid, zero, 1.0f, 1.0f }) },
		{ "environment_set_ssr", args({ rid, false, 64, 0.15f, 2.0f, 0.5f }) },
		{ "environment_set_ssao", args({ rid, false, 1.0f, 2.0f, 1.5f, 0.5f, 0.06f, 0.98f, 0.0f, 0.0f }) },
		{ "environment_set_ssil", args({ rid, false, 5.0f, 1.0f, 0.98f, 1.0f }) },
		{ "environment_set_sdfgi", args({ rid, false, 4, 0.2f, one, false, 0.5f, true, 1.0f, 1.1f, 1.1f }) },
		// Without a glow map its strength goes as 0.
		{ "environment_set_glow", args({ rid, false, levels, 0.3f, 1.0f, 0.05f, 0.0f, one, 1.0f, 2.0f, 12.0f, 0.0f, RID() }) },
		{ "environment_set_fog", args({ rid, false, Color(0.518f, 0.553f, 0.608f, 1.0f), 1.0f, 0.0f, 0.01f, 0.0f, 0.0f, 0.0f, 1.0f, zero }) },
		{ "environment_set_adjustment", args({ rid, false, 1.0f, 1.0f, 1.0f, true, RID() }) },
		// The temporal reprojection pair comes before the ambient inject and sky affect.
		{ "environment_set_volumetric_fog", args({ rid, false, 0.05f, Color(1, 1, 1, 1), Color(0, 0, 0, 1), 1.0f, 0.2f, 64.0f, 2.0f, 1.0f, true, 0.9f, 0.0f, 1.0f }) },
		// Physical light units are off: the intensity goes as 1.
		{ "environment_set_bg_energy", args({ rid, 1.0f, 1.0f }) },
	};
	for (const auto &s : sent) {
		EXPECT_EQ(show(last(s.op)), show(s.expected)) << s.op;
	}

	// Every getter answers its default, through the bound property.
	const Variant no_object = static_cast<Object *>(nullptr);
	const struct {
		const char *property;
		Variant value;
	} defaults[] = {
		{ "background_mode", 0 }, { "background_color", Color(0, 0, 0, 1) }, { "background_energy_multiplier", 1.0f }, { "background_intensity", 30000.0f }, { "background_canvas_max_layer", 0 }, { "background_camera_feed_id", 1 },
		{ "sky", no_object }, { "sky_custom_fov", 0.0f }, { "sky_rotation", Vector3() },
		{ "ambient_light_source", 0 }, { "ambient_light_color", Color(0, 0, 0, 1) }, { "ambient_light_sky_contribution", 1.0f }, { "ambient_light_energy", 1.0f }, { "reflected_light_source", 0 },
		{ "tonemap_mode", 0 }, { "tonemap_exposure", 1.0f }, { "tonemap_white", 1.0f }, { "tonemap_agx_white", 16.29f }, { "tonemap_agx_contrast", 1.25f },
		{ "ssr_enabled", false }, { "ssr_max_steps", 64 }, { "ssr_fade_in", 0.15f }, { "ssr_fade_out", 2.0f }, { "ssr_depth_tolerance", 0.5f },
		{ "ssao_enabled", false }, { "ssao_radius", 1.0f }, { "ssao_intensity", 2.0f }, { "ssao_power", 1.5f }, { "ssao_detail", 0.5f }, { "ssao_horizon", 0.06f }, { "ssao_sharpness", 0.98f }, { "ssao_light_affect", 0.0f }, { "ssao_ao_channel_affect", 0.0f },
		{ "ssil_enabled", false }, { "ssil_radius", 5.0f }, { "ssil_intensity", 1.0f }, { "ssil_sharpness", 0.98f }, { "ssil_normal_rejection", 1.0f },
		{ "sdfgi_enabled", false }, { "sdfgi_use_occlusion", false }, { "sdfgi_read_sky_light", true }, { "sdfgi_bounce_feedback", 0.5f }, { "sdfgi_cascades", 4 }, { "sdfgi_min_cell_size", 0.2f }, { "sdfgi_y_scale", 1 }, { "sdfgi_energy", 1.0f }, { "sdfgi_normal_bias", 1.1f }, { "sdfgi_probe_bias", 1.1f },
		{ "glow_enabled", false }, { "glow_levels/1", 0.0f }, { "glow_levels/2", 0.8f }, { "glow_levels/3", 0.4f }, { "glow_levels/4", 0.1f }, { "glow_levels/5", 0.0f }, { "glow_levels/6", 0.0f }, { "glow_levels/7", 0.0f },
		{ "glow_normalized", false }, { "glow_intensity", 0.3f }, { "glow_strength", 1.0f }, { "glow_mix", 0.05f }, { "glow_bloom", 0.0f }, { "glow_blend_mode", 1 }, { "glow_hdr_threshold", 1.0f }, { "glow_hdr_scale", 2.0f }, { "glow_hdr_luminance_cap", 12.0f }, { "glow_map_strength", 0.8f }, { "glow_map", no_object },
		{ "fog_enabled", false }, { "fog_mode", 0 }, { "fog_light_color", Color(0.518f, 0.553f, 0.608f, 1.0f) }, { "fog_light_energy", 1.0f }, { "fog_sun_scatter", 0.0f }, { "fog_density", 0.01f }, { "fog_aerial_perspective", 0.0f }, { "fog_sky_affect", 1.0f }, { "fog_height", 0.0f }, { "fog_height_density", 0.0f }, { "fog_depth_curve", 1.0f }, { "fog_depth_begin", 10.0f }, { "fog_depth_end", 100.0f },
		{ "volumetric_fog_enabled", false }, { "volumetric_fog_density", 0.05f }, { "volumetric_fog_albedo", Color(1, 1, 1, 1) }, { "volumetric_fog_emission", Color(0, 0, 0, 1) }, { "volumetric_fog_emission_energy", 1.0f }, { "volumetric_fog_gi_inject", 1.0f }, { "volumetric_fog_anisotropy", 0.2f }, { "volumetric_fog_length", 64.0f }, { "volumetric_fog_detail_spread", 2.0f }, { "volumetric_fog_ambient_inject", 0.0f }, { "volumetric_fog_sky_affect", 1.0f }, { "volumetric_fog_temporal_reprojection_enabled", true }, { "volumetric_fog_temporal_reprojection_amount", 0.9f },
		{ "adjustment_enabled", false }, { "adjustment_brightness", 1.0f }, { "adjustment_contrast", 1.0f }, { "adjustment_saturation", 1.0f }, { "adjustment_color_correction", no_object },
	};
	for (const auto &d : defaults) {
		bool valid = false;
		const Variant value = env->get(d.property, &valid);
		EXPECT_TRUE(valid) << d.property;
		EXPECT_EQ(show(value), show(d.value)) << d.property;
	}
	EXPECT_FLOAT_EQ(env->get_sdfgi_cascade0_distance(), 12.8f);
	EXPECT_FLOAT_EQ(env->get_sdfgi_max_distance(), 204.8f);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(EnvironmentTest, EachSettingReadsBackAndReachesItsPlaceInItsServerCall) {
	Ref<Environment> env;
	env.instantiate();
	const RID rid = env->get_rid();
	// Each property set through its binding: the server method of its group
	// and the argument (after the environment) that carries it.
	const struct {
		const char *property;
		Variant value;
		const char *op;
		int arg;
	} rows[] = {
		{ "background_mode", 1, "environment_set_background", 1 },
		{ "background_color", Color(0.1f, 0.2f, 0.3f, 1), "environment_set_bg_color", 1 },
		{ "background_energy_multiplier", 2.5f, "environment_set_bg_energy", 1 },
		{ "background_canvas_max_layer", -7, "environment_set_canvas_max_layer", 1 },
		{ "background_camera_feed_id", 3, "environment_set_camera_id", 1 },
		{ "sky_custom_fov", 60.0f, "environment_set_sky_custom_fov", 1 },
		{ "ambient_light_color", Color(0.4f, 0.5f, 0.6f, 1), "environment_set_ambient_light", 1 },
		{ "ambient_light_source", 2, "environment_set_ambient_light", 2 },
		{ "ambient_light_energy", 3.0f, "environment_set_ambient_light", 3 },
		{ "ambient_light_sky_contribution", 0.25f, "environment_set_ambient_light", 4 },
		{ "reflected_light_source", 2, "environment_set_ambient_light", 5 },
		{ "tonemap_mode", 2, "environment_set_tonemap", 1 },
		{ "tonemap_exposure", 1.5f, "environment_set_tonemap", 2 },
		{ "tonemap_white", 6.0f, "environment_set_tonemap", 3 },
		{ "tonemap_agx_contrast", 1.5f, "environment_set_tonemap_agx_contrast", 1 },
		{ "ssr_enabled", true, "environment_set_ssr", 1 },
		{ "ssr_max_steps", 128, "environment_set_ssr", 2 },
		{ "ssr_fade_in", 0.3f, "environment_set_ssr", 3 },
		{ "ssr_fade_out", 4.0f, "environment_set_ssr", 4 },
		{ "ssr_depth_tolerance", 0.7f, "environment_set_ssr", 5 },
		{ "ssao_enabled", true, "environment_set_ssao", 1 },
		{ "ssao_radius", 2.0f, "environment_set_ssao", 2 },
		{ "ssao_intensity", 3.0f, "environment_set_ssao", 3 },
		{ "ssao_power", 2.5f, "environment_set_ssao", 4 },
		{ "ssao_detail", 1.5f, "environment_set_ssao", 5 },
		{ "ssao_horizon", 0.2f, "environment_set_ssao", 6 },
		{ "ssao_sharpness", 0.5f, "environment_set_ssao", 7 },
		{ "ssao_light_affect", 0.3f, "environment_set_ssao", 8 },
		{ "ssao_ao_channel_affect", 0.4f, "environment_set_ssao", 9 },
		{ "ssil_enabled", true, "environment_set_ssil", 1 },
		{ "ssil_radius", 7.0f, "environment_set_ssil", 2 },
		{ "ssil_intensity", 2.0f, "environment_set_ssil", 3 },
		{ "ssil_sharpness", 0.5f, "environment_set_ssil", 4 },
		{ "ssil_normal_rejection", 0.25f, "environment_set_ssil", 5 },
		{ "sdfgi_enabled", true, "environment_set_sdfgi", 1 },
		{ "sdfgi_cascades", 6, "environment_set_sdfgi", 2 },
		{ "sdfgi_min_cell_size", 0.5f, "environment_set_sdfgi", 3 },
		{ "sdfgi_y_scale", 2, "environment_set_sdfgi", 4 },
		{ "sdfgi_use_occlusion", true, "environment_set_sdfgi", 5 },
		{ "sdfgi_bounce_feedback", 1.25f, "environment_set_sdfgi", 6 },
		{ "sdfgi_read_sky_light", false, "environment_set_sdfgi", 7 },
		{ "sdfgi_energy", 2.0f, "environment_set_sdfgi", 8 },
		{ "sdfgi_normal_bias", 0.5f, "environment_set_sdfgi", 9 },
		{ "sdfgi_probe_bias", 0.75f, "environment_set_sdfgi", 10 },
		{ "glow_enabled", true, "environment_set_glow", 1 },
		{ "glow_intensity", 0.6f, "environment_set_glow", 3 },
		{ "glow_strength", 1.5f, "environment_set_glow", 4 },
		{ "glow_mix", 0.25f, "environment_set_glow", 5 },
		{ "glow_bloom", 0.125f, "environment_set_glow", 6 },
		{ "glow_blend_mode", 4, "environment_set_glow", 7 },
		{ "glow_hdr_threshold", 1.5f, "environment_set_glow", 8 },
		{ "glow_hdr_scale", 3.0f, "environment_set_glow", 9 },
		{ "glow_hdr_luminance_cap", 20.0f, "environment_set_glow", 10 },
		{ "fog_enabled", true, "environment_set_fog", 1 },
		{ "fog_light_color", Color(0.9f, 0.8f, 0.7f, 1), "environment_set_fog", 2 },
		{ "fog_light_energy", 2.0f, "environment_set_fog", 3 },
		{ "fog_sun_scatter", 0.5f, "environment_set_fog", 4 },
		{ "fog_density", 0.02f, "environment_set_fog", 5 },
		{ "fog_height", -5.0f, "environment_set_fog", 6 },
		{ "fog_height_density", 0.5f, "environment_set_fog", 7 },
		{ "fog_aerial_perspective", 0.75f, "environment_set_fog", 8 },
		{ "fog_sky_affect", 0.5f, "environment_set_fog", 9 },
		{ "fog_depth_curve", 2.0f, "environment_set_fog_depth", 1 },
		{ "fog_depth_begin", 20.0f, "environment_set_fog_depth", 2 },
		{ "fog_depth_end", 50.0f, "environment_set_fog_depth", 3 },
		{ "volumetric_fog_enabled", true, "environment_set_volumetric_fog", 1 },
		{ "volumetric_fog_density", 0.1f, "environment_set_volumetric_fog", 2 },
		{ "volumetric_fog_albedo", Color(0.5f, 0.5f, 0.5f, 1), "environment_set_volumetric_fog", 3 },
		{ "volumetric_fog_emission", Color(0.2f, 0.1f, 0, 1), "environment_set_volumetric_fog", 4 },
		{ "volumetric_fog_emission_energy", 3.0f, "environment_set_volumetric_fog", 5 },
		{ "volumetric_fog_anisotropy", -0.5f, "environment_set_volumetric_fog", 6 },
		{ "volumetric_fog_length", 128.0f, "environment_set_volumetric_fog", 7 },
		{ "volumetric_fog_detail_spread", 4.0f, "environment_set_volumetric_fog", 8 },
		{ "volumetric_fog_gi_inject", 2.0f, "environment_set_volumetric_fog", 9 },
		{ "volumetric_fog_temporal_reprojection_enabled", false, "environment_set_volumetric_fog", 10 },
		{ "volumetric_fog_temporal_reprojection_amount", 0.75f, "environment_set_volumetric_fog", 11 },
		{ "volumetric_fog_ambient_inject", 0.5f, "environment_set_volumetric_fog", 12 },
		{ "volumetric_fog_sky_affect", 0.25f, "environment_set_volumetric_fog", 13 },
		{ "adjustment_enabled", true, "environment_set_adjustment", 1 },
		{ "adjustment_brightness", 1.5f, "environment_set_adjustment", 2 },
		{ "adjustment_contrast", 0.8f, "environment_set_adjustment", 3 },
		{ "adjustment_saturation", 0.5f, "environment_set_adjustment", 4 },
	};
	for (const auto &row : rows) {
		rs->op_calls.clear();
		env->set(row.property, row.value);
		EXPECT_EQ(show(env->get(row.property)), show(row.value)) << row.property;
		const Array sent = last(row.op);
		ASSERT_GT(sent.size(), row.arg) << row.property << " sent no " << row.op;
		EXPECT_EQ(RID(sent[0]), rid) << row.property;
		EXPECT_EQ(show(sent[row.arg]), show(row.value)) << row.property;
		EXPECT_TRUE(env->get(row.property) == row.value) << row.property;
	}
	// Enumerations are not range-checked here: any integer is kept and sent as it is.
	for (const int mode : { -1, 99 }) {
		env->set("tonemap_mode", mode);
		EXPECT_EQ(int64_t(env->get("tonemap_mode")), mode);
		EXPECT_EQ(int(last("environment_set_tonemap")[1]), mode);
		env->set("fog_mode", mode);
		EXPECT_EQ(int64_t(env->get("fog_mode")), mode);
		EXPECT_EQ(int(last("environment_set_fog")[10]), mode);
	}
	// Nothing above is refused.
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(EnvironmentTest, ClampedSettingsStoreAndSendTheBoundedValue) {
	Ref<Environment> env;
	env.instantiate();
	const struct {
		const char *property;
		float given;
		float stored;
		const char *op;
		int arg;
	} rows[] = {
		{ "ambient_light_sky_contribution", 1.5f, 1.0f, "environment_set_ambient_light", 4 },
		{ "ambient_light_sky_contribution", -0.5f, 0.0f, "environment_set_ambient_light", 4 },
		{ "ssr_fade_in", -1.0f, 0.0f, "environment_set_ssr", 3 },
		{ "ssr_fade_out", -2.0f, 0.0f, "environment_set_ssr", 4 },
		{ "volumetric_fog_detail_spread", 0.1f, 0.5f, "environment_set_volumetric_fog", 8 },
		{ "volumetric_fog_detail_spread", 10.0f, 6.0f, "environment_set_volumetric_fog", 8 },
		// Outside the inspector's range but unchecked: stored as given.
		{ "ssao_horizon", 5.0f, 5.0f, "environment_set_ssao", 6 },
		{ "fog_depth_curve", -3.0f, -3.0f, "environment_set_fog_depth", 1 },
	};
	for (const auto &row : rows) {
		env->set(row.property, row.given);
		EXPECT_EQ(float(env->get(row.property)), row.stored) << row.property << " " << row.given;
		EXPECT_EQ(float(last(row.op)[row.arg]), row.stored) << row.property << " " << row.given;
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(EnvironmentTest, SdfgiCascadesAreBoundedAndTheDistancesFollowTheCellSize) {
	Ref<Environment> env;
	env.instantiate();
	for (int refused : { 0, 9, -1 }) {
		rs->op_calls.clear();
		capture.clear();
		env->set_sdfgi_cascades(refused);
		EXPECT_EQ(env->get_sdfgi_cascades(), 4);
		EXPECT_TRUE(rs->op_calls.empty()) << refused;
		ASSERT_EQ(capture.errors.size(), 1u) << refused;
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_cascades < 1 || p_cascades > 8\" is true.");
		EXPECT_EQ(capture.errors[0].message, "Invalid number of SDFGI cascades (must be between 1 and 8).");
	}
	capture.clear();
	for (int accepted : { 1, 8 }) {
		env->set_sdfgi_cascades(accepted);
		EXPECT_EQ(env->get_sdfgi_cascades(), accepted);
	}
	env->set_sdfgi_cascades(4);

	// The maximum distance sets the cell size through the current count, and
	// the count then scales the distance.
	rs->op_calls.clear();
	env->set("sdfgi_max_distance", 409.6f);
	EXPECT_FLOAT_EQ(env->get_sdfgi_min_cell_size(), 0.4f);
	EXPECT_FLOAT_EQ(float(last("environment_set_sdfgi")[3]), 0.4f);
	env->set_sdfgi_cascades(5);
	EXPECT_FLOAT_EQ(float(env->get("sdfgi_max_distance")), 819.2f);
	EXPECT_FLOAT_EQ(env->get_sdfgi_min_cell_size(), 0.4f);

	env->set("sdfgi_cascade0_distance", 32.0f);
	EXPECT_FLOAT_EQ(env->get_sdfgi_min_cell_size(), 0.5f);
	EXPECT_FLOAT_EQ(float(env->get("sdfgi_cascade0_distance")), 32.0f);
	EXPECT_FLOAT_EQ(float(last("environment_set_sdfgi")[3]), 0.5f);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(EnvironmentTest, GlowLevelsAreIndexedNormalisedOnTheWayOutAndTheMapCarriesItsStrength) {
	Ref<Environment> env;
	env.instantiate();
	// glow_levels/1 to /7 address the indices 0 to 6.
	env->set("glow_levels/1", 0.5f);
	env->set("glow_levels/7", 2.0f);
	EXPECT_EQ(env->get_glow_level(0), 0.5f);
	EXPECT_EQ(env->get_glow_level(6), 2.0f);
	PackedFloat32Array sent = last("environment_set_glow")[2];
	ASSERT_EQ(sent.size(), 7);
	EXPECT_EQ(sent[0], 0.5f);
	EXPECT_EQ(sent[6], 2.0f);

	// Levels outside 0 to 6 are refused and change nothing.
	for (int level : { 7, -1 }) {
		rs->op_calls.clear();
		capture.clear();
		env->set_glow_level(level, 9.0f);
		EXPECT_TRUE(rs->op_calls.empty());
		EXPECT_EQ(env->get_glow_level(level), 0.0f);
		ASSERT_EQ(capture.errors.size(), 2u) << level;
		EXPECT_EQ(capture.errors[0].error, "Index p_level = " + std::to_string(level) + " is out of bounds (RenderingServer::MAX_GLOW_LEVELS = 7).");
	}
	capture.clear();
	env->set_glow_level(0, 0.0f);
	env->set_glow_level(6, 0.0f);

	// Normalised: the server gets each level over their sum (1.3 by
	// default), while the stored levels stay as set.
	env->set_glow_normalized(true);
	sent = last("environment_set_glow")[2];
	const float expected[] = { 0.0f, 0.8f / 1.3f, 0.4f / 1.3f, 0.1f / 1.3f, 0.0f, 0.0f, 0.0f };
	for (int i = 0; i < 7; i++) {
		EXPECT_FLOAT_EQ(sent[i], expected[i]) << i;
	}
	EXPECT_EQ(env->get_glow_level(1), 0.8f);

	// Levels that add up to nothing go as stored rather than as a division by zero.
	for (int i = 0; i < 7; i++) {
		env->set_glow_level(i, 0.0f);
	}
	sent = last("environment_set_glow")[2];
	for (int i = 0; i < 7; i++) {
		EXPECT_EQ(sent[i], 0.0f) << i;
		EXPECT_TRUE(std::isfinite(sent[i])) << i;
	}

	// The map strength reaches the server only with a map.
	env->set_glow_map_strength(0.6f);
	EXPECT_EQ(float(last("environment_set_glow")[11]), 0.0f);
	EXPECT_EQ(env->get_glow_map_strength(), 0.6f);
	Ref<FixedRidTexture2D> map;
	map.instantiate();
	map->rid = RID::from_uint64(77);
	env->set("glow_map", obj(map));
	Array glow = last("environment_set_glow");
	EXPECT_EQ(float(glow[11]), 0.6f);
	EXPECT_EQ(RID(glow[12]), RID::from_uint64(77));
	EXPECT_EQ(env->get_glow_map(), Ref<Texture>(map));
	env->set_glow_map(Ref<Texture>());
	glow = last("environment_set_glow");
	EXPECT_EQ(float(glow[11]), 0.0f);
	EXPECT_EQ(RID(glow[12]), RID());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(EnvironmentTest, FogModeResetsTheDensityAndTheBackgroundAndDepthRulesHold) {
	Ref<Environment> env;
	env.instantiate();
	const struct {
		Environment::FogMode mode;
		float density;
	} steps[] = {
		{ Environment::FOG_MODE_DEPTH, 1.0f },
		{ Environment::FOG_MODE_EXPONENTIAL, 0.01f },
		// Setting the mode in force resets the density too.
		{ Environment::FOG_MODE_EXPONENTIAL, 1.0f },
		{ Environment::FOG_MODE_DEPTH, 1.0f },
	};
	for (const auto &step : steps) {
		const Environment::FogMode old_mode = env->get_fog_mode();
		env->set_fog_density(0.5f);
		rs->op_calls.clear();
		env->set_fog_mode(step.mode);
		EXPECT_EQ(env->get_fog_mode(), step.mode);
		EXPECT_EQ(env->get_fog_density(), step.density);
		// The new density goes first with the old mode, then with the new one.
		const std::vector<Array> fog = rs->calls_of("environment_set_fog");
		ASSERT_EQ(fog.size(), 2u);
		EXPECT_EQ(int(fog[0][10]), int(old_mode));
		EXPECT_EQ(int(fog[1][10]), int(step.mode));
		EXPECT_EQ(float(fog[1][5]), step.density);
	}

	// A density loaded after the mode survives, as the property order gives it.
	Ref<Environment> loaded;
	loaded.instantiate();
	loaded->set("fog_mode", 1);
	loaded->set("fog_density", 0.25f);
	EXPECT_EQ(loaded->get_fog_density(), 0.25f);

	// Aerial perspective survives only a sky background.
	env->set_fog_aerial_perspective(0.5f);
	env->set_background(Environment::BG_SKY);
	EXPECT_EQ(env->get_fog_aerial_perspective(), 0.5f);
	rs->op_calls.clear();
	env->set_background(Environment::BG_COLOR);
	EXPECT_EQ(env->get_fog_aerial_perspective(), 0.0f);
	EXPECT_EQ(op_names(), (std::vector<std::string>{ "environment_set_background", "environment_set_fog" }));
	EXPECT_EQ(float(last("environment_set_fog")[8]), 0.0f);

	// Begin never ends above end: each bound pushes the other along.
	env->set_fog_depth_begin(150.0f);
	EXPECT_EQ(env->get_fog_depth_end(), 150.0f);
	EXPECT_EQ(show(last("environment_set_fog_depth")), show(args({ env->get_rid(), 1.0f, 150.0f, 150.0f })));
	env->set_fog_depth_end(5.0f);
	EXPECT_EQ(env->get_fog_depth_begin(), 5.0f);
	EXPECT_EQ(show(last("environment_set_fog_depth")), show(args({ env->get_rid(), 1.0f, 5.0f, 5.0f })));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(EnvironmentTest, BackgroundIntensityAndTonemapWhiteDependOnWhatIsInForce) {
	ProjectSettings *settings = memnew(ProjectSettings);
	Ref<Environment> env;
	env.instantiate();

	// Without physical light units the intensity is stored but goes as 1.
	settings->set_setting("rendering/lights_and_shadows/use_physical_light_units", false);
	env->set_bg_intensity(5000.0f);
	EXPECT_EQ(env->get_bg_intensity(), 5000.0f);
	EXPECT_EQ(show(last("environment_set_bg_energy")), show(args({ env->get_rid(), 1.0f, 1.0f })));
	// The change of the setting is seen at the next send.
	settings->set_setting("rendering/lights_and_shadows/use_physical_light_units", true);
	env->set_bg_energy_multiplier(2.0f);
	EXPECT_EQ(show(last("environment_set_bg_energy")), show(args({ env->get_rid(), 2.0f, 5000.0f })));
	settings->set_setting("rendering/lights_and_shadows/use_physical_light_units", false);
	env->set_bg_intensity(6000.0f);
	EXPECT_EQ(show(last("environment_set_bg_energy")), show(args({ env->get_rid(), 2.0f, 1.0f })));
	env.unref();
	memdelete(settings);

	// The AgX mode sends its own white; every other mode the plain one.
	env.instantiate();
	env->set_tonemap_white(4.0f);
	for (int mode = Environment::TONE_MAPPER_LINEAR; mode <= Environment::TONE_MAPPER_AGX; mode++) {
		env->set_tonemapper(Environment::ToneMapper(mode));
		const float white = mode == Environment::TONE_MAPPER_AGX ? 16.29f : 4.0f;
		EXPECT_EQ(float(last("environment_set_tonemap")[3]), white) << mode;
	}
	// Changing the plain white under AgX still sends the AgX white.
	env->set_tonemap_white(8.0f);
	EXPECT_EQ(float(last("environment_set_tonemap")[3]), 16.29f);
	EXPECT_EQ(env->get_tonemap_white(), 8.0f);
	env->set_tonemap_agx_white(10.0f);
	EXPECT_EQ(float(last("environment_set_tonemap")[3]), 10.0f);
	EXPECT_EQ(capture.texts(), std::vector<std::string>());
}

TEST_F(EnvironmentTest, SkyRotationAndTheLegacySkyNames) {
	Ref<Environment> env;
	env.instantiate();
	Ref<Sky> sky;
	sky.instantiate();

	// The sky goes by its RID, also when the same one is set again.
	rs->op_calls.clear();
	env->set("sky", obj(sky));
	env->set_sky(sky);
	std::vector<Array> sent = rs->calls_of("environment_set_sky");
	ASSERT_EQ(sent.size(), 2u);
	EXPECT_EQ(RID(sent[1][1]), sky->get_rid());
	env->set_sky(Ref<Sky>());
	EXPECT_EQ(RID(last("environment_set_sky")[1]), RID());

	// The rotation is kept as angles and sent as a basis.
	const Vector3 rotation(0.1f, 0.2f, 0.3f);
	env->set("sky_rotation", rotation);
	EXPECT_EQ(env->get_sky_rotation(), rotation);
	EXPECT_EQ(Basis(last("environment_set_sky_orientation")[1]), Basis::from_euler(rotation, EULER_ORDER_YXZ));

	// The names of the older layout are read and never written back.
	env->set("background_sky", obj(sky));
	EXPECT_EQ(env->get_sky(), sky);
	env->set("background_sky", obj(env));
	EXPECT_TRUE(env->get_sky().is_null());
	env->set("background_sky_custom_fov", 45.0);
	EXPECT_EQ(env->get_sky_custom_fov(), 45.0f);
	EXPECT_EQ(float(last("environment_set_sky_custom_fov")[1]), 45.0f);
	env->set("background_sky_orientation", Basis(Vector3(0, 1, 0), Math::PI / 2));
	const Vector3 read = env->get_sky_rotation();
	EXPECT_NEAR(read.x, 0.0f, 1e-6);
	EXPECT_NEAR(read.y, Math::PI / 2, 1e-6);
	EXPECT_NEAR(read.z, 0.0f, 1e-6);
	EXPECT_EQ(Basis(last("environment_set_sky_orientation")[1]), Basis::from_euler(read, EULER_ORDER_YXZ));
	for (const char *legacy : { "background_sky", "background_sky_custom_fov", "background_sky_orientation" }) {
		bool valid = true;
		env->get(legacy, &valid);
		EXPECT_FALSE(valid) << legacy;
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(EnvironmentTest, ColourCorrectionKindSetsTheOneDimensionalFlagAndAGradientIsWatched) {
	Ref<Environment> env;
	env.instantiate();
	Ref<FixedRidTexture2D> flat;
	flat.instantiate();
	flat->rid = RID::from_uint64(71);
	Ref<FixedRidTexture3D> volume;
	volume.instantiate();
	volume->rid = RID::from_uint64(72);
	Ref<FixedRidGradient> gradient;
	gradient.instantiate();
	gradient->rid = RID::from_uint64(73);

	const struct {
		Ref<Texture> texture;
		bool one_dimensional;
		RID rid;
	} rows[] = {
		{ volume, false, RID::from_uint64(72) },
		{ flat, true, RID::from_uint64(71) },
		{ gradient, true, RID::from_uint64(73) },
		{ Ref<Texture>(), false, RID() },
	};
	for (const auto &row : rows) {
		env->set("adjustment_color_correction", obj(row.texture));
		EXPECT_EQ(env->get_adjustment_color_correction(), row.texture);
		const Array sent = last("environment_set_adjustment");
		EXPECT_EQ(bool(sent[5]), row.one_dimensional);
		EXPECT_EQ(RID(sent[6]), row.rid);
	}

	// Editing a gradient in use re-sends the adjustments.
	env->set_adjustment_color_correction(gradient);
	env->set_adjustment_color_correction(gradient);
	rs->op_calls.clear();
	gradient->emit_changed();
	EXPECT_EQ(rs->calls_of("environment_set_adjustment").size(), 1u);
	// A replaced gradient no longer does.
	env->set_adjustment_color_correction(flat);
	rs->op_calls.clear();
	gradient->emit_changed();
	EXPECT_TRUE(rs->op_calls.empty());
	// Nor one whose environment is gone.
	env->set_adjustment_color_correction(gradient);
	env.unref();
	rs->op_calls.clear();
	gradient->emit_changed();
	EXPECT_TRUE(rs->calls_of("environment_set_adjustment").empty());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(EnvironmentTest, TheRegisteredPropertyTableMethodsAndConstants) {
	Ref<Environment> env;
	env.instantiate();
	List<PropertyInfo> list;
	env->get_property_list(&list);
	// After the category, the groups and properties in registration order:
	// the order in which files store them and load them back.
	std::string listed;
	bool in_class = false;
	for (const PropertyInfo &pi : list) {
		if (pi.usage & PROPERTY_USAGE_CATEGORY) {
			in_class = pi.name == "Environment";
			continue;
		}
		// The script property that every object lists last is not the class's.
		if (!in_class || pi.name == "script") {
			continue;
		}
		if (pi.usage & PROPERTY_USAGE_GROUP) {
			listed += "[" + to_std(pi.name) + ":" + to_std(pi.hint_string) + "] ";
		} else if (pi.usage & PROPERTY_USAGE_SUBGROUP) {
			listed += "{" + to_std(pi.name) + ":" + to_std(pi.hint_string) + "} ";
		} else {
			listed += to_std(pi.name) + " ";
		}
	}
	EXPECT_EQ(listed,
			"[Background:background_] background_mode background_color background_energy_multiplier background_intensity background_canvas_max_layer background_camera_feed_id "
			"[Sky:sky_] sky sky_custom_fov sky_rotation "
			"[Ambient Light:ambient_light_] ambient_light_source ambient_light_color ambient_light_sky_contribution ambient_light_energy "
			"[Reflected Light:reflected_light_] reflected_light_source "
			"[Tonemap:tonemap_] tonemap_mode tonemap_exposure tonemap_white tonemap_agx_white tonemap_agx_contrast "
			"[SSR:ssr_] ssr_enabled ssr_max_steps ssr_fade_in ssr_fade_out ssr_depth_tolerance "
			"[SSAO:ssao_] ssao_enabled ssao_radius ssao_intensity ssao_power ssao_detail ssao_horizon ssao_sharpness ssao_light_affect ssao_ao_channel_affect "
			"[SSIL:ssil_] ssil_enabled ssil_radius ssil_intensity ssil_sharpness ssil_normal_rejection "
			"[SDFGI:sdfgi_] sdfgi_enabled sdfgi_use_occlusion sdfgi_read_sky_light sdfgi_bounce_feedback sdfgi_cascades sdfgi_min_cell_size sdfgi_cascade0_distance sdfgi_max_distance sdfgi_y_scale sdfgi_energy sdfgi_normal_bias sdfgi_probe_bias "
			"[Glow:glow_] glow_enabled glow_levels/1 glow_levels/2 glow_levels/3 glow_levels/4 glow_levels/5 glow_levels/6 glow_levels/7 glow_normalized glow_intensity glow_strength glow_mix glow_bloom glow_blend_mode glow_hdr_threshold glow_hdr_scale glow_hdr_luminance_cap glow_map_strength glow_map "
			"[Fog:fog_] fog_enabled fog_mode fog_light_color fog_light_energy fog_sun_scatter fog_density fog_aerial_perspective fog_sky_affect fog_height fog_height_density fog_depth_curve fog_depth_begin fog_depth_end "
			"[Volumetric Fog:volumetric_fog_] volumetric_fog_enabled volumetric_fog_density volumetric_fog_albedo volumetric_fog_emission volumetric_fog_emission_energy volumetric_fog_gi_inject volumetric_fog_anisotropy volumetric_fog_length volumetric_fog_detail_spread volumetric_fog_ambient_inject volumetric_fog_sky_affect "
			"{Temporal Reprojection:volumetric_fog_temporal_reprojection_} volumetric_fog_temporal_reprojection_enabled volumetric_fog_temporal_reprojection_amount "
			"[Adjustments:adjustment_] adjustment_enabled adjustment_brightness adjustment_contrast adjustment_saturation adjustment_color_correction ");

	// A few rows in full: stored or editor-only, and their hints.
	const struct {
		const char *name;
		Variant::Type type;
		PropertyHint hint;
		const char *hint_string;
		uint32_t usage;
	} rows[] = {
		{ "background_mode", Variant::INT, PROPERTY_HINT_ENUM, "Clear Color,Custom Color,Sky,Canvas,Keep,Camera Feed", PROPERTY_USAGE_DEFAULT },
		{ "sdfgi_enabled", Variant::BOOL, PROPERTY_HINT_GROUP_ENABLE, "", PROPERTY_USAGE_DEFAULT },
		{ "sdfgi_cascade0_distance", Variant::FLOAT, PROPERTY_HINT_RANGE, "0.1,16384,0.1,or_greater", PROPERTY_USAGE_EDITOR },
		{ "sdfgi_max_distance", Variant::FLOAT, PROPERTY_HINT_RANGE, "0.1,16384,0.1,or_greater", PROPERTY_USAGE_EDITOR },
		{ "glow_map", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", PROPERTY_USAGE_DEFAULT },
		{ "fog_light_color", Variant::COLOR, PROPERTY_HINT_COLOR_NO_ALPHA, "", PROPERTY_USAGE_DEFAULT },
		{ "fog_depth_curve", Variant::FLOAT, PROPERTY_HINT_EXP_EASING, "", PROPERTY_USAGE_DEFAULT },
		{ "adjustment_color_correction", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Texture2D,Texture3D", PROPERTY_USAGE_DEFAULT },
	};
	for (const auto &row : rows) {
		bool found = false;
		for (const PropertyInfo &pi : list) {
			if (pi.name == row.name) {
				found = true;
				EXPECT_EQ(pi.type, row.type) << row.name;
				EXPECT_EQ(pi.hint, row.hint) << row.name;
				EXPECT_EQ(to_std(pi.hint_string), row.hint_string) << row.name;
				EXPECT_EQ(pi.usage, row.usage) << row.name;
			}
		}
		EXPECT_TRUE(found) << row.name;
	}

	// 94 setters and 94 getters, bound by name only; enumerations show as such.
	List<MethodInfo> methods;
	ClassDB::get_method_list("Environment", &methods, true);
	EXPECT_EQ(methods.size(), 188);
	MethodBind *get_background = ClassDB::get_method("Environment", "get_background");
	ASSERT_NE(get_background, nullptr);
	EXPECT_TRUE(get_background->is_const());
	EXPECT_EQ(get_background->get_return_info().type, Variant::INT);
	EXPECT_TRUE(get_background->get_return_info().usage & PROPERTY_USAGE_CLASS_IS_ENUM);
	EXPECT_EQ(to_std(get_background->get_return_info().class_name), "Environment.BGMode");
	MethodBind *set_glow_level = ClassDB::get_method("Environment", "set_glow_level");
	ASSERT_NE(set_glow_level, nullptr);
	EXPECT_EQ(set_glow_level->get_argument_count(), 2);

	const struct {
		const char *name;
		int64_t value;
		const char *enumeration;
	} constants[] = {
		{ "BG_KEEP", 4, "BGMode" },
		{ "BG_MAX", 6, "BGMode" },
		{ "AMBIENT_SOURCE_SKY", 3, "AmbientSource" },
		{ "REFLECTION_SOURCE_SKY", 2, "ReflectionSource" },
		{ "TONE_MAPPER_REINHARDT", 1, "ToneMapper" },
		{ "TONE_MAPPER_AGX", 4, "ToneMapper" },
		{ "GLOW_BLEND_MODE_MIX", 4, "GlowBlendMode" },
		{ "FOG_MODE_DEPTH", 1, "FogMode" },
		{ "SDFGI_Y_SCALE_100_PERCENT", 2, "SDFGIYScale" },
	};
	for (const auto &c : constants) {
		bool ok = false;
		EXPECT_EQ(ClassDB::get_integer_constant("Environment", c.name, &ok), c.value) << c.name;
		EXPECT_TRUE(ok) << c.name;
		EXPECT_EQ(to_std(ClassDB::get_integer_constant_enum("Environment", c.name)), c.enumeration) << c.name;
	}
	// Registered enumeration by enumeration, in this order.
	List<String> names;
	ClassDB::get_integer_constant_list("Environment", &names, true);
	EXPECT_EQ(names.size(), 29);
	std::vector<std::string> order;
	for (const String &name : names) {
		const std::string enumeration = to_std(ClassDB::get_integer_constant_enum("Environment", name));
		if (order.empty() || order.back() != enumeration) {
			order.push_back(enumeration);
		}
	}
	EXPECT_EQ(order, (std::vector<std::string>{ "BGMode", "AmbientSource", "ReflectionSource", "ToneMapper", "GlowBlendMode", "FogMode", "SDFGIYScale" }));
}

TEST_F(EnvironmentTest, TheServerObjectIsFreedAndAMissingServerIsNeverCalled) {
	Ref<Environment> env;
	env.instantiate();
	const RID rid = env->get_rid();
	env.unref();
	const std::vector<Array> freed = rs->calls_of("free_rid");
	ASSERT_EQ(freed.size(), 1u);
	EXPECT_EQ(RID(freed[0][0]), rid);

	// The server going first: setters and the destructor report instead of calling it.
	env.instantiate();
	memdelete(rs);
	rs = nullptr;
	env->set_ssao_enabled(true);
	EXPECT_TRUE(env->is_ssao_enabled());
	EXPECT_EQ(count_text(capture, "Parameter \"RenderingServer::get_singleton()\" is null."), 1);
	env.unref();
	EXPECT_EQ(count_text(capture, "Parameter \"RenderingServer::get_singleton()\" is null."), 2);

	// Made without a server (a tool path, the class defaults), it keeps its
	// settings on this side and has nothing to report or free.
	capture.clear();
	env.instantiate();
	EXPECT_FALSE(env->get_rid().is_valid());
	env->set_fog_enabled(true);
	env->set_glow_level(2, 1.0f);
	EXPECT_TRUE(env->is_fog_enabled());
	EXPECT_EQ(env->get_glow_level(2), 1.0f);
	env.unref();
	EXPECT_TRUE(capture.errors.empty());
}

} // namespace environment_test
