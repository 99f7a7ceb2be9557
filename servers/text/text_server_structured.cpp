// Splitting of structured text (addresses, paths, lists, script source) into
// ranges that are laid out one by one, each with its own direction.

#include "servers/text/text_server.h"

#include "core/string/ustring.h"

namespace {

using TS = TextServer;

// Splits at every separator the predicate accepts: the pieces between them
// find their own direction, the separators are left to right.
template <typename F>
void split_at_separators(TypedArray<Vector3i> &r_ranges, const String &p_text, F p_is_separator) {
	const int len = p_text.length();
	int prev = 0;
	for (int i = 0; i < len; i++) {
		if (p_is_separator(p_text[i])) {
			if (prev != i) {
				r_ranges.push_back(Vector3i(prev, i, TS::DIRECTION_AUTO));
			}
			r_ranges.push_back(Vector3i(i, i + 1, TS::DIRECTION_LTR));
			prev = i + 1;
		}
	}
	if (prev != len) {
		r_ranges.push_back(Vector3i(prev, len, TS::DIRECTION_AUTO));
	}
}

void parse_email(TypedArray<Vector3i> &r_ranges, const String &p_text) {
	const int len = p_text.length();
	bool local = true;
	int prev = 0;
	for (int i = 0; i < len; i++) {
		const char32_t c = p_text[i];
		if ((local && c == '@') || (!local && c == '.')) {
			if (local || prev != i) {
				r_ranges.push_back(Vector3i(prev, i, TS::DIRECTION_AUTO));
			}
			r_ranges.push_back(Vector3i(i, i + 1, TS::DIRECTION_LTR));
			prev = i + 1;
			local = false;
		}
	}
	if (prev != len) {
		r_ranges.push_back(Vector3i(prev, len, TS::DIRECTION_AUTO));
	}
}

void parse_list(TypedArray<Vector3i> &r_ranges, const Array &p_args, const String &p_text) {
	if (p_args.size() != 1 || (p_args[0].get_type() != Variant::STRING && p_args[0].get_type() != Variant::STRING_NAME)) {
		return;
	}
	const String delimiter = p_args[0];
	// Offsets advance by the delimiter's real length, so that a longer
	// delimiter never moves ranges past the text.
	const int step = delimiter.length();
	const Vector<String> items = p_text.split(delimiter, true);
	int prev = 0;
	for (int i = 0; i < items.size(); i++) {
		const int n = items[i].length();
		if (n > 0) {
			r_ranges.push_back(Vector3i(prev, prev + n, TS::DIRECTION_INHERITED));
		}
		if (i < items.size() - 1 && step > 0) {
			r_ranges.push_back(Vector3i(prev + n, prev + n + step, TS::DIRECTION_INHERITED));
		}
		prev += n + step;
	}
}

void parse_script(TypedArray<Vector3i> &r_ranges, const String &p_text) {
	enum State {
		PLAIN,
		DOUBLE_QUOTED,
		SINGLE_QUOTED,
		IDENTIFIER,
	};
	const int len = p_text.length();
	State state = PLAIN;
	int prev = 0;
	int i = 0;
	auto piece = [&](int p_end) {
		if (prev != p_end) {
			r_ranges.push_back(Vector3i(prev, p_end, TS::DIRECTION_AUTO));
		}
	};
	while (i < len) {
		const char32_t c = p_text[i];
		switch (state) {
			case DOUBLE_QUOTED:
			case SINGLE_QUOTED: {
				const char32_t quote = state == DOUBLE_QUOTED ? '"' : '\'';
				if (c == quote) {
					piece(i);
					r_ranges.push_back(Vector3i(i, i + 1, TS::DIRECTION_LTR));
					prev = i + 1;
					state = PLAIN;
					i++;
				} else if (c == '\\') {
					i += 2;
				} else {
					i++;
				}
			} break;
			case IDENTIFIER: {
				if (!is_unicode_identifier_continue(c)) {
					// The character that ends an identifier is not looked at
					// again: it joins the next piece as plain text.
					if (prev != i) {
						r_ranges.push_back(Vector3i(prev, i, TS::DIRECTION_AUTO));
						prev = i;
					}
					state = PLAIN;
				}
				i++;
			} break;
			case PLAIN: {
				if (is_unicode_identifier_start(c)) {
					if (prev != i) {
						r_ranges.push_back(Vector3i(prev, i, TS::DIRECTION_AUTO));
						prev = i;
					}
					state = IDENTIFIER;
					i++;
				} else if (c == '"' || c == '\'') {
					piece(i);
					r_ranges.push_back(Vector3i(i, i + 1, TS::DIRECTION_LTR));
					prev = i + 1;
					state = c == '"' ? DOUBLE_QUOTED : SINGLE_QUOTED;
					i++;
				} else if (c == '#') {
					piece(i);
					// The comment runs to the end of the text and is the last
					// range.
					r_ranges.push_back(Vector3i(i, len, TS::DIRECTION_AUTO));
					prev = len;
					i = len;
				} else {
					i++;
				}
			} break;
		}
	}
	if (prev < len) {
		r_ranges.push_back(Vector3i(prev, len, TS::DIRECTION_AUTO));
	}
}

} // namespace

TypedArray<Vector3i> TextServer::parse_structured_text(StructuredTextParser p_parser_type, const Array &p_args, const String &p_text) const {
	TypedArray<Vector3i> ranges;
	switch (p_parser_type) {
		case STRUCTURED_TEXT_URI:
			split_at_separators(ranges, p_text, [](char32_t c) {
				return c == '&' || c == '.' || c == '/' || c == ':' || c == '=' || c == '?' || c == '@' || c == '\\' || c == '#';
			});
			break;
		case STRUCTURED_TEXT_FILE:
			split_at_separators(ranges, p_text, [](char32_t c) { return c == '/' || c == '\\' || c == ':'; });
			break;
		case STRUCTURED_TEXT_EMAIL:
			parse_email(ranges, p_text);
			break;
		case STRUCTURED_TEXT_LIST:
			parse_list(ranges, p_args, p_text);
			break;
		case STRUCTURED_TEXT_OVSCRIPT:
			parse_script(ranges, p_text);
			break;
		case STRUCTURED_TEXT_DEFAULT:
		case STRUCTURED_TEXT_CUSTOM:
		default:
			ranges.push_back(Vector3i(0, p_text.length(), DIRECTION_INHERITED));
			break;
	}
	return ranges;
}
