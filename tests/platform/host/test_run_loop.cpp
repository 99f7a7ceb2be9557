#include "platform/host/run_loop.h"

#include "platform/host/testing/stand_in.h"
#include "platform/host/url.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using host::RunLoop;

class RunLoopTest : public ::testing::Test {
protected:
	host::testing::StandInScope stand_in;
	RunLoop *loop = RunLoop::get_main();
	std::vector<std::string> log;

	RunLoop::TimerRef timer_at(double p_date, const std::string &p_name, int p_modes) {
		RunLoop::TimerRef t = RunLoop::create_timer(p_date, [this, p_name](RunLoop::Timer &) { log.push_back(p_name); });
		loop->add_timer(t, p_modes);
		return t;
	}
};

TEST_F(RunLoopTest, AZeroSecondPassFiresDueTimersAndNeverWaits) {
	host::testing::ManualClock clock(100.0);
	RunLoop::ObserverRef observer = RunLoop::create_before_waiting_observer(true, 0, [this]() { log.push_back("waiting"); });
	loop->add_observer(observer, RunLoop::MODE_COMMON);
	timer_at(99.0, "due", RunLoop::MODE_COMMON);
	timer_at(100.5, "later", RunLoop::MODE_COMMON);
	RunLoop::TimerRef dropped = timer_at(50.0, "invalidated", RunLoop::MODE_COMMON);
	dropped->invalidate();
	loop->perform([this]() { log.push_back("block"); }, RunLoop::MODE_DEFAULT);

	EXPECT_EQ(loop->run_in_mode(RunLoop::MODE_DEFAULT, 0, false), RunLoop::RESULT_TIMED_OUT);
	EXPECT_EQ(log, (std::vector<std::string>{ "due", "block" }));
	EXPECT_EQ(clock.now(), 100.0);
	// A fired one-shot timer is gone from the loop.
	loop->run_in_mode(RunLoop::MODE_DEFAULT, 0, false);
	EXPECT_EQ(log.size(), 2u);
}

TEST_F(RunLoopTest, WaitingTellsObserversThenSleepsUntilTheNextTimer) {
	host::testing::ManualClock clock(100.0);
	int notified = 0;
	RunLoop::ObserverRef once = RunLoop::create_before_waiting_observer(false, 1, [&]() { log.push_back("once"); });
	RunLoop::ObserverRef each = RunLoop::create_before_waiting_observer(true, 0, [&]() { notified++; log.push_back("each"); });
	loop->add_observer(once, RunLoop::MODE_COMMON);
	loop->add_observer(each, RunLoop::MODE_DEFAULT);
	timer_at(100.25, "t1", RunLoop::MODE_COMMON);
	timer_at(100.5, "t2", RunLoop::MODE_DEFAULT);
	timer_at(100.1, "tracking only", RunLoop::MODE_TRACKING);

	EXPECT_EQ(loop->run_in_mode(RunLoop::MODE_DEFAULT, 1.0, false), RunLoop::RESULT_TIMED_OUT);
	// Observers in their order before each wait; a one-shot observer once;
	// timers of another mode stay pending.
	EXPECT_EQ(log, (std::vector<std::string>{ "each", "once", "t1", "each", "t2", "each" }));
	EXPECT_DOUBLE_EQ(clock.now(), 101.0);

	log.clear();
	EXPECT_EQ(loop->run_in_mode(RunLoop::MODE_TRACKING, 0, false), RunLoop::RESULT_TIMED_OUT);
	EXPECT_EQ(log, (std::vector<std::string>{ "tracking only" }));
	// Observers of the common modes are told during tracking too.
	RunLoop::ObserverRef common = RunLoop::create_before_waiting_observer(true, 0, [&]() { log.push_back("common"); loop->stop(); });
	loop->add_observer(common, RunLoop::MODE_COMMON);
	EXPECT_EQ(loop->run_in_mode(RunLoop::MODE_TRACKING, 10.0, false), RunLoop::RESULT_STOPPED);
	EXPECT_EQ(log.back(), "common");
	loop->remove_observer(common, RunLoop::MODE_COMMON);
	loop->remove_observer(each, RunLoop::MODE_DEFAULT);
	// With nothing scheduled the manual clock cannot move: the loop returns.
	EXPECT_EQ(loop->run_in_mode(RunLoop::MODE_DEFAULT, 1e18, false), RunLoop::RESULT_FINISHED);
}

TEST_F(RunLoopTest, WakeUpAndBlocksEndARealSleep) {
	RunLoop::ObserverRef observer = RunLoop::create_before_waiting_observer(true, 0, [&]() { log.push_back("waiting"); });
	loop->add_observer(observer, RunLoop::MODE_COMMON);
	std::thread other([this]() {
		std::this_thread::sleep_for(std::chrono::milliseconds(20));
		loop->perform([this]() { log.push_back("from thread"); });
	});
	const auto start = std::chrono::steady_clock::now();
	EXPECT_EQ(loop->run_in_mode(RunLoop::MODE_DEFAULT, 30.0, true), RunLoop::RESULT_HANDLED_SOURCE);
	other.join();
	EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
	EXPECT_EQ(log, (std::vector<std::string>{ "waiting", "from thread" }));

	// A wake-up makes the loop pass again without waiting for the timer.
	int passes = 0;
	RunLoop::ObserverRef counter = RunLoop::create_before_waiting_observer(true, 0, [&]() {
		if (++passes == 3) {
			loop->stop();
		} else {
			loop->wake_up();
		}
	});
	loop->add_observer(counter, RunLoop::MODE_COMMON);
	timer_at(RunLoop::absolute_time() + 3600.0, "far", RunLoop::MODE_COMMON);
	EXPECT_EQ(loop->run_in_mode(RunLoop::MODE_DEFAULT, 3600.0, false), RunLoop::RESULT_STOPPED);
	EXPECT_EQ(passes, 3);
}

TEST(HostTrustStore, SplitsPemBlocks) {
	struct Case {
		const char *name;
		std::string text;
		std::vector<std::vector<uint8_t>> der;
	};
	const Case cases[] = {
		{ "two blocks with line breaks and text around", "junk\n-----BEGIN CERTIFICATE-----\nMAMC\nAQU=\n-----END CERTIFICATE-----\nmore\n-----BEGIN CERTIFICATE-----\r\nAQID\r\n-----END CERTIFICATE-----\r\n", { { 0x30, 0x03, 0x02, 0x01, 0x05 }, { 1, 2, 3 } } },
		{ "bad characters skip the block", "-----BEGIN CERTIFICATE-----\nAQ*D\n-----END CERTIFICATE-----\n-----BEGIN CERTIFICATE-----\nAQID\n-----END CERTIFICATE-----\n", { { 1, 2, 3 } } },
		{ "data after padding", "-----BEGIN CERTIFICATE-----\nAQ==AQ\n-----END CERTIFICATE-----\n", {} },
		{ "empty body", "-----BEGIN CERTIFICATE-----\n-----END CERTIFICATE-----\n", {} },
		{ "a block begun again before its end", "-----BEGIN CERTIFICATE-----\nAQID\n-----BEGIN CERTIFICATE-----\nBAUG\n-----END CERTIFICATE-----\n", { { 4, 5, 6 } } },
		{ "no end line", "-----BEGIN CERTIFICATE-----\nAQID\n", {} },
		{ "nothing", "", {} },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(host::TrustStore::parse_pem(c.text), c.der) << c.name;
	}
}

TEST(HostUrl, PathsAndEncoding) {
	const struct {
		const char *url;
		bool file;
		const char *path;
	} cases[] = {
		{ "file:///tmp/a%20b.txt", true, "/tmp/a b.txt" },
		{ "FILE://localhost/x/y?q#f", true, "/x/y" },
		{ "https://example.com/p%2Fq", false, "/p/q" },
		{ "/plain/path with space", false, "/plain/path with space" },
		{ "relative%ZZ", false, "relative%ZZ" },
		{ "mailto:a@b", false, "a@b" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(host::url::is_file_url(c.url), c.file) << c.url;
		EXPECT_EQ(host::url::path(c.url), c.path) << c.url;
	}
	EXPECT_EQ(host::url::encode_fragment_allowed("file:///a b/%/é?x#y"), "file:///a%20b/%25/%C3%A9?x%23y");
	EXPECT_EQ(host::url::file_url_from_path("/a b"), "file:///a%20b");
}

} // namespace
