#include "core/extension/ovextension_interface_families.h"

#include "core/extension/ovextension.h"
#include "core/math/color.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/math/vector4.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <cstring>
#include <cwchar>

// The interface families of strings, string names, packed arrays, arrays and
// dictionaries. They forward to the engine's own operations; conversion
// problems are reported by those operations, bad indices give null silently.

static_assert(sizeof(String) == sizeof(void *) && sizeof(StringName) == sizeof(void *));
static_assert(sizeof(Array) == sizeof(void *) && sizeof(Dictionary) == sizeof(void *));
static_assert(sizeof(Vector<uint8_t>) == 16);

// Units up to the first zero unit, at most p_max when p_max is not negative.
static int64_t utf32_length(const char32_t *p_units, int64_t p_max) {
	if (p_units == nullptr) {
		return 0;
	}
	int64_t len = 0;
	while ((p_max < 0 || len < p_max) && p_units[len] != 0) {
		len++;
	}
	return len;
}

static String *new_string(OVExtensionUninitializedStringPtr r_dest) {
	return new (r_dest) String();
}

// Copies min(p_length, p_max) units of a conversion and returns its full length.
template <typename T>
static OVExtensionInt copy_units(const T *p_units, int64_t p_length, T *r_text, OVExtensionInt p_max_write_length) {
	if (r_text != nullptr && p_max_write_length > 0 && p_length > 0) {
		memcpy(r_text, p_units, MIN(p_length, p_max_write_length) * sizeof(T));
	}
	return p_length;
}

/* constructing strings */

static void ovextension_string_new_with_latin1_chars(OVExtensionUninitializedStringPtr r_dest, const char *p_contents) {
	String *dest = new_string(r_dest);
	if (p_contents != nullptr) {
		dest->append_latin1(p_contents, (int64_t)strlen(p_contents));
	}
}

static void ovextension_string_new_with_utf8_chars(OVExtensionUninitializedStringPtr r_dest, const char *p_contents) {
	new_string(r_dest)->append_utf8(p_contents);
}

static void ovextension_string_new_with_utf16_chars(OVExtensionUninitializedStringPtr r_dest, const char16_t *p_contents) {
	new_string(r_dest)->append_utf16(p_contents);
}

static void ovextension_string_new_with_utf32_chars(OVExtensionUninitializedStringPtr r_dest, const char32_t *p_contents) {
	new_string(r_dest)->append_utf32(p_contents, utf32_length(p_contents, -1));
}

static void ovextension_string_new_with_wide_chars(OVExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents) {
	const char32_t *units = reinterpret_cast<const char32_t *>(p_contents);
	new_string(r_dest)->append_utf32(units, utf32_length(units, -1));
}

static void ovextension_string_new_with_latin1_chars_and_len(OVExtensionUninitializedStringPtr r_dest, const char *p_contents, OVExtensionInt p_size) {
	String *dest = new_string(r_dest);
	if (p_contents == nullptr) {
		return;
	}
	const int64_t len = p_size < 0 ? (int64_t)strlen(p_contents) : (int64_t)strnlen(p_contents, (size_t)p_size);
	dest->append_latin1(p_contents, len);
}

static void ovextension_string_new_with_utf8_chars_and_len(OVExtensionUninitializedStringPtr r_dest, const char *p_contents, OVExtensionInt p_size) {
	new_string(r_dest)->append_utf8(p_contents, p_size);
}

static OVExtensionInt ovextension_string_new_with_utf8_chars_and_len2(OVExtensionUninitializedStringPtr r_dest, const char *p_contents, OVExtensionInt p_size) {
	return (OVExtensionInt)new_string(r_dest)->append_utf8(p_contents, p_size);
}

static void ovextension_string_new_with_utf16_chars_and_len(OVExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, OVExtensionInt p_char_count) {
	new_string(r_dest)->append_utf16(p_contents, p_char_count);
}

static OVExtensionInt ovextension_string_new_with_utf16_chars_and_len2(OVExtensionUninitializedStringPtr r_dest, const char16_t *p_contents, OVExtensionInt p_char_count, OVExtensionBool p_default_little_endian) {
	return (OVExtensionInt)new_string(r_dest)->append_utf16(p_contents, p_char_count, p_default_little_endian != 0);
}

static void ovextension_string_new_with_utf32_chars_and_len(OVExtensionUninitializedStringPtr r_dest, const char32_t *p_contents, OVExtensionInt p_char_count) {
	new_string(r_dest)->append_utf32(p_contents, utf32_length(p_contents, p_char_count));
}

static void ovextension_string_new_with_wide_chars_and_len(OVExtensionUninitializedStringPtr r_dest, const wchar_t *p_contents, OVExtensionInt p_char_count) {
	const char32_t *units = reinterpret_cast<const char32_t *>(p_contents);
	new_string(r_dest)->append_utf32(units, utf32_length(units, p_char_count));
}

/* reading strings */

static OVExtensionInt ovextension_string_to_latin1_chars(OVExtensionConstStringPtr p_self, char *r_text, OVExtensionInt p_max_write_length) {
	const CharString text = reinterpret_cast<const String *>(p_self)->ascii(true);
	return copy_units(text.get_data(), text.length(), r_text, p_max_write_length);
}

static OVExtensionInt ovextension_string_to_utf8_chars(OVExtensionConstStringPtr p_self, char *r_text, OVExtensionInt p_max_write_length) {
	const CharString text = reinterpret_cast<const String *>(p_self)->utf8();
	return copy_units(text.get_data(), text.length(), r_text, p_max_write_length);
}

static OVExtensionInt ovextension_string_to_utf16_chars(OVExtensionConstStringPtr p_self, char16_t *r_text, OVExtensionInt p_max_write_length) {
	const Char16String text = reinterpret_cast<const String *>(p_self)->utf16();
	return copy_units(text.get_data(), text.length(), r_text, p_max_write_length);
}

static OVExtensionInt ovextension_string_to_utf32_chars(OVExtensionConstStringPtr p_self, char32_t *r_text, OVExtensionInt p_max_write_length) {
	const String *self = reinterpret_cast<const String *>(p_self);
	return copy_units(self->get_data(), self->length(), r_text, p_max_write_length);
}

static OVExtensionInt ovextension_string_to_wide_chars(OVExtensionConstStringPtr p_self, wchar_t *r_text, OVExtensionInt p_max_write_length) {
	return ovextension_string_to_utf32_chars(p_self, reinterpret_cast<char32_t *>(r_text), p_max_write_length);
}

/* other string operations */

// The bound counts the terminating NUL; a string without a buffer has bound 1
// (and index 0 then gives its null buffer).
static bool string_index_valid(const String *p_self, OVExtensionInt p_index) {
	const int64_t bound = p_self->size() > 0 ? p_self->size() : 1;
	return p_index >= 0 && p_index < bound;
}

static char32_t *ovextension_string_operator_index(OVExtensionStringPtr p_self, OVExtensionInt p_index) {
	String *self = reinterpret_cast<String *>(p_self);
	if (!string_index_valid(self, p_index)) {
		return nullptr;
	}
	char32_t *buffer = self->ptrw();
	return buffer == nullptr ? nullptr : buffer + p_index;
}

static const char32_t *ovextension_string_operator_index_const(OVExtensionConstStringPtr p_self, OVExtensionInt p_index) {
	const String *self = reinterpret_cast<const String *>(p_self);
	if (!string_index_valid(self, p_index)) {
		return nullptr;
	}
	const char32_t *buffer = self->ptr();
	return buffer == nullptr ? nullptr : buffer + p_index;
}

static void ovextension_string_operator_plus_eq_string(OVExtensionStringPtr p_self, OVExtensionConstStringPtr p_b) {
	*reinterpret_cast<String *>(p_self) += *reinterpret_cast<const String *>(p_b);
}

static void ovextension_string_operator_plus_eq_char(OVExtensionStringPtr p_self, char32_t p_b) {
	*reinterpret_cast<String *>(p_self) += p_b;
}

static void ovextension_string_operator_plus_eq_cstr(OVExtensionStringPtr p_self, const char *p_b) {
	*reinterpret_cast<String *>(p_self) += p_b;
}

static void ovextension_string_operator_plus_eq_wcstr(OVExtensionStringPtr p_self, const wchar_t *p_b) {
	*reinterpret_cast<String *>(p_self) += p_b;
}

static void ovextension_string_operator_plus_eq_c32str(OVExtensionStringPtr p_self, const char32_t *p_b) {
	reinterpret_cast<String *>(p_self)->append_utf32(p_b, utf32_length(p_b, -1));
}

// The copy-on-write layer refuses a negative size (ERR_INVALID_PARAMETER) and
// a size it cannot allocate, with its report, and leaves the text unchanged.
static OVExtensionInt ovextension_string_resize(OVExtensionStringPtr p_self, OVExtensionInt p_resize) {
	return (OVExtensionInt) reinterpret_cast<String *>(p_self)->resize_uninitialized(p_resize);
}

/* string names */

static void ovextension_string_name_new_with_latin1_chars(OVExtensionUninitializedStringNamePtr r_dest, const char *p_contents, OVExtensionBool p_is_static) {
	new (r_dest) StringName(p_contents, p_is_static != 0);
}

static void ovextension_string_name_new_with_utf8_chars(OVExtensionUninitializedStringNamePtr r_dest, const char *p_contents) {
	String text;
	text.append_utf8(p_contents);
	new (r_dest) StringName(text);
}

static void ovextension_string_name_new_with_utf8_chars_and_len(OVExtensionUninitializedStringNamePtr r_dest, const char *p_contents, OVExtensionInt p_size) {
	String text;
	text.append_utf8(p_contents, p_size);
	new (r_dest) StringName(text);
}

/* packed arrays */

// The element at p_index, or null outside 0 .. size - 1; the writable form
// makes the buffer unique first.
template <typename T>
static T *packed_element(void *p_self, OVExtensionInt p_index) {
	Vector<T> *self = reinterpret_cast<Vector<T> *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return self->ptrw() + p_index;
}

template <typename T>
static const T *packed_element_const(const void *p_self, OVExtensionInt p_index) {
	const Vector<T> *self = reinterpret_cast<const Vector<T> *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return self->ptr() + p_index;
}

#define OVEXTENSION_PACKED_INDEX(m_kind, m_type, m_result)                                                                             \
	static m_result *ovextension_packed_##m_kind##_array_operator_index(OVExtensionTypePtr p_self, OVExtensionInt p_index) {          \
		return (m_result *)packed_element<m_type>(p_self, p_index);                                                                 \
	}                                                                                                                              \
	static const m_result *ovextension_packed_##m_kind##_array_operator_index_const(OVExtensionConstTypePtr p_self, OVExtensionInt p_index) { \
		return (const m_result *)packed_element_const<m_type>(p_self, p_index);                                                     \
	}

OVEXTENSION_PACKED_INDEX(byte, uint8_t, uint8_t)
OVEXTENSION_PACKED_INDEX(color, Color, void)
OVEXTENSION_PACKED_INDEX(float32, float, float)
OVEXTENSION_PACKED_INDEX(float64, double, double)
OVEXTENSION_PACKED_INDEX(int32, int32_t, int32_t)
OVEXTENSION_PACKED_INDEX(int64, int64_t, int64_t)
OVEXTENSION_PACKED_INDEX(string, String, void)
OVEXTENSION_PACKED_INDEX(vector2, Vector2, void)
OVEXTENSION_PACKED_INDEX(vector3, Vector3, void)
OVEXTENSION_PACKED_INDEX(vector4, Vector4, void)

#undef OVEXTENSION_PACKED_INDEX

/* arrays */

static OVExtensionVariantPtr ovextension_array_operator_index(OVExtensionTypePtr p_self, OVExtensionInt p_index) {
	Array *self = reinterpret_cast<Array *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return &(*self)[(int)p_index];
}

static OVExtensionConstVariantPtr ovextension_array_operator_index_const(OVExtensionConstTypePtr p_self, OVExtensionInt p_index) {
	const Array *self = reinterpret_cast<const Array *>(p_self);
	if (p_index < 0 || p_index >= self->size()) {
		return nullptr;
	}
	return &(*self)[(int)p_index];
}

static void ovextension_array_ref(OVExtensionTypePtr p_self, OVExtensionConstTypePtr p_from) {
	*reinterpret_cast<Array *>(p_self) = *reinterpret_cast<const Array *>(p_from);
}

static void ovextension_array_set_typed(OVExtensionTypePtr p_self, OVExtensionVariantType p_type, OVExtensionConstStringNamePtr p_class_name, OVExtensionConstVariantPtr p_script) {
	// Reinterpreted as unsigned, a negative type is out of range and refused there.
	reinterpret_cast<Array *>(p_self)->set_typed((uint32_t)p_type, *reinterpret_cast<const StringName *>(p_class_name), *reinterpret_cast<const Variant *>(p_script));
}

/* dictionaries */

static OVExtensionVariantPtr ovextension_dictionary_operator_index(OVExtensionTypePtr p_self, OVExtensionConstVariantPtr p_key) {
	return &(*reinterpret_cast<Dictionary *>(p_self))[*reinterpret_cast<const Variant *>(p_key)];
}

static OVExtensionConstVariantPtr ovextension_dictionary_operator_index_const(OVExtensionConstTypePtr p_self, OVExtensionConstVariantPtr p_key) {
	return &(*reinterpret_cast<const Dictionary *>(p_self))[*reinterpret_cast<const Variant *>(p_key)];
}

static void ovextension_dictionary_set_typed(OVExtensionTypePtr p_self, OVExtensionVariantType p_key_type, OVExtensionConstStringNamePtr p_key_class_name, OVExtensionConstVariantPtr p_key_script, OVExtensionVariantType p_value_type, OVExtensionConstStringNamePtr p_value_class_name, OVExtensionConstVariantPtr p_value_script) {
	reinterpret_cast<Dictionary *>(p_self)->set_typed((uint32_t)p_key_type, *reinterpret_cast<const StringName *>(p_key_class_name), *reinterpret_cast<const Variant *>(p_key_script),
			(uint32_t)p_value_type, *reinterpret_cast<const StringName *>(p_value_class_name), *reinterpret_cast<const Variant *>(p_value_script));
}

/* registration, in the interface's order */

void ovextension_register_string_functions() {
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_latin1_chars, StringNewWithLatin1Chars);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_utf8_chars, StringNewWithUtf8Chars);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_utf16_chars, StringNewWithUtf16Chars);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_utf32_chars, StringNewWithUtf32Chars);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_wide_chars, StringNewWithWideChars);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_latin1_chars_and_len, StringNewWithLatin1CharsAndLen);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_utf8_chars_and_len, StringNewWithUtf8CharsAndLen);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_utf8_chars_and_len2, StringNewWithUtf8CharsAndLen2);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_utf16_chars_and_len, StringNewWithUtf16CharsAndLen);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_utf16_chars_and_len2, StringNewWithUtf16CharsAndLen2);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_utf32_chars_and_len, StringNewWithUtf32CharsAndLen);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_new_with_wide_chars_and_len, StringNewWithWideCharsAndLen);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_to_latin1_chars, StringToLatin1Chars);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_to_utf8_chars, StringToUtf8Chars);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_to_utf16_chars, StringToUtf16Chars);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_to_utf32_chars, StringToUtf32Chars);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_to_wide_chars, StringToWideChars);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_operator_index, StringOperatorIndex);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_operator_index_const, StringOperatorIndexConst);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_operator_plus_eq_string, StringOperatorPlusEqString);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_operator_plus_eq_char, StringOperatorPlusEqChar);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_operator_plus_eq_cstr, StringOperatorPlusEqCstr);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_operator_plus_eq_wcstr, StringOperatorPlusEqWcstr);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_operator_plus_eq_c32str, StringOperatorPlusEqC32str);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_resize, StringResize);
}

void ovextension_register_string_name_functions() {
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_name_new_with_latin1_chars, StringNameNewWithLatin1Chars);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_name_new_with_utf8_chars, StringNameNewWithUtf8Chars);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(string_name_new_with_utf8_chars_and_len, StringNameNewWithUtf8CharsAndLen);
}

void ovextension_register_packed_array_functions() {
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_byte_array_operator_index, PackedByteArrayOperatorIndex);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_byte_array_operator_index_const, PackedByteArrayOperatorIndexConst);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_color_array_operator_index, PackedColorArrayOperatorIndex);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_color_array_operator_index_const, PackedColorArrayOperatorIndexConst);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_float32_array_operator_index, PackedFloat32ArrayOperatorIndex);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_float32_array_operator_index_const, PackedFloat32ArrayOperatorIndexConst);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_float64_array_operator_index, PackedFloat64ArrayOperatorIndex);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_float64_array_operator_index_const, PackedFloat64ArrayOperatorIndexConst);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_int32_array_operator_index, PackedInt32ArrayOperatorIndex);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_int32_array_operator_index_const, PackedInt32ArrayOperatorIndexConst);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_int64_array_operator_index, PackedInt64ArrayOperatorIndex);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_int64_array_operator_index_const, PackedInt64ArrayOperatorIndexConst);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_string_array_operator_index, PackedStringArrayOperatorIndex);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_string_array_operator_index_const, PackedStringArrayOperatorIndexConst);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_vector2_array_operator_index, PackedVector2ArrayOperatorIndex);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_vector2_array_operator_index_const, PackedVector2ArrayOperatorIndexConst);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_vector3_array_operator_index, PackedVector3ArrayOperatorIndex);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_vector3_array_operator_index_const, PackedVector3ArrayOperatorIndexConst);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_vector4_array_operator_index, PackedVector4ArrayOperatorIndex);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(packed_vector4_array_operator_index_const, PackedVector4ArrayOperatorIndexConst);
}

void ovextension_register_array_functions() {
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(array_operator_index, ArrayOperatorIndex);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(array_operator_index_const, ArrayOperatorIndexConst);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(array_ref, ArrayRef);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(array_set_typed, ArraySetTyped);
}

void ovextension_register_dictionary_functions() {
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(dictionary_operator_index, DictionaryOperatorIndex);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(dictionary_operator_index_const, DictionaryOperatorIndexConst);
	OVEXTENSION_REGISTER_INTERFACE_FUNCTION(dictionary_set_typed, DictionarySetTyped);
}
