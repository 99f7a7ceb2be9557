#include "drivers/apple/os_log_logger.h"

#include "core/core_globals.h"
#include "core/object/script_backtrace.h"
#include "drivers/stack_only_language.h"
#include "platform/host/testing/sys_log_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using host::SysLog;
using host::testing::SysLogRecorder;

namespace {

const Vector<Ref<ScriptBacktrace>> no_backtraces;

} // namespace

TEST(OsLogLogger, MessagesGoToTheEngineCategory) {
	SysLogRecorder recorder;
	OsLogLogger logger("com.example.game");
	// A subsystem was given: nothing is said about it.
	EXPECT_TRUE(recorder.get_entries().empty());

	logger.logf("hello %d", 5);
	logger.log_formatted_error("bad %s", "thing");
	// A message longer than the stack buffer arrives whole.
	const std::string long_text(5000, 'x');
	logger.logf("%s!", long_text.c_str());

	const std::vector<SysLogRecorder::Entry> entries = recorder.get_entries();
	ASSERT_EQ(entries.size(), 3u);
	for (const SysLogRecorder::Entry &e : entries) {
		EXPECT_EQ(e.subsystem, "com.example.game");
		EXPECT_EQ(e.category, "engine");
	}
	EXPECT_EQ(entries[0].type, SysLog::TYPE_INFO);
	EXPECT_EQ(entries[0].text, "hello 5");
	EXPECT_EQ(entries[1].type, SysLog::TYPE_ERROR);
	EXPECT_EQ(entries[1].text, "bad thing");
	EXPECT_EQ(entries[2].text, long_text + "!");
}

TEST(OsLogLogger, RefusedTypesAreNotWritten) {
	SysLogRecorder recorder;
	recorder.disable(SysLog::TYPE_INFO, "engine");
	recorder.disable(SysLog::TYPE_DEFAULT, "WARNING");
	OsLogLogger logger("com.example.game");
	logger.logf("dropped");
	logger.log_formatted_error("kept");
	logger.log_error("f", "a.cpp", 1, "code", "dropped", false, ERROR_TYPE_WARNING, no_backtraces);
	const std::vector<SysLogRecorder::Entry> entries = recorder.get_entries();
	ASSERT_EQ(entries.size(), 1u);
	EXPECT_EQ(entries[0].text, "kept");
}

TEST(OsLogLogger, WithoutSubsystemTheEngineOwnIsUsedAndSaid) {
	{
		SysLogRecorder recorder;
		OsLogLogger logger(nullptr);
		logger.logf("hi");
		const std::vector<SysLogRecorder::Entry> entries = recorder.get_entries();
		ASSERT_EQ(entries.size(), 2u);
		EXPECT_EQ(entries[0].subsystem, "");
		EXPECT_EQ(entries[0].category, "");
		EXPECT_EQ(entries[0].type, SysLog::TYPE_INFO);
		EXPECT_EQ(entries[0].text, "Missing subsystem for os_log logging; using org.orvexengine.orvex");
		EXPECT_EQ(entries[1].subsystem, "org.orvexengine.orvex");
		EXPECT_EQ(entries[1].category, "engine");
	}
	{
		// The default log refuses informational entries: nothing is said.
		SysLogRecorder recorder;
		recorder.disable(SysLog::TYPE_INFO, "");
		OsLogLogger logger(nullptr);
		EXPECT_TRUE(recorder.get_entries().empty());
	}
}

TEST(OsLogLogger, EachKindHasItsCategoryAndType) {
	struct Case {
		int kind;
		const char *category;
		SysLog::Type type;
	} cases[] = {
		{ 0, "ERROR", SysLog::TYPE_ERROR },
		{ 1, "WARNING", SysLog::TYPE_DEFAULT },
		{ 2, "SCRIPT ERROR", SysLog::TYPE_ERROR },
		{ 3, "SHADER ERROR", SysLog::TYPE_ERROR },
		{ 7, "ERROR", SysLog::TYPE_ERROR },
	};
	SysLogRecorder recorder;
	OsLogLogger logger("com.example.game");
	// The print switches are not consulted.
	CoreGlobals::print_error_enabled = false;
	for (const Case &c : cases) {
		recorder.clear();
		logger.log_error("f", "scene_tree", 12, "p_value < 0", "Bad value", false, (ErrorHandlerType)c.kind, no_backtraces);
		const std::vector<SysLogRecorder::Entry> entries = recorder.get_entries();
		ASSERT_EQ(entries.size(), 1u) << "kind " << c.kind;
		EXPECT_EQ(entries[0].category, c.category);
		EXPECT_EQ(entries[0].type, c.type);
		EXPECT_EQ(entries[0].text, "scene_tree:12:f(): Bad value p_value < 0");
	}
	CoreGlobals::print_error_enabled = true;

	// Without a rationale the code stands twice.
	recorder.clear();
	logger.log_error("f", "scene_tree", 12, "p_value < 0", "", false, ERROR_TYPE_ERROR, no_backtraces);
	ASSERT_EQ(recorder.get_entries().size(), 1u);
	EXPECT_EQ(recorder.get_entries()[0].text, "scene_tree:12:f(): p_value < 0 p_value < 0");
}

TEST(OsLogLogger, BacktracesWithFramesAreAppended) {
	StackOnlyLanguage *language = memnew(StackOnlyLanguage);
	language->stack.push_back({ "res://main.gd", "_ready", 4 });
	Ref<ScriptBacktrace> full;
	full.instantiate(language, false);
	memdelete(language);
	Ref<ScriptBacktrace> empty;
	empty.instantiate();

	SysLogRecorder recorder;
	OsLogLogger logger("com.example.game");

	Vector<Ref<ScriptBacktrace>> only_empty;
	only_empty.push_back(empty);
	only_empty.push_back(Ref<ScriptBacktrace>());
	logger.log_error("f", "a.cpp", 3, "code", "why", false, ERROR_TYPE_WARNING, only_empty);

	Vector<Ref<ScriptBacktrace>> backtraces;
	backtraces.push_back(empty);
	backtraces.push_back(full);
	backtraces.push_back(full);
	logger.log_error("f", "a.cpp", 3, "code", "why", false, ERROR_TYPE_WARNING, backtraces);

	const std::vector<SysLogRecorder::Entry> entries = recorder.get_entries();
	ASSERT_EQ(entries.size(), 2u);
	EXPECT_EQ(entries[0].text, "a.cpp:3:f(): why code");
	const std::string trace = "\n     Stack backtrace (most recent call first):\n         [0] _ready (res://main.gd:4)";
	EXPECT_EQ(entries[1].text, "a.cpp:3:f(): why code" + trace + trace);
}
