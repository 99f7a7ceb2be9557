#include "platform/host/file_flags.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <vector>

namespace host {

static constexpr const char *USER_PREFIX = "user.";
static constexpr size_t USER_PREFIX_LEN = 5;
// Where the emulated file flags live; never listed as an attribute.
static constexpr const char *FLAGS_ATTRIBUTE = "user.orvex.bsdflags";

static std::string _system_name(const char *p_name) {
	return std::string(USER_PREFIX) + p_name;
}

int get_file_flags(const char *p_path, uint32_t *r_flags) {
	struct stat st;
	if (stat(p_path, &st) != 0) {
		return -1;
	}
	uint8_t bytes[4] = {};
	const ssize_t got = ::getxattr(p_path, FLAGS_ATTRIBUTE, bytes, sizeof(bytes));
	// No attribute (or none possible on this file system): no flags.
	*r_flags = got == (ssize_t)sizeof(bytes) ? (uint32_t)bytes[0] | (uint32_t)bytes[1] << 8 | (uint32_t)bytes[2] << 16 | (uint32_t)bytes[3] << 24 : 0;
	return 0;
}

int chflags(const char *p_path, uint32_t p_flags) {
	if (p_flags == 0) {
		if (::removexattr(p_path, FLAGS_ATTRIBUTE) != 0 && errno != ENODATA) {
			return -1;
		}
		return 0;
	}
	const uint8_t bytes[4] = { (uint8_t)p_flags, (uint8_t)(p_flags >> 8), (uint8_t)(p_flags >> 16), (uint8_t)(p_flags >> 24) };
	return ::setxattr(p_path, FLAGS_ATTRIBUTE, bytes, sizeof(bytes), 0);
}

ssize_t getxattr(const char *p_path, const char *p_name, void *r_value, size_t p_size, uint32_t p_position, int p_options) {
	if (p_position != 0 || p_options != 0) {
		errno = EINVAL;
		return -1;
	}
	return ::getxattr(p_path, _system_name(p_name).c_str(), r_value, p_size);
}

int setxattr(const char *p_path, const char *p_name, const void *p_value, size_t p_size, uint32_t p_position, int p_options) {
	if (p_position != 0 || p_options != 0) {
		errno = EINVAL;
		return -1;
	}
	return ::setxattr(p_path, _system_name(p_name).c_str(), p_value, p_size, 0);
}

int removexattr(const char *p_path, const char *p_name, int p_options) {
	if (p_options != 0) {
		errno = EINVAL;
		return -1;
	}
	return ::removexattr(p_path, _system_name(p_name).c_str());
}

ssize_t listxattr(const char *p_path, char *r_namebuf, size_t p_size, int p_options) {
	if (p_options != 0) {
		errno = EINVAL;
		return -1;
	}
	// Read the system list (it may grow between the two calls), then keep
	// the user names without their prefix.
	std::vector<char> raw;
	while (true) {
		const ssize_t needed = ::listxattr(p_path, nullptr, 0);
		if (needed <= 0) {
			return needed;
		}
		raw.resize((size_t)needed);
		const ssize_t got = ::listxattr(p_path, raw.data(), raw.size());
		if (got >= 0) {
			raw.resize((size_t)got);
			break;
		}
		if (errno != ERANGE) {
			return -1;
		}
	}
	std::string names;
	for (size_t start = 0; start < raw.size();) {
		const size_t len = strnlen(raw.data() + start, raw.size() - start);
		const std::string name(raw.data() + start, len);
		start += len + 1;
		if (name.compare(0, USER_PREFIX_LEN, USER_PREFIX) == 0 && name != FLAGS_ATTRIBUTE) {
			names.append(name, USER_PREFIX_LEN, std::string::npos);
			names.push_back('\0');
		}
	}
	if (r_namebuf == nullptr) {
		return (ssize_t)names.size();
	}
	if (p_size < names.size()) {
		errno = ERANGE;
		return -1;
	}
	memcpy(r_namebuf, names.data(), names.size());
	return (ssize_t)names.size();
}

} // namespace host
