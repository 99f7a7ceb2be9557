#include "scene/register_scene_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/ustring.h"
#include "scene/2d/audio_listener_2d.h"
#include "scene/2d/camera_2d.h"
#include "scene/2d/node_2d.h"
#include "scene/2d/physics/collision_object_2d.h"
#include "scene/3d/audio_listener_3d.h"
#include "scene/3d/camera_3d.h"
#include "scene/3d/node_3d.h"
#include "scene/3d/physics/collision_object_3d.h"
#include "scene/animation/tween.h"
#include "scene/gui/control.h"
#include "scene/main/canvas_item.h"
#include "scene/main/canvas_layer.h"
#include "scene/main/http_request.h"
#include "scene/main/instance_placeholder.h"
#include "scene/main/missing_node.h"
#include "scene/main/multiplayer_api.h"
#include "scene/main/multiplayer_peer.h"
#include "scene/main/node.h"
#include "scene/main/resource_preloader.h"
#include "scene/main/scene_tree.h"
#include "scene/main/shader_globals_override.h"
#include "scene/main/status_indicator.h"
#include "scene/main/sub_viewport.h"
#include "scene/main/timer.h"
#include "scene/main/viewport.h"
#include "scene/main/viewport_texture.h"
#include "scene/main/window.h"
#include "scene/resources/2d/navigation_mesh_source_geometry_data_2d.h"
#include "scene/resources/2d/navigation_polygon.h"
#include "scene/resources/3d/navigation_mesh_source_geometry_data_3d.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/atlas_texture.h"
#include "scene/resources/environment.h"
#include "scene/resources/font.h"
#include "scene/resources/image_texture.h"
#include "scene/resources/material.h"
#include "scene/resources/mesh.h"
#include "scene/resources/multimesh.h"
#include "scene/resources/navigation_mesh.h"
#include "scene/resources/packed_scene.h"
#include "scene/resources/resource_format_text.h"
#include "scene/resources/style_box.h"
#include "scene/resources/texture.h"
#include "scene/resources/theme.h"
#include "scene/resources/world_2d.h"
#include "scene/scene_string_names.h"
#include "scene/theme/theme_db.h"
#include "servers/display/display_server.h"
#include "servers/rendering/rendering_server.h"

namespace {

// One row of the class table: its position and its registration.
struct SceneClassRow {
	int position;
	void (*register_class)();
};

#define SCENE_CLASS_PLAIN(m_class) +[] { ClassDB::register_class<m_class>(); }
#define SCENE_CLASS_VIRTUAL(m_class) +[] { ClassDB::register_class<m_class>(true); }
#define SCENE_CLASS_ABSTRACT(m_class) +[] { ClassDB::register_abstract_class<m_class>(); }
#define SCENE_CLASS(m_position, m_class, m_kind) { m_position, SCENE_CLASS_##m_kind(m_class) },

const SceneClassRow scene_classes[] = {
#include "scene/scene_class_list.inc"
};

#undef SCENE_CLASS
#undef SCENE_CLASS_PLAIN
#undef SCENE_CLASS_VIRTUAL
#undef SCENE_CLASS_ABSTRACT

struct ClassRename {
	const char *old_name;
	const char *current_name;
};

#define CLASS_RENAME(m_old, m_current) { #m_old, #m_current },

const ClassRename class_renames[] = {
#include "scene/class_renames.inc"
};

#undef CLASS_RENAME

// Registers the rows whose positions lie in [p_first, p_last], in table order.
void register_positions(int p_first, int p_last) {
	for (const SceneClassRow &row : scene_classes) {
		if (row.position >= p_first && row.position <= p_last) {
			row.register_class();
		}
	}
}

void progress_hook() {
	if (OS *os = OS::get_singleton()) {
		os->notify_startup_progress();
	}
}

void measure_begin(const char *p_what) {
	if (OS *os = OS::get_singleton()) {
		os->benchmark_begin_measure("Scene", p_what);
	}
}

void measure_end(const char *p_what) {
	if (OS *os = OS::get_singleton()) {
		os->benchmark_end_measure("Scene", p_what);
	}
}

// The scene's resource formats, from registration to shutdown. The compressed
// texture loaders, the text saver and the shader and shader-include loaders
// and savers join here when their classes exist.
// TEXT SAVER: Ref<ResourceFormatSaverText> resource_saver_text;
Ref<ResourceFormatLoaderText> resource_loader_text;

// Whether dialogs put OK before Cancel, from "gui/common/swap_cancel_ok"
// (0 Auto, 1 Cancel First, 2 OK First); "Auto" asks the display server.
bool resolve_swap_cancel_ok() {
	int value = _GLOBAL_DEF(PropertyInfo(Variant::INT, "gui/common/swap_cancel_ok", PROPERTY_HINT_ENUM, "Auto,Cancel First,OK First"), 0);
	if (value == 0 && DisplayServer::get_singleton()) {
		value = DisplayServer::get_singleton()->get_swap_cancel_ok() ? 2 : 1;
	}
	return value == 2;
}

void define_layer_names() {
	for (int i = 1; i <= 20; i++) {
		_GLOBAL_DEF(vformat("%s/layer_%d", "layer_names/2d_render", i), "", false, false, true);
		_GLOBAL_DEF(vformat("%s/layer_%d", "layer_names/3d_render", i), "", false, false, true);
	}
	for (int i = 1; i <= 32; i++) {
		_GLOBAL_DEF(vformat("%s/layer_%d", "layer_names/2d_physics", i), "", false, false, true);
		_GLOBAL_DEF(vformat("%s/layer_%d", "layer_names/2d_navigation", i), "", false, false, true);
		_GLOBAL_DEF(vformat("%s/layer_%d", "layer_names/3d_physics", i), "", false, false, true);
		_GLOBAL_DEF(vformat("%s/layer_%d", "layer_names/3d_navigation", i), "", false, false, true);
	}
	for (int i = 1; i <= 32; i++) {
		_GLOBAL_DEF(vformat("%s/layer_%d", "layer_names/avoidance", i), "", false, false, true);
	}
}

} // namespace

void register_scene_classes() {
	measure_begin("Register Types");

	SceneStringNames::create();
	progress_hook();

	Node::_init_node_hrcr_count();

	// Appended: the compressed 2D, layered and 3D texture loaders, once they exist.
	// Inserted at the front, each before the ones added earlier: the text
	// saver and loader, then the shader and shader-include savers and loaders
	// once they exist.
	// TEXT SAVER: resource_saver_text.instantiate(); ResourceSaver::add_resource_format_saver(resource_saver_text, true);
	resource_loader_text.instantiate();
	ResourceLoader::add_resource_format_loader(resource_loader_text, true);

	progress_hook();
	register_positions(1, 22);
	progress_hook();
	register_positions(23, 41);
	progress_hook();
	register_positions(42, 64);
	progress_hook();
	register_positions(65, 99);

	progress_hook();
	const bool swap_cancel_ok = resolve_swap_cancel_ok();
	(void)swap_cancel_ok; // Stored in AcceptDialog::swap_cancel_ok once dialogs exist.
	if (ProjectSettings *settings = ProjectSettings::get_singleton()) {
		const int root_layout_direction = settings->get_setting_with_override("internationalization/rendering/root_node_layout_direction");
		Control::set_class_root_layout_direction(root_layout_direction);
		Window::set_root_layout_direction(root_layout_direction);
	}

	register_positions(100, 131);

	progress_hook();
	register_positions(132, 143);
	// MeshInstance3D (position 143) takes "animation/compatibility/
	// default_parent_skeleton_in_mesh_instance_3d" here once it exists.
	register_positions(144, 211);

	progress_hook();
	register_positions(212, 253);

	progress_hook();
	register_positions(254, 370);
	// CanvasItemMaterial (position 370) adds its shader flush to the scene
	// tree's idle callbacks and builds its shader parameter names here once
	// it exists.
	register_positions(371, 405);

	progress_hook();
	register_positions(406, 434);

	progress_hook();
	register_positions(435, 435);
	// ParticleProcessMaterial (position 435): idle callback and shader
	// parameter names here once it exists.
	register_positions(436, 463);
	// BaseMaterial3D (positions 458 to 460): idle callback and shader
	// parameter names here once it exists.
	register_positions(464, 464);

	progress_hook();
	register_positions(465, 475);
	progress_hook();
	register_positions(476, 542);
	progress_hook();
	register_positions(543, 546);
	progress_hook();
	register_positions(547, 567);

	// The navigation source-geometry parsers of the 2D and 3D node classes
	// are registered here once those classes exist.
	progress_hook();
	progress_hook();
	register_positions(568, 571);

	for (const ClassRename &rename : class_renames) {
		ClassDB::add_class_alias(StringName(rename.old_name), StringName(rename.current_name));
	}

	progress_hook();
	define_layer_names();

	// With a rendering server, the shared shaders of the colour picker shapes
	// and of the graph editor's connections are made here once those controls
	// exist; the scene debugger starts here once it exists.

	measure_end("Register Types");
}

void publish_scene_singletons() {
	measure_begin("Register Singletons");
	ClassDB::register_class<ThemeDB>();
	Engine *engine = Engine::get_singleton();
	ERR_FAIL_NULL(engine);
	engine->add_singleton(Engine::Singleton("ThemeDB", ThemeDB::get_singleton()));
	measure_end("Register Singletons");
}

void shutdown_scene_types() {
	measure_begin("Unregister Types");

	// The compressed texture loaders (layered, 3D, 2D) are taken back first,
	// once they exist.
	// TEXT SAVER: ResourceSaver::remove_resource_format_saver(resource_saver_text); resource_saver_text.unref();
	if (resource_loader_text.is_valid()) {
		ResourceLoader::remove_resource_format_loader(resource_loader_text);
		resource_loader_text.unref();
	}
	// Then the shader and shader-include savers and loaders, the shared
	// materials' shaders and shader parameter names, the colour picker's and
	// graph editor's shaders, as each comes to exist; last the scene
	// string-name table.
	SceneStringNames::free();

	measure_end("Unregister Types");
}
