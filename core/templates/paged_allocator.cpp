#include "core/templates/paged_allocator.h"

#include "core/string/ustring.h"

#include <cxxabi.h>

#include <cstdlib>

void _paged_allocator_report_leak(const char *p_function, const char *p_file, int p_line, const char *p_type_name) {
	// The run-time type name, demangled when the ABI can.
	int status = 0;
	char *demangled = abi::__cxa_demangle(p_type_name, nullptr, nullptr, &status);
	const String type_name = String::utf8(status == 0 && demangled ? demangled : p_type_name);
	::free(demangled);
	_err_print_error_string(p_function, p_file, p_line, String("Pages in use exist at exit in PagedAllocator: ") + type_name);
}
