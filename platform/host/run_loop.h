#pragma once

// Stand-in for the system's per-thread run loop: timers with an absolute fire
// date, observers told when the loop is about to wait, and queued blocks (the
// event and main-queue sources). A pass fires the due timers and runs the
// queued blocks; a loop that may wait first tells its before-waiting
// observers, then sleeps until the next fire date, a block or `wake_up`.
// Under the manual clock the loop never sleeps: it moves the clock to the
// next fire date instead, and with nothing to wait for it returns.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace host {

class RunLoop {
public:
	// Run-loop modes; "common" is all of them.
	enum Mode {
		MODE_DEFAULT = 1,
		MODE_TRACKING = 2,
		MODE_MODAL = 4,
		MODE_COMMON = 7,
	};

	enum Result {
		RESULT_FINISHED = 1,
		RESULT_STOPPED = 2,
		RESULT_TIMED_OUT = 3,
		RESULT_HANDLED_SOURCE = 4,
	};

	class Observer {
		friend class RunLoop;
		std::function<void()> handler;
		bool repeats = true;
		int order = 0;
		bool valid = true;

	public:
		bool is_valid() const { return valid; }
		void invalidate() { valid = false; }
	};

	class Timer {
		friend class RunLoop;
		std::function<void(Timer &)> handler;
		double fire_date = 0.0;
		bool valid = true;

	public:
		double get_fire_date() const { return fire_date; }
		bool is_valid() const { return valid; }
		// A timer that is no longer valid never fires and leaves every loop.
		void invalidate() { valid = false; }
	};

	typedef std::shared_ptr<Observer> ObserverRef;
	typedef std::shared_ptr<Timer> TimerRef;

private:
	struct ObserverEntry {
		ObserverRef observer;
		int modes = 0;
	};
	struct TimerEntry {
		TimerRef timer;
		int modes = 0;
	};
	struct Block {
		std::function<void()> block;
		int modes = 0;
	};

	std::mutex mutex;
	std::condition_variable condition;
	std::vector<ObserverEntry> observers;
	std::vector<TimerEntry> timers;
	std::deque<Block> blocks;
	bool woken = false;
	bool stop_requested = false;
	// Passes of every kind, for the test side.
	uint64_t passes = 0;

	// Fires the due timers and runs the queued blocks of the mode; answers how
	// many blocks ran.
	int _pass(int p_mode);
	// The earliest fire date of a valid timer of the mode, or a negative value.
	double _next_fire_date(int p_mode);

public:
	// The calling thread's loop, made on first use.
	static RunLoop *current();
	// The main thread's loop.
	static RunLoop *get_main();

	// The absolute time of timer fire dates, in seconds.
	static double absolute_time();

	static ObserverRef create_before_waiting_observer(bool p_repeats, int p_order, std::function<void()> p_handler);
	static TimerRef create_timer(double p_fire_date, std::function<void(Timer &)> p_handler);

	void add_observer(const ObserverRef &p_observer, int p_modes);
	void remove_observer(const ObserverRef &p_observer, int p_modes);
	void add_timer(const TimerRef &p_timer, int p_modes);
	bool contains_timer(const TimerRef &p_timer, int p_mode);

	// Queues a block for the next pass in the modes; any thread may call it.
	void perform(std::function<void()> p_block, int p_modes = MODE_COMMON);
	// Makes a sleeping loop go on at once; any thread may call it.
	void wake_up();
	// Ends the innermost `run` or `run_in_mode` after its current pass.
	void stop();

	// Runs the loop in a mode for at most p_seconds. With 0 seconds it makes
	// one pass and never waits, so it tells no before-waiting observer.
	Result run_in_mode(Mode p_mode, double p_seconds, bool p_return_after_source_handled);

	uint64_t get_pass_count();
	// Test side: drops every observer, timer and block and clears the flags.
	void _reset();

	RunLoop() {}
	RunLoop(const RunLoop &) = delete;
	RunLoop &operator=(const RunLoop &) = delete;
};

} // namespace host
