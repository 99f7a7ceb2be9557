#include "core/core_bind_logger.h"

#include "core/core_globals.h"
#include "core/object/class_db.h"
#include "core/object/test_script_language.h"
#include "core/os/os.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// What the hooks of one script logger received.
struct Received {
	std::mutex mutex;
	// "message|error flag" for each message.
	std::vector<std::string> messages;
	struct Error {
		std::string function, file, code, rationale;
		int64_t line = 0;
		bool editor_notify = false;
		int64_t type = -1;
		Array backtraces;
	};
	std::vector<Error> errors;

	size_t message_count() {
		std::lock_guard<std::mutex> lock(mutex);
		return messages.size();
	}
};

// Keeps what reaches the chain behind the bridge.
class RecordingLogger : public ::Logger {
public:
	std::mutex mutex;
	std::vector<std::string> lines;

	void log_message(const char *p_format, va_list p_list, bool p_err) override {
		char buffer[512];
		vsnprintf(buffer, sizeof(buffer), p_format, p_list);
		std::lock_guard<std::mutex> lock(mutex);
		lines.push_back(buffer);
	}
};

// An OS whose logger chain is the bridge followed by a recording logger, a
// ready script language and helpers to make script loggers.
class CoreBindLoggerTest : public ::testing::Test {
protected:
	TestScriptLanguageScope scope;
	OS *os = nullptr;
	CoreBind::LoggerBind *bridge = nullptr;
	RecordingLogger *behind = nullptr;
	bool was_ready = false;

	void SetUp() override {
		ClassDB::register_class<ScriptBacktrace>();
		ClassDB::register_class<CoreBind::Logger>();
		ASSERT_EQ(OS::get_singleton(), nullptr);
		os = memnew(OS);
		bridge = memnew(CoreBind::LoggerBind);
		behind = memnew(RecordingLogger);
		Vector<::Logger *> loggers;
		loggers.push_back(bridge);
		loggers.push_back(behind);
		os->set_logger(memnew(CompositeLogger(loggers)));
		was_ready = CoreGlobals::print_ready;
		CoreGlobals::print_ready = true;
	}

	void TearDown() override {
		CoreGlobals::print_ready = was_ready;
		memdelete(os);
	}

	// A script logger; without p_errors it has no _log_error hook. p_inside
	// runs inside each hook, after the call was recorded.
	Ref<CoreBind::Logger> make_logger(Received *p_received, bool p_errors = true, std::function<void()> p_inside = nullptr) {
		Ref<TestScript> script = scope.new_script();
		script->add_method("_log_message", 2, [p_received, p_inside](TestScriptInstance *, const Variant **p_args, int p_argcount, Callable::CallError &) -> Variant {
			{
				std::lock_guard<std::mutex> lock(p_received->mutex);
				p_received->messages.push_back(to_std(*p_args[0]) + "|" + (p_args[1]->operator bool() ? "1" : "0"));
			}
			if (p_inside) {
				p_inside();
			}
			return Variant();
		});
		if (p_errors) {
			script->add_method("_log_error", 8, [p_received, p_inside](TestScriptInstance *, const Variant **p_args, int p_argcount, Callable::CallError &) -> Variant {
				Received::Error e;
				e.function = to_std(*p_args[0]);
				e.file = to_std(*p_args[1]);
				e.line = *p_args[2];
				e.code = to_std(*p_args[3]);
				e.rationale = to_std(*p_args[4]);
				e.editor_notify = *p_args[5];
				e.type = *p_args[6];
				e.backtraces = *p_args[7];
				{
					std::lock_guard<std::mutex> lock(p_received->mutex);
					p_received->errors.push_back(e);
				}
				if (p_inside) {
					p_inside();
				}
				return Variant();
			});
		}
		Ref<CoreBind::Logger> logger;
		logger.instantiate();
		logger->set_script(Variant(script.ptr()));
		return logger;
	}
};

} // namespace

TEST_F(CoreBindLoggerTest, MessagesAndReportsReachTheHooks) {
	Received received;
	bridge->loggers.push_back(make_logger(&received));

	os->print("hello %d\n", 1);
	os->printerr("oops\n");
	// A message longer than the stack buffer arrives whole.
	const std::string long_text(3000, 'y');
	os->print("%s", long_text.c_str());
	ASSERT_EQ(received.messages.size(), 3u);
	EXPECT_EQ(received.messages[0], "hello 1\n|0");
	EXPECT_EQ(received.messages[1], "oops\n|1");
	EXPECT_EQ(received.messages[2], long_text + "|0");

	// Through the bridge itself: every argument, the backtraces as a typed array.
	Ref<ScriptBacktrace> backtrace;
	backtrace.instantiate();
	Vector<Ref<ScriptBacktrace>> backtraces;
	backtraces.push_back(backtrace);
	bridge->log_error("fn", "core/a.cpp", 17, "p_x < 0", "Bad x", true, ERROR_TYPE_SHADER, backtraces);
	bridge->log_error("fn", "core/a.cpp", 18, "p_x < 0", "", false, ERROR_TYPE_WARNING, Vector<Ref<ScriptBacktrace>>());
	ASSERT_EQ(received.errors.size(), 2u);
	const Received::Error &e = received.errors[0];
	EXPECT_EQ(e.function, "fn");
	EXPECT_EQ(e.file, "core/a.cpp");
	EXPECT_EQ(e.line, 17);
	EXPECT_EQ(e.code, "p_x < 0");
	EXPECT_EQ(e.rationale, "Bad x");
	EXPECT_TRUE(e.editor_notify);
	EXPECT_EQ(e.type, CoreBind::Logger::ERROR_TYPE_SHADER);
	ASSERT_EQ(e.backtraces.size(), 1);
	EXPECT_TRUE(e.backtraces.is_typed());
	EXPECT_EQ(e.backtraces.get_typed_class_name(), StringName("ScriptBacktrace"));
	EXPECT_EQ((Object *)e.backtraces[0], backtrace.ptr());
	// No backtraces: an empty typed array.
	EXPECT_EQ(received.errors[1].type, CoreBind::Logger::ERROR_TYPE_WARNING);
	EXPECT_EQ(received.errors[1].backtraces.size(), 0);
	EXPECT_TRUE(received.errors[1].backtraces.is_typed());

	// A report from the error printer, with the ready language's backtrace.
	ERR_PRINT("from the printer");
	ASSERT_EQ(received.errors.size(), 3u);
	EXPECT_EQ(received.errors[2].code, "from the printer");
	EXPECT_EQ(received.errors[2].file, "tests/core/test_core_bind_logger.cpp");
	EXPECT_EQ(received.errors[2].backtraces.size(), 1);
}

TEST_F(CoreBindLoggerTest, PrintSwitchesGateTheBridge) {
	Received received;
	bridge->loggers.push_back(make_logger(&received));

	CoreGlobals::print_line_enabled = false;
	bridge->logf("dropped\n");
	bridge->log_formatted_error("kept\n");
	CoreGlobals::print_line_enabled = true;

	CoreGlobals::print_error_enabled = false;
	bridge->log_formatted_error("dropped\n");
	bridge->log_error("fn", "a.cpp", 1, "code", "", false, ERROR_TYPE_ERROR, Vector<Ref<ScriptBacktrace>>());
	CoreGlobals::print_error_enabled = true;

	EXPECT_EQ(received.messages, std::vector<std::string>{ "kept\n|1" });
	EXPECT_TRUE(received.errors.empty());
}

TEST_F(CoreBindLoggerTest, LoggersAreCalledInOrderAndRemovedKeepingIt) {
	std::vector<std::string> order;
	Received a, b, c;
	Ref<CoreBind::Logger> la = make_logger(&a, true, [&] { order.push_back("a"); });
	Ref<CoreBind::Logger> lb = make_logger(&b, true, [&] { order.push_back("b"); });
	Ref<CoreBind::Logger> lc = make_logger(&c, true, [&] { order.push_back("c"); });
	bridge->loggers.push_back(la);
	bridge->loggers.push_back(lb);
	bridge->loggers.push_back(lc);
	os->print("one");
	EXPECT_EQ(order, (std::vector<std::string>{ "a", "b", "c" }));

	EXPECT_EQ(bridge->loggers.find(lb), 1);
	bridge->loggers.remove_at(0);
	EXPECT_EQ(bridge->loggers.find(la), -1);
	EXPECT_EQ(bridge->loggers.find(lb), 0);
	order.clear();
	os->print("two");
	EXPECT_EQ(order, (std::vector<std::string>{ "b", "c" }));

	{
		ErrorCapture capture;
		bridge->loggers.remove_at(5);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].function, "remove_at");
		EXPECT_EQ(capture.errors[0].error, "Index p_index = 5 is out of bounds (count = 2).");
	}
	EXPECT_EQ(bridge->loggers.size(), 2u);

	EXPECT_TRUE(bridge->loggers.erase(lc));
	EXPECT_FALSE(bridge->loggers.erase(lc));
	order.clear();
	os->print("three");
	EXPECT_EQ(order, std::vector<std::string>{ "b" });

	// Clearing drops the references: a logger nobody else holds is freed.
	const ObjectID id = lb->get_instance_id();
	lb.unref();
	bridge->loggers.clear();
	EXPECT_TRUE(bridge->loggers.is_empty());
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(CoreBindLoggerTest, ALoggerWithoutTheErrorHookDropsReports) {
	Received received;
	bridge->loggers.push_back(make_logger(&received, false));
	ErrorCapture capture;
	bridge->log_error("fn", "a.cpp", 1, "code", "why", false, ERROR_TYPE_ERROR, Vector<Ref<ScriptBacktrace>>());
	os->print("still here");
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(received.messages, std::vector<std::string>{ "still here|0" });
}

TEST_F(CoreBindLoggerTest, AHookThatLogsDoesNotReenterTheBridge) {
	Received first, second;
	// Every hook prints and reports an error of its own.
	bridge->loggers.push_back(make_logger(&first, true, [this] {
		os->print("nested print\n");
		ERR_PRINT("nested report");
	}));
	bridge->loggers.push_back(make_logger(&second));

	os->print("outer\n");
	// Each script logger saw the outer message only...
	EXPECT_EQ(first.messages, std::vector<std::string>{ "outer\n|0" });
	EXPECT_EQ(second.messages, std::vector<std::string>{ "outer\n|0" });
	EXPECT_TRUE(first.errors.empty());
	EXPECT_TRUE(second.errors.empty());
	// ...while the nested lines still reached the other loggers of the chain.
	ASSERT_GE(behind->lines.size(), 3u);
	EXPECT_EQ(behind->lines[0], "nested print\n");
	EXPECT_EQ(behind->lines[1], "ERROR: nested report\n");
	EXPECT_EQ(behind->lines.back(), "outer\n");

	// After the hooks return the bridge forwards again.
	bridge->log_error("fn", "a.cpp", 1, "code", "after", false, ERROR_TYPE_ERROR, Vector<Ref<ScriptBacktrace>>());
	ASSERT_EQ(first.errors.size(), 1u);
	EXPECT_EQ(first.errors[0].rationale, "after");
	ASSERT_EQ(second.errors.size(), 1u);
}

TEST_F(CoreBindLoggerTest, ThreadsLogWhileTheListChanges) {
	Received steady, coming_and_going;
	// Held here too, so that the bridge's copies never bring a count to or from one.
	Ref<CoreBind::Logger> steady_logger = make_logger(&steady);
	bridge->loggers.push_back(steady_logger);
	Ref<CoreBind::Logger> transient = make_logger(&coming_and_going);

	constexpr int THREADS = 4;
	constexpr int MESSAGES = 300;
	std::atomic<bool> go = false;
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t] {
			while (!go) {
				std::this_thread::yield();
			}
			for (int i = 0; i < MESSAGES; i++) {
				os->print("%d:%d", t, i);
			}
		});
	}
	go = true;
	for (int i = 0; i < 200; i++) {
		bridge->loggers.push_back(transient);
		bridge->loggers.erase(transient);
	}
	for (std::thread &thread : threads) {
		thread.join();
	}

	EXPECT_EQ(steady.message_count(), (size_t)(THREADS * MESSAGES));
	EXPECT_LE(coming_and_going.message_count(), (size_t)(THREADS * MESSAGES));
	EXPECT_EQ(bridge->loggers.size(), 1u);
}
