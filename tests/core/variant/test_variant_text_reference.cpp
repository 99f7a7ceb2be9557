// The text notation checked against straightforward versions: the value
// writer against the piece-by-piece writer kept here (same pieces to a store
// callback, same whole text), and the tokenizer's numbers and strings
// against the engine's own conversions, from String and UTF-8 streams, with
// and without read-ahead.

#include "core/variant/variant_parser.h"

#include "core/crypto/crypto_core.h"
#include "core/io/file_access_memory.h"
#include "core/io/resource_loader.h"
#include "core/math/aabb.h"
#include "core/math/basis.h"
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
#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/math_type_layout.h"
#include "core/variant/packed_array_layout.h"
#include "core/variant/variant_internal.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace {

// The reference writer reports nothing of its own.
#define REF_VW_REPORT(m_msg) ((void)0)



/* Numbers */

// The text of one 32-bit real: zero of either sign is "0".
String ref_vw_real_text_32(float p_value, bool p_compat) {
	if (p_value == 0.0f) {
		// The sign of zero is kept so that the text reads back to the same bits.
		return std::signbit(p_value) ? "-0" : "0";
	}
	if (p_compat && p_value == -INFINITY) {
		return "inf_neg";
	}
	return String::num_scientific(p_value);
}

// True when the ASCII number text reads back as exactly p_value.
bool ref_vw_text_reads_back(const String &p_text, double p_value) {
	char buf[64];
	const int len = p_text.length();
	if (len >= (int)sizeof(buf)) {
		return false;
	}
	const char32_t *src = p_text.get_data();
	for (int i = 0; i < len; i++) {
		buf[i] = (char)src[i];
	}
	double read = 0.0;
	const std::from_chars_result res = std::from_chars(buf, buf + len, read);
	return res.ec == std::errc() && res.ptr == buf + len && read == p_value;
}

// The text of one 64-bit real. A value that a 32-bit float holds exactly
// takes the (often shorter) 32-bit digits, but only when they read back as
// the same 64-bit value; otherwise the 64-bit digits, so no bit is lost.
String ref_vw_real_text_64(double p_value, bool p_compat) {
	if (p_value == 0.0) {
		return std::signbit(p_value) ? "-0" : "0";
	}
	if (p_compat && p_value == -INFINITY) {
		return "inf_neg";
	}
	if (std::fabs(p_value) <= FLT_MAX) {
		const float narrowed = (float)p_value;
		if ((double)narrowed == p_value) {
			String text = String::num_scientific(narrowed);
			if (ref_vw_text_reads_back(text, p_value)) {
				return text;
			}
		}
	}
	return String::num_scientific(p_value);
}

// A lone float: the real text, with ".0" when it would read as an integer.
String ref_vw_float_text(double p_value, bool p_compat) {
	String text = ref_vw_real_text_64(p_value, p_compat);
	if (text != "inf" && text != "-inf" && text != "nan" && text.find_char('.') < 0 && text.find_char('e') < 0 && text.find_char('E') < 0) {
		text += ".0";
	}
	return text;
}

// "Name(" the reals joined by ", " ")".
String ref_vw_reals_text(const String &p_prefix, const real_t *p_values, int p_count, bool p_compat) {
	String text = p_prefix;
	for (int i = 0; i < p_count; i++) {
		if (i > 0) {
			text += ", ";
		}
		text += ref_vw_real_text_32(p_values[i], p_compat);
	}
	text += ")";
	return text;
}

String ref_vw_ints_text(const String &p_prefix, const int32_t *p_values, int p_count) {
	String text = p_prefix;
	for (int i = 0; i < p_count; i++) {
		if (i > 0) {
			text += ", ";
		}
		text += int64_to_string(p_values[i]);
	}
	text += ")";
	return text;
}

/* Dictionary key order */

// The order of dictionary keys. Text keys (String and StringName) compare by
// code point and rank together; other keys order by type, then by value.
// Unlike the plain less-than of values, this is a strict weak order for every
// set of keys: NaN sorts after every number, and the float vectors and arrays
// compare their parts by the same rule.
struct RefVwVariantKeyOrder {
	static int _rank(Variant::Type p_type) {
		return p_type == Variant::STRING_NAME ? (int)Variant::STRING : (int)p_type;
	}

	static bool _less_real(double p_a, double p_b) {
		if (std::isnan(p_a)) {
			return false;
		}
		if (std::isnan(p_b)) {
			return true;
		}
		return p_a < p_b;
	}

	// Lexicographic over the components; -1 less, 1 greater, 0 equivalent.
	static int _compare_reals(const real_t *p_a, const real_t *p_b, int p_count) {
		for (int i = 0; i < p_count; i++) {
			if (_less_real(p_a[i], p_b[i])) {
				return -1;
			}
			if (_less_real(p_b[i], p_a[i])) {
				return 1;
			}
		}
		return 0;
	}

	static bool _less_text(const String &p_a, const String &p_b) {
		const char32_t *a = p_a.get_data();
		const char32_t *b = p_b.get_data();
		const int a_len = p_a.length();
		const int b_len = p_b.length();
		const int len = MIN(a_len, b_len);
		for (int i = 0; i < len; i++) {
			if (a[i] != b[i]) {
				return (uint32_t)a[i] < (uint32_t)b[i];
			}
		}
		return a_len < b_len;
	}

	static bool _less(const Variant &p_a, const Variant &p_b, int p_depth) {
		const Variant::Type a_type = p_a.get_type();
		const Variant::Type b_type = p_b.get_type();
		const int a_rank = _rank(a_type);
		const int b_rank = _rank(b_type);
		if (a_rank != b_rank) {
			return a_rank < b_rank;
		}
		switch (a_rank) {
			case Variant::STRING: {
				if (a_type == Variant::STRING && b_type == Variant::STRING) {
					return _less_text(*VariantInternal::get_string(&p_a), *VariantInternal::get_string(&p_b));
				}
				return _less_text(p_a, p_b);
			}
			case Variant::FLOAT:
				return _less_real(*VariantInternal::get_float(&p_a), *VariantInternal::get_float(&p_b));
			case Variant::VECTOR2:
				return _compare_reals(VariantInternal::get_vector2(&p_a)->coord, VariantInternal::get_vector2(&p_b)->coord, 2) < 0;
			case Variant::VECTOR3:
				return _compare_reals(VariantInternal::get_vector3(&p_a)->coord, VariantInternal::get_vector3(&p_b)->coord, 3) < 0;
			case Variant::VECTOR4:
				return _compare_reals(VariantInternal::get_vector4(&p_a)->coord, VariantInternal::get_vector4(&p_b)->coord, 4) < 0;
			case Variant::ARRAY: {
				if (p_depth > Variant::MAX_CONTAINER_RECURSION) {
					return false;
				}
				const Array &a = *VariantInternal::get_array(&p_a);
				const Array &b = *VariantInternal::get_array(&p_b);
				const int len = MIN(a.size(), b.size());
				for (int i = 0; i < len; i++) {
					if (_less(a[i], b[i], p_depth + 1)) {
						return true;
					}
					if (_less(b[i], a[i], p_depth + 1)) {
						return false;
					}
				}
				return a.size() < b.size();
			}
			default: {
				bool valid = false;
				Variant result;
				Variant::evaluate(Variant::OP_LESS, p_a, p_b, result, valid);
				return valid && result.booleanize();
			}
		}
	}

	bool operator()(const Variant &p_a, const Variant &p_b) const {
		return _less(p_a, p_b, 0);
	}
};

/* Typed containers */

// The text of a container's element, key or value type. False when the type
// has a script that neither the callback nor a resource path can name: the
// class name is then the text.
bool ref_vw_container_type_text(uint32_t p_builtin, const StringName &p_class_name, const Variant &p_script, bool p_dictionary_side, VariantWriter::EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud, String &r_text) {
	const Ref<Resource> script = Object::cast_to<Resource>(p_script.get_validated_object());
	if (script.is_valid()) {
		String script_text;
		if (p_encode_res_func) {
			script_text = p_encode_res_func(p_encode_res_ud, script);
		}
		if (script_text.is_empty()) {
			const String path = script->get_path();
			if (path.is_resource_file()) {
				script_text = VariantWriter::_resource_reference_text(path);
			}
		}
		if (!script_text.is_empty()) {
			r_text = script_text;
			return true;
		}
		r_text = String(p_class_name);
		return false;
	}
	if (p_class_name != StringName()) {
		r_text = String(p_class_name);
	} else if (p_dictionary_side && p_builtin == Variant::NIL) {
		r_text = "Variant";
	} else {
		r_text = Variant::get_type_name((Variant::Type)p_builtin);
	}
	return true;
}

/* Packed arrays */

// The elements' components are read as one run of reals.
static_assert(sizeof(Vector2) == 2 * sizeof(real_t) && sizeof(Vector3) == 3 * sizeof(real_t) && sizeof(Vector4) == 4 * sizeof(real_t) && sizeof(Color) == 4 * sizeof(real_t));

void ref_vw_write_packed_reals(const String &p_prefix, const real_t *p_values, int64_t p_elements, int p_width, bool p_compat, VariantWriter::StoreStringFunc p_store_string_func, void *p_store_string_ud) {
	p_store_string_func(p_store_string_ud, p_prefix);
	for (int64_t i = 0; i < p_elements; i++) {
		if (i > 0) {
			p_store_string_func(p_store_string_ud, ", ");
		}
		const real_t *element = p_values + i * p_width;
		String text = ref_vw_real_text_32(element[0], p_compat);
		for (int c = 1; c < p_width; c++) {
			text += ", ";
			text += ref_vw_real_text_32(element[c], p_compat);
		}
		p_store_string_func(p_store_string_ud, text);
	}
	p_store_string_func(p_store_string_ud, ")");
}

template <typename T>
void ref_vw_write_packed_ints(const String &p_prefix, const Vector<T> &p_data, VariantWriter::StoreStringFunc p_store_string_func, void *p_store_string_ud) {
	p_store_string_func(p_store_string_ud, p_prefix);
	const T *ptr = p_data.ptr();
	const int64_t size = p_data.size();
	for (int64_t i = 0; i < size; i++) {
		if (i > 0) {
			p_store_string_func(p_store_string_ud, ", ");
		}
		p_store_string_func(p_store_string_ud, int64_to_string((int64_t)ptr[i]));
	}
	p_store_string_func(p_store_string_ud, ")");
}

// Bytes as Base64 in one string (numbers in the compatible form), 64-bit
// floats in their own digits, strings quoted and escaped.
template <typename Traits>
void ref_vw_write_packed_others(const String &p_prefix, const typename Traits::Array &data, bool p_compat, VariantWriter::StoreStringFunc p_store_string_func, void *p_store_string_ud) {
	const int64_t size = data.size();
	p_store_string_func(p_store_string_ud, p_prefix);
	if constexpr (Traits::component == PackedComponent::BYTE) {
		if (p_compat) {
			const uint8_t *ptr = data.ptr();
			for (int64_t i = 0; i < size; i++) {
				if (i > 0) {
					p_store_string_func(p_store_string_ud, ", ");
				}
				p_store_string_func(p_store_string_ud, int64_to_string(ptr[i]));
			}
		} else if (size > 0) {
			p_store_string_func(p_store_string_ud, "\"");
			p_store_string_func(p_store_string_ud, CryptoCore::b64_encode_str(data.ptr(), size));
			p_store_string_func(p_store_string_ud, "\"");
		}
	} else if constexpr (Traits::component == PackedComponent::FLOAT64) {
		const double *ptr = data.ptr();
		for (int64_t i = 0; i < size; i++) {
			if (i > 0) {
				p_store_string_func(p_store_string_ud, ", ");
			}
			p_store_string_func(p_store_string_ud, ref_vw_real_text_64(ptr[i], p_compat));
		}
	} else {
		static_assert(Traits::is_string);
		const String *ptr = data.ptr();
		for (int64_t i = 0; i < size; i++) {
			if (i > 0) {
				p_store_string_func(p_store_string_ud, ", ");
			}
			p_store_string_func(p_store_string_ud, "\"" + ptr[i].c_escape() + "\"");
		}
	}
	p_store_string_func(p_store_string_ud, ")");
}

// "TypeName(" the elements joined by ", " ")": integers and 32-bit numbers
// component after component, the rest as ref_vw_write_packed_others writes them.
template <typename Traits>
void ref_vw_write_packed(const Variant &p_variant, bool p_compat, VariantWriter::StoreStringFunc p_store_string_func, void *p_store_string_ud) {
	const String prefix = Variant::get_type_name(Traits::type) + "(";
	const typename Traits::Array data = p_variant;
	const int64_t size = data.size();
	if constexpr (Traits::component == PackedComponent::INT32 || Traits::component == PackedComponent::INT64) {
		ref_vw_write_packed_ints(prefix, data, p_store_string_func, p_store_string_ud);
	} else if constexpr (Traits::component == PackedComponent::FLOAT32 || Traits::component == PackedComponent::REAL) {
		ref_vw_write_packed_reals(prefix, Traits::scalars(data.ptr()), size, Traits::components, p_compat, p_store_string_func, p_store_string_ud);
	} else {
		ref_vw_write_packed_others<Traits>(prefix, data, p_compat, p_store_string_func, p_store_string_ud);
	}
}


Error ref_vw_write(const Variant &p_variant, VariantWriter::StoreStringFunc p_store_string_func, void *p_store_string_ud, VariantWriter::EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud, int p_recursion_count, bool p_compat) {
	switch (p_variant.get_type()) {
		case Variant::NIL: {
			p_store_string_func(p_store_string_ud, "null");
		} break;
		case Variant::BOOL: {
			p_store_string_func(p_store_string_ud, p_variant.booleanize() ? "true" : "false");
		} break;
		case Variant::INT: {
			p_store_string_func(p_store_string_ud, int64_to_string(p_variant.operator int64_t()));
		} break;
		case Variant::FLOAT: {
			p_store_string_func(p_store_string_ud, ref_vw_float_text(p_variant.operator double(), p_compat));
		} break;
		case Variant::STRING: {
			const String &str = *VariantInternal::get_string(&p_variant);
			p_store_string_func(p_store_string_ud, "\"" + str.escape_backslashes_and_quotes() + "\"");
		} break;

		/* math types */

		case Variant::COLOR: {
			const Color c = p_variant;
			const real_t values[4] = { c.r, c.g, c.b, c.a };
			p_store_string_func(p_store_string_ud, ref_vw_reals_text("Color(", values, 4, p_compat));
		} break;

		/* names, paths and handles */

		case Variant::STRING_NAME: {
			const String str = p_variant;
			p_store_string_func(p_store_string_ud, "&\"" + str.c_escape() + "\"");
		} break;
		case Variant::NODE_PATH: {
			const String str = p_variant;
			p_store_string_func(p_store_string_ud, "NodePath(\"" + str.c_escape() + "\")");
		} break;
		case Variant::RID: {
			const ::RID rid = p_variant;
			if (rid.get_id() == 0) {
				p_store_string_func(p_store_string_ud, "RID()");
			} else {
				p_store_string_func(p_store_string_ud, "RID(" + int64_to_string((int64_t)rid.get_id()) + ")");
			}
		} break;
		case Variant::CALLABLE: {
			p_store_string_func(p_store_string_ud, "Callable()");
		} break;
		case Variant::SIGNAL: {
			p_store_string_func(p_store_string_ud, "Signal()");
		} break;

		/* objects and resources */

		case Variant::OBJECT: {
			if (p_recursion_count > VariantWriter::MAX_RECURSION) [[unlikely]] {
				REF_VW_REPORT("Max recursion reached");
				return ERR_OUT_OF_MEMORY;
			}
			Object *obj = p_variant.get_validated_object();
			if (obj == nullptr) {
				p_store_string_func(p_store_string_ud, "null");
				break;
			}
			const Ref<Resource> res = Object::cast_to<Resource>(obj);
			if (res.is_valid()) {
				String res_text;
				if (p_encode_res_func) {
					res_text = p_encode_res_func(p_encode_res_ud, res);
				}
				if (res_text.is_empty()) {
					const String path = res->get_path();
					if (path.is_resource_file()) {
						res_text = VariantWriter::_resource_reference_text(path);
					}
				}
				if (!res_text.is_empty()) {
					p_store_string_func(p_store_string_ud, res_text);
					break;
				}
			}

			// Inline: Object(Class,"name":value,...)\n with the stored properties.
			p_store_string_func(p_store_string_ud, "Object(" + String(obj->get_class_name()) + ",");
			List<PropertyInfo> props;
			obj->get_property_list(&props);
			bool first = true;
			for (const PropertyInfo &pi : props) {
				if (!(pi.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE))) {
					continue;
				}
				if (!first) {
					p_store_string_func(p_store_string_ud, ",");
				}
				// The name is escaped like a string, so that any name reads back as written.
				p_store_string_func(p_store_string_ud, "\"" + pi.name.escape_backslashes_and_quotes() + "\":");
				const Error err = ref_vw_write(obj->get(StringName(pi.name)), p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1, p_compat);
				if (err != OK) {
					return err;
				}
				first = false;
			}
			p_store_string_func(p_store_string_ud, ")\n");
		} break;

		/* containers */

		case Variant::DICTIONARY: {
			if (p_recursion_count > VariantWriter::MAX_RECURSION) [[unlikely]] {
				REF_VW_REPORT("Max recursion reached");
				return ERR_OUT_OF_MEMORY;
			}
			const Dictionary dict = p_variant;
			const bool typed = dict.is_typed();
			if (typed) {
				String key_type;
				String value_type;
				if (!ref_vw_container_type_text(dict.get_typed_key_builtin(), dict.get_typed_key_class_name(), dict.get_typed_key_script(), true, p_encode_res_func, p_encode_res_ud, key_type)) {
					REF_VW_REPORT("Failed to encode a path to a custom script for a dictionary key type.");
				}
				if (!ref_vw_container_type_text(dict.get_typed_value_builtin(), dict.get_typed_value_class_name(), dict.get_typed_value_script(), true, p_encode_res_func, p_encode_res_ud, value_type)) {
					REF_VW_REPORT("Failed to encode a path to a custom script for a dictionary value type.");
				}
				p_store_string_func(p_store_string_ud, "Dictionary[");
				p_store_string_func(p_store_string_ud, key_type);
				p_store_string_func(p_store_string_ud, ", ");
				p_store_string_func(p_store_string_ud, value_type);
				p_store_string_func(p_store_string_ud, "](");
			}

			LocalVector<Variant> keys = dict.get_key_list();
			if (keys.is_empty()) {
				p_store_string_func(p_store_string_ud, "{}");
			} else {
				SortArray<Variant, RefVwVariantKeyOrder> sorter;
				sorter.sort(keys.ptr(), keys.size());
				p_store_string_func(p_store_string_ud, "{\n");
				for (uint32_t i = 0; i < keys.size(); i++) {
					Error err = ref_vw_write(keys[i], p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1, p_compat);
					if (err != OK) {
						return err;
					}
					p_store_string_func(p_store_string_ud, ": ");
					err = ref_vw_write(dict[keys[i]], p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1, p_compat);
					if (err != OK) {
						return err;
					}
					p_store_string_func(p_store_string_ud, i + 1 < keys.size() ? ",\n" : "\n");
				}
				p_store_string_func(p_store_string_ud, "}");
			}

			if (typed) {
				p_store_string_func(p_store_string_ud, ")");
			}
		} break;
		case Variant::ARRAY: {
			if (p_recursion_count > VariantWriter::MAX_RECURSION) [[unlikely]] {
				REF_VW_REPORT("Max recursion reached");
				return ERR_OUT_OF_MEMORY;
			}
			const Array array = p_variant;
			const bool typed = array.is_typed();
			if (typed) {
				String element_type;
				if (!ref_vw_container_type_text(array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script(), false, p_encode_res_func, p_encode_res_ud, element_type)) {
					REF_VW_REPORT("Failed to encode a path to a custom script for an array type.");
				}
				p_store_string_func(p_store_string_ud, "Array[");
				p_store_string_func(p_store_string_ud, element_type);
				p_store_string_func(p_store_string_ud, "](");
			}

			p_store_string_func(p_store_string_ud, "[");
			const int size = array.size();
			for (int i = 0; i < size; i++) {
				if (i > 0) {
					p_store_string_func(p_store_string_ud, ", ");
				}
				const Error err = ref_vw_write(array[i], p_store_string_func, p_store_string_ud, p_encode_res_func, p_encode_res_ud, p_recursion_count + 1, p_compat);
				if (err != OK) {
					return err;
				}
			}
			p_store_string_func(p_store_string_ud, "]");

			if (typed) {
				p_store_string_func(p_store_string_ud, ")");
			}
		} break;

		/* packed arrays */

		default: {
			const Variant::Type type = p_variant.get_type();
			if (math_real_count(type) > 0) {
				real_t values[MATH_VALUE_MAX_NUMBERS];
				const int count = get_math_reals(p_variant, values);
				p_store_string_func(p_store_string_ud, ref_vw_reals_text(Variant::get_type_name(type) + "(", values, count, p_compat));
				break;
			}
			if (math_int_count(type) > 0) {
				int32_t values[4];
				const int count = get_math_ints(p_variant, values);
				p_store_string_func(p_store_string_ud, ref_vw_ints_text(Variant::get_type_name(type) + "(", values, count));
				break;
			}
			const bool packed = visit_packed_array_type(type, [&](auto p_traits) {
				ref_vw_write_packed<decltype(p_traits)>(p_variant, p_compat, p_store_string_func, p_store_string_ud);
			});
			if (!packed) {
				REF_VW_REPORT("Unknown variant type");
				return ERR_BUG;
			}
		}
	}
	return OK;
}


#undef REF_VW_REPORT

// Records every piece a writer hands over.
struct RefVwPieces {
	std::vector<std::string> pieces;
	static Error store(void *p_ud, const String &p_string) {
		static_cast<RefVwPieces *>(p_ud)->pieces.push_back(to_std(p_string));
		return OK;
	}
	std::string joined() const {
		std::string text;
		for (const std::string &piece : pieces) {
			text += piece;
		}
		return text;
	}
};

// Random values of every type the writer writes without objects.
struct RandomValues {
	std::mt19937_64 rng;
	explicit RandomValues(uint64_t p_seed) :
			rng(p_seed) {}

	int pick(int p_n) { return (int)(rng() % (uint64_t)p_n); }

	double real() {
		static const double specials[] = { 0.0, -0.0, 1.0, 0.5, -2.0, 1e300, 1e-310, INFINITY, -INFINITY, NAN, 16777217.0, 0.1, 3.4028234663852886e38 };
		if (pick(4) == 0) {
			return specials[pick(std::size(specials))];
		}
		std::uniform_real_distribution<double> dist(-1e6, 1e6);
		const double d = dist(rng) * std::pow(10.0, pick(30) - 15);
		return pick(3) == 0 ? (double)(float)d : d;
	}

	String text() {
		static const char32_t pieces[] = { 'a', 'Z', ' ', '"', '\\', '\n', '\t', 0x1, 0x7f, 0xe9, 0x4e2d, 0x1f600, ']', '&' };
		String s;
		const int len = pick(12);
		for (int i = 0; i < len; i++) {
			s += pieces[pick(std::size(pieces))];
		}
		return s;
	}

	Variant leaf() {
		switch (pick(22)) {
			case 0:
				return Variant();
			case 1:
				return pick(2) == 0;
			case 2:
				return (int64_t)(rng() >> pick(64)) * (pick(2) ? 1 : -1);
			case 3:
			case 4:
				return real();
			case 5:
			case 6:
				return text();
			case 7:
				return StringName(text());
			case 8:
				return NodePath(text());
			case 9:
				return Vector2(real(), real());
			case 10:
				return Vector3i(pick(100) - 50, INT32_MAX, INT32_MIN);
			case 11:
				return Color(real(), real(), real(), real());
			case 12:
				return Transform3D(Basis(Vector3(real(), real(), real()), Vector3(1, 2, 3), Vector3(real(), 0, -0.0)), Vector3(real(), real(), real()));
			case 13:
				return RID::from_uint64(pick(3) == 0 ? 0 : rng());
			case 14: {
				PackedByteArray bytes;
				for (int i = pick(9); i > 0; i--) {
					bytes.push_back((uint8_t)rng());
				}
				return bytes;
			}
			case 15: {
				PackedInt64Array ints;
				for (int i = pick(5); i > 0; i--) {
					ints.push_back((int64_t)rng());
				}
				return ints;
			}
			case 16: {
				PackedFloat32Array floats;
				for (int i = pick(5); i > 0; i--) {
					floats.push_back((float)real());
				}
				return floats;
			}
			case 17: {
				PackedFloat64Array floats;
				for (int i = pick(5); i > 0; i--) {
					floats.push_back(real());
				}
				return floats;
			}
			case 18: {
				PackedStringArray strings;
				for (int i = pick(4); i > 0; i--) {
					strings.push_back(text());
				}
				return strings;
			}
			case 19: {
				PackedVector3Array vectors;
				for (int i = pick(4); i > 0; i--) {
					vectors.push_back(Vector3(real(), real(), real()));
				}
				return vectors;
			}
			case 20:
				return Callable();
			default:
				return Rect2i(1, -2, pick(100), 4);
		}
	}

	Variant value(int p_depth) {
		const int kind = p_depth > 4 ? 0 : pick(6);
		if (kind < 4) {
			return leaf();
		}
		if (kind == 4) {
			Array a;
			if (pick(5) == 0) {
				a.set_typed(Variant::INT, StringName(), Variant());
				for (int i = pick(4); i > 0; i--) {
					a.push_back((int64_t)pick(1000));
				}
				return a;
			}
			for (int i = pick(5); i > 0; i--) {
				a.push_back(value(p_depth + 1));
			}
			return a;
		}
		Dictionary d;
		if (pick(5) == 0) {
			d.set_typed(Variant::STRING, StringName(), Variant(), Variant::NIL, StringName(), Variant());
			for (int i = pick(4); i > 0; i--) {
				d[text()] = value(p_depth + 1);
			}
			return d;
		}
		for (int i = pick(6); i > 0; i--) {
			// Keys of several types, text keys that repeat, NaN among floats.
			d[pick(2) ? Variant(text()) : leaf()] = value(p_depth + 1);
		}
		return d;
	}
};

} // namespace

TEST(VariantTextReference, RandomValuesWriteAsThePieceByPieceWriter) {
	RandomValues random(31);
	for (int i = 0; i < 3000; i++) {
		const Variant value = random.value(0);
		for (int compat = 0; compat < 2; compat++) {
			RefVwPieces expected;
			ASSERT_EQ(ref_vw_write(value, RefVwPieces::store, &expected, nullptr, nullptr, 0, compat), OK);
			RefVwPieces pieces;
			ASSERT_EQ(VariantWriter::write(value, RefVwPieces::store, &pieces, nullptr, nullptr, 0, compat), OK);
			ASSERT_EQ(pieces.pieces, expected.pieces);
			String text = "old";
			ASSERT_EQ(VariantWriter::write_to_string(value, text, nullptr, nullptr, compat), OK);
			ASSERT_EQ(to_std(text), expected.joined());
		}
	}
}

namespace {

// Reads one value from p_text through a String stream, or through a UTF-8
// file stream when p_utf8, with or without read-ahead.
Error read_text_value(const std::string &p_utf8_text, bool p_utf8, bool p_readahead, Variant &r_value, String &r_err, int &r_line) {
	r_line = 1;
	if (p_utf8) {
		// A memory file reports its end as soon as the last byte is read,
		// which a stream without read-ahead takes for the end of the text:
		// a line end after the value keeps its last character.
		static std::string bytes;
		bytes = p_readahead ? p_utf8_text : p_utf8_text + "\n";
		Ref<FileAccessMemory> file;
		file.instantiate();
		if (file->open_custom((const uint8_t *)bytes.data(), bytes.size()) != OK) {
			return FAILED;
		}
		VariantParser::StreamFile stream(p_readahead);
		stream.f = file;
		return VariantParser::parse(&stream, r_value, r_err, r_line);
	}
	VariantParser::StreamString stream(p_readahead);
	stream.s = String::utf8(p_utf8_text.data(), (int64_t)p_utf8_text.size());
	return VariantParser::parse(&stream, r_value, r_err, r_line);
}

// Random number text in the notation's grammar: long and short digit runs,
// fractions, exponents of one to four digits, and stray endings.
std::string random_number_text(std::mt19937_64 &p_rng) {
	auto pick = [&](int p_n) { return (int)(p_rng() % (uint64_t)p_n); };
	auto digits = [&](int p_count) {
		std::string text;
		for (int i = 0; i < p_count; i++) {
			text += (char)('0' + pick(10));
		}
		return text;
	};
	std::string text = pick(3) == 0 ? "-" : "";
	const int int_digits = pick(6) == 0 ? 1 + pick(60) : 1 + pick(8);
	text += pick(5) == 0 ? std::string(pick(4), '0') + digits(int_digits) : digits(int_digits);
	if (pick(2)) {
		text += "." + digits(pick(5) == 0 ? pick(60) : pick(10));
	}
	if (pick(3) == 0) {
		text += pick(2) ? "e" : "E";
		const int sign = pick(3);
		if (sign == 1) {
			text += "-";
		} else if (sign == 2) {
			text += "+";
		}
		text += digits(pick(5));
	}
	return text;
}

} // namespace

TEST(VariantTextReference, NumbersReadAsTheEnginesConversions) {
	ErrorCapture capture; // Huge exponents and integers report through the conversions.
	std::mt19937_64 rng(8);
	for (int i = 0; i < 20000; i++) {
		const std::string number = random_number_text(rng);
		const String number_text = String(number.c_str());
		const bool is_float = number.find_first_of(".eE") != std::string::npos;

		// The expected values and reports: the engine's own conversions.
		capture.clear();
		Variant expected;
		if (is_float) {
			expected = String::to_float(number_text.get_data());
		} else {
			expected = String::to_int(number_text.get_data(), number_text.length(), false);
		}
		const std::vector<std::string> expected_reports = capture.texts();

		// A packed float list holds the same text as 32-bit and 64-bit floats.
		const std::string list = "[" + number + ", PackedFloat64Array(" + number + "), PackedFloat32Array(" + number + ", " + number + ")]";
		for (int mode = 0; mode < 4; mode++) {
			capture.clear();
			Variant value;
			String err;
			int line = 0;
			ASSERT_EQ(read_text_value(list, mode & 1, mode & 2, value, err, line), OK) << list << " " << to_std(err);
			const Array a = value;
			ASSERT_EQ(a.size(), 3);
			ASSERT_EQ(a[0].get_type(), expected.get_type()) << number;
			if (is_float) {
				const double got = a[0];
				const double want = expected;
				ASSERT_EQ(memcmp(&got, &want, sizeof(double)), 0) << number;
			} else {
				ASSERT_EQ((int64_t)a[0], (int64_t)expected) << number;
			}
			const PackedFloat64Array doubles = a[1];
			ASSERT_EQ(doubles.size(), 1);
			const double want_double = is_float ? (double)expected : (double)(int64_t)expected;
			if (!(is_float || (int64_t)expected != 0 || number[0] != '-')) {
				// The integer "-0" gives the float -0.0.
				ASSERT_TRUE(std::signbit(doubles[0])) << number;
			} else {
				ASSERT_EQ(memcmp(&doubles[0], &want_double, sizeof(double)), 0) << number;
			}
			const PackedFloat32Array floats = a[2];
			ASSERT_EQ(floats.size(), 2);
			if (is_float && std::isfinite(want_double) && std::fabs(want_double) < 3e38 && (want_double == 0.0 || std::fabs(want_double) > 1e-37)) {
				// Correctly rounded to 32 bits from the text.
				float want_float = 0.0f;
				const char *begin = number.data() + (number[0] == '-' ? 1 : 0);
				std::from_chars(begin, number.data() + number.size(), want_float);
				if (number[0] == '-') {
					want_float = -want_float;
				}
				ASSERT_EQ(memcmp(&floats[0], &want_float, sizeof(float)), 0) << number;
			}
			// Each of the four readings reports what the conversions report.
			std::vector<std::string> reports;
			for (const std::string &report : capture.texts()) {
				if (report != "Reading less data than requested") { // A memory file shorter than the read-ahead.
					reports.push_back(report);
				}
			}
			std::vector<std::string> four;
			for (int k = 0; k < 4; k++) {
				four.insert(four.end(), expected_reports.begin(), expected_reports.end());
			}
			ASSERT_EQ(reports, four) << number;
		}
	}
}

TEST(VariantTextReference, StringsReadTheSameFromEveryStream) {
	ErrorCapture capture;
	std::mt19937_64 rng(9);
	auto pick = [&](int p_n) { return (int)(rng() % (uint64_t)p_n); };
	static const char *const pieces[] = { "a", "Z", " ", "\\\"", "\\\\", "\\n", "\\t", "\\u00e9", "\\U01F600", "\\q", "\n", "\t", "\xc3\xa9", "\xe4\xb8\xad", "\xf0\x9f\x98\x80", "]" };
	for (int i = 0; i < 3000; i++) {
		std::string body;
		// Long runs too, past the in-place part and the stream's buffer.
		const int len = pick(10) == 0 ? 200 + pick(3000) : pick(20);
		for (int k = 0; k < len; k++) {
			body += pieces[pick(std::size(pieces))];
		}
		const std::string text = std::string(pick(3000), ' ') + (pick(4) == 0 ? "&\"" : "\"") + body + "\"";
		Variant first;
		String first_err;
		int first_line = 0;
		const Error first_result = read_text_value(text, false, true, first, first_err, first_line);
		for (int mode = 1; mode < 4; mode++) {
			Variant value;
			String err;
			int line = 0;
			const Error result = read_text_value(text, mode & 1, mode & 2, value, err, line);
			ASSERT_EQ(result, first_result) << body;
			ASSERT_EQ(to_std(err), to_std(first_err)) << body;
			ASSERT_EQ(line, first_line) << body;
			ASSERT_EQ(value.get_type(), first.get_type()) << body;
			ASSERT_EQ(to_std(value.operator String()), to_std(first.operator String())) << body;
		}
		// The expected text, decoded here one escape at a time.
		if (first_result == OK) {
			String expected;
			for (size_t k = 0; k < body.size();) {
				if (body[k] != '\\') {
					size_t end = k;
					while (end < body.size() && body[end] != '\\') {
						end++;
					}
					expected += String::utf8(body.data() + k, (int64_t)(end - k));
					k = end;
					continue;
				}
				const char c = body[k + 1];
				if (c == 'u') {
					expected += (char32_t)std::stoul(body.substr(k + 2, 4), nullptr, 16);
					k += 6;
				} else if (c == 'U') {
					expected += (char32_t)std::stoul(body.substr(k + 2, 6), nullptr, 16);
					k += 8;
				} else {
					expected += c == 'n' ? U'\n' : c == 't' ? U'\t' : (char32_t)c;
					k += 2;
				}
			}
			ASSERT_EQ(to_std(first.operator String()), to_std(expected)) << body;
		}
	}
}

TEST(VariantTextReference, NegativeIntegersInDoubleListsKeepTheirValue) {
	// Whole numbers are written without a point ("-1"); only "-0" stands
	// for -0.0, any other negative integer for itself.
	PackedFloat64Array values = { -1.0, -0.0, 2.5, -3.0, -9007199254740992.0 };
	String text;
	ASSERT_EQ(VariantWriter::write_to_string(values, text), OK);
	EXPECT_EQ(to_std(text), "PackedFloat64Array(-1, -0, 2.5, -3, -9.007199254740992e+15)");
	Variant read;
	String err;
	int line = 0;
	ASSERT_EQ(read_text_value(to_std(text), false, true, read, err, line), OK);
	const PackedFloat64Array back = read;
	ASSERT_EQ(back.size(), values.size());
	for (int i = 0; i < values.size(); i++) {
		EXPECT_EQ(memcmp(&back[i], &values[i], sizeof(double)), 0) << i;
	}
}

TEST(VariantTextReference, LongFloatListsAcrossBufferEnds) {
	ErrorCapture capture; // Huge exponents report.
	std::mt19937_64 rng(12);
	static const char *const separators[] = { ", ", ",", " , ", ",\n", ",\t\n  ", "\n,\n" };
	for (int round = 0; round < 6; round++) {
		std::vector<std::string> numbers;
		std::string list;
		int newlines = 0;
		for (int i = 0; i < 1500; i++) {
			numbers.push_back(random_number_text(rng));
			if (i > 0) {
				const std::string separator = separators[rng() % std::size(separators)];
				newlines += (int)std::count(separator.begin(), separator.end(), '\n');
				list += separator;
			}
			list += numbers.back();
		}
		for (int mode = 0; mode < 4; mode++) {
			const std::string text = "[PackedFloat64Array(" + list + "), PackedFloat32Array(" + list + ")]";
			Variant value;
			String err;
			int line = 0;
			ASSERT_EQ(read_text_value(text, mode & 1, mode & 2, value, err, line), OK) << to_std(err);
			const Array a = value;
			const PackedFloat64Array doubles = a[0];
			const PackedFloat32Array floats = a[1];
			ASSERT_EQ(doubles.size(), (int64_t)numbers.size());
			ASSERT_EQ(floats.size(), (int64_t)numbers.size());
			for (size_t i = 0; i < numbers.size(); i++) {
				const String number(numbers[i].c_str());
				const bool is_float = numbers[i].find_first_of(".eE") != std::string::npos;
				double want = is_float ? String::to_float(number.get_data()) : (double)String::to_int(number.get_data(), number.length(), false);
				if (!is_float && want == 0.0 && numbers[i][0] == '-') {
					want = -0.0;
				}
				ASSERT_EQ(memcmp(&doubles[i], &want, sizeof(double)), 0) << numbers[i];
				if (!is_float) {
					// An integer as a float: its 64-bit value (saturated) rounded.
					const float want_float = std::signbit(want) && want == 0.0 ? -0.0f : (float)String::to_int(number.get_data(), number.length(), false);
					ASSERT_EQ(memcmp(&floats[i], &want_float, sizeof(float)), 0) << numbers[i];
				} else if (std::isfinite(want) && std::fabs(want) < 3e38 && (want == 0.0 || std::fabs(want) > 1e-37)) {
					float want_float = 0.0f;
					const char *begin = numbers[i].data() + (numbers[i][0] == '-' ? 1 : 0);
					std::from_chars(begin, numbers[i].data() + numbers[i].size(), want_float);
					if (numbers[i][0] == '-') {
						want_float = -want_float;
					}
					ASSERT_EQ(memcmp(&floats[i], &want_float, sizeof(float)), 0) << numbers[i];
				}
			}
			// The lines are counted through the lists: an error after them
			// names the line it is on.
			const std::string bad = "[PackedFloat64Array(" + list + "), PackedFloat32Array(" + list + "),\nnope]";
			ASSERT_NE(read_text_value(bad, mode & 1, mode & 2, value, err, line), OK);
			EXPECT_EQ(to_std(err), "Unexpected identifier 'nope'");
			EXPECT_EQ(line, 1 + 2 * newlines + 1);
		}
	}
}
