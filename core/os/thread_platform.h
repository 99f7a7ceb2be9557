#pragma once

// The system calls behind `Thread`, kept in one place so that a platform layer
// can supply its own. Handles are the system's thread handles, stored opaquely.

#include "core/os/thread.h"

struct ThreadPlatform {
	// Creates a thread with the engine's stack size and the priority's
	// scheduling, running `Thread::thread_callback` with the start record.
	static bool create(uintptr_t &r_handle, void *p_start_record, Thread::Priority p_priority);
	static bool join(uintptr_t p_handle);
	static void detach(uintptr_t p_handle);
	// Names the calling thread; a name longer than the system allows is cut
	// at a character boundary. False when the system refuses.
	static bool set_name(const char *p_utf8_name);

	// A platform layer's say in the attributes of each new thread (a
	// pthread_attr_t), given the priority: where it installs one, it takes the
	// place of the default scheduling set-up. Installed once at start-up.
	typedef void (*ConfigureAttributes)(void *p_attributes, Thread::Priority p_priority);
	static void set_configure_attributes(ConfigureAttributes p_function);

	_FORCE_INLINE_ static void run(void *p_start_record) { Thread::thread_callback(p_start_record); }
};
