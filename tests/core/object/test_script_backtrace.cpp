#include "core/object/script_backtrace.h"

#include "core/core_globals.h"
#include "core/io/logger.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "test_script_language.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A language object (not registered) whose stack and variables a test sets.
class BacktraceTest : public ::testing::Test {
protected:
	TestScriptLanguage *language = nullptr;

	void SetUp() override {
		language = memnew(TestScriptLanguage("Lang", "Lang", "lang"));
	}
	void TearDown() override {
		memdelete(language);
	}

	void add_frame(const char *p_function, const char *p_file, int p_line) {
		language->stack.push_back({ p_file, p_function, p_line });
	}

	static void add_variables(TestScriptLanguage::Variables &r_variables, std::initializer_list<const char *> p_names, std::initializer_list<Variant> p_values) {
		for (const char *name : p_names) {
			r_variables.names.push_back(name);
		}
		for (const Variant &value : p_values) {
			r_variables.values.push_back(value);
		}
	}

	Ref<ScriptBacktrace> capture(bool p_include_variables) {
		Ref<ScriptBacktrace> backtrace;
		backtrace.instantiate(language, p_include_variables);
		return backtrace;
	}
};

} // namespace

TEST_F(BacktraceTest, FormatsFramesWithIndentation) {
	add_frame("_ready", "p", 12);
	add_frame("tick", "", 7);
	add_frame("zero", "a", 0);
	Ref<ScriptBacktrace> bt = capture(false);

	struct Case {
		int indent_all, indent_frames;
		const char *expected;
	} cases[] = {
		{ 2, 4, "  Lang backtrace (most recent call first):\n      [0] _ready (p:12)\n      [1] tick\n      [2] zero (a:0)" },
		{ 0, 0, "Lang backtrace (most recent call first):\n[0] _ready (p:12)\n[1] tick\n[2] zero (a:0)" },
		{ 3, 4, "   Lang backtrace (most recent call first):\n       [0] _ready (p:12)\n       [1] tick\n       [2] zero (a:0)" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(bt->format(c.indent_all, c.indent_frames)), c.expected);
	}
	// The defaults are 0 and 4, and the object's text form is that text.
	const std::string defaults = "Lang backtrace (most recent call first):\n    [0] _ready (p:12)\n    [1] tick\n    [2] zero (a:0)";
	EXPECT_EQ(to_std(bt->format()), defaults);
	EXPECT_EQ(to_std(bt->to_string()), defaults);

	// A negative indentation is reported by the repeat and indents nothing.
	ErrorCapture errors;
	EXPECT_EQ(to_std(bt->format(-1, 0)), "Lang backtrace (most recent call first):\n[0] _ready (p:12)\n[1] tick\n[2] zero (a:0)");
	ASSERT_FALSE(errors.errors.empty());
	EXPECT_EQ(errors.shown()[0], "Parameter count should be a positive number.");
}

TEST_F(BacktraceTest, EmptyBacktracesFormatToNothing) {
	// Global variables do not make a backtrace non-empty.
	add_variables(language->globals, { "g" }, { 1 });
	Ref<ScriptBacktrace> bt = capture(true);
	EXPECT_TRUE(bt->is_empty());
	EXPECT_EQ(bt->get_global_variable_count(), 1);
	EXPECT_EQ(to_std(bt->format(2, 4)), "");
	EXPECT_EQ(bt->get_language_name(), "Lang");

	// Made by a script: no language, no frames.
	Ref<ScriptBacktrace> created;
	created.instantiate();
	EXPECT_EQ(created->get_language_name(), "");
	EXPECT_TRUE(created->is_empty());
	EXPECT_EQ(created->get_frame_count(), 0);
	EXPECT_EQ(to_std(created->format()), "");
}

TEST_F(BacktraceTest, CapturesVariablesOnlyWhenAsked) {
	add_frame("inner", "res://a.tst", 3);
	add_frame("outer", "res://b.tst", 9);
	add_variables(language->globals, { "G" }, { "global" });
	language->locals.resize(2);
	language->members.resize(2);
	// More values than names: the names decide.
	add_variables(language->locals.write[0], { "x", "y" }, { 1, 2, 3 });
	// Fewer values than names: the name without a value gets nil.
	add_variables(language->members.write[1], { "m", "n" }, { 5 });

	Ref<ScriptBacktrace> plain = capture(false);
	EXPECT_TRUE(language->variable_queries.empty());
	EXPECT_EQ(plain->get_global_variable_count(), 0);
	EXPECT_EQ(plain->get_local_variable_count(0), 0);
	EXPECT_EQ(plain->get_member_variable_count(1), 0);

	Ref<ScriptBacktrace> full = capture(true);
	EXPECT_EQ(language->variable_queries, (std::vector<std::string>{ "globals:-1:-1", "locals:0:-1:-1", "members:0:-1:-1", "locals:1:-1:-1", "members:1:-1:-1" }));
	ASSERT_EQ(full->get_frame_count(), 2);
	EXPECT_EQ(full->get_frame_function(1), "outer");
	EXPECT_EQ(full->get_frame_file(1), "res://b.tst");
	EXPECT_EQ(full->get_frame_line(1), 9);
	EXPECT_EQ(full->get_global_variable_name(0), "G");
	EXPECT_EQ(full->get_global_variable_value(0), Variant("global"));

	ASSERT_EQ(full->get_local_variable_count(0), 2);
	EXPECT_EQ(full->get_local_variable_name(0, 1), "y");
	EXPECT_EQ(full->get_local_variable_value(0, 1), Variant(2));
	EXPECT_EQ(full->get_local_variable_count(1), 0);

	ASSERT_EQ(full->get_member_variable_count(1), 2);
	EXPECT_EQ(full->get_member_variable_value(1, 0), Variant(5));
	EXPECT_EQ(full->get_member_variable_name(1, 1), "n");
	EXPECT_EQ(full->get_member_variable_value(1, 1).get_type(), Variant::NIL);

	// The capture keeps copies: later changes of the language do not show.
	language->stack.clear();
	EXPECT_EQ(full->get_frame_count(), 2);
}

TEST_F(BacktraceTest, IndexErrorsNameTheirLists) {
	add_frame("f", "res://a.tst", 1);
	language->locals.resize(1);
	language->members.resize(1);
	add_variables(language->locals.write[0], { "l" }, { 1 });
	add_variables(language->members.write[0], { "m" }, { 2 });
	add_variables(language->globals, { "g" }, { 3 });
	Ref<ScriptBacktrace> bt = capture(true);

	ErrorCapture capture;
	struct Case {
		std::function<Variant()> call;
		Variant expected;
		const char *function;
		const char *error;
	} cases[] = {
		{ [&] { return bt->get_frame_line(-1); }, -1, "get_frame_line", "Index p_index = -1 is out of bounds ((int)stack_frames.size() = 1)." },
		{ [&] { return bt->get_frame_line(1); }, -1, "get_frame_line", "Index p_index = 1 is out of bounds ((int)stack_frames.size() = 1)." },
		{ [&] { return bt->get_frame_function(1); }, String(), "get_frame_function", "Index p_index = 1 is out of bounds ((int)stack_frames.size() = 1)." },
		{ [&] { return bt->get_frame_file(2); }, String(), "get_frame_file", "Index p_index = 2 is out of bounds ((int)stack_frames.size() = 1)." },
		{ [&] { return bt->get_global_variable_name(1); }, String(), "get_global_variable_name", "Index p_variable_index = 1 is out of bounds ((int)global_variables.size() = 1)." },
		{ [&] { return bt->get_global_variable_value(-1); }, String(), "get_global_variable_value", "Index p_variable_index = -1 is out of bounds ((int)global_variables.size() = 1)." },
		{ [&] { return bt->get_local_variable_count(1); }, 0, "get_local_variable_count", "Index p_frame_index = 1 is out of bounds ((int)stack_frames.size() = 1)." },
		{ [&] { return bt->get_member_variable_count(-1); }, 0, "get_member_variable_count", "Index p_frame_index = -1 is out of bounds ((int)stack_frames.size() = 1)." },
		{ [&] { return bt->get_local_variable_name(0, 1); }, String(), "get_local_variable_name", "Index p_variable_index = 1 is out of bounds ((int)local_variables.size() = 1)." },
		{ [&] { return bt->get_local_variable_name(1, 0); }, String(), "get_local_variable_name", "Index p_frame_index = 1 is out of bounds ((int)stack_frames.size() = 1)." },
		{ [&] { return bt->get_local_variable_value(0, 1); }, String(), "get_local_variable_value", "Index p_variable_index = 1 is out of bounds ((int)variables.size() = 1)." },
		{ [&] { return bt->get_member_variable_name(0, 1); }, String(), "get_member_variable_name", "Index p_variable_index = 1 is out of bounds ((int)variables.size() = 1)." },
		{ [&] { return bt->get_member_variable_value(0, -1); }, String(), "get_member_variable_value", "Index p_variable_index = -1 is out of bounds ((int)variables.size() = 1)." },
		{ [&] { return bt->get_member_variable_value(3, 0); }, String(), "get_member_variable_value", "Index p_frame_index = 3 is out of bounds ((int)stack_frames.size() = 1)." },
	};
	for (const Case &c : cases) {
		capture.clear();
		const Variant result = c.call();
		// The value failures give text, not nil.
		EXPECT_EQ(result.get_type(), c.expected.get_type()) << c.error;
		EXPECT_EQ(result, c.expected) << c.error;
		ASSERT_EQ(capture.errors.size(), 1u) << c.error;
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].function, c.function);
		EXPECT_EQ(capture.errors[0].file, "core/object/script_backtrace.cpp");
	}
}

/*************************************************************************/
/*  Backtraces in error reports                                          */
/*************************************************************************/

namespace {

// Keeps what reaches its error output.
class RecordingLogger : public Logger {
public:
	std::string *errors = nullptr;

	void log_message(const char *p_format, va_list p_list, bool p_err) override {
		if (!p_err) {
			return;
		}
		char buffer[4096];
		vsnprintf(buffer, sizeof(buffer), p_format, p_list);
		errors->append(buffer);
	}
};

// An OS whose only logger records; printing is ready while it lives.
class RecordingOS : public OS {
	bool was_ready = false;

public:
	std::string errors;

	RecordingOS() {
		RecordingLogger *logger = memnew(RecordingLogger);
		logger->errors = &errors;
		Vector<Logger *> loggers;
		loggers.push_back(logger);
		_set_logger(memnew(CompositeLogger(loggers)));
		was_ready = CoreGlobals::print_ready;
		CoreGlobals::print_ready = true;
	}
	~RecordingOS() override {
		CoreGlobals::print_ready = was_ready;
	}
};

} // namespace

TEST(ScriptBacktraceLogging, LoggerPrintsEachBacktraceWithFrames) {
	TestScriptLanguage *language = memnew(TestScriptLanguage("Lang", "Lang", "lang"));
	language->stack.push_back({ "res://a.tst", "f", 4 });
	Vector<Ref<ScriptBacktrace>> backtraces;
	backtraces.push_back(Ref<ScriptBacktrace>());
	Ref<ScriptBacktrace> empty;
	empty.instantiate();
	backtraces.push_back(empty);
	Ref<ScriptBacktrace> full;
	full.instantiate(language, false);
	backtraces.push_back(full);

	std::string out;
	RecordingLogger logger;
	logger.errors = &out;
	logger.log_error("fn", "core/x.cpp", 7, "code", "", false, ERROR_TYPE_WARNING, backtraces);
	EXPECT_EQ(out, "WARNING: code\n   at: fn (core/x.cpp:7)\n   Lang backtrace (most recent call first):\n       [0] f (res://a.tst:4)\n");

	out.clear();
	logger.log_error("fn", "core/x.cpp", 7, "code", "why", false, ERROR_TYPE_ERROR, Vector<Ref<ScriptBacktrace>>());
	EXPECT_EQ(out, "ERROR: why\n   at: fn (core/x.cpp:7)\n");
	memdelete(language);
}

TEST(ScriptBacktraceLogging, ErrorPrinterPassesTheLanguagesStacks) {
	ASSERT_EQ(OS::get_singleton(), nullptr);
	RecordingOS os;

	// No language ready: the plain two lines.
	ERR_PRINT("first");
	EXPECT_NE(os.errors.find("ERROR: first\n   at: "), std::string::npos);
	EXPECT_EQ(os.errors.find("backtrace (most recent"), std::string::npos);

	{
		TestScriptLanguageScope scope;
		scope.language->stack.push_back({ "res://main.tst", "_process", 21 });
		scope.language->stack.push_back({ "", "native", 0 });
		os.errors.clear();
		ERR_PRINT("second");
		const std::string expected_tail = "   TestScript backtrace (most recent call first):\n       [0] _process (res://main.tst:21)\n       [1] native\n";
		ASSERT_GE(os.errors.size(), expected_tail.size());
		EXPECT_EQ(os.errors.substr(0, 15), "ERROR: second\n ");
		EXPECT_EQ(os.errors.substr(os.errors.size() - expected_tail.size()), expected_tail);
		// Errors are captured without variables.
		EXPECT_TRUE(scope.language->variable_queries.empty());

		// A language whose stack is empty adds nothing.
		scope.language->stack.clear();
		os.errors.clear();
		ERR_PRINT("third");
		EXPECT_EQ(os.errors.find("backtrace (most recent"), std::string::npos);
	}
}

TEST_F(BacktraceTest, ScriptFacingMethods) {
	ClassDB::register_class<ScriptBacktrace>();
	List<MethodInfo> methods;
	ClassDB::get_method_list("ScriptBacktrace", &methods, true);
	EXPECT_EQ(methods.size(), 16);
	for (const MethodInfo &m : methods) {
		EXPECT_TRUE(m.flags & METHOD_FLAG_CONST) << to_std(m.name);
	}
	List<PropertyInfo> properties;
	ClassDB::get_property_list("ScriptBacktrace", &properties, true);
	EXPECT_EQ(properties.size(), 0);

	add_frame("f", "res://a.tst", 2);
	language->locals.resize(1);
	add_variables(language->locals.write[0], { "v" }, { 8 });
	Ref<ScriptBacktrace> bt = capture(true);
	EXPECT_EQ(bt->call("format"), Variant(bt->format(0, 4)));
	EXPECT_EQ(bt->call("format", 1), Variant(bt->format(1, 4)));
	EXPECT_EQ(bt->call("get_frame_line", 0), Variant(2));
	EXPECT_EQ(bt->call("get_local_variable_value", 0, 0), Variant(8));
	EXPECT_EQ(bt->call("get_language_name"), Variant("Lang"));

	// Scripts can create one: it is empty.
	Object *created = ClassDB::instantiate("ScriptBacktrace");
	ASSERT_NE(created, nullptr);
	Ref<ScriptBacktrace> ref = Object::cast_to<ScriptBacktrace>(created);
	EXPECT_EQ(ref->call("is_empty"), Variant(true));
	EXPECT_EQ(ref->call("format"), Variant(""));
}
