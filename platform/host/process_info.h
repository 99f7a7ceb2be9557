#pragma once

// Stand-in for the process information the platform reads: the system
// version (from uname unless the test side sets one), the process name and
// the environment.

#include <map>
#include <string>

namespace host {

struct OperatingSystemVersion {
	int major = 0;
	int minor = 0;
	int patch = 0;
};

class ProcessInfo {
public:
	static OperatingSystemVersion get_os_version();
	static std::string get_process_name();
	static std::map<std::string, std::string> get_environment();

	// Test side: a version to answer (null: back to uname).
	static void _set_os_version(const OperatingSystemVersion *p_version);
};

} // namespace host
