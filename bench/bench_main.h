#pragma once

// Start-up and teardown shared by the benchmark programs' entry points.

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

namespace bench_main {

// Runs the benchmarks selected on the command line. Returns 1, after the
// library has reported it, when an argument is not understood, else 0.
inline int run_benchmarks(int &argc, char **argv) {
	benchmark::Initialize(&argc, argv);
	int result = 0;
	if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
		result = 1;
	} else {
		benchmark::RunSpecifiedBenchmarks();
	}
	benchmark::Shutdown();
	return result;
}

// Which classes the core scope registers in the class database.
enum class CoreClasses {
	NONE, // The class database is left alone (and not cleaned up).
	OBJECT, // Object.
	REF_COUNTED, // Object and RefCounted.
};

// Sets up string names, the variant types and the object database (plus the
// chosen base classes) for its lifetime, and tears them down in reverse order.
// Declare it before anything that needs the core, so that it ends last.
class CoreScope {
	CoreClasses classes;

public:
	explicit CoreScope(CoreClasses p_classes = CoreClasses::REF_COUNTED) :
			classes(p_classes) {
		StringName::setup();
		Variant::register_types();
		ObjectDB::setup();
		if (classes != CoreClasses::NONE) {
			ClassDB::register_class<Object>();
		}
		if (classes == CoreClasses::REF_COUNTED) {
			ClassDB::register_class<RefCounted>();
		}
	}

	~CoreScope() {
		if (classes != CoreClasses::NONE) {
			ClassDB::cleanup_defaults();
		}
		ObjectDB::cleanup();
		if (classes != CoreClasses::NONE) {
			ClassDB::cleanup();
		}
		Variant::unregister_types();
		StringName::cleanup();
	}

	CoreScope(const CoreScope &) = delete;
	CoreScope &operator=(const CoreScope &) = delete;
};

} // namespace bench_main
