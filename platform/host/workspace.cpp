#include "platform/host/workspace.h"

#include "platform/host/notifier.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <thread>

namespace host {

const char *const ACCESSIBILITY_DISPLAY_OPTIONS_NOTIFICATION = "AccessibilityDisplayOptionsDidChange";

Workspace &Workspace::shared() {
	static Workspace workspace;
	return workspace;
}

std::vector<RunningApplication> Workspace::running_applications_with_bundle_identifier(const std::string &p_identifier) {
	std::lock_guard<std::mutex> lock(mutex);
	std::vector<RunningApplication> result;
	for (const RunningApplication &app : running) {
		if (!p_identifier.empty() && app.bundle_identifier == p_identifier) {
			result.push_back(app);
		}
	}
	return result;
}

bool Workspace::running_application_with_pid(int p_pid, RunningApplication &r_application) {
	std::lock_guard<std::mutex> lock(mutex);
	for (const RunningApplication &app : running) {
		if (app.pid == p_pid) {
			r_application = app;
			return true;
		}
	}
	return false;
}

bool Workspace::activate_application(int p_pid, int p_options) {
	std::lock_guard<std::mutex> lock(mutex);
	activated.push_back(p_pid);
	return true;
}

bool Workspace::open_url(const std::string &p_url) {
	std::lock_guard<std::mutex> lock(mutex);
	opened_urls.push_back(p_url);
	return true;
}

void Workspace::activate_file_viewer_selecting(const std::vector<std::string> &p_urls) {
	std::lock_guard<std::mutex> lock(mutex);
	selections.push_back(p_urls);
}

bool Workspace::is_file_package(const std::string &p_path) {
	struct stat st;
	if (stat(p_path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
		return false;
	}
	std::string path = p_path;
	while (path.size() > 1 && path.back() == '/') {
		path.pop_back();
	}
	for (const char *ext : { ".app", ".bundle", ".framework", ".plugin" }) {
		const size_t len = strlen(ext);
		if (path.size() > len && path.compare(path.size() - len, len, ext) == 0 && path[path.size() - len - 1] != '/') {
			return true;
		}
	}
	return false;
}

static bool _make_dirs(const std::string &p_path) {
	for (size_t i = 1; i <= p_path.size(); i++) {
		if (i == p_path.size() || p_path[i] == '/') {
			const std::string part = p_path.substr(0, i);
			if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
				return false;
			}
		}
	}
	return true;
}

bool Workspace::trash_item(const std::string &p_path, std::string &r_error) {
	struct stat st;
	if (lstat(p_path.c_str(), &st) != 0) {
		r_error = std::string("The file \"") + p_path + "\" couldn't be moved to the trash: " + strerror(errno) + ".";
		return false;
	}
	std::string data_home;
	if (const char *xdg = getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
		data_home = xdg;
	} else if (const char *home = getenv("HOME"); home && home[0]) {
		data_home = std::string(home) + "/.local/share";
	} else {
		r_error = "There is no trash: HOME is not set.";
		return false;
	}
	const std::string trash = data_home + "/Trash";
	if (!_make_dirs(trash + "/files") || !_make_dirs(trash + "/info")) {
		r_error = std::string("The trash cannot be made: ") + strerror(errno) + ".";
		return false;
	}
	std::string path = p_path;
	while (path.size() > 1 && path.back() == '/') {
		path.pop_back();
	}
	const size_t slash = path.rfind('/');
	const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
	std::string absolute = path;
	if (path.empty() || path[0] != '/') {
		char cwd[4096];
		if (getcwd(cwd, sizeof(cwd))) {
			absolute = std::string(cwd) + "/" + path;
		}
	}
	// The info file is made exclusively first: it reserves the name.
	for (int n = 1; n < 10000; n++) {
		const std::string name = n == 1 ? base : base + "." + std::to_string(n);
		const std::string info = trash + "/info/" + name + ".trashinfo";
		const int fd = open(info.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
		if (fd < 0) {
			if (errno == EEXIST) {
				continue;
			}
			r_error = std::string("The trash information cannot be written: ") + strerror(errno) + ".";
			return false;
		}
		char date[32];
		const time_t now = time(nullptr);
		tm local;
		localtime_r(&now, &local);
		strftime(date, sizeof(date), "%Y-%m-%dT%H:%M:%S", &local);
		std::string text = "[Trash Info]\nPath=";
		static const char *hex = "0123456789ABCDEF";
		for (unsigned char c : absolute) {
			if (isalnum(c) || strchr("/-_.~", c)) {
				text += (char)c;
			} else {
				text += '%';
				text += hex[c >> 4];
				text += hex[c & 15];
			}
		}
		text += std::string("\nDeletionDate=") + date + "\n";
		const bool written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
		close(fd);
		if (!written || rename(path.c_str(), (trash + "/files/" + name).c_str()) != 0) {
			r_error = std::string("The file \"") + p_path + "\" couldn't be moved to the trash: " + strerror(written ? errno : EIO) + ".";
			unlink(info.c_str());
			return false;
		}
		return true;
	}
	r_error = "The trash has no free name for the file.";
	return false;
}

Workspace::Accessibility Workspace::get_accessibility() {
	std::lock_guard<std::mutex> lock(mutex);
	return accessibility;
}

void Workspace::add_voice_over_observer(const void *p_token, std::function<void(bool, bool)> p_handler) {
	std::lock_guard<std::mutex> lock(mutex);
	voice_over_observers.emplace_back(p_token, std::move(p_handler));
}

void Workspace::remove_voice_over_observer(const void *p_token) {
	std::lock_guard<std::mutex> lock(mutex);
	for (size_t i = 0; i < voice_over_observers.size();) {
		if (voice_over_observers[i].first == p_token) {
			voice_over_observers.erase(voice_over_observers.begin() + i);
		} else {
			i++;
		}
	}
}

int Workspace::count_voice_over_observers(const void *p_token) {
	std::lock_guard<std::mutex> lock(mutex);
	int count = 0;
	for (const auto &entry : voice_over_observers) {
		count += entry.first == p_token;
	}
	return count;
}

void Workspace::open_application(const std::string &p_app, const OpenConfiguration &p_config, Completion p_completion) {
	open_urls_with_application({}, p_app, p_config, std::move(p_completion));
}

void Workspace::open_urls_with_application(const std::vector<std::string> &p_urls, const std::string &p_app, const OpenConfiguration &p_config, Completion p_completion) {
	Launcher current;
	{
		std::lock_guard<std::mutex> lock(mutex);
		current = launcher;
	}
	// The system answers on a queue of its own.
	std::thread([current, p_urls, p_app, p_config, p_completion]() {
		if (current) {
			current(p_app, p_urls, p_config, p_completion);
		} else {
			p_completion(0, "The application \"" + p_app + "\" can't be opened.");
		}
	}).detach();
}

void Workspace::_add_running(const RunningApplication &p_application) {
	std::lock_guard<std::mutex> lock(mutex);
	running.push_back(p_application);
}

std::vector<std::string> Workspace::_get_opened_urls() {
	std::lock_guard<std::mutex> lock(mutex);
	return opened_urls;
}

std::vector<std::vector<std::string>> Workspace::_get_selections() {
	std::lock_guard<std::mutex> lock(mutex);
	return selections;
}

std::vector<int> Workspace::_get_activated() {
	std::lock_guard<std::mutex> lock(mutex);
	return activated;
}

void Workspace::_set_accessibility(const Accessibility &p_accessibility) {
	std::vector<std::function<void(bool, bool)>> to_tell;
	bool old_voice_over;
	{
		std::lock_guard<std::mutex> lock(mutex);
		old_voice_over = accessibility.voice_over;
		accessibility = p_accessibility;
		if (old_voice_over != p_accessibility.voice_over) {
			for (const auto &entry : voice_over_observers) {
				to_tell.push_back(entry.second);
			}
		}
	}
	for (const auto &handler : to_tell) {
		handler(old_voice_over, p_accessibility.voice_over);
	}
	Notifier::workspace().post(ACCESSIBILITY_DISPLAY_OPTIONS_NOTIFICATION);
}

void Workspace::_set_launcher(Launcher p_launcher) {
	std::lock_guard<std::mutex> lock(mutex);
	launcher = std::move(p_launcher);
}

void Workspace::_reset() {
	std::lock_guard<std::mutex> lock(mutex);
	running.clear();
	opened_urls.clear();
	selections.clear();
	activated.clear();
	accessibility = Accessibility();
	voice_over_observers.clear();
	launcher = nullptr;
}

} // namespace host
