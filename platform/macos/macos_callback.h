#pragma once

// Calling the engine's callbacks from native notifications.

class Callable;
class String;
class Variant;

// Calls the callback with the arguments and stores its result in `r_ret`
// (when given). A failed call is reported as "Failed to execute <what>:
// <reason>." at the given place and answers false.
bool macos_call_reporting(const Callable &p_callback, const Variant **p_args, int p_argcount, const String &p_what, Variant *r_ret, const char *p_function, const char *p_file, int p_line);

// The same, reporting a failure as the calling function's error.
#define MACOS_CALL_REPORTING(m_callback, m_args, m_argcount, m_what, m_ret) \
	macos_call_reporting(m_callback, m_args, m_argcount, m_what, m_ret, FUNCTION_STR, __FILE__, __LINE__)
