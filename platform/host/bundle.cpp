#include "platform/host/bundle.h"

#include "platform/host/machine.h"

#include <mutex>
#include <optional>

namespace host {

static std::mutex bundle_mutex;
static std::optional<Bundle> main_override;
static std::map<std::string, Bundle> registered;

static std::string _strip_slash(const std::string &p_path) {
	std::string path = p_path;
	while (path.size() > 1 && path.back() == '/') {
		path.pop_back();
	}
	return path;
}

const std::string *Bundle::get_info(const std::string &p_key) const {
	auto it = info.find(p_key);
	return it == info.end() ? nullptr : &it->second;
}

Bundle Bundle::get_main() {
	{
		std::lock_guard<std::mutex> lock(bundle_mutex);
		if (main_override) {
			return *main_override;
		}
	}
	Bundle bundle;
	char buffer[4096];
	uint32_t size = sizeof(buffer);
	if (machine::get_executable_path(buffer, &size) == 0) {
		bundle.executable_path = buffer;
		const size_t slash = bundle.executable_path.rfind('/');
		bundle.bundle_path = slash == std::string::npos ? std::string(".") : (slash == 0 ? std::string("/") : bundle.executable_path.substr(0, slash));
		bundle.resource_path = bundle.bundle_path;
	}
	return bundle;
}

bool Bundle::at_path(const std::string &p_path, Bundle &r_bundle) {
	std::lock_guard<std::mutex> lock(bundle_mutex);
	auto it = registered.find(_strip_slash(p_path));
	if (it == registered.end()) {
		return false;
	}
	r_bundle = it->second;
	return true;
}

void Bundle::_set_main(const Bundle &p_bundle) {
	std::lock_guard<std::mutex> lock(bundle_mutex);
	main_override = p_bundle;
}

void Bundle::_register(const std::string &p_path, const Bundle &p_bundle) {
	std::lock_guard<std::mutex> lock(bundle_mutex);
	registered[_strip_slash(p_path)] = p_bundle;
}

void Bundle::_reset() {
	std::lock_guard<std::mutex> lock(bundle_mutex);
	main_override.reset();
	registered.clear();
}

} // namespace host
