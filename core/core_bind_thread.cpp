#include "core/core_bind_thread.h"

#include "core/object/class_db_binding.h"
#include "core/object/method_bind.h"
#include "core/os/memory.h"

namespace CoreBind {

namespace {

// Carries the new thread's counted reference across the thread start.
struct ThreadStartHolder {
	Ref<Thread> thread;
};

// The object whose target runs on this thread. Compared only, never followed:
// its target may call start or wait_to_finish on it, which must not wait for
// the lock that a joining thread holds.
thread_local const Thread *current_thread_object = nullptr;

} // namespace

void Thread::_start_func(void *p_userdata) {
	ThreadStartHolder *holder = static_cast<ThreadStartHolder *>(p_userdata);
	Ref<Thread> local_thread = holder->thread;
	memdelete(holder);

	if (!local_thread->target_callable.is_valid()) {
		local_thread->running.store(false, std::memory_order_release);
		// A custom callable has no method name to ask for.
		const String method = local_thread->target_callable.is_custom() ? String() : String(local_thread->target_callable.get_method());
		ERR_FAIL_MSG(vformat("Could not call function '%s' on previously freed instance to start thread %s.", method, local_thread->get_id()));
	}

	String func_name;
	{
		// Reading the callable's text may touch its object.
		set_thread_node_access_safe(true);
		if (local_thread->target_callable.is_custom()) {
			func_name = local_thread->target_callable.get_custom()->get_as_text();
		} else {
			func_name = String(local_thread->target_callable.get_method());
		}
		set_thread_node_access_safe(false);
	}
	::Thread::set_name(func_name);

	const ObjectID th_instance_id = local_thread->get_instance_id();
	const Callable target_callable = local_thread->target_callable;
	const String id = local_thread->get_id();
	current_thread_object = local_thread.ptr();
	// From here the call runs without a reference: the last holder elsewhere
	// may free the object meanwhile.
	local_thread.unref();

	Variant ret;
	Callable::CallError ce;
	target_callable.callp(nullptr, 0, ret, ce);

	current_thread_object = nullptr;

	Ref<Thread> alive_thread;
	{
		Thread *th = ObjectDB::get_instance<Thread>(th_instance_id);
		if (th) {
			alive_thread = Ref<Thread>(th);
		}
	}
	if (alive_thread.is_valid()) {
		alive_thread->ret = ret;
		alive_thread->running.store(false, std::memory_order_release);
	}

	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_MSG(vformat("Could not call function '%s' to start thread %s: %s.", func_name, id, Variant::get_callable_error_text(target_callable, nullptr, 0, ce)));
	}
}

Error Thread::start(const Callable &p_callable, Priority p_priority_value) {
	// A target that starts its own object finds it started, without the lock.
	std::unique_lock<std::mutex> lock;
	if (current_thread_object != this) {
		lock = std::unique_lock<std::mutex>(control_mutex);
	}
	ERR_FAIL_COND_V_MSG(is_started(), ERR_ALREADY_IN_USE, "Thread already started.");
	ERR_FAIL_COND_V(!p_callable.is_valid(), ERR_INVALID_PARAMETER);
	// Checked as unsigned, so that a negative value is refused as well.
	const uint32_t p_priority = (uint32_t)p_priority_value;
	ERR_FAIL_INDEX_V(p_priority, PRIORITY_MAX, ERR_INVALID_PARAMETER);

	ret = Variant();
	target_callable = p_callable;
	running.store(true, std::memory_order_release);

	ThreadStartHolder *holder = memnew(ThreadStartHolder);
	holder->thread = Ref<Thread>(this);

	::Thread::Settings settings;
	settings.priority = (::Thread::Priority)p_priority;
	if (thread.start(_start_func, holder, settings) == ::Thread::UNASSIGNED_ID) {
		// The system refused the thread: undo, so that the object stays unstarted.
		memdelete(holder);
		running.store(false, std::memory_order_release);
		target_callable = Callable();
		ERR_FAIL_V_MSG(ERR_CANT_CREATE, "Could not create the thread.");
	}
	return OK;
}

String Thread::get_id() const {
	return String::num_uint64(thread.get_id());
}

bool Thread::is_started() const {
	return thread.is_started();
}

bool Thread::is_alive() const {
	return running.load(std::memory_order_acquire);
}

Variant Thread::wait_to_finish() {
	// A target that waits for its own object is refused by the join, without the lock.
	std::unique_lock<std::mutex> lock;
	if (current_thread_object != this) {
		lock = std::unique_lock<std::mutex>(control_mutex);
	}
	ERR_FAIL_COND_V_MSG(!is_started(), Variant(), "Thread must have been started to wait for its completion.");
	thread.wait_to_finish();
	Variant r = ret;
	target_callable = Callable();
	return r;
}

void Thread::set_thread_safety_checks_enabled(bool p_enabled) {
	ERR_FAIL_COND_MSG(::Thread::is_main_thread(), "This call is forbidden on the main thread.");
	set_thread_node_access_safe(!p_enabled);
}

bool Thread::is_main_thread() {
	return ::Thread::is_main_thread();
}

void Thread::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start", "callable", "priority"), &Thread::start, DEFVAL(PRIORITY_NORMAL));
	ClassDB::bind_method(D_METHOD("get_id"), &Thread::get_id);
	ClassDB::bind_method(D_METHOD("is_started"), &Thread::is_started);
	ClassDB::bind_method(D_METHOD("is_alive"), &Thread::is_alive);
	ClassDB::bind_method(D_METHOD("wait_to_finish"), &Thread::wait_to_finish);

	ClassDB::bind_static_method("Thread", D_METHOD("set_thread_safety_checks_enabled", "enabled"), &Thread::set_thread_safety_checks_enabled);
	ClassDB::bind_static_method("Thread", D_METHOD("is_main_thread"), &Thread::is_main_thread);

	BIND_ENUM_CONSTANT(PRIORITY_LOW);
	BIND_ENUM_CONSTANT(PRIORITY_NORMAL);
	BIND_ENUM_CONSTANT(PRIORITY_HIGH);
}

} // namespace CoreBind
