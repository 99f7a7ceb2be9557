#include "core/extension/orvex_instance.h"

#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "test_utils.h"
#include "tests/support/bind_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvex_instance_test {

class NotedMainLoop : public MainLoop {
	OVCLASS(NotedMainLoop, MainLoop);

public:
	int initialized = 0;
	std::vector<int> notifications;

	void initialize() override { initialized++; }

protected:
	void _notification(int p_what) { notifications.push_back(p_what); }
};

class LoopOS : public OS {
public:
	MainLoop *main_loop = nullptr;
	MainLoop *get_main_loop() const override { return main_loop; }
};

// The engine stages, scripted: what each answers, and every call in order.
struct StageDouble {
	static inline Error setup2_result = OK;
	static inline int start_result = 0;
	static inline int quit_at_iteration = 3;
	static inline int iterations = 0;
	static inline bool set_main_loop = true;
	static inline std::vector<std::string> calls;
	static inline LoopOS *os = nullptr;
	static inline NotedMainLoop *loop = nullptr;

	static Error setup2(bool p_show_boot_logo) {
		calls.push_back(p_show_boot_logo ? "setup2:logo" : "setup2");
		return setup2_result;
	}
	static int start() {
		calls.push_back("start");
		if (start_result == 0 && set_main_loop) {
			os->main_loop = loop;
		}
		return start_result;
	}
	static bool iteration() {
		calls.push_back("iteration");
		return ++iterations >= quit_at_iteration;
	}
	static void process_events() {
		calls.push_back("process_events");
	}

	static OrvexInstance::Stages stages() {
		OrvexInstance::Stages s;
		s.setup2 = &setup2;
		s.start = &start;
		s.iteration = &iteration;
		s.process_events = &process_events;
		return s;
	}
};

class OrvexInstanceTest : public ::testing::Test {
protected:
	LoopOS *os = nullptr;
	NotedMainLoop *loop = nullptr;
	ErrorCapture *capture = nullptr;
	PrintHandlerList printed_handler;
	std::vector<std::string> printed;
	OrvexInstance *instance = nullptr;

	static void _print(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
		((OrvexInstanceTest *)p_userdata)->printed.push_back(to_std(p_string));
	}

	void SetUp() override {
		ASSERT_EQ(OS::get_singleton(), nullptr);
		os = memnew(LoopOS);
		os->set_stdout_enabled(false);
		capture = new ErrorCapture;
		printed_handler.callback = &_print;
		printed_handler.userdata = this;
		add_print_handler(&printed_handler);
		loop = memnew(NotedMainLoop);
		StageDouble::setup2_result = OK;
		StageDouble::start_result = 0;
		StageDouble::quit_at_iteration = 3;
		StageDouble::iterations = 0;
		StageDouble::set_main_loop = true;
		StageDouble::calls.clear();
		StageDouble::os = os;
		StageDouble::loop = loop;
		instance = memnew(OrvexInstance(StageDouble::stages()));
	}

	void TearDown() override {
		memdelete(instance);
		remove_print_handler(&printed_handler);
		delete capture;
		memdelete(loop);
		memdelete(os);
	}
};

TEST_F(OrvexInstanceTest, StartRunsTheStagesAndInitialisesTheMainLoop) {
	EXPECT_FALSE(instance->is_started());
	EXPECT_TRUE(instance->start());
	EXPECT_TRUE(instance->is_started());
	EXPECT_EQ(StageDouble::calls, (std::vector<std::string>{ "setup2:logo", "start" }));
	EXPECT_EQ(loop->initialized, 1);
	EXPECT_TRUE(capture->errors.empty());
}

TEST_F(OrvexInstanceTest, FailedStagesLeaveTheInstanceNotStarted) {
	StageDouble::setup2_result = ERR_CANT_CREATE;
	EXPECT_FALSE(instance->start());
	EXPECT_FALSE(instance->is_started());
	EXPECT_EQ(StageDouble::calls, (std::vector<std::string>{ "setup2:logo" }));

	OrvexInstance *second = memnew(OrvexInstance(StageDouble::stages()));
	StageDouble::calls.clear();
	StageDouble::setup2_result = OK;
	StageDouble::start_result = 1;
	EXPECT_FALSE(second->start());
	EXPECT_FALSE(second->is_started());
	EXPECT_EQ(StageDouble::calls, (std::vector<std::string>{ "setup2:logo", "start" }));
	EXPECT_EQ(loop->initialized, 0);
	memdelete(second);

	// Started without a main loop: nothing to initialise, still started.
	OrvexInstance *third = memnew(OrvexInstance(StageDouble::stages()));
	StageDouble::start_result = 0;
	StageDouble::set_main_loop = false;
	EXPECT_TRUE(third->start());
	EXPECT_EQ(loop->initialized, 0);
	memdelete(third);
}

TEST_F(OrvexInstanceTest, SecondStartIsRefusedAndRunsNoStage) {
	ASSERT_TRUE(instance->start());
	StageDouble::calls.clear();
	EXPECT_FALSE(instance->start());
	EXPECT_TRUE(StageDouble::calls.empty());
	EXPECT_TRUE(instance->is_started());
	EXPECT_EQ(capture->errors.size(), 1u);

	// Also after a failed first start: the second stage ran already.
	OrvexInstance *failed = memnew(OrvexInstance(StageDouble::stages()));
	StageDouble::start_result = 1;
	EXPECT_FALSE(failed->start());
	StageDouble::calls.clear();
	StageDouble::start_result = 0;
	EXPECT_FALSE(failed->start());
	EXPECT_TRUE(StageDouble::calls.empty());
	EXPECT_EQ(capture->errors.size(), 2u);
	memdelete(failed);
}

TEST_F(OrvexInstanceTest, IterationRunsFramesUntilTheLoopAsksToQuit) {
	ASSERT_TRUE(instance->start());
	StageDouble::calls.clear();
	EXPECT_FALSE(instance->iteration());
	EXPECT_FALSE(instance->iteration());
	EXPECT_TRUE(instance->iteration());
	EXPECT_EQ(StageDouble::calls, (std::vector<std::string>{ "process_events", "iteration", "process_events", "iteration", "process_events", "iteration" }));
}

TEST_F(OrvexInstanceTest, IterationBeforeStartIsRefused) {
	EXPECT_TRUE(instance->iteration());
	EXPECT_TRUE(StageDouble::calls.empty());
	EXPECT_EQ(capture->errors.size(), 1u);
}

TEST_F(OrvexInstanceTest, WithoutStagesNothingStarts) {
	OrvexInstance *bare = memnew(OrvexInstance);
	EXPECT_FALSE(bare->start());
	EXPECT_FALSE(bare->is_started());
	EXPECT_EQ(capture->errors.size(), 1u);
	EXPECT_TRUE(bare->iteration());
	memdelete(bare);
}

TEST_F(OrvexInstanceTest, EventsReachTheMainLoopOnlyOnceStarted) {
	struct Event {
		void (OrvexInstance::*method)();
		int notification;
		const char *verbose_line;
	};
	const Event events[] = {
		{ &OrvexInstance::focus_in, MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN, "OrvexInstance::focus_in()" },
		{ &OrvexInstance::focus_out, MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT, "OrvexInstance::focus_out()" },
		{ &OrvexInstance::pause, MainLoop::NOTIFICATION_APPLICATION_PAUSED, "OrvexInstance::pause()" },
		{ &OrvexInstance::resume, MainLoop::NOTIFICATION_APPLICATION_RESUMED, "OrvexInstance::resume()" },
	};
	os->main_loop = loop;
	os->set_verbose_stdout(true);
	loop->notifications.clear(); // What its creation sent.
	for (const Event &e : events) {
		(instance->*e.method)();
	}
	EXPECT_TRUE(loop->notifications.empty());
	ASSERT_EQ(printed.size(), 4u);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(printed[i], events[i].verbose_line);
	}

	ASSERT_TRUE(instance->start());
	os->set_verbose_stdout(false);
	printed.clear();
	for (const Event &e : events) {
		loop->notifications.clear();
		(instance->*e.method)();
		EXPECT_EQ(loop->notifications, std::vector<int>{ e.notification }) << e.verbose_line;
	}
	EXPECT_TRUE(printed.empty());
}

TEST(OrvexInstanceBinding, SevenMethodsWithDefaultFlags) {
	ClassDB::register_abstract_class<OrvexInstance>();
	EXPECT_FALSE(ClassDB::can_instantiate("OrvexInstance"));
	bind_table::expect_methods("OrvexInstance", {
			{ "start", {}, Variant::BOOL, false, {} },
			{ "is_started", {}, Variant::BOOL, false, {} },
			{ "iteration", {}, Variant::BOOL, false, {} },
			{ "focus_in", {}, bind_table::NONE, false, {} },
			{ "focus_out", {}, bind_table::NONE, false, {} },
			{ "pause", {}, bind_table::NONE, false, {} },
			{ "resume", {}, bind_table::NONE, false, {} },
	});
}

} // namespace orvex_instance_test
