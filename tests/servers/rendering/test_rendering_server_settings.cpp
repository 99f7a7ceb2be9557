// The rendering project settings: every key, default, description and flag
// in registration order, project values kept, feature-tag variants.

#include "servers/rendering/rendering_server_settings.h"

#include "core/config/project_settings.h"
#include "core/config/project_settings_fixture.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

class RenderingSettingsTest : public ::testing::Test {
protected:
	ErrorCapture *errors = nullptr;
	ProjectSettings *settings = nullptr;

	void SetUp() override {
		errors = new ErrorCapture;
		settings = memnew(ProjectSettings);
		errors->clear();
	}

	void TearDown() override {
		EXPECT_TRUE(errors->errors.empty());
		memdelete(settings);
		delete errors;
	}

	uint32_t usage_of(const String &p_key) const {
		List<PropertyInfo> list;
		settings->get_property_list(&list);
		for (const PropertyInfo &pi : list) {
			if (pi.name == p_key) {
				return pi.usage;
			}
		}
		ADD_FAILURE() << "not listed: " << to_std(p_key);
		return 0;
	}
};

enum RenderingSettingHint {
	NONE,
	RANGE,
	ENUM,
};

struct RenderingSettingCase {
	const char *key;
	Variant value;
	Variant::Type described_type; // NIL: registered without a description
	RenderingSettingHint hint;
	const char32_t *hint_text;
	bool restart;
	bool basic;
};

} // namespace

TEST_F(RenderingSettingsTest, RegistersEverySettingInOrderWithItsDefaultDescriptionAndFlags) {
	// In registration order.
	const RenderingSettingCase cases[] = {
		{ "rendering/textures/vram_compression/import_s3tc_bptc", Variant(false), Variant::NIL, NONE, nullptr, true, false },
		{ "rendering/textures/vram_compression/import_etc2_astc", Variant(false), Variant::NIL, NONE, nullptr, true, false },
		{ "rendering/textures/vram_compression/compress_with_gpu", Variant(true), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/textures/vram_compression/cache_gpu_compressor", Variant(true), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/textures/lossless_compression/force_png", Variant(false), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/textures/webp_compression/compression_method", Variant(2), Variant::INT, RANGE, U"0,6,1", false, false },
		{ "rendering/textures/webp_compression/lossless_compression_factor", Variant(25), Variant::FLOAT, RANGE, U"0,100,1", false, false },
		{ "rendering/limits/time/time_rollover_secs", Variant(3600), Variant::FLOAT, RANGE, U"1,10000,1,or_greater,suffix:s", false, false },
		{ "rendering/lights_and_shadows/use_physical_light_units", Variant(false), Variant::NIL, NONE, nullptr, true, false },
		{ "rendering/lights_and_shadows/directional_shadow/size", Variant(4096), Variant::INT, RANGE, U"256,16384", false, false },
		{ "rendering/lights_and_shadows/directional_shadow/size.mobile", Variant(2048), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/lights_and_shadows/directional_shadow/soft_shadow_filter_quality", Variant(2), Variant::INT, ENUM, U"Hard (Fastest),Soft Very Low (Faster),Soft Low (Fast),Soft Medium (Average),Soft High (Slow),Soft Ultra (Slowest)", false, false },
		{ "rendering/lights_and_shadows/directional_shadow/soft_shadow_filter_quality.mobile", Variant(0), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/lights_and_shadows/directional_shadow/16_bits", Variant(true), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/lights_and_shadows/positional_shadow/soft_shadow_filter_quality", Variant(2), Variant::INT, ENUM, U"Hard (Fastest),Soft Very Low (Faster),Soft Low (Fast),Soft Medium (Average),Soft High (Slow),Soft Ultra (Slowest)", false, false },
		{ "rendering/lights_and_shadows/positional_shadow/soft_shadow_filter_quality.mobile", Variant(0), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/lights_and_shadows/positional_shadow/atlas_16_bits", Variant(true), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/2d/shadow_atlas/size", Variant(2048), Variant::INT, RANGE, U"128,16384", false, false },
		{ "rendering/2d/batching/item_buffer_size", Variant(16384), Variant::INT, RANGE, U"128,1048576,1", true, false },
		{ "rendering/2d/batching/uniform_set_cache_size", Variant(4096), Variant::INT, RANGE, U"256,1048576,1", true, false },
		{ "rendering/gl_compatibility/item_buffer_size", Variant(16384), Variant::INT, RANGE, U"128,1048576,1", true, false },
		{ "rendering/shader_compiler/shader_cache/enabled", Variant(true), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/shader_compiler/shader_cache/compress", Variant(true), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/shader_compiler/shader_cache/use_zstd_compression", Variant(true), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/shader_compiler/shader_cache/strip_debug", Variant(false), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/shader_compiler/shader_cache/strip_debug.release", Variant(true), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/reflections/sky_reflections/roughness_layers", Variant(8), Variant::INT, RANGE, U"1,32,1", true, false },
		{ "rendering/reflections/sky_reflections/texture_array_reflections", Variant(true), Variant::NIL, NONE, nullptr, true, false },
		{ "rendering/reflections/sky_reflections/texture_array_reflections.mobile", Variant(false), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/reflections/sky_reflections/ggx_samples", Variant(32), Variant::INT, RANGE, U"0,256,1", true, false },
		{ "rendering/reflections/sky_reflections/ggx_samples.mobile", Variant(16), Variant::INT, RANGE, U"0,128,1", false, false },
		{ "rendering/reflections/sky_reflections/fast_filter_high_quality", Variant(false), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/reflections/reflection_atlas/reflection_size", Variant(256), Variant::INT, RANGE, U"4,4096,1", true, false },
		{ "rendering/reflections/reflection_atlas/reflection_size.mobile", Variant(128), Variant::INT, RANGE, U"4,2048,1", false, false },
		{ "rendering/reflections/reflection_atlas/reflection_count", Variant(64), Variant::INT, RANGE, U"1,256,1", false, false },
		{ "rendering/reflections/specular_occlusion/enabled", Variant(true), Variant::NIL, NONE, nullptr, true, false },
		{ "rendering/global_illumination/gi/use_half_resolution", Variant(false), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/global_illumination/voxel_gi/quality", Variant(0), Variant::INT, ENUM, U"Low (4 Cones - Fast),High (6 Cones - Slow)", false, false },
		{ "rendering/shading/overrides/force_vertex_shading", Variant(false), Variant::NIL, NONE, nullptr, true, false },
		{ "rendering/shading/overrides/force_lambert_over_burley", Variant(false), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/shading/overrides/force_lambert_over_burley.mobile", Variant(true), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/driver/depth_prepass/enable", Variant(true), Variant::NIL, NONE, nullptr, true, false },
		{ "rendering/driver/depth_prepass/disable_for_vendors", Variant("PowerVR,Mali,Adreno,Apple"), Variant::NIL, NONE, nullptr, true, false },
		{ "rendering/textures/default_filters/use_nearest_mipmap_filter", Variant(false), Variant::NIL, NONE, nullptr, true, false },
		{ "rendering/textures/default_filters/anisotropic_filtering_level", Variant(2), Variant::INT, ENUM, U"Disabled (Fastest),2× (Faster),4× (Fast),8× (Average),16× (Slow)", false, false },
		{ "rendering/camera/depth_of_field/depth_of_field_bokeh_shape", Variant(1), Variant::INT, ENUM, U"Box (Fast),Hexagon (Average),Circle (Slowest)", false, false },
		{ "rendering/camera/depth_of_field/depth_of_field_bokeh_quality", Variant(1), Variant::INT, ENUM, U"Very Low (Fastest),Low (Fast),Medium (Average),High (Slow)", false, false },
		{ "rendering/camera/depth_of_field/depth_of_field_use_jitter", Variant(false), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/environment/ssao/quality", Variant(2), Variant::INT, ENUM, U"Very Low (Fast),Low (Fast),Medium (Average),High (Slow),Ultra (Custom)", false, false },
		{ "rendering/environment/ssao/half_size", Variant(true), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/environment/ssao/adaptive_target", Variant(0.5), Variant::FLOAT, RANGE, U"0.0,1.0,0.01", false, false },
		{ "rendering/environment/ssao/blur_passes", Variant(2), Variant::INT, RANGE, U"0,6", false, false },
		{ "rendering/environment/ssao/fadeout_from", Variant(50.0), Variant::FLOAT, RANGE, U"0.0,512,0.1,or_greater", false, false },
		{ "rendering/environment/ssao/fadeout_to", Variant(300.0), Variant::FLOAT, RANGE, U"64,65536,0.1,or_greater", false, false },
		{ "rendering/environment/ssil/quality", Variant(2), Variant::INT, ENUM, U"Very Low (Fast),Low (Fast),Medium (Average),High (Slow),Ultra (Custom)", false, false },
		{ "rendering/environment/ssil/half_size", Variant(true), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/environment/ssil/adaptive_target", Variant(0.5), Variant::FLOAT, RANGE, U"0.0,1.0,0.01", false, false },
		{ "rendering/environment/ssil/blur_passes", Variant(4), Variant::INT, RANGE, U"0,6", false, false },
		{ "rendering/environment/ssil/fadeout_from", Variant(50.0), Variant::FLOAT, RANGE, U"0.0,512,0.1,or_greater", false, false },
		{ "rendering/environment/ssil/fadeout_to", Variant(300.0), Variant::FLOAT, RANGE, U"64,65536,0.1,or_greater", false, false },
		{ "rendering/viewport/hdr_2d", Variant(false), Variant::NIL, NONE, nullptr, false, true },
		{ "rendering/anti_aliasing/quality/msaa_2d", Variant(0), Variant::INT, ENUM, U"Disabled (Fastest),2× (Average),4× (Slow),8× (Slowest)", false, true },
		{ "rendering/anti_aliasing/quality/msaa_3d", Variant(0), Variant::INT, ENUM, U"Disabled (Fastest),2× (Average),4× (Slow),8× (Slowest)", false, true },
		{ "rendering/anti_aliasing/screen_space_roughness_limiter/enabled", Variant(true), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/anti_aliasing/screen_space_roughness_limiter/amount", Variant(0.25), Variant::FLOAT, RANGE, U"0.01,4.0,0.01", false, false },
		{ "rendering/anti_aliasing/screen_space_roughness_limiter/limit", Variant(0.18), Variant::FLOAT, RANGE, U"0.01,1.0,0.01", false, false },
		{ "rendering/anti_aliasing/quality/smaa_edge_detection_threshold", Variant(0.05), Variant::FLOAT, RANGE, U"0.01,0.2,0.01", true, false },
		{ "rendering/anti_aliasing/quality/use_debanding", Variant(false), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/scaling_3d/mode", Variant(0), Variant::INT, ENUM, U"Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow)", false, false },
		{ "rendering/scaling_3d/mode.ios", Variant(0), Variant::INT, ENUM, U"Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow),MetalFX (Spatial),MetalFX (Temporal)", false, false },
		{ "rendering/scaling_3d/mode.macos", Variant(0), Variant::INT, ENUM, U"Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow),MetalFX (Spatial),MetalFX (Temporal)", false, false },
		{ "rendering/scaling_3d/scale", Variant(1.0), Variant::FLOAT, RANGE, U"0.25,2.0,0.01", false, false },
		{ "rendering/scaling_3d/fsr_sharpness", Variant(double(0.2f)), Variant::FLOAT, RANGE, U"0,2,0.1", false, false },
		{ "rendering/textures/default_filters/texture_mipmap_bias", Variant(double(0.0f)), Variant::FLOAT, RANGE, U"-2,2,0.001", false, false },
		{ "rendering/textures/decals/filter", Variant(3), Variant::INT, ENUM, U"Nearest (Fast),Linear (Fast),Nearest Mipmap (Fast),Linear Mipmap (Fast),Nearest Mipmap Anisotropic (Average),Linear Mipmap Anisotropic (Average)", false, false },
		{ "rendering/textures/light_projectors/filter", Variant(3), Variant::INT, ENUM, U"Nearest (Fast),Linear (Fast),Nearest Mipmap (Fast),Linear Mipmap (Fast),Nearest Mipmap Anisotropic (Average),Linear Mipmap Anisotropic (Average)", false, false },
		{ "rendering/occlusion_culling/occlusion_rays_per_thread", Variant(512), Variant::INT, RANGE, U"1,2048,1,or_greater", true, false },
		{ "rendering/environment/glow/upscale_mode", Variant(1), Variant::INT, ENUM, U"Linear (Fast),Bicubic (Slow)", false, false },
		{ "rendering/environment/glow/upscale_mode.mobile", Variant(0), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/environment/screen_space_reflection/half_size", Variant(true), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/environment/subsurface_scattering/subsurface_scattering_quality", Variant(1), Variant::INT, ENUM, U"Disabled (Fastest),Low (Fast),Medium (Average),High (Slow)", false, false },
		{ "rendering/environment/subsurface_scattering/subsurface_scattering_scale", Variant(0.05), Variant::FLOAT, RANGE, U"0.001,1,0.001", false, false },
		{ "rendering/environment/subsurface_scattering/subsurface_scattering_depth_scale", Variant(0.01), Variant::FLOAT, RANGE, U"0.001,1,0.001", false, false },
		{ "rendering/limits/global_shader_variables/buffer_size", Variant(65536), Variant::INT, RANGE, U"16,1048576,1", false, false },
		{ "rendering/lightmapping/probe_capture/update_speed", Variant(15), Variant::FLOAT, RANGE, U"0.001,256,0.001", false, false },
		{ "rendering/lightmapping/primitive_meshes/texel_size", Variant(0.2), Variant::FLOAT, RANGE, U"0.001,100,0.001", false, false },
		{ "rendering/lightmapping/lightmap_gi/use_bicubic_filter", Variant(true), Variant::NIL, NONE, nullptr, false, false },
		{ "rendering/global_illumination/sdfgi/probe_ray_count", Variant(1), Variant::INT, ENUM, U"8 (Fastest),16,32,64,96,128 (Slowest)", false, false },
		{ "rendering/global_illumination/sdfgi/frames_to_converge", Variant(5), Variant::INT, ENUM, U"5 (Less Latency but Lower Quality),10,15,20,25,30 (More Latency but Higher Quality)", false, false },
		{ "rendering/global_illumination/sdfgi/frames_to_update_lights", Variant(2), Variant::INT, ENUM, U"1 (Slower),2,4,8,16 (Faster)", false, false },
		{ "rendering/environment/fog/use_legacy_blending", Variant(false), Variant::NIL, NONE, nullptr, true, false },
		{ "rendering/environment/volumetric_fog/volume_size", Variant(64), Variant::INT, RANGE, U"16,512,1", false, false },
		{ "rendering/environment/volumetric_fog/volume_depth", Variant(64), Variant::INT, RANGE, U"16,512,1", false, false },
		{ "rendering/environment/volumetric_fog/use_filter", Variant(1), Variant::INT, ENUM, U"No (Faster),Yes (Higher Quality)", false, false },
		{ "rendering/limits/spatial_indexer/update_iterations_per_frame", Variant(10), Variant::INT, RANGE, U"0,1024,1", true, false },
		{ "rendering/limits/spatial_indexer/threaded_cull_minimum_instances", Variant(1000), Variant::INT, RANGE, U"32,65536,1", true, false },
		{ "rendering/limits/cluster_builder/max_clustered_elements", Variant(512), Variant::FLOAT, RANGE, U"32,8192,1", false, false },
		{ "rendering/limits/opengl/max_renderable_elements", Variant(65536), Variant::INT, RANGE, U"1024,65536,1", true, false },
		{ "rendering/limits/opengl/max_renderable_lights", Variant(32), Variant::INT, RANGE, U"2,256,1", true, false },
		{ "rendering/limits/opengl/max_lights_per_object", Variant(8), Variant::INT, RANGE, U"2,1024,1", true, false },
		{ "xr/shaders/enabled", Variant(false), Variant::NIL, NONE, nullptr, true, true },
		{ "debug/shader_language/warnings/enable", Variant(true), Variant::NIL, NONE, nullptr, false, false },
		{ "debug/shader_language/warnings/treat_warnings_as_errors", Variant(false), Variant::NIL, NONE, nullptr, false, false },
	};
	ASSERT_EQ(std::size(cases), 103u);

	List<PropertyInfo> before;
	settings->get_property_list(&before);
	rendering_server_register_settings();
	List<PropertyInfo> after;
	settings->get_property_list(&after);
	EXPECT_EQ(after.size(), before.size() + 103);

	int previous_order = -1;
	for (const RenderingSettingCase &c : cases) {
		SCOPED_TRACE(c.key);
		ASSERT_TRUE(settings->has_setting(c.key));
		const Variant value = settings->get_setting(c.key);
		EXPECT_EQ(value.get_type(), c.value.get_type());
		EXPECT_TRUE(value.hash_compare(c.value));
		const Variant initial = settings->property_get_revert(c.key);
		EXPECT_EQ(initial.get_type(), c.value.get_type());
		EXPECT_TRUE(initial.hash_compare(c.value));

		// Built-in order numbers follow one another in the table's order.
		const int order = settings->get_order(c.key);
		EXPECT_LT(order, ProjectSettings::USER_ORDER_BASE);
		if (previous_order >= 0) {
			EXPECT_EQ(order, previous_order + 1);
		}
		previous_order = order;

		PropertyInfo info;
		const bool described = ProjectSettingsTestAccess::description(settings, c.key, &info);
		ASSERT_EQ(described, c.described_type != Variant::NIL);
		if (described) {
			EXPECT_EQ(info.type, c.described_type);
			EXPECT_EQ(to_std(info.name), c.key);
			EXPECT_EQ(info.hint, c.hint == RANGE ? PROPERTY_HINT_RANGE : PROPERTY_HINT_ENUM);
			EXPECT_EQ(info.hint_string, String(c.hint_text));
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
			EXPECT_TRUE(info.class_name == StringName());
		}

		const uint32_t usage = usage_of(c.key);
		EXPECT_EQ(bool(usage & PROPERTY_USAGE_RESTART_IF_CHANGED), c.restart);
		EXPECT_EQ(bool(usage & PROPERTY_USAGE_EDITOR_BASIC_SETTING), c.basic);
		EXPECT_FALSE(usage & PROPERTY_USAGE_INTERNAL);
	}
}

TEST_F(RenderingSettingsTest, ProjectValuesStayAndASecondRegistrationChangesNothing) {
	settings->set_setting("rendering/2d/shadow_atlas/size", 4096);
	settings->set_setting("rendering/scaling_3d/scale", "not a number");
	rendering_server_register_settings();

	// Project values stay, even one of the wrong type; the default becomes
	// the initial value.
	EXPECT_EQ(settings->get_setting("rendering/2d/shadow_atlas/size"), Variant(4096));
	EXPECT_EQ(settings->property_get_revert("rendering/2d/shadow_atlas/size"), Variant(2048));
	EXPECT_EQ(settings->get_setting("rendering/scaling_3d/scale"), Variant("not a number"));
	EXPECT_EQ(settings->property_get_revert("rendering/scaling_3d/scale"), Variant(1.0));

	// A second server object registers again: values and order numbers stay.
	settings->set_setting("rendering/environment/ssao/blur_passes", 5);
	const int first = settings->get_order("rendering/textures/vram_compression/import_s3tc_bptc");
	const int last = settings->get_order("debug/shader_language/warnings/treat_warnings_as_errors");
	EXPECT_EQ(last, first + 102);
	rendering_server_register_settings();
	EXPECT_EQ(settings->get_setting("rendering/environment/ssao/blur_passes"), Variant(5));
	EXPECT_EQ(settings->get_setting("rendering/2d/shadow_atlas/size"), Variant(4096));
	EXPECT_EQ(settings->get_order("rendering/textures/vram_compression/import_s3tc_bptc"), first);
	EXPECT_EQ(settings->get_order("debug/shader_language/warnings/treat_warnings_as_errors"), last);
}

TEST_F(RenderingSettingsTest, FeatureTagVariantsReplaceTheirBaseKey) {
	rendering_server_register_settings();
	struct Case {
		const char *key;
		const char *feature;
		Variant plain;
		Variant with_feature;
	};
	const Case cases[] = {
		{ "rendering/lights_and_shadows/directional_shadow/size", "mobile", 4096, 2048 },
		{ "rendering/reflections/sky_reflections/ggx_samples", "mobile", 32, 16 },
		{ "rendering/shader_compiler/shader_cache/strip_debug", "release", false, true },
		{ "rendering/environment/glow/upscale_mode", "mobile", 1, 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.key);
		EXPECT_EQ(settings->get_setting_with_override_and_custom_features(c.key, Vector<String>()), c.plain);
		Vector<String> features;
		features.push_back(c.feature);
		EXPECT_EQ(settings->get_setting_with_override_and_custom_features(c.key, features), c.with_feature);
	}
}

TEST_F(RenderingSettingsTest, TheServersOwnStartUpRegistersTheSettings) {
	RecordingRenderingServer *server = memnew(RecordingRenderingServer);
	EXPECT_FALSE(settings->has_setting("rendering/textures/vram_compression/import_s3tc_bptc"));
	server->RenderingServer::init();
	EXPECT_TRUE(settings->has_setting("rendering/textures/vram_compression/import_s3tc_bptc"));
	EXPECT_TRUE(settings->has_setting("debug/shader_language/warnings/treat_warnings_as_errors"));
	EXPECT_TRUE(server->op_calls.empty());
	memdelete(server);
}
