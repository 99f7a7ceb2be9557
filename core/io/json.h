#pragma once

// JSON text and ".json" resource files.
//
// A JSON resource holds one document as a value tree and the outcome of its
// last parse. Its static operations are the engine's JSON reader
// (`parse_string`) and writer (`stringify`), and `from_native`/`to_native`
// map any engine value onto JSON's few types and back without losing the
// type (integers, vectors, typed containers, objects).
//
// The reader is lenient: trailing commas, raw control characters inside
// strings, every character up to code 32 as whitespace, and numbers in the
// engine's decimal syntax. Every number reads as a 64-bit float. Nesting is
// bounded by Variant::MAX_RECURSION_DEPTH in the reader, the writer and the
// native conversion alike.

#include "core/io/resource.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/templates/hash_set.h"

struct ContainerType;

class JSON : public Resource {
	OVCLASS(JSON, Resource);

public:
	enum TokenType {
		TOKEN_OBJECT_OPEN,
		TOKEN_OBJECT_CLOSE,
		TOKEN_ARRAY_OPEN,
		TOKEN_ARRAY_CLOSE,
		TOKEN_IDENTIFIER,
		TOKEN_STRING,
		TOKEN_NUMBER,
		TOKEN_COLON,
		TOKEN_COMMA,
		TOKEN_EOF,
		TOKEN_MAX
	};

	struct Token {
		TokenType type = TOKEN_EOF;
		Variant value;
	};

private:
	String parsed_text;
	Variant data;
	String error_message;
	int error_line = 0;

	// The reader walks a zero-terminated code-point buffer. Its position,
	// line counter, error slot and the scratch space shared by one document
	// (repeated keys, elements of the containers being read) are in a
	// ReadState.
	struct ReadState;
	static Error _get_token(ReadState &p_state, Token &r_token, bool p_key = false);
	static Error _read_value(ReadState &p_state, Variant &r_value, Token &p_token, int p_depth);
	static Error _read_array(ReadState &p_state, Array &r_array, int p_depth);
	static Error _read_object(ReadState &p_state, Dictionary &r_object, int p_depth);

	// The writer appends to one growing text (WriteBuffer). The recursive
	// walks keep their frames small so that the deepest values fit a worker
	// thread's stack: leaves and each kind of container are handled by
	// overloads of their own.
	struct WriteBuffer;
	struct WriteOptions;
	static void _stringify(WriteBuffer &r_result, const Variant &p_var, int p_depth, WriteOptions &p_options);
	static void _stringify(WriteBuffer &r_result, const Array &p_array, int p_depth, WriteOptions &p_options);
	static void _stringify(WriteBuffer &r_result, const Dictionary &p_dict, int p_depth, WriteOptions &p_options);
	static void _stringify(WriteBuffer &r_result, double p_num, bool p_full_precision);

	static Variant _from_native(const Variant &p_variant, bool p_full_objects, int p_depth);
	static Variant _from_native(const Variant &p_leaf);
	static Variant _from_native(const Object *p_object, bool p_full_objects, int p_depth);
	static Variant _from_native(const Dictionary &p_dict, bool p_full_objects, int p_depth);
	static Variant _from_native(const Array &p_array, bool p_full_objects, int p_depth);

	static Variant _to_native(const Variant &p_json, bool p_allow_objects, int p_depth);
	static Variant _to_native(const String &p_text);
	static Variant _to_native(Variant::Type p_type, const Dictionary &p_dict);
	static Variant _to_native(const Dictionary &p_dict, bool p_allow_objects, int p_depth);
	static Variant _to_native(const Array &p_array, bool p_allow_objects, int p_depth);
	static Variant _to_native(const String &p_class, const Dictionary &p_dict, bool p_allow_objects, int p_depth);
	static bool _encode_container_type(Dictionary &r_dict, const String &p_key, const ContainerType &p_type, bool p_full_objects);
	static bool _decode_container_type(const Dictionary &p_dict, const String &p_key, ContainerType &r_type, bool p_allow_objects);

protected:
	static void _bind_methods();

public:
	// Reads one whole document into r_value, r_err_str and r_err_line (the
	// count of newlines before the error). r_value is written on success, and
	// reset to nil when a complete value is followed by extra text.
	static Error _read_document(const String &p_text, Variant &r_value, String &r_err_str, int &r_err_line);

	Error parse(const String &p_json_text, bool p_keep_text = false);
	String get_parsed_text() const { return parsed_text; }

	Variant get_data() const { return data; }
	// Also forgets the kept text, so that a save writes the new value.
	void set_data(const Variant &p_data);

	int get_error_line() const { return error_line; }
	String get_error_message() const { return error_message; }

	// Floats: with full precision the shortest text that reads back as the
	// same double (String::num_scientific); otherwise 15 significant digits,
	// in fixed point down to 1e-18 and in exponent form below. Zero keeps
	// its sign ("-0.0"), infinities are "1e99999" and "-1e99999", NaN "null".
	static String stringify(const Variant &p_var, const String &p_indent = "", bool p_sort_keys = true, bool p_full_precision = false);
	// Nil, with a report, when the text does not parse.
	static Variant parse_string(const String &p_json_string);

	static Variant from_native(const Variant &p_variant, bool p_full_objects = false);
	static Variant to_native(const Variant &p_json, bool p_allow_objects = false);

	JSON() {}
};

class ResourceFormatLoaderJSON : public ResourceFormatLoader {
	OVCLASS(ResourceFormatLoaderJSON, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = "", Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	String get_resource_type(const String &p_path) const override;
	// JSON files carry no unique id, and none is looked up in a side file.
	int64_t get_resource_uid(const String &p_path) const override;
	bool has_custom_uid_support() const override;
};

class ResourceFormatSaverJSON : public ResourceFormatSaver {
	OVCLASS(ResourceFormatSaverJSON, ResourceFormatSaver);

public:
	// The save flags are ignored.
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
};
