#include "core/debugger/remote_debugger.h"
#include "core/config/engine.h"
#include "core/debugger/engine_profiler.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/debugger/script_debugger.h"
#include "core/io/marshalls.h"
#include "core/io/tcp_server.h"
#include "core/variant/dictionary.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/string/print_string.h"
#include "tests/core/io/socket_test_fixture.h"
#include "tests/core/object/test_script_language.h"

#include <deque>
#include <thread>

namespace {

// The front end's side of the connection, written here from the wire format:
// a 4-byte little-endian length, then one encoded value.
class RemoteDebuggerTest : public SocketFixture {
protected:
	Ref<TCPServer> server;
	Ref<StreamPeerTCP> front;
	Ref<RemoteDebuggerPeerTCP> peer;
	ErrorCapture *capture = nullptr;

	void SetUp() override {
		SocketFixture::SetUp();
		capture = new ErrorCapture();
		server.instantiate();
		ASSERT_EQ(server->listen(0, IPAddress("127.0.0.1")), OK);
		const String uri = "tcp://127.0.0.1:" + String::num_int64(server->get_local_port());
		RemoteDebuggerPeer *created = RemoteDebuggerPeerTCP::create_tcp(uri);
		ASSERT_NE(created, nullptr);
		peer = Ref<RemoteDebuggerPeerTCP>(static_cast<RemoteDebuggerPeerTCP *>(created));
		ASSERT_TRUE(eventually([&]() { return server->is_connection_available(); }));
		front = server->take_connection();
		ASSERT_TRUE(front.is_valid());
	}

	void TearDown() override {
		if (peer.is_valid()) {
			peer->close();
		}
		peer.unref();
		front.unref();
		server.unref();
		delete capture;
		SocketFixture::TearDown();
	}

	void send_raw(const Variant &p_value) {
		int len = 0;
		ASSERT_EQ(encode_variant(p_value, nullptr, len), OK);
		Vector<uint8_t> buf;
		buf.resize(len + 4);
		encode_uint32(len, buf.ptrw());
		ASSERT_EQ(encode_variant(p_value, buf.ptrw() + 4, len, len), OK);
		ASSERT_EQ(front->put_data(buf.ptr(), buf.size()), OK);
	}

	Variant receive() {
		uint8_t head[4];
		EXPECT_EQ(front->get_data(head, 4), OK);
		const uint32_t len = decode_uint32(head);
		Vector<uint8_t> buf;
		buf.resize(len);
		EXPECT_EQ(front->get_data(buf.ptrw(), len), OK);
		Variant v;
		int used = 0;
		EXPECT_EQ(decode_variant(v, buf.ptr(), len, &used), OK);
		EXPECT_EQ((uint32_t)used, len);
		return v;
	}

	// The next message that is not forwarded output or an error report.
	Array receive_protocol() {
		while (true) {
			const Array msg = receive();
			if (msg.is_empty() || (to_std(msg[0]) != "error" && to_std(msg[0]) != "output")) {
				return msg;
			}
		}
	}

	static Array message(const String &p_name, int64_t p_thread, const Array &p_data) {
		Array msg;
		msg.push_back(p_name);
		msg.push_back(p_thread);
		msg.push_back(p_data);
		return msg;
	}
};

} // namespace

TEST_F(RemoteDebuggerTest, PeerFramesMessagesBothWays) {
	Array out;
	out.push_back("hello");
	out.push_back(42);
	ASSERT_EQ(peer->put_message(out), OK);
	EXPECT_EQ(Array(receive()), out);

	// A value that is not an Array is dropped; the next packet still arrives.
	Dictionary d;
	d["k"] = 1;
	send_raw(d);
	const Array in = message("ping", 1, Array());
	send_raw(in);
	ASSERT_TRUE(eventually([&]() { return peer->has_message(); }));
	EXPECT_EQ(peer->get_message(), in);
	EXPECT_TRUE(peer->is_peer_connected());
	ASSERT_EQ(capture->errors.size(), 1u);
	EXPECT_EQ(capture->errors[0].error, "Condition \"var.get_type() != Variant::ARRAY\" is true. Continuing.");
	EXPECT_EQ(capture->errors[0].message, "Malformed packet received, not an Array.");

	// An empty queue answers an empty Array with its report.
	capture->clear();
	EXPECT_TRUE(peer->get_message().is_empty());
	EXPECT_EQ(capture->shown(), (std::vector<std::string>{ "No remote debugger messages in queue." }));
}

TEST_F(RemoteDebuggerTest, OversizedPacketDisconnects) {
	uint8_t head[4];
	encode_uint32(8388613, head);
	ASSERT_EQ(front->put_data(head, 4), OK);
	ASSERT_TRUE(eventually([&]() { return !peer->is_peer_connected(); }));
	EXPECT_EQ(capture->shown(), (std::vector<std::string>{ "Remote debugger: Packet too large (8388613 > 8388612 bytes). Disconnecting." }));
}

TEST_F(RemoteDebuggerTest, OutgoingQueueLimit) {
	// Stop the worker so that nothing is sent.
	peer->close();
	const int limit = peer->get_max_queued_messages();
	for (int i = 0; i < limit; i++) {
		ASSERT_EQ(peer->put_message(Array()), OK);
	}
	EXPECT_EQ(peer->put_message(Array()), ERR_OUT_OF_MEMORY);
}

TEST_F(RemoteDebuggerTest, PortOutOfRangeIsRefused) {
	EXPECT_EQ(RemoteDebuggerPeerTCP::create_tcp("tcp://127.0.0.1:70000"), nullptr);
	EXPECT_EQ(RemoteDebuggerPeerTCP::create_tcp("unix:///tmp/x"), nullptr);
	EXPECT_EQ(capture->errors.back().error, "Condition \"!p_uri.begins_with(\"tcp://\")\" is true. Returning: nullptr");
}

namespace {

class TestRemoteDebugger : public RemoteDebugger {
public:
	explicit TestRemoteDebugger(Ref<RemoteDebuggerPeer> p_peer) :
			RemoteDebugger(p_peer) {
		singleton = this;
		script_debugger = memnew(ScriptDebugger);
	}
};

} // namespace

// A malformed request inside a break ends the break with its report and
// leaves it properly ("debug_exit"), instead of leaving the thread marked as
// stopped; the break loop also serves breakpoints and stepping.
TEST_F(RemoteDebuggerTest, BreakLoopCommandsAndMalformedRequest) {
	TestRemoteDebugger *debugger = memnew(TestRemoteDebugger(peer));
	ScriptDebugger *sd = EngineDebugger::get_script_debugger();

	struct Case {
		const char *command;
		Array data;
		const char *error; // The report that ends the break, or null.
	};
	Array bp;
	bp.push_back("res://a.ov");
	bp.push_back(10);
	bp.push_back(true);
	Array short_bp;
	short_bp.push_back("res://a.ov");
	const Case cases[] = {
		{ "breakpoint", short_bp, "Condition \"data.size() < 3\" is true." },
		{ "set_skip_breakpoints", Array(), "Condition \"data.is_empty()\" is true." },
		{ "breakpoint", bp, nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.command);
		capture->clear();
		std::thread stopped([&]() { sd->debug(nullptr, true, false); });
		const Array enter = receive_protocol();
		ASSERT_EQ(to_std(enter[0]), "debug_enter");
		const int64_t tid = Array(enter[2])[3];
		send_raw(message(c.command, tid, c.data));
		if (!c.error) {
			send_raw(message("next", tid, Array()));
		}
		const Array exit = receive_protocol();
		EXPECT_EQ(to_std(exit[0]), "debug_exit");
		stopped.join();
		if (c.error) {
			ASSERT_FALSE(capture->errors.empty());
			EXPECT_EQ(capture->errors[0].error, c.error);
			EXPECT_EQ(capture->errors[0].function, "debug");
		}
	}
	EXPECT_TRUE(sd->is_breakpoint(10, "res://a.ov"));

	// Outside a break the "core" capture serves the main thread's messages.
	Array unset;
	unset.push_back("res://a.ov");
	unset.push_back(10);
	unset.push_back(false);
	send_raw(message("breakpoint", Thread::MAIN_ID, unset));
	ASSERT_TRUE(eventually([&]() {
		debugger->poll_events(false);
		return !sd->is_breakpoint(10, "res://a.ov");
	}));
	memdelete(debugger);
}

namespace {

template <typename... T>
Array arr(const T &...p_values) {
	Array a;
	(a.push_back(Variant(p_values)), ...);
	return a;
}

// A peer that keeps its traffic in memory: incoming messages are queued by
// the test, outgoing ones are recorded (or refused).
class MemoryPeer : public RemoteDebuggerPeer {
public:
	std::deque<Array> incoming;
	std::vector<Array> sent;
	bool refuse = false;

	bool is_peer_connected() override { return true; }
	int max_message_size() const override { return 8 << 20; }
	bool has_message() override { return !incoming.empty(); }
	Error put_message(const Array &p_arr) override {
		if (refuse) {
			return ERR_OUT_OF_MEMORY;
		}
		sent.push_back(p_arr);
		return OK;
	}
	Array get_message() override {
		const Array msg = incoming.front();
		incoming.pop_front();
		return msg;
	}
	void close() override {}
	void poll() override {}
};

// Records how it was switched.
class ProbeProfiler : public EngineProfiler {
public:
	std::vector<std::pair<bool, Array>> toggles;
	void toggle(bool p_enable, const Array &p_opts) override { toggles.push_back({ p_enable, p_opts }); }
};

// A language that breaks with a script instance at frame 0 and records
// reload requests.
class DebuggedLanguage : public TestScriptLanguage {
public:
	ScriptInstance *frame_instance = nullptr;
	int reload_all_count = 0;
	std::vector<Array> reloads;

	ScriptInstance *debug_get_stack_level_instance(int p_level) override { return p_level == 0 ? frame_instance : nullptr; }
	void reload_all_scripts() override { reload_all_count++; }
	void reload_scripts(const Array &p_scripts, bool p_soft_reload) override { reloads.push_back(p_scripts); }
};

class RemoteDebuggerMemoryTest : public ::testing::Test {
protected:
	ShiftedClockOS *os = nullptr;
	ErrorCapture *capture = nullptr;
	Ref<MemoryPeer> peer;
	TestRemoteDebugger *debugger = nullptr;
	// New scripts queue a deferred call while a debugger is active.
	MessageQueue *queue = nullptr;

	void SetUp() override {
		if (MessageQueue::get_singleton() == nullptr) {
			queue = memnew(MessageQueue);
		}
		os = memnew(ShiftedClockOS);
		os->set_stdout_enabled(false);
		capture = new ErrorCapture();
		peer.instantiate();
		debugger = memnew(TestRemoteDebugger(peer));
		start_window();
	}

	void TearDown() override {
		if (debugger) {
			memdelete(debugger);
		}
		peer.unref();
		delete capture;
		memdelete(os);
		if (queue) {
			memdelete(queue);
		}
	}

	// Moves the clock past the throttling window and flushes, so a fresh
	// window starts now.
	void start_window() {
		os->shift_usec += 1100000;
		debugger->poll_events(false);
		peer->sent.clear();
	}

	// The data of every sent message of this name, in order; those messages are forgotten.
	std::vector<Array> take(const char *p_name) {
		std::vector<Array> out;
		std::vector<Array> rest;
		for (const Array &msg : peer->sent) {
			if (to_std(msg[0]) == p_name) {
				out.push_back(msg[2]);
			} else {
				rest.push_back(msg);
			}
		}
		peer->sent = rest;
		return out;
	}

	void receive(const String &p_name, const Array &p_data) {
		Array msg;
		msg.push_back(p_name);
		msg.push_back((int64_t)Thread::MAIN_ID);
		msg.push_back(p_data);
		peer->incoming.push_back(msg);
	}

	// The texts and kinds of the single "output" message of one flush.
	std::pair<std::vector<std::string>, std::vector<int>> flush_output() {
		debugger->poll_events(false);
		const std::vector<Array> out = take("output");
		EXPECT_EQ(out.size(), 1u);
		if (out.size() != 1) {
			return {};
		}
		const PackedStringArray texts = out[0][0];
		const PackedInt32Array kinds = out[0][1];
		std::pair<std::vector<std::string>, std::vector<int>> r;
		for (const String &t : texts) {
			r.first.push_back(to_std(t));
		}
		for (int k : kinds) {
			r.second.push_back(k);
		}
		return r;
	}
};

} // namespace

// Printing beyond the per-second budget is cut and marked; the rest of the
// window is dropped, and a new window forwards text again.
TEST_F(RemoteDebuggerMemoryTest, OutputIsCutAtTheCharacterLimit) {
	const std::string kept(32768, 'x');
	for (int length : { 32768, 40000 }) {
		SCOPED_TRACE(length);
		start_window();
		print_line(String::utf8(std::string(length, 'x').c_str()));
		print_line("dropped");
		print_line(""); // Empty text while overflowed: only the markers.
		const auto out = flush_output();
		EXPECT_EQ(out.first, (std::vector<std::string>{ kept + "[...]", "[output overflow, print less text!]", "[...]", "[output overflow, print less text!]" }));
		EXPECT_EQ(out.second, (std::vector<int>{ OUTPUT_LOG, OUTPUT_ERROR, OUTPUT_LOG, OUTPUT_ERROR }));
	}

	start_window();
	print_line("again");
	EXPECT_EQ(flush_output().first, (std::vector<std::string>{ "again" }));
}

// Consecutive plain lines merge into one text; a rich line labels the run before it rich.
TEST_F(RemoteDebuggerMemoryTest, OutputLinesAreJoinedByKind) {
	print_line("a");
	print_line("b");
	print_error("E");
	print_line("c");
	auto out = flush_output();
	EXPECT_EQ(out.first, (std::vector<std::string>{ "a\nb", "E", "c" }));
	EXPECT_EQ(out.second, (std::vector<int>{ 0, 1, 0 }));

	print_line("a");
	print_line_rich("R");
	print_line("b");
	out = flush_output();
	EXPECT_EQ(out.first, (std::vector<std::string>{ "a", "R", "b" }));
	EXPECT_EQ(out.second, (std::vector<int>{ 2, 2, 0 }));
}

// Past the per-second limit one notice replaces the flood; the other kind
// keeps its own budget, and the next window forwards reports again.
TEST_F(RemoteDebuggerMemoryTest, ErrorAndWarningFloodsAreReplacedByOneNotice) {
	struct Case {
		ErrorHandlerType type;
		ErrorHandlerType other;
		const char *code;
		const char *description;
	};
	const Case cases[] = {
		{ ERROR_TYPE_ERROR, ERROR_TYPE_WARNING, "TOO_MANY_ERRORS", "Too many errors! Ignoring errors for up to 1 second." },
		{ ERROR_TYPE_WARNING, ERROR_TYPE_ERROR, "TOO_MANY_WARNINGS", "Too many warnings! Ignoring warnings for up to 1 second." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.code);
		start_window();
		for (int i = 0; i < 402; i++) {
			debugger->send_error("f", "res://a.ov", 7, "E" + String::num_int64(i), "d", false, c.type);
		}
		debugger->send_error("f", "res://a.ov", 8, "other", "d", false, c.other);
		debugger->poll_events(false);
		std::vector<Array> reports = take("error");
		ASSERT_EQ(reports.size(), 402u);
		for (int i = 0; i < 400; i++) {
			ASSERT_EQ(to_std(reports[i][7]), "E" + std::to_string(i));
			ASSERT_EQ(bool(reports[i][9]), c.type == ERROR_TYPE_WARNING);
		}
		EXPECT_EQ(to_std(reports[400][7]), c.code);
		EXPECT_EQ(to_std(reports[400][8]), c.description);
		EXPECT_EQ(bool(reports[400][9]), false);
		EXPECT_EQ(to_std(reports[400][4]), "");
		EXPECT_EQ(int(reports[400][6]), -1);
		EXPECT_EQ(to_std(reports[401][7]), "other");

		start_window();
		debugger->send_error("f", "res://a.ov", 9, "after", "d", false, c.type);
		debugger->poll_events(false);
		reports = take("error");
		ASSERT_EQ(reports.size(), 1u);
		EXPECT_EQ(to_std(reports[0][7]), "after");
	}
}

// Messages the peer refused are counted and reported once they can be sent.
TEST_F(RemoteDebuggerMemoryTest, RefusedMessagesAreReported) {
	peer->refuse = true;
	debugger->send_message("x", Array());
	debugger->send_message("x", Array());
	debugger->poll_events(false); // The notice itself is refused and counted.
	peer->refuse = false;
	debugger->poll_events(false);
	std::vector<Array> reports = take("error");
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(to_std(reports[0][7]), "TOO_MANY_MESSAGES");
	EXPECT_EQ(to_std(reports[0][8]), "Too many messages! 3 messages were dropped. Profiling might misbheave, try raising 'network/limits/debugger/max_queued_messages' in project setting.");
	debugger->poll_events(false);
	EXPECT_TRUE(take("error").empty());
}

// The "profiler" capture switches a registered profiler and refuses malformed requests.
TEST_F(RemoteDebuggerMemoryTest, ProfilerCaptureSwitchesProfilers) {
	Ref<ProbeProfiler> probe;
	probe.instantiate();
	ASSERT_EQ(probe->bind("probe"), OK);

	Array opts;
	opts.push_back(5);
	receive("profiler:probe", arr(true, opts));
	receive("profiler:probe", arr(false));
	debugger->poll_events(false);
	ASSERT_EQ(probe->toggles.size(), 2u);
	EXPECT_TRUE(probe->toggles[0].first);
	EXPECT_EQ(probe->toggles[0].second, opts);
	EXPECT_FALSE(probe->toggles[1].first);
	EXPECT_TRUE(capture->errors.empty());

	struct Case {
		const char *name;
		Array data;
		const char *error;
	};
	const Case cases[] = {
		{ "profiler:probe", Array(), "Condition \"p_data.is_empty()\" is true. Returning: ERR_INVALID_DATA" },
		{ "profiler:probe", arr(1), "Condition \"p_data[0].get_type() != Variant::BOOL\" is true. Returning: ERR_INVALID_DATA" },
		{ "profiler:probe", arr(true, 5), "Condition \"p_data[1].get_type() != Variant::ARRAY\" is true. Returning: ERR_INVALID_DATA" },
		{ "profiler:missing", arr(true), "Condition \"!has_profiler(p_cmd)\" is true. Returning: ERR_UNAVAILABLE" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.error);
		capture->clear();
		receive(c.name, c.data);
		debugger->poll_events(false);
		EXPECT_EQ(capture->texts(), (std::vector<std::string>{ c.error }));
	}
	EXPECT_EQ(probe->toggles.size(), 2u);
	probe->unbind();
}

// Reload requests wait for the next idle poll; reloading everything wins
// over a list of paths given in the same frame.
TEST_F(RemoteDebuggerMemoryTest, ScriptReloadRequests) {
	DebuggedLanguage *lang = memnew(DebuggedLanguage);
	ScriptServer::register_language(lang);
	Ref<TestScript> loaded;
	loaded.instantiate();
	loaded->language = lang;
	loaded->set_path("res://loaded.tst");

	receive("reload_scripts", arr("user://elsewhere.tst", "res://loaded.tst"));
	debugger->poll_events(false);
	EXPECT_TRUE(lang->reloads.empty());
	debugger->poll_events(true);
	ASSERT_EQ(lang->reloads.size(), 1u);
	ASSERT_EQ(lang->reloads[0].size(), 1);
	EXPECT_EQ(Object::cast_to<TestScript>(lang->reloads[0][0]), loaded.ptr());
	EXPECT_TRUE(capture->errors.empty());

	receive("reload_all_scripts", Array());
	receive("reload_scripts", arr("res://loaded.tst"));
	debugger->poll_events(true);
	debugger->poll_events(true);
	EXPECT_EQ(lang->reload_all_count, 1);
	EXPECT_EQ(lang->reloads.size(), 1u);

	// Asked inside a break, applied by the idle poll after it.
	receive("reload_all_scripts", Array());
	receive("continue", Array());
	EngineDebugger::get_script_debugger()->debug(lang);
	EXPECT_EQ(lang->reload_all_count, 1);
	debugger->poll_events(true);
	EXPECT_EQ(lang->reload_all_count, 2);

	loaded.unref();
	ScriptServer::unregister_language(lang);
	memdelete(lang);
}

// "evaluate" runs an expression over the frame's locals with the frame's
// owner as base; a frame without an instance ends the break.
TEST_F(RemoteDebuggerMemoryTest, EvaluateDuringBreak) {
	Engine *engine = memnew(Engine);
	DebuggedLanguage lang;
	Ref<TestScript> script;
	script.instantiate();
	script->language = &lang;
	script->add_method("twice", 1, [](TestScriptInstance *, const Variant **p_args, int, Callable::CallError &) -> Variant { return int64_t(*p_args[0]) * 2; });
	Object *owner = memnew(Object);
	owner->set_script(Variant(script.ptr()));
	lang.frame_instance = owner->get_script_instance();
	ASSERT_NE(lang.frame_instance, nullptr);
	lang.stack.push_back(ScriptLanguage::StackInfo{ "res://a.tst", "f", 3 });
	lang.locals.resize(1);
	lang.locals.write[0].names.push_back("a");
	lang.locals.write[0].values.push_back(4);
	lang.globals.names.push_back("g");
	lang.globals.values.push_back(100);

	receive("evaluate", arr("1 + 2", 0));
	receive("evaluate", arr("twice(a) + g", 0));
	receive("evaluate", arr("a")); // Malformed: refused, the break goes on.
	receive("evaluate", arr("a", 3)); // No instance at frame 3: ends the break.
	EngineDebugger::get_script_debugger()->debug(&lang);

	std::vector<std::string> names;
	for (const Array &msg : peer->sent) {
		if (to_std(msg[0]) != "error") {
			names.push_back(to_std(msg[0]));
		}
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "debug_enter", "evaluation_return", "evaluation_return", "debug_exit" }));
	const std::vector<Array> results = take("evaluation_return");
	ASSERT_EQ(results.size(), 2u);
	EXPECT_EQ(results[0], arr("1 + 2", 3, 2, 3));
	EXPECT_EQ(results[1], arr("twice(a) + g", 3, 2, 108));
	EXPECT_EQ(capture->shown(), (std::vector<std::string>{ "Malformed evaluate request." }));

	memdelete(owner);
	memdelete(engine);
}

// With a "Performance" singleton the debugger sends its monitors at most
// once a second, the custom monitor names only when they changed, and nil
// for a custom monitor that is not a number.
TEST_F(RemoteDebuggerMemoryTest, PerformanceProfilerReportsMonitors) {
	memdelete(debugger);
	debugger = nullptr;
	Engine *engine = memnew(Engine);
	TestScriptLanguage lang;
	Ref<TestScript> script;
	script.instantiate();
	script->language = &lang;
	uint64_t modified = 5;
	script->add_method("get_custom_monitor_names", 0, [](TestScriptInstance *, const Variant **, int, Callable::CallError &) -> Variant { return arr("custom/a", "custom/b"); });
	script->add_method("get_custom_monitor_types", 0, [](TestScriptInstance *, const Variant **, int, Callable::CallError &) -> Variant { return arr(0, 0); });
	script->add_method("get_monitor_modification_time", 0, [&](TestScriptInstance *, const Variant **, int, Callable::CallError &) -> Variant { return modified; });
	script->add_method("get_monitor", 1, [](TestScriptInstance *, const Variant **p_args, int, Callable::CallError &) -> Variant { return int64_t(*p_args[0]) * 10; });
	script->add_method("get_custom_monitor", 1, [](TestScriptInstance *, const Variant **p_args, int, Callable::CallError &) -> Variant {
		return String(*p_args[0]) == "custom/a" ? Variant(1.5) : Variant("text");
	});
	script->add_property(PropertyInfo(Variant::INT, "MONITOR_MAX"), 2);
	Object *performance = memnew(Object);
	performance->set_script(Variant(script.ptr()));
	engine->add_singleton(Engine::Singleton("Performance", performance));

	debugger = memnew(TestRemoteDebugger(peer));
	EXPECT_TRUE(EngineDebugger::is_profiling("performance"));
	peer->sent.clear();

	debugger->frame_update(0, 0, 0, 0);
	debugger->frame_update(0, 0, 0, 0); // Within the same second: nothing.
	EXPECT_EQ(take("performance:profile_names"), (std::vector<Array>{ arr(arr("custom/a", "custom/b"), arr(0, 0)) }));
	EXPECT_EQ(take("performance:profile_frame"), (std::vector<Array>{ arr(0, 10, 1.5, Variant()) }));
	EXPECT_EQ(capture->shown(), (std::vector<std::string>{ "Value of custom monitor 'custom/b' is not a number." }));

	// A second later the values come again; the names only once they changed.
	os->shift_usec += 1000000;
	debugger->frame_update(0, 0, 0, 0);
	EXPECT_TRUE(take("performance:profile_names").empty());
	os->shift_usec += 1000000;
	modified = 6;
	debugger->frame_update(0, 0, 0, 0);
	const std::vector<Array> names = take("performance:profile_names");
	EXPECT_EQ(names.size(), 1u);

	// The front end switches it off through the "profiler" capture.
	receive("profiler:performance", arr(false));
	debugger->poll_events(false);
	EXPECT_FALSE(EngineDebugger::is_profiling("performance"));

	memdelete(debugger);
	debugger = nullptr;
	memdelete(performance);
	memdelete(engine);
}
