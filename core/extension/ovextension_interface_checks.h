#pragma once

// Checks and reports shared by the interface functions for values and for
// objects: the reports of every interface function name the one interface
// unit as their source, wherever the function is defined, and the argument
// counts that libraries pass are checked before they are narrowed.

#include "core/error/error_macros.h"
#include "core/extension/ovextension_interface.h"
#include "core/variant/callable.h"

#define OVEXTENSION_INTERFACE_SOURCE "core/extension/ovextension_interface.cpp"

#define OVX_FAIL_V_MSG(m_retval, m_msg)                                                                                         \
	if (true) {                                                                                                                 \
		_err_print_msg(FUNCTION_STR, OVEXTENSION_INTERFACE_SOURCE, __LINE__, "Method/function failed. Returning: " _STR(m_retval), m_msg); \
		return m_retval;                                                                                                        \
	} else                                                                                                                      \
		((void)0)

#define OVX_FAIL_INDEX_V(m_index, m_size, m_retval)                                                                                          \
	if (_err_index_out_of_range(m_index, m_size)) [[unlikely]] {                                                                             \
		_err_print_index_error(FUNCTION_STR, OVEXTENSION_INTERFACE_SOURCE, __LINE__, (int64_t)(m_index), (int64_t)(m_size), _STR(m_index), _STR(m_size)); \
		return m_retval;                                                                                                                     \
	} else                                                                                                                                   \
		((void)0)

#define OVX_FAIL_COND_V(m_cond, m_retval)                                                                              \
	if (m_cond) [[unlikely]] {                                                                                         \
		_err_print_error(FUNCTION_STR, OVEXTENSION_INTERFACE_SOURCE, __LINE__, _ERR_COND_RET_TEXT(m_cond, m_retval)); \
		return m_retval;                                                                                               \
	} else                                                                                                             \
		((void)0)

#define OVX_FAIL_NULL(m_param)                                                                                                 \
	if ((m_param) == nullptr) [[unlikely]] {                                                                                   \
		_err_print_error(FUNCTION_STR, OVEXTENSION_INTERFACE_SOURCE, __LINE__, "Parameter \"" _STR(m_param) "\" is null."); \
		return;                                                                                                                \
	} else                                                                                                                     \
		((void)0)

#define OVX_FAIL_NULL_V(m_param, m_retval)                                                                                     \
	if ((m_param) == nullptr) [[unlikely]] {                                                                                   \
		_err_print_error(FUNCTION_STR, OVEXTENSION_INTERFACE_SOURCE, __LINE__, "Parameter \"" _STR(m_param) "\" is null."); \
		return m_retval;                                                                                                       \
	} else                                                                                                                     \
		((void)0)

#define OVX_PRINT(m_text) _err_print_text(FUNCTION_STR, OVEXTENSION_INTERFACE_SOURCE, __LINE__, m_text, false, ERROR_TYPE_ERROR)

// Copies the engine's call error to the library's record, when it gave one.
_FORCE_INLINE_ void ovextension_copy_call_error(const Callable::CallError &p_error, OVExtensionCallError *r_error) {
	if (r_error) {
		r_error->error = (uint32_t)p_error.error;
		r_error->argument = p_error.argument;
		r_error->expected = p_error.expected;
	}
}

// The engine counts arguments in an int. A negative count, or one the int
// cannot hold, is refused with a report and a call error (too few, expecting
// 0; too many, expecting INT32_MAX), and the caller calls nothing.
bool ovextension_argument_count_refused(OVExtensionInt p_argument_count, const char *p_function, int p_line, Callable::CallError &r_error);

#define OVX_ARGUMENT_COUNT_REFUSED(m_count, m_error) ovextension_argument_count_refused(m_count, FUNCTION_STR, __LINE__, m_error)
