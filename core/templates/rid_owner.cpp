#include "core/templates/rid_owner.h"

#include "core/string/print_string.h"

void RID_AllocBase::_report_element_limit(const char *p_function, const char *p_file, int p_line, const char *p_description) {
	// The same report as a failed check returning the null RID with a detail message.
	if (p_description) {
		_err_print_error_with_detail(p_function, p_file, p_line, "Method/function failed. Returning: RID()", "Element limit for RID of type '" + String::utf8(p_description) + "' reached.");
	} else {
		_err_print_error(p_function, p_file, p_line, "Method/function failed. Returning: RID()", "Element limit reached.");
	}
}

void RID_AllocBase::_report_leaks(uint32_t p_count, const char *p_type_name) {
	print_error("ERROR: " + String::num_uint64(p_count) + " RID allocations of type '" + String::utf8(p_type_name) + "' were leaked at exit.");
}
