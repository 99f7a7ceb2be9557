#pragma once

// The text notation of values: character streams, the tokenizer, the tag and
// assignment readers and the value reader (VariantParser), and the value
// writer (VariantWriter).

#include "core/io/file_access.h"
#include "core/io/resource.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant.h"

class VariantParser {
public:
	// A character source with its own read-ahead buffer, one pushed-back
	// character and a sticky end flag.
	struct Stream {
	private:
		enum { READAHEAD_SIZE = 2048 };
		char32_t readahead_buffer[READAHEAD_SIZE];
		uint32_t readahead_pointer = 0;
		uint32_t readahead_filled = 0;
		bool eof = false;

	protected:
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) = 0;
		virtual bool _is_eof() const = 0;

	public:
		// Set by the creator before the first read: on, a refill asks for
		// READAHEAD_SIZE characters; off, for one, so that a file's position
		// stays just past the last character delivered.
		bool readahead_enabled = true;
		char32_t saved = 0;

		// The next character, or 0 when the source has nothing more.
		_FORCE_INLINE_ char32_t get_char() {
			if (readahead_pointer < readahead_filled) {
				return readahead_buffer[readahead_pointer++];
			}
			readahead_filled = _read_buffer(readahead_buffer, readahead_enabled ? READAHEAD_SIZE : 1);
			readahead_pointer = 1;
			if (readahead_filled) {
				return readahead_buffer[0];
			}
			eof = true;
			return 0;
		}
		_FORCE_INLINE_ bool is_eof() const { return readahead_enabled ? eof : _is_eof(); }
		// The characters already buffered that get_char() would deliver
		// next, for reading in place; consume() then takes the first p_count.
		_FORCE_INLINE_ const char32_t *peek_buffered(uint32_t &r_count) const {
			r_count = readahead_pointer < readahead_filled ? readahead_filled - readahead_pointer : 0;
			return readahead_buffer + readahead_pointer;
		}
		_FORCE_INLINE_ void consume(uint32_t p_count) { readahead_pointer += p_count; }
		// True when the characters are the bytes of UTF-8 text.
		virtual bool is_utf8() const = 0;

		virtual ~Stream() {}
	};

	// The bytes of an open file, one per character.
	struct StreamFile : public Stream {
	protected:
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		virtual bool _is_eof() const override;

	public:
		Ref<FileAccess> f;

		virtual bool is_utf8() const override;

		StreamFile(bool p_readahead_enabled = true) { readahead_enabled = p_readahead_enabled; }
	};

	// The code points of a String.
	struct StreamString : public Stream {
	protected:
		virtual uint32_t _read_buffer(char32_t *p_buffer, uint32_t p_num_chars) override;
		virtual bool _is_eof() const override;

	public:
		String s;
		// Index of the next code point to fetch; past the length once a read
		// found nothing left.
		int pos = 0;

		virtual bool is_utf8() const override;

		StreamString(bool p_readahead_enabled = true) { readahead_enabled = p_readahead_enabled; }
	};

	typedef Error (*ParseResourceFunc)(void *p_self, Stream *p_stream, Ref<Resource> &r_res, int &line, String &r_err_str);

	struct ResourceParser {
		void *userdata = nullptr;
		ParseResourceFunc resource_func = nullptr;
		ParseResourceFunc ext_resource_func = nullptr;
		ParseResourceFunc sub_resource_func = nullptr;
	};

	enum TokenType {
		TK_CURLY_BRACKET_OPEN,
		TK_CURLY_BRACKET_CLOSE,
		TK_BRACKET_OPEN,
		TK_BRACKET_CLOSE,
		TK_PARENTHESIS_OPEN,
		TK_PARENTHESIS_CLOSE,
		TK_IDENTIFIER,
		TK_STRING,
		TK_STRING_NAME,
		TK_NUMBER,
		TK_COLOR,
		TK_COLON,
		TK_COMMA,
		TK_PERIOD,
		TK_EQUAL,
		TK_EOF,
		TK_ERROR,
		TK_MAX
	};

	struct Token {
		TokenType type = TK_EOF;
		Variant value;
		// A number token's value correctly rounded to 32 bits, straight from
		// its text (rounding the 64-bit value again can land one step off).
		float value_f32 = 0.0f;
	};

	struct Tag {
		String name;
		HashMap<String, Variant> fields;
	};

	// Nesting limit of arrays, dictionaries, typed containers and objects.
	static constexpr int MAX_NESTING_DEPTH = 256;

	// Names of the token kinds in error messages.
	static const char *tk_name[TK_MAX];

private:
	template <typename T>
	static Error _parse_construct(Stream *p_stream, LocalVector<T> &r_construct, int &line, String &r_err_str);
	// Reads "number," units of a float list straight from the stream's
	// buffer into r_construct, up to anything else (a name, a comment, the
	// buffer's end); -1 when ")" closed the list, else the count of units.
	template <typename T>
	static int _read_simple_numbers(Stream *p_stream, LocalVector<T> &r_construct, int &line);
	static Error _parse_byte_array(Stream *p_stream, Vector<uint8_t> &r_construct, int &line, String &r_err_str);
	// A packed array after its name; Traits is a PackedArrayTraits (packed_array_layout.h).
	template <typename Traits>
	static Error _parse_packed(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str);
	static Error _parse_dictionary(Dictionary &object, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser = nullptr, bool p_allow_objects = false, int p_depth = 0);
	static Error _parse_array(Array &array, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser = nullptr, bool p_allow_objects = false, int p_depth = 0);
	static Error _parse_tag(Token &token, Stream *p_stream, int &line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser = nullptr, bool p_simple_tag = false, bool p_allow_objects = false);
	static Error _parse_object(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth);
	static Error _parse_resource(const String &p_id, Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects);
	static Error _parse_typed_array(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth);
	static Error _parse_typed_dictionary(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth);
	// The steps of parse_value: values named by an identifier, math types
	// (p_form is the reader's table entry) and handles.
	static Error _parse_identifier_value(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth);
	static Error _parse_math_value(const void *p_form, Variant &value, Stream *p_stream, int &line, String &r_err_str);
	static Error _parse_handle_value(const String &p_id, Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str);

public:
	// Objects (`Object(...)`) and resource loads by path are made only when a
	// resource parser is given or p_allow_objects is set.
	static Error parse_tag(Stream *p_stream, int &line, String &r_err_str, Tag &r_tag, ResourceParser *p_res_parser = nullptr, bool p_simple_tag = false, bool p_allow_objects = false);
	static Error parse_tag_assign_eof(Stream *p_stream, int &line, String &r_err_str, Tag &r_tag, String &r_assign, Variant &r_value, ResourceParser *p_res_parser = nullptr, bool p_simple_tag = false, bool p_allow_objects = false);
	// The section name that a simple tag's text stands for: a name in double
	// quotes (VariantWriter::section_name_to_tag) unescaped; any other text as
	// it is, with p_unescape_brackets without the backslash before each "]".
	static String section_name_from_tag(const String &p_tag, bool p_unescape_brackets = false);

	// p_depth counts the containers and objects around the value.
	static Error parse_value(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser = nullptr, bool p_allow_objects = false, int p_depth = 0);
	static Error get_token(Stream *p_stream, Token &r_token, int &line, String &r_err_str);
	static Error parse(Stream *p_stream, Variant &r_ret, String &r_err_str, int &r_err_line, ResourceParser *p_res_parser = nullptr, bool p_allow_objects = false);
};

// VariantWriter

class VariantWriter {
public:
	// Receives the text piece by piece, in order. The piece is a temporary:
	// a sink that keeps it must copy it.
	typedef Error (*StoreStringFunc)(void *p_ud, const String &p_string);
	// The text for a resource, or an empty String when the callback has none.
	typedef String (*EncodeResourceFunc)(void *p_ud, const Ref<Resource> &p_resource);

	// Objects, dictionaries and arrays nested deeper than this are not written:
	// the write stops with "Max recursion reached" and ERR_OUT_OF_MEMORY.
	static constexpr int MAX_RECURSION = 100;

private:
	static Error _write_to_str(void *p_ud, const String &p_string);

public:
	// The reference text of a resource file: Resource("path"), with its
	// unique id first when one is registered.
	static String _resource_reference_text(const String &p_path);

	// p_compat writes byte arrays as lists of numbers and negative infinity
	// as "inf_neg". A nested value that fails stops the write and its error
	// is returned.
	static Error write(const Variant &p_variant, StoreStringFunc p_store_string_func, void *p_store_string_ud, EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud, int p_recursion_count = 0, bool p_compat = true);
	// Replaces r_string with the text of p_variant.
	static Error write_to_string(const Variant &p_variant, String &r_string, EncodeResourceFunc p_encode_res_func = nullptr, void *p_encode_res_ud = nullptr, bool p_compat = true);
	// The text between the brackets of a simple tag ("[...]") for a section
	// name, which VariantParser::section_name_from_tag turns back into the
	// name. A name is written as it is unless the tag reader would misread
	// it: then it goes in double quotes, with "\", "\"" and "]" escaped by a
	// backslash and control characters written as \uXXXX. With
	// p_escape_brackets, a name whose only trouble is "]" keeps the plain
	// form with a backslash before each "]".
	static String section_name_to_tag(const String &p_name, bool p_escape_brackets = false);
};
