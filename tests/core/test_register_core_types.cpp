// The core's start-up and teardown: every class registered with its kind,
// the core objects in place, and a teardown that leaves nothing behind. Each
// case runs the whole cycle in a child process, since teardown takes down
// what every other test relies on.

#include "core/register_core_types.h"

#include "core/core_bind_engine.h"
#include "core/core_bind_geometry_2d.h"
#include "core/core_bind_marshalls.h"
#include "core/core_bind_os.h"
#include "core/core_string_names.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/object/worker_thread_pool.h"
#include "core/os/os.h"
#include "core/os/time.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>

namespace {

// Runs the check between registration and teardown in a fresh process; the
// child exits 0 only when every expectation held.
void run_registered(const std::function<bool()> &p_check) {
	EXPECT_EXIT(
			{
				test_core_teardown();
				OS *os = memnew(OS);
				ErrorCapture quiet;
				core_register_types();
				const bool ok = p_check();
				core_unregister_types();
				const bool torn_down = CoreStringNames::get_singleton() == nullptr;
				std::_Exit(ok && torn_down ? 0 : 1);
				(void)os;
			},
			::testing::ExitedWithCode(0), "");
}

} // namespace

TEST(RegisterCoreTypes, ClassKinds) {
	run_registered([] {
		bool ok = true;
		auto expect = [&](bool p_cond, const char *p_what) {
			if (!p_cond) {
				fprintf(stderr, "failed: %s\n", p_what);
				ok = false;
			}
		};
		// Only these are virtual.
		LocalVector<StringName> classes;
		ClassDB::get_class_list(classes);
		int virtuals = 0;
		for (const StringName &name : classes) {
			if (ClassDB::is_virtual(name)) {
				virtuals++;
				expect(name == StringName("ScriptExtension") || name == StringName("ScriptLanguageExtension") || name == StringName("Logger"), "an unexpected virtual class");
			}
		}
		expect(virtuals == 3, "three virtual classes");
		// Abstract classes create nothing; concrete ones do.
		for (const char *abstract : { "FileAccess", "DirAccess", "StreamPeer", "PacketPeer", "IP", "WorkerThreadPool", "ResourceUID" }) {
			expect(ClassDB::class_exists(abstract), abstract);
			expect(!ClassDB::can_instantiate(abstract), abstract);
		}
		for (const char *concrete : { "Time", "MainLoop", "ProjectSettings", "StreamPeerBuffer", "Expression" }) {
			expect(ClassDB::can_instantiate(concrete), concrete);
		}
		// Script names of the wrappers.
		for (const char *wrapper : { "OS", "Engine", "ClassDB", "Marshalls", "Geometry2D", "Geometry3D", "Thread", "Mutex", "Semaphore", "Logger" }) {
			expect(ClassDB::class_exists(wrapper), wrapper);
		}
		expect(ClassDB::get_native_struct_size("ObjectID") == 8, "ObjectID size");
		expect(ClassDB::get_native_struct_size("AudioFrame") == 8, "AudioFrame size");
		expect(ClassDB::get_native_struct_size("ScriptLanguageExtensionProfilingInfo") == sizeof(ScriptLanguage::ProfilingInfo), "profiling info size");
		return ok;
	});
}

TEST(RegisterCoreTypes, CoreObjectsExist) {
	run_registered([] {
		return Time::get_singleton() != nullptr && CoreBind::OS::get_singleton() != nullptr && CoreBind::Engine::get_singleton() != nullptr && CoreBind::Marshalls::get_singleton() != nullptr && CoreBind::Geometry2D::get_singleton() != nullptr && WorkerThreadPool::get_singleton() != nullptr && CoreStringNames::get_singleton() != nullptr && CoreStringName(property_list_changed) == StringName("property_list_changed");
	});
}
