// Copying and destroying values of each storage class of Variant (inline,
// pooled block, shared handle, packed-array holder, counted object), beside a
// value type built on std::variant that stores the same payloads the way
// standard C++ would: inline, boxed on the heap, or behind std::shared_ptr.

#include "bench/bench_main.h"
#include "core/math/basis.h"
#include "core/math/transform_3d.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>
#include <variant>
#include <vector>

namespace {

/* The peer: a tagged value over std::variant. */

// A deep-copied heap box: the peer of a pooled block.
template <typename T>
struct Boxed {
	std::unique_ptr<T> value;
	explicit Boxed(const T &p_value) :
			value(std::make_unique<T>(p_value)) {}
	Boxed(const Boxed &p_other) :
			value(std::make_unique<T>(*p_other.value)) {}
	Boxed &operator=(const Boxed &p_other) {
		*value = *p_other.value;
		return *this;
	}
	Boxed(Boxed &&) = default;
	Boxed &operator=(Boxed &&) = default;
};

struct PeerObject {
	int payload = 0;
	virtual ~PeerObject() {}
};

struct PeerValue;
using PeerStorage = std::variant<std::monostate, bool, int64_t, double, Vector3, Boxed<Transform3D>,
		std::shared_ptr<const std::u32string>, std::shared_ptr<std::vector<PeerValue>>,
		std::shared_ptr<std::vector<int32_t>>, std::shared_ptr<PeerObject>>;

struct PeerValue {
	PeerStorage storage;
};

/* Copy and destroy, one value per iteration. */

void copy_destroy_variant(benchmark::State &p_state, const Variant &p_source) {
	for (auto _ : p_state) {
		Variant copy(p_source);
		benchmark::DoNotOptimize(copy);
	}
}

void copy_destroy_peer(benchmark::State &p_state, const PeerValue &p_source) {
	for (auto _ : p_state) {
		PeerValue copy(p_source);
		benchmark::DoNotOptimize(copy);
	}
}

// Assignment between two values of the same type, then of another type.
void assign_variant(benchmark::State &p_state, const Variant &p_a, const Variant &p_b) {
	Variant target = p_a;
	for (auto _ : p_state) {
		target = p_b;
		benchmark::DoNotOptimize(target);
		target = p_a;
		benchmark::DoNotOptimize(target);
	}
}

void assign_peer(benchmark::State &p_state, const PeerValue &p_a, const PeerValue &p_b) {
	PeerValue target = p_a;
	for (auto _ : p_state) {
		target = p_b;
		benchmark::DoNotOptimize(target);
		target = p_a;
		benchmark::DoNotOptimize(target);
	}
}

const Transform3D sample_transform(Basis(0, -1, 0, 1, 0, 0, 0, 0, 1), Vector3(1, 2, 3));

void BM_Variant_Inline_Int(benchmark::State &p_state) {
	copy_destroy_variant(p_state, Variant(42));
}
void BM_Peer_Inline_Int(benchmark::State &p_state) {
	copy_destroy_peer(p_state, PeerValue{ int64_t(42) });
}

void BM_Variant_Inline_Vector3(benchmark::State &p_state) {
	copy_destroy_variant(p_state, Variant(Vector3(1, 2, 3)));
}
void BM_Peer_Inline_Vector3(benchmark::State &p_state) {
	copy_destroy_peer(p_state, PeerValue{ Vector3(1, 2, 3) });
}

void BM_Variant_Pooled_Transform3D(benchmark::State &p_state) {
	copy_destroy_variant(p_state, Variant(sample_transform));
}
void BM_Peer_Boxed_Transform3D(benchmark::State &p_state) {
	copy_destroy_peer(p_state, PeerValue{ Boxed<Transform3D>(sample_transform) });
}

void BM_Variant_Shared_String(benchmark::State &p_state) {
	copy_destroy_variant(p_state, Variant(String("a shared string of some length")));
}
void BM_Peer_Shared_String(benchmark::State &p_state) {
	copy_destroy_peer(p_state, PeerValue{ std::make_shared<const std::u32string>(U"a shared string of some length") });
}

void BM_Variant_Shared_Array(benchmark::State &p_state) {
	Array array;
	array.push_back(1);
	copy_destroy_variant(p_state, Variant(array));
}
void BM_Peer_Shared_Array(benchmark::State &p_state) {
	auto array = std::make_shared<std::vector<PeerValue>>();
	array->push_back(PeerValue{ int64_t(1) });
	copy_destroy_peer(p_state, PeerValue{ array });
}

void BM_Variant_PackedHolder_Int32(benchmark::State &p_state) {
	copy_destroy_variant(p_state, Variant(PackedInt32Array{ 1, 2, 3, 4 }));
}
void BM_Peer_Shared_Int32Vector(benchmark::State &p_state) {
	copy_destroy_peer(p_state, PeerValue{ std::make_shared<std::vector<int32_t>>(std::vector<int32_t>{ 1, 2, 3, 4 }) });
}

void BM_Variant_Object_RefCounted(benchmark::State &p_state) {
	const Variant object(memnew(RefCounted));
	copy_destroy_variant(p_state, object);
}
void BM_Peer_Object_SharedPtr(benchmark::State &p_state) {
	copy_destroy_peer(p_state, PeerValue{ std::make_shared<PeerObject>() });
}

void BM_Variant_Assign_Transform3D_SameType(benchmark::State &p_state) {
	assign_variant(p_state, Variant(sample_transform), Variant(Transform3D()));
}
void BM_Peer_Assign_Transform3D_SameType(benchmark::State &p_state) {
	assign_peer(p_state, PeerValue{ Boxed<Transform3D>(sample_transform) }, PeerValue{ Boxed<Transform3D>(Transform3D()) });
}

void BM_Variant_Assign_Transform3D_Int(benchmark::State &p_state) {
	assign_variant(p_state, Variant(sample_transform), Variant(7));
}
void BM_Peer_Assign_Transform3D_Int(benchmark::State &p_state) {
	assign_peer(p_state, PeerValue{ Boxed<Transform3D>(sample_transform) }, PeerValue{ int64_t(7) });
}

BENCHMARK(BM_Variant_Inline_Int);
BENCHMARK(BM_Peer_Inline_Int);
BENCHMARK(BM_Variant_Inline_Vector3);
BENCHMARK(BM_Peer_Inline_Vector3);
BENCHMARK(BM_Variant_Pooled_Transform3D);
BENCHMARK(BM_Peer_Boxed_Transform3D);
BENCHMARK(BM_Variant_Shared_String);
BENCHMARK(BM_Peer_Shared_String);
BENCHMARK(BM_Variant_Shared_Array);
BENCHMARK(BM_Peer_Shared_Array);
BENCHMARK(BM_Variant_PackedHolder_Int32);
BENCHMARK(BM_Peer_Shared_Int32Vector);
BENCHMARK(BM_Variant_Object_RefCounted);
BENCHMARK(BM_Peer_Object_SharedPtr);
BENCHMARK(BM_Variant_Assign_Transform3D_SameType);
BENCHMARK(BM_Peer_Assign_Transform3D_SameType);
BENCHMARK(BM_Variant_Assign_Transform3D_Int);
BENCHMARK(BM_Peer_Assign_Transform3D_Int);

} // namespace

int main(int argc, char **argv) {
	// Start one thread first: the standard library counts shared_ptr references
	// without atomics while a process has never had a second thread, which no
	// engine process is.
	std::thread([] {}).join();
	StringName::setup();
	const int result = bench_main::run_benchmarks(argc, argv);
	StringName::cleanup();
	return result;
}
