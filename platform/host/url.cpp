#include "platform/host/url.h"

#include <cctype>
#include <cstring>

namespace host {
namespace url {

bool has_scheme(const std::string &p_url) {
	if (p_url.empty() || !isalpha((unsigned char)p_url[0])) {
		return false;
	}
	for (size_t i = 1; i < p_url.size(); i++) {
		const char c = p_url[i];
		if (c == ':') {
			return true;
		}
		if (!isalnum((unsigned char)c) && c != '+' && c != '-' && c != '.') {
			return false;
		}
	}
	return false;
}

std::string scheme(const std::string &p_url) {
	if (!has_scheme(p_url)) {
		return std::string();
	}
	std::string s = p_url.substr(0, p_url.find(':'));
	for (char &c : s) {
		c = (char)tolower((unsigned char)c);
	}
	return s;
}

bool is_file_url(const std::string &p_url) {
	return scheme(p_url) == "file";
}

static int _hex(char c) {
	if (c >= '0' && c <= '9') {
		return c - '0';
	}
	if (c >= 'a' && c <= 'f') {
		return c - 'a' + 10;
	}
	if (c >= 'A' && c <= 'F') {
		return c - 'A' + 10;
	}
	return -1;
}

std::string path(const std::string &p_url) {
	std::string rest = p_url;
	if (has_scheme(rest)) {
		rest = rest.substr(rest.find(':') + 1);
		if (rest.rfind("//", 0) == 0) {
			const size_t slash = rest.find('/', 2);
			rest = slash == std::string::npos ? std::string() : rest.substr(slash);
		}
	}
	const size_t end = rest.find_first_of("?#");
	if (end != std::string::npos) {
		rest.resize(end);
	}
	std::string out;
	for (size_t i = 0; i < rest.size(); i++) {
		if (rest[i] == '%' && i + 2 < rest.size() && _hex(rest[i + 1]) >= 0 && _hex(rest[i + 2]) >= 0) {
			out += (char)(_hex(rest[i + 1]) * 16 + _hex(rest[i + 2]));
			i += 2;
		} else {
			out += rest[i];
		}
	}
	return out;
}

static bool _fragment_allowed(unsigned char c) {
	return isalnum(c) || strchr("-._~!$&'()*+,;=:@/?", c) != nullptr;
}

static std::string _encode(const std::string &p_text, bool p_keep_percent) {
	static const char *hex = "0123456789ABCDEF";
	std::string out;
	for (unsigned char c : p_text) {
		if (c != 0 && (_fragment_allowed(c) || (p_keep_percent && c == '%'))) {
			out += (char)c;
		} else {
			out += '%';
			out += hex[c >> 4];
			out += hex[c & 15];
		}
	}
	return out;
}

std::string file_url_from_path(const std::string &p_path) {
	return "file://" + _encode(p_path, false);
}

std::string encode_fragment_allowed(const std::string &p_text) {
	return _encode(p_text, false);
}

} // namespace url
} // namespace host
