#include "main/main.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_globals.h"
#include "core/debugger/engine_debugger.h"
#include "core/error/error_macros.h"
#include "core/input/input_map.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/file_access_zip.h"
#include "core/io/logger.h"
#include "core/io/resource_uid.h"
#include "core/io/rotated_file_logger.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/register_core_types.h"
#include "core/string/translation_server.h"
#include "drivers/register_driver_types.h"
#include "main/performance.h"
#include "modules/register_module_types.h"

#include <cstring>

namespace {

// Stores a setting's default and marks it to need a restart when changed.
void _define_restart_setting(const String &p_name, const Variant &p_default) {
	GLOBAL_DEF_RST(p_name, p_default);
}

// The message for project data that was not found, with a hint about what the
// starting folder holds.
String _project_data_missing_message(const String &p_project_path, const String &p_starting_cwd, const String &p_execpath) {
	OS *os = OS::get_singleton();
	const String path = p_project_path == "." ? os->get_cwd() : p_project_path;
	String message = "Error: Couldn't load project data at path \"" + path + "\". Is the .pck file missing?\n\n";
	const String base_name = p_execpath.get_file().get_basename();
	if (FileAccess::exists(p_starting_cwd.path_join(base_name + ".pck"))) {
		message += "\"" + base_name + ".pck\" was found in the current working directory.\n";
		message += "Move it next to the executable: this build loads a project only from the executable's own folder or from a pack named after the executable.\n";
	} else if (FileAccess::exists(p_starting_cwd.path_join("project.orvex"))) {
		message += "\"project.orvex\" was found in the current working directory.\n";
		message += "Place the executable in the project's folder: this build loads a project only from the executable's own folder or from a pack named after the executable.\n";
	} else {
		message += "If you've renamed the executable, the associated .pck file should also be renamed to match the executable's name (without the extension).\n";
	}
	return message;
}

template <typename T>
void _delete_object(T *&r_object) {
	if (r_object) {
		memdelete(r_object);
		r_object = nullptr;
	}
}

} // namespace

Error Main::setup(const char *p_execpath, int p_argc, char *p_argv[], bool p_second_phase) {
	// 1. This thread is the main thread, and may use nodes during the stage.
	Thread::claim_main_thread();
	OS::set_thread_safe_for_nodes(true);
	OS *os = OS::get_singleton();
	ERR_FAIL_NULL_V(os, ERR_UNCONFIGURED);
	os->initialize();
	CoreGlobals::print_ready = true;

	// 2. Run from the bundle's resource folder, else the executable's folder.
	const String starting_cwd = os->get_cwd();
	const String execpath = String::utf8(p_execpath ? p_execpath : "");
	String run_folder = os->get_bundle_resources_dir();
	if (run_folder.is_empty() || !run_folder.is_absolute_path()) {
		run_folder = execpath.get_base_dir();
	}
	if (!run_folder.is_empty()) {
		os->set_cwd(run_folder);
	}

	// 3.
	os->benchmark_begin_measure("Startup", "Main::Setup");

	// 4. The core singletons.
	engine = memnew(Engine);
	core_register_types();
	// The drivers' image loader and saver come early, before any module.
	register_core_driver_types();
	input_map = memnew(InputMap);
	project_settings = memnew(ProjectSettings);
	core_register_settings();
	translation_server = memnew(TranslationServer);
	performance = memnew(Performance);
	ClassDB::register_class<Performance>();
	engine->add_singleton(Engine::Singleton("Performance", performance));

	// 5.
	_define_restart_setting("application/run/flush_stdout_on_print", false);
	_define_restart_setting("application/run/flush_stdout_on_print.debug", true);

	// 6. The argument list: process arguments, then the platform's own.
	List<String> args;
	for (int i = 0; i < p_argc; i++) {
		args.push_back(String::utf8(p_argv[i]));
	}
	for (const String &platform_arg : os->get_cmdline_platform_args()) {
		args.push_back(platform_arg);
	}
	for (String &arg : args) {
		arg = arg.strip_edges().replace("%20", " ");
	}

	// 7. The pack sources.
	packed_data = PackedData::get_singleton();
	if (!packed_data) {
		packed_data = memnew(PackedData);
	}
	zip_packed_source = ZipArchive::get_singleton();
	if (!zip_packed_source) {
		zip_packed_source = memnew(ZipArchive);
	}
	packed_data->add_pack_source(zip_packed_source);

	// 8. The options.
	List<String> main_args;
	List<String> user_args;
	Error err = parse_command_line(args, main_args, user_args);
	os->_switch_b = false;
	if (err != OK) {
		_setup_failed(p_execpath);
		return err;
	}

	// 9. The project data: a pack named after the executable or the project
	// in the run folder.
	if (project_settings->setup(project_path, main_pack_path, false, false) != OK) {
		const String message = _project_data_missing_message(project_path, starting_cwd, execpath);
		_err_print_error_string("setup", "main/main.cpp", __LINE__, message);
		os->alert(message, "ALERT!");
		_setup_failed(p_execpath);
		return ERR_INVALID_PARAMETER;
	}

	// 10.
	WorkerThreadPool::get_singleton()->init(GLOBAL_GET("threading/worker_pool/max_threads"), GLOBAL_GET("threading/worker_pool/low_priority_thread_ratio"));

	// 11.
	os->set_cmdline(p_execpath, main_args, user_args);

	// 12. Frame settings.
	engine->set_physics_ticks_per_second(GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "physics/common/physics_ticks_per_second", PROPERTY_HINT_RANGE, "1,1000,1"), 60));
	engine->set_max_physics_steps_per_frame(GLOBAL_DEF_BASIC(PropertyInfo(Variant::INT, "physics/common/max_physics_steps_per_frame", PROPERTY_HINT_RANGE, "1,100,1"), 8));
	engine->set_physics_jitter_fix(GLOBAL_DEF(PropertyInfo(Variant::FLOAT, "physics/common/physics_jitter_fix", PROPERTY_HINT_RANGE, "0,2,0.001,or_greater"), 0.5));
	engine->set_max_fps(GLOBAL_DEF(PropertyInfo(Variant::INT, "application/run/max_fps", PROPERTY_HINT_RANGE, "0,1000,1"), 0));
	if (max_fps_override >= 0) {
		engine->set_max_fps(max_fps_override);
	}

	// 13.
	os->ensure_user_data_dir();

	// 14. OS run settings and output settings.
	os->set_low_processor_usage_mode(GLOBAL_DEF("application/run/low_processor_mode", false));
	os->set_low_processor_usage_mode_sleep_usec(GLOBAL_DEF(PropertyInfo(Variant::INT, "application/run/low_processor_mode_sleep_usec", PROPERTY_HINT_RANGE, "0,33200,1,or_greater"), 6900));
	const bool delta_smoothing = GLOBAL_DEF("application/run/delta_smoothing", true);
	if (!delta_smoothing_chosen) {
		os->set_delta_smoothing(delta_smoothing);
	}
	GLOBAL_DEF("debug/settings/stdout/print_fps", false);
	GLOBAL_DEF("debug/settings/stdout/print_gpu_profile", false);
	GLOBAL_DEF("debug/settings/stdout/verbose_stdout", false);
	GLOBAL_DEF("debug/settings/physics_interpolation/enable_warnings", true);
	if (!os->is_stdout_verbose()) {
		os->set_verbose_stdout(GLOBAL_GET("debug/settings/stdout/verbose_stdout"));
	}

	// 15. Core singletons, core modules and extensions, resource ids.
	// The singleton objects of the core; the core singletons that name the
	// servers' peers (Input among them) follow in the second stage.
	core_register_early_singletons();
	initialize_modules(INITIALIZATION_LEVEL_CORE);
	core_register_extensions();
	if (ResourceUID::get_singleton()) {
		ResourceUID::get_singleton()->load_from_cache(true);
	}
	project_settings->resolve_autoload_uids();

	// 16. A dedicated server runs headless; then the debugger.
	if (project_settings->has_custom_feature("dedicated_server")) {
		requested_audio_driver = dummy_audio_driver_name;
		display_driver_name = headless_display_driver_name;
	}
	GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/debugger/max_chars_per_second", PROPERTY_HINT_RANGE, "256,4096,1,or_greater"), 32768);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/debugger/max_queued_messages", PROPERTY_HINT_RANGE, "128,8192,1,or_greater"), 2048);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/debugger/max_errors_per_second", PROPERTY_HINT_RANGE, "1,200,1,or_greater"), 400);
	GLOBAL_DEF(PropertyInfo(Variant::INT, "network/limits/debugger/max_warnings_per_second", PROPERTY_HINT_RANGE, "1,200,1,or_greater"), 400);
	Vector<String> breakpoints;
	for (const String &breakpoint : breakpoint_list) {
		breakpoints.push_back(breakpoint);
	}
	EngineDebugger::initialize(debug_uri, skip_breakpoints, ignore_error_breaks, breakpoints, &Main::hand_focus_to_editor);

	// 17. File logging.
	GLOBAL_DEF("debug/file_logging/enable_file_logging", false);
	GLOBAL_DEF("debug/file_logging/enable_file_logging.pc", true);
	GLOBAL_DEF(PropertyInfo(Variant::STRING, "debug/file_logging/log_path", PROPERTY_HINT_FILE, "*.log"), "user://logs/orvex.log");
	GLOBAL_DEF(PropertyInfo(Variant::INT, "debug/file_logging/max_log_files", PROPERTY_HINT_RANGE, "0,20,1,or_greater"), 5);
	const FileAccess::AccessType log_access = log_file_path.is_empty() ? FileAccess::ACCESS_USERDATA : FileAccess::ACCESS_FILESYSTEM;
	if (FileAccess::create_func[log_access]) {
		if (!log_file_path.is_empty()) {
			os->add_logger(memnew(RotatedFileLogger(log_file_path, 1)));
		} else if (bool(GLOBAL_GET("debug/file_logging/enable_file_logging"))) {
			os->add_logger(memnew(RotatedFileLogger(GLOBAL_GET("debug/file_logging/log_path"), GLOBAL_GET("debug/file_logging/max_log_files"))));
		}
	}

	// 18. Something to run.
	if (main_args.is_empty() && String(GLOBAL_GET("application/run/main_scene")).is_empty()) {
		const char *message = "Error: Can't run project: no main scene defined in the project.\n";
		os->print("%s", message);
		os->alert(message, "ALERT!");
		_setup_failed(p_execpath);
		return ERR_INVALID_PARAMETER;
	}

	// 19.
	input_map->load_from_project_settings();

	// 20. Output switches.
	if (bool(GLOBAL_GET("application/run/disable_stderr"))) {
		CoreGlobals::print_error_enabled = false;
	}
	if (!bool(GLOBAL_GET("application/run/print_header"))) {
		engine->print_header = false;
	}
	if (quiet_output || bool(GLOBAL_GET("application/run/disable_stdout"))) {
		CoreGlobals::print_line_enabled = false;
	}

	// 21.
	Logger::set_flush_on_print(GLOBAL_GET("application/run/flush_stdout_on_print"));

	// 22. Rendering, display, window and audio.
	err = setup_rendering_display_audio();
	if (err != OK) {
		_setup_failed(p_execpath);
		return err;
	}

	// 23.
	engine->set_frame_delay_msec(frame_delay_msec);

	// 24.
	message_queue = memnew(MessageQueue);

	// 25. The main thread takes an ordinary id again, until the second stage
	// claims it (which may run on another thread for an embedding host).
	Thread::release_main_thread();
	OS::set_thread_safe_for_nodes(false);

	// 26.
	os->benchmark_end_measure("Startup", "Main::Setup");

	// 27.
	if (p_second_phase) {
		err = setup2(true);
		if (err != OK) {
			_setup_failed(p_execpath);
			return err;
		}
	}
	return OK;
}

void Main::_setup_failed(const char *p_execpath) {
	OS *os = OS::get_singleton();
	text_driver_name = String();
	display_driver_name = String();
	requested_audio_driver = String();
	tablet_driver_name = String();
	if (engine) {
		engine->set_write_movie_path(String());
	}
	project_path = String();

	if (help_requested) {
		print_usage(p_execpath);
	}

	EngineDebugger::shutdown();

	_delete_object(performance);
	_delete_object(input_map);
	_delete_object(translation_server);
	_delete_object(project_settings);
	_delete_object(packed_data);
	// The pack data owned its sources.
	zip_packed_source = nullptr;

	core_unregister_extensions();
	unregister_core_driver_types();
	_delete_object(engine);
	core_unregister_types();

	os->_cmdline.clear();
	os->_user_args.clear();

	_delete_object(message_queue);

	os->benchmark_end_measure("Startup", "Main::Setup");
	os->finalize_core();
	locale_override = String();
}

Error Main::test_entrypoint(int p_argc, char *p_argv[], bool &r_tests_need_run) {
	for (int i = 0; i < p_argc; i++) {
		if (strcmp(p_argv[i], "--") == 0 || strcmp(p_argv[i], "++") == 0) {
			break;
		}
		if (strcmp(p_argv[i], "--test") == 0) {
			r_tests_need_run = true;
			ERR_PRINT("`--test` was specified on the command line, but this Orvex binary was compiled without support for unit tests. Aborting.\n");
			ERR_PRINT("The unit tests are separate executables, built with the CMake option ORVEX_BUILD_TESTS.");
			return FAILED;
		}
	}
	r_tests_need_run = false;
	return OK;
}

void Main::reset_startup_state() {
	requested_audio_driver = String();
	project_path = ".";
	main_pack_path = String();
	debug_uri = String();
	breakpoint_list.clear();
	skip_breakpoints = false;
	ignore_error_breaks = false;
	quiet_output = false;
	render_thread_choice = -1;
	delta_smoothing_chosen = false;

	display_driver_name = String();
	tablet_driver_name = String();
	text_driver_name = String();
	rendering_driver_name = String();
	rendering_method_name = String();
	gpu_profile_requested = false;
	locale_override = String();
	log_file_path = String();
	help_requested = false;
	start_fullscreen = false;
	start_maximized = false;
	start_windowed = false;
	start_always_on_top = false;
	single_window_mode = false;
	accessibility_mode_given = false;
	accessibility_mode_choice = 0;
	window_size_forced = false;
	window_size = Vector2i(1152, 648);
	screen_choice_given = false;
	start_screen = -2;
	position_given = false;
	start_position = Vector2();
	window_mode = 0;
	debug_profiler_requested = false;
	render_loop_disabled = false;
	vsync_disabled_by_option = false;
	print_fps_requested = false;
	audio_output_latency_override = 0;
	frame_delay_msec = 0;
	max_fps_override = -1;
	fixed_fps = -1;
	quit_after_frames = 0;
	editor_process_id = 0;
	parent_window_id = 0;
	window_flags = 0;
	window_vsync_mode = 1;
	window_orientation = 0;
	audio_driver_index = -1;
	text_driver_index = -1;
}
