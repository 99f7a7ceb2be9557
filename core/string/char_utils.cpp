// Unicode character classes and simple case mapping over the Unicode 16.0 tables.

#include "core/string/char_tables.h"
#include "core/string/ustring.h"

char32_t char_to_upper(char32_t p_char) {
	return char_table_lookup(lower_to_upper_table, LOWER_TO_UPPER_TABLE_SIZE, p_char);
}

char32_t char_to_lower(char32_t p_char) {
	return char_table_lookup(upper_to_lower_table, UPPER_TO_LOWER_TABLE_SIZE, p_char);
}

bool is_upper_case_char(char32_t p_char) {
	return char_ranges_contain(upper_case_ranges, UPPER_CASE_RANGES_SIZE, p_char);
}

bool is_lower_case_char(char32_t p_char) {
	return char_ranges_contain(lower_case_ranges, LOWER_CASE_RANGES_SIZE, p_char);
}

bool is_unicode_identifier_start(char32_t p_char) {
	return char_ranges_contain(identifier_start_ranges, IDENTIFIER_START_RANGES_SIZE, p_char);
}

bool is_unicode_identifier_continue(char32_t p_char) {
	return char_ranges_contain(identifier_continue_ranges, IDENTIFIER_CONTINUE_RANGES_SIZE, p_char);
}
