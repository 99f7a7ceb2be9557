#pragma once

// What the platform tests share: a fixture that puts the stand-ins and the
// Main double back to their defaults around each test, and helpers for
// environment variables and argument vectors.

#include "core/os/os.h"
#include "tests/platform/main_double.h"
#include "platform/host/testing/stand_in.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// Sets (or with null unsets) an environment variable and restores it.
class PlatformScopedEnv {
	std::string name;
	std::optional<std::string> old;

public:
	PlatformScopedEnv(const char *p_name, const char *p_value) :
			name(p_name) {
		if (const char *v = getenv(p_name)) {
			old = v;
		}
		if (p_value) {
			setenv(p_name, p_value, 1);
		} else {
			unsetenv(p_name);
		}
	}
	~PlatformScopedEnv() {
		if (old) {
			setenv(name.c_str(), old->c_str(), 1);
		} else {
			unsetenv(name.c_str());
		}
	}
};

// An argument vector with stable storage.
class PlatformArgv {
	std::vector<std::string> storage;
	std::vector<char *> pointers;

public:
	PlatformArgv(std::initializer_list<const char *> p_args) {
		for (const char *a : p_args) {
			storage.push_back(a);
		}
		for (std::string &s : storage) {
			pointers.push_back(s.data());
		}
	}
	int argc() const { return (int)pointers.size(); }
	char **argv() { return pointers.data(); }
};

class PlatformTest : public ::testing::Test {
protected:
	host::testing::StandInScope stand_in;

	void SetUp() override {
		ASSERT_EQ(OS::get_singleton(), nullptr);
		main_double::reset();
	}
	void TearDown() override {
		main_double::reset();
	}
};
