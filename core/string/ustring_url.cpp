// Splitting a URL into scheme, host, port, path and fragment.

#include "core/string/ustring.h"

Error String::parse_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const {
	r_scheme = String();
	r_host = String();
	r_port = 0;
	r_path = String();
	r_fragment = String();

	String base = *this;

	// Scheme: letters, digits, "+", "-" and "." before "://".
	int pos = base.find("://");
	if (pos != -1) {
		bool is_scheme_valid = true;
		for (int i = 0; i < pos; i++) {
			const char32_t c = base[i];
			if (!is_ascii_alphanumeric_char(c) && c != '+' && c != '-' && c != '.') {
				is_scheme_valid = false;
				break;
			}
		}
		if (is_scheme_valid) {
			r_scheme = base.substr(0, pos + 3).to_lower();
			base = base.substr(pos + 3);
		}
	}

	// Fragment.
	pos = base.find_char('#');
	if (pos != -1) {
		r_fragment = base.substr(pos + 1);
		base = base.substr(0, pos);
	}

	// Path. The authority ends at the first "/" or "?": a query that follows
	// the host directly belongs to the path, which then starts at the root.
	const int slash = base.find_char('/');
	const int question = base.find_char('?');
	if (slash != -1 && (question == -1 || slash < question)) {
		r_path = base.substr(slash);
		base = base.substr(0, slash);
	} else if (question != -1) {
		r_path = "/" + base.substr(question);
		base = base.substr(0, question);
	}

	// User information ends at the last "@" of the authority.
	pos = base.rfind_char('@');
	if (pos != -1) {
		base = base.substr(pos + 1);
	}

	// Host and port.
	if (base.begins_with("[")) {
		// An IPv6 host in brackets.
		pos = base.rfind_char(']');
		if (pos == -1) {
			return ERR_INVALID_PARAMETER;
		}
		r_host = base.substr(1, pos - 1);
		base = base.substr(pos + 1);
	} else {
		pos = base.rfind_char(':');
		if (!base.is_empty() && pos != -1 && base.find_char(':') != pos) {
			// More than one colon outside brackets.
			return ERR_INVALID_PARAMETER;
		}
		if (pos != -1) {
			r_host = base.substr(0, pos);
			base = base.substr(pos);
		} else {
			r_host = base;
			base = String();
		}
	}
	if (r_host.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	r_host = r_host.to_lower();

	// Port.
	if (base.begins_with(":")) {
		base = base.substr(1);
		if (!base.is_valid_int()) {
			return ERR_INVALID_PARAMETER;
		}
		// Range-check the full value: narrowing first could wrap a huge
		// number into the valid range.
		const int64_t port = base.to_int();
		r_port = (int)CLAMP(port, (int64_t)INT32_MIN, (int64_t)INT32_MAX);
		if (port < 1 || port > 65535) {
			return ERR_INVALID_PARAMETER;
		}
	}
	// Text after an IPv6 host's closing bracket that is not a port is ignored.
	return OK;
}
