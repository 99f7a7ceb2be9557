// Filling values into text: named and numbered placeholders (format) and a
// printf-like formatter over an Array of values (sprintf).

#include "core/string/ustring.h"

#include "core/math/vector4.h"
#include "core/object/object.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"

#include <cmath>

String String::format(const Variant &p_values, const String &p_placeholder) const {
	String new_string = *this;

	if (p_values.get_type() == Variant::ARRAY) {
		const Array values = p_values;
		const bool keyed = p_placeholder.contains("_");
		for (int i = 0; i < values.size(); i++) {
			const Variant &value = values[i];
			if (value.get_type() == Variant::ARRAY) {
				const Array pair = value;
				if (pair.size() == 2) {
					const String key = p_placeholder.replace("_", String(pair[0]));
					new_string = new_string.replace(key, String(pair[1]));
				} else {
					ERR_PRINT(vformat("Invalid format: the inner Array at index %d needs to contain only 2 elements, as a key-value pair.", i));
				}
			} else if (keyed) {
				const String key = p_placeholder.replace("_", String::num_int64(i));
				new_string = new_string.replace(key, String(value));
			} else {
				// Identical placeholders are filled from left to right.
				new_string = new_string.replace_first(p_placeholder, String(value));
			}
		}
	} else if (p_values.get_type() == Variant::DICTIONARY) {
		const Dictionary d = p_values;
		const Array keys = d.keys();
		for (int i = 0; i < keys.size(); i++) {
			const Variant &key = keys[i];
			const String placeholder_key = p_placeholder.replace("_", String(key));
			new_string = new_string.replace(placeholder_key, String(d[key]));
		}
	} else if (p_values.get_type() == Variant::OBJECT) {
		Object *obj = p_values.get_validated_object();
		ERR_FAIL_NULL_V(obj, new_string);
		List<PropertyInfo> properties;
		obj->get_property_list(&properties);
		for (const PropertyInfo &E : properties) {
			const String key = p_placeholder.replace("_", E.name);
			new_string = new_string.replace(key, String(obj->get(E.name)));
		}
	} else {
		ERR_PRINT("Invalid type: use Array, Dictionary or Object.");
	}

	return new_string;
}

namespace {

// The pad and sign texts, shared by every call.
struct SprintfTexts {
	String zero = "0";
	String space = " ";
	String minus = "-";
	String plus = "+";
};

const SprintfTexts &sprintf_texts() {
	static const SprintfTexts texts;
	return texts;
}

// Pads a number to the width and writes its sign. A right-justified number is
// padded on the left (with zeros when p_zero_pad) and its sign goes first when
// p_sign_first, else just before the digits. A left-justified number is padded
// with spaces on the right, whatever the zero flag says, so that the padding
// never changes the value printed; its sign goes first.
String pad_number(const String &p_digits, int p_width, bool p_zero_pad, bool p_sign_first, bool p_left_justified, bool p_sign, const String &p_sign_text) {
	const SprintfTexts &texts = sprintf_texts();
	const int count = p_sign ? p_width - 1 : p_width;
	String str;
	if (p_left_justified) {
		str = p_digits.rpad(count, texts.space);
		if (p_sign) {
			str = str.insert(0, p_sign_text);
		}
	} else {
		str = p_digits.lpad(count, p_zero_pad ? texts.zero : texts.space);
		if (p_sign) {
			str = str.insert(p_sign_first ? 0 : str.length() - p_digits.length(), p_sign_text);
		}
	}
	return str;
}

bool is_vector_type(Variant::Type p_type) {
	switch (p_type) {
		case Variant::VECTOR2:
		case Variant::VECTOR2I:
		case Variant::VECTOR3:
		case Variant::VECTOR3I:
		case Variant::VECTOR4:
		case Variant::VECTOR4I:
			return true;
		default:
			return false;
	}
}

_FORCE_INLINE_ bool is_number(const Variant &p_value) {
	return p_value.get_type() == Variant::INT || p_value.get_type() == Variant::FLOAT;
}

// The flags, width and precision read so far for one conversion.
struct FormatSpec {
	int min_chars = 0;
	int min_decimals = 6;
	bool in_decimals = false;
	bool pad_with_zeros = false;
	bool left_justified = false;
	bool show_sign = false;
	bool as_unsigned = false;
};

// The conversions: each appends the value to r_out and answers nullptr, or
// answers the error text and appends nothing.

const char *format_integer(const FormatSpec &p_spec, char32_t p_conversion, const Variant &p_value, String &r_out) {
	if (!is_number(p_value)) {
		return "a number is required";
	}
	int64_t value = p_value;
	int base = 10;
	if (p_conversion == 'o') {
		base = 8;
	} else if (p_conversion == 'x' || p_conversion == 'X') {
		base = 16;
	}
	const bool capitalize = p_conversion == 'X';

	String digits;
	bool negative = false;
	if (p_spec.as_unsigned) {
		if ((p_conversion == 'x' || p_conversion == 'X') && value >= INT32_MIN && value < 0) {
			value = (int64_t)(uint32_t)value;
		}
		digits = String::num_uint64((uint64_t)value, base, capitalize);
	} else if (value == INT64_MIN) {
		digits = String::num_int64(value, base, capitalize).substr(1);
		negative = true;
	} else {
		negative = value < 0;
		digits = String::num_int64(negative ? -value : value, base, capitalize);
	}

	const SprintfTexts &texts = sprintf_texts();
	const bool sign = negative || p_spec.show_sign;
	r_out += pad_number(digits, p_spec.min_chars, p_spec.pad_with_zeros, p_spec.pad_with_zeros, p_spec.left_justified, sign, negative ? texts.minus : texts.plus);
	return nullptr;
}

const char *format_float(const FormatSpec &p_spec, const Variant &p_value, String &r_out) {
	if (!is_number(p_value)) {
		return "a number is required";
	}
	const double value = p_value;
	const bool negative = std::signbit(value);
	const bool finite = std::isfinite(value);
	String digits = String::num(std::fabs(value), p_spec.min_decimals);
	if (finite) {
		digits = digits.pad_decimals(p_spec.min_decimals);
	}

	const SprintfTexts &texts = sprintf_texts();
	const bool sign = negative || p_spec.show_sign;
	r_out += pad_number(digits, p_spec.min_chars, p_spec.pad_with_zeros && finite, p_spec.pad_with_zeros, p_spec.left_justified, sign, negative ? texts.minus : texts.plus);
	return nullptr;
}

const char *format_vector(const FormatSpec &p_spec, const Variant &p_value, String &r_out) {
	const Variant::Type type = p_value.get_type();
	if (!is_vector_type(type)) {
		return "%v requires a vector type (Vector2/3/4/2i/3i/4i)";
	}
	const Vector4 vec = p_value;
	int count = 4;
	if (type == Variant::VECTOR2 || type == Variant::VECTOR2I) {
		count = 2;
	} else if (type == Variant::VECTOR3 || type == Variant::VECTOR3I) {
		count = 3;
	}

	const SprintfTexts &texts = sprintf_texts();
	String str = "(";
	for (int i = 0; i < count; i++) {
		const float component = vec[i];
		const bool finite = std::isfinite(component);
		String digits = String::num(std::fabs(component), p_spec.min_decimals);
		if (finite) {
			digits = digits.pad_decimals(p_spec.min_decimals);
		}
		const bool negative = component < 0.0f;
		str += pad_number(digits, p_spec.min_chars, p_spec.pad_with_zeros && finite, p_spec.pad_with_zeros, p_spec.left_justified, negative, texts.minus);
		if (i < count - 1) {
			str += ", ";
		}
	}
	str += ")";
	r_out += str;
	return nullptr;
}

void append_justified(const FormatSpec &p_spec, const String &p_str, String &r_out) {
	const SprintfTexts &texts = sprintf_texts();
	r_out += p_spec.left_justified ? p_str.rpad(p_spec.min_chars, texts.space) : p_str.lpad(p_spec.min_chars, texts.space);
}

const char *format_char(const FormatSpec &p_spec, const Variant &p_value, String &r_out) {
	String str;
	if (is_number(p_value)) {
		const int32_t value = p_value;
		if (value < 0) {
			return "unsigned integer is lower than minimum";
		} else if (value >= 0xd800 && value <= 0xdfff) {
			return "unsigned integer is invalid Unicode character";
		} else if (value > 0x10ffff) {
			return "unsigned integer is greater than maximum";
		}
		str = String::chr((char32_t)value);
	} else if (p_value.get_type() == Variant::STRING) {
		str = p_value;
		if (str.length() != 1) {
			return "%c requires number or single-character string";
		}
	} else {
		return "%c requires number or single-character string";
	}
	append_justified(p_spec, str, r_out);
	return nullptr;
}

// One conversion that consumes a value: d, o, x, X, f, v, s or c.
const char *format_value(const FormatSpec &p_spec, char32_t p_conversion, const Variant &p_value, String &r_out) {
	switch (p_conversion) {
		case 'f':
			return format_float(p_spec, p_value, r_out);
		case 'v':
			return format_vector(p_spec, p_value, r_out);
		case 's':
			append_justified(p_spec, p_value, r_out);
			return nullptr;
		case 'c':
			return format_char(p_spec, p_value, r_out);
		default:
			return format_integer(p_spec, p_conversion, p_value, r_out);
	}
}

} // namespace

String String::sprintf(const Array &p_values, bool *r_error) const {
	String formatted;
	const char32_t *self = get_data();
	const int len = length();
	const int value_count = p_values.size();
	int value_index = 0;

	bool in_format = false;
	FormatSpec spec;

	if (r_error) {
		*r_error = true;
	}

	for (int pos = 0; pos < len; pos++) {
		const char32_t c = self[pos];
		if (!in_format) {
			if (c == '%') {
				in_format = true;
				spec = FormatSpec();
			} else {
				formatted += c;
			}
			continue;
		}

		switch (c) {
			case '%': {
				formatted += c;
				in_format = false;
			} break;
			case 'd':
			case 'o':
			case 'x':
			case 'X':
			case 'f':
			case 'v':
			case 's':
			case 'c': {
				if (value_index >= value_count) {
					return "not enough arguments for format string";
				}
				const char *error = format_value(spec, c, p_values[value_index], formatted);
				if (error) {
					return error;
				}
				value_index++;
				in_format = false;
			} break;
			case '-': {
				spec.left_justified = true;
			} break;
			case '+': {
				spec.show_sign = true;
			} break;
			case 'u': {
				spec.as_unsigned = true;
			} break;
			case '0':
			case '1':
			case '2':
			case '3':
			case '4':
			case '5':
			case '6':
			case '7':
			case '8':
			case '9': {
				const int digit = c - '0';
				if (spec.in_decimals) {
					// Wrapping arithmetic: an absurd precision is harmless, never undefined.
					spec.min_decimals = (int)((uint32_t)spec.min_decimals * 10u + (uint32_t)digit);
				} else if (digit != 0 || spec.min_chars != 0) {
					spec.min_chars = (int)((uint32_t)spec.min_chars * 10u + (uint32_t)digit);
				} else if (!spec.left_justified) {
					spec.pad_with_zeros = true;
				} else {
					WARN_PRINT("'0' flag ignored with '-' flag in string format");
				}
			} break;
			case '.': {
				if (spec.in_decimals) {
					return "too many decimal points in format";
				}
				spec.in_decimals = true;
				spec.min_decimals = 0;
			} break;
			case '*': {
				if (value_index >= value_count) {
					return "not enough arguments for format string";
				}
				const Variant &value_v = p_values[value_index];
				if (!is_number(value_v) && !is_vector_type(value_v.get_type())) {
					return "* wants number or vector";
				}
				const int size = value_v;
				if (spec.in_decimals) {
					spec.min_decimals = size;
				} else {
					spec.min_chars = size;
				}
				value_index++;
			} break;
			default: {
				return "unsupported format character";
			}
		}
	}

	if (in_format) {
		return "incomplete format";
	}
	if (value_index != value_count) {
		return "not all arguments converted during string formatting";
	}

	if (r_error) {
		*r_error = false;
	}
	return formatted;
}

String _vformat_sprintf(const String &p_text, const Variant *p_args, int p_count, bool &r_error) {
	Array args;
	args.resize(p_count);
	for (int i = 0; i < p_count; i++) {
		args[i] = p_args[i];
	}
	return p_text.sprintf(args, &r_error);
}
