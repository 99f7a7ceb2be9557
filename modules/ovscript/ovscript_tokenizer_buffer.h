#pragma once

// Replays a binary token stream: the tokens of a script, already cut, with
// its names and constant values in tables and its line starts in two maps.
// Exported games ship scripts in this form in place of their text.
//
// Layout (little-endian): "OVSC", version (u32, 101), decompressed body size
// (i32; 0 when the body follows plain, else a Zstandard stream), then the
// body: four u32 counts (identifiers, constants, line starts, tokens), the
// identifier table (u32 length, then scrambled 32-bit code points), the
// constants in the binary value encoding, the line map and the column map
// ((token index, line) and (token index, column) u32 pairs) and the tokens
// (5 bytes, or 8 when bit 7 of the first byte is set: kind in bits 0-6,
// index in bits 8-31 of the first word, then the u32 line).

#include "core/templates/hash_map.h"
#include "modules/ovscript/ovscript_tokenizer.h"

class OVScriptTokenizerBuffer : public OVScriptTokenizer {
public:
	enum {
		TOKENIZER_VERSION = 101,
	};
	// Every byte of an identifier's code points is stored combined with this
	// value by exclusive or; writers use the same value.
	static constexpr uint8_t IDENTIFIER_SCRAMBLE = 0xB6;
	// The largest body size a stream may claim per byte of its compressed
	// body: far above what Zstandard makes of token streams, far below what
	// would let a small file ask for gigabytes.
	static constexpr int64_t MAX_DECOMPRESSION_RATIO = 1024;

private:
	Vector<StringName> identifiers;
	Vector<Variant> constants;
	HashMap<int, int> token_lines;
	HashMap<int, int> token_columns;
	Vector<Token> tokens;
	int current = 0;
	uint32_t current_line = 1;

	bool multiline_mode = false;
	LocalVector<int> indent_stack;
	LocalVector<LocalVector<int>> indent_stack_stack;
	int pending_indents = 0;
	bool last_token_was_newline = false;

	Token make_layout_token(Token::Type p_type) const;

public:
	Error set_code_buffer(const Vector<uint8_t> &p_buffer);
	Token decode_token(const uint8_t *p_buffer) const;

	virtual int get_cursor_line() const override { return 0; }
	virtual int get_cursor_column() const override { return 0; }
	virtual void set_cursor_position(int p_line, int p_column) override {}
	virtual void set_multiline_mode(bool p_state) override { multiline_mode = p_state; }
	virtual bool is_past_cursor() const override { return false; }
	virtual void push_expression_indented_block() override;
	virtual void pop_expression_indented_block() override;
	virtual bool is_text() override { return false; }

	virtual Token scan() override;
};
