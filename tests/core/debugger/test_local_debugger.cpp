#include "core/debugger/local_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "tests/core/object/test_script_language.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <deque>

namespace {

// Answers standard-input reads from a script of lines.
class ScriptedInputOS : public OS {
public:
	std::deque<std::string> input;
	String read_string_from_stdin(int64_t p_buffer_size) override {
		if (input.empty()) {
			return "q"; // Never leave a test waiting at the prompt.
		}
		const std::string line = input.front();
		input.pop_front();
		return String::utf8(line.c_str());
	}
	String get_name() const override { return "macOS"; }
};

class BreakingLanguage : public TestScriptLanguage {
public:
	String error = "Breakpoint";
	String debug_get_error() const override { return error; }
	String debug_parse_stack_level_expression(int p_level, const String &p_expression, int, int) override {
		return "eval@" + String::num_int64(p_level) + ":" + p_expression;
	}
};

class LocalDebuggerTest : public ::testing::Test {
protected:
	ScriptedInputOS *os = nullptr;
	ErrorCapture *capture = nullptr;
	PrintHandlerList printer;
	std::vector<std::string> lines;
	BreakingLanguage lang;
	LocalDebugger *debugger = nullptr;
	ScriptDebugger *sd = nullptr;

	static void _print(void *p_user, const String &p_text, bool p_error, bool p_rich) {
		static_cast<LocalDebuggerTest *>(p_user)->lines.push_back(to_std(p_text));
	}

	void SetUp() override {
		os = memnew(ScriptedInputOS);
		capture = new ErrorCapture();
		printer.callback = _print;
		printer.userdata = this;
		add_print_handler(&printer);
		EngineDebugger::initialize("local://", false, false, Vector<String>(), nullptr);
		debugger = static_cast<LocalDebugger *>(EngineDebugger::get_singleton());
		sd = EngineDebugger::get_script_debugger();
		lang.stack.push_back(ScriptLanguage::StackInfo{ "res://a.ov", "inner", 5 });
		lang.stack.push_back(ScriptLanguage::StackInfo{ "res://a.ov", "inner", 9 });
		lang.stack.push_back(ScriptLanguage::StackInfo{ "res://main.ov", "outer", 20 });
	}

	void TearDown() override {
		EngineDebugger::shutdown();
		remove_print_handler(&printer);
		delete capture;
		memdelete(os);
	}

	// Runs one break with the given input and returns what it printed.
	std::vector<std::string> run(std::initializer_list<const char *> p_input, bool p_error = false) {
		os->input.assign(p_input.begin(), p_input.end());
		lines.clear();
		sd->debug(&lang, true, p_error);
		return lines;
	}
};

const std::vector<std::string> banner0 = { "\nDebugger Break, Reason: 'Breakpoint'", "*Frame 0 - res://a.ov:5 in function 'inner'", "Enter \"help\" for assistance." };

std::vector<std::string> with_banner(std::vector<std::string> p_rest) {
	std::vector<std::string> out = banner0;
	out.insert(out.end(), p_rest.begin(), p_rest.end());
	return out;
}

} // namespace

TEST_F(LocalDebuggerTest, FramesAndBacktrace) {
	EXPECT_EQ(run({ "fr 2", "", "frame 5", "frame", "bt", "backtrace", "frame x", "c" }),
			with_banner({
					"*Frame 2 - res://main.ov:20 in function 'outer'",
					// An empty line shows the banner for the current frame.
					"\nDebugger Break, Reason: 'Breakpoint'",
					"*Frame 2 - res://main.ov:20 in function 'outer'",
					"Enter \"help\" for assistance.",
					"Error: Invalid frame.",
					"*Frame 2 - res://main.ov:20 in function 'outer'",
					" Frame 0 - res://a.ov:5 in function 'inner'",
					" Frame 1 - res://a.ov:9 in function 'inner'",
					"*Frame 2 - res://main.ov:20 in function 'outer'",
					"Error: Invalid command, enter \"help\" for assistance.",
					"*Frame 0 - res://a.ov:5 in function 'inner'",
			}));
}

TEST_F(LocalDebuggerTest, SteppingCommandsSetThisThreadsState) {
	struct Case {
		const char *command;
		int depth;
		int lines_left;
	};
	const Case cases[] = { { "s", -1, 1 }, { "next", 0, 1 }, { "o", 1, 1 }, { "q", -1, -1 } };
	for (const Case &c : cases) {
		SCOPED_TRACE(c.command);
		sd->set_depth(7);
		sd->set_lines_left(7);
		sd->insert_breakpoint(3, "res://a.ov");
		EXPECT_EQ(run({ c.command }), banner0);
		EXPECT_EQ(sd->get_depth(), c.depth);
		EXPECT_EQ(sd->get_lines_left(), c.lines_left);
	}
	// Quit cleared the breakpoints; continue leaves the stepping state alone.
	EXPECT_TRUE(sd->get_breakpoints().is_empty());
	sd->set_lines_left(0);
	run({ "continue" });
	EXPECT_EQ(sd->get_lines_left(), 0);
	sd->set_lines_left(-1);
	sd->set_depth(-1);
}

TEST_F(LocalDebuggerTest, BreakpointCommands) {
	EXPECT_EQ(run({ "br", "break res://x/y.ov:12", "br res://z.ov:", "br nocolon", "br :4", "break", "delete res://q.ov:3", "delete", "br", "c" }),
			with_banner({
					"No Breakpoints.",
					"Added breakpoint at res://x/y.ov:12",
					"Added breakpoint at res://z.ov:0",
					"Error: Invalid breakpoint format. Expected [source:line]",
					"Breakpoint(s): 2",
					"\tres://x/y.ov:12",
					"\tres://z.ov:0",
					"Removed breakpoint at res://q.ov:3",
					"No Breakpoints.",
			}));
}

TEST_F(LocalDebuggerTest, VariablesPrintAndOptions) {
	lang.globals.names.push_back("g");
	lang.globals.values.push_back("two\nlines");
	EXPECT_EQ(run({ "gv", "set", "set variable_prefix=\\t>", "set", "globals", "set nope=1", "set variable_prefix", "p", "print a b", "c" }),
			with_banner({
					"g: two\nlines",
					"\tvariable_prefix=",
					"\tvariable_prefix=\t>",
					"g:",
					"\t>two",
					"\t>lines",
					"Error: Unknown option nope",
					"Error: Invalid set format. Use: set key=value",
					"Usage: print <expression>",
					"eval@0:a b",
			}));
}

TEST_F(LocalDebuggerTest, FinishRunsSilentlyToTheCaller) {
	EXPECT_EQ(run({ "fin" }), banner0);
	EXPECT_EQ(sd->get_depth(), 0);
	EXPECT_EQ(sd->get_lines_left(), 1);
	// Still inside "inner": the break returns at once without a banner.
	sd->set_lines_left(0);
	EXPECT_TRUE(run({}).empty());
	EXPECT_EQ(sd->get_lines_left(), 1);
	// In "outer" the break stops again.
	lang.stack.remove_at(0);
	lang.stack.remove_at(0);
	EXPECT_EQ(run({ "c" })[1], "*Frame 0 - res://main.ov:20 in function 'outer'");

	// At the bottom of the stack there is no caller.
	EXPECT_EQ(run({ "finish", "c" }).back(), "Error: Reached last frame.");
	sd->set_lines_left(-1);
	sd->set_depth(-1);
}

TEST_F(LocalDebuggerTest, IgnoredErrorBreaksAndHelp) {
	sd->set_ignore_error_breaks(true);
	EXPECT_TRUE(run({}, true).empty());
	const std::vector<std::string> out = run({ "h", "c" });
	ASSERT_EQ(out.size(), banner0.size() + 15);
	EXPECT_EQ(out[3], "Built-In Debugger command list:\n");
	EXPECT_EQ(out[17], "\tq,quit\t\t\t Quit application.");
}

TEST_F(LocalDebuggerTest, ScriptsProfilerReports) {
	EngineDebugger::profiler_enable("scripts", true);
	EXPECT_EQ(lines.back(), "BEGIN PROFILING");
	lines.clear();
	// No frame report within the first second; a zero frame time prints 0 %.
	debugger->frame_update(0, 0, 0, 0);
	EXPECT_TRUE(lines.empty());
	EngineDebugger::profiler_enable("scripts", false);
	EXPECT_EQ(lines, (std::vector<std::string>{ "ACCUMULATED: total: " + to_std(String::num(0.0)) }));
}
