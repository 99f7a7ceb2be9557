#include "main/main.h"

#include "main/main_timer_sync.h"

#include "core/extension/ovextension_manager.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/error/error_macros.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/image.h"
#include "core/io/image_loader.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/io/resource_uid.h"
#include "core/math/math_funcs.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/translation_server.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/viewport.h"
#include "scene/main/window.h"
#include "scene/resources/packed_scene.h"
#include "servers/display/display_server.h"
#include "servers/movie_writer/movie_writer.h"

namespace {

// The line that follows a refused path override.
const char *const PATH_OVERRIDE_HINT = "This build runs the project that sits beside the executable (or the pack named after it); it has no path overrides.";

bool _is_scene_or_resource_path(const String &p_path) {
	return p_path.ends_with(".scn") || p_path.ends_with(".ovscn") || p_path.ends_with(".ovescn") || p_path.ends_with(".res") || p_path.ends_with(".ovres");
}

// Absolute: the first character is a slash or the second a colon.
bool _is_absolute_game_path(const String &p_path) {
	return p_path.length() > 0 && (p_path[0] == '/' || (p_path.length() > 1 && p_path[1] == ':'));
}

// The built-in application icon: a 128 x 128 image drawn here rather than
// stored, a light ring on a dark rounded square.
Ref<Image> _make_app_icon() {
	const int size = 128;
	Ref<Image> icon = Image::create_empty(size, size, false, Image::FORMAT_RGBA8);
	const Color background(0.13f, 0.16f, 0.22f, 1.0f);
	const Color ring(0.36f, 0.74f, 0.92f, 1.0f);
	const float centre = (size - 1) / 2.0f;
	for (int y = 0; y < size; y++) {
		for (int x = 0; x < size; x++) {
			const float dx = x - centre;
			const float dy = y - centre;
			// Rounded corners of radius 20.
			const float cx = MAX(0.0f, Math::abs(dx) - (centre - 20.0f));
			const float cy = MAX(0.0f, Math::abs(dy) - (centre - 20.0f));
			if (cx * cx + cy * cy > 20.0f * 20.0f) {
				icon->set_pixel(x, y, Color(0, 0, 0, 0));
				continue;
			}
			const float distance = Math::sqrt(dx * dx + dy * dy);
			icon->set_pixel(x, y, (distance > 30.0f && distance < 44.0f) ? ring : background);
		}
	}
	return icon;
}

// Autoloads (step 11.3): created in project order, reported and skipped when
// they cannot be made, then added under the root in the order kept.
void _load_autoloads(SceneTree *p_tree) {
	const HashMap<StringName, ProjectSettings::AutoloadInfo> autoloads = ProjectSettings::get_singleton()->get_autoloads();

	for (const KeyValue<StringName, ProjectSettings::AutoloadInfo> &entry : autoloads) {
		if (!entry.value.is_singleton) {
			continue;
		}
		for (int i = 0; i < ScriptServer::get_language_count(); i++) {
			ScriptServer::get_language(i)->add_global_constant(entry.value.name, Variant());
		}
	}

	List<Node *> to_add;
	for (const KeyValue<StringName, ProjectSettings::AutoloadInfo> &entry : autoloads) {
		const ProjectSettings::AutoloadInfo &info = entry.value;
		Node *node = nullptr;
		if (ResourceLoader::get_resource_type(info.path) == "PackedScene") {
			Ref<PackedScene> scene;
			scene.instantiate();
			scene->set_path(ResourceUID::ensure_path(info.path));
			scene->reload_from_file();
			node = scene->instantiate();
		} else {
			Ref<Resource> res = ResourceLoader::load(info.path);
			if (res.is_null()) {
				ERR_PRINT(vformat("Failed to instantiate an autoload, can't load from path: %s.", info.path));
				continue;
			}
			Ref<Script> script = res;
			if (script.is_valid()) {
				const StringName base = script->get_instance_base_type();
				if (!ClassDB::is_parent_class(base, "Node")) {
					ERR_PRINT(vformat("Failed to instantiate an autoload, script '%s' does not inherit from 'Node'.", info.path));
					continue;
				}
				Object *obj = ClassDB::instantiate(base);
				node = Object::cast_to<Node>(obj);
				if (!node) {
					if (obj) {
						memdelete(obj);
					}
					ERR_PRINT(vformat("Failed to instantiate an autoload, cannot instantiate '%s'.", base));
					continue;
				}
				node->set_script(Variant(script.ptr()));
			}
		}
		if (!node) {
			ERR_PRINT(vformat("Failed to instantiate an autoload, path is not pointing to a scene or a script: %s.", info.path));
			continue;
		}
		node->set_name(info.name);
		to_add.push_back(node);
		if (info.is_singleton) {
			for (int i = 0; i < ScriptServer::get_language_count(); i++) {
				ScriptServer::get_language(i)->add_global_constant(info.name, node);
			}
		}
	}

	for (Node *node : to_add) {
		p_tree->get_root()->add_child(node);
	}
}

void _apply_quit_settings(SceneTree *p_tree) {
	p_tree->set_auto_accept_quit(GLOBAL_GET("application/config/auto_accept_quit"));
	p_tree->set_quit_on_go_back(GLOBAL_GET("application/config/quit_on_go_back"));
}

void _apply_stretch_settings(Window *p_root) {
	const String stretch_mode = GLOBAL_GET("display/window/stretch/mode");
	const String stretch_aspect = GLOBAL_GET("display/window/stretch/aspect");
	const String stretch_scale_mode = GLOBAL_GET("display/window/stretch/scale_mode");
	const Size2i stretch_size = Size2i(GLOBAL_GET("display/window/size/viewport_width"), GLOBAL_GET("display/window/size/viewport_height"));
	const real_t stretch_scale = GLOBAL_GET("display/window/stretch/scale");

	Window::ContentScaleMode mode = Window::CONTENT_SCALE_MODE_DISABLED;
	if (stretch_mode == "canvas_items") {
		mode = Window::CONTENT_SCALE_MODE_CANVAS_ITEMS;
	} else if (stretch_mode == "viewport") {
		mode = Window::CONTENT_SCALE_MODE_VIEWPORT;
	}
	Window::ContentScaleAspect aspect = Window::CONTENT_SCALE_ASPECT_IGNORE;
	if (stretch_aspect == "keep") {
		aspect = Window::CONTENT_SCALE_ASPECT_KEEP;
	} else if (stretch_aspect == "keep_width") {
		aspect = Window::CONTENT_SCALE_ASPECT_KEEP_WIDTH;
	} else if (stretch_aspect == "keep_height") {
		aspect = Window::CONTENT_SCALE_ASPECT_KEEP_HEIGHT;
	} else if (stretch_aspect == "expand") {
		aspect = Window::CONTENT_SCALE_ASPECT_EXPAND;
	}
	const Window::ContentScaleStretch stretch = stretch_scale_mode == "integer" ? Window::CONTENT_SCALE_STRETCH_INTEGER : Window::CONTENT_SCALE_STRETCH_FRACTIONAL;

	p_root->set_content_scale_mode(mode);
	p_root->set_content_scale_aspect(aspect);
	p_root->set_content_scale_stretch(stretch);
	p_root->set_content_scale_size(stretch_size);
	p_root->set_content_scale_factor(stretch_scale);
}

void _apply_root_viewport_settings(Window *p_root) {
	p_root->set_snap_controls_to_pixels(GLOBAL_GET("gui/common/snap_controls_to_pixels"));
	p_root->set_drag_threshold(GLOBAL_GET("gui/common/drag_threshold"));
	p_root->set_use_oversampling(GLOBAL_GET("gui/fonts/dynamic_fonts/use_oversampling"));
	p_root->set_default_canvas_item_texture_filter(Viewport::DefaultCanvasItemTextureFilter(int(GLOBAL_GET("rendering/textures/canvas_textures/default_texture_filter"))));
	p_root->set_default_canvas_item_texture_repeat(Viewport::DefaultCanvasItemTextureRepeat(int(GLOBAL_GET("rendering/textures/canvas_textures/default_texture_repeat"))));
}

// The main scene's path as the loader takes it (step 11.9); an empty
// result means the path could not be made local and start fails.
bool _localize_game_path(const String &p_game_path, String &r_local_path) {
	String local_game_path = p_game_path.replace("\\", "/");
	if (!local_game_path.begins_with("res://") && !_is_absolute_game_path(local_game_path)) {
		if (ProjectSettings::get_singleton()->is_using_packs()) {
			local_game_path = "res://" + local_game_path;
		} else {
			const int sep = local_game_path.rfind("/");
			if (sep == -1) {
				Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
				ERR_FAIL_COND_V(da.is_null(), false);
				local_game_path = da->get_current_dir().path_join(local_game_path);
			} else {
				Ref<DirAccess> da = DirAccess::open(local_game_path.substr(0, sep));
				if (da.is_valid()) {
					local_game_path = da->get_current_dir().path_join(local_game_path.substr(sep + 1, local_game_path.length()));
				}
			}
		}
	}
	r_local_path = ProjectSettings::get_singleton()->localize_path(local_game_path);
	return true;
}

} // namespace

int Main::start() {
	OS *os = OS::get_singleton();

	// 1.
	os->benchmark_begin_measure("Startup", "Main::Start");

	// 2.
	ERR_FAIL_COND_V(!_start_success, 1);

	// 3.
	frame_timer.start_clock(os->get_ticks_usec());

	// 4. The options that matter only here.
	bool check_only = false;
	String script_path;
	String main_loop_type;
	String game_path;
	String positional_arg;

	const List<String> args = os->get_cmdline_args();
	for (List<String>::ConstIterator it = args.begin(); it != args.end(); ++it) {
		const String &arg = *it;
		List<String>::ConstIterator next = it;
		++next;
		const bool has_next = next != args.end();

		if (arg == "--check-only") {
			check_only = true;
		} else if (arg == "--scene") {
			ERR_PRINT("`--scene` was specified on the command line, but this Orvex binary was compiled without support for path overrides. Aborting.\n");
			ERR_PRINT(PATH_OVERRIDE_HINT);
			return 1;
		} else if (arg.length() && arg[0] != '-' && positional_arg.is_empty() && game_path.is_empty()) {
			positional_arg = arg;
			const String scene_path = ResourceUID::ensure_path(arg);
			if (_is_scene_or_resource_path(scene_path)) {
				ERR_PRINT("Scene path was specified on the command line, but this Orvex binary was compiled without support for path overrides. Aborting.\n");
				ERR_PRINT(PATH_OVERRIDE_HINT);
				return 1;
			}
		} else if (has_next) {
			bool parsed_pair = true;
			if (arg == "-s" || arg == "--script") {
				script_path = *next;
			} else if (arg == "--main-loop") {
				main_loop_type = *next;
			} else {
				parsed_pair = false;
			}
			if (parsed_pair) {
				it = next;
			}
		} else if (arg.begins_with("--export-")) {
			ERR_PRINT("Missing export preset name, aborting.");
			return 1;
		}
	}

	// 5.
	GLOBAL_DEF(PropertyInfo(Variant::INT, "application/boot_splash/minimum_display_time", PROPERTY_HINT_RANGE, "0,100,1,or_greater,suffix:ms"), 0);
	const uint64_t minimum_splash_msec = (uint64_t)MAX(int64_t(0), int64_t(GLOBAL_GET("application/boot_splash/minimum_display_time")));

	// 6. The main scene.
	if (script_path.is_empty() && game_path.is_empty()) {
		const String main_scene = GLOBAL_GET("application/run/main_scene");
		if (main_scene.begins_with("uid://")) {
			ResourceUID *uids = ResourceUID::get_singleton();
			const ResourceUID::ID id = uids ? uids->text_to_id(main_scene) : ResourceUID::INVALID_ID;
			const bool cache_exists = FileAccess::exists(ProjectSettings::get_singleton()->get_project_data_path().path_join(ResourceUID::CACHE_FILE));
			if (!uids || (!uids->has_id(id) && !cache_exists)) {
				const String message = "Main scene's path could not be resolved from UID. Make sure the project is imported first. Aborting.";
				os->alert(message, "ALERT!");
				ERR_PRINT(message);
				return 1;
			}
			game_path = uids->get_id_path(id);
		} else {
			game_path = main_scene;
		}
	}

	// 7.
	if (main_loop_type.is_empty()) {
		main_loop_type = GLOBAL_GET("application/run/main_loop_type");
	}

	// 8. A script as the main loop.
	MainLoop *main_loop = nullptr;
	if (!script_path.is_empty()) {
		Ref<Script> script_res = ResourceLoader::load(script_path);
		ERR_FAIL_COND_V_MSG(script_res.is_null(), 1, "Can't load script: " + script_path);

		if (check_only) {
			return script_res->is_valid() ? 0 : 1;
		}

		// Reported, so that the user learns why the run stopped.
		ERR_FAIL_COND_V_MSG(!script_res->can_instantiate(), 1, "Can't instantiate script: " + script_path);

		const StringName instance_type = script_res->get_instance_base_type();
		Object *obj = ClassDB::instantiate(instance_type);
		MainLoop *script_loop = Object::cast_to<MainLoop>(obj);
		if (!script_loop) {
			if (obj) {
				memdelete(obj);
			}
			const String message = vformat("Can't load the script \"%s\" as it doesn't inherit from SceneTree or MainLoop.", script_path);
			os->alert(message, "ALERT!");
			ERR_FAIL_V_MSG(1, message);
		}
		script_loop->set_script(Variant(script_res.ptr()));
		main_loop = script_loop;
	} else {
		// 9. A class (or a global script class) as the main loop.
		if (ClassDB::class_exists(main_loop_type) || !ScriptServer::is_global_class(main_loop_type)) {
			if (main_loop_type.is_empty()) {
				main_loop_type = "SceneTree";
			}
			if (!ClassDB::class_exists(main_loop_type)) {
				os->alert("Error: MainLoop type doesn't exist: " + main_loop_type, "ALERT!");
				return 1;
			}
			Object *ml = ClassDB::instantiate(main_loop_type);
			ERR_FAIL_NULL_V_MSG(ml, 1, "Can't instance MainLoop type.");
			main_loop = Object::cast_to<MainLoop>(ml);
			if (!main_loop) {
				memdelete(ml);
				ERR_FAIL_V_MSG(1, "Invalid MainLoop type.");
			}
		} else {
			const String script_class_path = ScriptServer::get_global_class_path(main_loop_type);
			Ref<Script> script_res = ResourceLoader::load(script_class_path);
			if (script_res.is_null()) {
				os->alert("Error: Could not load MainLoop script type: " + main_loop_type, "ALERT!");
				ERR_FAIL_V_MSG(1, vformat("Could not load global class %s.", main_loop_type));
			}
			const StringName script_base = script_res->get_instance_base_type();
			Object *obj = ClassDB::instantiate(script_base);
			MainLoop *script_loop = Object::cast_to<MainLoop>(obj);
			if (!script_loop) {
				if (obj) {
					memdelete(obj);
				}
				os->alert("Error: Invalid MainLoop script base type: " + String(script_base), "ALERT!");
				ERR_FAIL_V_MSG(1, vformat("The global class %s does not inherit from SceneTree or MainLoop.", main_loop_type));
			}
			script_loop->set_script(Variant(script_res.ptr()));
			main_loop = script_loop;
		}
	}

	// 10.
	os->set_main_loop(main_loop);

	DisplayServer *ds = DisplayServer::get_singleton();
	bool icon_set = false;

	// 11. A scene tree: sub-windows, autoloads, the root window's settings and
	// the main scene.
	SceneTree *sml = Object::cast_to<SceneTree>(main_loop);
	if (sml) {
		Window *root = sml->get_root();
		if (single_window_mode || bool(GLOBAL_GET("display/window/subwindows/embed_subwindows")) || !ds || !ds->has_feature(DisplayServer::FEATURE_SUBWINDOWS)) {
			root->set_embedding_subwindows(true);
		}

		ResourceLoader::add_custom_loaders();
		ResourceSaver::add_custom_savers();

		if (!game_path.is_empty() || !script_path.is_empty()) {
			os->benchmark_begin_measure("Startup", "Load Autoloads");
			_load_autoloads(sml);
			os->benchmark_end_measure("Startup", "Load Autoloads");
		}

		_apply_quit_settings(sml);
		_apply_stretch_settings(root);
		_apply_quit_settings(sml);

		if (ds) {
			const String app_name = GLOBAL_GET("application/config/name");
			const TranslationServer *ts = TranslationServer::get_singleton();
			ds->window_set_title(ts ? String(ts->translate(app_name)) : app_name, DisplayServer::MAIN_WINDOW_ID);
		}

		_apply_root_viewport_settings(root);

		String local_game_path;
		if (!game_path.is_empty()) {
			if (!_localize_game_path(game_path, local_game_path)) {
				return 1;
			}
		}

		os->benchmark_begin_measure("Startup", "Load Game");
		// The TLS layer loads its default certificates here once it exists.
		if (!game_path.is_empty()) {
			Node *scene = nullptr;
			Ref<PackedScene> scenedata = ResourceLoader::load(local_game_path);
			if (scenedata.is_valid()) {
				scene = scenedata->instantiate();
			}
			ERR_FAIL_NULL_V_MSG(scene, 1, "Failed loading scene: " + local_game_path + ".");
			sml->add_current_scene(scene);
		}

		// The icon: the bundle's own, a native icon file, or the project's image.
		const bool bundle_names_icon_file = !os->get_bundle_icon_file().is_empty();
		if (bundle_names_icon_file) {
			icon_set = true;
		} else if (!os->get_bundle_icon_name().is_empty() && FileAccess::exists(os->get_bundle_resources_dir().path_join("Assets.car"))) {
			icon_set = true;
		}
		if (ds) {
			const String native_icon = GLOBAL_GET("application/config/macos_native_icon");
			if (ds->has_feature(DisplayServer::FEATURE_NATIVE_ICON) && !native_icon.is_empty() && !icon_set) {
				ds->set_native_icon(native_icon);
				icon_set = true;
			}
			const String icon_path = GLOBAL_GET("application/config/icon");
			if (ds->has_feature(DisplayServer::FEATURE_ICON) && !icon_path.is_empty() && !icon_set) {
				Ref<Image> icon;
				icon.instantiate();
				if (ImageLoader::load_image(icon_path, icon) == OK) {
					ds->set_icon(icon);
					icon_set = true;
				}
			}
		}
		os->benchmark_end_measure("Startup", "Load Game");
	}

	// 12. The built-in icon.
	if (ds && ds->has_feature(DisplayServer::FEATURE_ICON) && !icon_set && os->get_bundle_icon_file().is_empty()) {
		ds->set_icon(_make_app_icon());
	}

	// 13. Movie recording.
	if (movie_writer) {
		Size2i movie_size = Size2i(GLOBAL_GET("display/window/size/viewport_width"), GLOBAL_GET("display/window/size/viewport_height"));
		if (String(GLOBAL_GET("display/window/stretch/mode")) != "viewport") {
			const int width_override = GLOBAL_GET("display/window/size/window_width_override");
			const int height_override = GLOBAL_GET("display/window/size/window_height_override");
			if (width_override > 0) {
				movie_size.width = width_override;
			}
			if (height_override > 0) {
				movie_size.height = height_override;
			}
		}
		movie_writer->begin(movie_size, fixed_fps, Engine::get_singleton()->get_write_movie_path());
	}

	// 14. Native extensions' start-up callbacks.
	if (OVExtensionManager *extensions = OVExtensionManager::get_singleton()) {
		extensions->startup();
	}

	// 15. The boot splash stays for its minimum time while window events run.
	if (ds) {
		const uint64_t splash_begin_msec = os->get_ticks_msec();
		if (minimum_splash_msec == 0) {
			ds->process_events();
		} else {
			while (os->get_ticks_msec() - splash_begin_msec < minimum_splash_msec) {
				ds->process_events();
				os->delay_usec(100);
			}
		}
	}

	// 16.
	os->benchmark_end_measure("Startup", "Main::Start");
	os->benchmark_dump();
	return 0;
}
