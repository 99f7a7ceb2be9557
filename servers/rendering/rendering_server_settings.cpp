// The project settings that configure rendering: texture import and
// filtering, shadows, reflections, global illumination, screen-space effects,
// anti-aliasing and 3D scaling, the shader cache and the renderer's buffer
// limits. They are registered once per server object, in one fixed order
// that is also their built-in order; nothing here reads them back.

#include "servers/rendering/rendering_server_settings.h"

#include "servers/rendering/rendering_server.h"

#include "core/config/project_settings.h"
#include "core/object/property_info.h"

namespace {

// A setting's default: booleans, whole numbers, real numbers and text. Two
// defaults are single-precision constants widened to a real number; four
// settings described as real numbers keep a whole-number default.
struct SettingDefault {
	Variant::Type type;
	double number;
	const char *text;
};

constexpr SettingDefault def_bool(bool p_value) { return { Variant::BOOL, p_value ? 1.0 : 0.0, nullptr }; }
constexpr SettingDefault def_int(int64_t p_value) { return { Variant::INT, double(p_value), nullptr }; }
constexpr SettingDefault def_float(double p_value) { return { Variant::FLOAT, p_value, nullptr }; }
constexpr SettingDefault def_float32(float p_value) { return { Variant::FLOAT, double(p_value), nullptr }; }
constexpr SettingDefault def_string(const char *p_value) { return { Variant::STRING, 0.0, p_value }; }

enum SettingFlags : uint8_t {
	RESTART = 1 << 0,
	NO_DOC_VALUE = 1 << 1,
	BASIC = 1 << 2,
};

// One registration. A row with a hint is registered with a description of
// its value type (described_type), hint and hint text; a row without one
// (described_type NIL) through the plain form.
struct SettingRow {
	const char *key;
	SettingDefault default_value;
	Variant::Type described_type;
	PropertyHint hint;
	const char32_t *hint_text;
	uint8_t flags;
};

// Registration order.
const SettingRow SETTING_ROWS[] = {
	{ "rendering/textures/vram_compression/import_s3tc_bptc", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, RESTART },
	{ "rendering/textures/vram_compression/import_etc2_astc", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, RESTART },
	{ "rendering/textures/vram_compression/compress_with_gpu", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/textures/vram_compression/cache_gpu_compressor", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/textures/lossless_compression/force_png", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/textures/webp_compression/compression_method", def_int(2), Variant::INT, PROPERTY_HINT_RANGE, U"0,6,1", 0 },
	{ "rendering/textures/webp_compression/lossless_compression_factor", def_int(25), Variant::FLOAT, PROPERTY_HINT_RANGE, U"0,100,1", 0 },
	{ "rendering/limits/time/time_rollover_secs", def_int(3600), Variant::FLOAT, PROPERTY_HINT_RANGE, U"1,10000,1,or_greater,suffix:s", 0 },
	{ "rendering/lights_and_shadows/use_physical_light_units", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, RESTART },
	{ "rendering/lights_and_shadows/directional_shadow/size", def_int(4096), Variant::INT, PROPERTY_HINT_RANGE, U"256,16384", 0 },
	{ "rendering/lights_and_shadows/directional_shadow/size.mobile", def_int(2048), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/lights_and_shadows/directional_shadow/soft_shadow_filter_quality", def_int(2), Variant::INT, PROPERTY_HINT_ENUM, U"Hard (Fastest),Soft Very Low (Faster),Soft Low (Fast),Soft Medium (Average),Soft High (Slow),Soft Ultra (Slowest)", 0 },
	{ "rendering/lights_and_shadows/directional_shadow/soft_shadow_filter_quality.mobile", def_int(0), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/lights_and_shadows/directional_shadow/16_bits", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/lights_and_shadows/positional_shadow/soft_shadow_filter_quality", def_int(2), Variant::INT, PROPERTY_HINT_ENUM, U"Hard (Fastest),Soft Very Low (Faster),Soft Low (Fast),Soft Medium (Average),Soft High (Slow),Soft Ultra (Slowest)", 0 },
	{ "rendering/lights_and_shadows/positional_shadow/soft_shadow_filter_quality.mobile", def_int(0), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/lights_and_shadows/positional_shadow/atlas_16_bits", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/2d/shadow_atlas/size", def_int(2048), Variant::INT, PROPERTY_HINT_RANGE, U"128,16384", 0 },
	{ "rendering/2d/batching/item_buffer_size", def_int(16384), Variant::INT, PROPERTY_HINT_RANGE, U"128,1048576,1", RESTART },
	{ "rendering/2d/batching/uniform_set_cache_size", def_int(4096), Variant::INT, PROPERTY_HINT_RANGE, U"256,1048576,1", RESTART },
	{ "rendering/gl_compatibility/item_buffer_size", def_int(16384), Variant::INT, PROPERTY_HINT_RANGE, U"128,1048576,1", RESTART },
	{ "rendering/shader_compiler/shader_cache/enabled", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/shader_compiler/shader_cache/compress", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/shader_compiler/shader_cache/use_zstd_compression", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/shader_compiler/shader_cache/strip_debug", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/shader_compiler/shader_cache/strip_debug.release", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/reflections/sky_reflections/roughness_layers", def_int(8), Variant::INT, PROPERTY_HINT_RANGE, U"1,32,1", RESTART },
	{ "rendering/reflections/sky_reflections/texture_array_reflections", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, RESTART },
	{ "rendering/reflections/sky_reflections/texture_array_reflections.mobile", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/reflections/sky_reflections/ggx_samples", def_int(32), Variant::INT, PROPERTY_HINT_RANGE, U"0,256,1", RESTART },
	{ "rendering/reflections/sky_reflections/ggx_samples.mobile", def_int(16), Variant::INT, PROPERTY_HINT_RANGE, U"0,128,1", 0 },
	{ "rendering/reflections/sky_reflections/fast_filter_high_quality", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/reflections/reflection_atlas/reflection_size", def_int(256), Variant::INT, PROPERTY_HINT_RANGE, U"4,4096,1", RESTART },
	{ "rendering/reflections/reflection_atlas/reflection_size.mobile", def_int(128), Variant::INT, PROPERTY_HINT_RANGE, U"4,2048,1", 0 },
	{ "rendering/reflections/reflection_atlas/reflection_count", def_int(64), Variant::INT, PROPERTY_HINT_RANGE, U"1,256,1", 0 },
	{ "rendering/reflections/specular_occlusion/enabled", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, RESTART },
	{ "rendering/global_illumination/gi/use_half_resolution", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/global_illumination/voxel_gi/quality", def_int(0), Variant::INT, PROPERTY_HINT_ENUM, U"Low (4 Cones - Fast),High (6 Cones - Slow)", 0 },
	{ "rendering/shading/overrides/force_vertex_shading", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, RESTART },
	{ "rendering/shading/overrides/force_lambert_over_burley", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/shading/overrides/force_lambert_over_burley.mobile", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/driver/depth_prepass/enable", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, RESTART },
	{ "rendering/driver/depth_prepass/disable_for_vendors", def_string("PowerVR,Mali,Adreno,Apple"), Variant::NIL, PROPERTY_HINT_NONE, nullptr, RESTART },
	{ "rendering/textures/default_filters/use_nearest_mipmap_filter", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, RESTART },
	{ "rendering/textures/default_filters/anisotropic_filtering_level", def_int(2), Variant::INT, PROPERTY_HINT_ENUM, U"Disabled (Fastest),2× (Faster),4× (Fast),8× (Average),16× (Slow)", 0 },
	{ "rendering/camera/depth_of_field/depth_of_field_bokeh_shape", def_int(1), Variant::INT, PROPERTY_HINT_ENUM, U"Box (Fast),Hexagon (Average),Circle (Slowest)", 0 },
	{ "rendering/camera/depth_of_field/depth_of_field_bokeh_quality", def_int(1), Variant::INT, PROPERTY_HINT_ENUM, U"Very Low (Fastest),Low (Fast),Medium (Average),High (Slow)", 0 },
	{ "rendering/camera/depth_of_field/depth_of_field_use_jitter", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/environment/ssao/quality", def_int(2), Variant::INT, PROPERTY_HINT_ENUM, U"Very Low (Fast),Low (Fast),Medium (Average),High (Slow),Ultra (Custom)", 0 },
	{ "rendering/environment/ssao/half_size", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/environment/ssao/adaptive_target", def_float(0.5), Variant::FLOAT, PROPERTY_HINT_RANGE, U"0.0,1.0,0.01", 0 },
	{ "rendering/environment/ssao/blur_passes", def_int(2), Variant::INT, PROPERTY_HINT_RANGE, U"0,6", 0 },
	{ "rendering/environment/ssao/fadeout_from", def_float(50.0), Variant::FLOAT, PROPERTY_HINT_RANGE, U"0.0,512,0.1,or_greater", 0 },
	{ "rendering/environment/ssao/fadeout_to", def_float(300.0), Variant::FLOAT, PROPERTY_HINT_RANGE, U"64,65536,0.1,or_greater", 0 },
	{ "rendering/environment/ssil/quality", def_int(2), Variant::INT, PROPERTY_HINT_ENUM, U"Very Low (Fast),Low (Fast),Medium (Average),High (Slow),Ultra (Custom)", 0 },
	{ "rendering/environment/ssil/half_size", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/environment/ssil/adaptive_target", def_float(0.5), Variant::FLOAT, PROPERTY_HINT_RANGE, U"0.0,1.0,0.01", 0 },
	{ "rendering/environment/ssil/blur_passes", def_int(4), Variant::INT, PROPERTY_HINT_RANGE, U"0,6", 0 },
	{ "rendering/environment/ssil/fadeout_from", def_float(50.0), Variant::FLOAT, PROPERTY_HINT_RANGE, U"0.0,512,0.1,or_greater", 0 },
	{ "rendering/environment/ssil/fadeout_to", def_float(300.0), Variant::FLOAT, PROPERTY_HINT_RANGE, U"64,65536,0.1,or_greater", 0 },
	{ "rendering/viewport/hdr_2d", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, BASIC },
	{ "rendering/anti_aliasing/quality/msaa_2d", def_int(0), Variant::INT, PROPERTY_HINT_ENUM, U"Disabled (Fastest),2× (Average),4× (Slow),8× (Slowest)", BASIC },
	{ "rendering/anti_aliasing/quality/msaa_3d", def_int(0), Variant::INT, PROPERTY_HINT_ENUM, U"Disabled (Fastest),2× (Average),4× (Slow),8× (Slowest)", BASIC },
	{ "rendering/anti_aliasing/screen_space_roughness_limiter/enabled", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/anti_aliasing/screen_space_roughness_limiter/amount", def_float(0.25), Variant::FLOAT, PROPERTY_HINT_RANGE, U"0.01,4.0,0.01", 0 },
	{ "rendering/anti_aliasing/screen_space_roughness_limiter/limit", def_float(0.18), Variant::FLOAT, PROPERTY_HINT_RANGE, U"0.01,1.0,0.01", 0 },
	{ "rendering/anti_aliasing/quality/smaa_edge_detection_threshold", def_float(0.05), Variant::FLOAT, PROPERTY_HINT_RANGE, U"0.01,0.2,0.01", RESTART },
	{ "rendering/anti_aliasing/quality/use_debanding", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/scaling_3d/mode", def_int(0), Variant::INT, PROPERTY_HINT_ENUM, U"Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow)", 0 },
	{ "rendering/scaling_3d/mode.ios", def_int(0), Variant::INT, PROPERTY_HINT_ENUM, U"Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow),MetalFX (Spatial),MetalFX (Temporal)", NO_DOC_VALUE },
	{ "rendering/scaling_3d/mode.macos", def_int(0), Variant::INT, PROPERTY_HINT_ENUM, U"Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow),MetalFX (Spatial),MetalFX (Temporal)", NO_DOC_VALUE },
	{ "rendering/scaling_3d/scale", def_float(1.0), Variant::FLOAT, PROPERTY_HINT_RANGE, U"0.25,2.0,0.01", 0 },
	{ "rendering/scaling_3d/fsr_sharpness", def_float32(0.2f), Variant::FLOAT, PROPERTY_HINT_RANGE, U"0,2,0.1", 0 },
	{ "rendering/textures/default_filters/texture_mipmap_bias", def_float32(0.0f), Variant::FLOAT, PROPERTY_HINT_RANGE, U"-2,2,0.001", 0 },
	{ "rendering/textures/decals/filter", def_int(3), Variant::INT, PROPERTY_HINT_ENUM, U"Nearest (Fast),Linear (Fast),Nearest Mipmap (Fast),Linear Mipmap (Fast),Nearest Mipmap Anisotropic (Average),Linear Mipmap Anisotropic (Average)", 0 },
	{ "rendering/textures/light_projectors/filter", def_int(3), Variant::INT, PROPERTY_HINT_ENUM, U"Nearest (Fast),Linear (Fast),Nearest Mipmap (Fast),Linear Mipmap (Fast),Nearest Mipmap Anisotropic (Average),Linear Mipmap Anisotropic (Average)", 0 },
	{ "rendering/occlusion_culling/occlusion_rays_per_thread", def_int(512), Variant::INT, PROPERTY_HINT_RANGE, U"1,2048,1,or_greater", RESTART },
	{ "rendering/environment/glow/upscale_mode", def_int(1), Variant::INT, PROPERTY_HINT_ENUM, U"Linear (Fast),Bicubic (Slow)", 0 },
	{ "rendering/environment/glow/upscale_mode.mobile", def_int(0), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/environment/screen_space_reflection/half_size", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/environment/subsurface_scattering/subsurface_scattering_quality", def_int(1), Variant::INT, PROPERTY_HINT_ENUM, U"Disabled (Fastest),Low (Fast),Medium (Average),High (Slow)", 0 },
	{ "rendering/environment/subsurface_scattering/subsurface_scattering_scale", def_float(0.05), Variant::FLOAT, PROPERTY_HINT_RANGE, U"0.001,1,0.001", 0 },
	{ "rendering/environment/subsurface_scattering/subsurface_scattering_depth_scale", def_float(0.01), Variant::FLOAT, PROPERTY_HINT_RANGE, U"0.001,1,0.001", 0 },
	{ "rendering/limits/global_shader_variables/buffer_size", def_int(65536), Variant::INT, PROPERTY_HINT_RANGE, U"16,1048576,1", 0 },
	{ "rendering/lightmapping/probe_capture/update_speed", def_int(15), Variant::FLOAT, PROPERTY_HINT_RANGE, U"0.001,256,0.001", 0 },
	{ "rendering/lightmapping/primitive_meshes/texel_size", def_float(0.2), Variant::FLOAT, PROPERTY_HINT_RANGE, U"0.001,100,0.001", 0 },
	{ "rendering/lightmapping/lightmap_gi/use_bicubic_filter", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "rendering/global_illumination/sdfgi/probe_ray_count", def_int(1), Variant::INT, PROPERTY_HINT_ENUM, U"8 (Fastest),16,32,64,96,128 (Slowest)", 0 },
	{ "rendering/global_illumination/sdfgi/frames_to_converge", def_int(5), Variant::INT, PROPERTY_HINT_ENUM, U"5 (Less Latency but Lower Quality),10,15,20,25,30 (More Latency but Higher Quality)", 0 },
	{ "rendering/global_illumination/sdfgi/frames_to_update_lights", def_int(2), Variant::INT, PROPERTY_HINT_ENUM, U"1 (Slower),2,4,8,16 (Faster)", 0 },
	{ "rendering/environment/fog/use_legacy_blending", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, RESTART },
	{ "rendering/environment/volumetric_fog/volume_size", def_int(64), Variant::INT, PROPERTY_HINT_RANGE, U"16,512,1", 0 },
	{ "rendering/environment/volumetric_fog/volume_depth", def_int(64), Variant::INT, PROPERTY_HINT_RANGE, U"16,512,1", 0 },
	{ "rendering/environment/volumetric_fog/use_filter", def_int(1), Variant::INT, PROPERTY_HINT_ENUM, U"No (Faster),Yes (Higher Quality)", 0 },
	{ "rendering/limits/spatial_indexer/update_iterations_per_frame", def_int(10), Variant::INT, PROPERTY_HINT_RANGE, U"0,1024,1", RESTART },
	{ "rendering/limits/spatial_indexer/threaded_cull_minimum_instances", def_int(1000), Variant::INT, PROPERTY_HINT_RANGE, U"32,65536,1", RESTART },
	{ "rendering/limits/cluster_builder/max_clustered_elements", def_int(512), Variant::FLOAT, PROPERTY_HINT_RANGE, U"32,8192,1", 0 },
	{ "rendering/limits/opengl/max_renderable_elements", def_int(65536), Variant::INT, PROPERTY_HINT_RANGE, U"1024,65536,1", RESTART },
	{ "rendering/limits/opengl/max_renderable_lights", def_int(32), Variant::INT, PROPERTY_HINT_RANGE, U"2,256,1", RESTART },
	{ "rendering/limits/opengl/max_lights_per_object", def_int(8), Variant::INT, PROPERTY_HINT_RANGE, U"2,1024,1", RESTART },
	{ "xr/shaders/enabled", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, RESTART | BASIC },
	{ "debug/shader_language/warnings/enable", def_bool(true), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
	{ "debug/shader_language/warnings/treat_warnings_as_errors", def_bool(false), Variant::NIL, PROPERTY_HINT_NONE, nullptr, 0 },
};

Variant make_default(const SettingDefault &p_default) {
	switch (p_default.type) {
		case Variant::BOOL:
			return Variant(p_default.number != 0.0);
		case Variant::INT:
			return Variant(int64_t(p_default.number));
		case Variant::STRING:
			return Variant(String(p_default.text));
		default:
			return Variant(p_default.number);
	}
}

} // namespace

void rendering_server_register_settings() {
	// Without a settings store (a server made outside the engine) there is
	// nothing to register.
	if (ProjectSettings::get_singleton() == nullptr) {
		return;
	}
	for (const SettingRow &row : SETTING_ROWS) {
		const String key = row.key;
		const Variant default_value = make_default(row.default_value);
		const bool restart = row.flags & RESTART;
		const bool no_doc_value = row.flags & NO_DOC_VALUE;
		const bool basic = row.flags & BASIC;
		if (row.described_type == Variant::NIL) {
			_GLOBAL_DEF(key, default_value, restart, no_doc_value, basic, false);
		} else {
			const PropertyInfo info(row.described_type, key, row.hint, String(row.hint_text), PROPERTY_USAGE_DEFAULT, StringName());
			_GLOBAL_DEF(info, default_value, restart, no_doc_value, basic, false);
		}
	}
}

// The concrete server's constructor calls this version directly, so the
// settings exist before its own start-up reads them.
void RenderingServer::init() {
	rendering_server_register_settings();
}
