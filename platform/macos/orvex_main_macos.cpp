#include "platform/macos/orvex_main_macos.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "main/main.h"
#include "platform/macos/os_macos.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

MacOSArguments orvex_filter_arguments(int p_argc, char **p_argv) {
	MacOSArguments args;
	args.kept.reserve(p_argc);
	for (int i = 0; i < p_argc; i++) {
		const char *arg = p_argv[i];
		if (strcmp(arg, "-NSDocumentRevisionsDebugMode") == 0) {
			continue;
		}
		if (strcmp(arg, "--os-debug") == 0) {
			args.debug_wait_ms = 5000;
			if (i + 1 < p_argc && strncmp(p_argv[i + 1], "--", 2) != 0) {
				// Read as a decimal integer, saturating instead of overflowing.
				const long long wait = strtoll(p_argv[i + 1], nullptr, 10);
				args.debug_wait_ms = (int)std::clamp<long long>(wait, INT_MIN, INT_MAX);
				i++;
			}
			continue;
		}
		args.kept.push_back(p_argv[i]);
		if (OS_MacOS::is_headless_arg(arg) || (strcmp(arg, "--display-driver") == 0 && i + 1 < p_argc && strcmp(p_argv[i + 1], "headless") == 0)) {
			args.headless = true;
		}
		if (strcmp(arg, "--embedded") == 0) {
			args.embedded = true;
		}
	}
	return args;
}

int orvex_main(int p_argc, char **p_argv) {
	MacOSArguments args = orvex_filter_arguments(p_argc, p_argv);
	if (args.embedded) {
		WARN_PRINT("Embedded mode is not supported in release builds.");
		return 1;
	}

	const char *execpath = args.kept.empty() ? "" : args.kept[0];
	const int count = args.kept.empty() ? 0 : (int)args.kept.size() - 1;
	char **rest = count > 0 ? &args.kept[1] : nullptr;
	OS_MacOS *os = nullptr;
	if (args.headless) {
		os = memnew(OS_MacOS_Headless(execpath, count, rest));
	} else {
		os = memnew(OS_MacOS_NSApp(execpath, count, rest));
	}

	if (args.debug_wait_ms > 0) {
		WARN_PRINT("--os-debug is not supported in release builds.");
	}

	bool tests_need_run = false;
	const Error test_result = Main::test_entrypoint(p_argc, p_argv, tests_need_run);
	if (tests_need_run) {
		return (int)test_result;
	}

	os->run();
	const int exit_code = os->get_exit_code();
	memdelete(os);
	return exit_code;
}
