#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/object/message_queue.h"
#include "test_utils.h"
#include "../object/test_script_language.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

TEST(ScriptDebugger, BreakpointsShareLinesAcrossSources) {
	ScriptDebugger sd;
	EXPECT_FALSE(sd.is_breakpoint(12, "res://a.ov"));
	sd.insert_breakpoint(12, "res://a.ov");
	sd.insert_breakpoint(12, "res://b.ov");
	sd.insert_breakpoint(12, "res://b.ov");
	ASSERT_EQ(sd.get_breakpoints().size(), 1u);
	EXPECT_EQ(sd.get_breakpoints()[12].size(), 2u);
	EXPECT_FALSE(sd.is_breakpoint(12, "res://c.ov"));
	EXPECT_FALSE(sd.is_breakpoint(13, "res://a.ov"));

	// Removing what is not there changes nothing.
	sd.remove_breakpoint(99, "res://a.ov");
	sd.remove_breakpoint(12, "res://c.ov");
	EXPECT_EQ(sd.get_breakpoints()[12].size(), 2u);

	sd.remove_breakpoint(12, "res://a.ov");
	EXPECT_FALSE(sd.is_breakpoint(12, "res://a.ov"));
	EXPECT_TRUE(sd.is_breakpoint(12, "res://b.ov"));
	sd.remove_breakpoint(12, "res://b.ov");
	EXPECT_TRUE(sd.get_breakpoints().is_empty());

	sd.insert_breakpoint(1, "x");
	sd.insert_breakpoint(2, "y");
	sd.clear_breakpoints();
	EXPECT_FALSE(sd.is_breakpoint(1, "x"));
	EXPECT_EQ(to_std(sd.find_breakpoint_source("res://typed.ov")), "res://typed.ov");
}

TEST(ScriptDebugger, SteppingStateIsPerThread) {
	ScriptDebugger sd;
	sd.set_lines_left(3);
	sd.set_depth(0);
	int other_lines = 0, other_depth = 0;
	std::thread([&]() {
		other_lines = sd.get_lines_left();
		other_depth = sd.get_depth();
		sd.set_lines_left(7);
	}).join();
	EXPECT_EQ(other_lines, -1);
	EXPECT_EQ(other_depth, -1);
	EXPECT_EQ(sd.get_lines_left(), 3);
	EXPECT_EQ(sd.get_depth(), 0);
	sd.set_lines_left(-1);
	sd.set_depth(-1);
}

namespace {

// Records what the stopped thread sees during a break.
class ProbeDebugger : public EngineDebugger {
public:
	std::vector<ScriptLanguage *> seen_langs;
	std::vector<size_t> seen_stack_sizes;
	std::function<void()> on_debug;

	void send_message(const String &, const Array &) override {}
	void send_error(const String &, const String &, int, const String &, const String &, bool, ErrorHandlerType) override {
		seen_stack_sizes.push_back(script_debugger->get_error_stack_info().size());
	}
	void debug(bool, bool) override {
		seen_langs.push_back(script_debugger->get_break_language());
		if (on_debug) {
			std::function<void()> nested = on_debug;
			on_debug = nullptr;
			nested();
			seen_langs.push_back(script_debugger->get_break_language());
		}
	}
	ProbeDebugger() {
		singleton = this;
		script_debugger = memnew(ScriptDebugger);
	}
};

} // namespace

TEST(ScriptDebugger, DebugSetsAndRestoresBreakLanguage) {
	ProbeDebugger *debugger = memnew(ProbeDebugger);
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	ScriptLanguage *outer = reinterpret_cast<ScriptLanguage *>(0x10);
	ScriptLanguage *inner = reinterpret_cast<ScriptLanguage *>(0x20);
	debugger->on_debug = [&]() { sd->debug(inner); };
	sd->debug(outer);
	EXPECT_EQ(debugger->seen_langs, (std::vector<ScriptLanguage *>{ outer, inner, outer }));
	EXPECT_EQ(sd->get_break_language(), nullptr);

	Vector<ScriptLanguage::StackInfo> stack;
	stack.push_back(ScriptLanguage::StackInfo{ "res://a.ov", "f", 3 });
	stack.push_back(ScriptLanguage::StackInfo{ "res://a.ov", "g", 9 });
	sd->send_error("fn", "file", 1, "err", "descr", false, ERROR_TYPE_ERROR, stack);
	EXPECT_EQ(debugger->seen_stack_sizes, (std::vector<size_t>{ 2 }));
	EXPECT_TRUE(sd->get_error_stack_info().is_empty());
	memdelete(debugger);
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
}

// A script created while a debugger runs makes its language the breaking
// language, through a deferred call; a debugger gone by then is left alone.
TEST(ScriptDebugger, NewScriptSetsBreakLanguage) {
	MessageQueue *owned_queue = MessageQueue::get_singleton() ? nullptr : memnew(MessageQueue);
	TestScriptLanguageScope scope;
	ProbeDebugger *debugger = memnew(ProbeDebugger);
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();

	Ref<TestScript> script = scope.new_script();
	EXPECT_EQ(sd->get_break_language(), nullptr);
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(sd->get_break_language(), scope.language);
	sd->set_break_language(nullptr);

	Ref<TestScript> late = scope.new_script();
	memdelete(debugger);
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);

	// Without a debugger nothing is queued.
	Ref<TestScript> quiet = scope.new_script();
	debugger = memnew(ProbeDebugger);
	MessageQueue::get_singleton()->flush();
	EXPECT_EQ(EngineDebugger::get_script_debugger()->get_break_language(), nullptr);
	memdelete(debugger);
	if (owned_queue) {
		memdelete(owned_queue);
	}
}

// Script threads test breakpoints at every line while another thread edits
// them; run under ThreadSanitizer this must report no race.
TEST(ScriptDebugger, BreakpointsAreSafeAcrossThreads) {
	ScriptDebugger sd;
	const StringName source = "res://busy.ov";
	std::atomic<bool> stop = false;
	// Lines 64 and up never hold a breakpoint: seeing one there is a torn read.
	std::atomic<int> phantom_hits = 0;
	std::vector<std::thread> readers;
	for (int t = 0; t < 3; t++) {
		readers.emplace_back([&]() {
			while (!stop.load()) {
				for (int line = 0; line < 72; line++) {
					if (sd.is_breakpoint(line, source) && line >= 64) {
						phantom_hits++;
					}
				}
				sd.is_skipping_breakpoints();
			}
		});
	}
	std::set<int> expected; // The same changes, made alone.
	for (int round = 0; round < 2000; round++) {
		sd.insert_breakpoint(round % 64, source);
		expected.insert(round % 64);
		sd.set_skip_breakpoints(round % 2 == 0);
		if (round % 3 == 0) {
			sd.remove_breakpoint((round / 3) % 64, source);
			expected.erase((round / 3) % 64);
		}
		if (round % 500 == 0) {
			sd.clear_breakpoints();
			expected.clear();
		}
	}
	stop = true;
	for (std::thread &t : readers) {
		t.join();
	}
	EXPECT_EQ(phantom_hits.load(), 0);
	// No change was lost to the readers.
	for (int line = 0; line < 72; line++) {
		EXPECT_EQ(sd.is_breakpoint(line, source), expected.count(line) == 1) << line;
	}
	EXPECT_FALSE(sd.is_skipping_breakpoints()); // The last round (1999) was odd.
}
