#pragma once

// The engine's thread primitive: runs a function with one user-data pointer on
// a new system thread (1 MiB stack, a priority), joins it, and gives every
// thread of the process a 64-bit id. The main thread's id is 1; every other
// thread takes a fresh id from one process-wide counter, at start for threads
// started here and on first use for any other thread.

#include "core/error/error_list.h"
#include "core/typedefs.h"

class String;

class Thread {
public:
	typedef uint64_t ID;
	typedef void (*Callback)(void *p_userdata);

	static constexpr ID UNASSIGNED_ID = 0;
	static constexpr ID MAIN_ID = 1;
	static constexpr size_t STACK_SIZE = 1024 * 1024;

	// A fixed underlying type: values from outside (scripts, files, the wire) may lie
	// outside the enumerators; range checks then read a defined value and refuse it.
	enum Priority : unsigned int {
		PRIORITY_LOW,
		PRIORITY_NORMAL,
		PRIORITY_HIGH,
	};

	struct Settings {
		Priority priority;
		Settings(Priority p_priority = PRIORITY_NORMAL) :
				priority(p_priority) {}
	};

private:
	friend struct ThreadPlatform;

	ID id = UNASSIGNED_ID;
	uintptr_t handle = 0; // The system thread while started.

	static void thread_callback(void *p_start_record);

public:
	// Starts the callback on a new thread; returns its id, or UNASSIGNED_ID
	// when this object already holds a thread or the system refuses.
	ID start(Callback p_callback, void *p_userdata, const Settings &p_settings = Settings());
	// Joins the thread; the object can then be started again.
	void wait_to_finish();

	_FORCE_INLINE_ ID get_id() const { return id; }
	_FORCE_INLINE_ bool is_started() const { return id != UNASSIGNED_ID; }

	static ID get_caller_id();
	static ID get_main_id() { return MAIN_ID; }
	static bool is_main_thread() { return get_caller_id() == MAIN_ID; }
	// Makes the calling thread the main thread.
	static void claim_main_thread();
	// Gives the calling thread a fresh id, so that another may claim main.
	static void release_main_thread();

	// Names the calling thread; ERR_INVALID_PARAMETER when the system refuses.
	static Error set_name(const String &p_name);

	Thread() = default;
	Thread(const Thread &) = delete;
	Thread &operator=(const Thread &) = delete;
	// Detaches a thread that was started and not joined.
	~Thread();
};
