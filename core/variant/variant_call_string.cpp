// The String and StringName methods that compare, search, format, replace,
// edit, split, change case, slice, strip and take paths apart. Each row binds
// one String operation; the StringName twin runs it on the name's text.

#include "core/variant/builtin_method_binders.h"

namespace {

// Counted in the wrapper from the buffer, without calling an operation.
int string_length(const String &p_self) {
	return p_self.length();
}

// Code-point parameters are read as script ints (32-bit signed), as every
// int parameter is, then taken as code points.
String string_get_slicec(const String &p_self, int32_t p_delimiter, int32_t p_slice) {
	return p_self.get_slicec((char32_t)p_delimiter, p_slice);
}

String string_replace_char(const String &p_self, int32_t p_key, int32_t p_with) {
	return p_self.replace_char((char32_t)p_key, (char32_t)p_with);
}

String string_replace_chars(const String &p_self, const String &p_keys, int32_t p_with) {
	return p_self.replace_chars(p_keys, (char32_t)p_with);
}

String string_remove_char(const String &p_self, int32_t p_what) {
	return p_self.remove_char((char32_t)p_what);
}

// The overloads that take a String.
using StringToInt = int (String::*)(const String &) const;
using StringIntToInt = int (String::*)(const String &, int) const;
using StringIntIntToInt = int (String::*)(const String &, int, int) const;
using StringToBool = bool (String::*)(const String &) const;
using StringIntToString = String (String::*)(const String &, int) const;
using StringStringToString = String (String::*)(const String &, const String &) const;
using StringToString = String (String::*)(const String &) const;
using SplitOperation = Vector<String> (String::*)(const String &, bool, int) const;

} // namespace

void register_string_methods_editing() {
	bind_string_method<&String::casecmp_to>("casecmp_to");
	bind_string_method<&String::nocasecmp_to>("nocasecmp_to");
	bind_string_method<&String::naturalcasecmp_to>("naturalcasecmp_to");
	bind_string_method<&String::naturalnocasecmp_to>("naturalnocasecmp_to");
	bind_string_method<&String::filecasecmp_to>("filecasecmp_to");
	bind_string_method<&String::filenocasecmp_to>("filenocasecmp_to");
	bind_string_method<&string_length>("length");
	bind_string_method<&String::substr>("substr", make_default_arguments(-1));
	bind_string_method<static_cast<StringIntToString>(&String::get_slice)>("get_slice");
	bind_string_method<&string_get_slicec>("get_slicec");
	bind_string_method<static_cast<StringToInt>(&String::get_slice_count)>("get_slice_count");
	bind_string_method<static_cast<StringIntToInt>(&String::find)>("find", make_default_arguments(0));
	bind_string_method<static_cast<StringIntToInt>(&String::findn)>("findn", make_default_arguments(0));
	bind_string_method<static_cast<StringIntIntToInt>(&String::count)>("count", make_default_arguments(0, 0));
	bind_string_method<static_cast<StringIntIntToInt>(&String::countn)>("countn", make_default_arguments(0, 0));
	bind_string_method<static_cast<StringIntToInt>(&String::rfind)>("rfind", make_default_arguments(-1));
	bind_string_method<static_cast<StringIntToInt>(&String::rfindn)>("rfindn", make_default_arguments(-1));
	bind_string_method<&String::match>("match");
	bind_string_method<&String::matchn>("matchn");
	bind_string_method<static_cast<StringToBool>(&String::begins_with)>("begins_with");
	bind_string_method<static_cast<StringToBool>(&String::ends_with)>("ends_with");
	bind_string_method<&String::is_subsequence_of>("is_subsequence_of");
	bind_string_method<&String::is_subsequence_ofn>("is_subsequence_ofn");
	bind_string_method<&String::bigrams>("bigrams");
	bind_string_method<&String::similarity>("similarity");
	bind_string_method<&String::format>("format", make_default_arguments("{_}"));
	bind_string_method<static_cast<StringStringToString>(&String::replace)>("replace");
	bind_string_method<&String::replacen>("replacen");
	bind_string_method<&string_replace_char>("replace_char");
	bind_string_method<&string_replace_chars>("replace_chars");

	bind_string_method<&string_remove_char>("remove_char");
	bind_string_method<static_cast<StringToString>(&String::remove_chars)>("remove_chars");
	bind_string_method<&String::repeat>("repeat");
	bind_string_method<&String::reverse>("reverse");
	bind_string_method<&String::insert>("insert");
	bind_string_method<&String::erase>("erase", make_default_arguments(1));
	bind_string_method<&String::capitalize>("capitalize");
	bind_string_method<&String::to_camel_case>("to_camel_case");
	bind_string_method<&String::to_pascal_case>("to_pascal_case");
	bind_string_method<&String::to_snake_case>("to_snake_case");
	bind_string_method<&String::to_kebab_case>("to_kebab_case");
	bind_string_method<static_cast<SplitOperation>(&String::split)>("split", make_default_arguments("", true, 0));
	bind_string_method<static_cast<SplitOperation>(&String::rsplit)>("rsplit", make_default_arguments("", true, 0));
	bind_string_method<&String::split_floats>("split_floats", make_default_arguments(true));
	bind_string_method<&String::join>("join");

	bind_string_method<&String::to_upper>("to_upper");
	bind_string_method<&String::to_lower>("to_lower");
	bind_string_method<&String::left>("left");
	bind_string_method<&String::right>("right");
	bind_string_method<&String::strip_edges>("strip_edges", make_default_arguments(true, true));
	bind_string_method<&String::strip_escapes>("strip_escapes");
	bind_string_method<&String::lstrip>("lstrip");
	bind_string_method<&String::rstrip>("rstrip");
	bind_string_method<&String::get_extension>("get_extension");
	bind_string_method<&String::get_basename>("get_basename");
	bind_string_method<&String::path_join>("path_join");
	bind_string_method<&String::unicode_at>("unicode_at");
	bind_string_method<&String::indent>("indent");
}
