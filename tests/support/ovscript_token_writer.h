#pragma once

// Writes the binary token stream of a script from its text, for tests of the
// stream's reader and of the parser's binary entry: the text tokenizer cuts
// the text, the layout tokens become the line and column maps, names and
// values go into their tables.

#include "core/io/compression.h"
#include "core/io/marshalls.h"
#include "core/templates/hash_map.h"
#include "modules/ovscript/ovscript_tokenizer.h"
#include "modules/ovscript/ovscript_tokenizer_buffer.h"

#include <cstdint>
#include <vector>

namespace ovscript_token_writer {

inline void put_u32(std::vector<uint8_t> &r_out, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_out.push_back((uint8_t)(p_value >> (8 * i)));
	}
}

// One token as the stream holds it: the 8-byte form when it has an index.
inline void put_token(std::vector<uint8_t> &r_out, uint32_t p_type, uint32_t p_index, uint32_t p_line, bool p_long) {
	if (p_long) {
		put_u32(r_out, p_type | 0x80 | (p_index << 8));
		put_u32(r_out, p_line);
	} else {
		r_out.push_back((uint8_t)p_type);
		put_u32(r_out, p_line);
	}
}

struct Body {
	std::vector<String> identifiers;
	std::vector<Variant> constants;
	std::vector<std::pair<uint32_t, uint32_t>> lines; // (token index, line)
	std::vector<std::pair<uint32_t, uint32_t>> columns; // (token index, column)
	std::vector<uint8_t> tokens;
	uint32_t token_count = 0;

	std::vector<uint8_t> bytes() const {
		std::vector<uint8_t> out;
		put_u32(out, (uint32_t)identifiers.size());
		put_u32(out, (uint32_t)constants.size());
		put_u32(out, (uint32_t)lines.size());
		put_u32(out, token_count);
		for (const String &name : identifiers) {
			put_u32(out, (uint32_t)name.length());
			for (int i = 0; i < name.length(); i++) {
				const uint32_t code = (uint32_t)name[i];
				for (int k = 0; k < 4; k++) {
					out.push_back((uint8_t)(code >> (8 * k)) ^ OVScriptTokenizerBuffer::IDENTIFIER_SCRAMBLE);
				}
			}
		}
		for (const Variant &value : constants) {
			int len = 0;
			encode_variant(value, nullptr, len);
			const size_t at = out.size();
			out.resize(at + len);
			encode_variant(value, out.data() + at, len, len);
		}
		for (const auto &line : lines) {
			put_u32(out, line.first);
			put_u32(out, line.second);
		}
		for (const auto &column : columns) {
			put_u32(out, column.first);
			put_u32(out, column.second);
		}
		out.insert(out.end(), tokens.begin(), tokens.end());
		return out;
	}
};

// The stream's bytes: header and body, the body compressed when asked.
inline Vector<uint8_t> stream_bytes(const std::vector<uint8_t> &p_body, bool p_compress, uint32_t p_version = OVScriptTokenizerBuffer::TOKENIZER_VERSION) {
	std::vector<uint8_t> out = { 'O', 'V', 'S', 'C' };
	put_u32(out, p_version);
	if (p_compress) {
		put_u32(out, (uint32_t)p_body.size());
		std::vector<uint8_t> packed(Compression::get_max_compressed_buffer_size((int64_t)p_body.size()));
		const int64_t size = Compression::compress(packed.data(), p_body.data(), (int64_t)p_body.size());
		out.insert(out.end(), packed.begin(), packed.begin() + size);
	} else {
		put_u32(out, 0);
		out.insert(out.end(), p_body.begin(), p_body.end());
	}
	Vector<uint8_t> bytes;
	bytes.resize((int64_t)out.size());
	for (size_t i = 0; i < out.size(); i++) {
		bytes.write[(int64_t)i] = out[i];
	}
	return bytes;
}

// The body of a script's text: every token but the layout ones, the first
// token of each line (the first of all, and every token after a newline)
// marked with its line and column.
inline Body body_from_text(const String &p_source) {
	Body body;
	HashMap<String, uint32_t> identifier_index;
	OVScriptTokenizerText tokenizer;
	tokenizer.set_source_code(p_source);
	bool line_start = true;
	// No text has more tokens than this; the bound only stops a tokenizer fault.
	const int64_t most_tokens = (int64_t)p_source.length() * 4 + 64;
	for (int64_t guard = 0; guard < most_tokens; guard++) {
		const OVScriptTokenizer::Token token = tokenizer.scan();
		if (token.type == OVScriptTokenizer::Token::TK_EOF) {
			break;
		}
		if (token.type == OVScriptTokenizer::Token::TK_NEWLINE) {
			line_start = true;
			continue;
		}
		if (token.type == OVScriptTokenizer::Token::TK_INDENT || token.type == OVScriptTokenizer::Token::TK_DEDENT) {
			continue;
		}
		if (line_start) {
			body.lines.push_back({ body.token_count, (uint32_t)token.start_line });
			body.columns.push_back({ body.token_count, (uint32_t)token.start_column });
			line_start = false;
		}
		uint32_t index = 0;
		bool has_index = false;
		switch (token.type) {
			case OVScriptTokenizer::Token::TK_IDENTIFIER:
			case OVScriptTokenizer::Token::TK_ANNOTATION: {
				const String name = token.literal;
				if (!identifier_index.has(name)) {
					identifier_index[name] = (uint32_t)body.identifiers.size();
					body.identifiers.push_back(name);
				}
				index = identifier_index[name];
				has_index = true;
			} break;
			case OVScriptTokenizer::Token::TK_LITERAL:
			case OVScriptTokenizer::Token::TK_ERROR:
				index = (uint32_t)body.constants.size();
				body.constants.push_back(token.literal);
				has_index = true;
				break;
			default:
				break;
		}
		put_token(body.tokens, (uint32_t)token.type, index, (uint32_t)token.start_line, has_index);
		body.token_count++;
	}
	return body;
}

} // namespace ovscript_token_writer
