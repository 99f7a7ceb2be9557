// What scripts, scene files and extensions see of Viewport: its bound methods
// with their argument and result types, const flags and defaults, its
// properties and groups, signals and enumeration constants, compared with
// tables of the published interface; and a few calls through the bindings.

#include "core/object/class_db_binding.h"
#include "core/object/method_bind.h"
#include "core/object/property_info.h"
#include "scene/main/sub_viewport.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/resources/world_2d.h"
#include "support/bind_table.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace viewport_bind_test {

// One argument or result: its value type and, for objects and enumerations,
// the class or enumeration that qualifies it.
struct Type {
	Variant::Type type;
	const char *qualifier = nullptr;
	bool is_enum = false;
	bool is_none = false;
};

const Type NONE{ Variant::NIL, nullptr, false, true };
const Type B{ Variant::BOOL };
const Type I{ Variant::INT };
const Type F{ Variant::FLOAT };
const Type S{ Variant::STRING };
const Type V2{ Variant::VECTOR2 };
const Type R2{ Variant::RECT2 };
const Type T2{ Variant::TRANSFORM2D };
const Type RD{ Variant::RID };
const Type ANY{ Variant::NIL };
const Type WINDOWS{ Variant::ARRAY, "Window" };

Type E(const char *p_enum) { return Type{ Variant::INT, p_enum, true }; }
Type O(const char *p_class) { return Type{ Variant::OBJECT, p_class }; }

struct MethodRow {
	const char *name;
	std::vector<Type> args;
	Type result;
};

// Every bound method, in registration order.
std::vector<MethodRow> method_rows() {
	return {
		{ "set_world_2d", { O("World2D") }, NONE },
		{ "get_world_2d", {  }, O("World2D") },
		{ "find_world_2d", {  }, O("World2D") },
		{ "set_canvas_transform", { T2 }, NONE },
		{ "get_canvas_transform", {  }, T2 },
		{ "set_global_canvas_transform", { T2 }, NONE },
		{ "get_global_canvas_transform", {  }, T2 },
		{ "get_stretch_transform", {  }, T2 },
		{ "get_final_transform", {  }, T2 },
		{ "get_screen_transform", {  }, T2 },
		{ "get_visible_rect", {  }, R2 },
		{ "set_transparent_background", { B }, NONE },
		{ "has_transparent_background", {  }, B },
		{ "set_use_hdr_2d", { B }, NONE },
		{ "is_using_hdr_2d", {  }, B },
		{ "set_msaa_2d", { E("MSAA") }, NONE },
		{ "get_msaa_2d", {  }, E("MSAA") },
		{ "set_msaa_3d", { E("MSAA") }, NONE },
		{ "get_msaa_3d", {  }, E("MSAA") },
		{ "set_screen_space_aa", { E("ScreenSpaceAA") }, NONE },
		{ "get_screen_space_aa", {  }, E("ScreenSpaceAA") },
		{ "set_use_taa", { B }, NONE },
		{ "is_using_taa", {  }, B },
		{ "set_use_debanding", { B }, NONE },
		{ "is_using_debanding", {  }, B },
		{ "set_use_occlusion_culling", { B }, NONE },
		{ "is_using_occlusion_culling", {  }, B },
		{ "set_debug_draw", { E("DebugDraw") }, NONE },
		{ "get_debug_draw", {  }, E("DebugDraw") },
		{ "set_use_oversampling", { B }, NONE },
		{ "is_using_oversampling", {  }, B },
		{ "set_oversampling_override", { F }, NONE },
		{ "get_oversampling_override", {  }, F },
		{ "get_oversampling", {  }, F },
		{ "get_render_info", { E("RenderInfoType"), E("RenderInfo") }, I },
		{ "get_texture", {  }, O("ViewportTexture") },
		{ "set_physics_object_picking", { B }, NONE },
		{ "get_physics_object_picking", {  }, B },
		{ "set_physics_object_picking_sort", { B }, NONE },
		{ "get_physics_object_picking_sort", {  }, B },
		{ "set_physics_object_picking_first_only", { B }, NONE },
		{ "get_physics_object_picking_first_only", {  }, B },
		{ "get_viewport_rid", {  }, RD },
		{ "push_text_input", { S }, NONE },
		{ "push_input", { O("InputEvent"), B }, NONE },
		{ "push_unhandled_input", { O("InputEvent"), B }, NONE },
		{ "notify_mouse_entered", {  }, NONE },
		{ "notify_mouse_exited", {  }, NONE },
		{ "get_mouse_position", {  }, V2 },
		{ "warp_mouse", { V2 }, NONE },
		{ "update_mouse_cursor_state", {  }, NONE },
		{ "gui_cancel_drag", {  }, NONE },
		{ "gui_get_drag_data", {  }, ANY },
		{ "gui_get_drag_description", {  }, S },
		{ "gui_set_drag_description", { S }, NONE },
		{ "gui_is_dragging", {  }, B },
		{ "gui_is_drag_successful", {  }, B },
		{ "gui_release_focus", {  }, NONE },
		{ "gui_get_focus_owner", {  }, O("Control") },
		{ "gui_get_hovered_control", {  }, O("Control") },
		{ "set_disable_input", { B }, NONE },
		{ "is_input_disabled", {  }, B },
		{ "_gui_remove_focus_for_window", { O("Node") }, NONE },
		{ "set_positional_shadow_atlas_size", { I }, NONE },
		{ "get_positional_shadow_atlas_size", {  }, I },
		{ "set_positional_shadow_atlas_16_bits", { B }, NONE },
		{ "get_positional_shadow_atlas_16_bits", {  }, B },
		{ "set_snap_controls_to_pixels", { B }, NONE },
		{ "is_snap_controls_to_pixels_enabled", {  }, B },
		{ "set_snap_2d_transforms_to_pixel", { B }, NONE },
		{ "is_snap_2d_transforms_to_pixel_enabled", {  }, B },
		{ "set_snap_2d_vertices_to_pixel", { B }, NONE },
		{ "is_snap_2d_vertices_to_pixel_enabled", {  }, B },
		{ "set_positional_shadow_atlas_quadrant_subdiv", { I, E("PositionalShadowAtlasQuadrantSubdiv") }, NONE },
		{ "get_positional_shadow_atlas_quadrant_subdiv", { I }, E("PositionalShadowAtlasQuadrantSubdiv") },
		{ "set_input_as_handled", {  }, NONE },
		{ "is_input_handled", {  }, B },
		{ "set_handle_input_locally", { B }, NONE },
		{ "is_handling_input_locally", {  }, B },
		{ "set_default_canvas_item_texture_filter", { E("DefaultCanvasItemTextureFilter") }, NONE },
		{ "get_default_canvas_item_texture_filter", {  }, E("DefaultCanvasItemTextureFilter") },
		{ "set_embedding_subwindows", { B }, NONE },
		{ "is_embedding_subwindows", {  }, B },
		{ "get_embedded_subwindows", {  }, WINDOWS },
		{ "set_drag_threshold", { I }, NONE },
		{ "get_drag_threshold", {  }, I },
		{ "set_canvas_cull_mask", { I }, NONE },
		{ "get_canvas_cull_mask", {  }, I },
		{ "set_canvas_cull_mask_bit", { I, B }, NONE },
		{ "get_canvas_cull_mask_bit", { I }, B },
		{ "set_default_canvas_item_texture_repeat", { E("DefaultCanvasItemTextureRepeat") }, NONE },
		{ "get_default_canvas_item_texture_repeat", {  }, E("DefaultCanvasItemTextureRepeat") },
		{ "set_sdf_oversize", { E("SDFOversize") }, NONE },
		{ "get_sdf_oversize", {  }, E("SDFOversize") },
		{ "set_sdf_scale", { E("SDFScale") }, NONE },
		{ "get_sdf_scale", {  }, E("SDFScale") },
		{ "set_mesh_lod_threshold", { F }, NONE },
		{ "get_mesh_lod_threshold", {  }, F },
		{ "_process_picking", {  }, NONE },
		{ "set_as_audio_listener_2d", { B }, NONE },
		{ "is_audio_listener_2d", {  }, B },
		{ "get_audio_listener_2d", {  }, O("AudioListener2D") },
		{ "get_camera_2d", {  }, O("Camera2D") },
		{ "set_world_3d", { O("World3D") }, NONE },
		{ "get_world_3d", {  }, O("World3D") },
		{ "find_world_3d", {  }, O("World3D") },
		{ "set_use_own_world_3d", { B }, NONE },
		{ "is_using_own_world_3d", {  }, B },
		{ "get_audio_listener_3d", {  }, O("AudioListener3D") },
		{ "get_camera_3d", {  }, O("Camera3D") },
		{ "set_as_audio_listener_3d", { B }, NONE },
		{ "is_audio_listener_3d", {  }, B },
		{ "set_disable_3d", { B }, NONE },
		{ "is_3d_disabled", {  }, B },
		{ "set_use_xr", { B }, NONE },
		{ "is_using_xr", {  }, B },
		{ "set_scaling_3d_mode", { E("Scaling3DMode") }, NONE },
		{ "get_scaling_3d_mode", {  }, E("Scaling3DMode") },
		{ "set_scaling_3d_scale", { F }, NONE },
		{ "get_scaling_3d_scale", {  }, F },
		{ "set_fsr_sharpness", { F }, NONE },
		{ "get_fsr_sharpness", {  }, F },
		{ "set_texture_mipmap_bias", { F }, NONE },
		{ "get_texture_mipmap_bias", {  }, F },
		{ "set_anisotropic_filtering_level", { E("AnisotropicFiltering") }, NONE },
		{ "get_anisotropic_filtering_level", {  }, E("AnisotropicFiltering") },
		{ "set_vrs_mode", { E("VRSMode") }, NONE },
		{ "get_vrs_mode", {  }, E("VRSMode") },
		{ "set_vrs_update_mode", { E("VRSUpdateMode") }, NONE },
		{ "get_vrs_update_mode", {  }, E("VRSUpdateMode") },
		{ "set_vrs_texture", { O("Texture2D") }, NONE },
		{ "get_vrs_texture", {  }, O("Texture2D") },
	};
}

// Methods that return a value but are published as non-const.
bool returns_non_const(const std::string &p_name) {
	return p_name == "get_render_info" || p_name == "get_physics_object_picking" || p_name == "get_physics_object_picking_sort" || p_name == "get_physics_object_picking_first_only" || p_name == "is_using_xr";
}

void expect_type(const PropertyInfo &p_info, const Type &p_type) {
	EXPECT_EQ(p_info.type, p_type.type);
	if (p_type.is_enum) {
		EXPECT_EQ(to_std(String(p_info.class_name)), std::string("Viewport.") + p_type.qualifier);
		EXPECT_EQ(p_info.usage, 65542u);
	} else if (p_type.type == Variant::OBJECT) {
		EXPECT_EQ(to_std(String(p_info.class_name)), p_type.qualifier);
	} else if (p_type.type == Variant::ARRAY) {
		EXPECT_EQ(p_info.hint, PROPERTY_HINT_ARRAY_TYPE);
		EXPECT_EQ(to_std(p_info.hint_string), p_type.qualifier);
	}
}

class ViewportBindTest : public ::testing::Test {
protected:
	ErrorCapture capture;

	void SetUp() override {
		Viewport::initialize_class();
	}
};

TEST_F(ViewportBindTest, MethodsMatchTheTableInOrder) {
	const std::vector<MethodRow> rows = method_rows();
	ASSERT_EQ(rows.size(), 132u);

	std::vector<std::string> expected;
	for (const MethodRow &row : rows) {
		expected.push_back(row.name);
	}
	EXPECT_EQ(bind_table::own_method_names("Viewport"), expected);

	for (const MethodRow &row : rows) {
		SCOPED_TRACE(row.name);
		MethodBind *bind = ClassDB::get_method("Viewport", row.name);
		ASSERT_NE(bind, nullptr);
		ASSERT_EQ(bind->get_argument_count(), (int)row.args.size());
		for (size_t i = 0; i < row.args.size(); i++) {
			SCOPED_TRACE("argument " + std::to_string(i));
			expect_type(bind->get_argument_info((int)i), row.args[i]);
		}
		EXPECT_EQ(bind->has_return(), !row.result.is_none);
		if (!row.result.is_none) {
			expect_type(bind->get_return_info(), row.result);
		}
		EXPECT_EQ(bind->is_const(), !row.result.is_none && !returns_non_const(row.name));
		EXPECT_FALSE(bind->is_static());

		// Only the two input pushes have a default: local coordinates off.
		const Vector<Variant> &defaults = bind->get_default_arguments();
		if (std::string(row.name) == "push_input" || std::string(row.name) == "push_unhandled_input") {
			ASSERT_EQ(defaults.size(), 1);
			EXPECT_EQ(defaults[0].get_type(), Variant::BOOL);
			EXPECT_EQ(defaults[0], Variant(false));
		} else {
			EXPECT_TRUE(defaults.is_empty());
		}
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(ViewportBindTest, PropertiesAndGroupsInOrder) {
	using bind_table::PropertyRow;
	const Variant::Type N = Variant::NIL, BO = Variant::BOOL, IN = Variant::INT, FL = Variant::FLOAT, OB = Variant::OBJECT, TR = Variant::TRANSFORM2D;
	const PropertyHint H0 = PROPERTY_HINT_NONE, HE = PROPERTY_HINT_ENUM, HR = PROPERTY_HINT_RANGE, HT = PROPERTY_HINT_RESOURCE_TYPE;
	const uint32_t G = PROPERTY_USAGE_GROUP, U0 = PROPERTY_USAGE_NONE, UD = PROPERTY_USAGE_DEFAULT;
	const String msaa = String(U"Disabled (Fastest),2\u00d7 (Average),4\u00d7 (Slow),8\u00d7 (Slowest)");
	const String quads = "Disabled,1 Shadow,4 Shadows,16 Shadows,64 Shadows,256 Shadows,1024 Shadows";
	const String debug = "Disabled,Unshaded,Lighting,Overdraw,Wireframe,Normal Buffer,VoxelGI Albedo,VoxelGI Lighting,VoxelGI Emission,Shadow Atlas,Directional Shadow Map,Scene Luminance,SSAO,SSIL,Directional Shadow Splits,Decal Atlas,SDFGI Cascades,SDFGI Probes,VoxelGI/SDFGI Buffer,Disable Mesh LOD,OmniLight3D Cluster,SpotLight3D Cluster,Decal Cluster,ReflectionProbe Cluster,Occlusion Culling Buffer,Motion Vectors,Internal Buffer";
	const char *quad_set = "set_positional_shadow_atlas_quadrant_subdiv";
	const char *quad_get = "get_positional_shadow_atlas_quadrant_subdiv";
	const PropertyRow rows[] = {
		{ "disable_3d", BO, H0, "", "set_disable_3d", "is_3d_disabled" },
		{ "use_xr", BO, H0, "", "set_use_xr", "is_using_xr" },
		{ "own_world_3d", BO, H0, "", "set_use_own_world_3d", "is_using_own_world_3d" },
		{ "world_3d", OB, HT, "World3D", "set_world_3d", "get_world_3d" },
		{ "world_2d", OB, HT, "World2D", "set_world_2d", "get_world_2d", U0 },
		{ "transparent_bg", BO, H0, "", "set_transparent_background", "has_transparent_background" },
		{ "handle_input_locally", BO, H0, "", "set_handle_input_locally", "is_handling_input_locally" },
		{ "snap_2d_transforms_to_pixel", BO, H0, "", "set_snap_2d_transforms_to_pixel", "is_snap_2d_transforms_to_pixel_enabled" },
		{ "snap_2d_vertices_to_pixel", BO, H0, "", "set_snap_2d_vertices_to_pixel", "is_snap_2d_vertices_to_pixel_enabled" },
		{ "Rendering", N, H0, "", "", "", G },
		{ "msaa_2d", IN, HE, msaa, "set_msaa_2d", "get_msaa_2d" },
		{ "msaa_3d", IN, HE, msaa, "set_msaa_3d", "get_msaa_3d" },
		{ "screen_space_aa", IN, HE, "Disabled (Fastest),FXAA (Fast),SMAA (Average)", "set_screen_space_aa", "get_screen_space_aa" },
		{ "use_taa", BO, H0, "", "set_use_taa", "is_using_taa" },
		{ "use_debanding", BO, H0, "", "set_use_debanding", "is_using_debanding" },
		{ "use_occlusion_culling", BO, H0, "", "set_use_occlusion_culling", "is_using_occlusion_culling" },
		{ "mesh_lod_threshold", FL, HR, "0,1024,0.1", "set_mesh_lod_threshold", "get_mesh_lod_threshold" },
		{ "debug_draw", IN, HE, debug, "set_debug_draw", "get_debug_draw" },
		{ "use_hdr_2d", BO, H0, "", "set_use_hdr_2d", "is_using_hdr_2d" },
		{ "Scaling 3D", N, H0, "", "", "", G },
		{ "scaling_3d_mode", IN, HE, "Bilinear (Fastest),FSR 1.0 (Fast),FSR 2.2 (Slow),MetalFX (Spatial),MetalFX (Temporal)", "set_scaling_3d_mode", "get_scaling_3d_mode" },
		{ "scaling_3d_scale", FL, HR, "0.25,2.0,0.01", "set_scaling_3d_scale", "get_scaling_3d_scale" },
		{ "texture_mipmap_bias", FL, HR, "-2,2,0.001", "set_texture_mipmap_bias", "get_texture_mipmap_bias" },
		{ "anisotropic_filtering_level", IN, HE, String(U"Disabled (Fastest),2\u00d7 (Faster),4\u00d7 (Fast),8\u00d7 (Average),16x (Slow)"), "set_anisotropic_filtering_level", "get_anisotropic_filtering_level" },
		{ "fsr_sharpness", FL, HR, "0,2,0.1", "set_fsr_sharpness", "get_fsr_sharpness" },
		{ "Variable Rate Shading", N, H0, "vrs_", "", "", G },
		{ "vrs_mode", IN, HE, "Disabled,Texture,XR", "set_vrs_mode", "get_vrs_mode" },
		{ "vrs_update_mode", IN, HE, "Disabled,Once,Always", "set_vrs_update_mode", "get_vrs_update_mode" },
		{ "vrs_texture", OB, HT, "Texture2D", "set_vrs_texture", "get_vrs_texture" },
		{ "Canvas Items", N, H0, "canvas_item_", "", "", G },
		{ "canvas_item_default_texture_filter", IN, HE, "Nearest,Linear,Linear Mipmap,Nearest Mipmap", "set_default_canvas_item_texture_filter", "get_default_canvas_item_texture_filter" },
		{ "canvas_item_default_texture_repeat", IN, HE, "Disabled,Enabled,Mirror", "set_default_canvas_item_texture_repeat", "get_default_canvas_item_texture_repeat" },
		{ "Audio Listener", N, H0, "audio_listener_", "", "", G },
		{ "audio_listener_enable_2d", BO, H0, "", "set_as_audio_listener_2d", "is_audio_listener_2d" },
		{ "audio_listener_enable_3d", BO, H0, "", "set_as_audio_listener_3d", "is_audio_listener_3d" },
		{ "Physics", N, H0, "physics_", "", "", G },
		{ "physics_object_picking", BO, H0, "", "set_physics_object_picking", "get_physics_object_picking" },
		{ "physics_object_picking_sort", BO, H0, "", "set_physics_object_picking_sort", "get_physics_object_picking_sort" },
		{ "physics_object_picking_first_only", BO, H0, "", "set_physics_object_picking_first_only", "get_physics_object_picking_first_only" },
		{ "GUI", N, H0, "gui_", "", "", G },
		{ "gui_disable_input", BO, H0, "", "set_disable_input", "is_input_disabled" },
		{ "gui_snap_controls_to_pixels", BO, H0, "", "set_snap_controls_to_pixels", "is_snap_controls_to_pixels_enabled" },
		{ "gui_embed_subwindows", BO, H0, "", "set_embedding_subwindows", "is_embedding_subwindows" },
		{ "gui_drag_threshold", IN, H0, "", "set_drag_threshold", "get_drag_threshold" },
		{ "SDF", N, H0, "sdf_", "", "", G },
		{ "sdf_oversize", IN, HE, "100%,120%,150%,200%", "set_sdf_oversize", "get_sdf_oversize" },
		{ "sdf_scale", IN, HE, "100%,50%,25%", "set_sdf_scale", "get_sdf_scale" },
		{ "Positional Shadow Atlas", N, H0, "positional_shadow_atlas_", "", "", G },
		{ "positional_shadow_atlas_size", IN, H0, "", "set_positional_shadow_atlas_size", "get_positional_shadow_atlas_size" },
		{ "positional_shadow_atlas_16_bits", BO, H0, "", "set_positional_shadow_atlas_16_bits", "get_positional_shadow_atlas_16_bits" },
		{ "positional_shadow_atlas_quad_0", IN, HE, quads, quad_set, quad_get, UD, 0 },
		{ "positional_shadow_atlas_quad_1", IN, HE, quads, quad_set, quad_get, UD, 1 },
		{ "positional_shadow_atlas_quad_2", IN, HE, quads, quad_set, quad_get, UD, 2 },
		{ "positional_shadow_atlas_quad_3", IN, HE, quads, quad_set, quad_get, UD, 3 },
		{ "canvas_transform", TR, H0, "", "set_canvas_transform", "get_canvas_transform", U0 },
		{ "global_canvas_transform", TR, H0, "", "set_global_canvas_transform", "get_global_canvas_transform", U0 },
		{ "canvas_cull_mask", IN, PROPERTY_HINT_LAYERS_2D_RENDER, "", "set_canvas_cull_mask", "get_canvas_cull_mask" },
		{ "oversampling", BO, H0, "", "set_use_oversampling", "is_using_oversampling" },
		{ "oversampling_override", FL, HR, "0,16,0.0001,or_greater", "set_oversampling_override", "get_oversampling_override" },
	};
	// 50 properties and 9 group markers.
	ASSERT_EQ(std::size(rows), 59u);

	bind_table::expect_properties("Viewport", rows);
}

TEST_F(ViewportBindTest, SignalsAndEnumerations) {
	List<MethodInfo> signal_list;
	ClassDB::get_signal_list("Viewport", &signal_list, true);
	ASSERT_EQ(signal_list.size(), 2);
	EXPECT_EQ(to_std(String(signal_list.front()->get().name)), "size_changed");
	EXPECT_TRUE(signal_list.front()->get().arguments.is_empty());
	const MethodInfo &focus = signal_list.back()->get();
	EXPECT_EQ(to_std(String(focus.name)), "gui_focus_changed");
	ASSERT_EQ(focus.arguments.size(), 1);
	EXPECT_EQ(focus.arguments[0].type, Variant::OBJECT);
	EXPECT_EQ(to_std(String(focus.arguments[0].name)), "node");
	EXPECT_EQ(focus.arguments[0].hint, PROPERTY_HINT_RESOURCE_TYPE);
	EXPECT_EQ(to_std(focus.arguments[0].hint_string), "Control");
	EXPECT_EQ(focus.arguments[0].usage, (uint32_t)PROPERTY_USAGE_DEFAULT);

	struct EnumRow {
		const char *name;
		std::vector<const char *> constants; // Valued 0, 1, 2, ... in this order.
	};
	const EnumRow enums[] = {
		{ "PositionalShadowAtlasQuadrantSubdiv", { "SHADOW_ATLAS_QUADRANT_SUBDIV_DISABLED", "SHADOW_ATLAS_QUADRANT_SUBDIV_1", "SHADOW_ATLAS_QUADRANT_SUBDIV_4", "SHADOW_ATLAS_QUADRANT_SUBDIV_16", "SHADOW_ATLAS_QUADRANT_SUBDIV_64", "SHADOW_ATLAS_QUADRANT_SUBDIV_256", "SHADOW_ATLAS_QUADRANT_SUBDIV_1024", "SHADOW_ATLAS_QUADRANT_SUBDIV_MAX" } },
		{ "Scaling3DMode", { "SCALING_3D_MODE_BILINEAR", "SCALING_3D_MODE_FSR", "SCALING_3D_MODE_FSR2", "SCALING_3D_MODE_METALFX_SPATIAL", "SCALING_3D_MODE_METALFX_TEMPORAL", "SCALING_3D_MODE_MAX" } },
		{ "MSAA", { "MSAA_DISABLED", "MSAA_2X", "MSAA_4X", "MSAA_8X", "MSAA_MAX" } },
		{ "AnisotropicFiltering", { "ANISOTROPY_DISABLED", "ANISOTROPY_2X", "ANISOTROPY_4X", "ANISOTROPY_8X", "ANISOTROPY_16X", "ANISOTROPY_MAX" } },
		{ "ScreenSpaceAA", { "SCREEN_SPACE_AA_DISABLED", "SCREEN_SPACE_AA_FXAA", "SCREEN_SPACE_AA_SMAA", "SCREEN_SPACE_AA_MAX" } },
		{ "RenderInfo", { "RENDER_INFO_OBJECTS_IN_FRAME", "RENDER_INFO_PRIMITIVES_IN_FRAME", "RENDER_INFO_DRAW_CALLS_IN_FRAME", "RENDER_INFO_MAX" } },
		{ "RenderInfoType", { "RENDER_INFO_TYPE_VISIBLE", "RENDER_INFO_TYPE_SHADOW", "RENDER_INFO_TYPE_CANVAS", "RENDER_INFO_TYPE_MAX" } },
		{ "DebugDraw", { "DEBUG_DRAW_DISABLED", "DEBUG_DRAW_UNSHADED", "DEBUG_DRAW_LIGHTING", "DEBUG_DRAW_OVERDRAW", "DEBUG_DRAW_WIREFRAME", "DEBUG_DRAW_NORMAL_BUFFER", "DEBUG_DRAW_VOXEL_GI_ALBEDO", "DEBUG_DRAW_VOXEL_GI_LIGHTING", "DEBUG_DRAW_VOXEL_GI_EMISSION", "DEBUG_DRAW_SHADOW_ATLAS", "DEBUG_DRAW_DIRECTIONAL_SHADOW_ATLAS", "DEBUG_DRAW_SCENE_LUMINANCE", "DEBUG_DRAW_SSAO", "DEBUG_DRAW_SSIL", "DEBUG_DRAW_PSSM_SPLITS", "DEBUG_DRAW_DECAL_ATLAS", "DEBUG_DRAW_SDFGI", "DEBUG_DRAW_SDFGI_PROBES", "DEBUG_DRAW_GI_BUFFER", "DEBUG_DRAW_DISABLE_LOD", "DEBUG_DRAW_CLUSTER_OMNI_LIGHTS", "DEBUG_DRAW_CLUSTER_SPOT_LIGHTS", "DEBUG_DRAW_CLUSTER_DECALS", "DEBUG_DRAW_CLUSTER_REFLECTION_PROBES", "DEBUG_DRAW_OCCLUDERS", "DEBUG_DRAW_MOTION_VECTORS", "DEBUG_DRAW_INTERNAL_BUFFER" } },
		{ "DefaultCanvasItemTextureFilter", { "DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST", "DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR", "DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_LINEAR_WITH_MIPMAPS", "DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_NEAREST_WITH_MIPMAPS", "DEFAULT_CANVAS_ITEM_TEXTURE_FILTER_MAX" } },
		{ "DefaultCanvasItemTextureRepeat", { "DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_DISABLED", "DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_ENABLED", "DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MIRROR", "DEFAULT_CANVAS_ITEM_TEXTURE_REPEAT_MAX" } },
		{ "SDFOversize", { "SDF_OVERSIZE_100_PERCENT", "SDF_OVERSIZE_120_PERCENT", "SDF_OVERSIZE_150_PERCENT", "SDF_OVERSIZE_200_PERCENT", "SDF_OVERSIZE_MAX" } },
		{ "SDFScale", { "SDF_SCALE_100_PERCENT", "SDF_SCALE_50_PERCENT", "SDF_SCALE_25_PERCENT", "SDF_SCALE_MAX" } },
		{ "VRSMode", { "VRS_DISABLED", "VRS_TEXTURE", "VRS_XR", "VRS_MAX" } },
		{ "VRSUpdateMode", { "VRS_UPDATE_DISABLED", "VRS_UPDATE_ONCE", "VRS_UPDATE_ALWAYS", "VRS_UPDATE_MAX" } },
	};

	std::vector<std::string> expected_constants;
	std::vector<std::string> expected_enums;
	for (const EnumRow &row : enums) {
		expected_enums.push_back(row.name);
		EXPECT_FALSE(ClassDB::is_enum_bitfield("Viewport", row.name, true));
		for (size_t value = 0; value < row.constants.size(); value++) {
			const char *name = row.constants[value];
			SCOPED_TRACE(name);
			expected_constants.push_back(name);
			bool found = false;
			EXPECT_EQ(ClassDB::get_integer_constant("Viewport", name, &found), (int64_t)value);
			EXPECT_TRUE(found);
			EXPECT_EQ(to_std(String(ClassDB::get_integer_constant_enum("Viewport", name, true))), row.name);
		}
	}
	EXPECT_EQ(expected_constants.size(), 90u);

	List<String> constant_names;
	ClassDB::get_integer_constant_list("Viewport", &constant_names, true);
	EXPECT_EQ(to_std_list(constant_names), expected_constants);

	List<StringName> enum_list;
	ClassDB::get_enum_list("Viewport", &enum_list, true);
	std::vector<std::string> enum_names;
	for (const StringName &name : enum_list) {
		enum_names.push_back(to_std(String(name)));
	}
	EXPECT_EQ(enum_names, expected_enums);
}

// Calls by name on a new sub-viewport reach the registered accessors.
TEST_F(ViewportBindTest, CallsByNameOnANewSubViewport) {
	RecordingRenderingServer server;
	SubViewport::initialize_class();
	SubViewport *sub = memnew(SubViewport);

	// The quadrant properties pass their index as the first argument.
	const int64_t quads[] = { 2, 2, 3, 4 };
	for (int q = 0; q < 4; q++) {
		const String name = String("positional_shadow_atlas_quad_") + String::num_int64(q);
		EXPECT_EQ((int64_t)sub->get(name), quads[q]);
	}
	sub->set("positional_shadow_atlas_quad_1", 5);
	EXPECT_EQ(sub->get_positional_shadow_atlas_quadrant_subdiv(1), Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_256);
	EXPECT_EQ(sub->get_positional_shadow_atlas_quadrant_subdiv(0), Viewport::SHADOW_ATLAS_QUADRANT_SUBDIV_4);

	// The published defaults of a new viewport, read by property name (those
	// taken from project settings are left out).
	const struct {
		const char *name;
		Variant value;
	} defaults[] = {
		{ "disable_3d", false }, { "use_xr", false }, { "own_world_3d", false }, { "world_3d", Variant((Object *)nullptr) },
		{ "transparent_bg", false }, { "handle_input_locally", true }, { "snap_2d_transforms_to_pixel", false },
		{ "snap_2d_vertices_to_pixel", false }, { "msaa_2d", 0 }, { "msaa_3d", 0 }, { "screen_space_aa", 0 },
		{ "use_taa", false }, { "use_debanding", false }, { "use_occlusion_culling", false },
		{ "mesh_lod_threshold", 1.0 }, { "debug_draw", 0 }, { "use_hdr_2d", false }, { "vrs_mode", 0 },
		{ "vrs_update_mode", 1 }, { "vrs_texture", Variant((Object *)nullptr) }, { "canvas_item_default_texture_filter", 1 },
		{ "canvas_item_default_texture_repeat", 0 }, { "audio_listener_enable_2d", false },
		{ "audio_listener_enable_3d", false }, { "physics_object_picking", false },
		{ "physics_object_picking_sort", false }, { "physics_object_picking_first_only", false },
		{ "gui_disable_input", false }, { "gui_snap_controls_to_pixels", true }, { "gui_embed_subwindows", false },
		{ "gui_drag_threshold", 10 }, { "sdf_oversize", 1 }, { "sdf_scale", 1 },
		{ "positional_shadow_atlas_size", 2048 }, { "positional_shadow_atlas_16_bits", true },
		{ "canvas_transform", Transform2D() }, { "global_canvas_transform", Transform2D() },
		{ "canvas_cull_mask", (int64_t)4294967295LL }, { "oversampling", true }, { "oversampling_override", 0.0 },
	};
	for (const auto &d : defaults) {
		SCOPED_TRACE(d.name);
		bool valid = false;
		const Variant value = sub->get(d.name, &valid);
		EXPECT_TRUE(valid);
		EXPECT_EQ(value, d.value);
	}
	// The 2D world is a fresh one of the viewport's own.
	EXPECT_NE(Object::cast_to<World2D>(sub->get("world_2d").operator Object *()), nullptr);

	// Nothing embedded: an empty array typed with Window.
	const Variant windows = sub->call("get_embedded_subwindows");
	ASSERT_EQ(windows.get_type(), Variant::ARRAY);
	const Array array = windows;
	EXPECT_TRUE(array.is_empty());
	EXPECT_EQ(array.get_typed_builtin(), (uint32_t)Variant::OBJECT);
	EXPECT_EQ(String(array.get_typed_class_name()), "Window");

	// Methods registered here are found through the subclass.
	EXPECT_TRUE(ClassDB::has_method("SubViewport", "push_input"));
	EXPECT_TRUE(ClassDB::has_method("SubViewport", "get_camera_2d"));
	memdelete(sub);
	EXPECT_TRUE(capture.errors.empty());
}

// A sub-viewport with its own final transform and cursor update.
class BindOverridingViewport : public SubViewport {
	OVCLASS(BindOverridingViewport, SubViewport);

public:
	int cursor_updates = 0;
	Transform2D get_final_transform() const override { return Transform2D(0.0, Vector2(7, 8)); }
	void update_mouse_cursor_state() override { cursor_updates++; }
};

// The two virtual operations reach a subclass's override through the binding;
// the others run the viewport's own code.
TEST_F(ViewportBindTest, VirtualOperationsReachTheOverride) {
	RecordingRenderingServer server;
	BindOverridingViewport *sub = memnew(BindOverridingViewport);
	Callable::CallError error;
	const Variant xform = ClassDB::get_method("Viewport", "get_final_transform")->call(sub, nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(xform, Variant(Transform2D(0.0, Vector2(7, 8))));
	ClassDB::get_method("Viewport", "update_mouse_cursor_state")->call(sub, nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(sub->cursor_updates, 1);
	memdelete(sub);
	EXPECT_TRUE(capture.errors.empty());
}

} // namespace viewport_bind_test
