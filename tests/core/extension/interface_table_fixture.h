#pragma once

// A fixture for tests that call interface functions as a library does: the
// registry is filled before each test and emptied after it, and functions are
// looked up by name and cast to the C header's function types.

#include "core/extension/ovextension.h"

#include <gtest/gtest.h>

class InterfaceTableTest : public ::testing::Test {
protected:
	void SetUp() override { OVExtension::initialize_interface(); }
	void TearDown() override { OVExtension::finalize_interface(); }

	// The named function; fails the test when it is not registered.
	template <typename T>
	static T fn(const char *p_name) {
		OVExtensionInterfaceFunctionPtr function = ovextension_get_proc_address(p_name);
		EXPECT_NE(function, nullptr) << p_name;
		return reinterpret_cast<T>(function);
	}
};
