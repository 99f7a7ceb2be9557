// The per-thread stack of script calls that the language keeps for the
// debugger: pushing and popping frames, the stack-size limit, level lookup,
// the stack listing, and the local variables in scope at a line.

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "modules/ovscript/ovscript.h"
#include "modules/ovscript/ovscript_function.h"
#include "scene/main/node.h"
#include "tests/support/ovscript_instance_test.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// "function:line:file" for each record of the calling thread's stack.
std::string call_stack_listing(OVScriptLanguage *p_language) {
	std::string out;
	for (const ScriptLanguage::StackInfo &info : p_language->debug_get_current_stack_info()) {
		out += (out.empty() ? "" : " ") + to_std(info.func) + ":" + std::to_string(info.line) + ":" + to_std(info.file);
	}
	return out;
}

// A call as the virtual machine runs it: its frame, line and instruction index.
struct CallStackCall {
	CallFrame frame;
	int ip = 0;
	int line = 0;
	Variant stack[3];

	void enter(OVScriptLanguage *p_language, OVScriptFunction *p_function, int p_line) {
		line = p_line;
		p_language->enter_function(&frame, nullptr, p_function, stack, &ip, &line);
	}
	void exit(OVScriptLanguage *p_language) {
		p_language->exit_function(&frame);
	}
};

struct CallStackScopeRecord {
	int line;
	int position;
	bool added;
	const char *identifier;
};

} // namespace

class OVScriptCallStackTest : public OVScriptInstanceTest {
protected:
	OVScriptFunction outer;
	OVScriptFunction inner;

	void SetUp() override {
		OVScriptInstanceTest::SetUp();
		outer.name = "outer";
		outer.source_path = "res://outer.ov";
		inner.name = "inner";
		inner.source_path = "res://inner.ov";
	}

	void TearDown() override {
		language->track_call_stacks = false;
		OVScriptLanguage::_debug_error_text = String();
		OVScriptInstanceTest::TearDown();
	}
};

TEST_F(OVScriptCallStackTest, UntrackedCallsLeaveTheStackEmpty) {
	ASSERT_FALSE(language->track_call_stacks); // The project setting is off by default.
	CallStackCall call;
	call.enter(language, &outer, 3);
	EXPECT_EQ(OVScriptLanguage::_call_stack_size, 0u);
	EXPECT_TRUE(language->debug_get_current_stack_info().is_empty());
	call.exit(language);
	EXPECT_EQ(OVScriptLanguage::_call_stack_size, 0u);
}

TEST_F(OVScriptCallStackTest, TrackedFramesListInnermostFirstWithTheirCurrentLines) {
	language->track_call_stacks = true;
	CallStackCall first;
	CallStackCall second;
	first.enter(language, &outer, 3);
	second.enter(language, &inner, 7);
	EXPECT_EQ(OVScriptLanguage::_call_stack_size, 2u);
	EXPECT_EQ(call_stack_listing(language), "inner:7:res://inner.ov outer:3:res://outer.ov");

	second.line = 9; // The line markers update the integer in place.
	EXPECT_EQ(call_stack_listing(language), "inner:9:res://inner.ov outer:3:res://outer.ov");
	EXPECT_EQ(language->_get_stack_level(0), &second.frame);
	EXPECT_EQ(language->_get_stack_level(1), &first.frame);
	EXPECT_EQ(language->_get_stack_level(1)->stack, first.stack);
	EXPECT_EQ(language->_get_stack_level(1)->ip, &first.ip);

	second.exit(language);
	EXPECT_EQ(call_stack_listing(language), "outer:3:res://outer.ov");
	first.exit(language);
	EXPECT_EQ(OVScriptLanguage::_call_stack_size, 0u);
	EXPECT_EQ(OVScriptLanguage::_call_stack_top, nullptr);
}

TEST_F(OVScriptCallStackTest, CallsBeyondTheLimitRunUntrackedAndPopCleanly) {
	const struct {
		uint32_t limit;
		int calls;
		uint32_t tracked;
		const char *error_text;
	} cases[] = {
		{ 2, 2, 2, "" },
		{ 2, 4, 2, "Stack overflow (stack size: 2). Check for infinite recursion in your script." },
		{ 0, 2, 0, "Stack overflow (stack size: 0). Check for infinite recursion in your script." },
	};
	language->track_call_stacks = true;
	for (const auto &test : cases) {
		SCOPED_TRACE(std::to_string(test.limit) + " " + std::to_string(test.calls));
		language->max_call_stack = test.limit;
		OVScriptLanguage::_debug_error_text = String();
		ErrorCapture capture;
		std::vector<CallStackCall> calls(test.calls);
		for (CallStackCall &call : calls) {
			call.enter(language, &outer, 1);
		}
		EXPECT_EQ(OVScriptLanguage::_call_stack_size, test.tracked);
		EXPECT_EQ(to_std(OVScriptLanguage::_debug_error_text), test.error_text);
		for (int i = 0; i < test.calls; i++) {
			calls[test.calls - 1 - i].exit(language);
			// The refused calls end first and leave the tracked ones in place.
			EXPECT_EQ(OVScriptLanguage::_call_stack_size, std::min<uint32_t>(test.tracked, uint32_t(test.calls - 1 - i)));
		}
		EXPECT_TRUE(capture.errors.empty()); // Neither the overflow nor the exits print anything.
	}
}

TEST_F(OVScriptCallStackTest, MisuseIsReported) {
	language->track_call_stacks = true;
	ErrorCapture capture;
	EXPECT_EQ(language->_get_stack_level(0), nullptr);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_NE(capture.errors[0].error.find("p_level"), std::string::npos);
	EXPECT_NE(capture.errors[0].error.find("_call_stack_size"), std::string::npos);
	EXPECT_EQ(capture.errors[0].function, "_get_stack_level");

	// A frame that claims to be pushed onto an empty stack.
	capture.clear();
	CallStackCall stray;
	stray.frame.pushed = true;
	stray.exit(language);
	EXPECT_EQ(count_text(capture, "Stack underflow! (Engine Bug)"), 1);
	EXPECT_EQ(OVScriptLanguage::_call_stack_size, 0u);
}

TEST_F(OVScriptCallStackTest, EachThreadSeesOnlyItsOwnFrames) {
	language->track_call_stacks = true;
	CallStackCall first;
	CallStackCall second;
	first.enter(language, &outer, 3);
	second.enter(language, &inner, 4);
	std::string other_before;
	std::string other_inside;
	std::thread worker([&]() {
		other_before = call_stack_listing(language);
		CallStackCall call;
		call.enter(language, &inner, 12);
		other_inside = call_stack_listing(language);
		call.exit(language);
	});
	worker.join();
	EXPECT_EQ(other_before, "");
	EXPECT_EQ(other_inside, "inner:12:res://inner.ov");
	EXPECT_EQ(OVScriptLanguage::_call_stack_size, 2u);
	second.exit(language);
	first.exit(language);
}

TEST_F(OVScriptCallStackTest, LocalsInScopeBeforeALine) {
	const std::vector<CallStackScopeRecord> blocks = {
		{ 2, 3, true, "a" },
		{ 3, 4, true, "b" }, // A block-local variable...
		{ 5, 4, false, "b" }, // ...whose block ends.
		{ 6, 5, true, "a" }, // An inner "a" shadows the outer one.
		{ 6, 6, true, "c" },
		{ 8, 5, false, "a" },
		{ 9, 6, false, "c" },
	};
	const std::vector<CallStackScopeRecord> returning = {
		{ 1, 1, true, "x" },
		{ 2, 2, true, "y" },
		{ 3, 1, false, "x" },
		{ 4, 3, true, "x" }, // Back in scope: ranked after y.
	};
	const std::vector<CallStackScopeRecord> unknown_exit = {
		{ 1, 1, false, "ghost" },
		{ 2, 2, true, "k" },
	};
	const struct {
		const std::vector<CallStackScopeRecord> *records;
		int line;
		const char *locals;
		int messages;
	} cases[] = {
		{ &blocks, 2, "", 0 },
		{ &blocks, 3, "a@3", 0 },
		{ &blocks, 4, "a@3 b@4", 0 },
		{ &blocks, 6, "a@3", 0 },
		{ &blocks, 7, "a@5 c@6", 0 },
		{ &blocks, 9, "a@3 c@6", 0 },
		{ &blocks, 100, "a@3", 0 },
		{ &returning, 5, "y@2 x@3", 0 },
		{ &unknown_exit, 3, "k@2", 1 },
	};
	for (const auto &test : cases) {
		SCOPED_TRACE(std::to_string(test.line) + " " + test.locals);
		OVScriptFunction function;
		for (const CallStackScopeRecord &record : *test.records) {
			OVScriptFunction::LocalScopeRecord scope;
			scope.line = record.line;
			scope.position = record.position;
			scope.added = record.added;
			scope.identifier = record.identifier;
			function.local_scopes.push_back(scope);
		}
		ErrorCapture capture;
		List<Pair<StringName, int>> locals;
		function.debug_get_stack_member_state(test.line, &locals);
		std::string text;
		for (const Pair<StringName, int> &local : locals) {
			text += (text.empty() ? "" : " ") + to_std(String(local.first)) + "@" + std::to_string(local.second);
		}
		EXPECT_EQ(text, test.locals);
		EXPECT_EQ(count_text(capture, "Condition \"!sdmap.has(sd.identifier)\" is true. Continuing."), test.messages);
	}
}

// Needs the virtual machine.
TEST_F(OVScriptCallStackTest, ScriptCallsAreTrackedWithTheirLines) {
	language->track_call_stacks = true; // Before compiling: the line markers depend on it.
	Ref<OVScript> script = compile_script("stack.ov",
			"extends Node\n"
			"func a():\n"
			"\treturn b()\n"
			"func b():\n"
			"\treturn get_stack()\n");
	ASSERT_TRUE(script.is_valid());
	Node *owner = memnew(Node);
	owner->set_script(Variant(script.ptr()));
	ASSERT_NE(owner->get_script_instance(), nullptr);
	const Array stack = owner->call("a");
	ASSERT_EQ(stack.size(), 2);
	const Dictionary innermost = stack[0];
	const Dictionary caller = stack[1];
	EXPECT_EQ(to_std(String(innermost["function"])), "b");
	EXPECT_EQ(int(innermost["line"]), 5);
	EXPECT_EQ(to_std(String(innermost["source"])), "res://stack.ov");
	EXPECT_EQ(to_std(String(caller["function"])), "a");
	EXPECT_EQ(int(caller["line"]), 3);
	EXPECT_EQ(OVScriptLanguage::_call_stack_size, 0u);
	memdelete(owner);
}

// Needs the virtual machine.
TEST_F(OVScriptCallStackTest, RecursionPastTheLimitRunsAndLeavesTheStackEmpty) {
	language->track_call_stacks = true;
	language->max_call_stack = 4;
	Ref<OVScript> script = compile_script("down.ov",
			"extends Node\n"
			"func down(n):\n"
			"\tif n > 0:\n"
			"\t\treturn down(n - 1) + 1\n"
			"\treturn 0\n");
	ASSERT_TRUE(script.is_valid());
	Node *owner = memnew(Node);
	owner->set_script(Variant(script.ptr()));
	ErrorCapture capture;
	EXPECT_EQ(int(owner->call("down", 6)), 6); // The deepest calls run untracked.
	EXPECT_EQ(to_std(OVScriptLanguage::_debug_error_text), "Stack overflow (stack size: 4). Check for infinite recursion in your script.");
	EXPECT_EQ(OVScriptLanguage::_call_stack_size, 0u);
	EXPECT_EQ(count_text(capture, "Stack underflow! (Engine Bug)"), 0);
	memdelete(owner);
}
