// Entry point of every test executable: brings up what the core needs before
// any test runs and tears it down after.

#include "test_utils.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
	::testing::InitGoogleTest(&argc, argv);
	// Death tests fork; "threadsafe" re-executes the binary so locks and
	// thread-local state start clean in the child.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	test_core_setup();
	int result = RUN_ALL_TESTS();
	test_core_teardown();
	return result;
}
