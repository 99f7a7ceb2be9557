#pragma once

// Stand-in for the workspace: running applications (none unless the test
// side adds some), opening URLs and selecting files in the file manager
// (recorded, never carried out), the file-package rule, the trash (the
// freedesktop.org trash of the user's data folder), the accessibility display
// settings with their change observers, and application launching, whose
// completion the test side scripts and which runs on a thread of its own.

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace host {

struct RunningApplication {
	int pid = 0;
	std::string bundle_identifier;
	bool terminated = false;
};

struct OpenConfiguration {
	std::vector<std::string> arguments;
	bool creates_new_application_instance = false;
	std::map<std::string, std::string> environment;
};

class Workspace {
public:
	// Called with the process id, or with a non-empty error description.
	typedef std::function<void(int p_pid, const std::string &p_error)> Completion;
	// The test side's answer to a launch: the application path, the file URLs
	// (empty for a plain launch) and the configuration; it calls the completion.
	typedef std::function<void(const std::string &p_app, const std::vector<std::string> &p_urls, const OpenConfiguration &p_config, const Completion &p_completion)> Launcher;

	struct Accessibility {
		bool increase_contrast = false;
		bool reduce_motion = false;
		bool reduce_transparency = false;
		bool voice_over = false;
	};

private:
	std::mutex mutex;
	std::vector<RunningApplication> running;
	std::vector<std::string> opened_urls;
	std::vector<std::vector<std::string>> selections;
	std::vector<int> activated;
	Accessibility accessibility;
	// Observers of the voice-over setting: token to handler(old, new).
	std::vector<std::pair<const void *, std::function<void(bool, bool)>>> voice_over_observers;
	Launcher launcher;

public:
	static Workspace &shared();

	std::vector<RunningApplication> running_applications_with_bundle_identifier(const std::string &p_identifier);
	bool running_application_with_pid(int p_pid, RunningApplication &r_application);
	bool activate_application(int p_pid, int p_options);

	bool open_url(const std::string &p_url);
	void activate_file_viewer_selecting(const std::vector<std::string> &p_urls);
	// Directories named "*.app", "*.bundle", "*.framework" or "*.plugin".
	bool is_file_package(const std::string &p_path);
	// Moves the file or folder into the trash; false with a description on failure.
	bool trash_item(const std::string &p_path, std::string &r_error);

	Accessibility get_accessibility();
	void add_voice_over_observer(const void *p_token, std::function<void(bool, bool)> p_handler);
	void remove_voice_over_observer(const void *p_token);
	int count_voice_over_observers(const void *p_token);

	// Without a launcher the launch fails with an error.
	void open_application(const std::string &p_app, const OpenConfiguration &p_config, Completion p_completion);
	void open_urls_with_application(const std::vector<std::string> &p_urls, const std::string &p_app, const OpenConfiguration &p_config, Completion p_completion);

	// Test side.
	void _add_running(const RunningApplication &p_application);
	std::vector<std::string> _get_opened_urls();
	std::vector<std::vector<std::string>> _get_selections();
	std::vector<int> _get_activated();
	// Changes the settings; a changed voice-over setting tells its observers,
	// and every change posts the display-options notification.
	void _set_accessibility(const Accessibility &p_accessibility);
	void _set_launcher(Launcher p_launcher);
	void _reset();
};

// The name of the display-options notification of the workspace centre.
extern const char *const ACCESSIBILITY_DISPLAY_OPTIONS_NOTIFICATION;

} // namespace host
