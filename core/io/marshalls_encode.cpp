#include "core/io/marshalls.h"

#include "core/io/marshalls_wire.h"

#include "core/io/encoded_object_as_id.h"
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
#include <limits>

// The writing half of the value encoding (core/io/marshalls.h); the reading
// half is in marshalls.cpp.

using namespace variant_wire;

namespace {

// Where the bytes go. While measuring there is no buffer and only the length
// grows. While writing, a write that would pass the end of the buffer writes
// nothing (and nothing after it): an object's getters may return more on the
// writing pass than they did when the value was measured.
struct _EncodeOut {
	uint8_t *pos = nullptr;
	uint8_t *end = nullptr;
	bool overflow = false;

	// True when p_bytes more are to be written here now.
	bool take(int p_bytes) {
		if (!pos || overflow) {
			return false;
		}
		if (p_bytes < 0 || end - pos < p_bytes) {
			overflow = true;
			return false;
		}
		return true;
	}
};

void _write_u32(_EncodeOut &r_out, int &r_len, uint32_t p_value) {
	if (r_out.take(4)) {
		r_out.pos += encode_uint32(p_value, r_out.pos);
	}
	r_len += 4;
}

void _write_u64(_EncodeOut &r_out, int &r_len, uint64_t p_value) {
	if (r_out.take(8)) {
		r_out.pos += encode_uint64(p_value, r_out.pos);
	}
	r_len += 8;
}

// p_size bytes, then zero bytes up to a multiple of 4.
void _write_padded(_EncodeOut &r_out, int &r_len, const void *p_data, int p_size) {
	int pad = (4 - p_size % 4) % 4;
	if (r_out.take(p_size + pad)) {
		if (p_size > 0) {
			memcpy(r_out.pos, p_data, p_size);
		}
		memset(r_out.pos + p_size, 0, pad);
		r_out.pos += p_size + pad;
	}
	r_len += p_size + pad;
}

// Reals always go out as 32-bit floats.
void _write_reals(_EncodeOut &r_out, int &r_len, const real_t *p_reals, int p_count) {
	if (r_out.take(4 * p_count)) {
		for (int i = 0; i < p_count; i++) {
			r_out.pos += encode_float((float)p_reals[i], r_out.pos);
		}
	}
	r_len += 4 * p_count;
}

void _encode_string(const String &p_string, _EncodeOut &buf, int &r_len) {
	// Plain ASCII is its own UTF-8: written straight from the code points,
	// without a temporary byte string.
	const char32_t *chars = p_string.ptr();
	const int length = p_string.length();
	uint32_t above = 0;
	for (int i = 0; i < length; i++) {
		above |= (uint32_t)chars[i];
	}
	if (above < 0x80) {
		_write_u32(buf, r_len, length);
		const int pad = (4 - length % 4) % 4;
		if (buf.take(length + pad)) {
			for (int i = 0; i < length; i++) {
				buf.pos[i] = (uint8_t)chars[i];
			}
			memset(buf.pos + length, 0, pad);
			buf.pos += length + pad;
		}
		r_len += length + pad;
		return;
	}
	CharString utf8 = p_string.utf8();
	_write_u32(buf, r_len, utf8.length());
	_write_padded(buf, r_len, utf8.get_data(), utf8.length());
}

uint32_t _container_type_kind(const ContainerType &p_type, bool p_full_objects) {
	if (p_type.builtin_type == Variant::NIL) {
		return CONTAINER_TYPE_KIND_NONE;
	}
	if (p_type.script.is_valid()) {
		return p_full_objects ? CONTAINER_TYPE_KIND_SCRIPT : CONTAINER_TYPE_KIND_CLASS_NAME;
	}
	if (p_type.class_name != StringName()) {
		return CONTAINER_TYPE_KIND_CLASS_NAME;
	}
	return CONTAINER_TYPE_KIND_BUILTIN;
}

Error _encode_container_type(const ContainerType &p_type, _EncodeOut &buf, int &r_len, bool p_full_objects) {
	if (p_type.builtin_type == Variant::NIL) {
		return OK;
	}
	if (p_type.script.is_valid()) {
		if (p_full_objects) {
			String path = p_type.script->get_path();
			ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), ERR_UNAVAILABLE, "Failed to encode a path to a custom script for a container type.");
			_encode_string(path, buf, r_len);
		} else {
			_encode_string(EncodedObjectAsID::get_class_static(), buf, r_len);
		}
	} else if (p_type.class_name == StringName()) {
		_write_u32(buf, r_len, p_type.builtin_type);
	} else if (p_full_objects) {
		_encode_string(p_type.class_name, buf, r_len);
	} else {
		_encode_string(EncodedObjectAsID::get_class_static(), buf, r_len);
	}
	return OK;
}

// Numbers whose stored form is the wire form: one copy on a little-endian host.
template <typename S>
void _write_scalars(_EncodeOut &r_out, int &r_len, const S *p_data, int p_count) {
	static_assert(sizeof(S) == 1 || sizeof(S) == 4 || sizeof(S) == 8);
	const int bytes = p_count * (int)sizeof(S);
	if (p_count > 0 && r_out.take(bytes)) {
		uint8_t *dst = r_out.pos;
		if constexpr (HOST_LITTLE_ENDIAN || sizeof(S) == 1) {
			memcpy(dst, p_data, (size_t)bytes);
		} else if constexpr (sizeof(S) == 4) {
			for (int i = 0; i < p_count; i++) {
				encode_uint32(std::bit_cast<uint32_t>(p_data[i]), dst + i * 4);
			}
		} else {
			for (int i = 0; i < p_count; i++) {
				encode_uint64(std::bit_cast<uint64_t>(p_data[i]), dst + i * 8);
			}
		}
		r_out.pos += bytes;
	}
	r_len += bytes;
}

// A packed array: its element count, then the elements. Bytes are padded to a
// multiple of 4; each string carries its terminating zero byte; every other
// element goes out as its components in memory order (reals as 32-bit floats).
template <typename Traits>
void _encode_packed(const Variant &p_variant, _EncodeOut &buf, int &r_len) {
	const typename Traits::Array &data = *VariantGetInternalPtr<typename Traits::Array>::get_ptr(&p_variant);
	_write_u32(buf, r_len, data.size());
	if constexpr (Traits::is_string) {
		for (int i = 0; i < data.size(); i++) {
			CharString utf8 = data[i].utf8();
			// The element's count includes its terminating zero byte.
			_write_u32(buf, r_len, utf8.length() + 1);
			_write_padded(buf, r_len, utf8.get_data(), utf8.length() + 1);
		}
	} else if constexpr (Traits::component == PackedComponent::BYTE) {
		_write_padded(buf, r_len, data.ptr(), data.size());
	} else {
		static_assert(!Traits::is_real || sizeof(real_t) == 4, "Reals travel as 32-bit floats.");
		_write_scalars(buf, r_len, Traits::scalars(data.ptr()), data.size() * Traits::components);
	}
}

// Writes the payload of the types without nested values. Containers and
// objects are written by encode_variant itself.
void _encode_flat_payload(const Variant &p_variant, _EncodeOut &buf, int &r_len, uint32_t p_header) {
	switch (p_variant.get_type()) {
		case Variant::BOOL: {
			_write_u32(buf, r_len, p_variant.operator bool() ? 1 : 0);
		} break;
		case Variant::INT: {
			int64_t value = p_variant;
			if (p_header & HEADER_DATA_FLAG_64) {
				_write_u64(buf, r_len, (uint64_t)value);
			} else {
				_write_u32(buf, r_len, (uint32_t)value);
			}
		} break;
		case Variant::FLOAT: {
			double value = p_variant;
			if (p_header & HEADER_DATA_FLAG_64) {
				_write_u64(buf, r_len, std::bit_cast<uint64_t>(value));
			} else {
				_write_u32(buf, r_len, std::bit_cast<uint32_t>((float)value));
			}
		} break;
		case Variant::STRING: {
			_encode_string(*VariantInternal::get_string(&p_variant), buf, r_len);
		} break;
		case Variant::STRING_NAME: {
			_encode_string(String(*VariantInternal::get_string_name(&p_variant)), buf, r_len);
		} break;
		case Variant::COLOR: {
			Color c = p_variant;
			_write_u32(buf, r_len, std::bit_cast<uint32_t>(c.r));
			_write_u32(buf, r_len, std::bit_cast<uint32_t>(c.g));
			_write_u32(buf, r_len, std::bit_cast<uint32_t>(c.b));
			_write_u32(buf, r_len, std::bit_cast<uint32_t>(c.a));
		} break;
		case Variant::NODE_PATH: {
			NodePath np = p_variant;
			_write_u32(buf, r_len, (uint32_t)np.get_name_count() | NODE_PATH_NEW_FORMAT);
			_write_u32(buf, r_len, np.get_subname_count());
			_write_u32(buf, r_len, np.is_absolute() ? NODE_PATH_FLAG_ABSOLUTE : 0);
			for (int i = 0; i < np.get_name_count(); i++) {
				_encode_string(np.get_name(i), buf, r_len);
			}
			for (int i = 0; i < np.get_subname_count(); i++) {
				_encode_string(np.get_subname(i), buf, r_len);
			}
		} break;
		case Variant::RID: {
			::RID rid = p_variant;
			_write_u64(buf, r_len, rid.get_id());
		} break;
		case Variant::SIGNAL: {
			Signal signal = p_variant;
			_encode_string(signal.get_name(), buf, r_len);
			_write_u64(buf, r_len, (uint64_t)signal.get_object_id());
		} break;
		default: {
			// The fixed-size math types (math_type_layout.h), then the packed arrays.
			if (math_real_count(p_variant.get_type()) > 0) {
				real_t reals[MATH_VALUE_MAX_NUMBERS];
				const int count = get_math_reals(p_variant, reals);
				_write_reals(buf, r_len, reals, count);
			} else if (math_int_count(p_variant.get_type()) > 0) {
				int32_t ints[4];
				const int count = get_math_ints(p_variant, ints);
				for (int i = 0; i < count; i++) {
					_write_u32(buf, r_len, ints[i]);
				}
			} else {
				visit_packed_array_type(p_variant.get_type(), [&](auto p_traits) {
					_encode_packed<decltype(p_traits)>(p_variant, buf, r_len);
				});
			}
		} break;
	}
}

/* Values that hold other values */

Error encode_variant(const Variant &p_variant, _EncodeOut &r_out, int &r_len, bool p_full_objects, int p_depth);

// One nested value at buf; moves past it.
_FORCE_INLINE_ Error _encode_nested(const Variant &p_value, _EncodeOut &buf, int &r_len, bool p_full_objects, int p_depth) {
	int len;
	Error err = encode_variant(p_value, buf, len, p_full_objects, p_depth + 1);
	if (buf.overflow) {
		// Stop at once; the outermost call reports it.
		return ERR_OUT_OF_MEMORY;
	}
	ERR_FAIL_COND_V(err, err);
	ERR_FAIL_COND_V(len % 4, ERR_BUG);
	r_len += len;
	return OK;
}

// An object sent in full: its class, then its stored properties (a script
// as its path).
_NO_INLINE_ Error _encode_full_object(Object *p_object, _EncodeOut &buf, int &r_len, int p_depth) {
	Object *obj = p_object; // The name the report gives.
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), ERR_INVALID_PARAMETER);

	_encode_string(p_object->get_class(), buf, r_len);

	List<PropertyInfo> props;
	p_object->get_property_list(&props);

	uint32_t prop_count = 0;
	for (const PropertyInfo &pi : props) {
		if (pi.usage & PROPERTY_USAGE_STORAGE) {
			prop_count++;
		}
	}
	_write_u32(buf, r_len, prop_count);

	for (const PropertyInfo &pi : props) {
		if (!(pi.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}

		_encode_string(pi.name, buf, r_len);

		Variant value;
		if (pi.name == "script") {
			Ref<Script> script = Object::cast_to<Script>(p_object->get_script().get_validated_object());
			if (script.is_valid()) {
				String path = script->get_path();
				ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), ERR_UNAVAILABLE, "Failed to encode a path to a custom script.");
				value = path;
			}
		} else {
			value = p_object->get(pi.name);
		}

		Error err = _encode_nested(value, buf, r_len, true, p_depth);
		if (err) {
			return err;
		}
	}
	return OK;
}

Error _encode_dictionary(const Dictionary &p_dict, _EncodeOut &buf, int &r_len, bool p_full_objects, int p_depth) {
	Error err = _encode_container_type(p_dict.get_key_type(), buf, r_len, p_full_objects);
	if (err) {
		return err;
	}
	err = _encode_container_type(p_dict.get_value_type(), buf, r_len, p_full_objects);
	if (err) {
		return err;
	}

	_write_u32(buf, r_len, p_dict.size());

	for (const KeyValue<Variant, Variant> &kv : p_dict) {
		err = _encode_nested(kv.key, buf, r_len, p_full_objects, p_depth);
		if (err) {
			return err;
		}
		err = _encode_nested(kv.value, buf, r_len, p_full_objects, p_depth);
		if (err) {
			return err;
		}
	}
	return OK;
}

Error _encode_array(const Array &p_array, _EncodeOut &buf, int &r_len, bool p_full_objects, int p_depth) {
	Error err = _encode_container_type(p_array.get_element_type(), buf, r_len, p_full_objects);
	if (err) {
		return err;
	}

	_write_u32(buf, r_len, p_array.size());

	for (int i = 0; i < p_array.size(); i++) {
		err = _encode_nested(p_array[i], buf, r_len, p_full_objects, p_depth);
		if (err) {
			return err;
		}
	}
	return OK;
}

// The header word: the type number with the flags that say how the payload
// is laid out.
uint32_t _encode_header(const Variant &p_variant, bool p_full_objects) {
	uint32_t header = p_variant.get_type();
	switch (p_variant.get_type()) {
		case Variant::INT: {
			int64_t val = p_variant;
			if (val != (int64_t)(int32_t)val) {
				header |= HEADER_DATA_FLAG_64;
			}
		} break;
		case Variant::FLOAT: {
			// A NaN never equals itself, so it always goes out as a double. A
			// finite value beyond the float range is not narrowed at all.
			double d = p_variant;
			if ((std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) || (double)(float)d != d) {
				header |= HEADER_DATA_FLAG_64;
			}
		} break;
		case Variant::OBJECT: {
			if (!p_full_objects) {
				header |= HEADER_DATA_FLAG_OBJECT_AS_ID;
			}
		} break;
		case Variant::DICTIONARY: {
			const Dictionary &dict = *VariantInternal::get_dictionary(&p_variant);
			header |= _container_type_kind(dict.get_key_type(), p_full_objects) << HEADER_DATA_FIELD_TYPED_DICTIONARY_KEY_SHIFT;
			header |= _container_type_kind(dict.get_value_type(), p_full_objects) << HEADER_DATA_FIELD_TYPED_DICTIONARY_VALUE_SHIFT;
		} break;
		case Variant::ARRAY: {
			const Array &array = *VariantInternal::get_array(&p_variant);
			header |= _container_type_kind(array.get_element_type(), p_full_objects) << HEADER_DATA_FIELD_TYPED_ARRAY_SHIFT;
		} break;
		default: {
		} break;
	}
	return header;
}

Error encode_variant(const Variant &p_variant, _EncodeOut &buf, int &r_len, bool p_full_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Potential infinite recursion detected. Bailing.");

	r_len = 0;

	const Variant::Type type = p_variant.get_type();
	Object *obj = nullptr;
	if (type == Variant::OBJECT) {
		obj = p_variant.get_validated_object();
		if (!obj) {
			// A null or freed object goes out as nil.
			_write_u32(buf, r_len, Variant::NIL);
			return OK;
		}
	}

	const uint32_t header = _encode_header(p_variant, p_full_objects);
	_write_u32(buf, r_len, header);

	switch (type) {
		case Variant::NIL:
		case Variant::CALLABLE: {
			// No payload; a callable's target is not sent.
		} break;
		case Variant::OBJECT: {
			if (!p_full_objects) {
				_write_u64(buf, r_len, (uint64_t)obj->get_instance_id());
				break;
			}
			return _encode_full_object(obj, buf, r_len, p_depth);
		}
		case Variant::DICTIONARY: {
			// Held for the walk: an object's getters may change the value that holds it.
			const Dictionary dict = *VariantInternal::get_dictionary(&p_variant);
			return _encode_dictionary(dict, buf, r_len, p_full_objects, p_depth);
		}
		case Variant::ARRAY: {
			const Array array = *VariantInternal::get_array(&p_variant);
			return _encode_array(array, buf, r_len, p_full_objects, p_depth);
		}
		default: {
			// Every other type is flat: no value inside it.
			_encode_flat_payload(p_variant, buf, r_len, header);
		} break;
	}

	return OK;
}

} // namespace

Error encode_variant(const Variant &p_variant, std::nullptr_t, int &r_len, bool p_full_objects, int p_depth) {
	_EncodeOut out;
	return encode_variant(p_variant, out, r_len, p_full_objects, p_depth);
}

Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int p_capacity, int &r_len, bool p_full_objects, int p_depth) {
	_EncodeOut out;
	if (r_buffer) {
		ERR_FAIL_COND_V_MSG(p_capacity < 0, ERR_INVALID_PARAMETER, "The buffer's capacity can't be negative.");
		out.pos = r_buffer;
		out.end = r_buffer + p_capacity;
	}
	Error err = encode_variant(p_variant, out, r_len, p_full_objects, p_depth);
	if (out.overflow) {
		ERR_FAIL_V_MSG(ERR_OUT_OF_MEMORY, "The value changed while it was encoded: it no longer fits the measured size.");
	}
	return err;
}
