// The value grammar of the text notation: keywords, numbers, built-in
// constructors, containers, packed arrays, objects and resource references.

#include "core/variant/variant_parser.h"

#include "core/crypto/crypto_core.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
#include "core/math/aabb.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/templates/rid.h"
#include "core/variant/packed_array_layout.h"
#include "core/variant/typed_array.h"

#include <cmath>

/* Numeric argument lists */

template <typename T>
static _FORCE_INLINE_ T _construct_element(const VariantParser::Token &p_token);

template <>
_FORCE_INLINE_ float _construct_element<float>(const VariantParser::Token &p_token) {
	return p_token.value_f32;
}
template <>
_FORCE_INLINE_ double _construct_element<double>(const VariantParser::Token &p_token) {
	// The integer token "-0" stands for the float -0.0 here (any other
	// integer for its own value).
	if (p_token.value.get_type() == Variant::INT && std::signbit(p_token.value_f32) && (int64_t)p_token.value == 0) {
		return -0.0;
	}
	return p_token.value;
}
template <>
_FORCE_INLINE_ int32_t _construct_element<int32_t>(const VariantParser::Token &p_token) {
	return p_token.value;
}
template <>
_FORCE_INLINE_ int64_t _construct_element<int64_t>(const VariantParser::Token &p_token) {
	return p_token.value;
}

// Turns the identifiers inf, -inf, inf_neg and nan into number tokens.
static bool _number_keyword(VariantParser::Token &r_token) {
	const String id = r_token.value;
	double v;
	if (id == "inf") {
		v = INFINITY;
	} else if (id == "-inf" || id == "inf_neg") {
		v = -INFINITY;
	} else if (id == "nan") {
		v = NAN;
	} else {
		return false;
	}
	r_token.type = VariantParser::TK_NUMBER;
	r_token.value = v;
	r_token.value_f32 = (float)v;
	return true;
}

// Reads the next token, which must be of p_type: else ERR_PARSE_ERROR with p_message.
static Error _expect(VariantParser::Stream *p_stream, VariantParser::Token &r_token, VariantParser::TokenType p_type, const char *p_message, int &line, String &r_err_str) {
	VariantParser::get_token(p_stream, r_token, line, r_err_str);
	if (r_token.type != p_type) {
		r_err_str = p_message;
		return ERR_PARSE_ERROR;
	}
	return OK;
}

template <typename T>
Error VariantParser::_parse_construct(Stream *p_stream, LocalVector<T> &r_construct, int &line, String &r_err_str) {
	Token token;
	if (_expect(p_stream, token, TK_PARENTHESIS_OPEN, "Expected '(' in constructor", line, r_err_str) != OK) {
		return ERR_PARSE_ERROR;
	}

	// Plain numbers are read in place; the tokens take over at anything else.
	int units = 0;
	if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
		units = _read_simple_numbers<T>(p_stream, r_construct, line);
		if (units < 0) {
			return OK;
		}
	}

	get_token(p_stream, token, line, r_err_str);
	if (token.type == TK_PARENTHESIS_CLOSE && units == 0) {
		return OK;
	}

	while (true) {
		if (token.type == TK_IDENTIFIER) {
			_number_keyword(token);
		}
		if (token.type != TK_NUMBER) {
			r_err_str = "Expected float in constructor";
			return ERR_PARSE_ERROR;
		}
		r_construct.push_back(_construct_element<T>(token));

		get_token(p_stream, token, line, r_err_str);
		if (token.type == TK_COMMA) {
			if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
				if (_read_simple_numbers<T>(p_stream, r_construct, line) < 0) {
					return OK;
				}
			}
			get_token(p_stream, token, line, r_err_str);
		} else if (token.type == TK_PARENTHESIS_CLOSE) {
			return OK;
		} else {
			r_err_str = "Expected ',' or ')' in constructor";
			return ERR_PARSE_ERROR;
		}
	}
}

template Error VariantParser::_parse_construct<float>(Stream *, LocalVector<float> &, int &, String &);
template Error VariantParser::_parse_construct<double>(Stream *, LocalVector<double> &, int &, String &);
template Error VariantParser::_parse_construct<int32_t>(Stream *, LocalVector<int32_t> &, int &, String &);
template Error VariantParser::_parse_construct<int64_t>(Stream *, LocalVector<int64_t> &, int &, String &);

Error VariantParser::_parse_byte_array(Stream *p_stream, Vector<uint8_t> &r_construct, int &line, String &r_err_str) {
	Token token;
	if (_expect(p_stream, token, TK_PARENTHESIS_OPEN, "Expected '(' in constructor", line, r_err_str) != OK) {
		return ERR_PARSE_ERROR;
	}

	get_token(p_stream, token, line, r_err_str);
	if (token.type == TK_PARENTHESIS_CLOSE) {
		return OK;
	}

	if (token.type == TK_STRING) {
		const CharString cs = String(token.value).ascii();
		const int64_t len = cs.length();
		r_construct.resize((len / 4) * 3 + 1);
		uint64_t decoded = 0;
		Error err = CryptoCore::b64_decode(r_construct.ptrw(), r_construct.size(), &decoded, (const uint8_t *)cs.get_data(), len);
		if (err) {
			r_err_str = "Invalid base64-encoded string";
			return ERR_PARSE_ERROR;
		}
		r_construct.resize(decoded);

		if (_expect(p_stream, token, TK_PARENTHESIS_CLOSE, "Expected ')' in constructor", line, r_err_str) != OK) {
			return ERR_PARSE_ERROR;
		}
		return OK;
	}

	if (token.type != TK_NUMBER && token.type != TK_IDENTIFIER) {
		r_err_str = "Expected base64 string, or list of numbers in constructor";
		return ERR_PARSE_ERROR;
	}

	while (true) {
		if (token.type == TK_IDENTIFIER) {
			_number_keyword(token);
		}
		if (token.type != TK_NUMBER) {
			r_err_str = "Expected number in constructor";
			return ERR_PARSE_ERROR;
		}
		r_construct.push_back((uint8_t)token.value);

		get_token(p_stream, token, line, r_err_str);
		if (token.type == TK_COMMA) {
			get_token(p_stream, token, line, r_err_str);
		} else if (token.type == TK_PARENTHESIS_CLOSE) {
			return OK;
		} else {
			r_err_str = "Expected ',' or ')' in constructor";
			return ERR_PARSE_ERROR;
		}
	}
}

/* Type-name tables of the typed containers */

// Built completely on first use (function-local statics are initialised
// once, also when several threads arrive together), read-only afterwards.
static const HashMap<String, Variant::Type> &_builtin_types_by_string() {
	static const HashMap<String, Variant::Type> table = [] {
		HashMap<String, Variant::Type> t;
		for (int i = 1; i < int(Variant::VARIANT_MAX); i++) {
			t[Variant::get_type_name((Variant::Type)i)] = (Variant::Type)i;
		}
		return t;
	}();
	return table;
}

static const HashMap<StringName, Variant::Type> &_builtin_types_by_name() {
	static const HashMap<StringName, Variant::Type> table = [] {
		HashMap<StringName, Variant::Type> t;
		for (int i = 1; i < int(Variant::VARIANT_MAX); i++) {
			t[StringName(Variant::get_type_name((Variant::Type)i))] = (Variant::Type)i;
		}
		return t;
	}();
	return table;
}

namespace {

struct ContainerSide {
	Variant::Type type = Variant::NIL;
	StringName class_name;
	Variant script;
};

} // namespace

// Resolves the type identifier in r_token for one side of a typed container.
// r_closer_consumed is set when a bare `Resource` already read the closer.
static Error _resolve_container_type(bool p_dictionary, VariantParser::Token &r_token, VariantParser::Stream *p_stream, int &line, String &r_err_str, VariantParser::ResourceParser *p_res_parser, bool p_allow_objects, int p_depth, VariantParser::TokenType p_closer, ContainerSide &r_side, bool &r_closer_consumed) {
	const String id = r_token.value;
	r_closer_consumed = false;

	if (p_dictionary) {
		const HashMap<StringName, Variant::Type> &table = _builtin_types_by_name();
		const StringName sn = id;
		if (table.has(sn)) {
			r_side.type = table[sn];
			return OK;
		}
	} else {
		const HashMap<String, Variant::Type> &table = _builtin_types_by_string();
		if (table.has(id)) {
			r_side.type = table[id];
			return OK;
		}
	}

	if (id == "Resource" || id == "SubResource" || id == "ExtResource") {
		Variant res;
		Error err = VariantParser::parse_value(r_token, res, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth + 1);
		if (err == OK) {
			Object *obj = res.get_validated_object();
			Script *script = Object::cast_to<Script>(obj);
			if (script && script->is_valid()) {
				r_side.type = Variant::OBJECT;
				r_side.class_name = script->get_instance_base_type();
				r_side.script = res;
			}
			return OK;
		}
		if (err == ERR_PARSE_ERROR && id == "Resource" && r_err_str == "Expected '('" && r_token.type == p_closer) {
			r_err_str = String();
			r_side.type = Variant::OBJECT;
			r_side.class_name = "Resource";
			r_closer_consumed = true;
			return OK;
		}
		return err;
	}

	if (ClassDB::class_exists(id)) {
		r_side.type = Variant::OBJECT;
		r_side.class_name = id;
	}
	return OK;
}

/* Containers */

static Error _nesting_too_deep(String &r_err_str) {
	r_err_str = vformat("Maximum nesting depth of %d exceeded", VariantParser::MAX_NESTING_DEPTH);
	return ERR_PARSE_ERROR;
}

Error VariantParser::_parse_array(Array &array, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth) {
	if (p_depth >= MAX_NESTING_DEPTH) {
		return _nesting_too_deep(r_err_str);
	}

	Token token;
	bool need_comma = false;
	// The elements gather here and move into the array, sized once, at the
	// closing bracket.
	LocalVector<Variant> elements;

	while (true) {
		if (p_stream->is_eof()) {
			r_err_str = "Unexpected EOF while parsing array";
			return ERR_FILE_CORRUPT;
		}

		Error err = get_token(p_stream, token, line, r_err_str);
		if (err != OK) {
			return err;
		}

		if (token.type == TK_BRACKET_CLOSE) {
			if (!elements.is_empty()) {
				const int base = array.size();
				array.resize(base + (int)elements.size());
				for (uint32_t i = 0; i < elements.size(); i++) {
					array[base + (int)i] = std::move(elements[i]);
				}
			}
			return OK;
		}

		if (need_comma) {
			if (token.type != TK_COMMA) {
				r_err_str = "Expected ','";
				return ERR_PARSE_ERROR;
			}
			need_comma = false;
			continue;
		}

		Variant v;
		err = parse_value(token, v, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth + 1);
		if (err) {
			return err;
		}

		elements.push_back(std::move(v));
		need_comma = true;
	}
}

Error VariantParser::_parse_dictionary(Dictionary &object, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth) {
	if (p_depth >= MAX_NESTING_DEPTH) {
		return _nesting_too_deep(r_err_str);
	}

	bool at_key = true;
	Variant key;
	Token token;
	bool need_comma = false;

	while (true) {
		if (p_stream->is_eof()) {
			r_err_str = "Unexpected EOF while parsing dictionary";
			return ERR_FILE_CORRUPT;
		}

		if (at_key) {
			Error err = get_token(p_stream, token, line, r_err_str);
			if (err != OK) {
				return err;
			}

			if (token.type == TK_CURLY_BRACKET_CLOSE) {
				return OK;
			}

			if (need_comma) {
				if (token.type != TK_COMMA) {
					r_err_str = "Expected '}' or ','";
					return ERR_PARSE_ERROR;
				}
				if (p_stream->is_eof()) {
					r_err_str = "Unexpected EOF while parsing dictionary";
					return ERR_FILE_CORRUPT;
				}
				err = get_token(p_stream, token, line, r_err_str);
				if (err != OK) {
					return err;
				}
				if (token.type == TK_CURLY_BRACKET_CLOSE) {
					return OK;
				}
			}

			err = parse_value(token, key, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth + 1);
			if (err) {
				return err;
			}

			err = get_token(p_stream, token, line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (token.type != TK_COLON) {
				r_err_str = "Expected ':'";
				return ERR_PARSE_ERROR;
			}

			need_comma = false;
			at_key = false;
		} else {
			Error err = get_token(p_stream, token, line, r_err_str);
			if (err != OK) {
				return err;
			}

			Variant v;
			err = parse_value(token, v, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth + 1);
			if (err && err != ERR_FILE_MISSING_DEPENDENCIES) {
				return err;
			}
			object[key] = std::move(v);
			need_comma = true;
			at_key = true;
		}
	}
}

/* Objects and resource references */

// Loads a resource by path for the built-in reference form; the loader reports failures.
static Ref<Resource> _load_resource(const String &p_path) {
	return ResourceLoader::load(p_path, "", ResourceFormatLoader::CACHE_MODE_REUSE);
}

Error VariantParser::_parse_object(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth) {
	using VP = VariantParser;

	if (p_depth >= VP::MAX_NESTING_DEPTH) {
		return _nesting_too_deep(r_err_str);
	}

	if (_expect(p_stream, token, TK_PARENTHESIS_OPEN, "Expected '('", line, r_err_str) != OK ||
			_expect(p_stream, token, TK_IDENTIFIER, "Expected identifier with type of object", line, r_err_str) != OK) {
		return ERR_PARSE_ERROR;
	}

	const String type = token.value;

	// Text from outside must not create arbitrary objects: only callers that
	// read their own resources (with a resource parser) or that ask for
	// objects get them.
	if (!p_allow_objects && !p_res_parser) {
		r_err_str = vformat("Can't create Object() of type '%s': objects are not allowed in this text", type);
		return ERR_UNAUTHORIZED;
	}

	Object *obj = ClassDB::instantiate(type);
	if (!obj) {
		r_err_str = vformat("Can't instantiate Object() of type '%s'", type);
		return ERR_PARSE_ERROR;
	}

	Ref<RefCounted> ref = Ref<RefCounted>(Object::cast_to<RefCounted>(obj));

	// A plain object is freed when the form fails; a counted one goes with its Ref.
	auto fail = [&](Error p_err) {
		if (ref.is_null()) {
			memdelete(obj);
		}
		return p_err;
	};

	VP::get_token(p_stream, token, line, r_err_str);
	if (token.type != VP::TK_COMMA) {
		r_err_str = "Expected ',' after object type";
		return fail(ERR_PARSE_ERROR);
	}

	bool at_key = true;
	String key;
	bool need_comma = false;

	while (true) {
		if (p_stream->is_eof()) {
			r_err_str = "Unexpected EOF while parsing Object()";
			return fail(ERR_FILE_CORRUPT);
		}

		if (at_key) {
			Error err = VP::get_token(p_stream, token, line, r_err_str);
			if (err != OK) {
				return fail(err);
			}

			if (token.type == VP::TK_PARENTHESIS_CLOSE) {
				value = ref.is_valid() ? Variant(ref.ptr()) : Variant(obj);
				return OK;
			}

			if (need_comma) {
				if (token.type != VP::TK_COMMA) {
					r_err_str = "Expected ',' or ')' after property value";
					return fail(ERR_PARSE_ERROR);
				}
				if (p_stream->is_eof()) {
					r_err_str = "Unexpected EOF while parsing Object()";
					return fail(ERR_FILE_CORRUPT);
				}
				err = VP::get_token(p_stream, token, line, r_err_str);
				if (err != OK) {
					return fail(err);
				}
				if (token.type == VP::TK_PARENTHESIS_CLOSE) {
					value = ref.is_valid() ? Variant(ref.ptr()) : Variant(obj);
					return OK;
				}
			}

			if (token.type != VP::TK_STRING) {
				r_err_str = "Expected property name as string";
				return fail(ERR_PARSE_ERROR);
			}

			key = token.value;

			err = VP::get_token(p_stream, token, line, r_err_str);
			if (err != OK) {
				return fail(err);
			}
			if (token.type != VP::TK_COLON) {
				r_err_str = "Expected ':'";
				return fail(ERR_PARSE_ERROR);
			}
			at_key = false;
		} else {
			Error err = VP::get_token(p_stream, token, line, r_err_str);
			if (err != OK) {
				return fail(err);
			}

			Variant v;
			err = VP::parse_value(token, v, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth + 1);
			if (err) {
				return fail(err);
			}
			obj->set(key, v);
			need_comma = true;
			at_key = true;
		}
	}
}

Error VariantParser::_parse_resource(const String &p_id, Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects) {
	using VP = VariantParser;

	if (_expect(p_stream, token, TK_PARENTHESIS_OPEN, "Expected '('", line, r_err_str) != OK) {
		return ERR_PARSE_ERROR;
	}

	if (p_res_parser) {
		if (p_id == "Resource" && p_res_parser->resource_func) {
			Ref<Resource> res;
			Error err = p_res_parser->resource_func(p_res_parser->userdata, p_stream, res, line, r_err_str);
			if (err) {
				return err;
			}
			value = Variant(res.ptr());
			return OK;
		} else if (p_id == "ExtResource" && p_res_parser->ext_resource_func) {
			Ref<Resource> res;
			Error err = p_res_parser->ext_resource_func(p_res_parser->userdata, p_stream, res, line, r_err_str);
			if (err) {
				// A missing external resource does not fail the read.
				if (err != ERR_FILE_NOT_FOUND && err != ERR_FILE_CANT_OPEN && err != ERR_CANT_OPEN) {
					return err;
				}
			}
			value = Variant(res.ptr());
			return OK;
		} else if (p_id == "SubResource" && p_res_parser->sub_resource_func) {
			Ref<Resource> res;
			Error err = p_res_parser->sub_resource_func(p_res_parser->userdata, p_stream, res, line, r_err_str);
			if (err) {
				return err;
			}
			value = Variant(res.ptr());
			return OK;
		}
	}

	// The built-in form loads by path or unique id: only where the caller allows it.
	if (!p_allow_objects && !p_res_parser) {
		r_err_str = vformat("Can't load %s(): resource references are not allowed in this text", p_id);
		return ERR_UNAUTHORIZED;
	}

	if (_expect(p_stream, token, TK_STRING, "Expected string as argument for Resource()", line, r_err_str) != OK) {
		return ERR_PARSE_ERROR;
	}

	String path = token.value;
	String uid_string;

	VP::get_token(p_stream, token, line, r_err_str);

	if (path.begins_with("uid://")) {
		uid_string = path;
		path = "";
	}
	if (token.type == VP::TK_COMMA) {
		if (_expect(p_stream, token, TK_STRING, "Expected string in Resource reference", line, r_err_str) != OK) {
			return ERR_PARSE_ERROR;
		}
		const String extra_path = token.value;
		if (extra_path.begins_with("uid://")) {
			if (!uid_string.is_empty()) {
				r_err_str = "Two uid:// paths in one Resource reference";
				return ERR_PARSE_ERROR;
			}
			uid_string = extra_path;
		} else {
			if (!path.is_empty()) {
				r_err_str = "Two non-uid paths in one Resource reference";
				return ERR_PARSE_ERROR;
			}
			path = extra_path;
		}
		VP::get_token(p_stream, token, line, r_err_str);
	}

	Ref<Resource> res;
	ResourceUID *uids = ResourceUID::get_singleton();
	if (!uid_string.is_empty() && uids) {
		const ResourceUID::ID uid = uids->text_to_id(uid_string);
		if (uid != ResourceUID::INVALID_ID && uids->has_id(uid)) {
			const String uid_path = uids->get_id_path(uid);
			if (!uid_path.is_empty()) {
				res = _load_resource(uid_path);
			}
		}
	}
	if (res.is_null() && !path.is_empty()) {
		res = _load_resource(path);
	}
	if (res.is_null()) {
		r_err_str = "Can't load resource at path: " + path + " with uid: " + uid_string;
		return ERR_PARSE_ERROR;
	}

	if (token.type != VP::TK_PARENTHESIS_CLOSE) {
		r_err_str = "Expected ')'";
		return ERR_PARSE_ERROR;
	}

	value = Variant(res.ptr());
	return OK;
}

/* Typed containers */

Error VariantParser::_parse_typed_array(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth) {
	using VP = VariantParser;

	if (_expect(p_stream, token, TK_BRACKET_OPEN, "Expected '['", line, r_err_str) != OK ||
			_expect(p_stream, token, TK_IDENTIFIER, "Expected type identifier", line, r_err_str) != OK) {
		return ERR_PARSE_ERROR;
	}

	ContainerSide side;
	bool closer_consumed = false;
	Error err = _resolve_container_type(false, token, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth, VP::TK_BRACKET_CLOSE, side, closer_consumed);
	if (err) {
		return err;
	}

	Array array;
	if (side.type != Variant::NIL) {
		array.set_typed(side.type, side.class_name, side.script);
	}

	if (!closer_consumed && _expect(p_stream, token, TK_BRACKET_CLOSE, "Expected ']'", line, r_err_str) != OK) {
		return ERR_PARSE_ERROR;
	}

	if (_expect(p_stream, token, TK_PARENTHESIS_OPEN, "Expected '('", line, r_err_str) != OK ||
			_expect(p_stream, token, TK_BRACKET_OPEN, "Expected '['", line, r_err_str) != OK) {
		return ERR_PARSE_ERROR;
	}

	Array values;
	err = VP::_parse_array(values, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth);
	if (err) {
		return err;
	}

	if (_expect(p_stream, token, TK_PARENTHESIS_CLOSE, "Expected ')'", line, r_err_str) != OK) {
		return ERR_PARSE_ERROR;
	}

	array.assign(values);
	value = array;
	return OK;
}

Error VariantParser::_parse_typed_dictionary(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth) {
	if (_expect(p_stream, token, TK_BRACKET_OPEN, "Expected '['", line, r_err_str) != OK ||
			_expect(p_stream, token, TK_IDENTIFIER, "Expected type identifier for key", line, r_err_str) != OK) {
		return ERR_PARSE_ERROR;
	}

	ContainerSide key_side;
	bool closer_consumed = false;
	Error err = _resolve_container_type(true, token, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth, TK_COMMA, key_side, closer_consumed);
	if (err) {
		return err;
	}

	if (!closer_consumed && _expect(p_stream, token, TK_COMMA, "Expected ',' after key type", line, r_err_str) != OK) {
		return ERR_PARSE_ERROR;
	}

	if (_expect(p_stream, token, TK_IDENTIFIER, "Expected type identifier for value", line, r_err_str) != OK) {
		return ERR_PARSE_ERROR;
	}

	ContainerSide value_side;
	err = _resolve_container_type(true, token, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth, TK_BRACKET_CLOSE, value_side, closer_consumed);
	if (err) {
		return err;
	}

	Dictionary dict;
	if (key_side.type != Variant::NIL || value_side.type != Variant::NIL) {
		dict.set_typed(key_side.type, key_side.class_name, key_side.script, value_side.type, value_side.class_name, value_side.script);
	}

	if (!closer_consumed && _expect(p_stream, token, TK_BRACKET_CLOSE, "Expected ']'", line, r_err_str) != OK) {
		return ERR_PARSE_ERROR;
	}

	if (_expect(p_stream, token, TK_PARENTHESIS_OPEN, "Expected '('", line, r_err_str) != OK ||
			_expect(p_stream, token, TK_CURLY_BRACKET_OPEN, "Expected '{'", line, r_err_str) != OK) {
		return ERR_PARSE_ERROR;
	}

	Dictionary values;
	err = _parse_dictionary(values, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth);
	if (err) {
		return err;
	}

	if (_expect(p_stream, token, TK_PARENTHESIS_CLOSE, "Expected ')'", line, r_err_str) != OK) {
		return ERR_PARSE_ERROR;
	}

	dict.assign(values);
	value = dict;
	return OK;
}

/* Values */

// Reads a float argument list of exactly p_count numbers into r_args.
template <typename T>
static Error _construct_args(VariantParser::Stream *p_stream, LocalVector<T> &r_args, int p_count, int &line, String &r_err_str, Error (*p_parse)(VariantParser::Stream *, LocalVector<T> &, int &, String &)) {
	Error err = p_parse(p_stream, r_args, line, r_err_str);
	if (err) {
		return err;
	}
	if ((int)r_args.size() != p_count) {
		r_err_str = vformat("Expected %d arguments for constructor", p_count);
		return ERR_PARSE_ERROR;
	}
	return OK;
}

// The packed array type named p_id: its type name, or an older name still read.
static Variant::Type _packed_array_type_named(const String &p_id) {
#define ORVEX_PACKED_NAME(m_type, m_element)                        \
	if (p_id == Variant::get_type_name(Variant::m_type)) {          \
		return Variant::m_type;                                      \
	}
	ORVEX_VARIANT_PACKED_TYPES(ORVEX_PACKED_NAME)
#undef ORVEX_PACKED_NAME

	struct Name {
		const char *name;
		Variant::Type type;
	};
	static const Name older_names[] = {
		{ "PoolByteArray", Variant::PACKED_BYTE_ARRAY },
		{ "ByteArray", Variant::PACKED_BYTE_ARRAY },
		{ "PackedIntArray", Variant::PACKED_INT32_ARRAY },
		{ "PoolIntArray", Variant::PACKED_INT32_ARRAY },
		{ "IntArray", Variant::PACKED_INT32_ARRAY },
		{ "PackedRealArray", Variant::PACKED_FLOAT32_ARRAY },
		{ "PoolRealArray", Variant::PACKED_FLOAT32_ARRAY },
		{ "FloatArray", Variant::PACKED_FLOAT32_ARRAY },
		{ "PoolStringArray", Variant::PACKED_STRING_ARRAY },
		{ "StringArray", Variant::PACKED_STRING_ARRAY },
		{ "PoolVector2Array", Variant::PACKED_VECTOR2_ARRAY },
		{ "Vector2Array", Variant::PACKED_VECTOR2_ARRAY },
		{ "PoolVector3Array", Variant::PACKED_VECTOR3_ARRAY },
		{ "Vector3Array", Variant::PACKED_VECTOR3_ARRAY },
		{ "PoolVector4Array", Variant::PACKED_VECTOR4_ARRAY },
		{ "Vector4Array", Variant::PACKED_VECTOR4_ARRAY },
		{ "PoolColorArray", Variant::PACKED_COLOR_ARRAY },
		{ "ColorArray", Variant::PACKED_COLOR_ARRAY },
	};
	for (const Name &entry : older_names) {
		if (p_id == entry.name) {
			return entry.type;
		}
	}
	return Variant::NIL;
}

// "(" the elements ")": bytes as Base64 or numbers, strings as quoted strings,
// other elements as their components in order (an incomplete last element is
// dropped).
template <typename Traits>
Error VariantParser::_parse_packed(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str) {
	if constexpr (Traits::is_string) {
		Error err = _expect(p_stream, token, TK_PARENTHESIS_OPEN, "Expected '('", line, r_err_str);
		if (err) {
			return err;
		}
		Vector<String> cs;
		while (true) {
			get_token(p_stream, token, line, r_err_str);
			if (token.type != TK_STRING) {
				r_err_str = "Expected string";
				break;
			}
			cs.push_back(token.value);
			get_token(p_stream, token, line, r_err_str);
			if (token.type != TK_COMMA) {
				r_err_str = "Expected ',' or ')'";
				break;
			}
		}
		if (token.type != TK_PARENTHESIS_CLOSE) {
			return ERR_PARSE_ERROR;
		}
		value = cs;
	} else if constexpr (Traits::component == PackedComponent::BYTE) {
		Vector<uint8_t> args;
		Error err = _parse_byte_array(p_stream, args, line, r_err_str);
		if (err) {
			return err;
		}
		value = args;
	} else {
		using Scalar = typename Traits::Scalar;
		LocalVector<Scalar> args;
		Error err = _parse_construct<Scalar>(p_stream, args, line, r_err_str);
		if (err) {
			return err;
		}
		if constexpr (Traits::components == 1) {
			Vector<Scalar> arr;
			arr.resize(args.size());
			if (args.size() > 0) {
				memcpy((void *)arr.ptrw(), args.ptr(), sizeof(Scalar) * args.size());
			}
			value = arr;
		} else {
			typename Traits::Array arr;
			const int len = args.size() / Traits::components;
			arr.resize(len);
			if (len > 0) {
				memcpy((void *)Traits::scalars(arr.ptrw()), args.ptr(), sizeof(Scalar) * len * Traits::components);
			}
			value = arr;
		}
	}
	return OK;
}

// The keywords that stand for values; false for any other identifier.
static bool _keyword_value(const String &p_id, Variant &r_value) {
	if (p_id == "true") {
		r_value = true;
	} else if (p_id == "false") {
		r_value = false;
	} else if (p_id == "null" || p_id == "nil") {
		r_value = Variant();
	} else if (p_id == "inf") {
		r_value = INFINITY;
	} else if (p_id == "-inf" || p_id == "inf_neg") {
		r_value = -INFINITY;
	} else if (p_id == "nan") {
		r_value = NAN;
	} else {
		return false;
	}
	return true;
}

namespace {

// A math type written as its numbers: `Name(` p_count numbers `)`, built from
// 32-bit floats or from 32-bit integers.
struct MathForm {
	const char *name;
	// An older name still read, or nullptr.
	const char *old_name;
	int count;
	bool ints;
	void (*make_from_floats)(const float *p_args, Variant &r_value);
	void (*make_from_ints)(const int32_t *p_args, Variant &r_value);
};

const MathForm math_forms[] = {
	{ "Vector2", nullptr, 2, false, [](const float *a, Variant &r) { r = Vector2(a[0], a[1]); }, nullptr },
	{ "Vector2i", nullptr, 2, true, nullptr, [](const int32_t *a, Variant &r) { r = Vector2i(a[0], a[1]); } },
	{ "Rect2", nullptr, 4, false, [](const float *a, Variant &r) { r = Rect2(a[0], a[1], a[2], a[3]); }, nullptr },
	{ "Rect2i", nullptr, 4, true, nullptr, [](const int32_t *a, Variant &r) { r = Rect2i(a[0], a[1], a[2], a[3]); } },
	{ "Vector3", nullptr, 3, false, [](const float *a, Variant &r) { r = Vector3(a[0], a[1], a[2]); }, nullptr },
	{ "Vector3i", nullptr, 3, true, nullptr, [](const int32_t *a, Variant &r) { r = Vector3i(a[0], a[1], a[2]); } },
	{ "Vector4", nullptr, 4, false, [](const float *a, Variant &r) { r = Vector4(a[0], a[1], a[2], a[3]); }, nullptr },
	{ "Vector4i", nullptr, 4, true, nullptr, [](const int32_t *a, Variant &r) { r = Vector4i(a[0], a[1], a[2], a[3]); } },
	{ "Transform2D", "Matrix32", 6, false, [](const float *a, Variant &r) {
		 Transform2D m;
		 m.columns[0] = Vector2(a[0], a[1]);
		 m.columns[1] = Vector2(a[2], a[3]);
		 m.columns[2] = Vector2(a[4], a[5]);
		 r = m;
	 },
			nullptr },
	{ "Plane", nullptr, 4, false, [](const float *a, Variant &r) { r = Plane(a[0], a[1], a[2], a[3]); }, nullptr },
	{ "Quaternion", "Quat", 4, false, [](const float *a, Variant &r) {
		 Quaternion q;
		 q.x = a[0];
		 q.y = a[1];
		 q.z = a[2];
		 q.w = a[3];
		 r = q;
	 },
			nullptr },
	{ "AABB", "Rect3", 6, false, [](const float *a, Variant &r) { r = AABB(Vector3(a[0], a[1], a[2]), Vector3(a[3], a[4], a[5])); }, nullptr },
	{ "Basis", "Matrix3", 9, false, [](const float *a, Variant &r) {
		 Basis b;
		 for (int i = 0; i < 3; i++) {
			 b.rows[i] = Vector3(a[i * 3 + 0], a[i * 3 + 1], a[i * 3 + 2]);
		 }
		 r = b;
	 },
			nullptr },
	{ "Transform3D", "Transform", 12, false, [](const float *a, Variant &r) {
		 Transform3D t;
		 for (int i = 0; i < 3; i++) {
			 t.basis.rows[i] = Vector3(a[i * 3 + 0], a[i * 3 + 1], a[i * 3 + 2]);
		 }
		 t.origin = Vector3(a[9], a[10], a[11]);
		 r = t;
	 },
			nullptr },
	{ "Projection", nullptr, 16, false, [](const float *a, Variant &r) {
		 Projection p;
		 for (int i = 0; i < 4; i++) {
			 p.columns[i] = Vector4(a[i * 4 + 0], a[i * 4 + 1], a[i * 4 + 2], a[i * 4 + 3]);
		 }
		 r = p;
	 },
			nullptr },
	{ "Color", nullptr, 4, false, [](const float *a, Variant &r) { r = Color(a[0], a[1], a[2], a[3]); }, nullptr },
};

const MathForm *_math_form_named(const String &p_id) {
	for (const MathForm &form : math_forms) {
		if (p_id == form.name || (form.old_name && p_id == form.old_name)) {
			return &form;
		}
	}
	return nullptr;
}

} // namespace

Error VariantParser::_parse_math_value(const void *p_form, Variant &value, Stream *p_stream, int &line, String &r_err_str) {
	const MathForm &form = *(const MathForm *)p_form;
	Error err;
	if (form.ints) {
		LocalVector<int32_t> args;
		if ((err = _construct_args<int32_t>(p_stream, args, form.count, line, r_err_str, _parse_construct<int32_t>))) {
			return err;
		}
		form.make_from_ints(args.ptr(), value);
	} else {
		LocalVector<float> args;
		if ((err = _construct_args<float>(p_stream, args, form.count, line, r_err_str, _parse_construct<float>))) {
			return err;
		}
		form.make_from_floats(args.ptr(), value);
	}
	return OK;
}

// NodePath("path"), RID() or RID(id), Signal() and Callable().
Error VariantParser::_parse_handle_value(const String &p_id, Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str) {
	Error err;
	if ((err = _expect(p_stream, token, TK_PARENTHESIS_OPEN, "Expected '('", line, r_err_str))) {
		return err;
	}
	if (p_id == "NodePath") {
		if ((err = _expect(p_stream, token, TK_STRING, "Expected string as argument for NodePath()", line, r_err_str))) {
			return err;
		}
		value = NodePath(String(token.value));
		return _expect(p_stream, token, TK_PARENTHESIS_CLOSE, "Expected ')'", line, r_err_str);
	}
	if (p_id == "RID") {
		get_token(p_stream, token, line, r_err_str);
		if (token.type == TK_PARENTHESIS_CLOSE) {
			value = RID();
			return OK;
		}
		if (token.type == TK_NUMBER) {
			value = RID::from_uint64((uint64_t)token.value);
			return _expect(p_stream, token, TK_PARENTHESIS_CLOSE, "Expected ')'", line, r_err_str);
		}
		r_err_str = "Expected number as argument or ')'";
		return ERR_PARSE_ERROR;
	}
	if (p_id == "Signal") {
		value = Signal();
	} else {
		value = Callable();
	}
	return _expect(p_stream, token, TK_PARENTHESIS_CLOSE, "Expected ')'", line, r_err_str);
}

// A value that starts with an identifier: a keyword, a math type, a handle,
// an object or resource reference, a typed container or a packed array.
Error VariantParser::_parse_identifier_value(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth) {
	const String id = token.value;

	if (_keyword_value(id, value)) {
		return OK;
	}
	if (const MathForm *form = _math_form_named(id)) {
		return _parse_math_value(form, value, p_stream, line, r_err_str);
	}
	if (id == "NodePath" || id == "RID" || id == "Signal" || id == "Callable") {
		return _parse_handle_value(id, token, value, p_stream, line, r_err_str);
	}
	if (id == "Object") {
		return _parse_object(token, value, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth);
	}
	if (id == "Resource" || id == "SubResource" || id == "ExtResource") {
		return _parse_resource(id, token, value, p_stream, line, r_err_str, p_res_parser, p_allow_objects);
	}
	if (id == "Dictionary") {
		return _parse_typed_dictionary(token, value, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth);
	}
	if (id == "Array") {
		return _parse_typed_array(token, value, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth);
	}
	if (const Variant::Type packed = _packed_array_type_named(id); packed != Variant::NIL) {
		Error err = OK;
		visit_packed_array_type(packed, [&](auto p_traits) {
			err = _parse_packed<decltype(p_traits)>(token, value, p_stream, line, r_err_str);
		});
		return err;
	}
	r_err_str = vformat("Unexpected identifier '%s'", id);
	return ERR_PARSE_ERROR;
}

Error VariantParser::parse_value(Token &token, Variant &value, Stream *p_stream, int &line, String &r_err_str, ResourceParser *p_res_parser, bool p_allow_objects, int p_depth) {
	switch (token.type) {
		case TK_CURLY_BRACKET_OPEN: {
			Dictionary d;
			Error err = _parse_dictionary(d, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth);
			if (err) {
				return err;
			}
			value = d;
			return OK;
		}
		case TK_BRACKET_OPEN: {
			Array a;
			Error err = _parse_array(a, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth);
			if (err) {
				return err;
			}
			value = a;
			return OK;
		}
		case TK_STRING:
		case TK_STRING_NAME:
		case TK_NUMBER:
		case TK_COLOR:
			value = token.value;
			return OK;
		case TK_IDENTIFIER:
			return _parse_identifier_value(token, value, p_stream, line, r_err_str, p_res_parser, p_allow_objects, p_depth);
		default:
			r_err_str = vformat("Expected value, got '%s'", String(tk_name[token.type]));
			return ERR_PARSE_ERROR;
	}
}
