#include "core/io/marshalls.h"

#include "core/io/marshalls_wire.h"

#include "core/io/encoded_object_as_id.h"
#include "core/io/resource_loader.h"
#include "core/math/color.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"
#include "core/variant/math_type_layout.h"
#include "core/variant/packed_array_layout.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <bit>
#include <cmath>
#include <cstdio>

// The reading half of the value encoding (core/io/marshalls.h); the writing
// half is in marshalls_encode.cpp.

using namespace variant_wire;

namespace {

// p_count reals, 64-bit ones narrowed to the engine's real type.
Variant _read_reals(Variant::Type p_type, const uint8_t *p_buf, int p_count, bool p_64) {
	real_t reals[MATH_VALUE_MAX_NUMBERS];
	for (int i = 0; i < p_count; i++) {
		reals[i] = p_64 ? (real_t)decode_double(p_buf + i * 8) : (real_t)decode_float(p_buf + i * 4);
	}
	return make_math_value(p_type, reals);
}

Error _decode_string(const uint8_t *&buf, int &len, int *r_len, String &r_string) {
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

	int32_t strlen = (int32_t)decode_uint32(buf);
	int32_t pad = 0;

	// Byte count plus padding to the next multiple of 4.
	if (strlen % 4) {
		pad = 4 - strlen % 4;
	}

	buf += 4;
	len -= 4;

	ERR_FAIL_COND_V(((int32_t)(pad)) < 0 || ((int32_t)(strlen)) < 0 || ((int32_t)(strlen)) > 2147483647 - ((int32_t)(pad)), ERR_FILE_EOF);
	ERR_FAIL_COND_V(strlen < 0 || strlen + pad > len, ERR_FILE_EOF);

	String str;
	// Plain ASCII without zero bytes is its own UTF-8 decoding: widened
	// straight, without the decoder's per-byte checks.
	uint8_t all_or = 0;
	bool has_zero = false;
	for (int32_t i = 0; i < strlen; i++) {
		all_or |= buf[i];
		has_zero |= buf[i] == 0;
	}
	if (strlen > 0 && all_or < 0x80 && !has_zero && str.resize_uninitialized((int64_t)strlen + 1) == OK) {
		char32_t *dst = str.ptrw();
		for (int32_t i = 0; i < strlen; i++) {
			dst[i] = buf[i];
		}
		dst[strlen] = 0;
	} else {
		ERR_FAIL_COND_V(str.append_utf8((const char *)buf, strlen) != OK, ERR_INVALID_DATA);
	}
	r_string = std::move(str);

	buf += strlen + pad;
	len -= strlen + pad;

	if (r_len) {
		(*r_len) += 4 + strlen + pad;
	}

	return OK;
}

Error _decode_container_type(const uint8_t *&buf, int &len, int *r_len, bool p_allow_objects, uint32_t p_kind, ContainerType &r_type) {
	switch (p_kind) {
		case CONTAINER_TYPE_KIND_NONE: {
		} break;
		case CONTAINER_TYPE_KIND_BUILTIN: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

			uint32_t bt = decode_uint32(buf);
			buf += 4;
			len -= 4;
			if (r_len) {
				(*r_len) += 4;
			}

			ERR_FAIL_INDEX_V(bt, Variant::VARIANT_MAX, ERR_INVALID_DATA);
			r_type.builtin_type = (Variant::Type)bt;
			if (!p_allow_objects && r_type.builtin_type == Variant::OBJECT) {
				r_type.class_name = EncodedObjectAsID::get_class_static();
			}
		} break;
		case CONTAINER_TYPE_KIND_CLASS_NAME: {
			String str;
			Error err = _decode_string(buf, len, r_len, str);
			if (err) {
				return err;
			}

			r_type.builtin_type = Variant::OBJECT;
			if (p_allow_objects) {
				r_type.class_name = str;
			} else {
				r_type.class_name = EncodedObjectAsID::get_class_static();
			}
		} break;
		case CONTAINER_TYPE_KIND_SCRIPT: {
			String path;
			Error err = _decode_string(buf, len, r_len, path);
			if (err) {
				return err;
			}

			r_type.builtin_type = Variant::OBJECT;
			if (p_allow_objects) {
				ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://") || !ResourceLoader::exists(path, "Script"), ERR_INVALID_DATA, vformat("Invalid script path \"%s\".", path));
				r_type.script = ResourceLoader::load(path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE);
				ERR_FAIL_COND_V_MSG(r_type.script.is_null(), ERR_INVALID_DATA, vformat("Can't load script at path \"%s\".", path));
				r_type.class_name = r_type.script->get_instance_base_type();
			} else {
				r_type.class_name = EncodedObjectAsID::get_class_static();
			}
		} break;
	}

	return OK;
}

// Frees a new object unless released first. Only for objects that are not
// reference-counted: a counted one dies with its last reference.
struct PendingObject {
	Object *object = nullptr;
	~PendingObject() {
		if (object) {
			memdelete(object);
		}
	}
};

// Adds p_bytes to the caller's count of bytes used, when it asks for one.
inline void _count(int *r_len, int p_bytes) {
	if (r_len) {
		(*r_len) += p_bytes;
	}
}

// Reports a failed check whose wording depends on the type being read, in
// the same form as ERR_FAIL_COND_V: "Condition \"...\" is true. Returning: ...".
template <typename... Args>
_NO_INLINE_ _COLD_ void _report_condition(const char *p_function, int p_line, const char *p_format, Args... p_args) {
	char condition[256];
	snprintf(condition, sizeof(condition), p_format, p_args...);
	char text[320];
	snprintf(text, sizeof(text), "Condition \"%s\" is true. Returning: ERR_INVALID_DATA", condition);
	_err_print_error(p_function, __FILE__, p_line, text);
}

// Copies p_count numbers whose stored form is the wire form.
template <typename S>
void _read_scalars(const uint8_t *p_buf, S *r_data, int p_count) {
	static_assert(sizeof(S) == 1 || sizeof(S) == 4 || sizeof(S) == 8);
	if (p_count <= 0) {
		return;
	}
	if constexpr (HOST_LITTLE_ENDIAN || sizeof(S) == 1) {
		memcpy((void *)r_data, p_buf, (size_t)p_count * sizeof(S));
	} else if constexpr (sizeof(S) == 4) {
		for (int i = 0; i < p_count; i++) {
			r_data[i] = std::bit_cast<S>(decode_uint32(p_buf + i * 4));
		}
	} else {
		for (int i = 0; i < p_count; i++) {
			r_data[i] = std::bit_cast<S>(decode_uint64(p_buf + i * 8));
		}
	}
}

/* One reader per family of types. Each reads the payload that follows the
   header word from buf (len bytes left), adds what it used to *r_len, and
   sets r_value only on success. */

_NO_INLINE_ Error _decode_bool_int_float(const uint8_t *buf, int len, int *r_len, Variant::Type p_type, bool p_64, Variant &r_value) {
	switch (p_type) {
		case Variant::BOOL: {
			ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
			r_value = decode_uint32(buf) != 0;
			_count(r_len, 4);
		} break;
		case Variant::INT: {
			if (p_64) {
				ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
				r_value = (int64_t)decode_uint64(buf);
				_count(r_len, 8);
			} else {
				ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
				r_value = (int64_t)(int32_t)decode_uint32(buf);
				_count(r_len, 4);
			}
		} break;
		default: {
			if (p_64) {
				ERR_FAIL_COND_V((size_t)len < sizeof(double), ERR_INVALID_DATA);
				r_value = decode_double(buf);
				_count(r_len, 8);
			} else {
				ERR_FAIL_COND_V((size_t)len < sizeof(float), ERR_INVALID_DATA);
				r_value = (double)decode_float(buf);
				_count(r_len, 4);
			}
		} break;
	}
	return OK;
}

// The integer math types and COLOR: a fixed number of 32-bit words.
_NO_INLINE_ Error _decode_words_math(const uint8_t *buf, int len, int *r_len, Variant::Type p_type, Variant &r_value) {
	const int count = p_type == Variant::COLOR ? 4 : math_int_count(p_type);
	if (len < 4 * count) [[unlikely]] {
		_report_condition(FUNCTION_STR, __LINE__, "len < 4 * %d", count);
		return ERR_INVALID_DATA;
	}
	int32_t v[4];
	for (int i = 0; i < count; i++) {
		v[i] = (int32_t)decode_uint32(buf + i * 4);
	}
	if (p_type == Variant::COLOR) {
		r_value = Color(decode_float(buf), decode_float(buf + 4), decode_float(buf + 8), decode_float(buf + 12));
	} else {
		r_value = make_math_value(p_type, v);
	}
	_count(r_len, 4 * count);
	return OK;
}

// The real-based math types: their reals, 32 or 64 bits each.
_NO_INLINE_ Error _decode_reals_math(const uint8_t *buf, int len, int *r_len, Variant::Type p_type, bool p_64, Variant &r_value) {
	const int count = math_real_count(p_type);
	if ((size_t)len < (p_64 ? sizeof(double) : sizeof(float)) * count) [[unlikely]] {
		_report_condition(FUNCTION_STR, __LINE__, "(size_t)len < sizeof(%s) * %d", p_64 ? "double" : "float", count);
		return ERR_INVALID_DATA;
	}
	r_value = _read_reals(p_type, buf, count, p_64);
	_count(r_len, count * (p_64 ? 8 : 4));
	return OK;
}

_NO_INLINE_ Error _decode_node_path(const uint8_t *buf, int len, int *r_len, Variant &r_value) {
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	uint32_t strlen = decode_uint32(buf);
	if (!(strlen & NODE_PATH_NEW_FORMAT)) {
		ERR_FAIL_V(ERR_INVALID_DATA);
	}
	ERR_FAIL_COND_V(len < 12, ERR_INVALID_DATA);

	const int64_t namecount = strlen & ~NODE_PATH_NEW_FORMAT;
	const int64_t subnamecount = (int32_t)decode_uint32(buf + 4);
	const uint32_t np_flags = buf[8];
	buf += 12;
	len -= 12;
	_count(r_len, 12);

	Vector<StringName> names;
	Vector<StringName> subnames;
	const int64_t total = namecount + subnamecount + ((np_flags & NODE_PATH_FLAG_PROPERTY) ? 1 : 0);
	for (int64_t i = 0; i < total; i++) {
		String str;
		Error err = _decode_string(buf, len, r_len, str);
		if (err) {
			return err;
		}
		if (i < namecount) {
			names.push_back(str);
		} else {
			subnames.push_back(str);
		}
	}
	r_value = NodePath(names, subnames, (np_flags & NODE_PATH_FLAG_ABSOLUTE) != 0);
	return OK;
}

_NO_INLINE_ Error _decode_signal(const uint8_t *buf, int len, int *r_len, Variant &r_value) {
	String name;
	Error err = _decode_string(buf, len, r_len, name);
	if (err) {
		return err;
	}

	ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
	ObjectID id = ObjectID(decode_uint64(buf));
	_count(r_len, 8);

	r_value = Signal(id, StringName(name));
	return OK;
}

// One nested value at buf; moves past it.
_FORCE_INLINE_ Error _decode_nested(const uint8_t *&buf, int &len, int *r_len, bool p_allow_objects, int p_depth, Variant &r_value) {
	int used = 0;
	Error err = decode_variant(r_value, buf, len, &used, p_allow_objects, p_depth + 1);
	if (err) {
		return err;
	}
	buf += used;
	len -= used;
	_count(r_len, used);
	return OK;
}

// An object sent in full: its class, then its stored properties.
_NO_INLINE_ Error _decode_full_object(const uint8_t *buf, int len, int *r_len, bool p_allow_objects, int p_depth, Variant &r_value) {
	String str;
	Error err = _decode_string(buf, len, r_len, str);
	if (err) {
		return err;
	}

	if (str.is_empty()) {
		r_value = (Object *)nullptr;
		return OK;
	}
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(str), ERR_INVALID_DATA);
	Object *obj = ClassDB::instantiate(str);
	ERR_FAIL_NULL_V(obj, ERR_UNAVAILABLE);

	// Nobody else is given the object when the decode fails: free it
	// rather than leak it.
	PendingObject pending{ obj->is_ref_counted() ? nullptr : obj };
	// Held at once, so that setters running scripts cannot free it early.
	Variant holder = obj;

	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

	int32_t count = (int32_t)decode_uint32(buf);
	buf += 4;
	len -= 4;
	_count(r_len, 4);

	for (int i = 0; i < count; i++) {
		str = String();
		err = _decode_string(buf, len, r_len, str);
		if (err) {
			return err;
		}

		Variant prop_value;
		err = _decode_nested(buf, len, r_len, p_allow_objects, p_depth, prop_value);
		if (err) {
			return err;
		}

		if (str == "script" && prop_value.get_type() != Variant::NIL) {
			ERR_FAIL_COND_V_MSG(prop_value.get_type() != Variant::STRING, ERR_INVALID_DATA, "Invalid value for \"script\" property, expected script path as String.");
			String path = prop_value;
			ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://") || !ResourceLoader::exists(path, "Script"), ERR_INVALID_DATA, vformat("Invalid script path \"%s\".", path));
			Ref<Script> script = ResourceLoader::load(path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE);
			ERR_FAIL_COND_V_MSG(script.is_null(), ERR_INVALID_DATA, vformat("Can't load script at path \"%s\".", path));
			obj->set_script(Variant(script.ptr()));
		} else {
			obj->set(str, prop_value);
		}
	}

	pending.object = nullptr;
	r_value = holder;
	return OK;
}

_NO_INLINE_ Error _decode_object(const uint8_t *buf, int len, int *r_len, uint32_t p_header, bool p_allow_objects, int p_depth, Variant &r_value) {
	if (!(p_header & HEADER_DATA_FLAG_OBJECT_AS_ID)) {
		return _decode_full_object(buf, len, r_len, p_allow_objects, p_depth, r_value);
	}

	// An id alone is never more than a number: accepted without objects.
	ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
	ObjectID id = ObjectID(decode_uint64(buf));
	_count(r_len, 8);

	if (id.is_null()) {
		r_value = (Object *)nullptr;
	} else {
		Ref<EncodedObjectAsID> obj_as_id;
		obj_as_id.instantiate();
		obj_as_id->set_object_id(id);
		r_value = Variant(obj_as_id.ptr());
	}
	return OK;
}

// The element count of an ARRAY or a DICTIONARY; bit 31 is ignored.
Error _decode_container_count(const uint8_t *&buf, int &len, int *r_len, int32_t &r_count) {
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	r_count = decode_uint32(buf) & CONTAINER_COUNT_MASK;
	buf += 4;
	len -= 4;
	_count(r_len, 4);
	return OK;
}

_NO_INLINE_ Error _decode_dictionary(const uint8_t *buf, int len, int *r_len, uint32_t p_header, bool p_allow_objects, int p_depth, Variant &r_value) {
	ContainerType key_type;
	Error err = _decode_container_type(buf, len, r_len, p_allow_objects, (p_header >> HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT) & HEADER_DATA_FIELD_KIND_MASK, key_type);
	if (err) {
		return err;
	}
	ContainerType value_type;
	err = _decode_container_type(buf, len, r_len, p_allow_objects, (p_header >> HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT) & HEADER_DATA_FIELD_KIND_MASK, value_type);
	if (err) {
		return err;
	}

	int32_t count = 0;
	err = _decode_container_count(buf, len, r_len, count);
	if (err) {
		return err;
	}

	// Built inside the result, which the caller keeps only on success.
	r_value = Dictionary();
	Dictionary &dict = *VariantInternal::get_dictionary(&r_value);
	const bool typed = key_type.builtin_type != Variant::NIL || value_type.builtin_type != Variant::NIL;
	if (typed) {
		dict.set_typed(key_type, value_type);
	}
	// Every entry takes at least 8 bytes: room for what the data can hold.
	if (count > 0) {
		dict.reserve(MIN(count, len / 8));
	}

	for (int i = 0; i < count; i++) {
		Variant key, val;
		err = _decode_nested(buf, len, r_len, p_allow_objects, p_depth, key);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
		err = _decode_nested(buf, len, r_len, p_allow_objects, p_depth, val);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
		if (typed) {
			dict.set(key, val);
		} else {
			dict[key] = std::move(val);
		}
	}
	return OK;
}

_NO_INLINE_ Error _decode_array(const uint8_t *buf, int len, int *r_len, uint32_t p_header, bool p_allow_objects, int p_depth, Variant &r_value) {
	ContainerType element_type;
	Error err = _decode_container_type(buf, len, r_len, p_allow_objects, (p_header >> HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT) & HEADER_DATA_FIELD_KIND_MASK, element_type);
	if (err) {
		return err;
	}

	int32_t count = 0;
	err = _decode_container_count(buf, len, r_len, count);
	if (err) {
		return err;
	}

	// Built inside the result, which the caller keeps only on success.
	r_value = Array();
	Array &array = *VariantInternal::get_array(&r_value);
	const bool typed = element_type.builtin_type != Variant::NIL;
	if (typed) {
		array.set_typed(element_type);
	}

	// Every element takes at least 4 bytes. An untyped array that the data
	// can hold is sized at once and decoded in place; any other is checked
	// element by element.
	if (!typed && count > 0 && count <= len / 4) {
		array.resize(count);
		for (int i = 0; i < count; i++) {
			err = _decode_nested(buf, len, r_len, p_allow_objects, p_depth, array[i]);
			ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
		}
		return OK;
	}
	if (count > 0) {
		array.reserve(MIN(count, len / 4));
	}
	for (int i = 0; i < count; i++) {
		Variant element;
		err = _decode_nested(buf, len, r_len, p_allow_objects, p_depth, element);
		ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
		array.push_back(element);
	}
	return OK;
}

_NO_INLINE_ void _copy_bytes(const uint8_t *p_buf, int32_t p_count, PackedByteArray &r_data) {
	if (p_count > 0 && r_data.resize_uninitialized(p_count) == OK) {
		memcpy(r_data.ptrw(), p_buf, p_count);
	}
}

// The text of the size of one packed element in the count checks' reports:
// "4", "8", "4 * 4", "sizeof(float) * 3".
template <typename Traits>
void _packed_element_size_text(bool p_64, char *r_text, size_t p_size) {
	if constexpr (Traits::is_real) {
		snprintf(r_text, p_size, "sizeof(%s) * %d", p_64 ? "double" : "float", Traits::components);
	} else if constexpr (Traits::components == 1) {
		snprintf(r_text, p_size, "%d", Traits::component_size);
	} else {
		snprintf(r_text, p_size, "%d * %d", Traits::component_size, Traits::components);
	}
}

// A packed array: its element count, then the elements as packed_array_layout.h
// describes them. Bytes are padded to a multiple of 4 (the padding counts in
// r_len even where the buffer ends before it); each string is a string of its
// own; the other elements are their components, reals 64-bit with p_64.
template <typename Traits>
_NO_INLINE_ Error _decode_packed(const uint8_t *buf, int len, int *r_len, bool p_64, Variant &r_value) {
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	int32_t count = decode_uint32(buf);
	buf += 4;
	len -= 4;

	if constexpr (Traits::is_string) {
		_count(r_len, 4);
		r_value = PackedStringArray();
		PackedStringArray &strings = *VariantInternal::get_string_array(&r_value);
		// Every string takes at least 4 bytes.
		if (count > 0) {
			strings.reserve(MIN(count, len / 4));
		}
		for (int32_t i = 0; i < count; i++) {
			String str;
			Error err = _decode_string(buf, len, r_len, str);
			if (err) {
				return err;
			}
			strings.push_back(std::move(str));
		}
	} else if constexpr (Traits::component == PackedComponent::BYTE) {
		ERR_FAIL_COND_V(count < 0 || count > len, ERR_INVALID_DATA);
		r_value = PackedByteArray();
		_copy_bytes(buf, count, *VariantInternal::get_byte_array(&r_value));
		_count(r_len, 4 + count + (4 - count % 4) % 4);
	} else {
		const bool wide_reals = Traits::is_real && p_64;
		const int32_t element_size = (wide_reals ? 8 : Traits::component_size) * Traits::components;
		if (count < 0 || count > 2147483647 / element_size) [[unlikely]] {
			char size_text[32];
			_packed_element_size_text<Traits>(p_64, size_text, sizeof(size_text));
			_report_condition(FUNCTION_STR, __LINE__, "((int32_t)(count)) < 0 || ((int32_t)(%s)) <= 0 || ((int32_t)(count)) > 2147483647 / ((int32_t)(%s))", size_text, size_text);
			return ERR_INVALID_DATA;
		}
		if (count * element_size > len) [[unlikely]] {
			char size_text[32];
			_packed_element_size_text<Traits>(p_64, size_text, sizeof(size_text));
			_report_condition(FUNCTION_STR, __LINE__, "count < 0 || count * %s > %s", size_text, Traits::is_real ? "(size_t)len" : "len");
			return ERR_INVALID_DATA;
		}

		r_value = typename Traits::Array();
		typename Traits::Array &data = *VariantGetInternalPtr<typename Traits::Array>::get_ptr(&r_value);
		data.resize_uninitialized(count);
		auto *w = Traits::scalars(data.ptrw());
		const int scalars = count * Traits::components;
		if (wide_reals) {
			for (int i = 0; i < scalars; i++) {
				w[i] = (real_t)decode_double(buf + i * 8);
			}
		} else {
			_read_scalars(buf, w, scalars);
		}
		_count(r_len, 4 + count * element_size);
	}
	return OK;
}

} // namespace

Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Variant is too deep. Bailing.");

	const uint8_t *buf = p_buffer;
	int len = p_len;

	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);

	uint32_t header = decode_uint32(buf);
	ERR_FAIL_COND_V((header & 0xFF) >= Variant::VARIANT_MAX, ERR_INVALID_DATA);
	// Only the type byte and the flag byte count; the rest is reserved.
	header &= HEADER_TYPE_MASK | (0xFF << 16);

	buf += 4;
	len -= 4;
	if (r_len) {
		*r_len = 4;
	}

	Variant value;
	const Variant::Type type = (Variant::Type)(header & HEADER_TYPE_MASK);
	const bool is_64 = (header & HEADER_DATA_FLAG_64) != 0;
	Error err = OK;

	switch (type) {
		case Variant::NIL: {
		} break;
		case Variant::CALLABLE: {
			// No payload: a callable's target is never sent.
			value = Callable();
		} break;
		case Variant::BOOL:
		case Variant::INT:
		case Variant::FLOAT: {
			err = _decode_bool_int_float(buf, len, r_len, type, is_64, value);
		} break;
		case Variant::STRING: {
			value = String();
			err = _decode_string(buf, len, r_len, *VariantInternal::get_string(&value));
		} break;
		case Variant::STRING_NAME: {
			String str;
			err = _decode_string(buf, len, r_len, str);
			value = StringName(str);
		} break;
		case Variant::COLOR: {
			err = _decode_words_math(buf, len, r_len, type, value);
		} break;
		case Variant::NODE_PATH: {
			err = _decode_node_path(buf, len, r_len, value);
		} break;
		case Variant::RID: {
			ERR_FAIL_COND_V(len < 8, ERR_INVALID_DATA);
			value = ::RID::from_uint64(decode_uint64(buf));
			_count(r_len, 8);
		} break;
		case Variant::OBJECT: {
			// A full object only where the caller allows objects.
			if (!(header & HEADER_DATA_FLAG_OBJECT_AS_ID)) {
				ERR_FAIL_COND_V(!p_allow_objects, ERR_UNAUTHORIZED);
			}
			err = _decode_object(buf, len, r_len, header, p_allow_objects, p_depth, value);
		} break;
		case Variant::SIGNAL: {
			err = _decode_signal(buf, len, r_len, value);
		} break;
		case Variant::DICTIONARY: {
			err = _decode_dictionary(buf, len, r_len, header, p_allow_objects, p_depth, value);
		} break;
		case Variant::ARRAY: {
			err = _decode_array(buf, len, r_len, header, p_allow_objects, p_depth, value);
		} break;
		default: {
			// The fixed-size math types (math_type_layout.h), then the packed arrays.
			if (math_int_count(type) > 0) {
				err = _decode_words_math(buf, len, r_len, type, value);
				break;
			}
			if (math_real_count(type) > 0) {
				err = _decode_reals_math(buf, len, r_len, type, is_64, value);
				break;
			}
			const bool packed = visit_packed_array_type(type, [&](auto p_traits) {
				err = _decode_packed<decltype(p_traits)>(buf, len, r_len, is_64, value);
			});
			if (!packed) {
				ERR_FAIL_V(ERR_BUG);
			}
		} break;
	}
	if (err) {
		return err;
	}

	r_variant = std::move(value);
	return OK;
}
