#pragma once

// The engine's start-up stages and frame step, as the platform entry point
// and run loops call them. Only the test-runner check is built so far; the
// other stages report that they are missing and answer failure.

#include "core/error/error_list.h"

class Main {
public:
	// The first start-up stage; with p_second_phase it also runs the second.
	// Answers OK, ERR_HELP after printing the help or the version, or the error.
	static Error setup(const char *p_execpath, int p_argc, char *p_argv[], bool p_second_phase = true);
	// Chooses and sets the main loop; answers 0 on success.
	static int start();
	// One frame; answers true when the main loop asks to quit.
	static bool iteration();
	// Shuts the engine down and finalises the OS object.
	static void cleanup(bool p_force = false);
	// Scans the arguments up to "--" or "++" for "--test", which this build
	// refuses: sets r_tests_need_run and answers FAILED; else OK.
	static Error test_entrypoint(int p_argc, char *p_argv[], bool &r_tests_need_run);
};
