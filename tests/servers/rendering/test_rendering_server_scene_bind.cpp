#include "servers/rendering/rendering_server.h"

#include "support/rendering_server_recorder.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

struct SceneBinding {
	const char *name;
	int argument_count;
	bool is_const;
	bool returns;
	std::vector<Variant> defaults;
};

// The bound methods of skies, compositors, environments, camera attributes,
// scenarios, instances, canvases, canvas items, canvas lights, occluders,
// global shader parameters and the server-wide operations, in binding order.
const std::vector<SceneBinding> &scene_bindings() {
	static const std::vector<SceneBinding> table = {
		{ "sky_create", 0, false, true, {} },
		{ "sky_set_radiance_size", 2, false, false, {} },
		{ "sky_set_mode", 2, false, false, {} },
		{ "sky_set_material", 2, false, false, {} },
		{ "sky_bake_panorama", 4, false, true, {} },
		{ "compositor_effect_create", 0, false, true, {} },
		{ "compositor_effect_set_enabled", 2, false, false, {} },
		{ "compositor_effect_set_callback", 3, false, false, {} },
		{ "compositor_effect_set_flag", 3, false, false, {} },
		{ "compositor_create", 0, false, true, {} },
		{ "compositor_set_compositor_effects", 2, false, false, {} },
		{ "environment_create", 0, false, true, {} },
		{ "environment_set_background", 2, false, false, {} },
		{ "environment_set_camera_id", 2, false, false, {} },
		{ "environment_set_sky", 2, false, false, {} },
		{ "environment_set_sky_custom_fov", 2, false, false, {} },
		{ "environment_set_sky_orientation", 2, false, false, {} },
		{ "environment_set_bg_color", 2, false, false, {} },
		{ "environment_set_bg_energy", 3, false, false, {} },
		{ "environment_set_canvas_max_layer", 2, false, false, {} },
		{ "environment_set_ambient_light", 6, false, false, { Variant(0), Variant(1.0), Variant(0.0), Variant(0) } },
		{ "environment_set_glow", 13, false, false, {} },
		{ "environment_set_tonemap", 4, false, false, {} },
		{ "environment_set_tonemap_agx_contrast", 2, false, false, {} },
		{ "environment_set_adjustment", 7, false, false, {} },
		{ "environment_set_ssr", 6, false, false, {} },
		{ "environment_set_ssao", 10, false, false, {} },
		{ "environment_set_fog", 11, false, false, { Variant(0) } },
		{ "environment_set_fog_depth", 4, false, false, {} },
		{ "environment_set_sdfgi", 11, false, false, {} },
		{ "environment_set_volumetric_fog", 14, false, false, {} },
		{ "environment_glow_set_use_bicubic_upscale", 1, false, false, {} },
		{ "environment_set_ssr_half_size", 1, false, false, {} },
		{ "environment_set_ssr_roughness_quality", 1, false, false, {} },
		{ "environment_set_ssao_quality", 6, false, false, {} },
		{ "environment_set_ssil_quality", 6, false, false, {} },
		{ "environment_set_sdfgi_ray_count", 1, false, false, {} },
		{ "environment_set_sdfgi_frames_to_converge", 1, false, false, {} },
		{ "environment_set_sdfgi_frames_to_update_light", 1, false, false, {} },
		{ "environment_set_volumetric_fog_volume_size", 2, false, false, {} },
		{ "environment_set_volumetric_fog_filter_active", 1, false, false, {} },
		{ "environment_bake_panorama", 3, false, true, {} },
		{ "screen_space_roughness_limiter_set_active", 3, false, false, {} },
		{ "sub_surface_scattering_set_quality", 1, false, false, {} },
		{ "sub_surface_scattering_set_scale", 2, false, false, {} },
		{ "camera_attributes_create", 0, false, true, {} },
		{ "camera_attributes_set_dof_blur_quality", 2, false, false, {} },
		{ "camera_attributes_set_dof_blur_bokeh_shape", 1, false, false, {} },
		{ "camera_attributes_set_dof_blur", 8, false, false, {} },
		{ "camera_attributes_set_exposure", 3, false, false, {} },
		{ "camera_attributes_set_auto_exposure", 6, false, false, {} },
		{ "scenario_create", 0, false, true, {} },
		{ "scenario_set_environment", 2, false, false, {} },
		{ "scenario_set_fallback_environment", 2, false, false, {} },
		{ "scenario_set_camera_attributes", 2, false, false, {} },
		{ "scenario_set_compositor", 2, false, false, {} },
		{ "instance_create2", 2, false, true, {} },
		{ "instance_create", 0, false, true, {} },
		{ "instance_set_base", 2, false, false, {} },
		{ "instance_set_scenario", 2, false, false, {} },
		{ "instance_set_layer_mask", 2, false, false, {} },
		{ "instance_set_pivot_data", 3, false, false, {} },
		{ "instance_set_transform", 2, false, false, {} },
		{ "instance_attach_object_instance_id", 2, false, false, {} },
		{ "instance_set_blend_shape_weight", 3, false, false, {} },
		{ "instance_set_surface_override_material", 3, false, false, {} },
		{ "instance_set_visible", 2, false, false, {} },
		{ "instance_geometry_set_transparency", 2, false, false, {} },
		{ "instance_teleport", 1, false, false, {} },
		{ "instance_set_custom_aabb", 2, false, false, {} },
		{ "instance_attach_skeleton", 2, false, false, {} },
		{ "instance_set_extra_visibility_margin", 2, false, false, {} },
		{ "instance_set_visibility_parent", 2, false, false, {} },
		{ "instance_set_ignore_culling", 2, false, false, {} },
		{ "instance_geometry_set_flag", 3, false, false, {} },
		{ "instance_geometry_set_cast_shadows_setting", 2, false, false, {} },
		{ "instance_geometry_set_material_override", 2, false, false, {} },
		{ "instance_geometry_set_material_overlay", 2, false, false, {} },
		{ "instance_geometry_set_visibility_range", 6, false, false, {} },
		{ "instance_geometry_set_lightmap", 4, false, false, {} },
		{ "instance_geometry_set_lod_bias", 2, false, false, {} },
		{ "instance_geometry_set_shader_parameter", 3, false, false, {} },
		{ "instance_geometry_get_shader_parameter", 2, true, true, {} },
		{ "instance_geometry_get_shader_parameter_default_value", 2, true, true, {} },
		{ "instance_geometry_get_shader_parameter_list", 1, true, true, {} },
		{ "instances_cull_aabb", 2, true, true, { Variant(RID()) } },
		{ "instances_cull_ray", 3, true, true, { Variant(RID()) } },
		{ "instances_cull_convex", 2, true, true, { Variant(RID()) } },
		{ "bake_render_uv2", 3, false, true, {} },
		{ "canvas_create", 0, false, true, {} },
		{ "canvas_set_item_mirroring", 3, false, false, {} },
		{ "canvas_set_item_repeat", 3, false, false, {} },
		{ "canvas_set_modulate", 2, false, false, {} },
		{ "canvas_set_disable_scale", 1, false, false, {} },
		{ "canvas_texture_create", 0, false, true, {} },
		{ "canvas_texture_set_channel", 3, false, false, {} },
		{ "canvas_texture_set_shading_parameters", 3, false, false, {} },
		{ "canvas_texture_set_texture_filter", 2, false, false, {} },
		{ "canvas_texture_set_texture_repeat", 2, false, false, {} },
		{ "canvas_item_create", 0, false, true, {} },
		{ "canvas_item_set_parent", 2, false, false, {} },
		{ "canvas_item_set_default_texture_filter", 2, false, false, {} },
		{ "canvas_item_set_default_texture_repeat", 2, false, false, {} },
		{ "canvas_item_set_visible", 2, false, false, {} },
		{ "canvas_item_set_light_mask", 2, false, false, {} },
		{ "canvas_item_set_visibility_layer", 2, false, false, {} },
		{ "canvas_item_set_transform", 2, false, false, {} },
		{ "canvas_item_set_clip", 2, false, false, {} },
		{ "canvas_item_set_distance_field_mode", 2, false, false, {} },
		{ "canvas_item_set_custom_rect", 3, false, false, { Variant(Rect2()) } },
		{ "canvas_item_set_modulate", 2, false, false, {} },
		{ "canvas_item_set_self_modulate", 2, false, false, {} },
		{ "canvas_item_set_draw_behind_parent", 2, false, false, {} },
		{ "canvas_item_set_interpolated", 2, false, false, {} },
		{ "canvas_item_reset_physics_interpolation", 1, false, false, {} },
		{ "canvas_item_transform_physics_interpolation", 2, false, false, {} },
		{ "canvas_item_add_line", 6, false, false, { Variant(-1.0), Variant(false) } },
		{ "canvas_item_add_polyline", 5, false, false, { Variant(-1.0), Variant(false) } },
		{ "canvas_item_add_multiline", 5, false, false, { Variant(-1.0), Variant(false) } },
		{ "canvas_item_add_rect", 4, false, false, { Variant(false) } },
		{ "canvas_item_add_circle", 5, false, false, { Variant(false) } },
		{ "canvas_item_add_ellipse", 6, false, false, { Variant(false) } },
		{ "canvas_item_add_texture_rect", 6, false, false, { Variant(false), Variant(Color(1, 1, 1, 1)), Variant(false) } },
		{ "canvas_item_add_msdf_texture_rect_region", 8, false, false, { Variant(Color(1, 1, 1, 1)), Variant(0), Variant(1.0), Variant(1.0) } },
		{ "canvas_item_add_lcd_texture_rect_region", 5, false, false, {} },
		{ "canvas_item_add_texture_rect_region", 7, false, false, { Variant(Color(1, 1, 1, 1)), Variant(false), Variant(true) } },
		{ "canvas_item_add_nine_patch", 10, false, false, { Variant(0), Variant(0), Variant(true), Variant(Color(1, 1, 1, 1)) } },
		{ "canvas_item_add_primitive", 5, false, false, {} },
		{ "canvas_item_add_polygon", 5, false, false, { Variant(PackedVector2Array()), Variant(RID()) } },
		{ "canvas_item_add_triangle_array", 9, false, false, { Variant(PackedVector2Array()), Variant(PackedInt32Array()), Variant(PackedFloat32Array()), Variant(RID()), Variant(-1) } },
		{ "canvas_item_add_mesh", 5, false, false, { Variant(Transform2D()), Variant(Color(1, 1, 1, 1)), Variant(RID()) } },
		{ "canvas_item_add_multimesh", 3, false, false, { Variant(RID()) } },
		{ "canvas_item_add_particles", 3, false, false, {} },
		{ "canvas_item_add_set_transform", 2, false, false, {} },
		{ "canvas_item_add_clip_ignore", 2, false, false, {} },
		{ "canvas_item_add_animation_slice", 5, false, false, { Variant(0.0) } },
		{ "canvas_item_set_sort_children_by_y", 2, false, false, {} },
		{ "canvas_item_set_z_index", 2, false, false, {} },
		{ "canvas_item_set_z_as_relative_to_parent", 2, false, false, {} },
		{ "canvas_item_set_copy_to_backbuffer", 3, false, false, {} },
		{ "canvas_item_attach_skeleton", 2, false, false, {} },
		{ "canvas_item_clear", 1, false, false, {} },
		{ "canvas_item_set_draw_index", 2, false, false, {} },
		{ "canvas_item_set_material", 2, false, false, {} },
		{ "canvas_item_set_use_parent_material", 2, false, false, {} },
		{ "canvas_item_set_instance_shader_parameter", 3, false, false, {} },
		{ "canvas_item_get_instance_shader_parameter", 2, true, true, {} },
		{ "canvas_item_get_instance_shader_parameter_default_value", 2, true, true, {} },
		{ "canvas_item_get_instance_shader_parameter_list", 1, true, true, {} },
		{ "canvas_item_set_visibility_notifier", 5, false, false, {} },
		{ "canvas_item_set_canvas_group_mode", 6, false, false, { Variant(5.0), Variant(false), Variant(0.0), Variant(false) } },
		{ "debug_canvas_item_get_rect", 1, false, true, {} },
		{ "canvas_light_create", 0, false, true, {} },
		{ "canvas_light_attach_to_canvas", 2, false, false, {} },
		{ "canvas_light_set_enabled", 2, false, false, {} },
		{ "canvas_light_set_texture_scale", 2, false, false, {} },
		{ "canvas_light_set_transform", 2, false, false, {} },
		{ "canvas_light_set_texture", 2, false, false, {} },
		{ "canvas_light_set_texture_offset", 2, false, false, {} },
		{ "canvas_light_set_color", 2, false, false, {} },
		{ "canvas_light_set_height", 2, false, false, {} },
		{ "canvas_light_set_energy", 2, false, false, {} },
		{ "canvas_light_set_z_range", 3, false, false, {} },
		{ "canvas_light_set_layer_range", 3, false, false, {} },
		{ "canvas_light_set_item_cull_mask", 2, false, false, {} },
		{ "canvas_light_set_item_shadow_cull_mask", 2, false, false, {} },
		{ "canvas_light_set_mode", 2, false, false, {} },
		{ "canvas_light_set_shadow_enabled", 2, false, false, {} },
		{ "canvas_light_set_shadow_filter", 2, false, false, {} },
		{ "canvas_light_set_shadow_color", 2, false, false, {} },
		{ "canvas_light_set_shadow_smooth", 2, false, false, {} },
		{ "canvas_light_set_blend_mode", 2, false, false, {} },
		{ "canvas_light_set_interpolated", 2, false, false, {} },
		{ "canvas_light_reset_physics_interpolation", 1, false, false, {} },
		{ "canvas_light_transform_physics_interpolation", 2, false, false, {} },
		{ "canvas_light_occluder_create", 0, false, true, {} },
		{ "canvas_light_occluder_attach_to_canvas", 2, false, false, {} },
		{ "canvas_light_occluder_set_enabled", 2, false, false, {} },
		{ "canvas_light_occluder_set_polygon", 2, false, false, {} },
		{ "canvas_light_occluder_set_as_sdf_collision", 2, false, false, {} },
		{ "canvas_light_occluder_set_transform", 2, false, false, {} },
		{ "canvas_light_occluder_set_light_mask", 2, false, false, {} },
		{ "canvas_light_occluder_set_interpolated", 2, false, false, {} },
		{ "canvas_light_occluder_reset_physics_interpolation", 1, false, false, {} },
		{ "canvas_light_occluder_transform_physics_interpolation", 2, false, false, {} },
		{ "canvas_occluder_polygon_create", 0, false, true, {} },
		{ "canvas_occluder_polygon_set_shape", 3, false, false, {} },
		{ "canvas_occluder_polygon_set_cull_mode", 2, false, false, {} },
		{ "canvas_set_shadow_texture_size", 1, false, false, {} },
		{ "global_shader_parameter_add", 3, false, false, {} },
		{ "global_shader_parameter_remove", 1, false, false, {} },
		{ "global_shader_parameter_get_list", 0, true, true, {} },
		{ "global_shader_parameter_set", 2, false, false, {} },
		{ "global_shader_parameter_set_override", 2, false, false, {} },
		{ "global_shader_parameter_get", 1, true, true, {} },
		{ "global_shader_parameter_get_type", 1, true, true, {} },
		{ "free_rid", 1, false, false, {} },
		{ "request_frame_drawn_callback", 1, false, false, {} },
		{ "has_changed", 0, true, true, {} },
		{ "get_rendering_info", 1, false, true, {} },
		{ "get_video_adapter_name", 0, true, true, {} },
		{ "get_video_adapter_vendor", 0, true, true, {} },
		{ "get_video_adapter_type", 0, true, true, {} },
		{ "get_video_adapter_api_version", 0, true, true, {} },
		{ "get_current_rendering_driver_name", 0, true, true, {} },
		{ "get_current_rendering_method", 0, true, true, {} },
		{ "make_sphere_mesh", 3, false, true, {} },
		{ "get_test_cube", 0, false, true, {} },
		{ "get_test_texture", 0, false, true, {} },
		{ "get_white_texture", 0, false, true, {} },
		{ "set_boot_image_with_stretch", 4, false, false, { Variant(true) } },
		{ "set_boot_image", 4, false, false, { Variant(true) } },
		{ "get_default_clear_color", 0, false, true, {} },
		{ "set_default_clear_color", 1, false, false, {} },
		{ "has_os_feature", 1, true, true, {} },
		{ "set_debug_generate_wireframes", 1, false, false, {} },
		{ "is_render_loop_enabled", 0, true, true, {} },
		{ "set_render_loop_enabled", 1, false, false, {} },
		{ "get_frame_setup_time_cpu", 0, true, true, {} },
		{ "force_sync", 0, false, false, {} },
		{ "force_draw", 2, false, false, { Variant(true), Variant(0.0) } },
		{ "get_rendering_device", 0, true, true, {} },
		{ "create_local_rendering_device", 0, true, true, {} },
		{ "is_on_render_thread", 0, false, true, {} },
		{ "call_on_render_thread", 1, false, false, {} },
		{ "has_feature", 1, true, true, {} },
	};
	return table;
}

// Answers the box query with two fixed identifiers (the second has its top
// bit set) and the global parameter list with the names a test gives.
class SceneCullingServer : public RenderingServerRecorder {
public:
	Vector<StringName> global_names;
	Vector<StringName> global_shader_parameter_get_list() const override {
		return global_names;
	}
	Vector<ObjectID> instances_cull_aabb(const AABB &p_aabb, RID p_scenario) const override {
		_record<void>("instances_cull_aabb", { _arg(p_aabb), _arg(p_scenario) });
		Vector<ObjectID> ids;
		ids.push_back(ObjectID((uint64_t)0x123456789ULL));
		ids.push_back(ObjectID((uint64_t)-5));
		return ids;
	}
};

class RenderingServerSceneBindTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	SceneCullingServer *server = nullptr;

	void SetUp() override {
		ClassDB::register_abstract_class<RenderingServer>();
		server = memnew(SceneCullingServer);
	}
	void TearDown() override {
		memdelete(server);
	}

	Variant call(const char *p_name, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
		MethodBind *method = ClassDB::get_method("RenderingServer", p_name);
		EXPECT_NE(method, nullptr) << p_name;
		if (method == nullptr) {
			return Variant();
		}
		std::vector<const Variant *> pointers;
		for (const Variant &arg : p_args) {
			pointers.push_back(&arg);
		}
		return method->call(server, pointers.data(), (int)pointers.size(), r_error);
	}
};

TEST_F(RenderingServerSceneBindTest, EveryMethodHasItsArgumentsConstnessAndDefaults) {
	EXPECT_EQ(scene_bindings().size(), 226u);
	for (const SceneBinding &expected : scene_bindings()) {
		SCOPED_TRACE(expected.name);
		MethodBind *method = ClassDB::get_method("RenderingServer", expected.name);
		ASSERT_NE(method, nullptr);
		EXPECT_EQ(method->get_argument_count(), expected.argument_count);
		EXPECT_EQ(method->is_const(), expected.is_const);
		EXPECT_EQ(method->has_return(), expected.returns);
		const Vector<Variant> &defaults = method->get_default_arguments();
		ASSERT_EQ(defaults.size(), (int64_t)expected.defaults.size());
		for (int64_t i = 0; i < defaults.size(); i++) {
			EXPECT_EQ(defaults[i].get_type(), expected.defaults[i].get_type()) << "default " << i;
			EXPECT_EQ(defaults[i], expected.defaults[i]) << "default " << i;
		}
	}
	// Internal forms are not bound for scripts.
	EXPECT_EQ(ClassDB::get_method("RenderingServer", "environment_set_ssil"), nullptr);
	EXPECT_EQ(ClassDB::get_method("RenderingServer", "_instances_cull_convex_bind"), nullptr);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(RenderingServerSceneBindTest, MissingTrailingArgumentsComeFromTheDefaults) {
	struct Case {
		const char *name;
		std::vector<Variant> args;
		std::vector<Variant> received;
	};
	const RID env = RID::from_uint64(7);
	const RID item = RID::from_uint64(9);
	const Color red(1, 0, 0, 1);
	const std::vector<Case> cases = {
		{ "environment_set_ambient_light", { env, red }, { env, red, 0, 1.0, 0.0, 0 } },
		{ "environment_set_ambient_light", { env, red, 3 }, { env, red, 3, 1.0, 0.0, 0 } },
		{ "canvas_item_set_canvas_group_mode", { item, 2 }, { item, 2, 5.0, false, 0.0, false } },
		{ "canvas_item_set_canvas_group_mode", { item, 2, 1.5 }, { item, 2, 1.5, false, 0.0, false } },
		{ "canvas_item_set_custom_rect", { item, true }, { item, true, Rect2() } },
		{ "canvas_item_add_animation_slice", { item, 1.0, 0.25, 0.5 }, { item, 1.0, 0.25, 0.5, 0.0 } },
		{ "set_boot_image_with_stretch", { Variant(), red, 2 }, { Variant((const Object *)nullptr), red, 2, true } },
		{ "canvas_item_add_texture_rect_region", { item, Rect2(0, 0, 4, 4), RID(), Rect2(0, 0, 2, 2) }, { item, Rect2(0, 0, 4, 4), RID(), Rect2(0, 0, 2, 2), Color(1, 1, 1, 1), false, true } },
		{ "canvas_item_add_polygon", { item, PackedVector2Array(), PackedColorArray() }, { item, PackedVector2Array(), PackedColorArray(), PackedVector2Array(), RID() } },
		{ "canvas_item_add_multimesh", { item, RID::from_uint64(5) }, { item, RID::from_uint64(5), RID() } },
		// Surplus arguments are ignored.
		{ "canvas_item_set_visible", { item, true, 5 }, { item, true } },
		// Enumerations take the integer part of a float.
		{ "instance_geometry_set_flag", { item, 2.7, true }, { item, 2, true } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		server->op_calls.clear();
		Callable::CallError error;
		call(c.name, c.args, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		const std::vector<Array> calls = server->calls_of(c.name);
		ASSERT_EQ(calls.size(), 1u);
		ASSERT_EQ(calls[0].size(), (int64_t)c.received.size());
		for (int64_t i = 0; i < calls[0].size(); i++) {
			EXPECT_EQ(calls[0][i], c.received[i]) << "argument " << i;
		}
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(RenderingServerSceneBindTest, FloatsGivenToIntegerParametersSaturate) {
	struct Case {
		const char *name;
		double given;
		int64_t received;
	};
	const std::vector<Case> cases = {
		{ "canvas_item_set_z_index", 1e30, INT32_MAX },
		{ "canvas_item_set_z_index", -1e30, INT32_MIN },
		{ "canvas_item_set_z_index", NAN, 0 },
		{ "canvas_item_set_z_index", -7.9, -7 },
		{ "instance_set_layer_mask", 1e20, UINT32_MAX },
		{ "instance_set_layer_mask", -3.0, 0 },
		{ "canvas_item_set_visibility_layer", 4294967296.5, UINT32_MAX },
	};
	const RID item = RID::from_uint64(9);
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.given));
		server->op_calls.clear();
		Callable::CallError error;
		call(c.name, { item, c.given }, error);
		const std::vector<Array> calls = server->calls_of(c.name);
		ASSERT_EQ(calls.size(), 1u);
		EXPECT_EQ(calls[0][1], Variant(c.received));
	}
}

TEST_F(RenderingServerSceneBindTest, TooFewArgumentsNeverReachTheServer) {
	struct Case {
		const char *name;
		std::vector<Variant> args;
		// The call error names the method's argument count.
		int expected;
	};
	const RID item = RID::from_uint64(9);
	// canvas_item_set_copy_to_backbuffer has the signature of
	// canvas_item_set_custom_rect but no default.
	const std::vector<Case> cases = {
		{ "canvas_item_set_copy_to_backbuffer", { item, true }, 3 },
		{ "environment_set_ambient_light", { item }, 6 },
		{ "environment_set_fog", { item, true }, 11 },
		{ "canvas_item_add_triangle_array", { item, PackedInt32Array() }, 9 },
		{ "global_shader_parameter_add", {}, 3 },
		// Signatures shared with a method that has defaults.
		{ "canvas_item_add_primitive", { item, PackedVector2Array(), PackedColorArray() }, 5 },
		{ "canvas_item_add_particles", { item, RID() }, 3 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		server->op_calls.clear();
		Callable::CallError error;
		const Variant result = call(c.name, c.args, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
		EXPECT_EQ(error.expected, c.expected);
		EXPECT_EQ(result.get_type(), Variant::NIL);
		EXPECT_TRUE(server->op_calls.empty());
	}
}

TEST_F(RenderingServerSceneBindTest, WrappersConvertForScripts) {
	// instance_create2 is three ordinary calls, in order.
	server->reply("instance_create", RID::from_uint64(42));
	const RID base = RID::from_uint64(3);
	const RID scenario = RID::from_uint64(4);
	EXPECT_EQ(server->instance_create2(base, scenario), RID::from_uint64(42));
	ASSERT_EQ(server->op_calls.size(), 3u);
	EXPECT_EQ(server->op_calls[0].name, "instance_create");
	EXPECT_EQ(server->op_calls[1].name, "instance_set_base");
	EXPECT_EQ(server->op_calls[1].args[1], Variant(base));
	EXPECT_EQ(server->op_calls[2].name, "instance_set_scenario");
	EXPECT_EQ(server->op_calls[2].args[1], Variant(scenario));

	// The culling queries give object identifiers as 64-bit integers, in
	// order, and query the empty scenario by default.
	Callable::CallError error;
	const Variant culled = call("instances_cull_aabb", { AABB(Vector3(), Vector3(1, 1, 1)) }, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(culled.get_type(), Variant::PACKED_INT64_ARRAY);
	const PackedInt64Array culled_ids = culled;
	ASSERT_EQ(culled_ids.size(), 2);
	EXPECT_EQ(culled_ids[0], (int64_t)0x123456789LL);
	EXPECT_EQ(culled_ids[1], (int64_t)-5);
	ASSERT_EQ(server->calls_of("instances_cull_aabb").size(), 1u);
	EXPECT_EQ(server->calls_of("instances_cull_aabb")[0][1], Variant(RID()));

	// An element that is no plane stops the convex query before the server.
	server->op_calls.clear();
	TypedArray<Plane> planes;
	Array untyped;
	untyped.push_back(Plane(0, 1, 0, 2));
	untyped.push_back(5);
	planes._ref(untyped);
	EXPECT_TRUE(server->_instances_cull_convex_bind(planes, RID()).is_empty());
	EXPECT_TRUE(server->op_calls.empty());
	EXPECT_EQ(count_text(capture, "Condition \"v.get_type() != Variant::PLANE\" is true. Returning: PackedInt64Array()"), 1);
	capture.clear();

	// debug_canvas_item_get_rect reaches the server; the test server answers
	// the empty rectangle.
	EXPECT_EQ(call("debug_canvas_item_get_rect", { RID() }, error), Variant(Rect2()));

	// The global parameter names come back typed to StringName, in order,
	// also when there are none.
	const Variant none = call("global_shader_parameter_get_list", {}, error);
	ASSERT_EQ(none.get_type(), Variant::ARRAY);
	EXPECT_TRUE(Array(none).is_empty());
	EXPECT_EQ(Array(none).get_typed_builtin(), (uint32_t)Variant::STRING_NAME);
	server->global_names.push_back(StringName("wind"));
	server->global_names.push_back(StringName("albedo"));
	const Array names = call("global_shader_parameter_get_list", {}, error);
	EXPECT_EQ(names.get_typed_builtin(), (uint32_t)Variant::STRING_NAME);
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(names[0].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(names[0], Variant(StringName("wind")));
	EXPECT_EQ(names[1], Variant(StringName("albedo")));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(RenderingServerSceneBindTest, ConstantsAndEnumerationNames) {
	struct Case {
		const char *name;
		int64_t value;
		const char *enumeration;
	};
	const std::vector<Case> cases = {
		{ "SKY_MODE_REALTIME", 3, "SkyMode" },
		{ "COMPOSITOR_EFFECT_FLAG_NEEDS_SEPARATE_SPECULAR", 16, "CompositorEffectFlags" },
		{ "COMPOSITOR_EFFECT_CALLBACK_TYPE_ANY", -1, "CompositorEffectCallbackType" },
		{ "ENV_BG_MAX", 6, "EnvironmentBG" },
		{ "ENV_SDFGI_UPDATE_LIGHT_MAX", 5, "EnvironmentSDFGIFramesToUpdateLight" },
		{ "DOF_BLUR_QUALITY_HIGH", 3, "DOFBlurQuality" },
		{ "INSTANCE_VISIBLITY_NOTIFIER", 11, "InstanceType" },
		{ "INSTANCE_GEOMETRY_MASK", 14, "InstanceType" },
		{ "INSTANCE_FLAG_MAX", 4, "InstanceFlags" },
		{ "BAKE_CHANNEL_EMISSION", 3, "BakeChannels" },
		{ "CANVAS_TEXTURE_CHANNEL_SPECULAR", 2, "CanvasTextureChannel" },
		{ "CANVAS_ITEM_TEXTURE_FILTER_MAX", 7, "CanvasItemTextureFilter" },
		{ "CANVAS_GROUP_MODE_TRANSPARENT", 3, "CanvasGroupMode" },
		{ "CANVAS_LIGHT_FILTER_MAX", 3, "CanvasLightShadowFilter" },
		{ "CANVAS_OCCLUDER_POLYGON_CULL_COUNTER_CLOCKWISE", 2, "CanvasOccluderPolygonCullMode" },
		{ "GLOBAL_VAR_TYPE_SAMPLEREXT", 28, "GlobalShaderParameterType" },
		{ "GLOBAL_VAR_TYPE_MAX", 29, "GlobalShaderParameterType" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("RenderingServer", c.name, &found), c.value);
		EXPECT_TRUE(found);
		EXPECT_EQ(ClassDB::get_integer_constant_enum("RenderingServer", c.name), StringName(c.enumeration));
	}

	// What scripts are told of parameters and results (-1 is the result).
	struct Description {
		const char *method;
		int argument;
		Variant::Type type;
		int hint;
		const char *hint_string;
		uint32_t usage;
		const char *class_name;
	};
	const std::vector<Description> descriptions = {
		{ "instance_geometry_set_flag", 1, Variant::INT, PROPERTY_HINT_NONE, "", 65542u, "RenderingServer.InstanceFlags" },
		{ "environment_set_background", 1, Variant::INT, PROPERTY_HINT_NONE, "", 65542u, "RenderingServer.EnvironmentBG" },
		{ "environment_set_glow", 2, Variant::PACKED_FLOAT32_ARRAY, PROPERTY_HINT_NONE, "", 6u, "" },
		{ "environment_bake_panorama", -1, Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Image", 6u, "Image" },
		{ "compositor_set_compositor_effects", 1, Variant::ARRAY, PROPERTY_HINT_ARRAY_TYPE, "RID", 6u, "" },
		{ "instances_cull_convex", 0, Variant::ARRAY, PROPERTY_HINT_ARRAY_TYPE, "Plane", 6u, "" },
		{ "instances_cull_aabb", -1, Variant::PACKED_INT64_ARRAY, PROPERTY_HINT_NONE, "", 6u, "" },
		{ "bake_render_uv2", -1, Variant::ARRAY, PROPERTY_HINT_ARRAY_TYPE, "Image", 6u, "" },
		{ "global_shader_parameter_get_type", -1, Variant::INT, PROPERTY_HINT_NONE, "", 65542u, "RenderingServer.GlobalShaderParameterType" },
		{ "global_shader_parameter_set", 1, Variant::NIL, PROPERTY_HINT_NONE, "", 131078u, "" },
		{ "canvas_item_add_animation_slice", 1, Variant::FLOAT, PROPERTY_HINT_NONE, "", 6u, "" },
		{ "instance_attach_object_instance_id", 1, Variant::INT, PROPERTY_HINT_INT_IS_OBJECTID, "", 6u, "" },
	};
	for (const Description &d : descriptions) {
		SCOPED_TRACE(std::string(d.method) + " " + std::to_string(d.argument));
		MethodBind *method = ClassDB::get_method("RenderingServer", d.method);
		ASSERT_NE(method, nullptr);
		const PropertyInfo info = d.argument < 0 ? method->get_return_info() : method->get_argument_info(d.argument);
		EXPECT_EQ(info.type, d.type);
		EXPECT_EQ((int)info.hint, d.hint);
		EXPECT_EQ(to_std(info.hint_string), d.hint_string);
		EXPECT_EQ(info.usage, d.usage);
		EXPECT_EQ(to_std(info.class_name), d.class_name);
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(RenderingServerSceneBindTest, ServerWideOperationsPropertyAndSignals) {
	// set_boot_image keeps the aspect when asked to scale, else no stretch.
	struct Case {
		bool scale;
		int64_t stretch;
	};
	const Color background(0, 0, 0, 1);
	for (const Case &c : { Case{ true, RenderingServer::SPLASH_STRETCH_MODE_KEEP }, Case{ false, RenderingServer::SPLASH_STRETCH_MODE_DISABLED } }) {
		server->op_calls.clear();
		Callable::CallError error;
		call("set_boot_image", { Variant(), background, c.scale }, error);
		const std::vector<Array> calls = server->calls_of("set_boot_image_with_stretch");
		ASSERT_EQ(calls.size(), 1u);
		EXPECT_EQ(calls[0][1], Variant(background));
		EXPECT_EQ(calls[0][2], Variant(c.stretch));
		EXPECT_EQ(calls[0][3], Variant(true));
	}

	// The render loop flag starts on and goes through the two bound methods.
	bool valid = false;
	EXPECT_EQ(server->get("render_loop_enabled", &valid), Variant(true));
	EXPECT_TRUE(valid);
	server->set("render_loop_enabled", false, &valid);
	EXPECT_TRUE(valid);
	EXPECT_FALSE(server->is_render_loop_enabled());
	EXPECT_EQ(server->get("render_loop_enabled"), Variant(false));

	// The property list names the class in a category entry before its property.
	List<PropertyInfo> properties;
	server->get_property_list(&properties);
	bool category_seen = false;
	bool property_after_category = false;
	for (const PropertyInfo &info : properties) {
		if (info.usage == PROPERTY_USAGE_CATEGORY && info.name == "RenderingServer") {
			EXPECT_EQ(info.type, Variant::NIL);
			EXPECT_EQ(to_std(info.hint_string), "RenderingServer");
			EXPECT_EQ(to_std(info.class_name), "");
			category_seen = true;
		} else if (info.name == "render_loop_enabled") {
			EXPECT_EQ(info.type, Variant::BOOL);
			property_after_category = category_seen;
		}
	}
	EXPECT_TRUE(property_after_category);

	EXPECT_TRUE(ClassDB::has_signal("RenderingServer", "frame_pre_draw"));
	EXPECT_TRUE(ClassDB::has_signal("RenderingServer", "frame_post_draw"));

	// Without a rendering device both device queries answer null.
	EXPECT_EQ(server->get_rendering_device(), nullptr);
	EXPECT_EQ(server->create_local_rendering_device(), nullptr);

	// The device type result and the device result name their classes.
	MethodBind *adapter_type = ClassDB::get_method("RenderingServer", "get_video_adapter_type");
	ASSERT_NE(adapter_type, nullptr);
	EXPECT_EQ(to_std(adapter_type->get_return_info().class_name), "RenderingDevice.DeviceType");
	EXPECT_EQ(adapter_type->get_return_info().usage, 65542u);
	MethodBind *device = ClassDB::get_method("RenderingServer", "get_rendering_device");
	ASSERT_NE(device, nullptr);
	EXPECT_EQ(device->get_return_info().type, Variant::OBJECT);
	EXPECT_EQ(to_std(device->get_return_info().class_name), "RenderingDevice");

	struct Constant {
		const char *name;
		int64_t value;
		const char *enumeration;
	};
	for (const Constant &c : { Constant{ "RENDERING_INFO_PIPELINE_COMPILATIONS_SPECIALIZATION", 10, "RenderingInfo" }, Constant{ "PIPELINE_SOURCE_MAX", 5, "PipelineSource" }, Constant{ "SPLASH_STRETCH_MODE_IGNORE", 5, "SplashStretchMode" }, Constant{ "FEATURE_MULTITHREADED", 1, "Features" } }) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(ClassDB::get_integer_constant("RenderingServer", c.name), c.value);
		EXPECT_EQ(ClassDB::get_integer_constant_enum("RenderingServer", c.name), StringName(c.enumeration));
	}
	EXPECT_TRUE(capture.errors.empty());
}

} // namespace
