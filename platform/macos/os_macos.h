#pragma once

// The macOS OS object and its two kinds: the windowed kind, which runs the
// application's event loop and hangs the engine's frames on a run-loop
// observer, and the headless kind, which runs the start-up stages and a plain
// frame loop itself. The OS services of this platform are answered here.

#include "core/templates/list.h"
#include "drivers/coreaudio/audio_driver_coreaudio.h"
#include "drivers/coremidi/midi_driver_coremidi.h"
#include "drivers/unix/os_unix.h"
#include "platform/host/run_loop.h"

#include <csignal>

class DisplayServer;
class JoypadSDL;
class OrvexApplicationDelegate;

class OS_MacOS : public OS_Unix {
public:
	// Arguments that make the run headless; `create_instance` uses them too.
	static const char *const headless_args[14];

	// The bundle identifier of the window-management utility whose presence
	// switches frame pacing to a run-loop timer; empty: the check finds nothing.
	static String pacing_utility_bundle_identifier;

private:
	// This build has no crash handler: it only records whether it was disabled.
	struct CrashHandler {
		bool disabled = false;
		void initialize() {}
		void disable() { disabled = true; }
		~CrashHandler() { disable(); }
	};

	AudioDriverCoreAudio audio_driver;
	MIDIDriverCoreMidi midi_driver;
	CrashHandler crash_handler;
	List<String> *platform_args = nullptr;

	String _fix_system_path(const String &p_path) const;
	void _restore_bookmarks();
	void _release_bookmarks();

protected:
	const char *execpath = nullptr;
	int argc = 0;
	char **argv = nullptr;

	JoypadSDL *joypad_driver = nullptr;
	MainLoop *main_loop = nullptr;
	host::RunLoop::TimerRef wait_timer;

public:
	virtual void initialize() override;
	virtual void initialize_core() override;
	virtual void initialize_joypads() override;
	virtual void set_main_loop(MainLoop *p_main_loop) override;
	virtual void delete_main_loop() override;
	virtual void finalize() override;

	virtual bool _check_internal_feature_support(const String &p_feature) override;

	virtual String get_system_ca_certificates() override;
	virtual void alert(const String &p_alert, const String &p_title = "ALERT!") override;
	virtual Error open_dynamic_library(const String &p_path, void *&p_library_handle, OVExtensionData *p_data = nullptr) override;

	virtual Vector<String> get_system_fonts() const override;
	virtual String get_system_font_path(const String &p_font_name, int p_weight = 400, int p_stretch = 100, bool p_italic = false) const override;
	virtual Vector<String> get_system_font_path_for_text(const String &p_font_name, const String &p_text, const String &p_locale = String(), const String &p_script = String(), int p_weight = 400, int p_stretch = 100, bool p_italic = false) const override;

	virtual String get_executable_path() const override;
	virtual Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id = nullptr, bool p_open_console = false) override;
	virtual Error create_instance(const List<String> &p_arguments, ProcessID *r_child_id = nullptr) override;
	virtual Error open_with_program(const String &p_program_path, const List<String> &p_paths) override;
	virtual bool is_process_running(const ProcessID &p_pid) const override;

	virtual Error shell_open(const String &p_uri) override;
	virtual Error shell_show_in_file_manager(String p_path, bool p_open_folder = true) override;
	virtual void load_shell_environment() const override;

	virtual String get_name() const override;
	virtual String get_distribution_name() const override;
	virtual String get_version() const override;
	virtual String get_version_alias() const override;
	virtual List<String> get_cmdline_platform_args() const override;
	virtual String get_model_name() const override;
	virtual MainLoop *get_main_loop() const override;

	virtual void add_frame_delay(bool p_can_draw, bool p_wake_for_events) override;

	virtual void disable_crash_handler() override;
	virtual bool is_disable_crash_handler() const override;

	virtual String get_locale() const override;
	virtual String get_engine_dir_name() const override;
	virtual String get_data_path() const override;
	virtual String get_config_path() const override;
	virtual String get_cache_path() const override;
	virtual String get_temp_path() const override;
	virtual String get_bundle_resources_dir() const override;
	virtual String get_bundle_icon_file() const override;
	virtual String get_bundle_icon_name() const override;
	virtual String get_system_dir(SystemDir p_dir, bool p_shared_storage = true) const override;
	virtual Error move_to_trash(const String &p_path) override;

	virtual String get_processor_name() const override;
	virtual String get_unique_id() const override;
	virtual bool is_sandboxed() const override;
	virtual bool request_permission(const String &p_name) override;
	virtual Vector<String> get_granted_permissions() const override;
	virtual void revoke_granted_permissions() override;
	virtual int get_preferred_texture_format() const override;

	// Replaces the extra arguments given by the system; an empty list leaves none.
	virtual void set_cmdline_platform_args(const List<String> &p_args);
	virtual void run() {}

	// The release name of a system version ("Sonoma" for 14.x).
	static String version_name(int p_major, int p_minor);
	// Whether p_arg is one of `headless_args`.
	static bool is_headless_arg(const char *p_arg);

	int get_argc() const { return argc; }
	bool has_wait_timer() const { return (bool)wait_timer; }

	OS_MacOS(const char *p_execpath, int p_argc, char **p_argv);
	virtual ~OS_MacOS();
};

class OS_MacOS_NSApp : public OS_MacOS {
	OrvexApplicationDelegate *delegate = nullptr;
	bool terminating = false;
	bool main_started = false;
	host::RunLoop::ObserverRef pre_wait_observer;

	void _frame(DisplayServer *p_display_server);

public:
	// Starts the engine once the application has finished launching.
	void start_main();
	// Runs the main loop's `finalize` and, once setup succeeded, Main::cleanup.
	void cleanup();
	// Ends the frame loop and asks the application to terminate.
	void terminate();

	bool is_terminating() const { return terminating; }
	OrvexApplicationDelegate *get_delegate() const { return delegate; }
	bool has_pre_wait_observer() const { return (bool)pre_wait_observer; }

	virtual void run() override;

	// Whether an interrupt signal arrived; set by the signal handler.
	static bool is_sigint_received();
	static void clear_sigint_received();

	OS_MacOS_NSApp(const char *p_execpath, int p_argc, char **p_argv);
	virtual ~OS_MacOS_NSApp();
};

class OS_MacOS_Headless : public OS_MacOS {
public:
	virtual void run() override;

	OS_MacOS_Headless(const char *p_execpath, int p_argc, char **p_argv);
	virtual ~OS_MacOS_Headless();
};
