#include "core/core_bind_debugger.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/remote_debugger.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/debugger/script_debugger.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// Sets the debugger core's running debugger the way its initialisation does.
class DebuggerInstaller : public ::EngineDebugger {
public:
	static void install(::EngineDebugger *p_debugger) {
		singleton = p_debugger;
		script_debugger = memnew(ScriptDebugger);
	}
};

// A running debugger that records what reaches it.
class RecordingDebugger : public ::EngineDebugger {
public:
	int polls = 0;
	std::vector<std::string> calls;
	ScriptLanguage *break_lang_seen = nullptr;

	void poll_events(bool p_is_idle) override {
		polls++;
		calls.push_back(std::string("poll:") + (p_is_idle ? "idle" : "busy"));
	}
	void send_message(const String &p_msg, const Array &p_data) override {
		calls.push_back("send:" + to_std(p_msg) + ":" + std::to_string(p_data.size()));
	}
	void send_error(const String &, const String &, int, const String &, const String &, bool, ErrorHandlerType) override {}
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {
		calls.push_back(std::string("debug:") + (p_can_continue ? "1" : "0") + (p_is_error_breakpoint ? "1" : "0"));
		break_lang_seen = get_script_debugger()->get_break_language();
	}
};

// A profiler that logs the calls the debugger core makes to it.
class LogProfiler : public EngineProfiler {
public:
	std::vector<std::string> calls;
	void toggle(bool p_enable, const Array &p_opts) override {
		calls.push_back(std::string("toggle:") + (p_enable ? "1" : "0") + ":" + std::to_string(p_opts.size()));
	}
	void add_frame(const Array &p_data) override {
		calls.push_back("add:" + std::to_string(p_data.size()));
	}
};

// The target of script-like capture callables.
class CaptureTarget : public Object {
public:
	std::vector<std::string> received;
	bool capture_answer = true;

	bool capture(const String &p_msg, const Array &p_data) {
		received.push_back(to_std(p_msg) + ":" + std::to_string(p_data.size()));
		return capture_answer;
	}
	int capture_int(const String &p_msg, const Array &p_data) {
		return 7;
	}
	bool capture_three(const String &p_msg, const Array &p_data, int p_extra) {
		return true;
	}
};

class CoreBindDebuggerTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	CoreBind::EngineDebugger *bind = nullptr;

	void SetUp() override {
		ClassDB::register_class<EngineProfiler>();
		ClassDB::register_class<CoreBind::EngineDebugger>();
		bind = memnew(CoreBind::EngineDebugger);
	}
	void TearDown() override {
		if (bind) {
			memdelete(bind);
		}
		::EngineDebugger::shutdown();
	}

	RecordingDebugger *start_debugger() {
		RecordingDebugger *debugger = memnew(RecordingDebugger);
		DebuggerInstaller::install(debugger);
		return debugger;
	}
};

} // namespace

TEST_F(CoreBindDebuggerTest, GuardsWithoutDebugger) {
	ASSERT_EQ(CoreBind::EngineDebugger::get_singleton(), bind);
	EXPECT_FALSE(bind->is_active());

	struct Case {
		std::function<void()> call;
		const char *function;
		const char *condition;
		const char *message;
	};
	const char *active = "Condition \"!::EngineDebugger::is_active()\" is true.";
	const char *script = "Condition \"!::EngineDebugger::get_script_debugger()\" is true.";
	const Case cases[] = {
		{ [&]() { bind->send_message("m", Array()); }, "send_message", active, "Can't send message. No active debugger" },
		{ [&]() { bind->debug(); }, "debug", active, "Can't send debug. No active debugger" },
		{ [&]() { bind->script_debug(nullptr); }, "script_debug", script, "Can't send debug. No active debugger" },
		{ [&]() { bind->line_poll(); }, "line_poll", active, "Can't poll. No active debugger" },
		{ [&]() { bind->set_lines_left(3); }, "set_lines_left", script, "Can't set lines left. No active debugger" },
		{ [&]() { EXPECT_EQ(bind->get_lines_left(), 0); }, "get_lines_left", "Condition \"!::EngineDebugger::get_script_debugger()\" is true. Returning: 0", "Can't get lines left. No active debugger" },
		{ [&]() { bind->set_depth(3); }, "set_depth", script, "Can't set depth. No active debugger" },
		{ [&]() { EXPECT_EQ(bind->get_depth(), 0); }, "get_depth", "Condition \"!::EngineDebugger::get_script_debugger()\" is true. Returning: 0", "Can't get depth. No active debugger" },
		{ [&]() { EXPECT_FALSE(bind->is_breakpoint(1, "a")); }, "is_breakpoint", "Condition \"!::EngineDebugger::get_script_debugger()\" is true. Returning: false", "Can't check breakpoint. No active debugger" },
		{ [&]() { EXPECT_FALSE(bind->is_skipping_breakpoints()); }, "is_skipping_breakpoints", "Condition \"!::EngineDebugger::get_script_debugger()\" is true. Returning: false", "Can't check skipping breakpoint. No active debugger" },
		{ [&]() { bind->insert_breakpoint(1, "a"); }, "insert_breakpoint", script, "Can't insert breakpoint. No active debugger" },
		{ [&]() { bind->remove_breakpoint(1, "a"); }, "remove_breakpoint", script, "Can't remove breakpoint. No active debugger" },
		{ [&]() { bind->clear_breakpoints(); }, "clear_breakpoints", script, "Can't clear breakpoints. No active debugger" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.function);
		capture.clear();
		c.call();
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, c.function);
		EXPECT_EQ(capture.errors[0].file, "core/core_bind_debugger.cpp");
		EXPECT_EQ(capture.errors[0].error, c.condition);
		EXPECT_EQ(capture.errors[0].message, c.message);
	}

	// The registries answer without a debugger; enabling does nothing, silently.
	capture.clear();
	Ref<LogProfiler> profiler = memnew(LogProfiler);
	bind->register_profiler("p", profiler);
	bind->profiler_enable("p", true);
	bind->profiler_enable("missing", true);
	EXPECT_TRUE(bind->has_profiler("p"));
	EXPECT_FALSE(bind->is_profiling("p"));
	EXPECT_FALSE(bind->has_capture("c"));
	EXPECT_TRUE(profiler->calls.empty());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CoreBindDebuggerTest, ProfilerRegistration) {
	Ref<LogProfiler> first = memnew(LogProfiler);
	Ref<LogProfiler> second = memnew(LogProfiler);

	bind->register_profiler("p", Ref<EngineProfiler>());
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_profiler.is_null()\" is true.");
	EXPECT_EQ(capture.errors[0].message, "");
	EXPECT_FALSE(bind->has_profiler("p"));

	capture.clear();
	bind->register_profiler("p", first);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_TRUE(first->is_bound());
	EXPECT_EQ(first->get_reference_count(), 2);

	bind->register_profiler("p", second);
	bind->register_profiler("q", first);
	// A name engine code holds is taken as well.
	::EngineDebugger::register_profiler("engine", ::EngineDebugger::ProfilerEntry());
	bind->register_profiler("engine", second);
	ASSERT_EQ(capture.errors.size(), 3u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"profilers.has(p_name) || has_profiler(p_name)\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Profiler name already in use: 'p'.");
	EXPECT_EQ(capture.errors[1].error, "Condition \"p_profiler->is_bound()\" is true.");
	EXPECT_EQ(capture.errors[1].message, "Profiler already registered.");
	EXPECT_EQ(capture.errors[2].message, "Profiler name already in use: 'engine'.");
	EXPECT_FALSE(second->is_bound());
	EXPECT_FALSE(bind->has_profiler("q"));

	// Frame data and toggling reach the profiler through the debugger core.
	RecordingDebugger *debugger = start_debugger();
	Array opts;
	opts.push_back(1);
	opts.push_back(2);
	bind->profiler_enable("p", true, opts);
	EXPECT_TRUE(bind->is_profiling("p"));
	Array frame;
	frame.push_back(3);
	bind->profiler_add_frame_data("p", frame);
	EXPECT_EQ(first->calls, (std::vector<std::string>{ "toggle:1:2", "add:1" }));

	// Only names registered here can be unregistered here.
	capture.clear();
	bind->unregister_profiler("engine");
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Profiler not registered: 'engine'." }));
	EXPECT_EQ(capture.errors[0].error, "Condition \"!profilers.has(p_name)\" is true.");
	EXPECT_TRUE(bind->has_profiler("engine"));

	bind->unregister_profiler("p");
	EXPECT_FALSE(first->is_bound());
	EXPECT_FALSE(bind->has_profiler("p"));
	EXPECT_EQ(first->get_reference_count(), 1);
	EXPECT_EQ(first->calls.back(), "toggle:0:0");

	capture.clear();
	bind->profiler_enable("p", true);
	bind->profiler_add_frame_data("p", Array());
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Can't change profiler state, no profiler: 'p'.", "Can't add frame data, no profiler: 'p'." }));
	(void)debugger;
}

TEST_F(CoreBindDebuggerTest, DestructionKeepsProfilersBoundAndDropsCaptures) {
	Ref<LogProfiler> kept = memnew(LogProfiler);
	bind->register_profiler("kept", kept);
	bind->register_profiler("dropped", Ref<LogProfiler>(memnew(LogProfiler)));
	CaptureTarget target;
	bind->register_message_capture("a", callable_mp(&target, &CaptureTarget::capture));
	bind->register_message_capture("b", callable_mp(&target, &CaptureTarget::capture));
	EXPECT_TRUE(bind->has_capture("a"));

	memdelete(bind);
	bind = nullptr;
	EXPECT_EQ(CoreBind::EngineDebugger::get_singleton(), nullptr);
	EXPECT_FALSE(::EngineDebugger::has_capture("a"));
	EXPECT_FALSE(::EngineDebugger::has_capture("b"));
	// The profiler freed with the last reference unbound itself.
	EXPECT_TRUE(kept->is_bound());
	EXPECT_TRUE(::EngineDebugger::has_profiler("kept"));
	EXPECT_FALSE(::EngineDebugger::has_profiler("dropped"));
	EXPECT_TRUE(capture.errors.empty());
	kept->unbind();
}

TEST_F(CoreBindDebuggerTest, ExtraInstanceLeavesSingleton) {
	CoreBind::EngineDebugger *extra = memnew(CoreBind::EngineDebugger);
	EXPECT_EQ(CoreBind::EngineDebugger::get_singleton(), bind);
	memdelete(extra);
	EXPECT_EQ(CoreBind::EngineDebugger::get_singleton(), bind);
}

TEST_F(CoreBindDebuggerTest, MessageCaptures) {
	CaptureTarget target;
	bind->register_message_capture("cap", callable_mp(&target, &CaptureTarget::capture));
	EXPECT_TRUE(bind->has_capture("cap"));

	Array data;
	data.push_back(1);
	data.push_back(2);
	bool captured = false;
	EXPECT_EQ(::EngineDebugger::capture_parse("cap", "hello", data, captured), OK);
	EXPECT_TRUE(captured);
	target.capture_answer = false;
	EXPECT_EQ(::EngineDebugger::capture_parse("cap", "again", Array(), captured), OK);
	EXPECT_FALSE(captured);
	EXPECT_EQ(target.received, (std::vector<std::string>{ "hello:2", "again:0" }));

	// Taken names: ours and engine code's.
	::EngineDebugger::register_message_capture("engine", ::EngineDebugger::CaptureEntry(nullptr, CoreBind::EngineDebugger::call_capture));
	bind->register_message_capture("cap", callable_mp(&target, &CaptureTarget::capture_int));
	bind->register_message_capture("engine", callable_mp(&target, &CaptureTarget::capture_int));
	bind->unregister_message_capture("engine");
	bind->unregister_message_capture("none");
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Capture already registered: 'cap'.", "Capture already registered: 'engine'.", "Capture not registered: 'engine'.", "Capture not registered: 'none'." }));
	EXPECT_EQ(capture.errors[0].error, "Condition \"captures.has(p_name) || has_capture(p_name)\" is true.");
	EXPECT_EQ(capture.errors[2].error, "Condition \"!captures.has(p_name)\" is true.");
	EXPECT_TRUE(::EngineDebugger::has_capture("engine"));
	::EngineDebugger::unregister_message_capture("engine");

	// The first registration still answers.
	capture.clear();
	target.capture_answer = true;
	EXPECT_EQ(::EngineDebugger::capture_parse("cap", "x", Array(), captured), OK);
	EXPECT_TRUE(captured);
	EXPECT_TRUE(capture.errors.empty());

	bind->unregister_message_capture("cap");
	EXPECT_FALSE(bind->has_capture("cap"));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CoreBindDebuggerTest, FailingCaptureCallables) {
	CaptureTarget *target = memnew(CaptureTarget);
	bind->register_message_capture("int", callable_mp(target, &CaptureTarget::capture_int));
	bind->register_message_capture("one", callable_mp(target, &CaptureTarget::capture_three));
	bind->register_message_capture("gone", callable_mp(target, &CaptureTarget::capture));

	bool captured = false;
	EXPECT_EQ(::EngineDebugger::capture_parse("int", "m", Array(), captured), FAILED);
	EXPECT_FALSE(captured);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "call_capture");
	EXPECT_EQ(capture.errors[0].error, "Condition \"retval.get_type() != Variant::BOOL\" is true. Returning: FAILED");
	EXPECT_EQ(capture.errors[0].message, "Error calling 'capture' to callable: '" + to_std(String(callable_mp(target, &CaptureTarget::capture_int))) + "'. Return type is not bool.");

	capture.clear();
	EXPECT_EQ(::EngineDebugger::capture_parse("one", "m", Array(), captured), FAILED);
	EXPECT_FALSE(captured);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"err.error != Callable::CallError::CALL_OK\" is true. Returning: FAILED");
	EXPECT_EQ(capture.errors[0].message.rfind("Error calling 'capture' to callable: ", 0), 0u);
	EXPECT_GT(capture.errors[0].message.size(), std::string("Error calling 'capture' to callable: .").size());

	// A callable whose object is gone fails without a report.
	memdelete(target);
	capture.clear();
	captured = true;
	EXPECT_EQ(::EngineDebugger::capture_parse("gone", "m", Array(), captured), FAILED);
	EXPECT_FALSE(captured);
	EXPECT_TRUE(capture.errors.empty());
}

namespace {

// A peer that hands out the messages a test queues and keeps what is sent.
class QueuePeer : public RemoteDebuggerPeer {
public:
	List<Array> incoming;
	List<Array> sent;
	bool is_peer_connected() override { return true; }
	int max_message_size() const override { return 1 << 20; }
	bool has_message() override { return !incoming.is_empty(); }
	Error put_message(const Array &p_arr) override {
		sent.push_back(p_arr);
		return OK;
	}
	Array get_message() override {
		Array msg = incoming.front()->get();
		incoming.erase(incoming.front());
		return msg;
	}
	void close() override {}
	void poll() override {}
};

} // namespace

// A message "prefix:rest" for this thread from the front end reaches the prefix's capture as "rest".
TEST_F(CoreBindDebuggerTest, RemoteMessageReachesScriptCapture) {
	Ref<QueuePeer> peer = memnew(QueuePeer);
	DebuggerInstaller::install(memnew(RemoteDebugger(peer)));
	CaptureTarget target;
	bind->register_message_capture("mine", callable_mp(&target, &CaptureTarget::capture));

	Array data;
	data.push_back(5);
	Array msg;
	msg.push_back("mine:do:thing");
	msg.push_back((int64_t)Thread::get_caller_id());
	msg.push_back(data);
	peer->incoming.push_back(msg);
	bind->line_poll();
	EXPECT_EQ(target.received, (std::vector<std::string>{ "do:thing:1" }));
	bind->unregister_message_capture("mine");
}

TEST_F(CoreBindDebuggerTest, ForwardsToRunningDebugger) {
	RecordingDebugger *debugger = start_debugger();
	EXPECT_TRUE(bind->is_active());

	bind->send_message("game:ping", Array());
	bind->debug();
	call_bound("EngineDebugger", bind, "debug", { false, true });
	EXPECT_EQ(debugger->calls, (std::vector<std::string>{ "send:game:ping:0", "debug:10", "debug:01" }));

	// The breaking language holds for the break only.
	ScriptLanguage *lang = reinterpret_cast<ScriptLanguage *>(0x40);
	debugger->calls.clear();
	bind->script_debug(lang, false);
	EXPECT_EQ(debugger->calls, (std::vector<std::string>{ "debug:00" }));
	EXPECT_EQ(debugger->break_lang_seen, lang);
	EXPECT_EQ(::EngineDebugger::get_script_debugger()->get_break_language(), nullptr);

	// Polls on the first call, then on every 2048th.
	debugger->calls.clear();
	std::vector<int> polled_at;
	for (int i = 1; i <= 4097; i++) {
		const int before = debugger->polls;
		bind->line_poll();
		if (debugger->polls != before) {
			polled_at.push_back(i);
		}
	}
	EXPECT_EQ(polled_at, (std::vector<int>{ 1, 2049, 4097 }));
	EXPECT_EQ(debugger->calls.front(), "poll:busy");

	bind->insert_breakpoint(4, "res://a.ov");
	EXPECT_TRUE(bind->is_breakpoint(4, "res://a.ov"));
	EXPECT_TRUE(call_bound("EngineDebugger", bind, "is_breakpoint", { 4, StringName("res://a.ov") }).operator bool());
	EXPECT_FALSE(bind->is_breakpoint(5, "res://a.ov"));
	bind->remove_breakpoint(4, "res://a.ov");
	EXPECT_FALSE(bind->is_breakpoint(4, "res://a.ov"));
	bind->insert_breakpoint(6, "res://b.ov");
	bind->clear_breakpoints();
	EXPECT_FALSE(bind->is_breakpoint(6, "res://b.ov"));
	EXPECT_FALSE(bind->is_skipping_breakpoints());
	::EngineDebugger::get_script_debugger()->set_skip_breakpoints(true);
	EXPECT_TRUE(bind->is_skipping_breakpoints());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(CoreBindDebuggerTest, SteppingStateIsPerThread) {
	start_debugger();
	bind->set_lines_left(5);
	bind->set_depth(2);
	int other_lines = 0;
	int other_depth = 0;
	std::thread([&]() {
		bind->set_lines_left(9);
		other_lines = bind->get_lines_left();
		other_depth = bind->get_depth();
	}).join();
	EXPECT_EQ(other_lines, 9);
	EXPECT_EQ(other_depth, -1);
	EXPECT_EQ(bind->get_lines_left(), 5);
	EXPECT_EQ(bind->get_depth(), 2);
	bind->set_lines_left(-1);
	bind->set_depth(-1);
}

TEST_F(CoreBindDebuggerTest, BindingsPassOnlyProfilers) {
	// An object of another class arrives as a null profiler.
	Ref<RefCounted> other = memnew(RefCounted);
	call_bound("EngineDebugger", bind, "register_profiler", { StringName("x"), Variant(other.ptr()) });
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_profiler.is_null()\" is true.");

	Ref<LogProfiler> profiler = memnew(LogProfiler);
	call_bound("EngineDebugger", bind, "register_profiler", { StringName("x"), Variant(profiler.ptr()) });
	EXPECT_TRUE(call_bound("EngineDebugger", bind, "has_profiler", { StringName("x") }).operator bool());
	call_bound("EngineDebugger", bind, "unregister_profiler", { StringName("x") });
	EXPECT_FALSE(profiler->is_bound());
}

// Scripts on several threads register and unregister at once.
TEST_F(CoreBindDebuggerTest, RegistrationFromSeveralThreads) {
	CaptureTarget target;
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t]() {
			const StringName capture_name = "cap" + String::num_int64(t);
			const StringName profiler_name = "prof" + String::num_int64(t);
			for (int i = 0; i < 200; i++) {
				Ref<LogProfiler> profiler = memnew(LogProfiler);
				bind->register_message_capture(capture_name, callable_mp(&target, &CaptureTarget::capture));
				bind->register_profiler(profiler_name, profiler);
				bind->unregister_message_capture(capture_name);
				bind->unregister_profiler(profiler_name);
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_TRUE(capture.errors.empty());
	for (int t = 0; t < 4; t++) {
		EXPECT_FALSE(bind->has_capture("cap" + String::num_int64(t)));
		EXPECT_FALSE(bind->has_profiler("prof" + String::num_int64(t)));
	}
}
