#include "modules/ovscript/ovscript_tokenizer_buffer.h"

#include "core/io/compression.h"
#include "core/io/marshalls.h"

using Token = OVScriptTokenizer::Token;

static uint32_t read_u32(const uint8_t *p_bytes) {
	return (uint32_t)p_bytes[0] | ((uint32_t)p_bytes[1] << 8) | ((uint32_t)p_bytes[2] << 16) | ((uint32_t)p_bytes[3] << 24);
}

// The value types a literal token can carry.
static bool is_literal_type(Variant::Type p_type) {
	switch (p_type) {
		case Variant::NIL:
		case Variant::BOOL:
		case Variant::INT:
		case Variant::FLOAT:
		case Variant::STRING:
		case Variant::STRING_NAME:
		case Variant::NODE_PATH:
			return true;
		default:
			return false;
	}
}

Token OVScriptTokenizerBuffer::decode_token(const uint8_t *p_buffer) const {
	const uint32_t word = read_u32(p_buffer);
	const uint32_t line = (p_buffer[0] & 0x80) ? read_u32(p_buffer + 4) : read_u32(p_buffer + 1);
	const uint32_t index = word >> 8;

	Token token((Token::Type)(word & 0x7F));
	token.start_line = (int)line;
	token.end_line = (int)line;
	if (token.type >= Token::TK_MAX) {
		return token; // The caller refuses the kind.
	}
	token.literal = token.type == Token::TK_CONST_NAN ? String("NAN") : String(token.get_name());

	switch (token.type) {
		case Token::TK_IDENTIFIER:
		case Token::TK_ANNOTATION:
			if (index >= (uint32_t)identifiers.size()) {
				Token error(Token::TK_ERROR);
				error.literal = "Identifier index out of bounds.";
				return error;
			}
			token.literal = identifiers[index];
			break;
		case Token::TK_LITERAL:
		case Token::TK_ERROR:
			if (index >= (uint32_t)constants.size()) {
				Token error(Token::TK_ERROR);
				error.literal = "Constant index out of bounds.";
				return error;
			}
			token.literal = constants[index];
			break;
		default:
			break;
	}
	return token;
}

Error OVScriptTokenizerBuffer::set_code_buffer(const Vector<uint8_t> &p_buffer) {
	const uint8_t *buf = p_buffer.ptr();
	ERR_FAIL_COND_V(p_buffer.size() < 12 || buf[0] != 'O' || buf[1] != 'V' || buf[2] != 'S' || buf[3] != 'C', ERR_INVALID_DATA);

	const uint32_t version = read_u32(&buf[4]);
	ERR_FAIL_COND_V_MSG(version != TOKENIZER_VERSION, ERR_INVALID_DATA, "Binary OVScript is not compatible with this engine version.");

	const int32_t decompressed_size = (int32_t)read_u32(&buf[8]);
	const int64_t stored_size = (int64_t)p_buffer.size() - 12;
	ERR_FAIL_COND_V_MSG(decompressed_size < 0, ERR_INVALID_DATA, "Invalid OVScript tokenizer buffer: negative body size.");

	Vector<uint8_t> contents;
	if (decompressed_size == 0) {
		contents = p_buffer.slice(12);
	} else {
		ERR_FAIL_COND_V_MSG((int64_t)decompressed_size > stored_size * MAX_DECOMPRESSION_RATIO, ERR_INVALID_DATA, "Error decompressing OVScript tokenizer buffer.");
		contents.resize(decompressed_size);
		const int64_t result = Compression::decompress(contents.ptrw(), contents.size(), &buf[12], stored_size, Compression::MODE_ZSTD);
		ERR_FAIL_COND_V_MSG(result != decompressed_size, ERR_INVALID_DATA, "Error decompressing OVScript tokenizer buffer.");
	}

	// Every count and length is checked against the bytes left before
	// anything is read or allocated, in 64-bit arithmetic.
	ERR_FAIL_COND_V_MSG(contents.size() < 16, ERR_INVALID_DATA, "Invalid OVScript tokenizer buffer: the body is too short.");
	const uint8_t *body = contents.ptr();
	const uint32_t identifier_count = read_u32(&body[0]);
	const uint32_t constant_count = read_u32(&body[4]);
	const uint32_t token_line_count = read_u32(&body[8]);
	const uint32_t token_count = read_u32(&body[12]);

	int64_t total_len = contents.size() - 16;
	const uint8_t *b = &body[16];

	ERR_FAIL_COND_V((int64_t)identifier_count * 4 > total_len, ERR_INVALID_DATA);
	identifiers.resize(identifier_count);
	for (uint32_t i = 0; i < identifier_count; i++) {
		ERR_FAIL_COND_V(total_len < 4, ERR_INVALID_DATA);
		const uint32_t len = read_u32(b);
		total_len -= 4;
		ERR_FAIL_COND_V((int64_t)len * 4 > total_len, ERR_INVALID_DATA);
		b += 4;
		LocalVector<char32_t> code_points;
		code_points.resize(len);
		for (uint32_t j = 0; j < len; j++) {
			uint8_t unit[4];
			for (uint32_t k = 0; k < 4; k++) {
				unit[k] = b[j * 4 + k] ^ IDENTIFIER_SCRAMBLE;
			}
			code_points[j] = (char32_t)read_u32(unit);
		}
		String text;
		text.append_utf32(code_points.ptr(), len);
		identifiers.write[i] = StringName(text);
		b += (int64_t)len * 4;
		total_len -= (int64_t)len * 4;
	}

	// A constant takes at least the four bytes of its type word.
	ERR_FAIL_COND_V((int64_t)constant_count * 4 > total_len, ERR_INVALID_DATA);
	constants.resize(constant_count);
	for (uint32_t i = 0; i < constant_count; i++) {
		Variant value;
		int used = 0;
		const Error err = decode_variant(value, b, (int)MIN(total_len, (int64_t)INT32_MAX), &used, false);
		if (err != OK) {
			return err;
		}
		ERR_FAIL_COND_V_MSG(!is_literal_type(value.get_type()), ERR_INVALID_DATA, "Invalid OVScript tokenizer buffer: a constant is of a type no token holds.");
		constants.write[i] = value;
		b += used;
		total_len -= used;
	}

	ERR_FAIL_COND_V((int64_t)token_line_count * 16 > total_len, ERR_INVALID_DATA);
	for (uint32_t i = 0; i < token_line_count; i++) {
		ERR_FAIL_COND_V(total_len < 8, ERR_INVALID_DATA);
		token_lines[(int)read_u32(b)] = (int)read_u32(b + 4);
		b += 8;
		total_len -= 8;
	}
	for (uint32_t i = 0; i < token_line_count; i++) {
		ERR_FAIL_COND_V(total_len < 8, ERR_INVALID_DATA);
		token_columns[(int)read_u32(b)] = (int)read_u32(b + 4);
		b += 8;
		total_len -= 8;
	}
	// Every line start has its column, counted from 1.
	for (const KeyValue<int, int> &E : token_lines) {
		const int *column = token_columns.getptr(E.key);
		ERR_FAIL_COND_V_MSG(column == nullptr || *column < 1, ERR_INVALID_DATA, "Invalid OVScript tokenizer buffer: a line start has no column.");
	}

	ERR_FAIL_COND_V((int64_t)token_count * 5 > total_len, ERR_INVALID_DATA);
	tokens.resize(token_count);
	for (uint32_t i = 0; i < token_count; i++) {
		const int64_t token_len = (*b & 0x80) ? 8 : 5;
		ERR_FAIL_COND_V(total_len < token_len, ERR_INVALID_DATA);
		const Token token = decode_token(b);
		ERR_FAIL_INDEX_V(token.type, Token::TK_MAX, ERR_INVALID_DATA);
		tokens.write[i] = token;
		b += token_len;
		total_len -= token_len;
	}

	ERR_FAIL_COND_V(total_len > 0, ERR_INVALID_DATA);
	return OK;
}

void OVScriptTokenizerBuffer::push_expression_indented_block() {
	indent_stack_stack.push_back(indent_stack);
}

void OVScriptTokenizerBuffer::pop_expression_indented_block() {
	ERR_FAIL_COND(indent_stack_stack.is_empty());
	indent_stack = indent_stack_stack[indent_stack_stack.size() - 1];
	indent_stack_stack.resize(indent_stack_stack.size() - 1);
}

Token OVScriptTokenizerBuffer::make_layout_token(Token::Type p_type) const {
	Token token(p_type);
	token.start_line = (int)current_line;
	token.end_line = (int)current_line;
	return token;
}

Token OVScriptTokenizerBuffer::scan() {
	// Closing dedents are made once; a loop stands for the rescan after them.
	for (;;) {
		if (current >= tokens.size() && !last_token_was_newline) {
			last_token_was_newline = true;
			return make_layout_token(Token::TK_NEWLINE);
		}

		if (pending_indents > 0) {
			pending_indents--;
			return make_layout_token(Token::TK_INDENT);
		}
		if (pending_indents < 0) {
			pending_indents++;
			return make_layout_token(Token::TK_DEDENT);
		}

		if (current >= tokens.size()) {
			if (!indent_stack.is_empty()) {
				pending_indents -= (int)indent_stack.size();
				indent_stack.clear();
				continue;
			}
			return Token(Token::TK_EOF);
		}

		if (!last_token_was_newline) {
			const int *line = token_lines.getptr(current);
			if (line) {
				current_line = (uint32_t)*line;
				const uint32_t column = (uint32_t)token_columns[current];
				if (!multiline_mode) {
					const uint32_t width = column - 1;
					uint32_t previous = indent_stack.is_empty() ? 0 : (uint32_t)indent_stack[indent_stack.size() - 1];
					if (width > previous) {
						indent_stack.push_back((int)width);
						pending_indents++;
					} else {
						while (width < previous) {
							pending_indents--;
							indent_stack.resize(indent_stack.size() - 1);
							if (indent_stack.is_empty()) {
								break;
							}
							previous = (uint32_t)indent_stack[indent_stack.size() - 1];
						}
					}
					last_token_was_newline = true;
					return make_layout_token(Token::TK_NEWLINE);
				}
			}
		}

		last_token_was_newline = false;
		return tokens[current++];
	}
}
