#include "core/os/os.h"

#include "core/config/engine.h"
#include "core/io/logger.h"
#include "core/math/rect2.h"
#include "core/math/vector2.h"
#include "core/object/script_backtrace.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// An OS with a name, a locale, a user folder root and a clock that tests set;
// sleeping advances the clock instead of waiting.
class TestOS : public OS {
public:
	String locale = "en";
	String internal_feature;
	uint64_t now = 0;
	std::vector<uint32_t> sleeps;
	std::vector<String> opened;

	String get_name() const override { return "macOS"; }
	String get_locale() const override { return locale; }
	bool _check_internal_feature_support(const String &p_feature) override { return !internal_feature.is_empty() && p_feature == internal_feature; }
	String get_user_data_dir(const String &p_user_dir) const override { return String("/data").path_join(p_user_dir); }
	using OS::get_user_data_dir;
	uint64_t get_ticks_usec() const override { return now; }
	void delay_usec(uint32_t p_usec) const override {
		const_cast<TestOS *>(this)->sleeps.push_back(p_usec);
		const_cast<TestOS *>(this)->now += p_usec;
	}
	Error shell_open(const String &p_uri) override {
		opened.push_back(p_uri);
		return OK;
	}

	void set_writing_movie(bool p_writing) { _writing_movie = p_writing; }
	using OS::_compute_dynamic_delay;
	using OS::_user_data_dir_for;
};

// Keeps what reaches it, tagged with the stream.
class RecordingLogger : public Logger {
public:
	std::vector<std::string> *lines = nullptr;
	bool *destroyed = nullptr;

	void log_message(const char *p_format, va_list p_list, bool p_err) override {
		char buffer[1024];
		vsnprintf(buffer, sizeof(buffer), p_format, p_list);
		lines->push_back(std::string(p_err ? "err:" : "out:") + buffer);
	}
	~RecordingLogger() override {
		if (destroyed) {
			*destroyed = true;
		}
	}
};

bool server_feature(const String &p_feature) {
	return p_feature == "server_tag";
}

class OSTest : public ::testing::Test {
protected:
	TestOS *os = nullptr;

	void SetUp() override {
		ASSERT_EQ(OS::get_singleton(), nullptr);
		os = memnew(TestOS);
	}
	void TearDown() override {
		memdelete(os);
		EXPECT_EQ(OS::get_singleton(), nullptr);
	}
};

} // namespace

TEST_F(OSTest, FeatureTagsFollowTheRulesInOrder) {
	os->internal_feature = "internal_tag";
	os->set_has_server_feature_callback(server_feature);
	struct Case {
		const char *tag;
		bool expected;
	};
	const Case cases[] = {
		{ "macos", true }, // The platform identifier: the name in lower case.
		{ "macOS", false }, // Tags compare with their case.
		{ "template", true },
		{ "template_release", true },
		{ "release", true },
		{ "single", true },
		{ "64", true },
		{ "threads", true },
		{ "nothreads", false },
		{ "editor", false },
		{ "debug", false },
		{ "internal_tag", true },
		{ "server_tag", true },
		{ "unknown_tag", false },
		{ "movie", false },
#if defined(__x86_64__)
		{ "x86_64", true },
		{ "arm64", false },
#endif
	};
	for (const Case &c : cases) {
		EXPECT_EQ(os->has_feature(c.tag), c.expected) << c.tag;
	}
	// "movie" answers the recording switch whatever else claims the tag.
	os->internal_feature = "movie";
	EXPECT_FALSE(os->has_feature("movie"));
	os->set_writing_movie(true);
	EXPECT_TRUE(os->has_feature("movie"));
}

TEST(OSSanitizeDirName, Cases) {
	struct Case {
		const char *name;
		bool allow_paths;
		const char *expected;
	};
	const Case cases[] = {
		{ "  my:game?  ", false, "my-game-" },
		{ ".", false, "dot" },
		{ "..", false, "twodots" },
		{ "a/b", false, "a-b" },
		{ "a\\b", false, "a-b" },
		{ "game...", false, "game" },
		{ "*<>|\"", false, "-----" },
		{ "a\\b", true, "a/b" },
		{ "a//b", true, "a/b" },
		{ "a/../b", true, "a/-/b" },
		{ " x/y ", true, "x/y" },
		{ "name.", true, "name" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(OS::sanitize_dir_name(c.name, c.allow_paths)), c.expected) << c.name << " " << c.allow_paths;
	}
}

TEST_F(OSTest, UserDataDirRules) {
	// Without project settings the project is unnamed.
	EXPECT_EQ(to_std(os->get_user_data_dir()), "/data/orvex/app_userdata/[unnamed project]");

	EXPECT_EQ(to_std(os->_user_data_dir_for("My:Game", false, "ignored")), "/data/orvex/app_userdata/My-Game");
	EXPECT_EQ(to_std(os->_user_data_dir_for("My Game", true, "Studio\\My Game")), "/data/Studio/My Game");
	// An empty custom folder falls back to the application name.
	EXPECT_EQ(to_std(os->_user_data_dir_for("Game", true, "  ")), "/data/Game");
	// A custom folder cannot climb out with "..".
	EXPECT_EQ(to_std(os->_user_data_dir_for("Game", true, "../../etc")), "/data/-/-/etc");
	// The custom folder is only used for a named project.
	EXPECT_EQ(to_std(os->_user_data_dir_for("", true, "custom")), "/data/orvex/app_userdata/[unnamed project]");

	// The base itself knows no folders.
	OS *base = os;
	EXPECT_EQ(to_std(base->OS::get_user_data_dir("x")), ".");
}

TEST(OSFramePacing, DynamicDelay) {
	struct Case {
		bool can_draw;
		bool low_processor;
		uint64_t sleep;
		int max_fps;
		uint64_t expected;
	};
	const Case cases[] = {
		{ true, false, 10000, 60, 16666 },
		{ true, true, 10000, 60, 16666 },
		{ true, true, 20000, 60, 20000 },
		{ false, false, 10000, 0, 10000 },
		{ true, true, 10000, 0, 10000 },
		{ true, false, 10000, 0, 0 },
		{ true, false, 10000, 1000001, 0 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(TestOS::_compute_dynamic_delay(c.can_draw, c.low_processor, c.sleep, c.max_fps), c.expected)
				<< c.can_draw << c.low_processor << " " << c.sleep << " " << c.max_fps;
	}
}

TEST_F(OSTest, FramePacingSleepsToTheTargetAndRecoversFromLateFrames) {
	constexpr uint64_t delay = 10000;
	os->set_low_processor_usage_mode(true);
	ASSERT_EQ(os->get_low_processor_usage_mode_sleep_usec(), (int)delay);
	EXPECT_EQ(os->get_frame_delay_usec(true), delay);

	// Settle the process-wide target on this clock.
	os->now = 1000000000;
	os->add_frame_delay(true, false);
	os->add_frame_delay(true, false);
	os->sleeps.clear();

	// A frame that takes 4 ms sleeps the 6 ms left of its delay.
	os->now += 4000;
	os->add_frame_delay(true, false);
	ASSERT_EQ(os->sleeps.size(), 1u);
	EXPECT_EQ(os->sleeps[0], delay - 4000);
	os->sleeps.clear();

	// A frame ten seconds late: the next frame runs without sleep, but the
	// target is pulled back so that the one after sleeps its full delay again.
	os->now += 10000000;
	os->add_frame_delay(true, false);
	EXPECT_TRUE(os->sleeps.empty());
	os->add_frame_delay(true, false);
	EXPECT_TRUE(os->sleeps.empty());
	os->add_frame_delay(true, false);
	ASSERT_EQ(os->sleeps.size(), 1u);
	EXPECT_EQ(os->sleeps[0], delay);

	// Without a delay nothing sleeps.
	os->sleeps.clear();
	os->set_low_processor_usage_mode(false);
	os->add_frame_delay(true, false);
	EXPECT_TRUE(os->sleeps.empty());
	EXPECT_EQ(os->get_frame_delay_usec(true), 0u);
}

TEST_F(OSTest, FramePacingFollowsTheEngineSettings) {
	Engine *engine = memnew(Engine);
	engine->set_max_fps(60);
	engine->set_frame_delay_msec(5);
	EXPECT_EQ(os->get_frame_delay_usec(true), 5000u + 16666u);
	EXPECT_EQ(os->get_frame_delay_usec(false), 5000u + 16666u);
	os->set_low_processor_usage_mode_sleep_usec(20000);
	EXPECT_EQ(os->get_frame_delay_usec(false), 5000u + 20000u);

	// The fixed delay is slept first, then the wait up to the frame's target.
	os->now = 2000000000;
	for (int i = 0; i < 3; i++) {
		os->add_frame_delay(true, false);
	}
	os->sleeps.clear();
	os->add_frame_delay(true, false);
	ASSERT_EQ(os->sleeps.size(), 2u);
	EXPECT_EQ(os->sleeps[0], 5000u);
	EXPECT_EQ(os->sleeps[1], 16666u - 5000u);
	memdelete(engine);
}

TEST_F(OSTest, LoggerChain) {
	std::vector<std::string> lines;
	bool first_destroyed = false;
	RecordingLogger *first = memnew(RecordingLogger);
	first->lines = &lines;
	first->destroyed = &first_destroyed;
	Vector<Logger *> loggers;
	loggers.push_back(first);
	os->set_logger(memnew(CompositeLogger(loggers)));

	RecordingLogger *second = memnew(RecordingLogger);
	second->lines = &lines;
	os->add_logger(second);

	os->print("a%d", 1);
	os->printerr("b%s", "2");
	os->print_rich("c");
	EXPECT_EQ(lines, (std::vector<std::string>{ "out:a1", "out:a1", "err:b2", "err:b2", "out:c", "out:c" }));

	// Disabled streams drop their messages silently.
	lines.clear();
	os->set_stdout_enabled(false);
	os->print("dropped");
	os->print_rich("dropped");
	os->printerr("kept");
	os->set_stdout_enabled(true);
	os->set_stderr_enabled(false);
	os->printerr("dropped");
	os->print_error("f", "file", 1, "code", "why", false, ERROR_TYPE_ERROR, Vector<Ref<ScriptBacktrace>>());
	os->set_stderr_enabled(true);
	EXPECT_EQ(lines, (std::vector<std::string>{ "err:kept", "err:kept" }));

	// Replacing the chain frees the old one with its loggers.
	os->set_logger(memnew(CompositeLogger(Vector<Logger *>())));
	EXPECT_TRUE(first_destroyed);
	lines.clear();
	os->print("nobody");
	EXPECT_TRUE(lines.empty());
}

TEST_F(OSTest, LocaleLanguage) {
	const char *cases[][2] = {
		{ "en_US", "en" },
		{ "fil_PH", "fil" },
		{ "pt_BR", "pt" },
		{ "de", "de" },
		{ "", "" },
	};
	for (const auto &c : cases) {
		os->locale = c[0];
		EXPECT_EQ(to_std(os->get_locale_language()), c[1]) << c[0];
	}
}

TEST_F(OSTest, BaseAnswers) {
	// Alert writes the title and the text to standard error.
	testing::internal::CaptureStderr();
	os->alert("Saved", "Info");
	EXPECT_EQ(testing::internal::GetCapturedStderr(), "Info: Saved\n");

	Dictionary info = os->get_memory_info();
	const char *keys[] = { "physical", "free", "available", "stack" };
	ASSERT_EQ(info.size(), 4);
	const Array info_keys = info.keys();
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(String(info_keys[i]), String(keys[i]));
		EXPECT_EQ((int64_t)info.get_value_at_index(i), -1);
	}

	// The boot image fills the window's shorter side, centred on the other.
	EXPECT_EQ(os->calculate_boot_screen_rect(Vector2(1000, 500), Vector2(100, 100)), Rect2(250, 0, 500, 500));
	EXPECT_EQ(os->calculate_boot_screen_rect(Vector2(400, 800), Vector2(200, 100)), Rect2(0, 300, 400, 200));

	List<String> args;
	args.push_back("--x");
	os->set_restart_on_exit(true, args);
	args.push_back("changed");
	EXPECT_TRUE(os->is_restart_on_exit_set());
	EXPECT_EQ(os->get_restart_on_exit_arguments().size(), 1);

	os->set_cmdline("/opt/\xc3\xa9/run", args, List<String>());
	EXPECT_EQ(os->get_executable_path(), String::utf8("/opt/\xc3\xa9/run"));
	EXPECT_EQ(os->get_cmdline_args().size(), 2);
	EXPECT_EQ(os->get_process_id(), -1);
	EXPECT_EQ(os->get_platform_identifier(), String("macos"));
	EXPECT_EQ(os->get_version_alias(), os->get_version());
}

TEST_F(OSTest, ShowInFileManagerOpensTheFolder) {
	// With no folder to enter, the path is taken as a file in its folder.
	EXPECT_EQ(os->shell_show_in_file_manager("file:///tmp/some/file.txt"), OK);
	EXPECT_EQ(os->shell_show_in_file_manager("/tmp/other/x.png"), OK);
	ASSERT_EQ(os->opened.size(), 2u);
	EXPECT_EQ(to_std(os->opened[0]), "file:///tmp/some");
	EXPECT_EQ(to_std(os->opened[1]), "file:///tmp/other");
}

TEST_F(OSTest, MidiIsReportedAsMissing) {
	ErrorCapture capture;
	EXPECT_TRUE(os->get_connected_midi_inputs().is_empty());
	os->open_midi_inputs();
	os->close_midi_inputs();
	ASSERT_EQ(capture.errors.size(), 3u);
	EXPECT_EQ(capture.errors[0].error, "Method/function failed. Returning: list");
	for (const std::string &shown : capture.shown()) {
		EXPECT_EQ(shown, "MIDI input isn't supported on macOS.");
	}
}

TEST_F(OSTest, ExtraInstanceNeverTakesTheSingleton) {
	ASSERT_EQ(OS::get_singleton(), os);
	OS *extra = memnew(OS);
	EXPECT_EQ(OS::get_singleton(), os);
	memdelete(extra);
	EXPECT_EQ(OS::get_singleton(), os);
}
