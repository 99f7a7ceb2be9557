#pragma once

// Shared helpers of the start-up tests: the display-driver registry they
// expect, one run of the option loop with what it printed and reported, and
// the record through which a start-up run in a child process reports back.

#include "main/main.h"
#include "test_utils.h"

#include "core/config/engine.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "servers/display/display_server.h"
#include "servers/xr/xr_server.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <map>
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

// A child's record: the stage's result and the calls it made, separated by
// 0x1f and ended by 0x1d, then state lines "name=value" ended by 0x1e.
inline std::string main_test_calls_record(int p_result, const std::vector<std::string> &p_calls) {
	std::string record = std::to_string(p_result);
	for (const std::string &call : p_calls) {
		record += "\x1f" + call;
	}
	return record + "\x1d";
}

// Writes the record for the parent and ends the child; a failed write ends it
// with status 91.
[[noreturn]] inline void main_test_finish_child(const std::string &p_path, const std::string &p_record) {
	const int fd = open(p_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
	if (fd < 0 || write(fd, p_record.data(), p_record.size()) != (ssize_t)p_record.size()) {
		_exit(91);
	}
	close(fd);
	_exit(0);
}

// The pieces of p_text between the separators p_separator.
inline std::vector<std::string> main_test_split(const std::string &p_text, char p_separator) {
	std::vector<std::string> pieces;
	size_t start = 0;
	while (start < p_text.size()) {
		size_t end = p_text.find(p_separator, start);
		if (end == std::string::npos) {
			end = p_text.size();
		}
		pieces.push_back(p_text.substr(start, end - start));
		start = end + 1;
	}
	return pieces;
}

// Reads the result and calls of a record; what follows them comes back in
// r_rest. False (with a test failure) when the child wrote no record.
inline bool main_test_read_calls(const std::string &p_record, int &r_result, std::vector<std::string> &r_calls, std::string &r_rest) {
	const size_t calls_end = p_record.find('\x1d');
	if (calls_end == std::string::npos) {
		return false;
	}
	const std::vector<std::string> items = main_test_split(p_record.substr(0, calls_end), '\x1f');
	if (items.empty()) {
		return false;
	}
	r_result = std::stoi(items[0]);
	r_calls.assign(items.begin() + 1, items.end());
	r_rest = p_record.substr(calls_end + 1);
	return true;
}

// State lines "name=value" as a map.
inline std::map<std::string, std::string> main_test_state_map(const std::string &p_text) {
	std::map<std::string, std::string> state;
	for (const std::string &line : main_test_split(p_text, '\x1e')) {
		const size_t eq = line.find('=');
		if (eq != std::string::npos) {
			state[line.substr(0, eq)] = line.substr(eq + 1);
		}
	}
	return state;
}
