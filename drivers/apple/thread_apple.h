#pragma once

// The Apple side of the thread primitive: every thread the engine starts gets
// the quality-of-service class of its priority.

#include "core/os/thread.h"

class ThreadApple {
public:
	// The class value of a priority (priority × 8 + 17: utility, user
	// initiated, user interactive), or -1 for a value outside the three,
	// which keeps the system's default class.
	static int get_qos_class(Thread::Priority p_priority);

	// Makes the thread primitive set the classes; called once at start-up.
	static void initialize();
};
