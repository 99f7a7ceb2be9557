#include "drivers/apple/thread_apple.h"

#include "core/os/thread_platform.h"
#include "platform/host/testing/qos_recorder.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <vector>

namespace {

size_t stack_size_of_caller() {
	size_t size = 0;
	pthread_attr_t attr;
	if (pthread_getattr_np(pthread_self(), &attr) == 0) {
		pthread_attr_getstacksize(&attr, &size);
		pthread_attr_destroy(&attr);
	}
	return size;
}

void probe(void *p_stack_size) {
	*(size_t *)p_stack_size = stack_size_of_caller();
}

} // namespace

TEST(ThreadApple, EachPriorityStartsWithItsQualityOfServiceClass) {
	struct Case {
		int priority;
		std::vector<int> classes;
	} cases[] = {
		{ Thread::PRIORITY_LOW, { 17 } },
		{ Thread::PRIORITY_NORMAL, { 25 } },
		{ Thread::PRIORITY_HIGH, { 33 } },
		// Outside the three: the system's default class.
		{ 3, {} },
		{ -1, {} },
	};
	host::testing::QosRecorder recorder;
	ThreadApple::initialize();
	for (const Case &c : cases) {
		recorder.clear();
		size_t stack_size = 0;
		Thread thread;
		ASSERT_NE(thread.start(probe, &stack_size, Thread::Settings((Thread::Priority)c.priority)), Thread::UNASSIGNED_ID);
		thread.wait_to_finish();
		EXPECT_EQ(recorder.get_classes(), c.classes) << "priority " << c.priority;
		EXPECT_EQ(stack_size, (size_t)1048576) << "priority " << c.priority;
	}
	ThreadPlatform::set_configure_attributes(nullptr);
}
