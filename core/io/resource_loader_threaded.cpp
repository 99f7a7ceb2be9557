#include "core/io/resource_loader.h"

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/mutex.h"
#include "core/os/os.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/templates/local_vector.h"

#include <atomic>
#include <condition_variable>
#include <thread>

// Every load runs as a load task. A task belongs to one local path and is run
// once, by the thread that claims it: the pool task it was queued as, the
// thread that started it, or a waiter that the pool refused to let wait.

namespace {

struct ResourceChangedConnection {
	Resource *source = nullptr;
	Callable callable;
	uint32_t flags = 0;
};

// Posts a semaphore when called. The main thread runs it after the calls
// queued before it; the thread that waits on the semaphore keeps it alive.
class SemaphorePostCallable : public CallableCustomMethodPointerBase {
	struct Data {
		const Semaphore *semaphore;
	} data;
	static_assert(sizeof(Data) % 4 == 0);

public:
	virtual bool is_valid() const override { return true; }
	virtual ObjectID get_object() const override { return ObjectID(); }
	virtual void call(const Variant **, int, Variant &, Callable::CallError &r_call_error) const override {
		r_call_error.error = Callable::CallError::CALL_OK;
		data.semaphore->post();
	}

	explicit SemaphorePostCallable(const Semaphore *p_semaphore) {
		data.semaphore = p_semaphore;
		_setup((uint32_t *)&data, sizeof(Data));
	}
};

} // namespace

struct ResourceLoader::ThreadLoadTask {
	WorkerThreadPool::TaskID task_id = 0;
	Thread::ID thread_id = 0;
	std::condition_variable_any *wait_condition = nullptr;
	uint32_t waiter_count = 0;
	LoadToken *load_token = nullptr;
	String local_path;
	String type_hint;
	// Written by the format loader through r_progress while others read it.
	float progress = 0.0f;
	float max_reported_progress = 0.0f;
	uint64_t last_progress_check_frame = UINT64_MAX;
	ThreadLoadStatus status = THREAD_LOAD_IN_PROGRESS;
	ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	Error error = OK;
	Ref<Resource> resource;
	HashSet<String> sub_tasks;
	bool awaited = false;
	bool need_wait = true;
	bool progress_check_active = false;
	bool use_sub_threads = false;
	// Set by the thread that runs the task; a claimed task is never run again.
	bool claimed = false;
	Thread::ID runner_thread = 0;
	// How many pool waits the runner's thread was inside when it claimed the task.
	uint32_t runner_wait_depth = 0;
	LocalVector<ResourceChangedConnection> resource_changed_connections;
};

namespace {

// The loader mutex, recursive. A thread waits on a task's condition while
// holding it exactly once, so that the wait releases it.
Mutex thread_load_mutex;

// Gives up one hold for a while, and takes it back.
void _temp_unlock() {
	thread_load_mutex.unlock();
}
void _temp_relock() {
	thread_load_mutex.lock();
}

HashMap<String, ResourceLoader::ThreadLoadTask *> thread_load_tasks;
HashMap<String, ResourceLoader::LoadToken *> user_load_tokens;
bool cleaning_tasks = false;

thread_local int load_nesting = 0;
thread_local Vector<String> load_paths_stack;
thread_local ResourceLoader::ThreadLoadTask *curr_load_task = nullptr;
thread_local HashMap<int, HashMap<String, Ref<Resource>>> res_ref_overrides;
// Pool waits active on this thread: the pool runs other tasks on top of a
// waiting one, so the loads below such a wait are suspended, not running.
thread_local uint32_t pool_wait_depth = 0;
// Makes the next _load_start on this thread run a task of its own.
thread_local bool start_separate_task = false;

WorkerThreadPool::TaskID _caller_task_id() {
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	return pool ? pool->get_caller_task_id() : WorkerThreadPool::TaskID(WorkerThreadPool::INVALID_TASK_ID);
}

void _delay_usec(uint32_t p_usec) {
	if (OS::get_singleton()) {
		OS::get_singleton()->delay_usec(p_usec);
	} else {
		std::this_thread::sleep_for(std::chrono::microseconds(p_usec));
	}
}

// The pool may run another load on a thread that waits for a pool task: the
// waiter's nesting and path stack are put aside meanwhile.
Error _wait_for_pool_task(WorkerThreadPool::TaskID p_task_id) {
	const int saved_nesting = load_nesting;
	Vector<String> saved_stack = load_paths_stack;
	ResourceLoader::ThreadLoadTask *saved_task = curr_load_task;
	load_nesting = 0;
	load_paths_stack.clear();
	curr_load_task = nullptr;
	pool_wait_depth++;
	const Error err = WorkerThreadPool::get_singleton()->wait_for_task_completion(p_task_id);
	pool_wait_depth--;
	load_nesting = saved_nesting;
	load_paths_stack = saved_stack;
	curr_load_task = saved_task;
	return err;
}

// The task that belongs to a token: its own one, or the registered one.
ResourceLoader::ThreadLoadTask *_find_task(const ResourceLoader::LoadToken *p_token) {
	if (p_token->unregistered_task) {
		return p_token->unregistered_task;
	}
	if (p_token->local_path.is_empty()) {
		return nullptr;
	}
	ResourceLoader::ThreadLoadTask **task = thread_load_tasks.getptr(p_token->local_path);
	return (task && (*task)->load_token == p_token) ? *task : nullptr;
}

float _read_progress(float &p_progress) {
	return std::atomic_ref<float>(p_progress).load(std::memory_order_relaxed);
}

void _drop_token_reference(ResourceLoader::LoadToken *p_token) {
	if (p_token->unreference()) {
		memdelete(p_token);
	}
}

void _attach_user_request(ResourceLoader::LoadToken *p_token, const String &p_user_path) {
	p_token->user_path = p_user_path;
	p_token->reference(); // Held by the user table.
	p_token->user_request_count = 1;
	user_load_tokens[p_user_path] = p_token;
}

} // namespace

/* Load tokens */

namespace {

// Removes the token's task; the loader mutex is held. Returns the pool task
// that must still be waited for (0 when none).
WorkerThreadPool::TaskID _clear_token_locked(ResourceLoader::LoadToken *p_token) {
	WorkerThreadPool::TaskID task_to_await = 0;
	if (p_token->local_path.is_empty()) {
		return 0; // Cleared before.
	}
	if (p_token->unregistered_task) {
		memdelete(p_token->unregistered_task);
		p_token->unregistered_task = nullptr;
	} else {
		ResourceLoader::ThreadLoadTask *task = _find_task(p_token);
		if (task) {
			if (task->task_id != 0 && !task->awaited) {
				task_to_await = task->task_id;
			}
			thread_load_tasks.erase(p_token->local_path);
			memdelete(task);
		}
	}
	p_token->local_path = String();

	if (task_to_await) {
		// A nested load run inside the same pool task is waited for with it.
		for (const KeyValue<String, ResourceLoader::ThreadLoadTask *> &E : thread_load_tasks) {
			if (E.value->task_id == task_to_await) {
				return 0;
			}
		}
	}
	return task_to_await;
}

} // namespace

void ResourceLoader::LoadToken::clear() {
	WorkerThreadPool::TaskID task_to_await;
	{
		MutexLock lock(thread_load_mutex);
		task_to_await = _clear_token_locked(this);
	}
	// Every pool task is waited for: by a collector, or else here.
	if (task_to_await && WorkerThreadPool::get_singleton()) {
		_wait_for_pool_task(task_to_await);
	}
}

ResourceLoader::LoadToken::~LoadToken() {
	clear();
}

/* Dispatch */

Ref<Resource> ResourceLoader::_load(const String &p_path, const String &p_original_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, float *r_progress) {
	const String original_path = p_original_path.is_empty() ? p_path : p_original_path;
	load_nesting++;
	if (!load_paths_stack.is_empty()) {
		// The enclosing load on this thread counts this one in its progress;
		// an import redirect loads its own path again and is not added to itself.
		MutexLock lock(thread_load_mutex);
		ThreadLoadTask **parent = thread_load_tasks.getptr(load_paths_stack[load_paths_stack.size() - 1]);
		if (parent && (*parent)->local_path != original_path) {
			(*parent)->sub_tasks.insert(original_path);
		}
	}
	load_paths_stack.push_back(original_path);

	print_verbose(vformat("Loading resource: %s", p_path));

	bool found = false;
	Ref<Resource> res;
	for (int i = 0; i < loader_count; i++) {
		if (!loader[i]->recognize_path(p_path, p_type_hint)) {
			continue;
		}
		found = true;
		res = loader[i]->load(p_path, original_path, r_error, p_use_sub_threads, r_progress, p_cache_mode);
		if (res.is_valid()) {
			break;
		}
	}

	load_paths_stack.resize(load_paths_stack.size() - 1);
	res_ref_overrides.erase(load_nesting);
	load_nesting--;

	if (res.is_valid()) {
		return res;
	}

	print_verbose(vformat("Failed loading resource: %s", p_path));

	ERR_FAIL_COND_V_MSG(found, Ref<Resource>(), vformat("Failed loading resource: %s.", p_path));

	if (r_error) {
		*r_error = ERR_FILE_UNRECOGNIZED;
	}
	ERR_FAIL_V_MSG(Ref<Resource>(), vformat("No loader found for resource: %s (expected type: %s)", p_path, p_type_hint.is_empty() ? String("unknown") : p_type_hint));
}

bool ResourceLoader::is_within_load() {
	return load_nesting > 0;
}

/* Running a task */

void ResourceLoader::_run_load_task(void *p_userdata) {
	// A pool task: the token came with a reference for the runner.
	LoadToken *token = (LoadToken *)p_userdata;
	ThreadLoadTask *task = nullptr;
	{
		MutexLock lock(thread_load_mutex);
		task = _find_task(token);
		if (task && !task->claimed) {
			task->claimed = true;
			task->runner_thread = Thread::get_caller_id();
			task->runner_wait_depth = pool_wait_depth;
		} else {
			// Already run by a waiter, or cleared: nothing to do.
			task = nullptr;
		}
	}
	if (task) {
		_run_claimed_task(task);
	}
	_drop_token_reference(token);
}

// Runs a task that the caller has claimed. Stores the result and wakes the
// waiters; the cached resource (or the new one, now cached) is what they see.
void ResourceLoader::_run_claimed_task(ThreadLoadTask *p_task) {
	typedef ResourceLoader RL;
	{
		MutexLock lock(thread_load_mutex);
		if (cleaning_tasks) {
			p_task->status = RL::THREAD_LOAD_FAILED;
			p_task->need_wait = false;
			if (p_task->wait_condition) {
				p_task->wait_condition->notify_all();
			}
			return;
		}
	}

	RL::ThreadLoadTask *prev_task = curr_load_task;
	curr_load_task = p_task;

	// A top-level load on a thread other than the main one gets a queue of its
	// own, flushed on this thread when the load ends.
	CallQueue *own_queue = nullptr;
	if (load_nesting == 0 && !Thread::is_main_thread() && MessageQueue::thread_singleton_ptr() == nullptr) {
		own_queue = memnew(CallQueue(nullptr, 8192, String()));
		MessageQueue::set_thread_singleton_override(own_queue);
	}

	bool xl_remapped = false;
	const String remapped_path = RL::_path_remap(p_task->local_path, &xl_remapped);

	Error load_err = OK;
	Ref<Resource> res = RL::_load(remapped_path, remapped_path != p_task->local_path ? p_task->local_path : String(), p_task->type_hint, p_task->cache_mode, &load_err, p_task->use_sub_threads, &p_task->progress);

	if (MessageQueue::get_singleton() != MessageQueue::get_main_singleton()) {
		MessageQueue::get_singleton()->flush();
	}

	const bool ignoring = p_task->cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE || p_task->cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP;
	const bool replacing = p_task->cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE || p_task->cache_mode == ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP;

	// The resource enters the cache before anyone can collect it. No loader
	// lock is held here: set_path and copy_from may run code that loads.
	if (res.is_valid()) {
		if (!ignoring) {
			Ref<Resource> old_res;
			{
				MutexLock cache_lock(ResourceCache::mutex);
				old_res = ResourceCache::get_ref(p_task->local_path);
				if (old_res.is_null()) {
					res->set_path(p_task->local_path);
				}
			}
			if (old_res.is_valid() && old_res != res) {
				if (replacing) {
					old_res->copy_from(res);
				}
				res = old_res;
			}
		} else {
			res->set_path_cache(p_task->local_path);
		}
		if (xl_remapped) {
			res->set_translation_remapped(true);
		}
	}

	{
		MutexLock lock(thread_load_mutex);
		p_task->resource = res;
		p_task->error = load_err;
		std::atomic_ref<float>(p_task->progress).store(1.0f, std::memory_order_relaxed);
		p_task->status = load_err == OK ? RL::THREAD_LOAD_LOADED : RL::THREAD_LOAD_FAILED;
		if (res.is_null() && !ignoring) {
			// A failed load whose path was cached meanwhile hands out the cached one.
			Ref<Resource> cached = ResourceCache::get_ref(p_task->local_path);
			if (cached.is_valid()) {
				p_task->resource = cached;
				p_task->status = RL::THREAD_LOAD_LOADED;
			}
		}
		if (p_task->wait_condition && p_task->need_wait) {
			p_task->wait_condition->notify_all();
		}
		p_task->need_wait = false;
	}

	if (own_queue) {
		MessageQueue::set_thread_singleton_override(nullptr);
		memdelete(own_queue);
	}

	curr_load_task = prev_task;
}

/* Starting and collecting */

Ref<ResourceLoader::LoadToken> ResourceLoader::_load_start(const String &p_path, const String &p_type_hint, LoadThreadMode p_thread_mode, ResourceFormatLoader::CacheMode p_cache_mode, bool p_for_user) {
	const String local_path = _validate_local_path(p_path);
	ERR_FAIL_COND_V(local_path.is_empty(), Ref<ResourceLoader::LoadToken>());

	const bool separate = start_separate_task;
	start_separate_task = false;
	const bool ignoring_cache = p_cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE || p_cache_mode == ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP;
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	if (pool == nullptr) {
		p_thread_mode = LOAD_THREAD_CURRENT; // Without a pool every load runs here.
	}

	Ref<LoadToken> load_token;
	ThreadLoadTask *current_task = nullptr;
	{
		MutexLock lock(thread_load_mutex);

		while (true) {
			if (p_for_user) {
				LoadToken **existing = user_load_tokens.getptr(p_path);
				if (existing) {
					print_verbose("load_threaded_request(): Another threaded load for resource path '" + p_path + "' has been initiated. Not an error.");
					(*existing)->user_request_count++;
					return Ref<LoadToken>(*existing);
				}
			}

			if (ignoring_cache || separate || !thread_load_tasks.has(local_path)) {
				break;
			}
			// Join the load in flight, unless its token is being destroyed.
			LoadToken *running = thread_load_tasks[local_path]->load_token;
			Ref<LoadToken> joined(running);
			if (joined.is_valid()) {
				if (p_for_user) {
					_attach_user_request(running, p_path);
				}
				return joined;
			}
			// The token is being destroyed on another thread: clear it now so the
			// path can load again. Its pool task is waited for without the lock
			// (it may need the lock to finish), then the tables are looked at anew.
			const WorkerThreadPool::TaskID task_to_await = _clear_token_locked(running);
			if (task_to_await) {
				lock.temp_unlock();
				_wait_for_pool_task(task_to_await);
				lock.temp_relock();
			}
		}

		load_token.instantiate();
		load_token->local_path = local_path;
		if (p_for_user) {
			_attach_user_request(load_token.ptr(), p_path);
		}

		ThreadLoadTask *task = memnew(ThreadLoadTask);
		task->load_token = load_token.ptr();
		task->local_path = local_path;
		task->type_hint = p_type_hint;
		task->cache_mode = p_cache_mode;
		task->use_sub_threads = p_thread_mode == LOAD_THREAD_DISTRIBUTE;

		// A load beside one in flight keeps its task to itself.
		const bool unregistered = (ignoring_cache || separate) && thread_load_tasks.has(local_path);
		if (unregistered) {
			load_token->unregistered_task = task;
		} else {
			thread_load_tasks[local_path] = task;
		}

		if (p_cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE) {
			Ref<Resource> existing = ResourceCache::get_ref(local_path);
			if (existing.is_valid()) {
				task->resource = existing;
				task->status = THREAD_LOAD_LOADED;
				task->progress = 1.0f;
				task->need_wait = false;
				task->claimed = true;
				return load_token;
			}
		}

		if (p_thread_mode == LOAD_THREAD_CURRENT) {
			const WorkerThreadPool::TaskID caller_task_id = _caller_task_id();
			if (caller_task_id != WorkerThreadPool::INVALID_TASK_ID) {
				task->task_id = caller_task_id;
			} else {
				task->thread_id = Thread::get_caller_id();
			}
			// Claimed before the lock goes: no waiter can take it over.
			task->claimed = true;
			task->runner_thread = Thread::get_caller_id();
			task->runner_wait_depth = pool_wait_depth;
			current_task = task;
		} else {
			load_token->reference(); // For the runner.
			task->task_id = pool->add_function_task(&ResourceLoader::_run_load_task, load_token.ptr(), false, String());
		}
	}

	if (current_task) {
		_run_claimed_task(current_task); // The token held here keeps the task alive.
	}
	return load_token;
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}
	// A load started inside a pool task runs as a pool task of its own.
	const LoadThreadMode thread_mode = _caller_task_id() != WorkerThreadPool::INVALID_TASK_ID ? LOAD_THREAD_SINGLE_TASK : LOAD_THREAD_CURRENT;
	Ref<LoadToken> load_token = _load_start(p_path, p_type_hint, thread_mode, p_cache_mode);
	if (load_token.is_null()) {
		if (r_error) {
			*r_error = FAILED;
		}
		return Ref<Resource>();
	}
	return finish_load(load_token, r_error);
}

Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool p_use_sub_threads, ResourceFormatLoader::CacheMode p_cache_mode) {
	Ref<LoadToken> token = _load_start(p_path, p_type_hint, p_use_sub_threads ? LOAD_THREAD_DISTRIBUTE : LOAD_THREAD_SINGLE_TASK, p_cache_mode, true);
	return token.is_valid() ? OK : FAILED;
}

float ResourceLoader::_dependency_get_progress(const String &p_path) {
	ThreadLoadTask **taskp = thread_load_tasks.getptr(p_path);
	if (!taskp) {
		return 1.0f; // Finished and gone.
	}
	ThreadLoadTask &task = **taskp;
	if (task.progress_check_active) {
		return task.max_reported_progress; // Reached again through its own sub-tasks.
	}
	task.progress_check_active = true;
	const float own_progress = _read_progress(task.progress);
	float current_progress;
	if (task.sub_tasks.is_empty()) {
		current_progress = own_progress;
	} else {
		// Half the weight is the task's own file, half the loads nested in it.
		float dep_progress = 0.0f;
		for (const String &sub : task.sub_tasks) {
			dep_progress += _dependency_get_progress(sub);
		}
		current_progress = (float)((double)(dep_progress / (float)task.sub_tasks.size()) * 0.5 + (double)own_progress * 0.5);
	}
	task.max_reported_progress = MAX(task.max_reported_progress, current_progress);
	task.progress_check_active = false;
	return task.max_reported_progress;
}

bool ResourceLoader::_ensure_load_progress() {
	// A separate rendering thread moves on by itself.
	if (OS::get_singleton() && OS::get_singleton()->is_separate_thread_rendering_enabled()) {
		return false;
	}
	if (rendering_server_sync_func) {
		rendering_server_sync_func();
	}
	return true;
}

ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, float *r_progress) {
	const String local_path = _validate_local_path(p_path);
	bool ensure_progress = false;
	ThreadLoadStatus status;
	{
		MutexLock lock(thread_load_mutex);
		LoadToken **tokenp = user_load_tokens.getptr(p_path);
		if (!tokenp) {
			print_verbose("load_threaded_get_status(): No threaded load for resource path '" + p_path + "' has been initiated or its result has already been collected.");
			return THREAD_LOAD_INVALID_RESOURCE;
		}
		ThreadLoadTask *task = (*tokenp)->unregistered_task;
		if (!task) {
			ERR_FAIL_COND_V_MSG(!thread_load_tasks.has(local_path), THREAD_LOAD_INVALID_RESOURCE, "Bug in ResourceLoader logic, please report.");
			task = thread_load_tasks[local_path];
		}
		status = task->status;
		if (r_progress) {
			*r_progress = _dependency_get_progress(local_path);
		}
		if (status == THREAD_LOAD_IN_PROGRESS && Thread::is_main_thread()) {
			// A second poll within one frame makes the engine move on.
			const uint64_t frame = Engine::get_singleton() ? Engine::get_singleton()->process_frames.get() : 0;
			if (frame == task->last_progress_check_frame) {
				ensure_progress = true;
			} else {
				task->last_progress_check_frame = frame;
			}
		}
	}
	if (ensure_progress) {
		_ensure_load_progress();
	}
	return status;
}

Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}
	// Held across the call: another collector may drop the table's reference meanwhile.
	Ref<LoadToken> load_token;
	Ref<Resource> res;
	{
		MutexLock lock(thread_load_mutex);
		LoadToken **tokenp = user_load_tokens.getptr(p_path);
		if (!tokenp) {
			print_verbose("load_threaded_get(): No threaded load for resource path '" + p_path + "' has been initiated or its result has already been collected.");
			if (r_error) {
				*r_error = ERR_INVALID_PARAMETER;
			}
			return Ref<Resource>();
		}
		load_token = Ref<LoadToken>(*tokenp);

		if (Thread::is_main_thread() && !load_token->local_path.is_empty()) {
			ThreadLoadTask *task = _find_task(load_token.ptr());
			if (!task) {
				print_error("Bug in ResourceLoader logic, please report.");
				if (r_error) {
					*r_error = ERR_BUG;
				}
				return Ref<Resource>();
			}
			// Keep the engine moving while the main thread waits.
			while (task && task->status == THREAD_LOAD_IN_PROGRESS) {
				lock.temp_unlock();
				const bool progressed = _ensure_load_progress();
				_delay_usec(1000);
				lock.temp_relock();
				task = _find_task(load_token.ptr());
				if (!progressed) {
					break;
				}
			}
		}

		res = _load_complete_inner(load_token.ptr(), r_error);

		load_token->user_request_count--;
		if (load_token->user_request_count <= 0) {
			LoadToken **entry = user_load_tokens.getptr(p_path);
			if (entry && *entry == load_token.ptr()) {
				user_load_tokens.erase(p_path);
				if (load_token->user_path == p_path) {
					load_token->user_path = String();
				}
				load_token->unreference(); // The table's; ours keeps it alive.
			}
		}
	}
	return res;
}

Ref<Resource> ResourceLoader::finish_load(const Ref<LoadToken> &p_load_token, Error *r_error) {
	if (p_load_token.is_null()) {
		if (r_error) {
			*r_error = FAILED;
		}
		return Ref<Resource>();
	}
	MutexLock lock(thread_load_mutex);
	return _load_complete_inner(p_load_token.ptr(), r_error);
}

// Called with the loader mutex held once by the caller; returns with it held.
Ref<Resource> ResourceLoader::_load_complete_inner(LoadToken *p_load_token, Error *r_error) {
	if (r_error) {
		*r_error = OK;
	}

	ThreadLoadTask *task = _find_task(p_load_token);
	if (!task) {
		if (r_error) {
			*r_error = ERR_BUG;
		}
		ERR_FAIL_V_MSG(Ref<Resource>(), "Bug in ResourceLoader logic, please report.");
	}

	if (task->status == THREAD_LOAD_IN_PROGRESS) {
		const Thread::ID caller_thread = Thread::get_caller_id();
		const WorkerThreadPool::TaskID caller_task_id = _caller_task_id();
		// A task started here may have been taken over by a waiter on another
		// thread (a refused pool wait): then it is waited for like any other.
		const bool claimed_here = task->claimed && task->runner_thread == caller_thread;
		const bool claimed_elsewhere = task->claimed && !claimed_here;
		const bool own_task = !claimed_elsewhere && ((task->task_id != 0 && task->task_id == caller_task_id) || (task->thread_id != 0 && task->thread_id == caller_thread));
		if (claimed_here && !own_task && task->runner_wait_depth < pool_wait_depth) {
			// The load is suspended below a pool wait on this very thread, and the
			// pool runs the caller on top of it: it cannot go on before the caller
			// returns. The caller loads the path in a task of its own; whichever
			// result is cached first is the one both end up with.
			const String local_path = task->local_path;
			const String type_hint = task->type_hint;
			const ResourceFormatLoader::CacheMode cache_mode = task->cache_mode;
			_temp_unlock();
			Ref<Resource> res;
			{
				start_separate_task = true;
				Ref<LoadToken> separate = _load_start(local_path, type_hint, LOAD_THREAD_CURRENT, cache_mode);
				res = finish_load(separate, r_error);
			}
			_temp_relock();
			return res;
		}
		if (own_task || claimed_here) {
			// Waiting for a load this thread is running would never end.
			if (r_error) {
				*r_error = ERR_BUSY;
			}
			return Ref<Resource>();
		}

		if (task->task_id != 0) {
			const WorkerThreadPool::TaskID task_id = task->task_id;
			_temp_unlock();
			const Error err = _wait_for_pool_task(task_id);
			_temp_relock();

			task = _find_task(p_load_token);
			if (task && err == ERR_BUSY) {
				// The pool refuses to let this task wait for an older one: run the
				// load here unless a thread runs it already. The queued copy then
				// finds it claimed and does nothing.
				if (!task->claimed) {
					task->claimed = true;
					task->runner_thread = caller_thread;
					task->runner_wait_depth = pool_wait_depth;
					_temp_unlock();
					_run_claimed_task(task);
					_temp_relock();
					task = _find_task(p_load_token);
				}
			} else if (task) {
				task->awaited = true;
				for (KeyValue<String, ThreadLoadTask *> &E : thread_load_tasks) {
					if (E.value->task_id == task_id) {
						E.value->awaited = true;
					}
				}
			}
		}

		// Run by a plain thread, or by a waiter that the pool turned away.
		if (task && task->status == THREAD_LOAD_IN_PROGRESS && task->need_wait) {
			if (!task->wait_condition) {
				task->wait_condition = memnew(std::condition_variable_any);
			}
			task->waiter_count++;
			task->wait_condition->wait(thread_load_mutex, [task]() { return !task->need_wait; });
			task->waiter_count--;
			if (task->waiter_count == 0) {
				memdelete(task->wait_condition);
				task->wait_condition = nullptr;
			}
		}

		if (!task) {
			// The tables were cleared while this thread waited.
			if (r_error) {
				*r_error = FAILED;
			}
			return Ref<Resource>();
		}
	}

	if (!p_load_token->unregistered_task && cleaning_tasks) {
		task->resource = Ref<Resource>();
		task->error = FAILED;
	}

	Ref<Resource> resource = task->resource;
	if (r_error) {
		*r_error = task->error;
	}
	LocalVector<ResourceChangedConnection> connections;
	if (resource.is_valid()) {
		connections = task->resource_changed_connections;
	}

	if (resource.is_valid() && !connections.is_empty()) {
		if (curr_load_task) {
			// They travel on to whoever collects the enclosing load.
			for (const ResourceChangedConnection &rcc : connections) {
				curr_load_task->resource_changed_connections.push_back(rcc);
			}
		} else {
			_temp_unlock();
			if (Thread::is_main_thread()) {
				for (const ResourceChangedConnection &rcc : connections) {
					if (rcc.callable.is_valid()) {
						rcc.source->connect_changed(rcc.callable, rcc.flags);
					}
				}
			} else if (MessageQueue::get_main_singleton()) {
				// The main thread makes the connections; this thread goes on once it has.
				CallQueue *main_queue = MessageQueue::get_main_singleton();
				for (const ResourceChangedConnection &rcc : connections) {
					if (rcc.callable.is_valid()) {
						main_queue->push_callable(callable_mp(rcc.source, &Resource::connect_changed), rcc.callable, rcc.flags);
					}
				}
				Semaphore done;
				if (main_queue->push_callable(Callable(memnew(SemaphorePostCallable(&done)))) == OK) {
					done.wait();
				}
			}
			_temp_relock();
		}
	}

	return resource;
}

bool ResourceLoader::is_clearing_tasks() {
	MutexLock lock(thread_load_mutex);
	return cleaning_tasks;
}

void ResourceLoader::clear_load_tasks() {
	LocalVector<LoadToken *> released;
	{
		MutexLock lock(thread_load_mutex);
		cleaning_tasks = true;

		while (true) {
			// Tasks not yet started fail at once; the running ones are waited for,
			// and so are the threads still waking from a wait on a task.
			bool busy = false;
			for (KeyValue<String, ThreadLoadTask *> &E : thread_load_tasks) {
				ThreadLoadTask *task = E.value;
				if (task->status == THREAD_LOAD_IN_PROGRESS) {
					if (task->wait_condition && task->need_wait) {
						task->wait_condition->notify_all();
					}
					task->need_wait = false;
					busy = true;
				} else if (task->waiter_count > 0) {
					busy = true;
				}
			}
			if (!busy) {
				break;
			}
			lock.temp_unlock();
			_delay_usec(1000);
			lock.temp_relock();
		}

		for (KeyValue<String, LoadToken *> &E : user_load_tokens) {
			E.value->user_path = String();
			E.value->user_request_count = 0;
			if (E.value->unreference()) {
				released.push_back(E.value);
			}
		}
		user_load_tokens.clear();

		for (KeyValue<String, ThreadLoadTask *> &E : thread_load_tasks) {
			memdelete(E.value);
		}
		thread_load_tasks.clear();
		cleaning_tasks = false;
	}
	// Tokens that nobody holds any more go once the lock is released.
	for (LoadToken *token : released) {
		memdelete(token);
	}
}

/* Reference overrides */

Ref<Resource> ResourceLoader::ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_res_type) {
	ERR_FAIL_COND_V(load_nesting == 0, Ref<Resource>());

	const String local_path = _validate_local_path(p_path);
	HashMap<String, Ref<Resource>> &overrides = res_ref_overrides[load_nesting - 1];
	const Ref<Resource> *existing = overrides.getptr(local_path);
	if (existing) {
		return *existing;
	}

	Object *obj = ClassDB::instantiate(p_res_type);
	ERR_FAIL_NULL_V(obj, Ref<Resource>());
	Resource *res = Object::cast_to<Resource>(obj);
	if (!res) {
		memdelete(obj);
		ERR_FAIL_V(Ref<Resource>());
	}
	Ref<Resource> ref(res);
	overrides[local_path] = ref;
	return ref;
}

Ref<Resource> ResourceLoader::get_ref_override(const String &p_path) {
	const HashMap<String, Ref<Resource>> *overrides = res_ref_overrides.getptr(load_nesting);
	if (!overrides) {
		return Ref<Resource>();
	}
	const Ref<Resource> *res = overrides->getptr(p_path);
	return res ? *res : Ref<Resource>();
}

/* Deferred "changed" traffic */

void ResourceLoader::resource_changed_connect(Resource *p_source, const Callable &p_callable, uint32_t p_flags) {
	MutexLock lock(thread_load_mutex);
	ThreadLoadTask *task = curr_load_task;
	if (!task) {
		return;
	}
	for (const ResourceChangedConnection &rcc : task->resource_changed_connections) {
		if (rcc.source == p_source && rcc.callable == p_callable) {
			return;
		}
	}
	ResourceChangedConnection rcc;
	rcc.source = p_source;
	rcc.callable = p_callable;
	rcc.flags = p_flags;
	task->resource_changed_connections.push_back(rcc);
}

void ResourceLoader::resource_changed_disconnect(Resource *p_source, const Callable &p_callable) {
	MutexLock lock(thread_load_mutex);
	ThreadLoadTask *task = curr_load_task;
	if (!task) {
		return;
	}
	for (uint32_t i = 0; i < task->resource_changed_connections.size(); i++) {
		const ResourceChangedConnection &rcc = task->resource_changed_connections[i];
		if (rcc.source == p_source && rcc.callable == p_callable) {
			task->resource_changed_connections.remove_at_unordered(i);
			return;
		}
	}
}

void ResourceLoader::resource_changed_emit(Resource *p_source) {
	// The callables are called without the loader lock: one may load.
	LocalVector<Callable> to_call;
	{
		MutexLock lock(thread_load_mutex);
		ThreadLoadTask *task = curr_load_task;
		if (!task) {
			return;
		}
		for (const ResourceChangedConnection &rcc : task->resource_changed_connections) {
			if (rcc.source == p_source) {
				to_call.push_back(rcc.callable);
			}
		}
	}
	for (const Callable &callable : to_call) {
		callable.call();
	}
}
