#pragma once

// The engine reports failures instead of throwing. Each check below costs one
// comparison when it passes; the report is built out of line, only on failure.
// Report texts are behaviour: the condition text is the stringified expression
// and the function is the unqualified name of the enclosing function.

#include "core/typedefs.h"

class String;

// A fixed underlying type: values from outside (scripts, files, the wire) may lie
// outside the enumerators; range checks then read a defined value and refuse it.
enum ErrorHandlerType : unsigned int {
	ERROR_TYPE_ERROR,
	ERROR_TYPE_WARNING,
	ERROR_TYPE_SCRIPT,
	ERROR_TYPE_SHADER,
};

typedef void (*ErrorHandlerFunc)(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type);

// One registered error handler, owned by whoever registers it.
struct ErrorHandlerList {
	ErrorHandlerFunc callback = nullptr;
	void *userdata = nullptr;
	ErrorHandlerList *next = nullptr;
};

void add_error_handler(ErrorHandlerList *p_handler);
void remove_error_handler(const ErrorHandlerList *p_handler);

// The printer of every report, installed by the OS while it is up (it adds the
// call stacks of the script languages); without one, reports go plainly to
// standard error. Registered handlers are called either way.
typedef void (*ErrorPrintFunc)(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type);
void _err_set_print_func(ErrorPrintFunc p_func);

// Printer forms.
_COLD_ void _err_print_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message = "", bool p_editor_notify = false, ErrorHandlerType p_type = ERROR_TYPE_ERROR);
_COLD_ void _err_print_error_plain(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify = false, ErrorHandlerType p_type = ERROR_TYPE_ERROR);
_COLD_ void _err_print_error_short(const char *p_function, const char *p_file, int p_line, const char *p_error);
_COLD_ void _err_print_error_string(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify = false, ErrorHandlerType p_type = ERROR_TYPE_ERROR);
_COLD_ void _err_print_error_with_detail(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERROR_TYPE_ERROR);
_COLD_ void _err_print_error_strings(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERROR_TYPE_ERROR);
_COLD_ void _err_print_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message = "", bool p_editor_notify = false, bool p_fatal = false);
_COLD_ void _err_print_index_error_string(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify = false, bool p_fatal = false);
// Shared tails of the checks that carry a detail message: kind error, no editor notification.
_COLD_ void error_print_msg_cstr(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message);
_COLD_ void error_print_msg_string(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message);

// Flushes standard output (and every log that registered a flush hook).
void _err_flush_stdout();
// Registers a function that flushes the engine's logs before a fatal stop.
void _err_set_fatal_flush_hook(void (*p_hook)());
// Flushes and stops the process at once, without clean-up.
[[noreturn]] _COLD_ void _err_fatal_stop();

// Overloads that let one macro take a detail message as C string or String.
_FORCE_INLINE_ void _err_print_msg(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERROR_TYPE_ERROR) {
	_err_print_error(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
}
_FORCE_INLINE_ void _err_print_msg(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify = false, ErrorHandlerType p_type = ERROR_TYPE_ERROR) {
	_err_print_error_with_detail(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
}
// A caller's own text as the error, with no detail message.
_FORCE_INLINE_ void _err_print_text(const char *p_function, const char *p_file, int p_line, const char *p_text, bool p_editor_notify, ErrorHandlerType p_type) {
	_err_print_error(p_function, p_file, p_line, p_text, "", p_editor_notify, p_type);
}
_FORCE_INLINE_ void _err_print_text(const char *p_function, const char *p_file, int p_line, const String &p_text, bool p_editor_notify, ErrorHandlerType p_type) {
	_err_print_error_string(p_function, p_file, p_line, p_text, p_editor_notify, p_type);
}
_FORCE_INLINE_ void _err_print_index_msg(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message, bool p_editor_notify, bool p_fatal) {
	_err_print_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, p_message, p_editor_notify, p_fatal);
}
_FORCE_INLINE_ void _err_print_index_msg(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify, bool p_fatal) {
	_err_print_index_error_string(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, p_message, p_editor_notify, p_fatal);
}

// True when an index lies outside [0, size); works for signed and unsigned operands.
template <typename I, typename S>
_FORCE_INLINE_ constexpr bool _err_index_out_of_range(I p_index, S p_size) {
	if constexpr (std::is_signed_v<I>) {
		if (p_index < 0) {
			return true;
		}
	}
	if constexpr (std::is_signed_v<S>) {
		if (p_size <= 0) {
			return true;
		}
	}
	return (uint64_t)p_index >= (uint64_t)p_size;
}

#define _ERR_COND_TEXT(m_cond) "Condition \"" _STR(m_cond) "\" is true."
#define _ERR_COND_RET_TEXT(m_cond, m_retval) "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval)

// Condition checks.
#define ERR_FAIL_COND(m_cond) \
	if (m_cond) [[unlikely]] { \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, _ERR_COND_TEXT(m_cond)); \
		return; \
	} else \
		((void)0)

#define ERR_FAIL_COND_MSG(m_cond, m_msg) \
	if (m_cond) [[unlikely]] { \
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, _ERR_COND_TEXT(m_cond), m_msg); \
		return; \
	} else \
		((void)0)

#define ERR_FAIL_COND_EDMSG(m_cond, m_msg) \
	if (m_cond) [[unlikely]] { \
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, _ERR_COND_TEXT(m_cond), m_msg, true); \
		return; \
	} else \
		((void)0)

#define ERR_FAIL_COND_V(m_cond, m_retval) \
	if (m_cond) [[unlikely]] { \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, _ERR_COND_RET_TEXT(m_cond, m_retval)); \
		return m_retval; \
	} else \
		((void)0)

#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg) \
	if (m_cond) [[unlikely]] { \
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, _ERR_COND_RET_TEXT(m_cond, m_retval), m_msg); \
		return m_retval; \
	} else \
		((void)0)

#define ERR_FAIL_COND_V_EDMSG(m_cond, m_retval, m_msg) \
	if (m_cond) [[unlikely]] { \
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, _ERR_COND_RET_TEXT(m_cond, m_retval), m_msg, true); \
		return m_retval; \
	} else \
		((void)0)

#define ERR_CONTINUE(m_cond) \
	if (m_cond) [[unlikely]] { \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing."); \
		continue; \
	} else \
		((void)0)

#define ERR_CONTINUE_MSG(m_cond, m_msg) \
	if (m_cond) [[unlikely]] { \
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing.", m_msg); \
		continue; \
	} else \
		((void)0)

#define ERR_BREAK(m_cond) \
	if (m_cond) [[unlikely]] { \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking."); \
		break; \
	} else \
		((void)0)

#define ERR_BREAK_MSG(m_cond, m_msg) \
	if (m_cond) [[unlikely]] { \
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking.", m_msg); \
		break; \
	} else \
		((void)0)

// Null parameter checks.
#define ERR_FAIL_NULL(m_param) \
	if ((m_param) == nullptr) [[unlikely]] { \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null."); \
		return; \
	} else \
		((void)0)

#define ERR_FAIL_NULL_MSG(m_param, m_msg) \
	if ((m_param) == nullptr) [[unlikely]] { \
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
		return; \
	} else \
		((void)0)

#define ERR_FAIL_NULL_V(m_param, m_retval) \
	if ((m_param) == nullptr) [[unlikely]] { \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null."); \
		return m_retval; \
	} else \
		((void)0)

#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg) \
	if ((m_param) == nullptr) [[unlikely]] { \
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
		return m_retval; \
	} else \
		((void)0)

// Unconditional failures.
#define ERR_FAIL() \
	if (true) { \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed."); \
		return; \
	} else \
		((void)0)

#define ERR_FAIL_MSG(m_msg) \
	if (true) { \
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg); \
		return; \
	} else \
		((void)0)

#define ERR_FAIL_EDMSG(m_msg) \
	if (true) { \
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg, true); \
		return; \
	} else \
		((void)0)

#define ERR_FAIL_V(m_retval) \
	if (true) { \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval)); \
		return m_retval; \
	} else \
		((void)0)

#define ERR_FAIL_V_MSG(m_retval, m_msg) \
	if (true) { \
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval), m_msg); \
		return m_retval; \
	} else \
		((void)0)

#define ERR_FAIL_V_EDMSG(m_retval, m_msg) \
	if (true) { \
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval), m_msg, true); \
		return m_retval; \
	} else \
		((void)0)

// Index checks: the index must lie in [0, size).
#define ERR_FAIL_INDEX(m_index, m_size) \
	if (_err_index_out_of_range(m_index, m_size)) [[unlikely]] { \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, (int64_t)(m_index), (int64_t)(m_size), _STR(m_index), _STR(m_size)); \
		return; \
	} else \
		((void)0)

#define ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg) \
	if (_err_index_out_of_range(m_index, m_size)) [[unlikely]] { \
		_err_print_index_msg(FUNCTION_STR, __FILE__, __LINE__, (int64_t)(m_index), (int64_t)(m_size), _STR(m_index), _STR(m_size), m_msg, false, false); \
		return; \
	} else \
		((void)0)

#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval) \
	if (_err_index_out_of_range(m_index, m_size)) [[unlikely]] { \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, (int64_t)(m_index), (int64_t)(m_size), _STR(m_index), _STR(m_size)); \
		return m_retval; \
	} else \
		((void)0)

#define ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg) \
	if (_err_index_out_of_range(m_index, m_size)) [[unlikely]] { \
		_err_print_index_msg(FUNCTION_STR, __FILE__, __LINE__, (int64_t)(m_index), (int64_t)(m_size), _STR(m_index), _STR(m_size), m_msg, false, false); \
		return m_retval; \
	} else \
		((void)0)

#define ERR_CONTINUE_INDEX(m_index, m_size) \
	if (_err_index_out_of_range(m_index, m_size)) [[unlikely]] { \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, (int64_t)(m_index), (int64_t)(m_size), _STR(m_index), _STR(m_size)); \
		continue; \
	} else \
		((void)0)

// Fatal checks: report, flush, stop.
#define CRASH_BAD_INDEX(m_index, m_size) \
	if (_err_index_out_of_range(m_index, m_size)) [[unlikely]] { \
		_err_print_index_error(FUNCTION_STR, __FILE__, __LINE__, (int64_t)(m_index), (int64_t)(m_size), _STR(m_index), _STR(m_size), "", false, true); \
		_err_fatal_stop(); \
	} else \
		((void)0)

#define CRASH_BAD_INDEX_MSG(m_index, m_size, m_msg) \
	if (_err_index_out_of_range(m_index, m_size)) [[unlikely]] { \
		_err_print_index_msg(FUNCTION_STR, __FILE__, __LINE__, (int64_t)(m_index), (int64_t)(m_size), _STR(m_index), _STR(m_size), m_msg, false, true); \
		_err_fatal_stop(); \
	} else \
		((void)0)

#define CRASH_COND(m_cond) \
	if (m_cond) [[unlikely]] { \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true."); \
		_err_fatal_stop(); \
	} else \
		((void)0)

#define CRASH_COND_MSG(m_cond, m_msg) \
	if (m_cond) [[unlikely]] { \
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true.", m_msg); \
		_err_fatal_stop(); \
	} else \
		((void)0)

#define CRASH_NOW() \
	do { \
		_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed."); \
		_err_fatal_stop(); \
	} while (false)

#define CRASH_NOW_MSG(m_msg) \
	do { \
		_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed.", m_msg); \
		_err_fatal_stop(); \
	} while (false)

// Printed errors and warnings: the caller's text, then the program goes on.
#define ERR_PRINT(m_msg) _err_print_text(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERROR_TYPE_ERROR)
#define ERR_PRINT_ED(m_msg) _err_print_text(FUNCTION_STR, __FILE__, __LINE__, m_msg, true, ERROR_TYPE_ERROR)
#define WARN_PRINT(m_msg) _err_print_text(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERROR_TYPE_WARNING)
#define WARN_PRINT_ED(m_msg) _err_print_text(FUNCTION_STR, __FILE__, __LINE__, m_msg, true, ERROR_TYPE_WARNING)

// The same, printed at most once per call site.
#define ERR_PRINT_ONCE(m_msg) \
	do { \
		static bool _printed = false; \
		if (!__atomic_exchange_n(&_printed, true, __ATOMIC_RELAXED)) { \
			ERR_PRINT(m_msg); \
		} \
	} while (false)

#define WARN_PRINT_ONCE(m_msg) \
	do { \
		static bool _printed = false; \
		if (!__atomic_exchange_n(&_printed, true, __ATOMIC_RELAXED)) { \
			WARN_PRINT(m_msg); \
		} \
	} while (false)

// Deprecation warning, once per call site; the flag is set before printing.
#define WARN_DEPRECATED \
	do { \
		static bool _warned_deprecated = false; \
		if (!__atomic_exchange_n(&_warned_deprecated, true, __ATOMIC_RELAXED)) { \
			_err_print_error(FUNCTION_STR, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.", "", false, ERROR_TYPE_WARNING); \
		} \
	} while (false)

#define WARN_DEPRECATED_MSG(m_msg) \
	do { \
		static bool _warned_deprecated = false; \
		if (!__atomic_exchange_n(&_warned_deprecated, true, __ATOMIC_RELAXED)) { \
			_err_print_msg(FUNCTION_STR, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.", m_msg, false, ERROR_TYPE_WARNING); \
		} \
	} while (false)
