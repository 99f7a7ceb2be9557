#pragma once

// A small pull parser for XML text. Each `read` moves to the next node
// (element, closing tag, text, comment, CDATA section or instruction) and
// exposes its name or text, its attributes, byte offset and line. It builds
// no tree, validates nothing, knows no namespaces and does not interpret
// document type declarations; entity and character references are replaced
// in text and attribute values. Malformed input never fails: a missing
// terminator runs to the end of the document.

#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"

class XMLParser : public RefCounted {
	OVCLASS(XMLParser, RefCounted);

public:
	enum NodeType {
		NODE_NONE,
		NODE_ELEMENT,
		NODE_ELEMENT_END,
		NODE_TEXT,
		NODE_COMMENT,
		NODE_CDATA,
		NODE_UNKNOWN,
	};

private:
	struct Attribute {
		String name;
		String value;
	};

	// Copy of the document plus one zero byte; empty for a caller-owned buffer.
	LocalVector<uint8_t, uint64_t, false, true> owned_buffer;
	const uint8_t *data = nullptr;
	const uint8_t *cursor = nullptr;
	// Document bytes, the added zero byte not counted. Every scan stops here
	// or at a zero byte, whichever comes first.
	uint64_t length = 0;
	uint64_t current_line = 0;

	String node_name;
	bool empty_element = false;
	NodeType node_type = NODE_NONE;
	uint64_t node_offset = 0;
	LocalVector<Attribute> attributes;

	// Reads the node at the cursor; false when only dropped whitespace or
	// a lone less-than sign was left before the end.
	bool _parse_current_node();
	void _parse_closing_tag(const uint8_t *p_end);
	void _parse_instruction(const uint8_t *p_end);
	void _parse_cdata(const uint8_t *p_end);
	void _parse_comment(const uint8_t *p_end);
	void _parse_opening_tag(const uint8_t *p_end);
	void _set_document(const uint8_t *p_data, uint64_t p_length);

protected:
	static void _bind_methods();

public:
	Error read();
	NodeType get_node_type() const;
	String get_node_name() const;
	String get_node_data() const;
	uint64_t get_node_offset() const;
	int get_attribute_count() const;
	String get_attribute_name(int p_idx) const;
	String get_attribute_value(int p_idx) const;
	bool has_attribute(const String &p_name) const;
	String get_named_attribute_value(const String &p_name) const;
	String get_named_attribute_value_safe(const String &p_name) const;
	bool is_empty() const;
	uint64_t get_current_line() const;

	void skip_section();
	Error seek(uint64_t p_pos);

	Error open(const String &p_path);
	Error open_buffer(const Vector<uint8_t> &p_buffer);
	// Reads the caller's bytes in place, without a copy: they must outlive
	// the parsing. They need not end with a zero byte.
	Error _open_buffer(const uint8_t *p_buffer, size_t p_size);
};

VARIANT_ENUM_CAST(XMLParser::NodeType);
