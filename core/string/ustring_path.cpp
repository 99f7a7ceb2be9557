// Paths and file names: splitting, joining, normalising, relative paths and
// file-name checks. All are pure text operations; "/" and the backslash are
// both separators.

#include "core/string/ustring.h"

namespace {

// True for a path that starts with two "/" or two backslashes.
bool _is_network_share(const String &p_path) {
	return p_path.begins_with("//") || p_path.begins_with("\\\\");
}

// Position of the last "/" or backslash, -1 when there is neither.
int _last_separator(const String &p_path) {
	return MAX(p_path.rfind_char('/'), p_path.rfind_char('\\'));
}

// The characters a file name must not hold.
constexpr char32_t INVALID_FILENAME_CHARS[] = { ':', '/', '\\', '?', '*', '"', '|', '%', '<', '>' };

bool _is_invalid_filename_char(char32_t p_char) {
	for (char32_t c : INVALID_FILENAME_CHARS) {
		if (p_char == c) {
			return true;
		}
	}
	return false;
}

} // namespace

String String::simplify_path() const {
	String s = *this;
	String drive;

	// The root is kept as it is: a scheme, a network share, "/", or a drive.
	int p = s.find("://");
	bool found = false;
	if (p > 0) {
		bool only_alnum = true;
		for (int i = 0; i < p; i++) {
			if (!is_ascii_alphanumeric_char(s[i])) {
				only_alnum = false;
				break;
			}
		}
		if (only_alnum) {
			drive = s.substr(0, p + 3);
			s = s.substr(p + 3);
			found = true;
		}
	}
	if (!found) {
		if (_is_network_share(s)) {
			drive = s.substr(0, 2);
			s = s.substr(2);
		} else if (s.begins_with("/") || s.begins_with("\\")) {
			drive = s.substr(0, 1);
			s = s.substr(1);
		} else {
			p = s.find(":/");
			if (p == -1) {
				p = s.find(":\\");
			}
			if (p != -1 && p < s.find_char('/')) {
				drive = s.substr(0, p + 2);
				s = s.substr(p + 2);
			}
		}
	}

	s = s.replace_char('\\', '/');
	while (true) {
		const String compact = s.replace("//", "/");
		if (compact == s) {
			break;
		}
		s = compact;
	}

	Vector<String> dirs = s.split("/", false);

	// A leading ".." above an absolute root is dropped, except under "res://",
	// where it stays visible so that the layer mapping resource paths to the
	// disk can refuse the path instead of silently clamping it.
	const bool drop_leading_parent = is_absolute_path() && !begins_with("res://");

	for (int i = 0; i < dirs.size(); i++) {
		const String d = dirs[i];
		if (d == ".") {
			dirs.remove_at(i);
			i--;
		} else if (d == "..") {
			if (i == 0) {
				if (drop_leading_parent) {
					dirs.remove_at(i);
					i--;
				}
			} else if (dirs[i - 1] != "..") {
				dirs.remove_at(i);
				dirs.remove_at(i - 1);
				i -= 2;
			}
		}
	}

	s = String();
	for (int i = 0; i < dirs.size(); i++) {
		if (i > 0) {
			s += "/";
		}
		s += dirs[i];
	}
	return drive + s;
}

bool String::is_absolute_path() const {
	if (is_empty()) {
		return false;
	}
	const char32_t first = get_data()[0];
	if (first == '/' || first == '\\') {
		return true;
	}
	return find(":/") != -1 || find(":\\") != -1;
}

bool String::is_relative_path() const {
	return !is_absolute_path();
}

bool String::is_resource_file() const {
	return begins_with("res://") && find("::") == -1;
}

String String::get_base_dir() const {
	int end = 0;

	// The end of the root, which the result always keeps.
	int pos = find("://");
	if (pos != -1) {
		end = pos + 3;
	} else {
		pos = find(":/");
		if (pos == -1) {
			pos = find(":\\");
		}
		if (pos != -1) {
			end = pos + 2;
		} else if (_is_network_share(*this)) {
			// "//server/share/": the server and share names belong to the root.
			int server_end = find_char('/', 2);
			if (server_end == -1) {
				server_end = find_char('\\', 2);
			}
			int share_end = -1;
			if (server_end != -1) {
				share_end = find_char('/', server_end + 1);
				if (share_end == -1) {
					share_end = find_char('\\', server_end + 1);
				}
			}
			// A share path without a server or share part is all root.
			end = share_end == -1 ? length() : share_end + 1;
		} else if (begins_with("/")) {
			end = 1;
		}
	}

	const String rs = substr(end);
	const String base = substr(0, end);
	const int sep = _last_separator(rs);
	if (sep == -1) {
		return base;
	}
	return base + rs.substr(0, sep);
}

String String::get_file() const {
	const int sep = _last_separator(*this);
	if (sep == -1) {
		return *this;
	}
	return substr(sep + 1);
}

String String::get_extension() const {
	const int pos = rfind_char('.');
	if (pos < 0 || pos < _last_separator(*this)) {
		return String();
	}
	return substr(pos + 1);
}

String String::get_basename() const {
	const int pos = rfind_char('.');
	if (pos < 0 || pos < _last_separator(*this)) {
		return *this;
	}
	return substr(0, pos);
}

String String::path_join(const String &p_file) const {
	if (is_empty()) {
		return p_file;
	}
	if (get_data()[length() - 1] == '/' || (p_file.length() > 0 && p_file[0] == '/')) {
		return *this + p_file;
	}
	return *this + "/" + p_file;
}

String String::relative_path_to(const String &p_path) const {
	String src = replace_char('\\', '/');
	String dst = p_path.replace_char('\\', '/');
	if (!src.ends_with("/")) {
		src += "/";
	}
	if (!dst.ends_with("/")) {
		dst += "/";
	}

	if (src.begins_with("res://") && dst.begins_with("res://")) {
		src = src.replace("res://", "/");
		dst = dst.replace("res://", "/");
	} else if (src.begins_with("user://") && dst.begins_with("user://")) {
		src = src.replace("user://", "/");
		dst = dst.replace("user://", "/");
	} else if (src.begins_with("/") && dst.begins_with("/")) {
		// Both absolute already.
	} else {
		// A drive, or the first name of two relative paths, must match.
		const String src_begin = src.get_slicec('/', 0);
		const String dst_begin = dst.get_slicec('/', 0);
		if (src_begin != dst_begin) {
			return p_path;
		}
		src = src.substr(src_begin.length());
		dst = dst.substr(dst_begin.length());
	}

	// Without the leading and trailing "/"; the root itself has no parts.
	src = src.substr(1, src.length() - 2);
	dst = dst.substr(1, dst.length() - 2);
	const Vector<String> src_dirs = src.is_empty() ? Vector<String>() : src.split("/");
	const Vector<String> dst_dirs = dst.is_empty() ? Vector<String>() : dst.split("/");

	int common = 0;
	while (common < src_dirs.size() && common < dst_dirs.size() && src_dirs[common] == dst_dirs[common]) {
		common++;
	}

	String dir;
	for (int i = common; i < src_dirs.size(); i++) {
		dir += "../";
	}
	for (int i = common; i < dst_dirs.size(); i++) {
		dir += dst_dirs[i] + "/";
	}
	if (dir.is_empty()) {
		dir = "./";
	}
	return dir;
}

String String::relative_path_to_file(const String &p_path) const {
	const String dst = p_path.replace_char('\\', '/').get_base_dir();
	const String rel = relative_path_to(dst);
	if (rel == dst) {
		// No relative form exists (another drive or root).
		return p_path;
	}
	return rel + p_path.get_file();
}

bool String::is_valid_filename() const {
	const String stripped = strip_edges();
	if (*this != stripped) {
		return false;
	}
	if (stripped.is_empty()) {
		return false;
	}
	// "." and ".." name directories, never a file of their own.
	if (stripped == "." || stripped == "..") {
		return false;
	}
	const char32_t *src = get_data();
	for (int i = 0; i < length(); i++) {
		if (src[i] < 32 || _is_invalid_filename_char(src[i])) {
			return false;
		}
	}
	return true;
}

String String::validate_filename() const {
	String name = strip_edges();
	if (name.is_empty()) {
		// Blank input still yields a usable name.
		return "_";
	}
	if (name == "." || name == "..") {
		return name.replace_char('.', '_');
	}
	const char32_t *src = name.get_data();
	int i = 0;
	while (i < name.length() && src[i] >= 32 && !_is_invalid_filename_char(src[i])) {
		i++;
	}
	if (i == name.length()) {
		return name;
	}
	char32_t *dst = name.ptrw();
	for (; i < name.length(); i++) {
		if (dst[i] < 32 || _is_invalid_filename_char(dst[i])) {
			dst[i] = '_';
		}
	}
	return name;
}
