#include "core/os/thread.h"

#include "core/error/error_macros.h"
#include "core/object/script_language.h"
#include "core/os/memory.h"
#include "core/os/thread_platform.h"
#include "core/string/ustring.h"

#include <atomic>

// Ids handed out so far: the first new id is 2, MAIN_ID (1) is claimed.
static std::atomic<Thread::ID> id_counter{ Thread::MAIN_ID };

// The calling thread's id; UNASSIGNED_ID until first used.
static thread_local Thread::ID caller_id = Thread::UNASSIGNED_ID;

static _FORCE_INLINE_ Thread::ID _new_id() {
	return ++id_counter;
}

namespace {
struct StartRecord {
	Thread::Callback callback = nullptr;
	void *userdata = nullptr;
	Thread::ID id = Thread::UNASSIGNED_ID;
};
} // namespace

void Thread::thread_callback(void *p_start_record) {
	StartRecord *record = (StartRecord *)p_start_record;
	caller_id = record->id;
	ScriptServer::thread_enter();
	record->callback(record->userdata);
	ScriptServer::thread_exit();
	memdelete(record);
}

Thread::ID Thread::start(Callback p_callback, void *p_userdata, const Settings &p_settings) {
	ERR_FAIL_COND_V_MSG(id != UNASSIGNED_ID, UNASSIGNED_ID, "A Thread object has been re-started without wait_to_finish() having been called on it.");
	id = _new_id();
	StartRecord *record = memnew(StartRecord);
	record->callback = p_callback;
	record->userdata = p_userdata;
	record->id = id;
	if (!ThreadPlatform::create(handle, record, p_settings.priority)) {
		// Nothing runs: the object stays startable and never joins a thread that does not exist.
		memdelete(record);
		id = UNASSIGNED_ID;
		handle = 0;
		ERR_FAIL_V_MSG(UNASSIGNED_ID, "The system could not create the thread.");
	}
	return id;
}

void Thread::wait_to_finish() {
	ERR_FAIL_COND_MSG(id == UNASSIGNED_ID, "Attempt of waiting to finish on a thread that was never started.");
	ERR_FAIL_COND_MSG(id == get_caller_id(), "Threads can't wait to finish on themselves, another thread must wait.");
	if (!ThreadPlatform::join(handle)) {
		ERR_FAIL_MSG("Thread::wait_to_finish() failed to join thread.");
	}
	id = UNASSIGNED_ID;
	handle = 0;
}

Thread::ID Thread::get_caller_id() {
	if (caller_id == UNASSIGNED_ID) [[unlikely]] {
		caller_id = _new_id();
	}
	return caller_id;
}

void Thread::claim_main_thread() {
	caller_id = MAIN_ID;
}

void Thread::release_main_thread() {
	caller_id = _new_id();
}

Error Thread::set_name(const String &p_name) {
	return ThreadPlatform::set_name(p_name.utf8().get_data()) ? OK : ERR_INVALID_PARAMETER;
}

Thread::~Thread() {
	if (id != UNASSIGNED_ID) {
		ThreadPlatform::detach(handle);
	}
}
