#include "servers/rendering/rendering_server.h"

#include "support/rendering_server_recorder.h"
#include "tests/servers/display/display_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

// The script face of the lights, reflection probes, decals, voxel GI,
// lightmaps, particles, particle collisions, fog volumes, visibility
// notifiers, occluders, cameras and viewports.
namespace rendering_lights_bind_test {

struct SceneBinding {
	const char *name;
	int argument_count;
	bool returns;
	bool is_const;
};

// Each method of these areas in binding order: argument count, whether it
// answers a value and whether it is const.
const std::vector<SceneBinding> &scene_bindings() {
	static const std::vector<SceneBinding> table = {
		{ "directional_light_create", 0, true, false },
		{ "omni_light_create", 0, true, false },
		{ "spot_light_create", 0, true, false },
		{ "light_set_color", 2, false, false },
		{ "light_set_param", 3, false, false },
		{ "light_set_shadow", 2, false, false },
		{ "light_set_projector", 2, false, false },
		{ "light_set_negative", 2, false, false },
		{ "light_set_cull_mask", 2, false, false },
		{ "light_set_distance_fade", 5, false, false },
		{ "light_set_reverse_cull_face_mode", 2, false, false },
		{ "light_set_shadow_caster_mask", 2, false, false },
		{ "light_set_bake_mode", 2, false, false },
		{ "light_set_max_sdfgi_cascade", 2, false, false },
		{ "light_omni_set_shadow_mode", 2, false, false },
		{ "light_directional_set_shadow_mode", 2, false, false },
		{ "light_directional_set_blend_splits", 2, false, false },
		{ "light_directional_set_sky_mode", 2, false, false },
		{ "light_projectors_set_filter", 1, false, false },
		{ "lightmaps_set_bicubic_filter", 1, false, false },
		{ "positional_soft_shadow_filter_set_quality", 1, false, false },
		{ "directional_soft_shadow_filter_set_quality", 1, false, false },
		{ "directional_shadow_atlas_set_size", 2, false, false },
		{ "reflection_probe_create", 0, true, false },
		{ "reflection_probe_set_update_mode", 2, false, false },
		{ "reflection_probe_set_intensity", 2, false, false },
		{ "reflection_probe_set_blend_distance", 2, false, false },
		{ "reflection_probe_set_ambient_mode", 2, false, false },
		{ "reflection_probe_set_ambient_color", 2, false, false },
		{ "reflection_probe_set_ambient_energy", 2, false, false },
		{ "reflection_probe_set_max_distance", 2, false, false },
		{ "reflection_probe_set_size", 2, false, false },
		{ "reflection_probe_set_origin_offset", 2, false, false },
		{ "reflection_probe_set_as_interior", 2, false, false },
		{ "reflection_probe_set_enable_box_projection", 2, false, false },
		{ "reflection_probe_set_enable_shadows", 2, false, false },
		{ "reflection_probe_set_cull_mask", 2, false, false },
		{ "reflection_probe_set_reflection_mask", 2, false, false },
		{ "reflection_probe_set_resolution", 2, false, false },
		{ "reflection_probe_set_mesh_lod_threshold", 2, false, false },
		{ "decal_create", 0, true, false },
		{ "decal_set_size", 2, false, false },
		{ "decal_set_texture", 3, false, false },
		{ "decal_set_emission_energy", 2, false, false },
		{ "decal_set_albedo_mix", 2, false, false },
		{ "decal_set_modulate", 2, false, false },
		{ "decal_set_cull_mask", 2, false, false },
		{ "decal_set_distance_fade", 4, false, false },
		{ "decal_set_fade", 3, false, false },
		{ "decal_set_normal_fade", 2, false, false },
		{ "decals_set_filter", 1, false, false },
		{ "gi_set_use_half_resolution", 1, false, false },
		{ "voxel_gi_create", 0, true, false },
		{ "voxel_gi_allocate_data", 8, false, false },
		{ "voxel_gi_get_octree_size", 1, true, true },
		{ "voxel_gi_get_octree_cells", 1, true, true },
		{ "voxel_gi_get_data_cells", 1, true, true },
		{ "voxel_gi_get_distance_field", 1, true, true },
		{ "voxel_gi_get_level_counts", 1, true, true },
		{ "voxel_gi_get_to_cell_xform", 1, true, true },
		{ "voxel_gi_set_dynamic_range", 2, false, false },
		{ "voxel_gi_set_propagation", 2, false, false },
		{ "voxel_gi_set_energy", 2, false, false },
		{ "voxel_gi_set_baked_exposure_normalization", 2, false, false },
		{ "voxel_gi_set_bias", 2, false, false },
		{ "voxel_gi_set_normal_bias", 2, false, false },
		{ "voxel_gi_set_interior", 2, false, false },
		{ "voxel_gi_set_use_two_bounces", 2, false, false },
		{ "voxel_gi_set_quality", 1, false, false },
		{ "lightmap_create", 0, true, false },
		{ "lightmap_set_textures", 3, false, false },
		{ "lightmap_set_probe_bounds", 2, false, false },
		{ "lightmap_set_probe_interior", 2, false, false },
		{ "lightmap_set_probe_capture_data", 5, false, false },
		{ "lightmap_get_probe_capture_points", 1, true, true },
		{ "lightmap_get_probe_capture_sh", 1, true, true },
		{ "lightmap_get_probe_capture_tetrahedra", 1, true, true },
		{ "lightmap_get_probe_capture_bsp_tree", 1, true, true },
		{ "lightmap_set_baked_exposure_normalization", 2, false, false },
		{ "lightmap_set_probe_capture_update_speed", 1, false, false },
		{ "particles_create", 0, true, false },
		{ "particles_set_mode", 2, false, false },
		{ "particles_set_emitting", 2, false, false },
		{ "particles_get_emitting", 1, true, false },
		{ "particles_set_amount", 2, false, false },
		{ "particles_set_amount_ratio", 2, false, false },
		{ "particles_set_lifetime", 2, false, false },
		{ "particles_set_one_shot", 2, false, false },
		{ "particles_set_pre_process_time", 2, false, false },
		{ "particles_request_process_time", 2, false, false },
		{ "particles_set_explosiveness_ratio", 2, false, false },
		{ "particles_set_randomness_ratio", 2, false, false },
		{ "particles_set_interp_to_end", 2, false, false },
		{ "particles_set_emitter_velocity", 2, false, false },
		{ "particles_set_custom_aabb", 2, false, false },
		{ "particles_set_speed_scale", 2, false, false },
		{ "particles_set_use_local_coordinates", 2, false, false },
		{ "particles_set_process_material", 2, false, false },
		{ "particles_set_fixed_fps", 2, false, false },
		{ "particles_set_interpolate", 2, false, false },
		{ "particles_set_fractional_delta", 2, false, false },
		{ "particles_set_collision_base_size", 2, false, false },
		{ "particles_set_transform_align", 2, false, false },
		{ "particles_set_trails", 3, false, false },
		{ "particles_set_trail_bind_poses", 2, false, false },
		{ "particles_is_inactive", 1, true, false },
		{ "particles_request_process", 1, false, false },
		{ "particles_restart", 1, false, false },
		{ "particles_set_subemitter", 2, false, false },
		{ "particles_emit", 6, false, false },
		{ "particles_set_draw_order", 2, false, false },
		{ "particles_set_draw_passes", 2, false, false },
		{ "particles_set_draw_pass_mesh", 3, false, false },
		{ "particles_get_current_aabb", 1, true, false },
		{ "particles_set_emission_transform", 2, false, false },
		{ "particles_collision_create", 0, true, false },
		{ "particles_collision_set_collision_type", 2, false, false },
		{ "particles_collision_set_cull_mask", 2, false, false },
		{ "particles_collision_set_sphere_radius", 2, false, false },
		{ "particles_collision_set_box_extents", 2, false, false },
		{ "particles_collision_set_attractor_strength", 2, false, false },
		{ "particles_collision_set_attractor_directionality", 2, false, false },
		{ "particles_collision_set_attractor_attenuation", 2, false, false },
		{ "particles_collision_set_field_texture", 2, false, false },
		{ "particles_collision_height_field_update", 1, false, false },
		{ "particles_collision_set_height_field_resolution", 2, false, false },
		{ "particles_collision_set_height_field_mask", 2, false, false },
		{ "fog_volume_create", 0, true, false },
		{ "fog_volume_set_shape", 2, false, false },
		{ "fog_volume_set_size", 2, false, false },
		{ "fog_volume_set_material", 2, false, false },
		{ "visibility_notifier_create", 0, true, false },
		{ "visibility_notifier_set_aabb", 2, false, false },
		{ "visibility_notifier_set_callbacks", 3, false, false },
		{ "occluder_create", 0, true, false },
		{ "occluder_set_mesh", 3, false, false },
		{ "camera_create", 0, true, false },
		{ "camera_set_perspective", 4, false, false },
		{ "camera_set_orthogonal", 4, false, false },
		{ "camera_set_frustum", 5, false, false },
		{ "camera_set_transform", 2, false, false },
		{ "camera_set_cull_mask", 2, false, false },
		{ "camera_set_environment", 2, false, false },
		{ "camera_set_camera_attributes", 2, false, false },
		{ "camera_set_compositor", 2, false, false },
		{ "camera_set_use_vertical_aspect", 2, false, false },
		{ "viewport_create", 0, true, false },
		{ "viewport_set_use_xr", 2, false, false },
		{ "viewport_set_size", 3, false, false },
		{ "viewport_set_active", 2, false, false },
		{ "viewport_set_parent_viewport", 2, false, false },
		{ "viewport_attach_to_screen", 3, false, false },
		{ "viewport_set_render_direct_to_screen", 2, false, false },
		{ "viewport_set_canvas_cull_mask", 2, false, false },
		{ "viewport_set_scaling_3d_mode", 2, false, false },
		{ "viewport_set_scaling_3d_scale", 2, false, false },
		{ "viewport_set_fsr_sharpness", 2, false, false },
		{ "viewport_set_texture_mipmap_bias", 2, false, false },
		{ "viewport_set_anisotropic_filtering_level", 2, false, false },
		{ "viewport_set_update_mode", 2, false, false },
		{ "viewport_get_update_mode", 1, true, true },
		{ "viewport_set_clear_mode", 2, false, false },
		{ "viewport_get_render_target", 1, true, true },
		{ "viewport_get_texture", 1, true, true },
		{ "viewport_set_disable_3d", 2, false, false },
		{ "viewport_set_disable_2d", 2, false, false },
		{ "viewport_set_environment_mode", 2, false, false },
		{ "viewport_attach_camera", 2, false, false },
		{ "viewport_set_scenario", 2, false, false },
		{ "viewport_attach_canvas", 2, false, false },
		{ "viewport_remove_canvas", 2, false, false },
		{ "viewport_set_snap_2d_transforms_to_pixel", 2, false, false },
		{ "viewport_set_snap_2d_vertices_to_pixel", 2, false, false },
		{ "viewport_set_default_canvas_item_texture_filter", 2, false, false },
		{ "viewport_set_default_canvas_item_texture_repeat", 2, false, false },
		{ "viewport_set_canvas_transform", 3, false, false },
		{ "viewport_set_canvas_stacking", 4, false, false },
		{ "viewport_set_transparent_background", 2, false, false },
		{ "viewport_set_global_canvas_transform", 2, false, false },
		{ "viewport_set_sdf_oversize_and_scale", 3, false, false },
		{ "viewport_set_positional_shadow_atlas_size", 3, false, false },
		{ "viewport_set_positional_shadow_atlas_quadrant_subdivision", 3, false, false },
		{ "viewport_set_msaa_3d", 2, false, false },
		{ "viewport_set_msaa_2d", 2, false, false },
		{ "viewport_set_use_hdr_2d", 2, false, false },
		{ "viewport_set_screen_space_aa", 2, false, false },
		{ "viewport_set_use_taa", 2, false, false },
		{ "viewport_set_use_debanding", 2, false, false },
		{ "viewport_set_use_occlusion_culling", 2, false, false },
		{ "viewport_set_occlusion_rays_per_thread", 1, false, false },
		{ "viewport_set_occlusion_culling_build_quality", 1, false, false },
		{ "viewport_get_render_info", 3, true, false },
		{ "viewport_set_debug_draw", 2, false, false },
		{ "viewport_set_measure_render_time", 2, false, false },
		{ "viewport_get_measured_render_time_cpu", 1, true, true },
		{ "viewport_get_measured_render_time_gpu", 1, true, true },
		{ "viewport_set_vrs_mode", 2, false, false },
		{ "viewport_set_vrs_update_mode", 2, false, false },
		{ "viewport_set_vrs_texture", 2, false, false },
	};
	return table;
}

// Keeps the bind poses that reach the operation, which the recorder cannot
// hold as a script value.
class TrailRecordingServer : public RenderingServerRecorder {
public:
	std::vector<Vector<Transform3D>> bind_poses;
	void particles_set_trail_bind_poses(RID p_particles, const Vector<Transform3D> &p_bind_poses) override {
		bind_poses.push_back(p_bind_poses);
	}
};

class RenderingServerLightsBindTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	TrailRecordingServer *server = nullptr;

	void SetUp() override {
		ClassDB::register_abstract_class<RenderingServer>();
		server = memnew(TrailRecordingServer);
	}
	void TearDown() override {
		memdelete(server);
	}
	BoundCallResult call(const char *p_method, const std::vector<Variant> &p_args) {
		return call_method("RenderingServer", server, p_method, p_args);
	}
};

TEST_F(RenderingServerLightsBindTest, EveryMethodHasItsSignature) {
	std::set<std::string> seen;
	for (const SceneBinding &expected : scene_bindings()) {
		SCOPED_TRACE(expected.name);
		EXPECT_TRUE(seen.insert(expected.name).second);
		MethodBind *method = ClassDB::get_method("RenderingServer", expected.name);
		ASSERT_NE(method, nullptr);
		EXPECT_EQ(method->get_argument_count(), expected.argument_count);
		EXPECT_EQ(method->has_return(), expected.returns);
		EXPECT_EQ(method->is_const(), expected.is_const);
		const int64_t defaults = method->get_default_arguments().size();
		const std::string name = expected.name;
		if (name == "viewport_attach_to_screen") {
			EXPECT_EQ(defaults, 2);
		} else if (name == "viewport_set_positional_shadow_atlas_size") {
			EXPECT_EQ(defaults, 1);
		} else {
			EXPECT_EQ(defaults, 0);
		}
	}
	EXPECT_EQ(seen.size(), 199u);

	// They are registered in this order, one after another.
	List<MethodInfo> methods;
	ClassDB::get_method_list("RenderingServer", &methods, true);
	std::vector<std::string> registered;
	for (const MethodInfo &info : methods) {
		registered.push_back(to_std(info.name));
	}
	const size_t first = std::find(registered.begin(), registered.end(), scene_bindings()[0].name) - registered.begin();
	ASSERT_LE(first + scene_bindings().size(), registered.size());
	for (size_t i = 0; i < scene_bindings().size(); i++) {
		EXPECT_EQ(registered[first + i], scene_bindings()[i].name) << i;
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(RenderingServerLightsBindTest, MissingArgumentsTakeDefaultsOrAreRefused) {
	const RID viewport = RID::from_uint64(5);
	// Both defaults: an all-zero rectangle and the main window.
	ASSERT_EQ(call("viewport_attach_to_screen", { viewport }).error.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(call("viewport_attach_to_screen", { viewport, Rect2(1, 2, 3, 4) }).error.error, Callable::CallError::CALL_OK);
	const std::vector<Array> attached = server->calls_of("viewport_attach_to_screen");
	ASSERT_EQ(attached.size(), 2u);
	EXPECT_EQ(attached[0], array_of({ viewport, Rect2(), 0 }));
	EXPECT_EQ(attached[0][1].get_type(), Variant::RECT2);
	EXPECT_EQ(attached[1], array_of({ viewport, Rect2(1, 2, 3, 4), 0 }));

	call("viewport_set_positional_shadow_atlas_size", { viewport, 2048 });
	EXPECT_EQ(server->calls_of("viewport_set_positional_shadow_atlas_size").back(), array_of({ viewport, 2048, false }));

	// Without defaults, a short call never reaches the operation.
	const struct {
		const char *method;
		std::vector<Variant> args;
	} refused[] = {
		{ "light_set_param", { RID::from_uint64(9), 3 } },
		{ "particles_emit", { RID::from_uint64(9), Transform3D(), Vector3(), Color(), Color() } },
		{ "viewport_attach_to_screen", {} },
		{ "viewport_set_positional_shadow_atlas_size", { viewport } },
	};
	for (const auto &row : refused) {
		SCOPED_TRACE(row.method);
		server->op_calls.clear();
		EXPECT_EQ(call(row.method, row.args).error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
		EXPECT_TRUE(server->op_calls.empty());
	}
}

TEST_F(RenderingServerLightsBindTest, ValuesPassUncheckedAndConverted) {
	const RID light = RID::from_uint64(3);
	// An enumeration value outside its range reaches the operation as given;
	// a float is truncated and a numeric string read as an integer.
	call("light_set_param", { light, 21, 1.5 });
	call("light_set_param", { light, 2.7, 1.0 });
	call("light_set_param", { light, "3", 1.0 });
	const std::vector<Array> params = server->calls_of("light_set_param");
	ASSERT_EQ(params.size(), 3u);
	EXPECT_EQ(params[0], array_of({ light, 21, 1.5 }));
	EXPECT_EQ(params[1][1], Variant(2));
	EXPECT_EQ(params[2][1], Variant(3));

	// A 32-bit mask keeps all its bits.
	call("camera_set_cull_mask", { RID::from_uint64(4), int64_t(4294967295LL) });
	EXPECT_EQ(server->calls_of("camera_set_cull_mask").back()[1], Variant(int64_t(4294967295LL)));

	// Floats beyond an integer parameter's range saturate; NaN gives 0.
	const RID viewport = RID::from_uint64(6);
	call("viewport_set_size", { viewport, 1e30, -1e30 });
	call("viewport_set_size", { viewport, NAN, 7.9 });
	call("viewport_set_occlusion_rays_per_thread", { -1e30 });
	const std::vector<Array> sizes = server->calls_of("viewport_set_size");
	ASSERT_EQ(sizes.size(), 2u);
	EXPECT_EQ(sizes[0], array_of({ viewport, 2147483647, -2147483648LL }));
	EXPECT_EQ(sizes[1], array_of({ viewport, 0, 7 }));
	EXPECT_EQ(server->calls_of("viewport_set_occlusion_rays_per_thread").back(), array_of({ -2147483648LL }));

	// Server-wide settings take no object.
	for (const char *name : { "light_projectors_set_filter", "decals_set_filter", "voxel_gi_set_quality", "gi_set_use_half_resolution",
				 "lightmaps_set_bicubic_filter", "lightmap_set_probe_capture_update_speed", "viewport_set_occlusion_rays_per_thread" }) {
		SCOPED_TRACE(name);
		EXPECT_NE(ClassDB::get_method("RenderingServer", name)->get_argument_type(0), Variant::RID);
	}
}

TEST_F(RenderingServerLightsBindTest, CallablesAndPackedArraysReachTheOperation) {
	const RID notifier = RID::from_uint64(12);
	const Callable enter(server, "get_class");
	const Callable exit(server, "get_instance_id");
	// A value that is no callable arrives as an empty one, in its place.
	call("visibility_notifier_set_callbacks", { notifier, enter, exit });
	call("visibility_notifier_set_callbacks", { notifier, 5, exit });
	const std::vector<Array> callbacks = server->calls_of("visibility_notifier_set_callbacks");
	ASSERT_EQ(callbacks.size(), 2u);
	EXPECT_EQ(callbacks[0], array_of({ notifier, enter, exit }));
	EXPECT_EQ(callbacks[1], array_of({ notifier, Callable(), exit }));

	// Packed arrays, empty or converted from a plain array.
	const RID occluder = RID::from_uint64(13);
	call("occluder_set_mesh", { occluder, PackedVector3Array(), PackedInt32Array() });
	call("occluder_set_mesh", { occluder, array_of({ Vector3(1, 2, 3) }), array_of({ 0, 1, 2 }) });
	const std::vector<Array> meshes = server->calls_of("occluder_set_mesh");
	ASSERT_EQ(meshes.size(), 2u);
	EXPECT_EQ(meshes[0][1].get_type(), Variant::PACKED_VECTOR3_ARRAY);
	EXPECT_EQ(PackedVector3Array(meshes[0][1]).size(), 0);
	EXPECT_EQ(PackedInt32Array(meshes[0][2]).size(), 0);
	const PackedVector3Array vertices = meshes[1][1];
	const PackedInt32Array indices = meshes[1][2];
	ASSERT_EQ(vertices.size(), 1);
	EXPECT_EQ(vertices[0], Vector3(1, 2, 3));
	ASSERT_EQ(indices.size(), 3);
	EXPECT_EQ(indices[2], 2);
}

TEST_F(RenderingServerLightsBindTest, ArgumentDescriptions) {
	const struct {
		const char *method;
		int argument;
		Variant::Type type;
		uint32_t usage;
		const char *class_name;
	} rows[] = {
		{ "light_set_param", 1, Variant::INT, 65542, "RenderingServer.LightParam" },
		{ "directional_shadow_atlas_set_size", 0, Variant::INT, 6, "" },
		{ "particles_emit", 5, Variant::INT, 6, "" },
		{ "particles_collision_set_height_field_resolution", 1, Variant::INT, 65542, "RenderingServer.ParticlesCollisionHeightfieldResolution" },
		{ "fog_volume_set_shape", 1, Variant::INT, 65542, "RenderingServer.FogVolumeShape" },
		{ "viewport_get_render_info", 1, Variant::INT, 65542, "RenderingServer.ViewportRenderInfoType" },
		{ "viewport_get_render_info", 2, Variant::INT, 65542, "RenderingServer.ViewportRenderInfo" },
		{ "viewport_get_update_mode", -1, Variant::INT, 65542, "RenderingServer.ViewportUpdateMode" },
		{ "occluder_set_mesh", 1, Variant::PACKED_VECTOR3_ARRAY, 6, "" },
		{ "occluder_set_mesh", 2, Variant::PACKED_INT32_ARRAY, 6, "" },
		{ "camera_set_frustum", 2, Variant::VECTOR2, 6, "" },
		{ "voxel_gi_get_octree_size", -1, Variant::VECTOR3I, 6, "" },
		{ "viewport_set_default_canvas_item_texture_filter", 1, Variant::INT, 65542, "RenderingServer.CanvasItemTextureFilter" },
		{ "lightmap_get_probe_capture_sh", -1, Variant::PACKED_COLOR_ARRAY, 6, "" },
	};
	for (const auto &row : rows) {
		SCOPED_TRACE(std::string(row.method) + " " + std::to_string(row.argument));
		MethodBind *method = ClassDB::get_method("RenderingServer", row.method);
		ASSERT_NE(method, nullptr);
		const PropertyInfo info = row.argument < 0 ? method->get_return_info() : method->get_argument_info(row.argument);
		EXPECT_EQ(info.type, row.type);
		EXPECT_EQ(info.usage, row.usage);
		EXPECT_EQ(to_std(info.class_name), row.class_name);
	}
	const PropertyInfo poses = ClassDB::get_method("RenderingServer", "particles_set_trail_bind_poses")->get_argument_info(1);
	EXPECT_EQ(poses.type, Variant::ARRAY);
	EXPECT_EQ(poses.hint, PROPERTY_HINT_ARRAY_TYPE);
	EXPECT_EQ(to_std(poses.hint_string), "Transform3D");
}

TEST_F(RenderingServerLightsBindTest, TrailBindPosesReachTheOperationInOrder) {
	const RID particles = RID::from_uint64(11);
	const Transform3D a(Basis(), Vector3(1, 0, 0));
	const Transform3D b(Basis(), Vector3(0, 2, 0));
	const Transform3D c(Basis(), Vector3(0, 0, 3));

	Array typed;
	typed.set_typed(Variant::TRANSFORM3D, StringName(), Variant());
	typed.push_back(c);
	const Variant inputs[] = { Array(), array_of({ a, b, c }), typed };
	for (const Variant &input : inputs) {
		ASSERT_EQ(call("particles_set_trail_bind_poses", { particles, input }).error.error, Callable::CallError::CALL_OK);
	}
	ASSERT_EQ(server->bind_poses.size(), 3u);
	EXPECT_TRUE(server->bind_poses[0].is_empty());
	ASSERT_EQ(server->bind_poses[1].size(), 3);
	EXPECT_EQ(server->bind_poses[1][0], a);
	EXPECT_EQ(server->bind_poses[1][1], b);
	EXPECT_EQ(server->bind_poses[1][2], c);
	ASSERT_EQ(server->bind_poses[2].size(), 1);
	EXPECT_EQ(server->bind_poses[2][0], c);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(RenderingServerLightsBindTest, ConstantsAndEnumerations) {
	const std::pair<const char *, int> enums[] = {
		{ "LightProjectorFilter", 6 }, { "LightType", 3 }, { "LightParam", 22 }, { "LightBakeMode", 3 },
		{ "LightOmniShadowMode", 2 }, { "LightDirectionalShadowMode", 3 }, { "LightDirectionalSkyMode", 3 },
		{ "ShadowQuality", 7 }, { "ReflectionProbeUpdateMode", 2 }, { "ReflectionProbeAmbientMode", 3 },
		{ "DecalTexture", 5 }, { "DecalFilter", 6 }, { "VoxelGIQuality", 2 }, { "ParticlesMode", 2 },
		{ "ParticlesTransformAlign", 4 }, { "ParticlesDrawOrder", 4 }, { "ParticlesCollisionType", 7 },
		{ "ParticlesCollisionHeightfieldResolution", 7 }, { "FogVolumeShape", 6 }, { "ViewportScaling3DMode", 6 },
		{ "ViewportUpdateMode", 5 }, { "ViewportClearMode", 3 }, { "ViewportEnvironmentMode", 4 },
		{ "ViewportSDFOversize", 5 }, { "ViewportSDFScale", 4 }, { "ViewportMSAA", 5 },
		{ "ViewportAnisotropicFiltering", 6 }, { "ViewportScreenSpaceAA", 4 },
		{ "ViewportOcclusionCullingBuildQuality", 3 }, { "ViewportRenderInfo", 4 }, { "ViewportRenderInfoType", 4 },
		{ "ViewportDebugDraw", 27 }, { "ViewportVRSMode", 4 }, { "ViewportVRSUpdateMode", 4 },
	};
	// The constants of these areas form one run in registration order: each
	// enumeration's members in value order from 0, the emit flags (under no
	// enumeration) between the transform-align and draw-order members.
	List<String> constants;
	ClassDB::get_integer_constant_list("RenderingServer", &constants, true);
	std::vector<std::string> names;
	for (const String &name : constants) {
		names.push_back(to_std(name));
	}
	size_t at = std::find(names.begin(), names.end(), "LIGHT_PROJECTOR_FILTER_NEAREST") - names.begin();
	for (const auto &[name, count] : enums) {
		SCOPED_TRACE(name);
		List<StringName> members;
		ClassDB::get_enum_constants("RenderingServer", name, &members, true);
		EXPECT_EQ(members.size(), count);
		EXPECT_FALSE(ClassDB::is_enum_bitfield("RenderingServer", name, true));
		for (int value = 0; value < count; value++, at++) {
			ASSERT_LT(at, names.size());
			SCOPED_TRACE(names[at]);
			EXPECT_EQ(to_std(ClassDB::get_integer_constant_enum("RenderingServer", names[at].c_str())), name);
			EXPECT_EQ(ClassDB::get_integer_constant("RenderingServer", names[at].c_str()), value);
		}
		if (std::string(name) == "ParticlesTransformAlign") {
			for (int flag = 1; flag <= 16; flag *= 2, at++) {
				ASSERT_LT(at, names.size());
				EXPECT_EQ(to_std(ClassDB::get_integer_constant_enum("RenderingServer", names[at].c_str())), "") << names[at];
				EXPECT_EQ(ClassDB::get_integer_constant("RenderingServer", names[at].c_str()), flag) << names[at];
			}
		}
	}

	const struct {
		const char *name;
		int64_t value;
		const char *enumeration;
	} values[] = {
		{ "LIGHT_PARAM_INTENSITY", 20, "LightParam" },
		{ "LIGHT_PARAM_MAX", 21, "LightParam" },
		{ "SHADOW_QUALITY_MAX", 6, "ShadowQuality" },
		{ "DECAL_TEXTURE_MAX", 4, "DecalTexture" },
		{ "LIGHT_SPOT", 2, "LightType" },
		{ "PARTICLES_EMIT_FLAG_POSITION", 1, "" },
		{ "PARTICLES_EMIT_FLAG_CUSTOM", 16, "" },
		{ "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_8192", 5, "ParticlesCollisionHeightfieldResolution" },
		{ "PARTICLES_COLLISION_HEIGHTFIELD_RESOLUTION_MAX", 6, "ParticlesCollisionHeightfieldResolution" },
		{ "FOG_VOLUME_SHAPE_MAX", 5, "FogVolumeShape" },
		{ "VIEWPORT_DEBUG_DRAW_INTERNAL_BUFFER", 26, "ViewportDebugDraw" },
		{ "VIEWPORT_SCALING_3D_MODE_METALFX_TEMPORAL", 4, "ViewportScaling3DMode" },
		{ "VIEWPORT_OCCLUSION_BUILD_QUALITY_HIGH", 2, "ViewportOcclusionCullingBuildQuality" },
		{ "VIEWPORT_VRS_UPDATE_MAX", 3, "ViewportVRSUpdateMode" },
	};
	for (const auto &row : values) {
		SCOPED_TRACE(row.name);
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("RenderingServer", row.name, &found), row.value);
		EXPECT_TRUE(found);
		EXPECT_EQ(to_std(ClassDB::get_integer_constant_enum("RenderingServer", row.name)), row.enumeration);
	}
	for (const char *absent : { "VIEWPORT_UPDATE_MAX", "VIEWPORT_CLEAR_MAX", "VIEWPORT_DEBUG_DRAW_MAX", "VOXEL_GI_QUALITY_MAX" }) {
		EXPECT_FALSE(ClassDB::has_integer_constant("RenderingServer", absent)) << absent;
	}
	EXPECT_TRUE(capture.errors.empty());
}

} // namespace rendering_lights_bind_test
