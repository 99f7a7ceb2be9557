#include "main/main.h"

#include "core/error/error_macros.h"
#include "core/os/os.h"

#include <cstring>

Error Main::setup(const char *p_execpath, int p_argc, char *p_argv[], bool p_second_phase) {
	ERR_PRINT("The engine's start-up stages are not part of this build yet.");
	return ERR_UNAVAILABLE;
}

int Main::start() {
	ERR_PRINT("The engine's main loop start is not part of this build yet.");
	return 1;
}

bool Main::iteration() {
	ERR_PRINT("The engine's frame step is not part of this build yet.");
	return true;
}

void Main::cleanup(bool p_force) {
	if (OS::get_singleton()) {
		OS::get_singleton()->finalize();
	}
}

Error Main::test_entrypoint(int p_argc, char *p_argv[], bool &r_tests_need_run) {
	for (int i = 0; i < p_argc; i++) {
		if (strcmp(p_argv[i], "--") == 0 || strcmp(p_argv[i], "++") == 0) {
			break;
		}
		if (strcmp(p_argv[i], "--test") == 0) {
			r_tests_need_run = true;
			ERR_PRINT("`--test` was specified on the command line, but this Orvex binary was compiled without support for unit tests. Aborting.\n");
			ERR_PRINT("The unit tests are separate executables, built with the CMake option ORVEX_BUILD_TESTS.");
			return FAILED;
		}
	}
	r_tests_need_run = false;
	return OK;
}
