// The core's own project settings and the core singletons registered by name
// with the engine. Each case runs the core's start-up in a child process,
// since teardown takes down what every other test relies on.

#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_bind_engine.h"
#include "core/core_bind_os.h"
#include "core/io/ip.h"
#include "core/os/os.h"
#include "core/os/time.h"

#include "test_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Brings the core up as start-up does, with an engine and a settings store,
// runs the check and exits 0 only when it held.
void run_started(const std::function<bool()> &p_check) {
	EXPECT_EXIT(
			{
				test_core_teardown();
				memnew(OS);
				ErrorCapture quiet;
				Engine *engine = memnew(Engine);
				core_register_types();
				// Only what follows is checked for reports.
				quiet.clear();
				ProjectSettings *settings = memnew(ProjectSettings);
				core_register_settings();
				core_register_early_singletons();
				core_register_singletons();
				bool ok = p_check();
				for (const CapturedError &e : quiet.errors) {
					fprintf(stderr, "report: %s %s\n", e.error.c_str(), e.message.c_str());
					ok = false;
				}
				memdelete(settings);
				memdelete(engine);
				core_unregister_types();
				std::_Exit(ok ? 0 : 1);
			},
			::testing::ExitedWithCode(0), "");
}

bool expect(bool p_cond, const char *p_what) {
	if (!p_cond) {
		fprintf(stderr, "failed: %s\n", p_what);
	}
	return p_cond;
}

} // namespace

TEST(RegisterCoreSettings, DefaultsAndHints) {
	run_started([] {
		ProjectSettings *ps = ProjectSettings::get_singleton();
		bool ok = true;
		ok &= expect(int(GLOBAL_GET("network/limits/tcp/connect_timeout_seconds")) == 30, "tcp timeout");
		ok &= expect(int(GLOBAL_GET("network/limits/unix/connect_timeout_seconds")) == 30, "unix timeout");
		ok &= expect(int(GLOBAL_GET("network/limits/packet_peer_stream/max_buffer_po2")) == 16, "buffer po2");
		ok &= expect(GLOBAL_GET("network/tls/certificate_bundle_override") == Variant(String()), "bundle");
		ok &= expect(GLOBAL_GET("threading/worker_pool/max_threads") == Variant(-1), "threads");
		ok &= expect(GLOBAL_GET("threading/worker_pool/low_priority_thread_ratio") == Variant(0.3), "ratio");
		ok &= expect(ps->get_order("network/limits/tcp/connect_timeout_seconds") < ProjectSettings::USER_ORDER_BASE, "built-in order");

		List<PropertyInfo> list;
		ps->get_property_list(&list);
		int restart = 0;
		for (const PropertyInfo &pi : list) {
			// Among the core's own settings (the built-in defaults have more).
			const bool core_setting = pi.name.begins_with("network/") || pi.name.begins_with("threading/");
			if (core_setting && (pi.usage & PROPERTY_USAGE_RESTART_IF_CHANGED)) {
				restart++;
				ok &= expect(pi.name == "network/limits/packet_peer_stream/max_buffer_po2", "only the buffer setting restarts");
				ok &= expect(pi.hint == PROPERTY_HINT_RANGE && pi.hint_string == "8,64,1,or_greater", "buffer hint");
			}
			if (pi.name == "network/tls/certificate_bundle_override") {
				ok &= expect(pi.type == Variant::STRING && pi.hint == PROPERTY_HINT_FILE && pi.hint_string == "*.crt", "bundle hint");
			}
			if (pi.name == "threading/worker_pool/max_threads") {
				ok &= expect(pi.hint == PROPERTY_HINT_NONE && pi.type == Variant::INT, "threads without hint");
			}
		}
		ok &= expect(restart == 1, "one restart setting");
		return ok;
	});
}

TEST(RegisterCoreSettings, SingletonsByName) {
	run_started([] {
		Engine *engine = Engine::get_singleton();
		bool ok = true;
		ok &= expect(engine->get_singleton_object("Engine") == CoreBind::Engine::get_singleton(), "Engine is the wrapper");
		ok &= expect(engine->get_singleton_object("OS") == CoreBind::OS::get_singleton(), "OS is the wrapper");
		ok &= expect(engine->get_singleton_object("ProjectSettings") == ProjectSettings::get_singleton(), "ProjectSettings");
		ok &= expect(engine->get_singleton_object("Time") == Time::get_singleton(), "Time");
		ok &= expect(engine->get_singleton_object("IP") == IP::get_singleton(), "IP");
		Object *class_db = engine->get_singleton_object("ClassDB");
		ok &= expect(class_db != nullptr && class_db->get_class() == "ClassDB", "ClassDB wrapper");

		List<Engine::Singleton> singletons;
		engine->get_singletons(&singletons);
		std::vector<std::string> names;
		for (const Engine::Singleton &s : singletons) {
			names.push_back(to_std(s.name));
			ok &= expect(s.class_name == (s.name == StringName("IP") ? StringName("IP") : StringName()), "class names");
		}
		ok &= expect(names == std::vector<std::string>{ "Engine", "ProjectSettings", "OS", "Time", "IP", "Geometry2D", "Geometry3D", "ResourceLoader", "ResourceSaver", "ClassDB", "Marshalls", "TranslationServer", "Input", "InputMap", "EngineDebugger", "OVExtensionManager", "ResourceUID", "WorkerThreadPool" }, "registration order");
		return ok;
	});
}
