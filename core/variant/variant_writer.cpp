// The value writer: one Variant to the text notation, handed piece by piece
// to a store-string callback.

#include "core/variant/variant_parser.h"

#include "core/crypto/crypto_core.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_uid.h"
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
#include "core/string/code_point_buffer.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"
#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/math_type_layout.h"
#include "core/variant/packed_array_layout.h"
#include "core/variant/variant_internal.h"

#include <cfloat>
#include <charconv>
#include <cmath>

namespace {

/* Numbers */

// The text of one 32-bit real: zero of either sign is "0".
String _real_text_32(float p_value, bool p_compat) {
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
bool _text_reads_back(const String &p_text, double p_value) {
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
String _real_text_64(double p_value, bool p_compat) {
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
			if (_text_reads_back(text, p_value)) {
				return text;
			}
		}
	}
	return String::num_scientific(p_value);
}

// A lone float: the real text, with ".0" when it would read as an integer.
String _float_text(double p_value, bool p_compat) {
	String text = _real_text_64(p_value, p_compat);
	if (text != "inf" && text != "-inf" && text != "nan" && text.find_char('.') < 0 && text.find_char('e') < 0 && text.find_char('E') < 0) {
		text += ".0";
	}
	return text;
}

/* Dictionary key order */

// The order of dictionary keys. Text keys (String and StringName) compare by
// code point and rank together; other keys order by type, then by value.
// Unlike the plain less-than of values, this is a strict weak order for every
// set of keys: NaN sorts after every number, and the float vectors and arrays
// compare their parts by the same rule.
struct VariantKeyOrder {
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
bool _container_type_text(uint32_t p_builtin, const StringName &p_class_name, const Variant &p_script, bool p_dictionary_side, VariantWriter::EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud, String &r_text) {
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

/* The text being written */

// Where the text of one write goes. With a store callback, each piece goes
// to it as soon as piece() ends it, so that the callback sees the same
// pieces as the writer's branches make them. Without one (write_to_string),
// the whole text gathers in one buffer and piece() does nothing.
class TextSink : public CodePointBuffer {
	VariantWriter::StoreStringFunc store_func = nullptr;
	void *store_ud = nullptr;

public:
	TextSink(VariantWriter::StoreStringFunc p_store_func, void *p_store_ud) :
			store_func(p_store_func), store_ud(p_store_ud) {}

	using CodePointBuffer::append;
	void append_int(int64_t p_value) {
		// The digits of String::num_int64.
		char buf[24];
		const std::to_chars_result res = std::to_chars(buf, buf + sizeof(buf), p_value);
		append(buf, res.ptr - buf);
	}
	// The text in double quotes, "\" and "\"" escaped by a backslash (as
	// String::escape_backslashes_and_quotes does).
	void append_quoted(const String &p_text) {
		const char32_t *src = p_text.ptr();
		const int64_t len = p_text.length();
		char32_t *dst = room(len * 2 + 2);
		char32_t *start = dst;
		*dst++ = '"';
		for (int64_t i = 0; i < len; i++) {
			const char32_t c = src[i];
			if (c == '\\' || c == '"') {
				*dst++ = '\\';
			}
			*dst++ = c;
		}
		*dst++ = '"';
		commit(dst - start);
	}

	// Ends the piece written since the last one.
	_FORCE_INLINE_ void piece() {
		if (store_func) {
			_store_piece();
		}
	}
	_NO_INLINE_ void _store_piece() {
		const String text_piece = take();
		store_func(store_ud, text_piece);
	}
};

/* Packed arrays */

// The elements' components are read as one run of reals.
static_assert(sizeof(Vector2) == 2 * sizeof(real_t) && sizeof(Vector3) == 3 * sizeof(real_t) && sizeof(Vector4) == 4 * sizeof(real_t) && sizeof(Color) == 4 * sizeof(real_t));

// "Name(" the reals joined by ", " ")".
void _append_reals(TextSink &r_sink, const String &p_prefix, const real_t *p_values, int p_count, bool p_compat) {
	r_sink.append(p_prefix);
	for (int i = 0; i < p_count; i++) {
		if (i > 0) {
			r_sink.append(", ");
		}
		r_sink.append(_real_text_32(p_values[i], p_compat));
	}
	r_sink.append(')');
}

// The same as one piece.
void _write_reals(TextSink &r_sink, const String &p_prefix, const real_t *p_values, int p_count, bool p_compat) {
	_append_reals(r_sink, p_prefix, p_values, p_count, p_compat);
	r_sink.piece();
}

// "Name(" the integers joined by ", " ")", as one piece.
void _write_ints(TextSink &r_sink, const String &p_prefix, const int32_t *p_values, int p_count) {
	r_sink.append(p_prefix);
	for (int i = 0; i < p_count; i++) {
		if (i > 0) {
			r_sink.append(", ");
		}
		r_sink.append_int(p_values[i]);
	}
	r_sink.append(')');
	r_sink.piece();
}

// The pieces of a packed array: its prefix, each element, each separator
// and the closing parenthesis. p_element writes element i.
template <typename F>
void _write_elements(TextSink &r_sink, const String &p_prefix, int64_t p_count, F p_element) {
	r_sink.append(p_prefix);
	r_sink.piece();
	for (int64_t i = 0; i < p_count; i++) {
		if (i > 0) {
			r_sink.append(", ");
			r_sink.piece();
		}
		p_element(i);
		r_sink.piece();
	}
	r_sink.append(')');
	r_sink.piece();
}

// Bytes as Base64 in one string (numbers in the compatible form), 64-bit
// floats in their own digits, strings quoted and escaped.
template <typename Traits>
void _write_packed_others(TextSink &r_sink, const String &p_prefix, const typename Traits::Array &data, bool p_compat) {
	const int64_t size = data.size();
	if constexpr (Traits::component == PackedComponent::BYTE) {
		const uint8_t *ptr = data.ptr();
		if (p_compat) {
			_write_elements(r_sink, p_prefix, size, [&](int64_t i) { r_sink.append_int(ptr[i]); });
			return;
		}
		r_sink.append(p_prefix);
		r_sink.piece();
		if (size > 0) {
			r_sink.append('"');
			r_sink.piece();
			r_sink.append(CryptoCore::b64_encode_str(ptr, size));
			r_sink.piece();
			r_sink.append('"');
			r_sink.piece();
		}
		r_sink.append(')');
		r_sink.piece();
	} else if constexpr (Traits::component == PackedComponent::FLOAT64) {
		const double *ptr = data.ptr();
		_write_elements(r_sink, p_prefix, size, [&](int64_t i) { r_sink.append(_real_text_64(ptr[i], p_compat)); });
	} else {
		static_assert(Traits::is_string);
		const String *ptr = data.ptr();
		_write_elements(r_sink, p_prefix, size, [&](int64_t i) {
			r_sink.append('"');
			r_sink.append(ptr[i].c_escape());
			r_sink.append('"');
		});
	}
}

// "TypeName(" the elements joined by ", " ")": integers and 32-bit numbers
// component after component, the rest as _write_packed_others writes them.
template <typename Traits>
void _write_packed(TextSink &r_sink, const Variant &p_variant, bool p_compat) {
	const String prefix = Variant::get_type_name(Traits::type) + "(";
	const typename Traits::Array data = p_variant;
	const int64_t size = data.size();
	if constexpr (Traits::component == PackedComponent::INT32 || Traits::component == PackedComponent::INT64) {
		const auto *ptr = data.ptr();
		_write_elements(r_sink, prefix, size, [&](int64_t i) { r_sink.append_int((int64_t)ptr[i]); });
	} else if constexpr (Traits::component == PackedComponent::FLOAT32 || Traits::component == PackedComponent::REAL) {
		// An element's components are one piece.
		const real_t *reals = Traits::scalars(data.ptr());
		_write_elements(r_sink, prefix, size, [&](int64_t i) {
			const real_t *element = reals + i * Traits::components;
			r_sink.append(_real_text_32(element[0], p_compat));
			for (int c = 1; c < Traits::components; c++) {
				r_sink.append(", ");
				r_sink.append(_real_text_32(element[c], p_compat));
			}
		});
	} else {
		_write_packed_others<Traits>(r_sink, prefix, data, p_compat);
	}
}

} // namespace

// The simple-tag reader ends the tag at the first "]" after anything but a
// backslash and trims blanks and control characters at both ends; a name in
// double quotes is read as quoted.
static bool _section_name_needs_quotes(const String &p_name, bool p_escape_brackets) {
	const int len = p_name.length();
	if (len == 0) {
		return false;
	}
	if (p_name[0] <= 32 || p_name[len - 1] <= 32 || p_name[0] == '"') {
		return true;
	}
	for (int i = 0; i < len; i++) {
		const char32_t c = p_name[i];
		if (c < 32 || c == 127 || c == '\\' || (c == ']' && !p_escape_brackets)) {
			return true;
		}
	}
	return false;
}

String VariantWriter::section_name_to_tag(const String &p_name, bool p_escape_brackets) {
	if (!_section_name_needs_quotes(p_name, p_escape_brackets)) {
		return p_escape_brackets ? p_name.replace("]", "\\]") : p_name;
	}
	String text = "\"";
	for (int i = 0; i < p_name.length(); i++) {
		const char32_t c = p_name[i];
		if (c == '\\' || c == '"' || c == ']') {
			text += '\\';
			text += c;
		} else if (c < 32 || c == 127) {
			text += "\\u" + String::num_int64(c, 16).lpad(4, "0");
		} else {
			text += c;
		}
	}
	return text + "\"";
}

String VariantWriter::_resource_reference_text(const String &p_path) {
	const ResourceUID::ID uid = ResourceLoader::get_resource_uid(p_path);
	const String escaped = p_path.escape_backslashes_and_quotes();
	if (uid == ResourceUID::INVALID_ID || ResourceUID::get_singleton() == nullptr) {
		return "Resource(\"" + escaped + "\")";
	}
	return "Resource(\"" + ResourceUID::get_singleton()->id_to_text(uid) + "\", \"" + escaped + "\")";
}

namespace {

// The steps of VariantWriter::write, one per family of values, writing into
// one TextSink. They are all named write, as the reports they print name
// their function.
struct TextWriter {
	TextSink &sink;
	VariantWriter::EncodeResourceFunc encode_res_func;
	void *encode_res_ud;
	bool compat;

	// Values without parts written by the writer itself, each as one piece:
	// numbers, text, names, paths and handles. False for any other type.
	bool write_leaf(const Variant &p_variant) const {
		if (!write_leaf_text(p_variant)) {
			return false;
		}
		sink.piece();
		return true;
	}

	bool write_leaf_text(const Variant &p_variant) const {
		switch (p_variant.get_type()) {
			case Variant::NIL:
				sink.append("null");
				return true;
			case Variant::BOOL:
				if (p_variant.booleanize()) {
					sink.append("true");
				} else {
					sink.append("false");
				}
				return true;
			case Variant::INT:
				sink.append_int(*VariantInternal::get_int(&p_variant));
				return true;
			case Variant::FLOAT:
				sink.append(_float_text(*VariantInternal::get_float(&p_variant), compat));
				return true;
			case Variant::STRING:
				sink.append_quoted(*VariantInternal::get_string(&p_variant));
				return true;
			case Variant::COLOR: {
				const Color c = p_variant;
				const real_t values[4] = { c.r, c.g, c.b, c.a };
				_append_reals(sink, "Color(", values, 4, compat);
				return true;
			}
			case Variant::STRING_NAME: {
				const String str = p_variant;
				sink.append("&\"");
				sink.append(str.c_escape());
				sink.append('"');
				return true;
			}
			case Variant::NODE_PATH: {
				const String str = p_variant;
				sink.append("NodePath(\"");
				sink.append(str.c_escape());
				sink.append("\")");
				return true;
			}
			case Variant::RID: {
				const ::RID rid = p_variant;
				if (rid.get_id() == 0) {
					sink.append("RID()");
				} else {
					sink.append("RID(");
					sink.append_int((int64_t)rid.get_id());
					sink.append(')');
				}
				return true;
			}
			case Variant::CALLABLE:
				sink.append("Callable()");
				return true;
			case Variant::SIGNAL:
				sink.append("Signal()");
				return true;
			default:
				return false;
		}
	}

	// The reference text of a resource, or an empty String when neither the
	// callback nor a resource path names it.
	String resource_text(const Ref<Resource> &p_res) const {
		String res_text;
		if (encode_res_func) {
			res_text = encode_res_func(encode_res_ud, p_res);
		}
		if (res_text.is_empty()) {
			const String path = p_res->get_path();
			if (path.is_resource_file()) {
				res_text = VariantWriter::_resource_reference_text(path);
			}
		}
		return res_text;
	}

	// Any value: containers and objects nested at most MAX_RECURSION deep.
	Error write(const Variant &p_variant, int p_recursion_count) const {
		if (write_leaf(p_variant)) {
			return OK;
		}
		const Variant::Type type = p_variant.get_type();
		if (type == Variant::OBJECT || type == Variant::DICTIONARY || type == Variant::ARRAY) {
			if (p_recursion_count > VariantWriter::MAX_RECURSION) [[unlikely]] {
				ERR_PRINT("Max recursion reached");
				return ERR_OUT_OF_MEMORY;
			}
		}
		switch (type) {
			case Variant::OBJECT:
				return write(p_variant.get_validated_object(), p_recursion_count);
			case Variant::DICTIONARY:
				return write(*VariantInternal::get_dictionary(&p_variant), p_recursion_count);
			case Variant::ARRAY:
				return write(*VariantInternal::get_array(&p_variant), p_recursion_count);
			default:
				return write(type, p_variant);
		}
	}

	// A resource by reference, or inline: Object(Class,"name":value,...)\n
	// with the stored properties.
	Error write(Object *p_obj, int p_recursion_count) const {
		if (p_obj == nullptr) {
			sink.append("null");
			sink.piece();
			return OK;
		}
		const Ref<Resource> res = Object::cast_to<Resource>(p_obj);
		if (res.is_valid()) {
			const String res_text = resource_text(res);
			if (!res_text.is_empty()) {
				sink.append(res_text);
				sink.piece();
				return OK;
			}
		}

		sink.append("Object(");
		sink.append(String(p_obj->get_class_name()));
		sink.append(',');
		sink.piece();
		List<PropertyInfo> props;
		p_obj->get_property_list(&props);
		bool first = true;
		for (const PropertyInfo &pi : props) {
			if (!(pi.usage & (PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE))) {
				continue;
			}
			if (!first) {
				sink.append(',');
				sink.piece();
			}
			// The name is escaped like a string, so that any name reads back as written.
			sink.append_quoted(pi.name);
			sink.append(':');
			sink.piece();
			const Error err = write(p_obj->get(StringName(pi.name)), p_recursion_count + 1);
			if (err != OK) {
				return err;
			}
			first = false;
		}
		sink.append(")\n");
		sink.piece();
		return OK;
	}

	// Keys in VariantKeyOrder, one entry a line; a typed dictionary inside
	// Dictionary[Key, Value](...).
	Error write(const Dictionary &p_dict, int p_recursion_count) const {
		const bool typed = p_dict.is_typed();
		if (typed) {
			String key_type;
			String value_type;
			if (!_container_type_text(p_dict.get_typed_key_builtin(), p_dict.get_typed_key_class_name(), p_dict.get_typed_key_script(), true, encode_res_func, encode_res_ud, key_type)) {
				ERR_PRINT("Failed to encode a path to a custom script for a dictionary key type.");
			}
			if (!_container_type_text(p_dict.get_typed_value_builtin(), p_dict.get_typed_value_class_name(), p_dict.get_typed_value_script(), true, encode_res_func, encode_res_ud, value_type)) {
				ERR_PRINT("Failed to encode a path to a custom script for a dictionary value type.");
			}
			sink.append("Dictionary[");
			sink.piece();
			sink.append(key_type);
			sink.piece();
			sink.append(", ");
			sink.piece();
			sink.append(value_type);
			sink.piece();
			sink.append("](");
			sink.piece();
		}

		if (p_dict.is_empty()) {
			sink.append("{}");
			sink.piece();
		} else {
			// The entries in insertion order, sorted by key: the same order
			// as sorting the key list, as the sort sees the same keys in the
			// same order and compares them alike.
			struct Entry {
				const Variant *key;
				const Variant *value;
			};
			struct EntryOrder {
				_FORCE_INLINE_ bool operator()(const Entry &p_a, const Entry &p_b) const {
					return VariantKeyOrder()(*p_a.key, *p_b.key);
				}
			};
			LocalVector<Entry> entries;
			entries.reserve(p_dict.size());
			for (const KeyValue<Variant, Variant> &member : p_dict) {
				entries.push_back({ &member.key, &member.value });
			}
			SortArray<Entry, EntryOrder> sorter;
			sorter.sort(entries.ptr(), entries.size());
			sink.append("{\n");
			sink.piece();
			for (uint32_t i = 0; i < entries.size(); i++) {
				Error err = write(*entries[i].key, p_recursion_count + 1);
				if (err != OK) {
					return err;
				}
				sink.append(": ");
				sink.piece();
				err = write(*entries[i].value, p_recursion_count + 1);
				if (err != OK) {
					return err;
				}
				if (i + 1 < entries.size()) {
					sink.append(",\n");
				} else {
					sink.append('\n');
				}
				sink.piece();
			}
			sink.append('}');
			sink.piece();
		}

		if (typed) {
			sink.append(')');
			sink.piece();
		}
		return OK;
	}

	// "[" the elements joined by ", " "]"; a typed array inside Array[Type](...).
	Error write(const Array &p_array, int p_recursion_count) const {
		const bool typed = p_array.is_typed();
		if (typed) {
			String element_type;
			if (!_container_type_text(p_array.get_typed_builtin(), p_array.get_typed_class_name(), p_array.get_typed_script(), false, encode_res_func, encode_res_ud, element_type)) {
				ERR_PRINT("Failed to encode a path to a custom script for an array type.");
			}
			sink.append("Array[");
			sink.piece();
			sink.append(element_type);
			sink.piece();
			sink.append("](");
			sink.piece();
		}

		sink.append('[');
		sink.piece();
		const int size = p_array.size();
		for (int i = 0; i < size; i++) {
			if (i > 0) {
				sink.append(", ");
				sink.piece();
			}
			const Error err = write(p_array[i], p_recursion_count + 1);
			if (err != OK) {
				return err;
			}
		}
		sink.append(']');
		sink.piece();

		if (typed) {
			sink.append(')');
			sink.piece();
		}
		return OK;
	}

	// Math types as their numbers and packed arrays as their elements.
	Error write(Variant::Type p_type, const Variant &p_variant) const {
		if (math_real_count(p_type) > 0) {
			real_t values[MATH_VALUE_MAX_NUMBERS];
			const int count = get_math_reals(p_variant, values);
			_write_reals(sink, Variant::get_type_name(p_type) + "(", values, count, compat);
			return OK;
		}
		if (math_int_count(p_type) > 0) {
			int32_t values[4];
			const int count = get_math_ints(p_variant, values);
			_write_ints(sink, Variant::get_type_name(p_type) + "(", values, count);
			return OK;
		}
		const bool packed = visit_packed_array_type(p_type, [&](auto p_traits) {
			_write_packed<decltype(p_traits)>(sink, p_variant, compat);
		});
		if (!packed) {
			ERR_PRINT("Unknown variant type");
			return ERR_BUG;
		}
		return OK;
	}
};

} // namespace

Error VariantWriter::write(const Variant &p_variant, StoreStringFunc p_store_string_func, void *p_store_string_ud, EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud, int p_recursion_count, bool p_compat) {
	TextSink sink(p_store_string_func, p_store_string_ud);
	const TextWriter writer = { sink, p_encode_res_func, p_encode_res_ud, p_compat };
	return writer.write(p_variant, p_recursion_count);
}

Error VariantWriter::_write_to_str(void *p_ud, const String &p_string) {
	String *str = (String *)p_ud;
	(*str) += p_string;
	return OK;
}

Error VariantWriter::write_to_string(const Variant &p_variant, String &r_string, EncodeResourceFunc p_encode_res_func, void *p_encode_res_ud, bool p_compat) {
	r_string = String();
	// The pieces, which _write_to_str would append one after the other,
	// gather in one buffer.
	TextSink sink(nullptr, nullptr);
	const TextWriter writer = { sink, p_encode_res_func, p_encode_res_ud, p_compat };
	const Error err = writer.write(p_variant, 0);
	if (err != OK) {
		// A value that could not be written in full leaves no partial text.
		return err;
	}
	r_string = sink.take();
	return OK;
}
