#include "core/io/logger.h"

#include "core/core_globals.h"
#include "core/object/script_backtrace.h"
#include "core/os/memory.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// Keeps everything written to it, errors marked with "!".
class RecordingLogger : public Logger {
public:
	std::string *text = nullptr;
	const char *name = "";

	void log_message(const char *p_format, va_list p_list, bool p_err) override {
		char buffer[512];
		vsnprintf(buffer, sizeof(buffer), p_format, p_list);
		*text += std::string(name) + (p_err ? "!" : "") + buffer;
	}
	~RecordingLogger() override { *text += std::string(name) + " deleted;"; }
};

} // namespace

TEST(Logger, DefaultReportNamesEachKindAtTheSameIndentation) {
	struct Case {
		int kind;
		const char *rationale;
		const char *expected;
	} cases[] = {
		{ 0, "why", "!ERROR: why\n!   at: f (a.cpp:3)\n" },
		{ 1, "why", "!WARNING: why\n!   at: f (a.cpp:3)\n" },
		{ 2, "why", "!SCRIPT ERROR: why\n!   at: f (a.cpp:3)\n" },
		{ 3, "why", "!SHADER ERROR: why\n!   at: f (a.cpp:3)\n" },
		{ 7, "", "!UNKNOWN ERROR: code\n!   at: f (a.cpp:3)\n" },
		{ -1, nullptr, "!UNKNOWN ERROR: code\n!   at: f (a.cpp:3)\n" },
	};
	std::string text;
	RecordingLogger logger;
	logger.text = &text;
	for (const Case &c : cases) {
		text.clear();
		logger.log_error("f", "a.cpp", 3, "code", c.rationale, false, (ErrorHandlerType)c.kind, Vector<Ref<ScriptBacktrace>>());
		EXPECT_EQ(text, c.expected) << "kind " << c.kind;
	}

	CoreGlobals::print_error_enabled = false;
	text.clear();
	logger.log_error("f", "a.cpp", 3, "code", "why", false, ERROR_TYPE_ERROR, Vector<Ref<ScriptBacktrace>>());
	CoreGlobals::print_error_enabled = true;
	EXPECT_EQ(text, "");
}

TEST(Logger, CompositeForwardsInOrderWhileTheKindIsOnAndOwnsItsLoggers) {
	std::string text;
	RecordingLogger *first = memnew(RecordingLogger);
	first->text = &text;
	first->name = "1";
	RecordingLogger *second = memnew(RecordingLogger);
	second->text = &text;
	second->name = "2";
	Vector<Logger *> loggers;
	loggers.push_back(first);
	CompositeLogger *composite = memnew(CompositeLogger(loggers));
	composite->append_logger(second);

	composite->logf("m%d;", 1);
	composite->log_formatted_error("e;");
	CoreGlobals::print_line_enabled = false;
	composite->logf("dropped;");
	composite->log_formatted_error("kept;");
	CoreGlobals::print_line_enabled = true;
	EXPECT_EQ(text, "1m1;2m1;1!e;2!e;1!kept;2!kept;");

	text.clear();
	memdelete(composite);
	EXPECT_EQ(text, "1 deleted;2 deleted;");
}
