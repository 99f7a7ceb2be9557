// Cost of calling a bound native method through each MethodBind call path,
// against a direct virtual call and std::function in the same binary.

#include "bench/bench_main.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/method_bind_families.h"

#include "core/string/string_name.h"

#include <benchmark/benchmark.h>

#include <functional>

namespace {

class CallTarget : public Object {
	OVCLASS(CallTarget, Object);

public:
	int64_t total = 0;

	// Kept out of line so that every path pays the same body and differs only in dispatch.
	[[gnu::noinline]] virtual int64_t add(int64_t p_a, int64_t p_b) {
		total += p_a;
		return total + p_b;
	}
	[[gnu::noinline]] String greet(const String &p_name) const { return p_name; }
};

struct Fixture {
	CallTarget *obj = nullptr;
	MethodBind *add = nullptr;
	MethodBind *greet = nullptr;

	Fixture() {
		obj = memnew(CallTarget);
		add = create_method_bind(&CallTarget::add);
		add->set_name("add");
		greet = create_method_bind(&CallTarget::greet);
		greet->set_name("greet");
	}
	~Fixture() {
		memdelete(greet);
		memdelete(add);
		memdelete(obj);
	}
};

void BM_AddDirectVirtual(benchmark::State &state) {
	Fixture f;
	CallTarget *obj = f.obj;
	int64_t a = 1, b = 2;
	for (auto _ : state) {
		benchmark::DoNotOptimize(obj);
		benchmark::DoNotOptimize(obj->add(a, b));
	}
}
BENCHMARK(BM_AddDirectVirtual);

void BM_AddStdFunction(benchmark::State &state) {
	Fixture f;
	std::function<int64_t(int64_t, int64_t)> fn = [obj = f.obj](int64_t p_a, int64_t p_b) { return obj->add(p_a, p_b); };
	int64_t a = 1, b = 2;
	for (auto _ : state) {
		benchmark::DoNotOptimize(fn(a, b));
	}
}
BENCHMARK(BM_AddStdFunction);

void BM_AddMethodBindCall(benchmark::State &state) {
	Fixture f;
	const Variant a = 1, b = 2;
	const Variant *args[] = { &a, &b };
	Callable::CallError ce;
	for (auto _ : state) {
		Variant r = f.add->call(f.obj, args, 2, ce);
		benchmark::DoNotOptimize(r);
	}
}
BENCHMARK(BM_AddMethodBindCall);

void BM_AddMethodBindValidatedCall(benchmark::State &state) {
	Fixture f;
	const Variant a = 1, b = 2;
	const Variant *args[] = { &a, &b };
	Variant r = 0;
	for (auto _ : state) {
		f.add->validated_call(f.obj, args, &r);
		benchmark::DoNotOptimize(r);
	}
}
BENCHMARK(BM_AddMethodBindValidatedCall);

void BM_AddMethodBindPtrcall(benchmark::State &state) {
	Fixture f;
	int64_t a = 1, b = 2, r = 0;
	const void *args[] = { &a, &b };
	for (auto _ : state) {
		f.add->ptrcall(f.obj, args, &r);
		benchmark::DoNotOptimize(r);
	}
}
BENCHMARK(BM_AddMethodBindPtrcall);

void BM_AddCallableMethodPointer(benchmark::State &state) {
	Fixture f;
	const Callable c = callable_mp(f.obj, &CallTarget::add);
	const Variant a = 1, b = 2;
	const Variant *args[] = { &a, &b };
	Callable::CallError ce;
	Variant r;
	for (auto _ : state) {
		c.callp(args, 2, r, ce);
		benchmark::DoNotOptimize(r);
	}
}
BENCHMARK(BM_AddCallableMethodPointer);
// ratio: BM_AddCallableMethodPointer BM_AddStdFunction

void BM_GreetMethodBindCall(benchmark::State &state) {
	Fixture f;
	const Variant name = String("orvex");
	const Variant *args[] = { &name };
	Callable::CallError ce;
	for (auto _ : state) {
		Variant r = f.greet->call(f.obj, args, 1, ce);
		benchmark::DoNotOptimize(r);
	}
}
BENCHMARK(BM_GreetMethodBindCall);

void BM_GreetMethodBindValidatedCall(benchmark::State &state) {
	Fixture f;
	const Variant name = String("orvex");
	const Variant *args[] = { &name };
	Variant r = String();
	for (auto _ : state) {
		f.greet->validated_call(f.obj, args, &r);
		benchmark::DoNotOptimize(r);
	}
}
BENCHMARK(BM_GreetMethodBindValidatedCall);

void BM_GreetMethodBindPtrcall(benchmark::State &state) {
	Fixture f;
	const String name = "orvex";
	String r;
	const void *args[] = { &name };
	for (auto _ : state) {
		f.greet->ptrcall(f.obj, args, &r);
		benchmark::DoNotOptimize(r);
	}
}
BENCHMARK(BM_GreetMethodBindPtrcall);

} // namespace

/*************************************************************************/
/*  Calls by name through the class registry                             */
/*************************************************************************/

#include "core/object/class_db_binding.h"

namespace {

// A chain of eight classes; `add` and the property `total` are bound on the
// first, so a lookup from the last walks eight records.
class ByName1 : public Object {
	OVCLASS(ByName1, Object);

public:
	int64_t total = 0;

	[[gnu::noinline]] int64_t add(int64_t p_a, int64_t p_b) {
		total += p_a;
		return total + p_b;
	}
	void set_total(int64_t p_total) { total = p_total; }
	int64_t get_total() const { return total; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("add", "a", "b"), &ByName1::add);
		ClassDB::bind_method(D_METHOD("set_total", "total"), &ByName1::set_total);
		ClassDB::bind_method(D_METHOD("get_total"), &ByName1::get_total);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "total"), "set_total", "get_total");
	}
};
class ByName2 : public ByName1 {
	OVCLASS(ByName2, ByName1);
};
class ByName3 : public ByName2 {
	OVCLASS(ByName3, ByName2);
};
class ByName4 : public ByName3 {
	OVCLASS(ByName4, ByName3);
};
class ByName5 : public ByName4 {
	OVCLASS(ByName5, ByName4);
};
class ByName6 : public ByName5 {
	OVCLASS(ByName6, ByName5);
};
class ByName7 : public ByName6 {
	OVCLASS(ByName7, ByName6);
};
class ByName8 : public ByName7 {
	OVCLASS(ByName8, ByName7);
};

void register_by_name_classes() {
	ClassDB::register_class<ByName1>();
	ClassDB::register_class<ByName8>();
}

// Object to call: depth 1 (range arg 1) or 8 (range arg 8).
Object *make_by_name_object(int64_t p_depth) {
	register_by_name_classes();
	return p_depth == 8 ? (Object *)memnew(ByName8) : (Object *)memnew(ByName1);
}

void BM_ClassDBGetMethod(benchmark::State &state) {
	Object *obj = make_by_name_object(state.range(0));
	const StringName cls = obj->get_class_name();
	const StringName method = "add";
	for (auto _ : state) {
		benchmark::DoNotOptimize(ClassDB::get_method(cls, method));
	}
	memdelete(obj);
}
BENCHMARK(BM_ClassDBGetMethod)->Arg(1)->Arg(8);
BENCHMARK(BM_ClassDBGetMethod)->Arg(1)->Arg(8)->Threads(8);

void BM_AddClassDBCallByName(benchmark::State &state) {
	Object *obj = make_by_name_object(state.range(0));
	const StringName cls = obj->get_class_name();
	const StringName method = "add";
	const Variant a = 1, b = 2;
	const Variant *args[] = { &a, &b };
	Callable::CallError ce;
	for (auto _ : state) {
		Variant r = ClassDB::get_method(cls, method)->call(obj, args, 2, ce);
		benchmark::DoNotOptimize(r);
	}
	memdelete(obj);
}
BENCHMARK(BM_AddClassDBCallByName)->Arg(1)->Arg(8);

void BM_AddObjectCallp(benchmark::State &state) {
	Object *obj = make_by_name_object(state.range(0));
	const StringName method = "add";
	const Variant a = 1, b = 2;
	const Variant *args[] = { &a, &b };
	Callable::CallError ce;
	for (auto _ : state) {
		Variant r = obj->callp(method, args, 2, ce);
		benchmark::DoNotOptimize(r);
	}
	memdelete(obj);
}
BENCHMARK(BM_AddObjectCallp)->Arg(1)->Arg(8);
BENCHMARK(BM_AddObjectCallp)->Arg(8)->Threads(8);

void BM_ClassDBSetGetProperty(benchmark::State &state) {
	Object *obj = make_by_name_object(state.range(0));
	const StringName property = "total";
	const Variant value = 5;
	Variant r;
	for (auto _ : state) {
		ClassDB::set_property(obj, property, value);
		ClassDB::get_property(obj, property, r);
		benchmark::DoNotOptimize(r);
	}
	memdelete(obj);
}
BENCHMARK(BM_ClassDBSetGetProperty)->Arg(1)->Arg(8);

} // namespace

int main(int argc, char **argv) {
	bench_main::CoreScope core(bench_main::CoreClasses::NONE);
	return bench_main::run_benchmarks(argc, argv);
}
