#pragma once

// Shared helpers of the start-up tests: the display-driver registry they
// expect, and one run of the option loop with what it printed and reported.

#include "main/main.h"
#include "test_utils.h"

#include "core/config/engine.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "servers/display/display_server.h"
#include "servers/xr/xr_server.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The display drivers the tests see, in registration order: "alpha" without
// rendering drivers, "beta" with two, then the built-in "headless" (always
// last). Registered once per process.
inline void main_test_register_display_drivers() {
	static bool registered = false;
	if (registered) {
		return;
	}
	registered = true;
	struct Drivers {
		static DisplayServer *create(const String &, DisplayServer::WindowMode, DisplayServer::VSyncMode, uint32_t, const Vector2i *, const Vector2i &, int, DisplayServer::Context, int64_t, Error &r_error) {
			r_error = ERR_UNAVAILABLE;
			return nullptr;
		}
		static Vector<String> none() { return Vector<String>(); }
		static Vector<String> two() {
			Vector<String> names;
			names.push_back("metal");
			names.push_back("dummy");
			return names;
		}
	};
	DisplayServer::register_create_function("alpha", &Drivers::create, &Drivers::none);
	DisplayServer::register_create_function("beta", &Drivers::create, &Drivers::two);
}

// Owns an OS and an Engine made for one test step, when none exists yet.
class MainTestSingletons {
	bool created_os = false;
	bool created_engine = false;

public:
	MainTestSingletons() {
		if (OS::get_singleton() == nullptr) {
			memnew(OS);
			created_os = true;
		}
		if (Engine::get_singleton() == nullptr) {
			memnew(Engine);
			created_engine = true;
		}
	}
	~MainTestSingletons() {
		if (created_engine) {
			memdelete(Engine::get_singleton());
		}
		if (created_os) {
			memdelete(OS::get_singleton());
		}
	}
	MainTestSingletons(const MainTestSingletons &) = delete;
	MainTestSingletons &operator=(const MainTestSingletons &) = delete;
};

// One run of the option loop over fresh start-up state, a fresh OS and Engine.
// The state it left stays readable until the run is destroyed.
struct OptionRun {
	MainTestSingletons singletons;
	Error result = OK;
	std::string printed;
	std::vector<std::string> main_args;
	std::vector<std::string> user_args;
	std::vector<CapturedError> errors;

	explicit OptionRun(const std::vector<const char *> &p_args) {
		main_test_register_display_drivers();
		Main::reset_startup_state();
		XRServer::set_xr_mode(XRServer::XRMODE_DEFAULT);
		List<String> args;
		for (const char *arg : p_args) {
			args.push_back(String::utf8(arg));
		}
		List<String> main_list;
		List<String> user_list;
		{
			ErrorCapture capture;
			testing::internal::CaptureStdout();
			result = Main::parse_command_line(args, main_list, user_list);
			printed = testing::internal::GetCapturedStdout();
			errors = capture.errors;
		}
		main_args = to_std_list(main_list);
		user_args = to_std_list(user_list);
	}
	~OptionRun() {
		Main::reset_startup_state();
		XRServer::set_xr_mode(XRServer::XRMODE_DEFAULT);
	}
};
