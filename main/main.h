#pragma once

// The engine's start-up stages, frame step and shutdown, as the platform entry
// point and run loops call them, and the start-up state they share.
//
// The start-up state is kept as static members of `Main`: the option loop and
// the first stage fill it, the second stage extends it with the servers it
// creates, and the main-loop start, the iteration and the shutdown read it.
// The members' definitions are spread over area files in main/ (main.cpp,
// main_options.cpp, main_help.cpp, main_config.cpp, main_setup2.cpp,
// main_iteration.cpp, main_start.cpp, main_cleanup.cpp). The state is public so
// that the platform layer and the tests can read what a stage decided.

#include "core/error/error_list.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"

#include <cstdint>

class AudioServer;
class CameraServer;
class DisplayServer;
class Engine;
class FrameTimer;
class Input;
class InputMap;
class MessageQueue;
class MovieWriter;
class PackedData;
class Performance;
class PhysicsServer2D;
class PhysicsServer2DManager;
class PhysicsServer3D;
class PhysicsServer3DManager;
class ProjectSettings;
class RenderingServer;
class TextServerManager;
class ThemeDB;
class TranslationServer;
class XRServer;
class ZipArchive;

class Main {
public:
	// --- Stages -------------------------------------------------------------

	// The first start-up stage; with p_second_phase it also runs the second.
	// Answers OK, ERR_HELP after printing the help or the version, or the error
	// of the failed step (ERR_INVALID_PARAMETER for every option error).
	static Error setup(const char *p_execpath, int p_argc, char *p_argv[], bool p_second_phase = true);
	// The second start-up stage: brings the servers up in their named stages.
	static Error setup2(bool p_show_boot_logo = true);
	// Chooses and sets the main loop; answers 0 on success, 1 on failure.
	static int start();
	// One frame; answers true when the main loop asks to quit.
	static bool iteration();
	// True while an iteration runs (a redraw during a live resize may then not
	// start another one).
	static bool is_in_iteration();
	// The next frame draws even in low-processor mode.
	static void request_redraw();
	// Shuts the engine down; without p_force only after a completed second stage.
	static void cleanup(bool p_force = false);
	// Scans the arguments up to "--" or "++" for "--test", which this build
	// refuses: sets r_tests_need_run and answers FAILED; else OK.
	static Error test_entrypoint(int p_argc, char *p_argv[], bool &r_tests_need_run);

	// The rendering driver chosen at start-up (a copy of rendering_driver_name).
	static String get_active_rendering_driver();

	// --- Version banner and help --------------------------------------------

	// The version text, with "." and the first 9 characters of the source
	// revision when the build has one.
	static String get_full_version_text();
	// Hands the start-up banner to the Engine's header printer (rich or plain).
	static void print_version_banner(bool p_rich = false);
	// The option text padded to 32 characters, with brackets and placeholders
	// coloured.
	static String format_option_column(const char *p_option);
	// "'A', 'B' and 'C'": the list of the "Valid options are " messages.
	static String quoted_name_list(const Vector<String> &p_names);
	// Prints one help row; an empty option is a continuation line.
	static void print_option_row(const char *p_option, const char *p_description, int p_availability = 2);
	// Prints the whole help screen for the program path p_binary.
	static void print_usage(const char *p_binary);

	// --- Steps of the stages that other areas call ---------------------------

	// The option loop over p_args (already assembled and cleaned): writes the
	// start-up state and the first stage's choices, fills r_main_args and
	// r_user_args. Answers OK, ERR_HELP for "--help" and "--version", or
	// ERR_INVALID_PARAMETER after printing the option's message.
	static Error parse_command_line(const List<String> &p_args, List<String> &r_main_args, List<String> &r_user_args);
	// The first stage's rendering, display, window and audio configuration
	// (run after the output switches; a bad rendering choice fails the stage).
	static Error setup_rendering_display_audio();
	// Shows the boot splash (second stage, once the rendering server exists).
	static void setup_boot_logo();
	// The debugger's focus callback: lets the editor process take the focus.
	static void hand_focus_to_editor();
	// Puts every member of the start-up state back to its value before
	// setup (for a restart in the same process and for tests).
	static void reset_startup_state();
	// The first stage's common failure exit: clears the choices, prints the
	// help when it was asked for and tears down what the stage built.
	static void _setup_failed(const char *p_execpath);

	// --- Start-up state: constant driver names --------------------------------

	static constexpr const char *headless_display_driver_name = "headless";
	static constexpr const char *embedded_display_driver_name = "embedded";
	static constexpr const char *dummy_audio_driver_name = "Dummy";

	// --- Choices of the first stage (set by the option loop) ----------------

	static inline String requested_audio_driver;
	static inline String project_path = ".";
	static inline String main_pack_path;
	static inline String debug_uri;
	static inline List<String> breakpoint_list;
	static inline bool skip_breakpoints = false;
	static inline bool ignore_error_breaks = false;
	static inline bool quiet_output = false;
	// -1 not given, 0 rendering on the main thread, 1 separate render thread.
	static inline int render_thread_choice = -1;
	static inline bool delta_smoothing_chosen = false;

	// --- Start-up state written by the options and the settings -------------

	static inline String display_driver_name;
	static inline String tablet_driver_name;
	static inline String text_driver_name;
	static inline String rendering_driver_name;
	static inline String rendering_method_name;
	static inline bool gpu_profile_requested = false;
	static inline String locale_override;
	static inline String log_file_path;
	static inline bool help_requested = false;
	static inline bool start_fullscreen = false;
	static inline bool start_maximized = false;
	static inline bool start_windowed = false;
	static inline bool start_always_on_top = false;
	static inline bool single_window_mode = false;
	static inline bool accessibility_mode_given = false;
	// 0 "auto", 1 "always", 2 "disabled".
	static inline int32_t accessibility_mode_choice = 0;
	static inline bool window_size_forced = false;
	static inline Vector2i window_size = Vector2i(1152, 648);
	static inline bool screen_choice_given = false;
	// -2 is DisplayServer::SCREEN_PRIMARY.
	static inline int32_t start_screen = -2;
	static inline bool position_given = false;
	static inline Vector2 start_position;
	// A DisplayServer::WindowMode.
	static inline int32_t window_mode = 0;
	static inline bool debug_profiler_requested = false;
	static inline bool render_loop_disabled = false;
	static inline bool vsync_disabled_by_option = false;
	static inline bool print_fps_requested = false;
	static inline int32_t audio_output_latency_override = 0;
	static inline int32_t frame_delay_msec = 0;
	static inline int32_t max_fps_override = -1;
	// -1 = no fixed frame rate.
	static inline int32_t fixed_fps = -1;
	// 0 = never quit on a frame count.
	static inline int64_t quit_after_frames = 0;
	static inline int64_t editor_process_id = 0;
	static inline int64_t parent_window_id = 0;
	// Bit n stands for DisplayServer::WindowFlags value n.
	static inline uint32_t window_flags = 0;
	// A DisplayServer::VSyncMode.
	static inline int32_t window_vsync_mode = 1;
	static inline int32_t window_orientation = 0;
	static inline int32_t audio_driver_index = -1;

	// --- Objects of the first stage -----------------------------------------

	static inline MessageQueue *message_queue = nullptr;
	static inline Engine *engine = nullptr;
	static inline InputMap *input_map = nullptr;
	static inline ProjectSettings *project_settings = nullptr;
	static inline TranslationServer *translation_server = nullptr;
	static inline Performance *performance = nullptr;
	static inline PackedData *packed_data = nullptr;
	static inline ZipArchive *zip_packed_source = nullptr;

	// --- Objects of the second stage ----------------------------------------

	static inline TextServerManager *text_server_manager = nullptr;
	static inline PhysicsServer3DManager *physics_server_3d_manager = nullptr;
	static inline PhysicsServer2DManager *physics_server_2d_manager = nullptr;
	static inline Input *input = nullptr;
	static inline DisplayServer *display_server = nullptr;
	static inline RenderingServer *rendering_server = nullptr;
	static inline AudioServer *audio_server = nullptr;
	static inline XRServer *xr_server = nullptr;
	static inline ThemeDB *theme_db = nullptr;
	static inline MovieWriter *movie_writer = nullptr;
	static inline CameraServer *camera_server = nullptr;
	static inline PhysicsServer3D *physics_server_3d = nullptr;
	static inline PhysicsServer2D *physics_server_2d = nullptr;
	// Index of the primary text server; -1 = not chosen.
	static inline int text_driver_index = -1;
	// True once the second stage finished.
	static inline bool _start_success = false;

	// --- Frame state (iteration) --------------------------------------------

	// Defined beside the iteration (main_iteration.cpp).
	static FrameTimer frame_timer;
	static inline int32_t iteration_depth = 0;
	static inline uint64_t last_frame_ticks_usec = 0;
	static inline uint32_t fps_window_usec = 0;
	static inline uint32_t fps_window_frames = 0;
	static inline int32_t fps_reports_to_skip = 3;
	static inline bool redraw_forced = false;
	static inline uint64_t max_physics_usec = 0;
	static inline uint64_t max_process_usec = 0;
	static inline uint64_t max_navigation_usec = 0;
};
