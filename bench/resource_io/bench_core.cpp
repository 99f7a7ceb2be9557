#include "bench_core.h"

#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <cstdlib>
#include <mutex>

namespace {

// The core shutdown order: defaults, then the object registry, then the
// class registry, the Variant tables and the StringName table.
void resource_bench_core_teardown() {
	ClassDB::cleanup_defaults();
	ObjectDB::cleanup();
	ClassDB::cleanup();
	Variant::unregister_types();
	StringName::cleanup();
}

} // namespace

void resource_bench_core_setup() {
	static std::once_flag once;
	std::call_once(once, [] {
		StringName::setup();
		Variant::register_types();
		ObjectDB::setup();
		// Registered before any benchmark builds its function-local static
		// data, so that data is destroyed before the core goes down.
		std::atexit(resource_bench_core_teardown);
	});
}
