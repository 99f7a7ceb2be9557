#include "core/debugger/engine_debugger.h"
#include "core/debugger/engine_profiler.h"
#include "core/debugger/local_debugger.h"
#include "core/debugger/script_debugger.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

struct ProfilerLog {
	std::vector<std::string> calls;
};

void log_toggle(void *p_user, bool p_enable, const Array &p_opts) {
	static_cast<ProfilerLog *>(p_user)->calls.push_back(std::string("toggle:") + (p_enable ? "1" : "0") + ":" + std::to_string(p_opts.size()));
}
void log_add(void *p_user, const Array &p_data) {
	static_cast<ProfilerLog *>(p_user)->calls.push_back("add:" + std::to_string(p_data.size()));
}
void log_tick(void *p_user, double p_frame, double p_process, double p_physics, double p_step) {
	static_cast<ProfilerLog *>(p_user)->calls.push_back("tick:" + std::to_string(p_frame) + ":" + std::to_string(p_step));
}

Error echo_capture(void *p_user, const String &p_msg, const Array &p_data, bool &r_captured) {
	*static_cast<String *>(p_user) = p_msg;
	r_captured = true;
	return ERR_BUSY;
}

// A debugger that only counts its polls.
class CountingDebugger : public EngineDebugger {
public:
	int polls = 0;
	int idle_polls = 0;
	void poll_events(bool p_is_idle) override {
		polls++;
		idle_polls += p_is_idle ? 1 : 0;
	}
	void send_message(const String &p_msg, const Array &p_data) override {}
	void send_error(const String &, const String &, int, const String &, const String &, bool, ErrorHandlerType) override {}
	void debug(bool, bool) override {}
	static void install(CountingDebugger *p_debugger) {
		singleton = p_debugger;
		script_debugger = memnew(ScriptDebugger);
	}
};

class EngineDebuggerTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	void TearDown() override { EngineDebugger::shutdown(); }
};

} // namespace

TEST_F(EngineDebuggerTest, ProfilerRegistry) {
	ProfilerLog log;
	EngineDebugger::register_profiler("p", EngineDebugger::ProfilerEntry(&log, log_toggle, log_add, log_tick));
	EXPECT_TRUE(EngineDebugger::has_profiler("p"));
	EXPECT_FALSE(EngineDebugger::is_profiling("p"));
	EXPECT_FALSE(EngineDebugger::is_profiling("missing"));

	EngineDebugger::register_profiler("p", EngineDebugger::ProfilerEntry());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"profilers.has(p_name)\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Profiler already registered: 'p'.");

	Array opts;
	opts.push_back(1);
	EngineDebugger::profiler_enable("p", true, opts);
	EXPECT_TRUE(EngineDebugger::is_profiling("p"));
	EngineDebugger::profiler_add_frame_data("p", Array());

	// Unregistering an active profiler switches it off first.
	EngineDebugger::unregister_profiler("p");
	EXPECT_EQ(log.calls, (std::vector<std::string>{ "toggle:1:1", "add:0", "toggle:0:0" }));
	EXPECT_FALSE(EngineDebugger::has_profiler("p"));

	capture.clear();
	EngineDebugger::unregister_profiler("p");
	EngineDebugger::profiler_enable("p", true);
	EngineDebugger::profiler_add_frame_data("p", Array());
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Profiler not registered: 'p'.", "Can't change profiler state, no profiler: 'p'.", "Can't add frame data, no profiler: 'p'." }));
	EXPECT_EQ(capture.errors[1].error, "Condition \"!profilers.has(p_name)\" is true.");
}

TEST_F(EngineDebuggerTest, CaptureRegistry) {
	String last;
	EngineDebugger::register_message_capture("cap", EngineDebugger::CaptureEntry(&last, echo_capture));
	EXPECT_TRUE(EngineDebugger::has_capture("cap"));
	bool captured = false;
	EXPECT_EQ(EngineDebugger::capture_parse("cap", "hello", Array(), captured), ERR_BUSY);
	EXPECT_TRUE(captured);
	EXPECT_EQ(to_std(last), "hello");

	captured = true;
	EXPECT_EQ(EngineDebugger::capture_parse("nope", "x", Array(), captured), ERR_UNCONFIGURED);
	EXPECT_FALSE(captured);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!captures.has(p_name)\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_EQ(capture.errors[0].message, "Capture not registered: 'nope'.");

	EngineDebugger::register_message_capture("cap", EngineDebugger::CaptureEntry(&last, echo_capture));
	EXPECT_EQ(capture.errors.back().message, "Capture already registered: 'cap'.");
	EngineDebugger::unregister_message_capture("cap");
	EXPECT_FALSE(EngineDebugger::has_capture("cap"));
	EngineDebugger::unregister_message_capture("cap");
	EXPECT_EQ(capture.errors.back().message, "Capture not registered: 'cap'.");
}

TEST_F(EngineDebuggerTest, InitializeWithoutDebugger) {
	struct Case {
		const char *uri;
		const char *error; // Expected message, or null for none.
	};
	const Case cases[] = {
		{ "", nullptr },
		{ "local:/", nullptr },
		{ "LOCAL://", "Invalid protocol: LOCAL://." },
		{ "local:///", "Invalid protocol: local://." },
		{ "ws://host", "Invalid protocol: ws://." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.uri);
		capture.clear();
		Vector<String> breakpoints;
		breakpoints.push_back("res://a.ov:3");
		EngineDebugger::initialize(c.uri, true, true, breakpoints, nullptr);
		EXPECT_EQ(EngineDebugger::get_singleton(), nullptr);
		EXPECT_FALSE(EngineDebugger::is_active());
		if (c.error) {
			ASSERT_EQ(capture.errors.size(), 1u);
			EXPECT_EQ(capture.errors[0].error, "Parameter \"create_fn\" is null.");
			EXPECT_EQ(capture.errors[0].message, c.error);
		} else {
			EXPECT_TRUE(capture.errors.empty());
		}
		// Each call registers the two schemes; shutdown empties the registries.
		EngineDebugger::shutdown();
	}
}

TEST_F(EngineDebuggerTest, InitializeLocalAppliesOptionsAndBreakpoints) {
	Vector<String> breakpoints;
	breakpoints.push_back("res://dir/a.ov:42");
	breakpoints.push_back("nocolon");
	breakpoints.push_back("res://b.ov:");
	EngineDebugger::initialize("local://", true, false, breakpoints, nullptr);
	ASSERT_TRUE(EngineDebugger::is_active());
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();
	EXPECT_TRUE(sd->is_skipping_breakpoints());
	EXPECT_FALSE(sd->is_ignoring_error_breaks());
	EXPECT_TRUE(sd->is_breakpoint(42, "res://dir/a.ov"));
	EXPECT_TRUE(sd->is_breakpoint(0, "res://b.ov"));
	EXPECT_EQ(sd->get_breakpoints().size(), 2u);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"sp == -1\" is true. Continuing.");
	EXPECT_EQ(capture.errors[0].message, "Invalid breakpoint: 'nocolon', expected file:line format.");
	// The console debugger registers its profiler.
	EXPECT_TRUE(EngineDebugger::has_profiler("scripts"));

	// A second initialize reports the schemes again.
	capture.clear();
	EngineDebugger::initialize("", false, false, Vector<String>(), nullptr);
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Protocol handler already registered: 'tcp://'.", "Protocol handler already registered: 'unix://'." }));

	EngineDebugger::shutdown();
	EXPECT_EQ(EngineDebugger::get_singleton(), nullptr);
	EXPECT_EQ(EngineDebugger::get_script_debugger(), nullptr);
	EXPECT_FALSE(EngineDebugger::has_profiler("scripts"));
}

TEST_F(EngineDebuggerTest, FrameUpdateTicksActiveProfilersAndLinePollCounts) {
	CountingDebugger *debugger = memnew(CountingDebugger);
	CountingDebugger::install(debugger);
	ProfilerLog with_tick, without_toggle;
	EngineDebugger::register_profiler("a", EngineDebugger::ProfilerEntry(&with_tick, log_toggle, nullptr, log_tick));
	EngineDebugger::register_profiler("b", EngineDebugger::ProfilerEntry(&without_toggle, nullptr, nullptr, log_tick));
	EngineDebugger::profiler_enable("b", true);
	EXPECT_TRUE(EngineDebugger::is_profiling("b"));

	debugger->frame_update(16000, 2000, 1000, 0.5);
	EXPECT_TRUE(with_tick.calls.empty());
	EXPECT_EQ(without_toggle.calls, (std::vector<std::string>{ "tick:" + std::to_string(0.016) + ":" + std::to_string(0.5) }));
	EXPECT_EQ(debugger->idle_polls, 1);

	debugger->polls = 0;
	for (int i = 0; i < 4097; i++) {
		debugger->line_poll();
	}
	EXPECT_EQ(debugger->polls, 3); // Calls 1, 2049 and 4097.

	// Shutdown switches active profilers off, polls once and deletes the debugger.
	EngineDebugger::profiler_enable("a", true);
	with_tick.calls.clear();
	EngineDebugger::shutdown();
	EXPECT_EQ(with_tick.calls, (std::vector<std::string>{ "toggle:0:0" }));
	EXPECT_EQ(EngineDebugger::get_singleton(), nullptr);
	EXPECT_FALSE(EngineDebugger::has_profiler("a"));
}

/* EngineProfiler */

namespace {

class RecordingProfiler : public EngineProfiler {
public:
	ProfilerLog *log = nullptr;
	void toggle(bool p_enable, const Array &p_opts) override { log_toggle(log, p_enable, p_opts); }
	void tick(double p_frame, double p_process, double p_physics, double p_step) override { log_tick(log, p_frame, p_process, p_physics, p_step); }
};

} // namespace

TEST_F(EngineDebuggerTest, EngineProfilerBinding) {
	ProfilerLog log;
	{
		Ref<RecordingProfiler> prof;
		prof.instantiate();
		prof->log = &log;
		EXPECT_EQ(prof->unbind(), ERR_UNCONFIGURED);
		EXPECT_EQ(capture.errors.back().error, "Condition \"!is_bound()\" is true. Returning: ERR_UNCONFIGURED");

		EXPECT_EQ(prof->bind("x"), OK);
		EXPECT_TRUE(prof->is_bound());
		EXPECT_EQ(prof->bind("y"), ERR_ALREADY_IN_USE);
		EXPECT_EQ(capture.errors.back().error, "Condition \"is_bound()\" is true. Returning: ERR_ALREADY_IN_USE");
		EXPECT_TRUE(EngineDebugger::has_profiler("x"));
		EXPECT_FALSE(EngineDebugger::has_profiler("y"));

		// A second object cannot take the name, so its unbind cannot remove the first's entry.
		Ref<RecordingProfiler> other;
		other.instantiate();
		EXPECT_EQ(other->bind("x"), ERR_ALREADY_IN_USE);
		EXPECT_FALSE(other->is_bound());
		other.unref();
		EXPECT_TRUE(EngineDebugger::has_profiler("x"));

		// Unbinding an active profiler switches it off first.
		EngineDebugger::profiler_enable("x", true);
		EXPECT_EQ(prof->unbind(), OK);
		EXPECT_EQ(log.calls, (std::vector<std::string>{ "toggle:1:0", "toggle:0:0" }));
		EXPECT_FALSE(EngineDebugger::has_profiler("x"));
		ASSERT_EQ(prof->bind("x"), OK);
		EngineDebugger::profiler_enable("x", true);
	}
	// Freeing a bound profiler removes its entry, so the registry keeps no dangling pointer.
	EXPECT_FALSE(EngineDebugger::has_profiler("x"));
}

TEST_F(EngineDebuggerTest, EngineProfilerWithoutOverridesDoesNothing) {
	Ref<EngineProfiler> prof;
	prof.instantiate();
	ASSERT_EQ(prof->bind("plain"), OK);
	EngineDebugger::profiler_enable("plain", true);
	EngineDebugger::profiler_add_frame_data("plain", Array());
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(prof->unbind(), OK);
	EXPECT_FALSE(EngineDebugger::has_profiler("plain"));
}
