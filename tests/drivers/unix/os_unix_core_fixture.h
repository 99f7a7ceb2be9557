#pragma once

// A fixture that brings up the Unix OS layer's core services (its converters,
// clock and file access) for one test and takes them down after it.

#include "drivers/unix/os_unix.h"

#include <gtest/gtest.h>

class OSUnixCoreTest : public ::testing::Test {
protected:
	OS_Unix *os = nullptr;

	void SetUp() override {
		os = memnew(OS_Unix);
		os->initialize_core();
	}
	void TearDown() override {
		os->finalize_core();
		memdelete(os);
	}
};
