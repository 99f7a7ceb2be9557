#include "platform/host/run_loop.h"

#include "platform/host/clock.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

namespace host {

static std::atomic<RunLoop *> main_run_loop{ nullptr };

RunLoop *RunLoop::current() {
	// The main thread's loop lives as long as the process; another thread's
	// loop ends with its thread.
	thread_local std::unique_ptr<RunLoop> own;
	thread_local RunLoop *loop = nullptr;
	if (loop == nullptr) {
		if ((pid_t)syscall(SYS_gettid) == getpid()) {
			loop = get_main();
		} else {
			own = std::make_unique<RunLoop>();
			loop = own.get();
		}
	}
	return loop;
}

RunLoop *RunLoop::get_main() {
	RunLoop *loop = main_run_loop.load(std::memory_order_acquire);
	if (loop == nullptr) {
		RunLoop *made = new RunLoop;
		if (main_run_loop.compare_exchange_strong(loop, made)) {
			loop = made;
		} else {
			delete made;
		}
	}
	return loop;
}

double RunLoop::absolute_time() {
	return Clock::now();
}

RunLoop::ObserverRef RunLoop::create_before_waiting_observer(bool p_repeats, int p_order, std::function<void()> p_handler) {
	ObserverRef observer = std::make_shared<Observer>();
	observer->handler = std::move(p_handler);
	observer->repeats = p_repeats;
	observer->order = p_order;
	return observer;
}

RunLoop::TimerRef RunLoop::create_timer(double p_fire_date, std::function<void(Timer &)> p_handler) {
	TimerRef timer = std::make_shared<Timer>();
	timer->handler = std::move(p_handler);
	timer->fire_date = p_fire_date;
	return timer;
}

void RunLoop::add_observer(const ObserverRef &p_observer, int p_modes) {
	if (!p_observer) {
		return;
	}
	std::lock_guard<std::mutex> lock(mutex);
	for (ObserverEntry &entry : observers) {
		if (entry.observer == p_observer) {
			entry.modes |= p_modes;
			return;
		}
	}
	observers.push_back({ p_observer, p_modes });
}

void RunLoop::remove_observer(const ObserverRef &p_observer, int p_modes) {
	std::lock_guard<std::mutex> lock(mutex);
	for (size_t i = 0; i < observers.size(); i++) {
		if (observers[i].observer == p_observer) {
			observers[i].modes &= ~p_modes;
			if (observers[i].modes == 0) {
				observers.erase(observers.begin() + i);
			}
			return;
		}
	}
}

void RunLoop::add_timer(const TimerRef &p_timer, int p_modes) {
	if (!p_timer || !p_timer->valid) {
		return;
	}
	{
		std::lock_guard<std::mutex> lock(mutex);
		for (TimerEntry &entry : timers) {
			if (entry.timer == p_timer) {
				entry.modes |= p_modes;
				return;
			}
		}
		timers.push_back({ p_timer, p_modes });
	}
	condition.notify_all();
}

bool RunLoop::contains_timer(const TimerRef &p_timer, int p_mode) {
	std::lock_guard<std::mutex> lock(mutex);
	for (const TimerEntry &entry : timers) {
		if (entry.timer == p_timer && (entry.modes & p_mode) && entry.timer->valid) {
			return true;
		}
	}
	return false;
}

void RunLoop::perform(std::function<void()> p_block, int p_modes) {
	{
		std::lock_guard<std::mutex> lock(mutex);
		blocks.push_back({ std::move(p_block), p_modes });
	}
	condition.notify_all();
}

void RunLoop::wake_up() {
	{
		std::lock_guard<std::mutex> lock(mutex);
		woken = true;
	}
	condition.notify_all();
}

void RunLoop::stop() {
	{
		std::lock_guard<std::mutex> lock(mutex);
		stop_requested = true;
	}
	condition.notify_all();
}

double RunLoop::_next_fire_date(int p_mode) {
	double next = -1.0;
	for (const TimerEntry &entry : timers) {
		if ((entry.modes & p_mode) && entry.timer->valid && (next < 0.0 || entry.timer->fire_date < next)) {
			next = entry.timer->fire_date;
		}
	}
	return next;
}

int RunLoop::_pass(int p_mode) {
	std::vector<TimerRef> due;
	{
		std::lock_guard<std::mutex> lock(mutex);
		passes++;
		// Invalidated timers leave the loop.
		timers.erase(std::remove_if(timers.begin(), timers.end(), [](const TimerEntry &e) { return !e.timer->valid; }), timers.end());
		const double now = Clock::now();
		for (const TimerEntry &entry : timers) {
			if ((entry.modes & p_mode) && entry.timer->fire_date <= now) {
				due.push_back(entry.timer);
			}
		}
		std::stable_sort(due.begin(), due.end(), [](const TimerRef &a, const TimerRef &b) { return a->fire_date < b->fire_date; });
	}
	for (const TimerRef &timer : due) {
		if (!timer->valid) {
			continue; // Invalidated by an earlier handler of this pass.
		}
		// One-shot timers: firing ends them.
		timer->valid = false;
		if (timer->handler) {
			timer->handler(*timer);
		}
	}
	// Blocks queued while this pass runs wait for the next one.
	std::deque<Block> ready;
	{
		std::lock_guard<std::mutex> lock(mutex);
		for (auto it = blocks.begin(); it != blocks.end();) {
			if (it->modes & p_mode) {
				ready.push_back(std::move(*it));
				it = blocks.erase(it);
			} else {
				++it;
			}
		}
	}
	for (Block &block : ready) {
		block.block();
	}
	return (int)ready.size();
}

RunLoop::Result RunLoop::run_in_mode(Mode p_mode, double p_seconds, bool p_return_after_source_handled) {
	const double deadline = Clock::now() + std::max(0.0, p_seconds);
	{
		std::lock_guard<std::mutex> lock(mutex);
		stop_requested = false;
	}
	while (true) {
		const int handled = _pass(p_mode);
		{
			std::lock_guard<std::mutex> lock(mutex);
			if (stop_requested) {
				stop_requested = false;
				return RESULT_STOPPED;
			}
		}
		if (handled > 0 && p_return_after_source_handled) {
			return RESULT_HANDLED_SOURCE;
		}
		if (Clock::now() >= deadline) {
			return RESULT_TIMED_OUT;
		}

		// About to wait: the observers of the mode, in their order.
		std::vector<ObserverRef> to_notify;
		{
			std::lock_guard<std::mutex> lock(mutex);
			for (const ObserverEntry &entry : observers) {
				if ((entry.modes & p_mode) && entry.observer->valid) {
					to_notify.push_back(entry.observer);
				}
			}
		}
		std::stable_sort(to_notify.begin(), to_notify.end(), [](const ObserverRef &a, const ObserverRef &b) { return a->order < b->order; });
		for (const ObserverRef &observer : to_notify) {
			if (!observer->valid) {
				continue;
			}
			if (!observer->repeats) {
				observer->valid = false;
			}
			observer->handler();
		}

		std::unique_lock<std::mutex> lock(mutex);
		observers.erase(std::remove_if(observers.begin(), observers.end(), [](const ObserverEntry &e) { return !e.observer->valid; }), observers.end());
		if (stop_requested) {
			stop_requested = false;
			return RESULT_STOPPED;
		}
		auto has_block = [&]() {
			for (const Block &block : blocks) {
				if (block.modes & p_mode) {
					return true;
				}
			}
			return false;
		};
		if (woken || has_block()) {
			woken = false;
			continue;
		}
		double until = _next_fire_date(p_mode);
		if (until < 0.0 || until > deadline) {
			until = deadline;
		}
		if (Clock::is_manual()) {
			// Nothing can arrive while the manual clock stands still: move
			// it to the next fire date, or return when nothing is scheduled.
			if (std::isinf(until) || until > 1e15) {
				return RESULT_FINISHED;
			}
			if (until > Clock::now()) {
				Clock::_set_manual(until);
			}
			continue;
		}
		const double wait = until - Clock::now();
		// A timer added meanwhile changes the earliest fire date.
		const double next_before = _next_fire_date(p_mode);
		auto wake = [&]() { return woken || stop_requested || has_block() || _next_fire_date(p_mode) != next_before; };
		if (wait > 1e9) {
			condition.wait(lock, wake);
		} else if (wait > 0.0) {
			condition.wait_for(lock, std::chrono::duration<double>(wait), wake);
		}
		woken = false;
	}
}

uint64_t RunLoop::get_pass_count() {
	std::lock_guard<std::mutex> lock(mutex);
	return passes;
}

void RunLoop::_reset() {
	std::lock_guard<std::mutex> lock(mutex);
	observers.clear();
	timers.clear();
	blocks.clear();
	woken = false;
	stop_requested = false;
	passes = 0;
}

} // namespace host
