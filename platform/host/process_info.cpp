#include "platform/host/process_info.h"

#include <sys/utsname.h>

#include <cstdio>
#include <mutex>
#include <optional>

extern char **environ;

namespace host {

static std::mutex info_mutex;
static std::optional<OperatingSystemVersion> version_override;

OperatingSystemVersion ProcessInfo::get_os_version() {
	{
		std::lock_guard<std::mutex> lock(info_mutex);
		if (version_override) {
			return *version_override;
		}
	}
	OperatingSystemVersion version;
	utsname name;
	if (uname(&name) == 0) {
		sscanf(name.release, "%d.%d.%d", &version.major, &version.minor, &version.patch);
	}
	return version;
}

std::string ProcessInfo::get_process_name() {
	FILE *f = fopen("/proc/self/comm", "r");
	if (!f) {
		return std::string();
	}
	char buffer[64] = {};
	std::string name;
	if (fgets(buffer, sizeof(buffer), f)) {
		name = buffer;
		while (!name.empty() && name.back() == '\n') {
			name.pop_back();
		}
	}
	fclose(f);
	return name;
}

std::map<std::string, std::string> ProcessInfo::get_environment() {
	std::map<std::string, std::string> result;
	for (char **e = environ; e && *e; e++) {
		const std::string entry = *e;
		const size_t eq = entry.find('=');
		if (eq != std::string::npos) {
			result[entry.substr(0, eq)] = entry.substr(eq + 1);
		}
	}
	return result;
}

void ProcessInfo::_set_os_version(const OperatingSystemVersion *p_version) {
	std::lock_guard<std::mutex> lock(info_mutex);
	if (p_version) {
		version_override = *p_version;
	} else {
		version_override.reset();
	}
}

} // namespace host
