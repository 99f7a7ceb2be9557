#pragma once

// Tells how a threaded physics wrapper in in-line mode hands one call made on
// another thread to its engine: at once on the calling thread ("direct"),
// queued for the main thread's next flush ("queued"), blocking the caller
// until the main thread has run it ("blocking"), or refused
// ("main-thread-only").

#include "core/templates/command_queue_mt.h"

#include "support/command_queue_mt_tester.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <tuple>
#include <type_traits>

// Calls a server operation with value-initialised arguments.
template <typename C, typename R, typename... P>
void call_with_default_args(C *p_server, R (C::*p_method)(P...)) {
	std::tuple<std::decay_t<P>...> args{};
	std::apply([&](auto &...p_args) { (void)(p_server->*p_method)(p_args...); }, args);
}

template <typename C, typename R, typename... P>
void call_with_default_args(C *p_server, R (C::*p_method)(P...) const) {
	std::tuple<std::decay_t<P>...> args{};
	std::apply([&](auto &...p_args) { (void)(p_server->*p_method)(p_args...); }, args);
}

// p_call makes the call on the wrapper; p_recorded counts the engine's
// records of the operation; p_main_flush runs the queue on this (the main)
// thread.
inline std::string probe_wrap_mode(CommandQueueMT &p_queue, const std::function<void()> &p_call,
		const std::function<int()> &p_recorded, const std::function<void()> &p_main_flush) {
	std::atomic<bool> done = false;
	std::thread caller([&]() {
		p_call();
		done = true;
	});
	const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (!done && !CommandQueueMTTester::pending(p_queue) && std::chrono::steady_clock::now() < limit) {
		std::this_thread::yield();
	}
	std::string mode;
	if (!done) {
		// Pushed: a queued call returns by itself, a blocking one does not.
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
		while (!done && CommandQueueMTTester::sync_awaiters(p_queue) == 0 && std::chrono::steady_clock::now() < limit) {
			std::this_thread::yield();
		}
		mode = done ? "queued" : "blocking";
	} else if (p_recorded() == 1) {
		mode = "direct";
	} else if (CommandQueueMTTester::pending(p_queue)) {
		mode = "queued";
	} else {
		mode = "main-thread-only";
	}
	if (mode == "queued" || mode == "blocking") {
		if (p_recorded() != 0) {
			mode += " (reached the engine before the main thread flushed)";
		}
		p_main_flush();
		if (p_recorded() != 1) {
			mode += " (not run by the main thread's flush)";
		}
	}
	caller.join();
	return mode;
}
