#include "core/io/resource_loader.h"

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "tests/core/io/resource_loader_test_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

namespace {

typedef ResourceFormatLoader RFL;

// A one-way gate: threads wait until it opens.
class Gate {
	std::mutex mutex;
	std::condition_variable condition;
	bool is_open = false;

public:
	void open() {
		std::lock_guard<std::mutex> lock(mutex);
		is_open = true;
		condition.notify_all();
	}
	void wait() {
		std::unique_lock<std::mutex> lock(mutex);
		condition.wait(lock, [this]() { return is_open; });
	}
	bool opened() {
		std::lock_guard<std::mutex> lock(mutex);
		return is_open;
	}
};

class ChangeCounter : public Object {
public:
	std::atomic<int> calls{ 0 };
	// The thread that runs load_other, once it runs.
	std::atomic<int> loading_other_tid{ 0 };
	Ref<Resource> loaded;
	void on_changed() { calls++; }
	void load_other() {
		loading_other_tid = current_thread_id();
		loaded = ResourceLoader::load("res://other.tst");
		calls++;
	}
};

Ref<Resource> meta_resource(const Ref<Resource> &p_res, const char *p_name) {
	return Ref<Resource>(Object::cast_to<Resource>(p_res->get_meta(p_name, Variant()).get_validated_object()));
}

std::atomic<int> sync_calls{ 0 };
void count_sync() {
	sync_calls++;
}

} // namespace

class ResourceLoaderThreadedTest : public ResourceLoaderFixture {
protected:
	WorkerThreadPool *pool = nullptr;
	Engine *engine = nullptr;

	void start_pool(int p_threads, float p_low_priority_ratio = 0.3f) {
		ASSERT_EQ(WorkerThreadPool::get_singleton(), nullptr);
		pool = memnew(WorkerThreadPool(true));
		pool->init(p_threads, p_low_priority_ratio);
	}

	void SetUp() override {
		ResourceLoaderFixture::SetUp();
		if (!Engine::get_singleton()) {
			engine = memnew(Engine);
		}
	}
	void TearDown() override {
		ResourceLoaderFixture::TearDown();
		if (pool) {
			memdelete(pool);
		}
		if (engine) {
			memdelete(engine);
		}
		ResourceLoader::set_rendering_server_sync_func(nullptr);
	}
};

TEST_F(ResourceLoaderThreadedTest, RequestsReportStatusAndProgress) {
	start_pool(4);
	Gate entered, release;
	loader->load_func = [&](const String &p_path, const String &, Error *r_error, bool, float *r_progress, RFL::CacheMode) {
		store_progress(r_progress, 0.25f);
		entered.open();
		release.wait();
		if (r_error) {
			*r_error = OK;
		}
		return TestFormatLoader::make(p_path);
	};
	sync_calls = 0;
	ResourceLoader::set_rendering_server_sync_func(&count_sync);

	// Two requests of one path share one load.
	EXPECT_EQ(ResourceLoader::load_threaded_request("res://slow.tst"), OK);
	EXPECT_EQ(ResourceLoader::load_threaded_request("res://slow.tst"), OK);
	entered.wait();

	float progress = -1.0f;
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://slow.tst", &progress), ResourceLoader::THREAD_LOAD_IN_PROGRESS);
	EXPECT_FLOAT_EQ(progress, 0.25f);
	EXPECT_EQ(sync_calls.load(), 0);
	// The second poll within one frame makes the engine move on; a later frame does not.
	ResourceLoader::load_threaded_get_status("res://slow.tst");
	EXPECT_EQ(sync_calls.load(), 1);
	Engine::get_singleton()->process_frames.increment();
	ResourceLoader::load_threaded_get_status("res://slow.tst");
	EXPECT_EQ(sync_calls.load(), 1);

	release.open();
	EXPECT_TRUE(eventually([]() { return ResourceLoader::load_threaded_get_status("res://slow.tst") == ResourceLoader::THREAD_LOAD_LOADED; }));
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://slow.tst", &progress), ResourceLoader::THREAD_LOAD_LOADED);
	EXPECT_FLOAT_EQ(progress, 1.0f);

	Error err = FAILED;
	Ref<Resource> first = ResourceLoader::load_threaded_get("res://slow.tst", &err);
	EXPECT_EQ(err, OK);
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first->get_path(), "res://slow.tst");
	EXPECT_EQ(ResourceLoader::load_threaded_get("res://slow.tst", &err), first);
	EXPECT_EQ(ResourceLoader::load_threaded_get("res://slow.tst", &err), Ref<Resource>());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://slow.tst"), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	EXPECT_EQ(loader->loads_of("res://slow.tst"), 1);
}

TEST_F(ResourceLoaderThreadedTest, CollectingWaitsForTheLoad) {
	start_pool(2);
	const int main_tid = current_thread_id();
	std::atomic<bool> collecting{ false };
	loader->load_func = [main_tid, &collecting](const String &p_path, const String &, Error *r_error, bool p_use_sub_threads, float *, RFL::CacheMode) {
		if (p_path == "res://w.tst") {
			// Ends only once the collector waits for it.
			EXPECT_TRUE(eventually([&] { return collecting.load(); }) && blocked_in_wait(main_tid));
		}
		if (r_error) {
			*r_error = p_path.contains("fail") ? ERR_FILE_CORRUPT : OK;
		}
		return p_path.contains("fail") ? Ref<Resource>() : TestFormatLoader::make(p_use_sub_threads ? "distributed" : "single");
	};
	ErrorCapture capture;

	ASSERT_EQ(ResourceLoader::load_threaded_request("res://w.tst", "", true), OK);
	Error err = FAILED;
	collecting = true;
	Ref<Resource> res = ResourceLoader::load_threaded_get("res://w.tst", &err);
	ASSERT_TRUE(res.is_valid());
	EXPECT_EQ(res->get_name(), "distributed");

	ASSERT_EQ(ResourceLoader::load_threaded_request("res://fail.tst"), OK);
	EXPECT_TRUE(eventually([]() { return ResourceLoader::load_threaded_get_status("res://fail.tst") == ResourceLoader::THREAD_LOAD_FAILED; }));
	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://fail.tst", &err).is_null());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);

	// A cached resource is there at the first poll, without a load.
	Ref<Resource> cached = TestFormatLoader::make("cached");
	cached->set_path("res://cached.tst");
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://cached.tst"), OK);
	float progress = 0.0f;
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://cached.tst", &progress), ResourceLoader::THREAD_LOAD_LOADED);
	EXPECT_FLOAT_EQ(progress, 1.0f);
	EXPECT_EQ(ResourceLoader::load_threaded_get("res://cached.tst"), cached);
	EXPECT_EQ(loader->loads_of("res://cached.tst"), 0);
}

TEST_F(ResourceLoaderThreadedTest, ManyThreadsLoadingOnePathShareOneLoad) {
	start_pool(4);
	loader->load_func = [](const String &p_path, const String &, Error *r_error, bool, float *, RFL::CacheMode) {
		std::this_thread::sleep_for(std::chrono::milliseconds(30));
		if (r_error) {
			*r_error = OK;
		}
		return TestFormatLoader::make(p_path);
	};

	// Plain threads and pool tasks load the same path at once.
	constexpr int PLAIN = 4;
	constexpr int POOLED = 4;
	Ref<Resource> results[PLAIN + POOLED];
	std::vector<std::thread> threads;
	for (int i = 0; i < PLAIN; i++) {
		threads.emplace_back([&results, i]() { results[i] = ResourceLoader::load("res://shared.tst"); });
	}
	struct PoolLoad {
		Ref<Resource> *slot;
		static void run(void *p_self) { *((PoolLoad *)p_self)->slot = ResourceLoader::load("res://shared.tst"); }
	} pool_loads[POOLED];
	WorkerThreadPool::TaskID ids[POOLED];
	for (int i = 0; i < POOLED; i++) {
		pool_loads[i].slot = &results[PLAIN + i];
		ids[i] = pool->add_function_task(&PoolLoad::run, &pool_loads[i], true);
	}
	for (std::thread &t : threads) {
		t.join();
	}
	for (WorkerThreadPool::TaskID id : ids) {
		pool->wait_for_task_completion(id);
	}

	ASSERT_TRUE(results[0].is_valid());
	for (const Ref<Resource> &res : results) {
		EXPECT_EQ(res, results[0]);
	}
	EXPECT_EQ(loader->loads_of("res://shared.tst"), 1);
	EXPECT_EQ(ResourceCache::get_ref("res://shared.tst"), results[0]);
}

TEST_F(ResourceLoaderThreadedTest, IgnoringLoadRunsBesideTheLoadInFlight) {
	start_pool(2);
	Gate entered, release;
	std::atomic<int> calls{ 0 };
	loader->load_func = [&](const String &, const String &, Error *r_error, bool, float *, RFL::CacheMode) {
		const int call = calls++;
		if (call == 0) {
			entered.open();
			release.wait();
		}
		if (r_error) {
			*r_error = OK;
		}
		return TestFormatLoader::make(vformat("load %d", call));
	};

	ASSERT_EQ(ResourceLoader::load_threaded_request("res://dup.tst"), OK);
	entered.wait();
	Ref<Resource> ignored = ResourceLoader::load("res://dup.tst", "", RFL::CACHE_MODE_IGNORE);
	ASSERT_TRUE(ignored.is_valid());
	EXPECT_EQ(ignored->get_name(), "load 1");
	EXPECT_EQ(ignored->get_path(), "res://dup.tst");
	EXPECT_TRUE(ResourceCache::get_ref("res://dup.tst").is_null());

	release.open();
	Ref<Resource> shared = ResourceLoader::load_threaded_get("res://dup.tst");
	ASSERT_TRUE(shared.is_valid());
	EXPECT_EQ(shared->get_name(), "load 0");
	EXPECT_EQ(ResourceCache::get_ref("res://dup.tst"), shared);
}

TEST_F(ResourceLoaderThreadedTest, NestedLoadsOnWorkerThreads) {
	start_pool(4);
	std::atomic<int> busy_results{ 0 };
	loader->load_func = [&](const String &p_path, const String &, Error *r_error, bool p_use_sub_threads, float *, RFL::CacheMode) {
		if (r_error) {
			*r_error = OK;
		}
		Ref<Resource> res = TestFormatLoader::make(p_path);
		if (p_path == "res://parent.tst") {
			// One dependency on a pool task of its own, one started by the loader and collected later.
			Ref<Resource> a = ResourceLoader::load("res://child_a.tst");
			Ref<ResourceLoader::LoadToken> token = ResourceLoader::_load_start("res://child_b.tst", "", p_use_sub_threads ? ResourceLoader::LOAD_THREAD_DISTRIBUTE : ResourceLoader::LOAD_THREAD_CURRENT, RFL::CACHE_MODE_REUSE);
			Error err = FAILED;
			Ref<Resource> b = ResourceLoader::finish_load(token, &err);
			EXPECT_EQ(err, OK);
			res->set_meta("a", Variant(a.ptr()));
			res->set_meta("b", Variant(b.ptr()));
			// Loading its own file again from inside its load can never finish.
			Error self_err = OK;
			EXPECT_TRUE(ResourceLoader::load(p_path, "", RFL::CACHE_MODE_REUSE, &self_err).is_null());
			if (self_err == ERR_BUSY) {
				busy_results++;
			}
		}
		return res;
	};

	// Distributed on the pool, and synchronously on this thread.
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://parent.tst", "", true), OK);
	Ref<Resource> parent = ResourceLoader::load_threaded_get("res://parent.tst");
	ASSERT_TRUE(parent.is_valid());
	Ref<Resource> a = meta_resource(parent, "a");
	Ref<Resource> b = meta_resource(parent, "b");
	ASSERT_TRUE(a.is_valid() && b.is_valid());
	EXPECT_EQ(a->get_path(), "res://child_a.tst");
	EXPECT_EQ(b->get_path(), "res://child_b.tst");

	ResourceCache::get_ref("res://parent.tst")->set_path("");
	Ref<Resource> again = ResourceLoader::load("res://parent.tst");
	ASSERT_TRUE(again.is_valid());
	EXPECT_EQ(meta_resource(again, "a"), a) << "cached dependencies are reused";
	EXPECT_EQ(busy_results.load(), 2);
	EXPECT_EQ(loader->loads_of("res://child_a.tst"), 1);
	EXPECT_EQ(loader->loads_of("res://child_b.tst"), 1);
}

TEST_F(ResourceLoaderThreadedTest, RefusedPoolWaitRunsTheLoadExactlyOnce) {
	// Two workers, one of them for low-priority work, held by a blocker: the
	// load waits in the queue while a newer task joins it. The pool refuses
	// that task's wait for the older one.
	start_pool(2);
	std::atomic<WorkerThreadPool::TaskID> ran_in{ -1 };
	loader->load_func = [&](const String &p_path, const String &, Error *r_error, bool, float *, RFL::CacheMode) {
		ran_in = WorkerThreadPool::get_singleton()->get_caller_task_id();
		if (r_error) {
			*r_error = OK;
		}
		return TestFormatLoader::make(p_path);
	};
	Gate blocker_release;
	struct Blocker {
		Gate *gate;
		static void run(void *p_self) { ((Blocker *)p_self)->gate->wait(); }
	} blocker{ &blocker_release };
	const WorkerThreadPool::TaskID blocker_id = pool->add_function_task(&Blocker::run, &blocker, false);

	ASSERT_EQ(ResourceLoader::load_threaded_request("res://older.tst"), OK);

	struct Joiner {
		Ref<Resource> result;
		Error err = FAILED;
		static void run(void *p_self) {
			Joiner *self = (Joiner *)p_self;
			self->result = ResourceLoader::load("res://older.tst", "", RFL::CACHE_MODE_REUSE, &self->err);
		}
	} joiner;
	const WorkerThreadPool::TaskID joiner_id = pool->add_function_task(&Joiner::run, &joiner, true);
	pool->wait_for_task_completion(joiner_id);
	blocker_release.open();
	pool->wait_for_task_completion(blocker_id);
	EXPECT_EQ(joiner.err, OK);
	ASSERT_TRUE(joiner.result.is_valid());

	// The joiner ran the load itself (its task outranks the queued load).
	EXPECT_EQ(ran_in.load(), joiner_id);

	Ref<Resource> collected = ResourceLoader::load_threaded_get("res://older.tst");
	EXPECT_EQ(collected, joiner.result);
	// The queued copy has run by the time a later low-priority task has.
	struct Nothing {
		static void run(void *) {}
	};
	pool->wait_for_task_completion(pool->add_function_task(&Nothing::run, nullptr, false));
	EXPECT_EQ(loader->loads_of("res://older.tst"), 1);
}

TEST_F(ResourceLoaderThreadedTest, TaskRunOnTopOfASuspendedLoadLoadsItsOwnCopy) {
	// One worker. The load of s.tst waits for the pool; meanwhile the worker
	// runs a queued task that loads s.tst too. That load is suspended below the
	// task on the same thread: waiting for it would never end.
	start_pool(1, 1.0f);
	Gate queued;
	loader->load_func = [&](const String &p_path, const String &, Error *r_error, bool, float *, RFL::CacheMode) {
		if (r_error) {
			*r_error = OK;
		}
		if (p_path == "res://s.tst") {
			queued.wait();
			Ref<Resource> x = ResourceLoader::load("res://x.tst");
			EXPECT_TRUE(x.is_valid());
		}
		return TestFormatLoader::make(p_path);
	};

	ASSERT_EQ(ResourceLoader::load_threaded_request("res://s.tst"), OK);
	struct Joiner {
		Ref<Resource> result;
		Error err = FAILED;
		static void run(void *p_self) {
			Joiner *self = (Joiner *)p_self;
			self->result = ResourceLoader::load("res://s.tst", "", RFL::CACHE_MODE_REUSE, &self->err);
		}
	} joiner;
	const WorkerThreadPool::TaskID joiner_id = pool->add_function_task(&Joiner::run, &joiner, false);
	queued.open();
	pool->wait_for_task_completion(joiner_id);

	EXPECT_EQ(joiner.err, OK);
	ASSERT_TRUE(joiner.result.is_valid());
	Ref<Resource> requested = ResourceLoader::load_threaded_get("res://s.tst");
	// Both end up with the copy that was cached first.
	EXPECT_EQ(requested, joiner.result);
	EXPECT_EQ(ResourceCache::get_ref("res://s.tst"), joiner.result);
	EXPECT_EQ(loader->loads_of("res://s.tst"), 2);
	EXPECT_EQ(loader->loads_of("res://x.tst"), 1);
}

TEST_F(ResourceLoaderThreadedTest, ProgressCountsLoadsNestedOnTheSameThread) {
	start_pool(2);
	Gate child_entered, child_half, half_seen, child_release;
	loader->load_func = [&](const String &p_path, const String &, Error *r_error, bool, float *r_progress, RFL::CacheMode) {
		if (r_error) {
			*r_error = OK;
		}
		if (p_path == "res://outer.tst") {
			store_progress(r_progress, 0.5f);
			Ref<ResourceLoader::LoadToken> done = ResourceLoader::_load_start("res://done.tst", "", ResourceLoader::LOAD_THREAD_CURRENT, RFL::CACHE_MODE_REUSE);
			ResourceLoader::finish_load(done, nullptr);
			done.unref();
			Ref<ResourceLoader::LoadToken> slow = ResourceLoader::_load_start("res://slow_child.tst", "", ResourceLoader::LOAD_THREAD_CURRENT, RFL::CACHE_MODE_REUSE);
			ResourceLoader::finish_load(slow, nullptr);
		} else if (p_path == "res://slow_child.tst") {
			child_entered.open();
			half_seen.wait();
			store_progress(r_progress, 0.5f);
			child_half.open();
			child_release.wait();
		}
		return TestFormatLoader::make(p_path);
	};

	ASSERT_EQ(ResourceLoader::load_threaded_request("res://outer.tst"), OK);
	child_entered.wait();
	float progress = 0.0f;
	// Half its own 0.5, half the average of a finished and a fresh sub-load.
	ResourceLoader::load_threaded_get_status("res://outer.tst", &progress);
	EXPECT_FLOAT_EQ(progress, 0.5f);
	half_seen.open();
	child_half.wait();
	ResourceLoader::load_threaded_get_status("res://outer.tst", &progress);
	EXPECT_FLOAT_EQ(progress, 0.625f);
	child_release.open();
	ASSERT_TRUE(ResourceLoader::load_threaded_get("res://outer.tst").is_valid());
}

TEST_F(ResourceLoaderThreadedTest, ChangedConnectionsWaitForTheCollector) {
	start_pool(2);
	Ref<Resource> watched = TestFormatLoader::make("watched");
	ChangeCounter *counter = memnew(ChangeCounter);
	const Callable on_changed = callable_mp(counter, &ChangeCounter::on_changed);
	std::atomic<int> connected_during_load{ -1 };
	loader->load_func = [&](const String &p_path, const String &, Error *r_error, bool, float *, RFL::CacheMode) {
		if (r_error) {
			*r_error = OK;
		}
		watched->connect_changed(on_changed);
		// An emission inside the load reaches the callables queued by this load.
		watched->emit_changed();
		connected_during_load = watched->is_connected("changed", on_changed) ? 1 : 0;
		return TestFormatLoader::make(p_path);
	};

	// Collected on the main thread: connected at once.
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://on_pool.tst"), OK);
	EXPECT_TRUE(eventually([]() { return ResourceLoader::load_threaded_get_status("res://on_pool.tst") == ResourceLoader::THREAD_LOAD_LOADED; }));
	EXPECT_EQ(connected_during_load.load(), 0);
	EXPECT_EQ(counter->calls.load(), 1);
	EXPECT_FALSE(watched->is_connected("changed", on_changed));
	ASSERT_TRUE(ResourceLoader::load_threaded_get("res://on_pool.tst").is_valid());
	EXPECT_TRUE(watched->is_connected("changed", on_changed));
	watched->emit_changed();
	EXPECT_EQ(counter->calls.load(), 2);
	watched->disconnect_changed(on_changed);

	// Collected on another thread: it goes on once the main thread connected.
	std::atomic<bool> finished{ false };
	std::thread other([&]() {
		ResourceLoader::load("res://on_thread.tst");
		finished = true;
	});
	EXPECT_TRUE(eventually([&]() {
		MessageQueue::get_main_singleton()->flush();
		return finished.load();
	}));
	other.join();
	EXPECT_TRUE(watched->is_connected("changed", on_changed));
	watched->disconnect_changed(on_changed);
	memdelete(counter);
}

TEST_F(ResourceLoaderThreadedTest, ChangedCallablesMayLoad) {
	// A callable called for an emission inside a load waits for a load that
	// runs on another thread, which needs the loader's lock to finish.
	start_pool(4, 1.0f);
	Ref<Resource> watched = TestFormatLoader::make("watched");
	ChangeCounter *counter = memnew(ChangeCounter);
	Gate other_entered;
	loader->load_func = [&](const String &p_path, const String &, Error *r_error, bool, float *, RFL::CacheMode) {
		if (r_error) {
			*r_error = OK;
		}
		if (p_path == "res://emitting.tst") {
			ResourceLoader::load_threaded_request("res://other.tst");
			other_entered.wait();
			watched->connect_changed(callable_mp(counter, &ChangeCounter::load_other));
			watched->emit_changed();
		} else if (p_path == "res://other.tst") {
			other_entered.open();
			// Ends only once the callable waits for this load.
			EXPECT_TRUE(eventually([&] { return counter->loading_other_tid.load() != 0; }) && blocked_in_wait(counter->loading_other_tid));
		}
		return TestFormatLoader::make(p_path);
	};

	ASSERT_EQ(ResourceLoader::load_threaded_request("res://emitting.tst"), OK);
	EXPECT_TRUE(eventually([]() { return ResourceLoader::load_threaded_get_status("res://emitting.tst") == ResourceLoader::THREAD_LOAD_LOADED; }));
	EXPECT_EQ(counter->calls.load(), 1);
	ASSERT_TRUE(counter->loaded.is_valid());
	EXPECT_EQ(counter->loaded->get_path(), "res://other.tst");
	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://emitting.tst").is_valid());
	EXPECT_EQ(ResourceLoader::load_threaded_get("res://other.tst"), counter->loaded);
	watched->disconnect_changed(callable_mp(counter, &ChangeCounter::load_other));
	counter->loaded.unref();
	memdelete(counter);
}

TEST_F(ResourceLoaderThreadedTest, ClearingTasksEndsEveryLoad) {
	// One worker, held by another task: the request waits in the queue.
	start_pool(1);
	Gate release;
	struct Blocker {
		Gate *gate;
		static void run(void *p_self) { ((Blocker *)p_self)->gate->wait(); }
	} blocker{ &release };
	const WorkerThreadPool::TaskID blocker_id = pool->add_function_task(&Blocker::run, &blocker, true);
	ASSERT_EQ(ResourceLoader::load_threaded_request("res://queued.tst"), OK);

	const int main_tid = current_thread_id();
	std::thread opener([&]() {
		// Opened once clearing waits for the queued load.
		EXPECT_TRUE(blocked_in_wait(main_tid));
		release.open();
	});
	ResourceLoader::clear_load_tasks();
	opener.join();
	pool->wait_for_task_completion(blocker_id);

	EXPECT_FALSE(ResourceLoader::is_clearing_tasks());
	EXPECT_EQ(loader->loads_of("res://queued.tst"), 0);
	EXPECT_EQ(ResourceLoader::load_threaded_get_status("res://queued.tst"), ResourceLoader::THREAD_LOAD_INVALID_RESOURCE);
	Error err = OK;
	EXPECT_TRUE(ResourceLoader::load_threaded_get("res://queued.tst", &err).is_null());
	EXPECT_EQ(err, ERR_INVALID_PARAMETER);

	// The path loads again afterwards.
	EXPECT_TRUE(ResourceLoader::load("res://queued.tst").is_valid());
}
