#include "tests/platform/main_double.h"

#include "core/os/os.h"
#include "main/main.h"

#include <cstring>

namespace main_double {

Script &script() {
	static Script s;
	return s;
}

Record &record() {
	static Record r;
	return r;
}

void reset() {
	script() = Script();
	record() = Record();
}

} // namespace main_double

using namespace main_double;

Error Main::setup(const char *p_execpath, int p_argc, char *p_argv[], bool p_second_phase) {
	record().setup++;
	record().order.push_back("setup");
	record().second_phase = p_second_phase;
	record().setup_args.clear();
	record().setup_args.push_back(p_execpath ? p_execpath : "");
	for (int i = 0; i < p_argc; i++) {
		record().setup_args.push_back(p_argv[i]);
	}
	return script().setup_result;
}

int Main::start() {
	record().start++;
	record().order.push_back("start");
	if (script().start_result == 0 && script().make_main_loop) {
		record().main_loop = memnew(RecordingMainLoop);
		OS::get_singleton()->set_main_loop(record().main_loop);
	}
	return script().start_result;
}

bool Main::iteration() {
	const int n = ++record().iteration;
	record().order.push_back("iteration");
	record().in_iteration = true;
	if (script().on_iteration) {
		script().on_iteration(n);
	}
	record().in_iteration = false;
	return n >= script().quit_at_iteration;
}

bool Main::is_in_iteration() {
	return record().in_iteration;
}

void Main::request_redraw() {
	record().redraw_requests++;
}

void Main::cleanup(bool p_force) {
	record().cleanup++;
	record().order.push_back("cleanup");
	// As the engine's clean-up does: the OS object finalises, which frees the main loop.
	OS::get_singleton()->finalize();
	record().main_loop = nullptr;
}

Error Main::test_entrypoint(int p_argc, char *p_argv[], bool &r_tests_need_run) {
	record().test_entrypoint++;
	r_tests_need_run = false;
	for (int i = 0; i < p_argc; i++) {
		if (strcmp(p_argv[i], "--") == 0 || strcmp(p_argv[i], "++") == 0) {
			break;
		}
		if (strcmp(p_argv[i], "--test") == 0) {
			r_tests_need_run = true;
			return FAILED;
		}
	}
	return OK;
}
