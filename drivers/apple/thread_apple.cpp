#include "drivers/apple/thread_apple.h"

#include "core/os/thread_platform.h"
#include "platform/host/threads.h"

int ThreadApple::get_qos_class(Thread::Priority p_priority) {
	switch (p_priority) {
		case Thread::PRIORITY_LOW:
		case Thread::PRIORITY_NORMAL:
		case Thread::PRIORITY_HIGH:
			return (int)p_priority * 8 + 17;
	}
	return -1;
}

static void _configure_attributes(void *p_attributes, Thread::Priority p_priority) {
	const int qos_class = ThreadApple::get_qos_class(p_priority);
	if (qos_class >= 0) {
		host::threads::set_qos_class((pthread_attr_t *)p_attributes, qos_class);
	}
}

void ThreadApple::initialize() {
	ThreadPlatform::set_configure_attributes(_configure_attributes);
}
