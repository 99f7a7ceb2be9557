#include "main/main.h"

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/version.h"
#include "servers/audio/audio_server.h"
#include "servers/display/display_server.h"
#include "servers/xr/xr_server.h"

// The command-line option loop of the first start-up stage.

namespace {

Vector<String> _audio_driver_names() {
	Vector<String> names;
	for (int i = 0; i < AudioDriverManager::get_driver_count(); i++) {
		names.push_back(AudioDriverManager::get_driver(i)->get_name());
	}
	return names;
}

Vector<String> _display_driver_names() {
	Vector<String> names;
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		names.push_back(DisplayServer::get_create_function_name(i));
	}
	return names;
}

// A refused option: two error reports, as raised by the first stage itself.
void _refuse(const char *p_text, const char *p_build_option) {
	_err_print_error("setup", "main/main.cpp", __LINE__, p_text);
	_err_print_error("setup", "main/main.cpp", __LINE__, p_build_option);
}

const char *const _DEBUG_BUILD_HINT = "Remote file systems and the remote debugger are available only in builds with the debugging tools, which this build leaves out.";
const char *const _PATH_OVERRIDE_HINT = "A project runs from the executable's own folder or from a pack named after the executable; builds with path overrides accept other places.";

} // namespace

Error Main::parse_command_line(const List<String> &p_args, List<String> &r_main_args, List<String> &r_user_args) {
	OS *os = OS::get_singleton();
	Engine *eng = Engine::get_singleton();
	ERR_FAIL_NULL_V(os, ERR_UNCONFIGURED);
	ERR_FAIL_NULL_V(eng, ERR_UNCONFIGURED);

	bool separator_seen = false;
	const List<String>::Element *I = p_args.front();
	while (I) {
		const String &arg = I->get();
		const List<String>::Element *N = I->next();
		// Every option that takes a value reads it from N and skips it.
#define OPTION_VALUE_OR_FAIL(m_missing)                 \
	if (N == nullptr) {                                 \
		os->print("%s", m_missing);                     \
		return ERR_INVALID_PARAMETER;                   \
	}                                                   \
	const String value = N->get();                      \
	N = N->next()

		if (arg.begins_with("-psn_")) {
			// Added by the system when launched from the desktop: dropped.
		} else if (separator_seen) {
			r_user_args.push_back(arg);
		} else if (arg == "-h" || arg == "--help" || arg == "/?") {
			help_requested = true;
			return ERR_HELP;
		} else if (arg == "--version") {
			print_line(get_full_version_text());
			return ERR_HELP;
		} else if (arg == "-v" || arg == "--verbose") {
			os->set_verbose_stdout(true);
		} else if (arg == "-q" || arg == "--quiet") {
			quiet_output = true;
		} else if (arg == "--no-header") {
			eng->print_header = false;
		} else if (arg == "--audio-driver") {
			OPTION_VALUE_OR_FAIL("Missing audio driver argument, aborting.\n");
			const Vector<String> names = _audio_driver_names();
			if (!names.has(value)) {
				os->print("Unknown audio driver '%s', aborting.\nValid options are %s.\n", value.utf8().get_data(), quoted_name_list(names).utf8().get_data());
				return ERR_INVALID_PARAMETER;
			}
			requested_audio_driver = value;
		} else if (arg == "--audio-output-latency") {
			OPTION_VALUE_OR_FAIL("Missing audio output latency argument, aborting.\n");
			audio_output_latency_override = (int32_t)value.to_int();
		} else if (arg == "--text-driver") {
			OPTION_VALUE_OR_FAIL("Missing text driver argument, aborting.\n");
			text_driver_name = value;
		} else if (arg == "--display-driver") {
			OPTION_VALUE_OR_FAIL("Missing display driver argument, aborting.\n");
			const Vector<String> names = _display_driver_names();
			if (!names.has(value)) {
				os->print("Unknown display driver '%s', aborting.\nValid options are %s.\n", value.utf8().get_data(), quoted_name_list(names).utf8().get_data());
				return ERR_INVALID_PARAMETER;
			}
			display_driver_name = value;
		} else if (arg == "--rendering-method") {
			OPTION_VALUE_OR_FAIL("Missing renderer name argument, aborting.\n");
			rendering_method_name = value;
		} else if (arg == "--rendering-driver") {
			OPTION_VALUE_OR_FAIL("Missing rendering driver argument, aborting.\n");
			rendering_driver_name = value;
		} else if (arg == "-f" || arg == "--fullscreen") {
			start_fullscreen = true;
			window_mode = DisplayServer::WINDOW_MODE_FULLSCREEN;
		} else if (arg == "-m" || arg == "--maximized") {
			start_maximized = true;
			window_mode = DisplayServer::WINDOW_MODE_MAXIMIZED;
		} else if (arg == "-w" || arg == "--windowed") {
			start_windowed = true;
		} else if (arg == "--gpu-index") {
			OPTION_VALUE_OR_FAIL("Missing GPU index argument, aborting.\n");
			eng->gpu_index = (int32_t)value.to_int();
		} else if (arg == "--gpu-validation") {
			eng->use_validation_layers = true;
		} else if (arg == "--generate-spirv-debug-info") {
			eng->generate_spirv_debug_info = true;
		} else if (arg == "--tablet-driver") {
			OPTION_VALUE_OR_FAIL("Missing tablet driver argument, aborting.\n");
			tablet_driver_name = value;
		} else if (arg == "--delta-smoothing") {
			OPTION_VALUE_OR_FAIL("Missing delta-smoothing argument, aborting.\n");
			if (value == "enable") {
				os->set_delta_smoothing(true);
			} else if (value == "disable") {
				os->set_delta_smoothing(false);
			} else {
				os->print("Delta-smoothing argument not recognized, aborting.\n");
				return ERR_INVALID_PARAMETER;
			}
			delta_smoothing_chosen = true;
		} else if (arg == "--single-window") {
			single_window_mode = true;
		} else if (arg == "--accessibility") {
			OPTION_VALUE_OR_FAIL("Missing accessibility mode argument, aborting.\n");
			if (value == "auto") {
				accessibility_mode_choice = 0;
			} else if (value == "always") {
				accessibility_mode_choice = 1;
			} else if (value == "disabled") {
				accessibility_mode_choice = 2;
			} else {
				os->print("Accessibility mode argument not recognized, aborting.\n");
				return ERR_INVALID_PARAMETER;
			}
			accessibility_mode_given = true;
		} else if (arg == "-t" || arg == "--always-on-top") {
			start_always_on_top = true;
		} else if (arg == "--resolution") {
			OPTION_VALUE_OR_FAIL("Missing resolution argument, aborting.\n");
			if (!value.contains("x")) {
				os->print("Invalid resolution '%s', it should be e.g. '1280x720'.\n", value.utf8().get_data());
				return ERR_INVALID_PARAMETER;
			}
			const int64_t w = value.get_slice("x", 0).to_int();
			const int64_t h = value.get_slice("x", 1).to_int();
			if (w <= 0 || h <= 0) {
				os->print("Invalid resolution '%s', width and height must be above 0.\n", value.utf8().get_data());
				return ERR_INVALID_PARAMETER;
			}
			window_size = Vector2i((int32_t)w, (int32_t)h);
			window_size_forced = true;
		} else if (arg == "--screen") {
			OPTION_VALUE_OR_FAIL("Missing screen argument, aborting.\n");
			start_screen = (int32_t)value.to_int();
			screen_choice_given = true;
		} else if (arg == "--position") {
			OPTION_VALUE_OR_FAIL("Missing position argument, aborting.\n");
			if (!value.contains(",")) {
				os->print("Invalid position '%s', it should be e.g. '80,128'.\n", value.utf8().get_data());
				return ERR_INVALID_PARAMETER;
			}
			start_position = Vector2((float)value.get_slice(",", 0).to_int(), (float)value.get_slice(",", 1).to_int());
			position_given = true;
		} else if (arg == "--headless") {
			requested_audio_driver = dummy_audio_driver_name;
			display_driver_name = headless_display_driver_name;
		} else if (arg == "--embedded") {
			display_driver_name = embedded_display_driver_name;
		} else if (arg == "--log-file") {
			OPTION_VALUE_OR_FAIL("Missing log file path argument, aborting.\n");
			log_file_path = value;
		} else if (arg == "--profiling") {
			debug_profiler_requested = true;
		} else if (arg == "-l" || arg == "--language") {
			OPTION_VALUE_OR_FAIL("Missing language argument, aborting.\n");
			locale_override = value;
		} else if (arg == "--remote-fs") {
			_refuse("`--remote-fs` was specified on the command line, but this Orvex binary was compiled without debug. Aborting.\n", _DEBUG_BUILD_HINT);
			return ERR_INVALID_PARAMETER;
		} else if (arg == "--remote-fs-password") {
			_refuse("`--remote-fs-password` was specified on the command line, but this Orvex binary was compiled without debug. Aborting.\n", _DEBUG_BUILD_HINT);
			return ERR_INVALID_PARAMETER;
		} else if (arg == "--render-thread") {
			OPTION_VALUE_OR_FAIL("Missing render thread mode argument, aborting.\n");
			if (value == "safe") {
				render_thread_choice = 0;
			} else if (value == "unsafe") {
				os->print("The --render-thread unsafe option is unsupported in Orvex %d and will be removed.\n", ORVEX_VERSION_MAJOR);
				render_thread_choice = 0;
			} else if (value == "separate") {
				render_thread_choice = 1;
			} else {
				os->print("Unknown render thread mode, aborting.\n");
				os->print("Valid options are 'unsafe', 'safe' and 'separate'.\n");
				return ERR_INVALID_PARAMETER;
			}
		} else if (arg == "--path") {
			_refuse("`--path` was specified on the command line, but this Orvex binary was compiled without support for path overrides. Aborting.\n", _PATH_OVERRIDE_HINT);
			return ERR_INVALID_PARAMETER;
		} else if (arg == "--quit") {
			quit_after_frames = 1;
		} else if (arg == "--quit-after") {
			OPTION_VALUE_OR_FAIL("Missing number of iterations, aborting.\n");
			const int64_t frames = value.to_int();
			// The count is compared unsigned by the iteration, so a negative
			// one would quit after about 2^64 frames: refused.
			if (frames < 0) {
				os->print("Invalid number of iterations '%s', it must be 0 or above, aborting.\n", value.utf8().get_data());
				return ERR_INVALID_PARAMETER;
			}
			quit_after_frames = frames;
		} else if (arg.ends_with("project.orvex")) {
			_refuse("`project.orvex` path was specified on the command line, but this Orvex binary was compiled without support for path overrides. Aborting.\n", _PATH_OVERRIDE_HINT);
			return ERR_INVALID_PARAMETER;
		} else if (arg == "-b" || arg == "--breakpoints") {
			OPTION_VALUE_OR_FAIL("Missing list of breakpoints, aborting.\n");
			breakpoint_list.clear();
			for (const String &breakpoint : value.split(",")) {
				breakpoint_list.push_back(breakpoint);
			}
		} else if (arg == "--max-fps") {
			OPTION_VALUE_OR_FAIL("Missing maximum FPS argument, aborting.\n");
			max_fps_override = (int32_t)value.to_int();
		} else if (arg == "--frame-delay") {
			OPTION_VALUE_OR_FAIL("Missing frame delay argument, aborting.\n");
			frame_delay_msec = (int32_t)value.to_int();
		} else if (arg == "--time-scale") {
			OPTION_VALUE_OR_FAIL("Missing time scale argument, aborting.\n");
			eng->set_time_scale(value.to_float());
		} else if (arg == "--main-pack") {
			_refuse("`--main-pack` was specified on the command line, but this Orvex binary was compiled without support for path overrides. Aborting.\n", _PATH_OVERRIDE_HINT);
			return ERR_INVALID_PARAMETER;
		} else if (arg == "-d" || arg == "--debug") {
			debug_uri = "local://";
			os->_debug_stdout = true;
		} else if (arg == "--remote-debug") {
			_refuse("`--remote-debug` was specified on the command line, but this Orvex binary was compiled without debug. Aborting.\n", _DEBUG_BUILD_HINT);
			return ERR_INVALID_PARAMETER;
		} else if (arg == "--editor-pid") {
			OPTION_VALUE_OR_FAIL("Missing editor PID argument, aborting.\n");
			editor_process_id = value.to_int();
		} else if (arg == "--disable-render-loop") {
			render_loop_disabled = true;
		} else if (arg == "--fixed-fps") {
			OPTION_VALUE_OR_FAIL("Missing fixed-fps argument, aborting.\n");
			const int64_t fps = value.to_int();
			// The frame timer divides by the rate: a rate below 1 is refused.
			if (fps < 1 || fps > INT32_MAX) {
				os->print("Invalid fixed-fps argument '%s', it must be between 1 and 2147483647, aborting.\n", value.utf8().get_data());
				return ERR_INVALID_PARAMETER;
			}
			fixed_fps = (int32_t)fps;
		} else if (arg == "--write-movie") {
			OPTION_VALUE_OR_FAIL("Missing write-movie argument, aborting.\n");
			eng->set_write_movie_path(value);
			if (fixed_fps == -1) {
				fixed_fps = 60;
			}
			os->_writing_movie = true;
		} else if (arg == "--disable-vsync") {
			vsync_disabled_by_option = true;
		} else if (arg == "--print-fps") {
			print_fps_requested = true;
		} else if (arg == "--gpu-profile") {
			gpu_profile_requested = true;
		} else if (arg == "--disable-crash-handler") {
			os->disable_crash_handler();
		} else if (arg == "--skip-breakpoints") {
			skip_breakpoints = true;
		} else if (arg == "--ignore-error-breaks") {
			ignore_error_breaks = true;
		} else if (arg == "--xr-mode") {
			OPTION_VALUE_OR_FAIL("Missing --xr-mode argument, aborting.\n");
			const String mode = value.to_lower();
			if (mode == "default") {
				XRServer::set_xr_mode(XRServer::XRMODE_DEFAULT);
			} else if (mode == "off") {
				XRServer::set_xr_mode(XRServer::XRMODE_OFF);
			} else if (mode == "on") {
				XRServer::set_xr_mode(XRServer::XRMODE_ON);
			} else {
				os->print("Unknown --xr-mode argument \"%s\", aborting.\n", mode.ascii().get_data());
				return ERR_INVALID_PARAMETER;
			}
		} else if (arg == "--benchmark") {
			os->set_use_benchmark(true);
		} else if (arg == "--benchmark-file") {
			OPTION_VALUE_OR_FAIL("Missing <path> argument for --benchmark-file <path>.\n");
			os->set_use_benchmark(true);
			os->set_benchmark_file(value);
		} else if (arg == "--wid") {
			OPTION_VALUE_OR_FAIL("Missing <window_id> argument for --wid <window_id>.\n");
			parent_window_id = value.to_int();
			if (parent_window_id == 0) {
				os->print("<window_id> argument for --wid <window_id> must be different then 0.\n");
				return ERR_INVALID_PARAMETER;
			}
			os->_embedded_in_host_window = true;
			eng->set_embedded_in_editor(true);
		} else if (arg == "--" || arg == "++") {
			separator_seen = true;
		} else {
			r_main_args.push_back(arg);
		}
#undef OPTION_VALUE_OR_FAIL
		I = N;
	}
	return OK;
}

String Main::quoted_name_list(const Vector<String> &p_names) {
	String list;
	for (int i = 0; i < p_names.size(); i++) {
		if (i > 0) {
			list += (i == p_names.size() - 1) ? " and " : ", ";
		}
		list += "'" + p_names[i] + "'";
	}
	return list;
}
