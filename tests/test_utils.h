#pragma once

// Helpers shared by the tests.

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

#include <string>
#include <vector>

// Brings up and tears down the parts of the core that every test expects.
void test_core_setup();
void test_core_teardown();

// UTF-8 bytes of a String, for comparisons and readable failure messages.
std::string to_std(const String &p_str);

// One report as the error printer delivered it to its handlers.
struct CapturedError {
	std::string function;
	std::string file;
	int line = 0;
	std::string error;
	std::string message;
	bool editor_notify = false;
	ErrorHandlerType type = ERROR_TYPE_ERROR;
};

// While alive: an OS exists, printing is "ready", and every report is
// recorded (and kept off the terminal).
class ErrorCapture {
	ErrorHandlerList handler;
	bool created_os = false;
	bool was_ready = false;
	bool was_error_enabled = true;

	static void _handler(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type);

public:
	std::vector<CapturedError> errors;

	// The error text of every report, in order.
	std::vector<std::string> texts() const;
	// The message, or the error text when the message is empty, of every report.
	std::vector<std::string> shown() const;
	void clear() { errors.clear(); }

	ErrorCapture();
	~ErrorCapture();
};
