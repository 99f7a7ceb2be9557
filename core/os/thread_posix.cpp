// POSIX threads behind `Thread`.

#include "core/os/thread_platform.h"

#include <pthread.h>
#include <sched.h>

#include <atomic>
#include <cerrno>
#include <cstring>

static_assert(sizeof(pthread_t) <= sizeof(uintptr_t));

static std::atomic<ThreadPlatform::ConfigureAttributes> configure_attributes{ nullptr };

void ThreadPlatform::set_configure_attributes(ConfigureAttributes p_function) {
	configure_attributes.store(p_function);
}

static void *_thread_entry(void *p_start_record) {
	ThreadPlatform::run(p_start_record);
	return nullptr;
}

// Spreads the priorities over the range of the default policy where the system
// gives it one; where it has a single level (Linux) threads keep the default.
static void _apply_priority(pthread_attr_t &r_attr, Thread::Priority p_priority) {
	if (p_priority < Thread::PRIORITY_LOW || p_priority > Thread::PRIORITY_HIGH) {
		return;
	}
	const int min_priority = sched_get_priority_min(SCHED_OTHER);
	const int max_priority = sched_get_priority_max(SCHED_OTHER);
	if (min_priority < 0 || max_priority <= min_priority) {
		return;
	}
	sched_param param = {};
	param.sched_priority = min_priority + (max_priority - min_priority) * (int)p_priority / 2;
	if (pthread_attr_setinheritsched(&r_attr, PTHREAD_EXPLICIT_SCHED) == 0 &&
			pthread_attr_setschedpolicy(&r_attr, SCHED_OTHER) == 0) {
		pthread_attr_setschedparam(&r_attr, &param);
	}
}

bool ThreadPlatform::create(uintptr_t &r_handle, void *p_start_record, Thread::Priority p_priority) {
	pthread_attr_t attr;
	if (pthread_attr_init(&attr) != 0) {
		return false;
	}
	const ConfigureAttributes configure = configure_attributes.load();
	if (configure) {
		configure(&attr, p_priority);
	} else {
		_apply_priority(attr, p_priority);
	}
	pthread_attr_setstacksize(&attr, Thread::STACK_SIZE);
	pthread_t thread;
	int err = pthread_create(&thread, &attr, _thread_entry, p_start_record);
	if (err == EPERM) {
		// Explicit scheduling refused: start with the inherited one instead.
		pthread_attr_setinheritsched(&attr, PTHREAD_INHERIT_SCHED);
		err = pthread_create(&thread, &attr, _thread_entry, p_start_record);
	}
	pthread_attr_destroy(&attr);
	if (err != 0) {
		return false;
	}
	r_handle = (uintptr_t)thread;
	return true;
}

bool ThreadPlatform::join(uintptr_t p_handle) {
	return pthread_join((pthread_t)p_handle, nullptr) == 0;
}

void ThreadPlatform::detach(uintptr_t p_handle) {
	pthread_detach((pthread_t)p_handle);
}

bool ThreadPlatform::set_name(const char *p_utf8_name) {
#if defined(__APPLE__)
	return pthread_setname_np(p_utf8_name) == 0;
#else
	// Linux takes 15 bytes plus the terminator; cut before a UTF-8 continuation byte.
	char name[16];
	size_t len = strlen(p_utf8_name);
	if (len > 15) {
		len = 15;
		while (len > 0 && ((unsigned char)p_utf8_name[len] & 0xC0) == 0x80) {
			len--;
		}
	}
	memcpy(name, p_utf8_name, len);
	name[len] = 0;
	return pthread_setname_np(pthread_self(), name) == 0;
#endif
}
