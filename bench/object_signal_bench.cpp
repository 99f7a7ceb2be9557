// Signal emission against libsigc++, and the cost of creating objects and of
// copying counted references against std::shared_ptr.

#include "bench/bench_main.h"
#include "core/object/class_db_binding.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"

#include <benchmark/benchmark.h>
#include <sigc++/sigc++.h>

#include <memory>
#include <thread>
#include <vector>

namespace {

// Receives one integer; the body is the same for every path.
class SignalTarget : public Object {
	OVCLASS(SignalTarget, Object);

public:
	int64_t total = 0;

	[[gnu::noinline]] void on_value(int64_t p_value) { total += p_value; }

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("on_value", "value"), &SignalTarget::on_value); }
};

class SignalSource : public Object {
	OVCLASS(SignalSource, Object);

protected:
	static void _bind_methods() { ADD_SIGNAL(MethodInfo("value", PropertyInfo(Variant::INT, "value"))); }
};

// The same receiver for libsigc++, with the same out-of-line body.
struct SigcTarget : public sigc::trackable {
	int64_t total = 0;
	[[gnu::noinline]] void on_value(int64_t p_value) { total += p_value; }
};

// A custom callable straight to the receiver: emission without the call by name.
class DirectCallable : public CallableCustom {
	SignalTarget *target;

public:
	uint32_t hash() const override { return (uint32_t)(uintptr_t)target; }
	String get_as_text() const override { return "DirectCallable"; }
	CompareEqualFunc get_compare_equal_func() const override {
		return [](const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; };
	}
	CompareLessFunc get_compare_less_func() const override {
		return [](const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; };
	}
	ObjectID get_object() const override { return target->get_instance_id(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		target->on_value(*p_arguments[0]);
		r_call_error.error = Callable::CallError::CALL_OK;
	}
	explicit DirectCallable(SignalTarget *p_target) :
			target(p_target) {}
};

const StringName &value_signal() {
	static const StringName name("value", true);
	return name;
}

void BM_Emit_BoundMethod(benchmark::State &state) {
	SignalSource *source = memnew(SignalSource);
	std::vector<SignalTarget *> targets;
	for (int i = 0; i < state.range(0); i++) {
		targets.push_back(memnew(SignalTarget));
		source->connect(value_signal(), Callable(targets.back(), "on_value"));
	}
	const Variant arg = 1;
	const Variant *args[1] = { &arg };
	for (auto _ : state) {
		benchmark::DoNotOptimize(source->emit_signalp(value_signal(), args, 1));
	}
	memdelete(source);
	for (SignalTarget *t : targets) {
		memdelete(t);
	}
}
BENCHMARK(BM_Emit_BoundMethod)->Arg(1)->Arg(8);
// ratio: BM_Emit_BoundMethod BM_Peer_Emit_Sigc

void BM_Emit_CustomCallable(benchmark::State &state) {
	SignalSource *source = memnew(SignalSource);
	std::vector<SignalTarget *> targets;
	for (int i = 0; i < state.range(0); i++) {
		targets.push_back(memnew(SignalTarget));
		source->connect(value_signal(), Callable(memnew(DirectCallable(targets.back()))));
	}
	const Variant arg = 1;
	const Variant *args[1] = { &arg };
	for (auto _ : state) {
		benchmark::DoNotOptimize(source->emit_signalp(value_signal(), args, 1));
	}
	memdelete(source);
	for (SignalTarget *t : targets) {
		memdelete(t);
	}
}
BENCHMARK(BM_Emit_CustomCallable)->Arg(1)->Arg(8);
// ratio: BM_Emit_CustomCallable BM_Peer_Emit_Sigc

void BM_Peer_Emit_Sigc(benchmark::State &state) {
	sigc::signal<void(int64_t)> signal;
	std::vector<std::unique_ptr<SigcTarget>> targets;
	for (int i = 0; i < state.range(0); i++) {
		targets.push_back(std::make_unique<SigcTarget>());
		signal.connect(sigc::mem_fun(*targets.back(), &SigcTarget::on_value));
	}
	int64_t arg = 1;
	for (auto _ : state) {
		benchmark::DoNotOptimize(arg);
		signal.emit(arg);
	}
}
BENCHMARK(BM_Peer_Emit_Sigc)->Arg(1)->Arg(8);

void BM_Create_Object(benchmark::State &state) {
	for (auto _ : state) {
		Object *obj = memnew(Object);
		benchmark::DoNotOptimize(obj);
		memdelete(obj);
	}
}
BENCHMARK(BM_Create_Object);

void BM_Create_RefCounted(benchmark::State &state) {
	for (auto _ : state) {
		Ref<RefCounted> ref;
		ref.instantiate();
		benchmark::DoNotOptimize(ref.ptr());
	}
}
BENCHMARK(BM_Create_RefCounted);

struct PlainCounted {
	int64_t payload = 0;
};

void BM_Peer_Create_SharedPtr(benchmark::State &state) {
	for (auto _ : state) {
		std::shared_ptr<PlainCounted> ptr = std::make_shared<PlainCounted>();
		benchmark::DoNotOptimize(ptr.get());
	}
}
BENCHMARK(BM_Peer_Create_SharedPtr);
// ratio: BM_Create_RefCounted BM_Peer_Create_SharedPtr
// ratio: BM_Create_Object BM_Peer_Create_SharedPtr

// One object shared by every thread, so that copies contend on one count.
Ref<RefCounted> *shared_ref = nullptr;
std::shared_ptr<PlainCounted> *shared_ptr = nullptr;

void BM_Copy_Ref(benchmark::State &state) {
	for (auto _ : state) {
		Ref<RefCounted> copy = *shared_ref;
		benchmark::DoNotOptimize(copy.ptr());
	}
}
BENCHMARK(BM_Copy_Ref)->ThreadRange(1, 8);

void BM_Peer_Copy_SharedPtr(benchmark::State &state) {
	for (auto _ : state) {
		std::shared_ptr<PlainCounted> copy = *shared_ptr;
		benchmark::DoNotOptimize(copy.get());
	}
}
BENCHMARK(BM_Peer_Copy_SharedPtr)->ThreadRange(1, 8);
// ratio: BM_Copy_Ref BM_Peer_Copy_SharedPtr

} // namespace

int main(int argc, char **argv) {
	// Start one thread first: the standard library counts shared_ptr references
	// without atomics while a process has never had a second thread, which no
	// engine process is.
	std::thread([] {}).join();
	bench_main::CoreScope core;
	ClassDB::register_class<SignalTarget>();
	ClassDB::register_class<SignalSource>();
	Ref<RefCounted> ref;
	ref.instantiate();
	shared_ref = &ref;
	std::shared_ptr<PlainCounted> ptr = std::make_shared<PlainCounted>();
	shared_ptr = &ptr;
	const int result = bench_main::run_benchmarks(argc, argv);
	ref.unref();
	return result;
}
