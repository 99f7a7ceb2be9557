#pragma once

// The program's entry point on this platform: filters the command line,
// chooses the headless or the windowed kind of the OS object, runs it and
// answers the exit status.

#include <vector>

// The command line after filtering.
struct MacOSArguments {
	std::vector<char *> kept;
	bool headless = false;
	bool embedded = false;
	// The debugger wait asked with "--os-debug", in milliseconds; 0 when none.
	int debug_wait_ms = 0;
};

MacOSArguments orvex_filter_arguments(int p_argc, char **p_argv);

// The whole entry point; `main` answers its result.
int orvex_main(int p_argc, char **p_argv);
