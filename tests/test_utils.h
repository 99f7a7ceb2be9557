#pragma once

// Helpers shared by the tests.

#include "core/error/error_macros.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

// Brings up and tears down the parts of the core that every test expects.
void test_core_setup();
void test_core_teardown();

// UTF-8 bytes of a String, for comparisons and readable failure messages.
std::string to_std(const String &p_str);
// Each string of a list, in order.
std::vector<std::string> to_std_list(const List<String> &p_list);

// Calls a method through its binding in the class database, as scripts do;
// a missing method or a failed call fails the test. The object may be null
// for a static method.
Variant call_bound(const StringName &p_class, Object *p_object, const char *p_method, std::initializer_list<Variant> p_args = {});

// Polls a condition for up to ten seconds, so that a fault fails a test
// instead of hanging it.
bool eventually(const std::function<bool()> &p_condition);

// The kernel's id of the calling thread, for blocked_in_wait().
int current_thread_id();

// Returns once thread p_tid of this process sleeps inside a blocking system
// call (a futex under a lock, semaphore or join; a poll; a read), read from
// /proc/self/task. A test that wants "the other thread has reached its wait"
// sets a flag right before the blocking call, waits for the flag and then for
// this. False after ten seconds without it.
bool blocked_in_wait(int p_tid);

// Returns once thread p_tid of this process has ended. False after ten seconds.
bool thread_ended(int p_tid);

// An element type with a constructor and destructor that counts its live instances.
struct Tracked {
	static inline int alive = 0;
	int value = 0;
	Tracked() { alive++; }
	Tracked(int p_value) :
			value(p_value) { alive++; }
	Tracked(const Tracked &p_other) :
			value(p_other.value) { alive++; }
	Tracked &operator=(const Tracked &p_other) = default;
	~Tracked() { alive--; }
	bool operator==(const Tracked &p_other) const { return value == p_other.value; }
	bool operator<(const Tracked &p_other) const { return value < p_other.value; }
};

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

// While alive: an OS exists, printing is "ready", and every report and every
// line printed as an error is recorded (and kept off the terminal).
class ErrorCapture {
	ErrorHandlerList handler;
	PrintHandlerList print_handler;
	bool created_os = false;
	bool was_ready = false;
	bool was_error_enabled = true;

	static void _handler(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type);
	static void _print_handler(void *p_userdata, const String &p_string, bool p_error, bool p_rich);

public:
	std::vector<CapturedError> errors;
	// Lines printed through print_error.
	std::vector<std::string> printed_errors;

	// The error text of every report, in order.
	std::vector<std::string> texts() const;
	// The message, or the error text when the message is empty, of every report.
	std::vector<std::string> shown() const;
	void clear() {
		errors.clear();
		printed_errors.clear();
	}

	ErrorCapture();
	~ErrorCapture();
};

// How many reports carry p_text as their message or error text.
int count_text(const ErrorCapture &p_capture, const std::string &p_text);
