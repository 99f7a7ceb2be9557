#include "main/main.h"

#include "core/error/error_macros.h"
#include "core/os/os.h"

#include <cstring>

Error Main::setup(const char *p_execpath, int p_argc, char *p_argv[], bool p_second_phase) {
	ERR_PRINT("The engine's start-up stages are not part of this build yet.");
	return ERR_UNAVAILABLE;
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
