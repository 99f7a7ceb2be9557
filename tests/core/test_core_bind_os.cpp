#include "core/core_bind_logger.h"
#include "core/core_bind_os.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/os/os.h"
#include "core/object/test_script_language.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A platform that records what the script-facing OS hands it.
class ScriptedOS : public ::OS {
public:
	// execute
	String last_path;
	std::vector<String> last_args;
	bool last_read_stderr = false;
	bool last_pipe_given = false;
	Error execute_result = OK;
	String execute_output = "out";
	int execute_exit = 3;
	// create_process
	Error create_result = OK;
	ProcessID next_pid = 4242;
	// kill, standard input, delays, features
	std::vector<ProcessID> killed;
	std::vector<int64_t> stdin_sizes;
	mutable std::vector<uint32_t> delays;
	int internal_checks = 0;

	int get_process_id() const override { return 777; }
	String get_executable_path() const override { return "/engine/run"; }

	Error execute(const String &p_path, const List<String> &p_arguments, String *r_pipe, int *r_exitcode, bool read_stderr, Mutex *p_pipe_mutex, bool p_open_console) override {
		last_path = p_path;
		last_args.clear();
		for (const String &a : p_arguments) {
			last_args.push_back(a);
		}
		last_read_stderr = read_stderr;
		last_pipe_given = r_pipe != nullptr;
		if (execute_result != OK) {
			return execute_result;
		}
		*r_pipe += execute_output;
		*r_exitcode = execute_exit;
		return OK;
	}
	Error create_process(const String &p_path, const List<String> &p_arguments, ProcessID *r_child_id, bool p_open_console) override {
		last_path = p_path;
		last_args.clear();
		for (const String &a : p_arguments) {
			last_args.push_back(a);
		}
		if (create_result != OK) {
			return create_result;
		}
		*r_child_id = next_pid;
		return OK;
	}
	Error kill(const ProcessID &p_pid) override {
		killed.push_back(p_pid);
		return OK;
	}
	String read_string_from_stdin(int64_t p_buffer_size) override {
		stdin_sizes.push_back(p_buffer_size);
		return "line";
	}
	Vector<uint8_t> read_buffer_from_stdin(int64_t p_buffer_size) override {
		stdin_sizes.push_back(p_buffer_size);
		Vector<uint8_t> data;
		data.push_back(7);
		return data;
	}
	void delay_usec(uint32_t p_usec) const override { delays.push_back(p_usec); }
	bool _check_internal_feature_support(const String &p_feature) override {
		internal_checks++;
		return p_feature == "asked";
	}
};

class CoreBindOSTest : public ::testing::Test {
protected:
	ScriptedOS *platform = nullptr;
	CoreBind::OS *os = nullptr;

	void SetUp() override {
		ASSERT_EQ(::OS::get_singleton(), nullptr);
		platform = memnew(ScriptedOS);
		ClassDB::register_class<CoreBind::OS>();
		os = memnew(CoreBind::OS);
	}
	void TearDown() override {
		memdelete(os);
		memdelete(platform);
	}
};

Vector<String> strings(std::initializer_list<const char *> p_items) {
	Vector<String> ret;
	for (const char *s : p_items) {
		ret.push_back(s);
	}
	return ret;
}

} // namespace

TEST_F(CoreBindOSTest, ExecuteConvertsArgumentsAndAppendsOutput) {
	Array output;
	output.push_back(1);
	output.push_back(2);
	EXPECT_EQ(os->execute("/bin/prog", strings({ "a b", "c;d" }), output, true), 3);
	EXPECT_EQ(platform->last_path, String("/bin/prog"));
	ASSERT_EQ(platform->last_args.size(), 2u);
	EXPECT_EQ(platform->last_args[0], String("a b"));
	EXPECT_EQ(platform->last_args[1], String("c;d"));
	EXPECT_TRUE(platform->last_read_stderr);
	EXPECT_TRUE(platform->last_pipe_given);
	ASSERT_EQ(output.size(), 3);
	EXPECT_EQ(String(output[2]), String("out"));

	// Without an array of its own the shared default stays empty.
	EXPECT_EQ(os->execute("/bin/prog", Vector<String>(), ClassDB::empty_array_default), 3);
	EXPECT_TRUE(ClassDB::empty_array_default.is_empty());

	// A failed run gives -1 and still appends its (empty) output.
	platform->execute_result = ERR_CANT_FORK;
	Array failed;
	EXPECT_EQ(os->execute("/bin/prog", Vector<String>(), failed), -1);
	ASSERT_EQ(failed.size(), 1);
	EXPECT_EQ(String(failed[0]), String());
}

TEST_F(CoreBindOSTest, ProcessIdsOrMinusOne) {
	EXPECT_EQ(os->create_process("/bin/prog", strings({ "x" })), 4242);
	EXPECT_EQ(os->create_instance(strings({ "--flag" })), 4242);
	EXPECT_EQ(platform->last_path, String("/engine/run"));
	ASSERT_EQ(platform->last_args.size(), 1u);
	EXPECT_EQ(platform->last_args[0], String("--flag"));

	platform->create_result = ERR_CANT_FORK;
	EXPECT_EQ(os->create_process("/bin/prog", Vector<String>()), -1);
	EXPECT_EQ(os->create_instance(Vector<String>()), -1);
	EXPECT_EQ(os->get_process_id(), 777);
}

TEST_F(CoreBindOSTest, KillRefusesGroupsAndTheEngineItself) {
	ErrorCapture capture;
	for (int pid : { 0, -1, -5, 777 }) {
		capture.clear();
		EXPECT_EQ(os->kill(pid), ERR_INVALID_PARAMETER) << pid;
		EXPECT_EQ(capture.errors.size(), 1u) << pid;
	}
	EXPECT_TRUE(platform->killed.empty());
	EXPECT_EQ(os->kill(1234), OK);
	ASSERT_EQ(platform->killed.size(), 1u);
	EXPECT_EQ(platform->killed[0], 1234);
}

TEST_F(CoreBindOSTest, StandardInputSizesAreChecked) {
	ErrorCapture capture;
	for (int64_t size : { (int64_t)-1, (int64_t)0, CoreBind::OS::STDIN_BUFFER_MAX + 1, INT64_MAX, INT64_MIN }) {
		capture.clear();
		EXPECT_TRUE(os->read_string_from_stdin(size).is_empty()) << size;
		EXPECT_TRUE(os->read_buffer_from_stdin(size).is_empty()) << size;
		EXPECT_EQ(capture.errors.size(), 2u) << size;
	}
	EXPECT_TRUE(platform->stdin_sizes.empty());

	EXPECT_EQ(os->read_string_from_stdin(), String("line"));
	EXPECT_EQ(os->read_buffer_from_stdin(CoreBind::OS::STDIN_BUFFER_MAX).size(), 1);
	EXPECT_EQ(platform->stdin_sizes, (std::vector<int64_t>{ 1024, CoreBind::OS::STDIN_BUFFER_MAX }));
}

TEST_F(CoreBindOSTest, DelaysAreCheckedAndLongOnesSleepInFull) {
	ErrorCapture capture;
	os->delay_usec(-1);
	os->delay_msec(-1);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].message, "Can't sleep for -1 microseconds. The delay provided must be greater than or equal to 0 microseconds.");
	EXPECT_EQ(capture.errors[1].error, "Condition \"p_msec < 0\" is true.");
	EXPECT_TRUE(platform->delays.empty());

	os->delay_usec(0);
	os->delay_msec(0);
	EXPECT_EQ(platform->delays, (std::vector<uint32_t>{ 0, 0 }));

	// 5,000,000 ms is more microseconds than 32 bits hold: it goes in parts
	// that add up to the whole wait.
	platform->delays.clear();
	os->delay_msec(5000000);
	uint64_t total = 0;
	for (uint32_t part : platform->delays) {
		total += part;
	}
	EXPECT_EQ(total, 5000000000ull);
	EXPECT_EQ(platform->delays.size(), 2u);
}

TEST_F(CoreBindOSTest, FeatureAnswersAreKept) {
	EXPECT_TRUE(os->has_feature("asked"));
	EXPECT_TRUE(os->has_feature("asked"));
	EXPECT_EQ(platform->internal_checks, 1);
	EXPECT_FALSE(os->has_feature("other"));
	EXPECT_EQ(platform->internal_checks, 2);
	EXPECT_TRUE(os->has_feature("threads"));
	EXPECT_FALSE(os->has_feature("nothreads"));
}

TEST_F(CoreBindOSTest, ShellWarnsAboutEnginePaths) {
	ErrorCapture capture;
	struct Case {
		const char *uri;
		const char *protocol; // The protocol the warning names, or null.
	};
	const Case cases[] = {
		{ "res://icon.png", "res://" },
		{ "user://save.dat", "user://" },
		{ "https://example.com/res://x", nullptr },
	};
	for (const Case &c : cases) {
		capture.clear();
		EXPECT_EQ(os->shell_open(c.uri), ERR_UNAVAILABLE) << c.uri;
		EXPECT_EQ(os->shell_show_in_file_manager(c.uri), ERR_UNAVAILABLE) << c.uri;
		if (!c.protocol) {
			EXPECT_TRUE(capture.errors.empty()) << c.uri;
			continue;
		}
		ASSERT_EQ(capture.errors.size(), 2u) << c.uri;
		EXPECT_EQ(capture.errors[0].type, ERROR_TYPE_WARNING);
		EXPECT_EQ(capture.errors[0].function, "shell_open");
		EXPECT_EQ(capture.errors[1].function, "shell_show_in_file_manager");
		EXPECT_NE(capture.errors[0].error.find(std::string("\"") + c.protocol + "\""), std::string::npos);
	}
}

TEST_F(CoreBindOSTest, EntropyAndSingleton) {
	EXPECT_TRUE(os->get_entropy(0).is_empty());
	EXPECT_EQ(os->get_entropy(16).size(), 16);
	EXPECT_EQ(os->get_main_thread_id(), 1u);
	EXPECT_FALSE(os->is_debug_build());

	EXPECT_EQ(CoreBind::OS::get_singleton(), os);
	CoreBind::OS *extra = memnew(CoreBind::OS);
	memdelete(extra);
	EXPECT_EQ(CoreBind::OS::get_singleton(), os);
}

TEST_F(CoreBindOSTest, ScriptLoggers) {
	ErrorCapture capture;
	Ref<CoreBind::Logger> logger;
	logger.instantiate();

	os->remove_logger(logger);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Could not remove logger, as it hasn't been added.");

	capture.clear();
	os->add_logger(logger);
	os->add_logger(logger);
	os->add_logger(Ref<CoreBind::Logger>());
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].message, "Could not add logger, as it has already been added.");
	EXPECT_EQ(capture.errors[1].error, "Condition \"p_logger.is_null()\" is true.");

	capture.clear();
	os->remove_logger(logger);
	EXPECT_TRUE(capture.errors.empty());
	os->remove_logger(logger);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(CoreBindOSTest, Bindings) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("OS", &methods, true);
	EXPECT_EQ(methods.size(), 83);
	EXPECT_EQ(ClassDB::get_integer_constant("OS", "RENDERING_DRIVER_METAL"), 3);
	EXPECT_EQ(ClassDB::get_integer_constant("OS", "SYSTEM_DIR_RINGTONES"), 7);
	EXPECT_EQ(ClassDB::get_integer_constant("OS", "STD_HANDLE_PIPE"), 3);
	EXPECT_EQ((int64_t)ClassDB::get_property_default_value("OS", "low_processor_usage_mode_sleep_usec"), 6900);

	// A call without the output array leaves the shared default alone.
	MethodBind *bind = ClassDB::get_method("OS", "execute");
	ASSERT_NE(bind, nullptr);
	const Variant path = "/bin/prog";
	const Variant args = strings({ "x" });
	const Variant *argv[2] = { &path, &args };
	Callable::CallError ce;
	const Variant result = bind->call(os, argv, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ((int64_t)result, 3);
	EXPECT_TRUE(ClassDB::empty_array_default.is_empty());

	// Script ids are 32-bit and sign-extended: -1 stays a refused group id.
	ErrorCapture capture;
	bind = ClassDB::get_method("OS", "kill");
	const Variant minus_one = -1;
	const Variant *kill_args[1] = { &minus_one };
	EXPECT_EQ((int64_t)bind->call(os, kill_args, 1, ce), (int64_t)ERR_INVALID_PARAMETER);
	EXPECT_TRUE(platform->killed.empty());
}

TEST_F(CoreBindOSTest, ScriptLoggersOfAShutDownLanguageGo) {
	ErrorCapture capture;
	TestScriptLanguage *lang_a = memnew(TestScriptLanguage);
	TestScriptLanguage *lang_b = memnew(TestScriptLanguage);
	Ref<TestScript> script_a;
	script_a.instantiate();
	script_a->language = lang_a;
	Ref<TestScript> script_b;
	script_b.instantiate();
	script_b->language = lang_b;

	Ref<CoreBind::Logger> loggers[4];
	for (Ref<CoreBind::Logger> &logger : loggers) {
		logger.instantiate();
	}
	loggers[0]->set_script_instance(memnew(TestScriptInstance(script_a, loggers[0].ptr())));
	loggers[2]->set_script_instance(memnew(TestScriptInstance(script_b, loggers[2].ptr())));
	loggers[3]->set_script_instance(memnew(TestScriptInstance(script_a, loggers[3].ptr())));

	// Nothing registered yet: nothing happens.
	os->remove_script_loggers(lang_a);
	for (const Ref<CoreBind::Logger> &logger : loggers) {
		os->add_logger(logger);
	}
	os->remove_script_loggers(lang_a);
	EXPECT_TRUE(capture.errors.empty());

	// The plain logger and the other language's stay; language A's are gone.
	os->remove_logger(loggers[1]);
	os->remove_logger(loggers[2]);
	EXPECT_TRUE(capture.errors.empty());
	os->remove_logger(loggers[0]);
	os->remove_logger(loggers[3]);
	EXPECT_EQ(capture.errors.size(), 2u);

	for (Ref<CoreBind::Logger> &logger : loggers) {
		logger->set_script_instance(nullptr);
		logger.unref();
	}
	script_a.unref();
	script_b.unref();
	memdelete(lang_a);
	memdelete(lang_b);
}
