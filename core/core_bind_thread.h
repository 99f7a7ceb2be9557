#pragma once

// The script-facing thread: runs a callable on a thread of its own and hands
// back its result when joined.

#include "core/object/ref_counted.h"
#include "core/os/thread.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include <atomic>
#include <mutex>

namespace CoreBind {

class Thread : public RefCounted {
	OVCLASS(Thread, RefCounted);

public:
	enum Priority {
		PRIORITY_LOW,
		PRIORITY_NORMAL,
		PRIORITY_HIGH,
		PRIORITY_MAX,
	};

private:
	Variant ret;
	std::atomic<bool> running = false;
	Callable target_callable;
	::Thread thread;
	// Serialises start and wait_to_finish when two threads call them at once.
	std::mutex control_mutex;

	static void _start_func(void *p_userdata);

protected:
	static void _bind_methods();

public:
	Error start(const Callable &p_callable, Priority p_priority_value = PRIORITY_NORMAL);
	String get_id() const;
	bool is_started() const;
	bool is_alive() const;
	Variant wait_to_finish();

	static void set_thread_safety_checks_enabled(bool p_enabled);
	static bool is_main_thread();
};

} // namespace CoreBind

VARIANT_ENUM_CAST(CoreBind::Thread::Priority);
