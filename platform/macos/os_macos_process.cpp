// Processes, the login-shell environment and dynamic libraries of the macOS
// OS object. Every process starts from an argument vector; no shell reads
// the arguments.

#include "platform/macos/os_macos.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/variant/variant.h"
#include "platform/host/bundle.h"
#include "platform/host/machine.h"
#include "platform/host/process_info.h"
#include "platform/host/semaphore.h"
#include "platform/host/sys_log.h"
#include "platform/host/workspace.h"

#include <dlfcn.h>

#include <atomic>
#include <memory>
#include <mutex>

// How long a launch may take before the caller stops waiting.
static const double LAUNCH_WAIT_SECONDS = 20.0;

static String _from_std(const std::string &p_text) {
	return String::utf8(p_text.c_str(), (int64_t)p_text.size());
}

static std::string _to_std(const String &p_text) {
	const CharString utf8 = p_text.utf8();
	return std::string(utf8.get_data(), utf8.length());
}

// What a workspace completion handler shares with the waiting caller; it
// outlives a caller that stopped waiting, so a late handler writes into
// storage that is still there.
struct LaunchResult {
	std::mutex mutex;
	Error result = ERR_TIMEOUT;
	int pid = 0;
	host::Semaphore semaphore;

	void finish(Error p_result, int p_pid) {
		{
			std::lock_guard<std::mutex> lock(mutex);
			result = p_result;
			pid = p_pid;
		}
		semaphore.signal();
	}
	// The result, ERR_TIMEOUT when the handler did not run in time.
	Error wait(int *r_pid) {
		semaphore.wait_for(LAUNCH_WAIT_SECONDS);
		std::lock_guard<std::mutex> lock(mutex);
		if (r_pid) {
			*r_pid = pid;
		}
		return result;
	}
};

static void _log(const String &p_text) {
	host::SysLog::get_default()->write(host::SysLog::TYPE_DEFAULT, p_text.utf8().get_data());
}

String OS_MacOS::get_executable_path() const {
	char buffer[4096];
	uint32_t size = sizeof(buffer);
	if (host::machine::get_executable_path(buffer, &size) == 0 && buffer[0] != '\0') {
		return String::utf8(buffer);
	}
	return OS_Unix::get_executable_path();
}

Error OS_MacOS::create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id, bool p_open_console) {
	host::Bundle bundle;
	if (!host::Bundle::at_path(_to_std(p_path), bundle)) {
		return OS_Unix::create_process(p_path, p_arguments, r_child_id, p_open_console);
	}
	host::OpenConfiguration config;
	for (const String &arg : p_arguments) {
		config.arguments.push_back(_to_std(arg));
	}
	config.creates_new_application_instance = true;
	config.environment = host::ProcessInfo::get_environment();

	std::shared_ptr<LaunchResult> shared = std::make_shared<LaunchResult>();
	host::Workspace::shared().open_application(bundle.bundle_path, config, [shared](int p_pid, const std::string &p_error) {
		if (!p_error.empty()) {
			_log(vformat("Failed to execute: %s", _from_std(p_error)));
			shared->finish(ERR_CANT_FORK, 0);
		} else {
			shared->finish(OK, p_pid);
		}
	});
	int pid = 0;
	const Error err = shared->wait(&pid);
	if (r_child_id && err == OK) {
		*r_child_id = pid;
	}
	return err;
}

Error OS_MacOS::create_instance(const List<String> &p_arguments, ProcessID *r_child_id) {
	for (const String &arg : p_arguments) {
		if (is_headless_arg(arg.utf8().get_data())) {
			return OS_Unix::create_process(get_executable_path(), p_arguments, r_child_id, false);
		}
	}
	const host::Bundle bundle = host::Bundle::get_main();
	const String path = bundle.get_info("CFBundleName") ? _from_std(bundle.bundle_path) : get_executable_path();
	return create_process(path, p_arguments, r_child_id, false);
}

Error OS_MacOS::open_with_program(const String &p_program_path, const List<String> &p_paths) {
	ERR_FAIL_COND_V(p_program_path.is_empty(), ERR_INVALID_PARAMETER);
	host::Bundle bundle;
	if (!host::Bundle::at_path(_to_std(p_program_path), bundle)) {
		return OS_Unix::create_process(p_program_path, p_paths, nullptr, false);
	}
	std::vector<std::string> urls;
	for (const String &path : p_paths) {
		if (!path.is_empty()) {
			urls.push_back(_to_std(path));
		}
	}
	if (urls.empty()) {
		return ERR_INVALID_PARAMETER;
	}
	host::OpenConfiguration config;
	config.creates_new_application_instance = false;
	std::shared_ptr<LaunchResult> shared = std::make_shared<LaunchResult>();
	host::Workspace::shared().open_urls_with_application(urls, bundle.bundle_path, config, [shared](int p_pid, const std::string &p_error) {
		if (!p_error.empty()) {
			_log(vformat("Failed to open paths: %s", _from_std(p_error)));
			shared->finish(ERR_CANT_FORK, 0);
		} else {
			shared->finish(OK, p_pid);
		}
	});
	return shared->wait(nullptr);
}

bool OS_MacOS::is_process_running(const ProcessID &p_pid) const {
	host::RunningApplication app;
	if (host::Workspace::shared().running_application_with_pid((int)p_pid, app)) {
		return !app.terminated;
	}
	return OS_Unix::is_process_running(p_pid);
}

/* Shell environment */

void OS_MacOS::load_shell_environment() const {
	static std::atomic<bool> loaded{ false };
	if (loaded.exchange(true)) {
		return;
	}
	if (has_environment("TERM") || has_environment("__ORVEX_SHELL_ENV_SET")) {
		return;
	}
	static const char *const left_out[] = { "SHELL", "USER", "COMMAND_MODE", "TMPDIR", "TERM_SESSION_ID", "PWD", "OLDPWD", "SHLVL", "HOME", "DISPLAY", "LOGNAME", "TERM", "COLORTERM", "_" };
	static const char *const left_out_prefixes[] = { "__CF", "XPC_", "__ORVEX" };

	List<String> args;
	args.push_back("-c");
	args.push_back(". /etc/zshrc;. /etc/zprofile;. ~/.zshenv;. ~/.zshrc;. ~/.zprofile;env");
	String output;
	// The const OS interface: the environment is process-wide, not the object's.
	OS_MacOS *self = const_cast<OS_MacOS *>(this);
	if (self->execute("zsh", args, &output, nullptr, false, nullptr, false) == OK) {
		const Vector<String> lines = output.split("\n", true);
		for (const String &line : lines) {
			const Vector<String> parts = line.split("=", true);
			if (parts.size() != 2) {
				continue;
			}
			const String &name = parts[0];
			bool skip = false;
			for (const char *excluded : left_out) {
				skip = skip || name == excluded;
			}
			for (const char *prefix : left_out_prefixes) {
				skip = skip || name.begins_with(prefix);
			}
			if (!skip) {
				set_environment(name, parts[1]);
			}
		}
	}
	set_environment("__ORVEX_SHELL_ENV_SET", "1");
}

/* Dynamic libraries */

// The file to load for a candidate: a bundle's executable, a framework
// folder's file of the same name, or the candidate itself.
static String _resolve_framework(const String &p_path) {
	host::Bundle bundle;
	if (host::Bundle::at_path(_to_std(p_path), bundle) && !bundle.executable_path.empty() && FileAccess::exists(_from_std(bundle.executable_path))) {
		return _from_std(bundle.executable_path);
	}
	Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (da.is_valid() && da->dir_exists(p_path)) {
		const String inner = p_path.path_join(p_path.get_file().get_basename());
		if (FileAccess::exists(inner)) {
			return inner;
		}
	}
	return p_path;
}

static bool _candidate_exists(const String &p_path) {
	const String resolved = _resolve_framework(p_path);
	return FileAccess::exists(resolved);
}

Error OS_MacOS::open_dynamic_library(const String &p_path, void *&p_library_handle, OVExtensionData *p_data) {
	const String exe_dir = get_executable_path().get_base_dir();
	const String candidates[3] = {
		p_path,
		exe_dir.path_join(p_path.get_file()),
		exe_dir.path_join("../Frameworks").path_join(p_path.get_file()),
	};
	String path = p_path;
	for (const String &candidate : candidates) {
		if (_candidate_exists(candidate)) {
			path = candidate;
			break;
		}
	}
	path = _resolve_framework(path);

	p_library_handle = dlopen(path.utf8().get_data(), RTLD_NOW);
	if (!p_library_handle) {
		ERR_PRINT(vformat("Can't open dynamic library: %s. Error: %s.", p_path, String::utf8(dlerror())));
		return ERR_CANT_OPEN;
	}
	if (p_data && p_data->r_resolved_path) {
		*p_data->r_resolved_path = path;
	}
	return OK;
}
