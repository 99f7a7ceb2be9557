#include "core/io/xml_parser.h"

#include "core/io/file_access.h"
#include "core/object/class_db_binding.h"

#include <algorithm>
#include <cstring>

// Every scan below is bounded by the end of the document and also stops at a
// zero byte: a zero byte ends the document wherever it appears. A caller's
// buffer need not end with one.

namespace {

inline bool _is_white_space(uint8_t p_char) {
	return p_char == ' ' || p_char == '\t' || p_char == '\n' || p_char == '\r';
}

inline bool _at_end(const uint8_t *p_pos, const uint8_t *p_end) {
	return p_pos >= p_end || *p_pos == 0;
}

inline String _utf8(const uint8_t *p_from, const uint8_t *p_to) {
	return String::utf8((const char *)p_from, p_to - p_from);
}

// Text and attribute values have their references replaced; most have none.
inline String _utf8_unescaped(const uint8_t *p_from, const uint8_t *p_to) {
	String text = _utf8(p_from, p_to);
	if (p_to > p_from && memchr(p_from, '&', p_to - p_from)) {
		return text.xml_unescape();
	}
	return text;
}

// The text from p_start up to the next '>' or the end; r_cursor moves past that '>'.
inline String _text_to_close(const uint8_t *p_start, const uint8_t *p_end, const uint8_t *&r_cursor) {
	const uint8_t *p = p_start;
	while (!_at_end(p, p_end) && *p != '>') {
		p++;
	}
	r_cursor = _at_end(p, p_end) ? p : p + 1;
	return _utf8(p_start, p);
}

// The text from p_start up to p_mark p_mark '>' ("]]>", "-->") or the end;
// r_cursor moves past that ending.
inline String _text_to_ending(const uint8_t *p_start, const uint8_t *p_end, uint8_t p_mark, const uint8_t *&r_cursor) {
	const uint8_t *p = p_start;
	while (!_at_end(p, p_end)) {
		if (*p == p_mark && p + 2 < p_end && p[1] == p_mark && p[2] == '>') {
			r_cursor = p + 3;
			return _utf8(p_start, p);
		}
		p++;
	}
	r_cursor = p;
	return _utf8(p_start, p);
}

} // namespace

void XMLParser::_parse_closing_tag(const uint8_t *p_end) {
	node_type = NODE_ELEMENT_END;
	empty_element = false;
	attributes.clear();

	node_name = _text_to_close(cursor + 1, p_end, cursor); // Past the slash.
}

void XMLParser::_parse_instruction(const uint8_t *p_end) {
	node_type = NODE_UNKNOWN;

	// The text keeps the question marks at both ends.
	node_name = _text_to_close(cursor, p_end, cursor);
}

void XMLParser::_parse_cdata(const uint8_t *p_end) {
	node_type = NODE_CDATA;

	// Over "![CDATA[": the word itself is not checked.
	const uint8_t *p = cursor;
	for (int i = 0; i < 8; i++) {
		if (_at_end(p, p_end)) {
			node_name = String();
			cursor = p;
			return;
		}
		p++;
	}

	node_name = _text_to_ending(p, p_end, ']', cursor);
}

void XMLParser::_parse_comment(const uint8_t *p_end) {
	node_type = NODE_COMMENT;

	const uint8_t *p = cursor + 1; // Past the exclamation mark.
	if (p + 1 < p_end && p[0] == '-' && p[1] == '-') {
		node_name = _text_to_ending(p + 2, p_end, '-', cursor);
		return;
	}

	// Any other declaration runs to its matching greater-than sign, so that a
	// document type with an internal subset is one node.
	const uint8_t *start = p;
	int depth = 1;
	while (!_at_end(p, p_end)) {
		if (*p == '<') {
			depth++;
		} else if (*p == '>') {
			depth--;
			if (depth == 0) {
				break;
			}
		}
		p++;
	}
	node_name = _utf8(start, p);
	cursor = _at_end(p, p_end) ? p : p + 1;
}

void XMLParser::_parse_opening_tag(const uint8_t *p_end) {
	node_type = NODE_ELEMENT;
	empty_element = false;
	attributes.clear();

	const uint8_t *name = cursor;
	const uint8_t *p = name;
	while (!_at_end(p, p_end) && !_is_white_space(*p) && *p != '>') {
		p++;
	}
	const uint8_t *name_end = p;

	while (!_at_end(p, p_end) && *p != '>') {
		if (_is_white_space(*p)) {
			p++;
			continue;
		}
		if (*p == '/') {
			p++;
			empty_element = true;
			break;
		}

		const uint8_t *attr_name = p;
		while (!_at_end(p, p_end) && !_is_white_space(*p) && *p != '=') {
			p++;
		}
		if (_at_end(p, p_end)) {
			break;
		}
		const uint8_t *attr_name_end = p;

		// A value is the next quoted string, wherever it starts.
		p++;
		while (!_at_end(p, p_end) && *p != '"' && *p != '\'') {
			p++;
		}
		if (_at_end(p, p_end)) {
			break;
		}
		const uint8_t quote = *p;
		p++;
		const uint8_t *value = p;
		while (!_at_end(p, p_end) && *p != quote) {
			p++;
		}
		const uint8_t *value_end = p;
		if (!_at_end(p, p_end)) {
			p++;
		}

		Attribute attr;
		attr.name = _utf8(attr_name, attr_name_end);
		attr.value = _utf8_unescaped(value, value_end);
		attributes.push_back(std::move(attr));
	}

	// "<br/>": the slash ends up in the name.
	if (name_end > name && name_end[-1] == '/') {
		name_end--;
		empty_element = true;
	}
	node_name = _utf8(name, name_end);
	cursor = _at_end(p, p_end) ? p : p + 1;
}

bool XMLParser::_parse_current_node() {
	const uint8_t *end = data + length;
	const uint8_t *p = cursor;
	while (!_at_end(p, end) && *p != '<') {
		p++;
	}

	if (p != cursor) {
		bool dropped = false;
		if (p - cursor <= 2) {
			dropped = true;
			for (const uint8_t *c = cursor; c < p; c++) {
				if (!_is_white_space(*c)) {
					dropped = false;
					break;
				}
			}
		}
		if (!dropped) {
			node_type = NODE_TEXT;
			node_name = _utf8_unescaped(cursor, p);
			cursor = p;
			return true;
		}
		cursor = p;
	}

	// Nothing but a line break or the like was left.
	if (_at_end(cursor, end)) {
		return false;
	}
	// A lone less-than sign at the end starts no node.
	if (_at_end(cursor + 1, end)) {
		cursor++;
		return false;
	}

	cursor++; // Past the less-than sign.
	switch (*cursor) {
		case '/':
			_parse_closing_tag(end);
			break;
		case '?':
			_parse_instruction(end);
			break;
		case '!':
			if (cursor + 1 < end && cursor[1] == '[') {
				_parse_cdata(end);
			} else {
				_parse_comment(end);
			}
			break;
		default:
			_parse_opening_tag(end);
			break;
	}
	return true;
}

Error XMLParser::read() {
	if (!cursor) {
		return ERR_FILE_EOF;
	}
	const uint64_t offset = (uint64_t)(cursor - data);
	if (offset >= length || *cursor == 0) {
		return ERR_FILE_EOF;
	}

	const uint8_t *start = cursor;
	const bool found = _parse_current_node();
	current_line += (uint64_t)std::count(start, cursor, (uint8_t)'\n');
	if (!found) {
		return ERR_FILE_EOF;
	}
	node_offset = offset;
	return OK;
}

XMLParser::NodeType XMLParser::get_node_type() const {
	return node_type;
}

String XMLParser::get_node_name() const {
	ERR_FAIL_COND_V(node_type == NODE_TEXT, "");
	return node_name;
}

String XMLParser::get_node_data() const {
	ERR_FAIL_COND_V(node_type != NODE_TEXT, "");
	return node_name;
}

uint64_t XMLParser::get_node_offset() const {
	return node_offset;
}

int XMLParser::get_attribute_count() const {
	return (int)attributes.size();
}

String XMLParser::get_attribute_name(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), "");
	return attributes[p_idx].name;
}

String XMLParser::get_attribute_value(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, attributes.size(), "");
	return attributes[p_idx].value;
}

bool XMLParser::has_attribute(const String &p_name) const {
	for (const Attribute &attr : attributes) {
		if (attr.name == p_name) {
			return true;
		}
	}
	return false;
}

String XMLParser::get_named_attribute_value(const String &p_name) const {
	int idx = -1;
	for (uint32_t i = 0; i < attributes.size(); i++) {
		if (attributes[i].name == p_name) {
			idx = (int)i;
			break;
		}
	}
	ERR_FAIL_COND_V_MSG(idx < 0, "", vformat("Attribute not found: '%s'.", p_name));
	return attributes[idx].value;
}

String XMLParser::get_named_attribute_value_safe(const String &p_name) const {
	for (const Attribute &attr : attributes) {
		if (attr.name == p_name) {
			return attr.value;
		}
	}
	return String();
}

bool XMLParser::is_empty() const {
	return empty_element;
}

uint64_t XMLParser::get_current_line() const {
	return current_line;
}

void XMLParser::skip_section() {
	if (empty_element) {
		return;
	}
	// Names are not compared: the depth alone finds the closing tag.
	int depth = 1;
	while (depth > 0 && read() == OK) {
		if (node_type == NODE_ELEMENT && !empty_element) {
			depth++;
		} else if (node_type == NODE_ELEMENT_END) {
			depth--;
		}
	}
}

Error XMLParser::seek(uint64_t p_pos) {
	ERR_FAIL_NULL_V(data, ERR_FILE_EOF);
	ERR_FAIL_COND_V(p_pos >= length, ERR_FILE_EOF);
	cursor = data + p_pos;
	return read();
}

void XMLParser::_set_document(const uint8_t *p_data, uint64_t p_length) {
	data = p_data;
	cursor = p_data;
	length = p_length;
	current_line = 0;
}

Error XMLParser::open(const String &p_path) {
	Error err;
	Ref<FileAccess> file = FileAccess::open(p_path, FileAccess::READ, &err);
	ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Cannot open file '%s'.", p_path));

	length = file->get_length();
	ERR_FAIL_COND_V(length < 1, ERR_FILE_CORRUPT);

	owned_buffer.reset();
	owned_buffer.resize(length + 1);
	uint8_t *buffer = owned_buffer.ptr();
	const int64_t got = file->get_buffer(buffer, length);
	// A short read leaves zero bytes, which end the document there.
	const uint64_t filled = got > 0 ? (uint64_t)got : 0;
	memset(buffer + filled, 0, length + 1 - filled);
	_set_document(buffer, length);
	return OK;
}

Error XMLParser::open_buffer(const Vector<uint8_t> &p_buffer) {
	ERR_FAIL_COND_V(p_buffer.is_empty(), ERR_INVALID_DATA);

	const uint64_t size = (uint64_t)p_buffer.size();
	owned_buffer.reset();
	owned_buffer.resize(size + 1);
	uint8_t *buffer = owned_buffer.ptr();
	memcpy(buffer, p_buffer.ptr(), size);
	buffer[size] = 0;
	_set_document(buffer, size);
	return OK;
}

Error XMLParser::_open_buffer(const uint8_t *p_buffer, size_t p_size) {
	ERR_FAIL_COND_V(p_size == 0, ERR_INVALID_DATA);
	ERR_FAIL_NULL_V(p_buffer, ERR_INVALID_DATA);

	owned_buffer.reset();
	_set_document(p_buffer, p_size);
	return OK;
}

void XMLParser::_bind_methods() {
	ClassDB::bind_method(D_METHOD("read"), &XMLParser::read);
	ClassDB::bind_method(D_METHOD("get_node_type"), &XMLParser::get_node_type);
	ClassDB::bind_method(D_METHOD("get_node_name"), &XMLParser::get_node_name);
	ClassDB::bind_method(D_METHOD("get_node_data"), &XMLParser::get_node_data);
	ClassDB::bind_method(D_METHOD("get_node_offset"), &XMLParser::get_node_offset);
	ClassDB::bind_method(D_METHOD("get_attribute_count"), &XMLParser::get_attribute_count);
	ClassDB::bind_method(D_METHOD("get_attribute_name", "idx"), &XMLParser::get_attribute_name);
	ClassDB::bind_method(D_METHOD("get_attribute_value", "idx"), &XMLParser::get_attribute_value);
	ClassDB::bind_method(D_METHOD("has_attribute", "name"), &XMLParser::has_attribute);
	ClassDB::bind_method(D_METHOD("get_named_attribute_value", "name"), &XMLParser::get_named_attribute_value);
	ClassDB::bind_method(D_METHOD("get_named_attribute_value_safe", "name"), &XMLParser::get_named_attribute_value_safe);
	ClassDB::bind_method(D_METHOD("is_empty"), &XMLParser::is_empty);
	ClassDB::bind_method(D_METHOD("get_current_line"), &XMLParser::get_current_line);
	ClassDB::bind_method(D_METHOD("skip_section"), &XMLParser::skip_section);
	ClassDB::bind_method(D_METHOD("seek", "position"), &XMLParser::seek);
	ClassDB::bind_method(D_METHOD("open", "file"), &XMLParser::open);
	ClassDB::bind_method(D_METHOD("open_buffer", "buffer"), &XMLParser::open_buffer);

	BIND_ENUM_CONSTANT(NODE_NONE);
	BIND_ENUM_CONSTANT(NODE_ELEMENT);
	BIND_ENUM_CONSTANT(NODE_ELEMENT_END);
	BIND_ENUM_CONSTANT(NODE_TEXT);
	BIND_ENUM_CONSTANT(NODE_COMMENT);
	BIND_ENUM_CONSTANT(NODE_CDATA);
	BIND_ENUM_CONSTANT(NODE_UNKNOWN);
}
