#include "main/main.h"

#include "core/config/engine.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "core/version.h"
#include "servers/audio/audio_server.h"
#include "servers/display/display_server.h"

// The version text, the start-up banner and the help screen.

namespace {

const char *const _ENGINE_NAME = "Orvex Engine";
const char *const _ENGINE_WEBSITE = "https://orvex.org";

// The coloured badge that shows where an option is available.
const char *_availability_badge(int p_availability) {
	switch (p_availability) {
		case 0:
			return "\033[1;91mE";
		case 1:
			return "\033[1;94mD";
		case 2:
			return "\033[1;92mR";
		case 3:
			return "\033[1;93mX";
		case 4:
			return " ";
		default:
			return "";
	}
}

void _print_heading(const char *p_heading) {
	OS::get_singleton()->print("\n\033[1;93m%s:\033[0m\n", p_heading);
}

struct HelpRow {
	const char *option;
	const char *description;
};

const HelpRow _GENERAL_ROWS[] = {
	{ "-h, --help", "Display this help message.\n" },
	{ "--version", "Display the version string.\n" },
	{ "-v, --verbose", "Use verbose stdout mode.\n" },
	{ "--quiet", "Quiet mode, silences stdout messages. Errors are still displayed.\n" },
	{ "--no-header", "Do not print engine version and rendering driver/method header on startup.\n" },
};

// Run options up to the audio-driver row, whose driver list follows it.
const HelpRow _RUN_ROWS_BEFORE_DRIVERS[] = {
	{ "--, ++", "Separator for user-provided arguments. Following arguments are not used by the engine, but can be read from `OS.get_cmdline_user_args()`.\n" },
	{ "--quit", "Quit after the first iteration.\n" },
	{ "--quit-after <int>", "Quit after the given number of iterations. Set to 0 to disable.\n" },
	{ "-l, --language <locale>", "Use a specific locale (<locale> being a two-letter code).\n" },
	{ "--render-thread <mode>", "Render thread mode (\"unsafe\" [deprecated], \"safe\", \"separate\").\n" },
};

const HelpRow _RUN_ROWS_AFTER_DRIVERS[] = {
	{ "--audio-output-latency <ms>", "Override audio output latency in milliseconds (default is 15 ms).\n" },
	{ "", "Lower values make sound playback more reactive but increase CPU usage, and may result in audio cracking if the CPU can't keep up.\n" },
	{ "--rendering-method <renderer>", "Renderer name. Requires driver support.\n" },
	{ "--rendering-driver <driver>", "Rendering driver (depends on display driver).\n" },
	{ "--gpu-index <device_index>", "Use a specific GPU (run with --verbose to get a list of available devices).\n" },
	{ "--text-driver <driver>", "Text driver (used for font rendering, bidirectional support and shaping).\n" },
	{ "--tablet-driver <driver>", "Pen tablet input driver.\n" },
	{ "--headless", "Enable headless mode (--display-driver headless --audio-driver Dummy). Useful for servers and with --script.\n" },
	{ "--log-file <file>", "Write output/error log to the specified path instead of the default location defined by the project.\n" },
	{ "", "<file> path should be absolute or relative to the project directory.\n" },
	{ "--write-movie <file>", "Write a video to the specified path (usually with .avi or .png extension).\n" },
	{ "", "--fixed-fps is forced when enabled, but it can be used to change movie FPS.\n" },
	{ "", "--disable-vsync can speed up movie writing but makes interaction more difficult.\n" },
	{ "", "--quit-after can be used to specify the number of frames to write.\n" },
};

const HelpRow _DISPLAY_ROWS[] = {
	{ "-f, --fullscreen", "Request fullscreen mode.\n" },
	{ "-m, --maximized", "Request a maximized window.\n" },
	{ "-w, --windowed", "Request windowed mode.\n" },
	{ "-t, --always-on-top", "Request an always-on-top window.\n" },
	{ "--resolution <W>x<H>", "Request window resolution.\n" },
	{ "--position <X>,<Y>", "Request window position.\n" },
	{ "--screen <N>", "Request window screen.\n" },
	{ "--single-window", "Use a single window (no separate subwindows).\n" },
	{ "--xr-mode <mode>", "Select XR (Extended Reality) mode [\"default\", \"off\", \"on\"].\n" },
	{ "--wid <window_id>", "Request parented to window.\n" },
	{ "--accessibility <mode>", "Select accessibility mode ['auto' (when screen reader is running, default), 'always', 'disabled'].\n" },
};

const HelpRow _DEBUG_ROWS[] = {
	{ "-d, --debug", "Debug (local stdout debugger).\n" },
	{ "-b, --breakpoints", "Breakpoint list as source::line comma-separated pairs, no spaces (use %20 instead).\n" },
	{ "--ignore-error-breaks", "If debugger is connected, prevents sending error breakpoints.\n" },
	{ "--profiling", "Enable profiling in the script debugger.\n" },
	{ "--gpu-profile", "Show a GPU profile of the tasks that took the most time during frame rendering.\n" },
	{ "--gpu-validation", "Enable graphics API validation layers for debugging.\n" },
	{ "--generate-spirv-debug-info", "Generate SPIR-V debug information (Vulkan only). This allows source-level shader debugging with RenderDoc.\n" },
	{ "--single-threaded-scene", "Force scene tree to run in single-threaded mode. Sub-thread groups are disabled and run on the main thread.\n" },
	{ "--max-fps <fps>", "Set a maximum number of frames per second rendered (can be used to limit power usage). A value of 0 results in unlimited framerate.\n" },
	{ "--frame-delay <ms>", "Simulate high CPU load (delay each frame by <ms> milliseconds). Do not use as a FPS limiter; use --max-fps instead.\n" },
	{ "--time-scale <scale>", "Force time scale (higher values are faster, 1.0 is normal speed).\n" },
	{ "--disable-vsync", "Forces disabling of vertical synchronization, even if enabled in the project settings. Does not override driver-level V-Sync enforcement.\n" },
	{ "--disable-render-loop", "Disable render loop so rendering only occurs when called explicitly from script.\n" },
	{ "--disable-crash-handler", "Disable crash handler when supported by the platform code.\n" },
	{ "--fixed-fps <fps>", "Force a fixed number of frames per second. This setting disables real-time synchronization.\n" },
	{ "--delta-smoothing <enable>", "Enable or disable frame delta smoothing [\"enable\", \"disable\"].\n" },
	{ "--print-fps", "Print the frames per second to the stdout.\n" },
};

template <size_t N>
void _print_rows(const HelpRow (&p_rows)[N]) {
	for (const HelpRow &row : p_rows) {
		Main::print_option_row(row.option, row.description, 2);
	}
}

} // namespace

String Main::get_full_version_text() {
	String text = String::num_int64(ORVEX_VERSION_MAJOR) + "." + String::num_int64(ORVEX_VERSION_MINOR) + "." + String::num_int64(ORVEX_VERSION_PATCH) + "." + ORVEX_VERSION_STATUS + "." + ORVEX_VERSION_BUILD;
	const String hash = ORVEX_VERSION_HASH;
	if (!hash.is_empty()) {
		text += "." + hash.left(9);
	}
	return text;
}

void Main::print_version_banner(bool p_rich) {
	Engine *eng = Engine::get_singleton();
	ERR_FAIL_NULL(eng);
	String time_part;
	const int64_t timestamp = ORVEX_VERSION_TIMESTAMP;
	if (timestamp != 0 && Time::get_singleton()) {
		time_part = " (" + Time::get_singleton()->get_datetime_string_from_unix_time(timestamp, true) + " UTC)";
	}
	if (p_rich) {
		eng->print_header_line_rich(String("\033[38;5;39m") + _ENGINE_NAME + "\033[0m v" + get_full_version_text() + time_part + " - \033[4m" + _ENGINE_WEBSITE);
	} else {
		eng->print_header_line(String(_ENGINE_NAME) + " v" + get_full_version_text() + time_part + " - " + _ENGINE_WEBSITE);
	}
}

String Main::format_option_column(const char *p_option) {
	String column = String::utf8(p_option);
	while (column.length() < 32) {
		column += " ";
	}
	return column.replace("[", "\033[96m[").replace("]", "]\033[0m").replace("<", "\033[95m<").replace(">", ">\033[0m");
}

void Main::print_option_row(const char *p_option, const char *p_description, int p_availability) {
	OS *os = OS::get_singleton();
	ERR_FAIL_NULL(os);
	const CharString column = format_option_column(p_option).utf8();
	if (p_option[0] == '\0') {
		os->print("  \033[92m%s   \033[0m  \033[90m%s", column.get_data(), p_description);
	} else {
		os->print("  \033[92m%s  %s\033[0m  %s", column.get_data(), _availability_badge(p_availability), p_description);
	}
}

void Main::print_usage(const char *p_binary) {
	OS *os = OS::get_singleton();
	ERR_FAIL_NULL(os);
	print_version_banner(true);
	_print_heading("Usage");
	os->print("  %s \033[96m[options] [path to \"project.orvex\" file]\033[0m\n", p_binary);
	_print_heading("Option legend (this build = release export template)");
	os->print("  \033[1;92mR\033[0m  Available in editor builds, debug export templates and release export templates.\n");

	_print_heading("General options");
	_print_rows(_GENERAL_ROWS);

	_print_heading("Run options");
	_print_rows(_RUN_ROWS_BEFORE_DRIVERS);
	print_option_row("--audio-driver <driver>", "Audio driver [", 2);
	for (int i = 0; i < AudioDriverManager::get_driver_count(); i++) {
		if (i > 0) {
			os->print(", ");
		}
		os->print("\"%s\"", AudioDriverManager::get_driver(i)->get_name());
	}
	os->print("].\n");
	print_option_row("--display-driver <driver>", "Display driver (and rendering driver) [", 2);
	for (int i = 0; i < DisplayServer::get_create_function_count(); i++) {
		if (i > 0) {
			os->print(", ");
		}
		os->print("\"%s\" (", DisplayServer::get_create_function_name(i));
		const Vector<String> rendering_drivers = DisplayServer::get_create_function_rendering_drivers(i);
		for (int j = 0; j < rendering_drivers.size(); j++) {
			if (j > 0) {
				os->print(", ");
			}
			os->print("\"%s\"", rendering_drivers[j].utf8().get_data());
		}
		os->print(")");
	}
	os->print("].\n");
	_print_rows(_RUN_ROWS_AFTER_DRIVERS);

	_print_heading("Display options");
	_print_rows(_DISPLAY_ROWS);

	_print_heading("Debug options");
	_print_rows(_DEBUG_ROWS);

	os->print("\n");
}
