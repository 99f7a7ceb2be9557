#include "core/io/rotated_file_logger.h"

#include "core/core_globals.h"
#include "core/object/script_backtrace.h"
#include "core/os/os.h"
#include "core/os/time.h"
#include "test_files.h"
#include "test_utils.h"
#include "unix_file_access_scope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// An OS with a fixed local time and the test's own user data folder.
class LogTestOS : public OS {
public:
	String user_dir;
	DateTime now;

	DateTime get_datetime(bool p_utc) const override { return now; }
	String get_user_data_dir() const override { return user_dir; }
};

class RotatedFileLoggerTest : public ::testing::Test {
protected:
	UnixFileAccessScope unix_files;
	TempDir temp{ "orvex-logger" };
	LogTestOS os;
	Time *time_singleton = nullptr;
	std::string logs;

	void SetUp() override {
		ASSERT_EQ(OS::get_singleton(), &os);
		if (!Time::get_singleton()) {
			time_singleton = memnew(Time);
		}
		os.user_dir = String::utf8(temp.path().c_str());
		set_now(2026, 12, 15, 23, 43, 16);
		logs = temp.file("logs");
		std::filesystem::create_directory(logs);
	}
	void TearDown() override {
		if (time_singleton) {
			memdelete(time_singleton);
		}
		Logger::set_flush_on_print(true);
	}

	void set_now(int p_year, int p_month, int p_day, int p_hour, int p_minute, int p_second) {
		os.now.year = p_year;
		os.now.month = p_month;
		os.now.day = p_day;
		os.now.hour = p_hour;
		os.now.minute = p_minute;
		os.now.second = p_second;
	}

	std::string log_path(const std::string &p_name) const { return logs + "/" + p_name; }
	static String str(const std::string &p_text) { return String::utf8(p_text.c_str()); }
};

} // namespace

TEST_F(RotatedFileLoggerTest, AnExistingLogIsKeptAsADatedCopyUnlessOneFileIsAllowed) {
	struct Case {
		const char *log;
		int max_files;
		std::vector<std::string> expected;
	} cases[] = {
		{ "app.log", 5, { "app.log", "app2026-12-15T23.43.16.log" } },
		{ "run", 5, { "run", "run2026-12-15T23.43.16" } },
		{ "app.log", 2, { "app.log", "app2026-12-15T23.43.16.log" } },
		{ "app.log", 1, { "app.log" } },
		{ "app.log", 0, { "app.log" } },
		{ "app.log", -3, { "app.log" } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.log) + " max " + std::to_string(c.max_files));
		std::filesystem::remove_all(logs);
		std::filesystem::create_directory(logs);
		write_file(log_path(c.log), "old run\n");

		RotatedFileLogger *logger = memnew(RotatedFileLogger(str(log_path(c.log)), c.max_files));
		logger->logf("new run\n");
		memdelete(logger);

		EXPECT_EQ(list_dir(logs), c.expected);
		EXPECT_EQ(read_file(log_path(c.log)), "new run\n");
		if (c.expected.size() == 2) {
			EXPECT_EQ(read_file(log_path(c.expected[1])), "old run\n");
		}
	}
}

TEST_F(RotatedFileLoggerTest, AFirstLogInTheUserFolderCreatesItsFolders) {
	RotatedFileLogger *logger = memnew(RotatedFileLogger("user://logs/deep/../deeper/app.log", 5));
	logger->logf("hello %d\n", 1);
	memdelete(logger);

	EXPECT_EQ(list_dir(temp.path() + "/logs"), std::vector<std::string>{ "deeper" });
	EXPECT_EQ(read_file(temp.path() + "/logs/deeper/app.log"), "hello 1\n");
}

// The oldest copies go until max files - 1 remain; files that merely share the
// log's name, folders and other logs' copies stay.
TEST_F(RotatedFileLoggerTest, PruningDeletesOnlyTheOldestDatedCopiesOfThisLog) {
	struct Case {
		const char *log;
		const char *ext; // With its dot.
	} cases[] = {
		{ "app", ".log" },
		{ "run", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.log);
		std::filesystem::remove_all(logs);
		std::filesystem::create_directory(logs);
		const std::string log = std::string(c.log) + c.ext;
		const std::string base = c.log;
		const std::string ext = c.ext;
		const std::vector<std::string> backups = {
			base + "2026-01-01T00.00.00" + ext,
			base + "2026-02-01T00.00.00" + ext,
			base + "2026-03-01T00.00.00" + ext,
			base + "2026-04-01T00.00.00" + ext,
			base + "2026-05-01T00.00.00" + ext,
		};
		const std::vector<std::string> unrelated = {
			base + "le" + ext, // "apple.log"
			base + "_old" + ext,
			base + ".old" + ext,
			base + "2.txt",
			base + "22025-01-01T00.00.00" + ext, // A copy of "app2.log".
			base + "2025-01-01T00.00" + ext,
			base + "2025-01-01T00.00.00.txt",
			base + "2025-01-01 00.00.00" + ext,
		};
		for (const std::string &name : backups) {
			write_file(log_path(name), name);
		}
		for (const std::string &name : unrelated) {
			write_file(log_path(name), name);
		}
		std::filesystem::create_directory(log_path(base + "2020-01-01T00.00.00" + ext));
		write_file(log_path(log), "old run\n");

		memdelete(memnew(RotatedFileLogger(str(log_path(log)), 5)));

		std::vector<std::string> expected = unrelated;
		expected.push_back(log);
		expected.push_back(base + "2020-01-01T00.00.00" + ext);
		expected.push_back(backups[2]);
		expected.push_back(backups[3]);
		expected.push_back(backups[4]);
		expected.push_back(base + "2026-12-15T23.43.16" + ext);
		std::sort(expected.begin(), expected.end());
		EXPECT_EQ(list_dir(logs), expected);
		EXPECT_EQ(read_file(log_path(base + "2026-12-15T23.43.16" + ext)), "old run\n");
	}
}

TEST_F(RotatedFileLoggerTest, PlainMessagesAreFlushedOnlyWhenAskedAndErrorsAlways) {
	const std::string path = log_path("app.log");
	RotatedFileLogger *logger = memnew(RotatedFileLogger(str(path), 1));

	Logger::set_flush_on_print(false);
	logger->logf("buffered\n");
	EXPECT_EQ(read_file(path), "");
	logger->log_formatted_error("error\n");
	EXPECT_EQ(read_file(path), "buffered\nerror\n");

	Logger::set_flush_on_print(true);
	logger->logf("at once\n");
	EXPECT_EQ(read_file(path), "buffered\nerror\nat once\n");
	memdelete(logger);
}

TEST_F(RotatedFileLoggerTest, TextIsWrittenWholeWithoutTerminalSequences) {
	struct Case {
		std::string message;
		std::string written;
	} cases[] = {
		{ "\x1b[0;91mred\x1b[0m", "red" },
		{ "a\x1b[1;2;33Hb\x1b[Kc", "abc" },
		{ "\x1b[m\x1b[m", "" },
		// Escapes that start no such sequence stay.
		{ "a\x1b[12", "a\x1b[12" },
		{ "a\x1b[1-m", "a\x1b[1-m" },
		{ "a\x1b]0;t\x07", "a\x1b]0;t\x07" },
		{ "\x1b\x1b[0m!", "\x1b!" },
		{ "d\xc3\xa9j\xc3\xa0 \xe2\x9c\x93", "d\xc3\xa9j\xc3\xa0 \xe2\x9c\x93" },
		{ std::string(600, 'x') + "\x1b[0m" + std::string(600, 'y'), std::string(600, 'x') + std::string(600, 'y') },
	};
	const std::string path = log_path("app.log");
	for (const Case &c : cases) {
		RotatedFileLogger *logger = memnew(RotatedFileLogger(str(path), 1));
		logger->logf("%s", c.message.c_str());
		memdelete(logger);
		EXPECT_EQ(read_file(path), c.written) << c.message;
	}
}

TEST_F(RotatedFileLoggerTest, DisabledKindsAreDroppedAndErrorsUseTheStandardReport) {
	const std::string path = log_path("app.log");
	RotatedFileLogger *logger = memnew(RotatedFileLogger(str(path), 1));

	CoreGlobals::print_line_enabled = false;
	logger->logf("dropped\n");
	logger->log_error("f", "a.cpp", 3, "code", "", false, ERROR_TYPE_WARNING, Vector<Ref<ScriptBacktrace>>());
	CoreGlobals::print_line_enabled = true;
	CoreGlobals::print_error_enabled = false;
	logger->log_error("f", "a.cpp", 4, "code", "dropped", false, ERROR_TYPE_ERROR, Vector<Ref<ScriptBacktrace>>());
	logger->logf("kept\n");
	CoreGlobals::print_error_enabled = true;
	memdelete(logger);

	EXPECT_EQ(read_file(path), "WARNING: code\n   at: f (a.cpp:3)\nkept\n");
}

TEST_F(RotatedFileLoggerTest, ALogThatCannotBeOpenedDropsEverything) {
	// A folder where the file should be.
	const std::string path = log_path("app.log");
	std::filesystem::create_directory(path);
	ErrorCapture capture;
	RotatedFileLogger *logger = memnew(RotatedFileLogger(str(path), 1));
	logger->logf("lost\n");
	logger->log_formatted_error("lost\n");
	memdelete(logger);
	EXPECT_TRUE(std::filesystem::is_directory(path));
}

TEST_F(RotatedFileLoggerTest, TheOpenLogIsNotAnObjectOfTheRegistry) {
	const uint32_t before = ObjectDB::get_object_count();
	RotatedFileLogger *logger = memnew(RotatedFileLogger(str(log_path("app.log")), 3));
	EXPECT_EQ(ObjectDB::get_object_count(), before);
	logger->logf("still written\n");
	memdelete(logger);
	EXPECT_EQ(read_file(log_path("app.log")), "still written\n");
}

// Threads print through the chain while loggers are appended to it; every
// line reaches the file whole and in each thread's order.
TEST_F(RotatedFileLoggerTest, ThreadsLogWhileLoggersAreAdded) {
	class CountingLogger : public Logger {
	public:
		std::atomic<int> *count;
		explicit CountingLogger(std::atomic<int> *p_count) :
				count(p_count) {}
		void log_message(const char *p_format, va_list p_list, bool p_err) override { count->fetch_add(1); }
	};

	constexpr int THREADS = 4;
	constexpr int LINES = 500;
	Logger::set_flush_on_print(false);
	const std::string path = log_path("app.log");
	Vector<Logger *> loggers;
	loggers.push_back(memnew(RotatedFileLogger(str(path), 1)));
	CompositeLogger *chain = memnew(CompositeLogger(loggers));

	std::atomic<int> counted{ 0 };
	std::atomic<bool> go{ false };
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			while (!go.load()) {
				std::this_thread::yield();
			}
			for (int i = 0; i < LINES; i++) {
				if (i % 10 == 0) {
					chain->log_formatted_error("thread %d line %d %s\n", t, i, "\x1b[1;31mE\x1b[0m");
				} else {
					chain->logf("thread %d line %d %s\n", t, i, "\x1b[1;31mE\x1b[0m");
				}
			}
		});
	}
	go.store(true);
	for (int i = 0; i < 50; i++) {
		chain->append_logger(memnew(CountingLogger(&counted)));
		std::this_thread::yield();
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	memdelete(chain);

	std::istringstream lines(read_file(path));
	std::vector<int> next(THREADS, 0);
	std::string line;
	int total = 0;
	while (std::getline(lines, line)) {
		int t = -1;
		int i = -1;
		char tail[8] = {};
		ASSERT_EQ(sscanf(line.c_str(), "thread %d line %d %7s", &t, &i, tail), 3) << line;
		ASSERT_TRUE(t >= 0 && t < THREADS) << line;
		EXPECT_EQ(i, next[t]) << line;
		EXPECT_STREQ(tail, "E");
		next[t] = i + 1;
		total++;
	}
	EXPECT_EQ(total, THREADS * LINES);
}
