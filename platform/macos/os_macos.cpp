#include "platform/macos/os_macos.h"

#include "core/input/input.h"
#include "core/io/logger.h"
#include "core/os/main_loop.h"
#include "drivers/apple/os_log_logger.h"
#include "drivers/sdl/joypad_sdl.h"
#include "drivers/unix/unix_terminal_logger.h"
#include "main/main.h"
#include "platform/host/application.h"
#include "platform/host/bundle.h"
#include "platform/host/workspace.h"
#include "platform/macos/dir_access_macos.h"
#include "platform/macos/display_server_macos.h"
#include "platform/macos/orvex_application.h"
#include "platform/macos/orvex_application_delegate.h"
#include "servers/display/display_server.h"

#include <csignal>
#include <cstring>

const char *const OS_MacOS::headless_args[14] = {
	"--headless",
	"-h",
	"--help",
	"/?",
	"--version",
	"--dump-ovextension-interface",
	"--dump-extension-api",
	"--dump-ovextension-interface-json",
	"--dump-extension-api-with-docs",
	"--validate-extension-api",
	"--convert-3to4",
	"--validate-conversion-3to4",
	"--doctool",
	"--test",
};

String OS_MacOS::pacing_utility_bundle_identifier;

// Set by the interrupt handler, read after each frame: a signal handler may
// only write a lock-free object of this type.
static volatile sig_atomic_t sigint_received = 0;

bool OS_MacOS::is_headless_arg(const char *p_arg) {
	for (const char *arg : headless_args) {
		if (strcmp(arg, p_arg) == 0) {
			return true;
		}
	}
	return false;
}

OS_MacOS::OS_MacOS(const char *p_execpath, int p_argc, char **p_argv) :
		execpath(p_execpath), argc(p_argc), argv(p_argv) {
	if (is_sandboxed()) {
		_restore_bookmarks();
	}
	// Log lines go to the system log under the bundle identifier (none for an
	// unbundled program), and to the terminal.
	const std::string identifier = host::Bundle::get_main().identifier;
	Vector<Logger *> loggers;
	loggers.push_back(memnew(OsLogLogger(identifier.empty() ? nullptr : identifier.c_str())));
	loggers.push_back(memnew(UnixTerminalLogger));
	_set_logger(memnew(CompositeLogger(loggers)));
	AudioDriverManager::add_driver(&audio_driver);
	DisplayServerMacOS::register_macos_display_driver();
}

OS_MacOS::~OS_MacOS() {
	// The driver is a member: the manager must not keep it past this object.
	AudioDriverManager::remove_driver(&audio_driver);
	if (platform_args) {
		memdelete(platform_args);
		platform_args = nullptr;
	}
	if (wait_timer) {
		wait_timer->invalidate();
		wait_timer.reset();
	}
}

void OS_MacOS::initialize() {
	crash_handler.initialize();
	initialize_core();
}

void OS_MacOS::initialize_core() {
	OS_Unix::initialize_core();
	DirAccess::make_default<DirAccessMacOS>(DirAccess::ACCESS_RESOURCES);
	DirAccess::make_default<DirAccessMacOS>(DirAccess::ACCESS_USERDATA);
	DirAccess::make_default<DirAccessMacOS>(DirAccess::ACCESS_FILESYSTEM);
}

void OS_MacOS::initialize_joypads() {
	joypad_driver = memnew(JoypadSDL);
	if (joypad_driver->initialize() != OK) {
		ERR_PRINT("Couldn't initialize SDL joypad input driver.");
		memdelete(joypad_driver);
		joypad_driver = nullptr;
	}
}

void OS_MacOS::set_main_loop(MainLoop *p_main_loop) {
	main_loop = p_main_loop;
}

MainLoop *OS_MacOS::get_main_loop() const {
	return main_loop;
}

void OS_MacOS::delete_main_loop() {
	if (main_loop) {
		if (predelete_handler(main_loop)) {
			main_loop->~MainLoop();
			Memory::free_static(main_loop, false);
		}
	}
	main_loop = nullptr;
}

void OS_MacOS::finalize() {
	if (is_sandboxed()) {
		_release_bookmarks();
	}
	midi_driver.close();
	delete_main_loop();
	if (joypad_driver) {
		memdelete(joypad_driver);
		joypad_driver = nullptr;
	}
}

void OS_MacOS::set_cmdline_platform_args(const List<String> &p_args) {
	if (platform_args) {
		memdelete(platform_args);
		platform_args = nullptr;
	}
	if (!p_args.is_empty()) {
		platform_args = memnew(List<String>(p_args));
	}
}

List<String> OS_MacOS::get_cmdline_platform_args() const {
	return platform_args ? *platform_args : List<String>();
}

void OS_MacOS::disable_crash_handler() {
	crash_handler.disable();
}

bool OS_MacOS::is_disable_crash_handler() const {
	return crash_handler.disabled;
}

void OS_MacOS::add_frame_delay(bool p_can_draw, bool p_wake_for_events) {
	if (!p_wake_for_events) {
		const std::string identifier = pacing_utility_bundle_identifier.utf8().get_data();
		if (host::Workspace::shared().running_applications_with_bundle_identifier(identifier).empty()) {
			OS::add_frame_delay(p_can_draw, false);
			return;
		}
	}
	const uint64_t delay = get_frame_delay_usec(p_can_draw);
	if (delay == 0) {
		return;
	}
	if (wait_timer) {
		wait_timer->invalidate();
		wait_timer.reset();
	}
	wait_timer = host::RunLoop::create_timer(host::RunLoop::absolute_time() + (double)delay / 1000000.0, [this](host::RunLoop::Timer &p_timer) {
		p_timer.invalidate();
		wait_timer.reset();
	});
	host::RunLoop::current()->add_timer(wait_timer, host::RunLoop::MODE_COMMON);
}

/* Windowed kind */

static void _handle_interrupt(int p_signal) {
	if (p_signal == SIGINT) {
		sigint_received = 1;
	}
}

bool OS_MacOS_NSApp::is_sigint_received() {
	return sigint_received != 0;
}

void OS_MacOS_NSApp::clear_sigint_received() {
	sigint_received = 0;
}

OS_MacOS_NSApp::OS_MacOS_NSApp(const char *p_execpath, int p_argc, char **p_argv) :
		OS_MacOS(p_execpath, p_argc, p_argv) {
	OrvexApplication *app = OrvexApplication::shared_orvex();
	app->set_activation_policy(host::Application::ACTIVATION_POLICY_REGULAR);
	// The display server fills the main menu once it exists.

	delegate = new OrvexApplicationDelegate(this);
	ERR_FAIL_NULL(delegate);
	app->set_delegate(delegate);
	app->register_item_search_handler(delegate);

	struct sigaction action;
	memset(&action, 0, sizeof(action));
	sigemptyset(&action.sa_mask);
	action.sa_flags = 0;
	action.sa_handler = _handle_interrupt;
	sigaction(SIGINT, &action, nullptr);
}

OS_MacOS_NSApp::~OS_MacOS_NSApp() {
	if (pre_wait_observer) {
		host::RunLoop::current()->remove_observer(pre_wait_observer, host::RunLoop::MODE_COMMON);
		pre_wait_observer->invalidate();
		pre_wait_observer.reset();
	}
	if (delegate) {
		host::Application *app = host::Application::shared();
		if (app && app->get_delegate() == delegate) {
			app->set_delegate(nullptr);
			app->register_item_search_handler(nullptr);
		}
		delete delegate;
		delegate = nullptr;
	}
}

void OS_MacOS_NSApp::run() {
	host::Application::shared()->run();
}

void OS_MacOS_NSApp::start_main() {
	const Error err = Main::setup(execpath, argc, argv, true);
	if (err != OK) {
		set_exit_code(err == ERR_HELP ? 0 : 1);
		terminate();
		return;
	}
	main_started = true;
	if (Main::start() != 0) {
		set_exit_code(1);
		terminate();
		return;
	}
	if (!main_loop) {
		terminate();
		return;
	}
	main_loop->initialize();
	// The display server of the run, taken now, as the frames use it.
	DisplayServer *ds = DisplayServer::get_singleton();
	pre_wait_observer = host::RunLoop::create_before_waiting_observer(true, 0, [this, ds]() { _frame(ds); });
	host::RunLoop::current()->add_observer(pre_wait_observer, host::RunLoop::MODE_COMMON);
}

void OS_MacOS_NSApp::_frame(DisplayServer *p_display_server) {
	try {
		DisplayServer *ds = p_display_server;
		// The application loop has already dispatched the system's events:
		// the macOS display server's pass does not pump them again.
		if (DisplayServerMacOS *ds_macos = Object::cast_to<DisplayServerMacOS>(ds)) {
			ds_macos->_process_events(false);
		} else if (ds) {
			ds->process_events();
		}
		if (joypad_driver) {
			joypad_driver->process_events();
		}
		if (Main::iteration() || sigint_received) {
			terminate();
		}
	} catch (const host::Exception &e) {
		ERR_PRINT(String("NSException: ") + String::utf8(e.reason()));
	}
	if (!wait_timer) {
		host::RunLoop::current()->wake_up();
	}
}

void OS_MacOS_NSApp::terminate() {
	if (pre_wait_observer) {
		host::RunLoop::current()->remove_observer(pre_wait_observer, host::RunLoop::MODE_COMMON);
		pre_wait_observer->invalidate();
		pre_wait_observer.reset();
	}
	terminating = true;
	host::Application::shared()->terminate();
}

void OS_MacOS_NSApp::cleanup() {
	if (main_loop) {
		main_loop->finalize();
	}
	if (main_started) {
		Main::cleanup(false);
	}
}

/* Headless kind */

OS_MacOS_Headless::OS_MacOS_Headless(const char *p_execpath, int p_argc, char **p_argv) :
		OS_MacOS(p_execpath, p_argc, p_argv) {
}

OS_MacOS_Headless::~OS_MacOS_Headless() {
}

void OS_MacOS_Headless::run() {
	host::RunLoop *loop = host::RunLoop::current();
	const Error err = Main::setup(execpath, argc, argv, true);
	if (err != OK) {
		set_exit_code(err == ERR_HELP ? 0 : 1);
		return;
	}
	const int start_result = Main::start();
	if (start_result != 0) {
		// A failed start ends the program with failure.
		set_exit_code(1);
	} else if (main_loop) {
		main_loop->initialize();
		while (true) {
			try {
				if (Input::get_singleton()) {
					Input::get_singleton()->flush_buffered_events();
				}
				if (Main::iteration()) {
					break;
				}
				loop->run_in_mode(host::RunLoop::MODE_DEFAULT, 0, false);
			} catch (const host::Exception &e) {
				ERR_PRINT(String("NSException: ") + String::utf8(e.reason()));
			}
		}
		main_loop->finalize();
	}
	Main::cleanup(false);
}
