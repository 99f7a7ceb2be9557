#include "core/error/error_macros.h"

#include "core/core_globals.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "test_utils.h"

#include <gtest/gtest.h>

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Functions whose checks fail, named as the reports must name them.
int fail_cond_v(int p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	return 0;
}
void fail_cond_msg(bool p_flag) {
	ERR_FAIL_COND_MSG(p_flag, "extra detail");
}
int fail_null_v(const int *mem) {
	ERR_FAIL_NULL_V(mem, 1);
	return 0;
}
int fail_v() {
	ERR_FAIL_V(0);
}
void fail_plain() {
	ERR_FAIL();
}
int fail_index_v(int p_index) {
	ERR_FAIL_INDEX_V(p_index, 3, -1);
	return p_index;
}
int loop_continue() {
	int seen = 0;
	for (int err = 0; err < 3; err++) {
		ERR_CONTINUE(err != OK);
		seen++;
	}
	return seen;
}
int loop_break() {
	int seen = 0;
	for (int i = 0; i < 3; i++) {
		ERR_BREAK(i == 1);
		seen++;
	}
	return seen;
}
void deprecated_site() {
	WARN_DEPRECATED_MSG("Use something_else() instead.");
}
void warn_with_string() {
	WARN_PRINT(String("warned ") + "text");
}

struct HandlerLog {
	std::vector<std::string> calls;
};

void record_a(void *p_ud, const char *, const char *, int, const char *p_error, const char *, bool, ErrorHandlerType) {
	((HandlerLog *)p_ud)->calls.push_back(std::string("A:") + p_error);
}
void record_b(void *p_ud, const char *, const char *, int, const char *p_error, const char *, bool, ErrorHandlerType) {
	((HandlerLog *)p_ud)->calls.push_back(std::string("B:") + p_error);
}

} // namespace

TEST(ErrorMacros, ReportTextsFunctionsAndFiles) {
	ErrorCapture capture;
	EXPECT_EQ(fail_cond_v(-1), ERR_INVALID_PARAMETER);
	fail_cond_msg(true);
	EXPECT_EQ(fail_null_v(nullptr), 1);
	EXPECT_EQ(fail_v(), 0);
	fail_plain();
	EXPECT_EQ(fail_index_v(5), -1);
	EXPECT_EQ(loop_continue(), 1);
	EXPECT_EQ(loop_break(), 1);

	struct Expected {
		const char *function;
		const char *error;
		const char *message;
	};
	const Expected expected[] = {
		{ "fail_cond_v", "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER", "" },
		{ "fail_cond_msg", "Condition \"p_flag\" is true.", "extra detail" },
		{ "fail_null_v", "Parameter \"mem\" is null.", "" },
		{ "fail_v", "Method/function failed. Returning: 0", "" },
		{ "fail_plain", "Method/function failed.", "" },
		{ "fail_index_v", "Index p_index = 5 is out of bounds (3 = 3).", "" },
		{ "loop_continue", "Condition \"err != OK\" is true. Continuing.", "" },
		{ "loop_continue", "Condition \"err != OK\" is true. Continuing.", "" },
		{ "loop_break", "Condition \"i == 1\" is true. Breaking.", "" },
	};
	ASSERT_EQ(capture.errors.size(), std::size(expected));
	for (size_t i = 0; i < std::size(expected); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(capture.errors[i].function, expected[i].function);
		EXPECT_EQ(capture.errors[i].error, expected[i].error);
		EXPECT_EQ(capture.errors[i].message, expected[i].message);
		EXPECT_EQ(capture.errors[i].file, "tests/core/error/test_error_macros.cpp");
		EXPECT_EQ(capture.errors[i].type, ERROR_TYPE_ERROR);
		EXPECT_FALSE(capture.errors[i].editor_notify);
	}
}

TEST(ErrorMacros, WarningsAndDeprecationOncePerSite) {
	ErrorCapture capture;
	deprecated_site();
	deprecated_site();
	warn_with_string();
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "This method has been deprecated and will be removed in the future.");
	EXPECT_EQ(capture.errors[0].message, "Use something_else() instead.");
	EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
	EXPECT_EQ(capture.errors[1].error, "warned text");
	EXPECT_EQ(capture.errors[1].type, ERROR_TYPE_WARNING);
}

TEST(ErrorPrinter, BeforeReadyWritesTwoPlainLinesAndCallsNoHandler) {
	ASSERT_FALSE(CoreGlobals::print_ready);
	HandlerLog log;
	ErrorHandlerList handler;
	handler.callback = record_a;
	handler.userdata = &log;
	add_error_handler(&handler);

	struct Case {
		const char *function;
		const char *file;
		const char *message;
		int type;
		const char *expected;
	};
	const Case cases[] = {
		{ "f", "a/b.cpp", "", 1, "WARNING: e\n   at: f (a/b.cpp:7)\n" },
		{ "f", "a/b.cpp", "details", 0, "ERROR: details\n   at: f (a/b.cpp:7)\n" },
		{ nullptr, "a/b.cpp", "", 2, "SCRIPT ERROR: e\n" },
		{ "f", nullptr, "", 3, "SHADER ERROR: e\n" },
		{ "f", "a/b.cpp", "", 7, "UNKNOWN ERROR: e\n   at: f (a/b.cpp:7)\n" },
	};
	for (const Case &c : cases) {
		CaptureStderr();
		_err_print_error(c.function, c.file, 7, "e", c.message, false, (ErrorHandlerType)c.type);
		EXPECT_EQ(GetCapturedStderr(), c.expected);
	}
	remove_error_handler(&handler);
	EXPECT_TRUE(log.calls.empty());
}

TEST(ErrorPrinter, ReadyReportGoesToTheLoggerThenToHandlersNewestFirst) {
	OS *os = memnew(OS);
	CoreGlobals::print_ready = true;
	HandlerLog log;
	ErrorHandlerList a, b;
	a.callback = record_a;
	a.userdata = &log;
	b.callback = record_b;
	b.userdata = &log;
	add_error_handler(&a);
	add_error_handler(&b);
	add_error_handler(&a); // Twice: linked once, at the head.

	CaptureStderr();
	_err_print_error("fn", "x.cpp", 3, "boom", "", false, ERROR_TYPE_ERROR);
	EXPECT_EQ(GetCapturedStderr(), "ERROR: boom\n   at: fn (x.cpp:3)\n");
	EXPECT_EQ(log.calls, (std::vector<std::string>{ "A:boom", "B:boom" }));

	log.calls.clear();
	remove_error_handler(&a);
	remove_error_handler(&a); // Absent: ignored silently.
	CaptureStderr();
	_err_print_error("fn", "x.cpp", 3, "again");
	GetCapturedStderr();
	EXPECT_EQ(log.calls, (std::vector<std::string>{ "B:again" }));

	remove_error_handler(&b);
	CoreGlobals::print_ready = false;
	memdelete(os);
}

namespace {
int nested_calls = 0;
void nested_reporter(void *, const char *, const char *, int, const char *, const char *, bool, ErrorHandlerType) {
	nested_calls++;
	_err_print_error("inner", "in.cpp", 9, "nested");
}
} // namespace

TEST(ErrorPrinter, ReportFromAHandlerIsPrintedPlainlyAndNotPassedOn) {
	ErrorCapture capture; // Quiets the logger; the nested report bypasses it.
	ErrorHandlerList h;
	h.callback = nested_reporter;
	add_error_handler(&h);
	nested_calls = 0;
	CaptureStderr();
	_err_print_error("outer", "out.cpp", 1, "first");
	std::string err = GetCapturedStderr();
	remove_error_handler(&h);
	EXPECT_EQ(nested_calls, 1);
	EXPECT_EQ(err, "While attempting to print an error, another error was printed:\nERROR: nested\n   at: inner (in.cpp:9)\n");
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "first" }));
}

TEST(ErrorPrinter, IndexTexts) {
	ErrorCapture capture;
	_err_print_index_error("get", "core/templates/cowdata.h", 1, -1, 0, "p_index", "size()", "", false, false);
	_err_print_index_error("get", "core/templates/cowdata.h", 1, -1, 0, "p_index", "size()", "", false, true);
	_err_print_index_error_string("get", "f.cpp", 1, 9223372036854775807LL, -9223372036854775807LL - 1, "i", "n", String("msg"), true, false);
	ASSERT_EQ(capture.errors.size(), 3u);
	EXPECT_EQ(capture.errors[0].error, "Index p_index = -1 is out of bounds (size() = 0).");
	EXPECT_EQ(capture.errors[1].error, "FATAL: Index p_index = -1 is out of bounds (size() = 0).");
	EXPECT_EQ(capture.errors[2].error, "Index i = 9223372036854775807 is out of bounds (n = -9223372036854775808).");
	EXPECT_EQ(capture.errors[2].message, "msg");
	EXPECT_TRUE(capture.errors[2].editor_notify);
}

TEST(ErrorPrinter, ErrorTexts) {
	EXPECT_STREQ(error_texts[OK], "OK");
	EXPECT_STREQ(error_texts[ERR_FILE_BAD_DRIVE], "File: Bad drive");
	EXPECT_STREQ(error_texts[ERR_CYCLIC_LINK], "Cyclic link detected");
	EXPECT_STREQ(error_texts[ERR_PRINTER_ON_FIRE], "Printer on fire");
	EXPECT_EQ(ERR_PRINTER_ON_FIRE, 48);
}

namespace {
void crash_cond(bool p_flag) {
	CRASH_COND(p_flag);
}
void crash_index(int p_index) {
	CRASH_BAD_INDEX(p_index, 3);
}
} // namespace

TEST(ErrorMacrosDeathTest, FatalChecksReportThenStop) {
	EXPECT_DEATH(crash_cond(true), "ERROR: FATAL: Condition \"p_flag\" is true.\n   at: crash_cond \\(tests/core/error/test_error_macros.cpp:[0-9]+\\)");
	EXPECT_DEATH(crash_index(5), "FATAL: Index p_index = 5 is out of bounds \\(3 = 3\\)\\.");
	crash_cond(false);
	crash_index(2);
}
