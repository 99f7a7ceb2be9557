#include "test_utils.h"

#include "core/core_constants.h"
#include "core/core_globals.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"
#include "core/object/weak_ref.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/os/thread.h"
#include "core/variant/variant.h"
#include "core/string/string_name.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

std::string to_std(const String &p_str) {
	CharString utf = p_str.utf8();
	return std::string(utf.get_data(), utf.length());
}

std::vector<std::string> to_std_list(const List<String> &p_list) {
	std::vector<std::string> out;
	for (const String &s : p_list) {
		out.push_back(to_std(s));
	}
	return out;
}

void ErrorCapture::_handler(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, ErrorHandlerType p_type) {
	ErrorCapture *self = (ErrorCapture *)p_userdata;
	CapturedError e;
	e.function = p_function ? p_function : "";
	e.file = p_file ? p_file : "";
	e.line = p_line;
	e.error = p_error ? p_error : "";
	e.message = p_message ? p_message : "";
	e.editor_notify = p_editor_notify;
	e.type = p_type;
	self->errors.push_back(e);
}

void ErrorCapture::_print_handler(void *p_userdata, const String &p_string, bool p_error, bool p_rich) {
	if (p_error) {
		((ErrorCapture *)p_userdata)->printed_errors.push_back(to_std(p_string));
	}
}

std::vector<std::string> ErrorCapture::texts() const {
	std::vector<std::string> r;
	for (const CapturedError &e : errors) {
		r.push_back(e.error);
	}
	return r;
}

std::vector<std::string> ErrorCapture::shown() const {
	std::vector<std::string> r;
	for (const CapturedError &e : errors) {
		r.push_back(e.message.empty() ? e.error : e.message);
	}
	return r;
}

ErrorCapture::ErrorCapture() {
	if (OS::get_singleton() == nullptr) {
		memnew(OS);
		created_os = true;
	}
	was_ready = CoreGlobals::print_ready;
	was_error_enabled = OS::get_singleton()->is_stderr_enabled();
	CoreGlobals::print_ready = true;
	// Reports reach the handlers only; the terminal stays quiet.
	OS::get_singleton()->set_stderr_enabled(false);
	handler.callback = _handler;
	handler.userdata = this;
	add_error_handler(&handler);
	print_handler.callback = _print_handler;
	print_handler.userdata = this;
	add_print_handler(&print_handler);
}

ErrorCapture::~ErrorCapture() {
	remove_print_handler(&print_handler);
	remove_error_handler(&handler);
	CoreGlobals::print_ready = was_ready;
	if (created_os) {
		memdelete(OS::get_singleton());
	} else {
		OS::get_singleton()->set_stderr_enabled(was_error_enabled);
	}
}

void test_core_setup() {
	// As start-up does: the thread that runs the tests is the main thread.
	Thread::claim_main_thread();
	StringName::setup();
	CoreConstants::register_global_constants();
	Variant::register_types();
	ObjectDB::setup();
	// The core classes, as the core type registration registers them.
	ClassDB::register_class<Object>();
	ClassDB::register_class<RefCounted>();
	ClassDB::register_class<WeakRef>();
}

void test_core_teardown() {
	// The core shutdown order: defaults, then the leak report, then the registry.
	ClassDB::cleanup_defaults();
	ObjectDB::cleanup();
	ClassDB::cleanup();
	Variant::unregister_types();
	CoreConstants::unregister_global_constants();
	StringName::cleanup();
}

bool eventually(const std::function<bool()> &p_condition) {
	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (!p_condition()) {
		if (std::chrono::steady_clock::now() > deadline) {
			return false;
		}
		std::this_thread::sleep_for(std::chrono::microseconds(200));
	}
	return true;
}

int current_thread_id() {
	return (int)syscall(SYS_gettid);
}

// True when the task sleeps in a system call: its state is S or D and its
// syscall file names a call rather than "running" (or -1 outside any call).
static bool _sleeps_in_syscall(int p_tid) {
	const std::string task = "/proc/self/task/" + std::to_string(p_tid);
	std::ifstream stat(task + "/stat");
	std::string line;
	if (!std::getline(stat, line)) {
		return false;
	}
	// The state follows the parenthesised command name, which may hold spaces.
	const size_t close = line.rfind(')');
	if (close == std::string::npos || close + 2 >= line.size()) {
		return false;
	}
	const char state = line[close + 2];
	if (state != 'S' && state != 'D') {
		return false;
	}
	std::ifstream sys(task + "/syscall");
	std::string first;
	if (!(sys >> first)) {
		return false;
	}
	return first != "running" && first[0] != '-';
}

bool blocked_in_wait(int p_tid) {
	return eventually([&] { return _sleeps_in_syscall(p_tid); });
}

bool thread_ended(int p_tid) {
	const std::string task = "/proc/self/task/" + std::to_string(p_tid);
	return eventually([&] { return access(task.c_str(), F_OK) != 0; });
}

Variant call_bound(const StringName &p_class, Object *p_object, const char *p_method, std::initializer_list<Variant> p_args) {
	MethodBind *mb = ClassDB::get_method(p_class, p_method);
	EXPECT_NE(mb, nullptr) << p_method;
	if (!mb) {
		return Variant();
	}
	std::vector<Variant> args(p_args);
	std::vector<const Variant *> ptrs;
	for (const Variant &a : args) {
		ptrs.push_back(&a);
	}
	Callable::CallError ce;
	const Variant ret = mb->call(p_object, ptrs.data(), (int)ptrs.size(), ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
	return ret;
}

int count_text(const ErrorCapture &p_capture, const std::string &p_text) {
	int n = 0;
	for (const CapturedError &e : p_capture.errors) {
		if (e.message == p_text || e.error == p_text) {
			n++;
		}
	}
	return n;
}
