// SceneTree: construction (the project settings the tree and its root window
// depend on, the root window, its worlds, physics interpolation and the
// default multiplayer interface), teardown, and the process-wide tables.

#include "scene/main/scene_tree.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/image_loader.h"
#include "core/io/resource_loader.h"
#include "core/math/math_funcs.h"
#include "core/object/callable_method_pointer.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree_fti.h"
#include "scene/main/window.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/environment.h"
#include "scene/resources/image_texture.h"
#include "servers/rendering/rendering_server.h"

SceneTree *SceneTree::singleton = nullptr;
SceneTree::IdleCallback SceneTree::idle_callback_table[SceneTree::MAX_IDLE_CALLBACKS] = {};
int SceneTree::idle_callback_count = 0;
bool SceneTree::physics_interpolation_active = false;
bool SceneTree::physics_interpolation_requested = false;

namespace {

// Defines a setting and answers its current value. Without a settings store
// (a tree made by a tool or a test before the project is set up) the default
// stands.
Variant _tree_define(const PropertyInfo &p_info, const Variant &p_default, bool p_basic = false) {
	if (ProjectSettings::get_singleton() == nullptr) {
		return p_default;
	}
	if (p_info.hint == PROPERTY_HINT_NONE) {
		return _GLOBAL_DEF(p_info.name, p_default, false, false, p_basic, false);
	}
	return _GLOBAL_DEF(p_info, p_default, false, false, p_basic, false);
}

// Reads a setting defined elsewhere; nil without a settings store.
Variant _tree_read(const StringName &p_name) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->get_setting_with_override(p_name) : Variant();
}

const char *const SHADOW_SUBDIV_HINT = "Disabled,1 Shadow,4 Shadows,16 Shadows,64 Shadows,256 Shadows,1024 Shadows";

} // namespace

void SceneTree::add_idle_callback(IdleCallback p_callback) {
	ERR_FAIL_COND(idle_callback_count >= MAX_IDLE_CALLBACKS);
	idle_callback_table[idle_callback_count++] = p_callback;
}

SceneTree::SceneTree() {
	// The interpolation traversal exists before any setting is read.
	fti_traversal = memnew(SceneTreeFTI);

	if (singleton == nullptr) {
		singleton = this;
	}

	// Debug drawing.
	debug_shape_color = _tree_define(PropertyInfo(Variant::COLOR, "debug/shapes/collision/shape_color"), Color(0.0, 0.6, 0.7, 0.42));
	debug_contact_color = _tree_define(PropertyInfo(Variant::COLOR, "debug/shapes/collision/contact_color"), Color(1.0, 0.2, 0.1, 0.8));
	debug_path_color = _tree_define(PropertyInfo(Variant::COLOR, "debug/shapes/paths/geometry_color"), Color(0.1, 1.0, 0.7, 0.4));
	debug_path_width = float(_tree_define(PropertyInfo(Variant::FLOAT, "debug/shapes/paths/geometry_width", PROPERTY_HINT_RANGE, "0.01,10,0.001,or_greater"), 2.0));
	debug_max_contacts = int32_t(_tree_define(PropertyInfo(Variant::INT, "debug/shapes/collision/max_contacts_displayed", PROPERTY_HINT_RANGE, "0,20000,1"), 10000));

	accessibility_updates_per_second = int64_t(_tree_read("accessibility/general/updates_per_second"));
	accessibility_update_forced = true;

	_tree_define(PropertyInfo(Variant::BOOL, "debug/shapes/collision/draw_2d_outlines"), true);

	Math::randomize();

	// The root window.
	root = memnew(Window);
	root->set_min_size(Vector2i(64, 64));
	root->set_process_mode(Node::PROCESS_MODE_PAUSABLE);
	root->set_name("root");
	root->set_auto_translate_mode(bool(_tree_read("internationalization/rendering/root_node_auto_translate")) ? Node::AUTO_TRANSLATE_MODE_ALWAYS : Node::AUTO_TRANSLATE_MODE_DISABLED);
	root->set_title(String(_tree_read("application/config/name")));

	if (root->get_world_3d().is_null()) {
		root->set_world_3d(Ref<World3D>(memnew(World3D)));
	}
	root->set_as_audio_listener_3d(true);

	// Physics interpolation: the switch is process-wide and outlives the tree.
	const bool interpolate = bool(_tree_define(PropertyInfo(Variant::BOOL, "physics/common/physics_interpolation"), false));
	set_physics_interpolation_enabled(interpolate);
	if (physics_interpolation_active && Engine::get_singleton()) {
		Engine::get_singleton()->set_physics_jitter_fix(0);
	}

	set_multiplayer(MultiplayerAPI::create_default_interface());

	root->set_as_audio_listener_2d(true);
	current_scene = nullptr;

	// Rendering of the root viewport.
	root->set_msaa_2d(Viewport::MSAA(int(_tree_read("rendering/anti_aliasing/quality/msaa_2d"))));
	root->set_msaa_3d(Viewport::MSAA(int(_tree_read("rendering/anti_aliasing/quality/msaa_3d"))));
	root->set_transparent_background(bool(_tree_define(PropertyInfo(Variant::BOOL, "rendering/viewport/transparent_background"), false)));
	root->set_use_hdr_2d(bool(_tree_read("rendering/viewport/hdr_2d")));
	root->set_screen_space_aa(Viewport::ScreenSpaceAA(int(_tree_define(PropertyInfo(Variant::INT, "rendering/anti_aliasing/quality/screen_space_aa", PROPERTY_HINT_ENUM, "Disabled (Fastest),FXAA (Fast),SMAA (Average)"), 0, true))));
	root->set_use_taa(bool(_tree_define(PropertyInfo(Variant::BOOL, "rendering/anti_aliasing/quality/use_taa"), false, true)));
	root->set_use_debanding(bool(_tree_read("rendering/anti_aliasing/quality/use_debanding")));
	root->set_use_occlusion_culling(bool(_tree_define(PropertyInfo(Variant::BOOL, "rendering/occlusion_culling/use_occlusion_culling"), false)));
	root->set_mesh_lod_threshold(float(_tree_define(PropertyInfo(Variant::FLOAT, "rendering/mesh_lod/lod_change/threshold_pixels", PROPERTY_HINT_RANGE, "0,1024,0.1"), 1.0)));
	root->set_snap_2d_transforms_to_pixel(bool(_tree_define(PropertyInfo(Variant::BOOL, "rendering/2d/snap/snap_2d_transforms_to_pixel"), false, true)));
	root->set_snap_2d_vertices_to_pixel(bool(_tree_define(PropertyInfo(Variant::BOOL, "rendering/2d/snap/snap_2d_vertices_to_pixel"), false)));
	const int vrs_mode = int(_tree_define(PropertyInfo(Variant::INT, "rendering/vrs/mode", PROPERTY_HINT_ENUM, "Disabled,Texture,XR"), 0));
	root->set_vrs_mode(Viewport::VRSMode(vrs_mode));

	const String vrs_texture_path = String(_tree_define(PropertyInfo(Variant::STRING, "rendering/vrs/texture", PROPERTY_HINT_FILE, "*.bmp,*.png,*.tga,*.webp"), String())).strip_edges();
	if (vrs_mode == Viewport::VRS_TEXTURE && !vrs_texture_path.is_empty()) {
		Ref<Image> vrs_image;
		vrs_image.instantiate();
		const Error load_err = ImageLoader::load_image(vrs_texture_path, vrs_image);
		if (load_err != OK) {
			ERR_PRINT("Non-existing or invalid VRS texture at '" + vrs_texture_path + "'.");
		} else {
			root->set_vrs_texture(ImageTexture::create_from_image(vrs_image));
		}
	}

	// Positional shadow atlas: the mobile override is defined after the size
	// is read, as the settings table orders it.
	const int atlas_size = int(_tree_define(PropertyInfo(Variant::INT, "rendering/lights_and_shadows/positional_shadow/atlas_size", PROPERTY_HINT_RANGE, "256,16384"), 4096));
	_tree_define(PropertyInfo(Variant::INT, "rendering/lights_and_shadows/positional_shadow/atlas_size.mobile"), 2048);
	const bool atlas_16_bits = bool(_tree_read("rendering/lights_and_shadows/positional_shadow/atlas_16_bits"));
	const int quadrant_defaults[4] = { 2, 2, 3, 4 };
	int quadrant_subdiv[4];
	for (int i = 0; i < 4; i++) {
		const String key = "rendering/lights_and_shadows/positional_shadow/atlas_quadrant_" + String::num_int64(i) + "_subdiv";
		quadrant_subdiv[i] = int(_tree_define(PropertyInfo(Variant::INT, key, PROPERTY_HINT_ENUM, SHADOW_SUBDIV_HINT), quadrant_defaults[i]));
	}
	root->set_positional_shadow_atlas_size(atlas_size);
	root->set_positional_shadow_atlas_16_bits(atlas_16_bits);
	for (int i = 0; i < 4; i++) {
		root->set_positional_shadow_atlas_quadrant_subdiv(i, Viewport::PositionalShadowAtlasQuadrantSubdiv(quadrant_subdiv[i]));
	}

	// 2D signed distance field.
	root->set_sdf_oversize(Viewport::SDFOversize(int(_tree_define(PropertyInfo(Variant::INT, "rendering/2d/sdf/oversize", PROPERTY_HINT_ENUM, "100%,120%,150%,200%"), 1))));
	root->set_sdf_scale(Viewport::SDFScale(int(_tree_define(PropertyInfo(Variant::INT, "rendering/2d/sdf/scale", PROPERTY_HINT_ENUM, "100%,50%,25%"), 1))));

	// Default environment: the fallback of the root's 3D world.
	{
		List<String> extensions;
		ResourceLoader::get_recognized_extensions_for_type("Environment", &extensions);
		String hint;
		for (const String &E : extensions) {
			if (!hint.is_empty()) {
				hint += ",";
			}
			hint += "*." + E;
		}
		const String env_path = String(_tree_define(PropertyInfo(Variant::STRING, "rendering/environment/defaults/default_environment", PROPERTY_HINT_FILE, hint), String())).strip_edges();
		if (!env_path.is_empty()) {
			Ref<Environment> env = ResourceLoader::load(env_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
			if (env.is_valid()) {
				root->get_world_3d()->set_fallback_environment(env);
			} else {
				ERR_PRINT("Default Environment as specified in the project setting \"rendering/environment/defaults/default_environment\" could not be loaded.");
			}
		}
	}

	root->set_physics_object_picking(bool(_tree_define(PropertyInfo(Variant::BOOL, "physics/common/enable_object_picking"), true)));

	root->connect("close_requested", callable_mp(this, &SceneTree::main_window_close));
	root->connect("go_back_requested", callable_mp(this, &SceneTree::main_window_go_back));
	root->connect("focus_entered", callable_mp(this, &SceneTree::main_window_focus_in));

	process_group_list.push_back(&main_process_group);
}

SceneTree::~SceneTree() {
	// Scenes that a change left behind: the old one not yet freed, the new
	// one not yet entered.
	if (previous_scene_id.is_valid()) {
		Node *previous = Object::cast_to<Node>(ObjectDB::get_instance(previous_scene_id));
		previous_scene_id = ObjectID();
		if (previous) {
			memdelete(previous);
		}
	}
	if (pending_scene_id.is_valid()) {
		Node *pending = Object::cast_to<Node>(ObjectDB::get_instance(pending_scene_id));
		pending_scene_id = ObjectID();
		if (pending) {
			memdelete(pending);
		}
	}

	if (root) {
		root->_set_tree(nullptr);
		root->_propagate_after_exit_tree();
		memdelete(root);
		root = nullptr;
	}

	for (ProcessGroup *pg : process_group_list) {
		if (pg != &main_process_group) {
			memdelete(pg);
		}
	}
	process_group_list.clear();

	// Last: the 3D nodes deleted above report their deletion to it.
	if (fti_traversal) {
		memdelete(fti_traversal);
		fti_traversal = nullptr;
	}

	if (singleton == this) {
		singleton = nullptr;
	}
}
