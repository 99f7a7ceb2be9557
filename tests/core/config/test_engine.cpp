#include "core/config/engine.h"

#include "core/core_globals.h"
#include "core/object/object.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "core/version.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class EngineTest : public ::testing::Test {
protected:
	Engine *engine = nullptr;

	void SetUp() override {
		ASSERT_EQ(Engine::get_singleton(), nullptr);
		engine = memnew(Engine);
	}
	void TearDown() override {
		memdelete(engine);
		EXPECT_EQ(Engine::get_singleton(), nullptr);
	}

	std::vector<std::string> singleton_names() {
		List<Engine::Singleton> list;
		engine->get_singletons(&list);
		std::vector<std::string> names;
		for (const Engine::Singleton &s : list) {
			names.push_back(to_std(s.name));
		}
		return names;
	}
};

std::vector<std::string> keys_of(const Dictionary &p_dict) {
	std::vector<std::string> keys;
	for (const Variant &key : p_dict.keys()) {
		keys.push_back(to_std(key));
	}
	return keys;
}

} // namespace

TEST_F(EngineTest, StartsWithTheDocumentedConfiguration) {
	EXPECT_EQ(Engine::get_singleton(), engine);
	EXPECT_EQ(engine->get_physics_ticks_per_second(), 60);
	EXPECT_EQ(engine->get_max_physics_steps_per_frame(), 8);
	EXPECT_EQ(engine->get_max_fps(), 0);
	EXPECT_EQ(engine->get_audio_output_latency(), 0);
	EXPECT_EQ(engine->get_time_scale(), 1.0);
	EXPECT_EQ(engine->get_physics_jitter_fix(), 0.5);
	EXPECT_EQ(engine->get_frames_per_second(), 1.0);
	EXPECT_EQ(engine->get_frames_drawn(), 0u);
	EXPECT_EQ(engine->get_frame_delay_msec(), 0u);
	EXPECT_EQ(engine->get_gpu_index(), -1);
	EXPECT_FALSE(engine->is_generating_spirv_debug_info());
	EXPECT_FALSE(engine->is_embedded_in_editor());
	EXPECT_FALSE(engine->is_editor_hint());
	EXPECT_TRUE(engine->get_write_movie_path().is_empty());
	EXPECT_FALSE(engine->in_physics_frame.is_set());
	EXPECT_EQ(engine->physics_frames.get(), 0u);
	EXPECT_EQ(engine->process_frames.get(), 0u);
}

TEST_F(EngineTest, TickRateAndStepLimitRefuseValuesBelowOne) {
	ErrorCapture capture;
	for (int ips : { 0, -5 }) {
		capture.clear();
		engine->set_physics_ticks_per_second(ips);
		ASSERT_EQ(capture.errors.size(), 1u) << ips;
		EXPECT_EQ(capture.errors[0].function, "set_physics_ticks_per_second");
		EXPECT_EQ(capture.errors[0].file, "core/config/engine.cpp");
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_ips <= 0\" is true.");
		EXPECT_EQ(capture.errors[0].message, "Engine iterations per second must be greater than 0.");
		EXPECT_EQ(engine->get_physics_ticks_per_second(), 60);
	}
	engine->set_physics_ticks_per_second(120);
	EXPECT_EQ(engine->get_physics_ticks_per_second(), 120);
	EXPECT_EQ(engine->get_effective_physics_ticks_per_second(), 120);

	capture.clear();
	engine->set_max_physics_steps_per_frame(0);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"p_max_physics_steps <= 0\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Maximum number of physics steps per frame must be greater than 0.");
	EXPECT_EQ(engine->get_max_physics_steps_per_frame(), 8);
	engine->set_max_physics_steps_per_frame(3);
	EXPECT_EQ(engine->get_max_physics_steps_per_frame(), 3);
	EXPECT_EQ(engine->get_effective_max_physics_steps_per_frame(), 3);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(EngineTest, OtherSettersClampWithoutReporting) {
	ErrorCapture capture;
	struct IntCase {
		void (Engine::*set)(int);
		int (Engine::*get)() const;
		int value;
		int stored;
	};
	const IntCase int_cases[] = {
		{ &Engine::set_max_fps, &Engine::get_max_fps, -30, 0 },
		{ &Engine::set_max_fps, &Engine::get_max_fps, 144, 144 },
		{ &Engine::set_audio_output_latency, &Engine::get_audio_output_latency, 0, 1 },
		{ &Engine::set_audio_output_latency, &Engine::get_audio_output_latency, -10, 1 },
		{ &Engine::set_audio_output_latency, &Engine::get_audio_output_latency, 15, 15 },
	};
	for (const IntCase &c : int_cases) {
		(engine->*c.set)(c.value);
		EXPECT_EQ((engine->*c.get)(), c.stored) << c.value;
	}

	engine->set_physics_jitter_fix(-0.1);
	EXPECT_EQ(engine->get_physics_jitter_fix(), 0.0);
	engine->set_physics_jitter_fix(0.25);
	EXPECT_EQ(engine->get_physics_jitter_fix(), 0.25);

	// The time scale takes any value, 0 and negative ones too.
	for (double scale : { 0.0, -1.0, 2.5 }) {
		engine->set_time_scale(scale);
		EXPECT_EQ(engine->get_time_scale(), scale);
		EXPECT_EQ(engine->get_effective_time_scale(), scale);
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(EngineTest, FramesAndSwitches) {
	engine->note_frame_drawn();
	engine->note_frame_drawn();
	EXPECT_EQ(engine->get_frames_drawn(), 2u);

	engine->set_frame_delay_msec(16);
	EXPECT_EQ(engine->get_frame_delay_msec(), 16u);
	engine->set_write_movie_path("/tmp/out.avi");
	EXPECT_EQ(engine->get_write_movie_path(), String("/tmp/out.avi"));
	engine->set_embedded_in_editor(true);
	EXPECT_TRUE(engine->is_embedded_in_editor());

	// The print switches are the process-wide ones.
	engine->set_print_to_stdout(false);
	EXPECT_FALSE(CoreGlobals::print_line_enabled);
	EXPECT_FALSE(engine->is_printing_to_stdout());
	engine->set_print_to_stdout(true);
	EXPECT_TRUE(CoreGlobals::print_line_enabled);
	engine->set_print_error_messages(false);
	EXPECT_FALSE(CoreGlobals::print_error_enabled);
	EXPECT_FALSE(engine->is_printing_error_messages());
	engine->set_print_error_messages(true);
	EXPECT_TRUE(CoreGlobals::print_error_enabled);
}

// The values in effect: tick rate and step limit scaled by the speed factor
// (truncated; at least 1 tick, never below the set step limit), the time
// scale scaled too and 0 while time is frozen.
TEST_F(EngineTest, ValuesInEffectFollowSpeedFactorAndFreeze) {
	struct Case {
		int ticks;
		int steps;
		double scale;
		double speed;
		bool frozen;
		int ticks_in_effect;
		int steps_in_effect;
		double scale_in_effect;
	};
	const Case cases[] = {
		{ 60, 8, 1.0, 1.0, false, 60, 8, 1.0 },
		{ 60, 8, 0.5, 2.0, false, 120, 16, 1.0 },
		{ 60, 8, 1.0, 0.5, false, 30, 8, 0.5 },
		{ 1, 8, 1.0, 0.25, false, 1, 8, 0.25 },
		{ 60, 8, 2.0, 1.5, true, 90, 12, 0.0 },
	};
	for (const Case &c : cases) {
		engine->set_physics_ticks_per_second(c.ticks);
		engine->set_max_physics_steps_per_frame(c.steps);
		engine->set_time_scale(c.scale);
		engine->set_speed_factor(c.speed);
		engine->set_freeze_time_scale(c.frozen);
		EXPECT_EQ(engine->get_physics_ticks_in_effect(), c.ticks_in_effect);
		EXPECT_EQ(engine->get_max_physics_steps_in_effect(), c.steps_in_effect);
		EXPECT_DOUBLE_EQ(engine->get_time_scale_in_effect(), c.scale_in_effect);
		// The set values stay as set.
		EXPECT_EQ(engine->get_physics_ticks_per_second(), c.ticks);
		EXPECT_EQ(engine->get_time_scale(), c.scale);
	}

	ErrorCapture capture;
	engine->set_speed_factor(0);
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(engine->get_speed_factor(), 1.5);
}

TEST_F(EngineTest, ServerSyncIsCountedWithTheNextDrawnFrame) {
	engine->note_server_sync();
	engine->note_server_sync();
	EXPECT_EQ(engine->get_server_syncs(), 0u);
	engine->note_frame_drawn();
	engine->note_frame_drawn();
	EXPECT_EQ(engine->get_server_syncs(), 1u);
	EXPECT_EQ(engine->get_frames_drawn(), 2u);
	EXPECT_FALSE(engine->is_validation_layers_enabled());
}

TEST_F(EngineTest, SingletonRegistryKeepsOrderAndRefusesDuplicates) {
	Object a, b, c, other;
	engine->add_singleton(Engine::Singleton("AudioServer", &a));
	engine->add_singleton(Engine::Singleton("B", &b, "BClass"));
	Engine::Singleton flagged("C", &c);
	flagged.user_created = true;
	flagged.editor_only = true;
	engine->add_singleton(flagged);

	ErrorCapture capture;
	engine->add_singleton(Engine::Singleton("AudioServer", &other));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "add_singleton");
	EXPECT_EQ(capture.errors[0].error, "Condition \"singleton_ptrs.has(p_singleton.name)\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Can't register singleton 'AudioServer' because it already exists.");
	EXPECT_EQ(engine->get_singleton_object("AudioServer"), &a);
	EXPECT_EQ(singleton_names(), (std::vector<std::string>{ "AudioServer", "B", "C" }));

	// Records are copied whole.
	List<Engine::Singleton> list;
	engine->get_singletons(&list);
	EXPECT_EQ(list.get(1).class_name, StringName("BClass"));
	EXPECT_EQ(list.get(1).ptr, &b);
	EXPECT_TRUE(engine->is_singleton_user_created("C"));
	EXPECT_TRUE(engine->is_singleton_editor_only("C"));
	EXPECT_FALSE(engine->is_singleton_user_created("B"));
	EXPECT_FALSE(engine->is_singleton_editor_only("B"));

	engine->remove_singleton("B");
	EXPECT_EQ(singleton_names(), (std::vector<std::string>{ "AudioServer", "C" }));
	EXPECT_FALSE(engine->has_singleton("B"));
	// The objects themselves are not the registry's.
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(EngineTest, SingletonRegistryReportsUnknownNames) {
	ErrorCapture capture;
	EXPECT_FALSE(engine->has_singleton("Missing"));
	EXPECT_TRUE(capture.errors.empty());

	EXPECT_EQ(engine->get_singleton_object("Missing"), nullptr);
	EXPECT_FALSE(engine->is_singleton_user_created("Missing"));
	EXPECT_FALSE(engine->is_singleton_editor_only("Missing"));
	engine->remove_singleton("Missing");
	ASSERT_EQ(capture.errors.size(), 4u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!E\" is true. Returning: nullptr");
	EXPECT_EQ(capture.errors[0].message, "Failed to retrieve non-existent singleton 'Missing'.");
	EXPECT_EQ(capture.errors[1].function, "is_singleton_user_created");
	EXPECT_EQ(capture.errors[1].error, "Condition \"!singleton_ptrs.has(p_name)\" is true. Returning: false");
	EXPECT_EQ(capture.errors[2].function, "is_singleton_editor_only");
	EXPECT_EQ(capture.errors[2].error, "Condition \"!singleton_ptrs.has(p_name)\" is true. Returning: false");
	EXPECT_EQ(capture.errors[3].function, "remove_singleton");
	EXPECT_EQ(capture.errors[3].error, "Condition \"!singleton_ptrs.has(p_name)\" is true.");

	// A null object is a registered singleton, found without a report.
	capture.clear();
	engine->add_singleton(Engine::Singleton("Empty", nullptr));
	EXPECT_TRUE(engine->has_singleton("Empty"));
	EXPECT_EQ(engine->get_singleton_object("Empty"), nullptr);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(EngineTest, SingletonRegistryTakesConcurrentUse) {
	// Scripts on several threads register and look up at once.
	constexpr int THREADS = 4;
	constexpr int PER_THREAD = 200;
	Object object;
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([this, t, &object]() {
			for (int i = 0; i < PER_THREAD; i++) {
				const StringName name = "S" + String::num_int64(t) + "_" + String::num_int64(i);
				engine->add_singleton(Engine::Singleton(name, &object));
				EXPECT_TRUE(engine->has_singleton(name));
				EXPECT_EQ(engine->get_singleton_object(name), &object);
				if (i % 2) {
					engine->remove_singleton(name);
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(singleton_names().size(), size_t(THREADS * PER_THREAD / 2));
}

TEST_F(EngineTest, AnOlderInstanceDoesNotClearTheSingleton) {
	Engine *newer = memnew(Engine);
	EXPECT_EQ(Engine::get_singleton(), newer);
	memdelete(engine);
	EXPECT_EQ(Engine::get_singleton(), newer);
	engine = newer;
}

TEST(EngineVersion, DictionaryKeysAndText) {
	struct Case {
		int major, minor, patch;
		const char *hash;
		const char *string;
		int64_t hex;
	};
	const Case cases[] = {
		{ 2, 1, 5, "", "2.1.5-beta (local)", 131333 },
		{ 2, 1, 0, "", "2.1-beta (local)", 131328 },
		{ 1, 2, 3, "abc123", "1.2.3-beta (local)", 66051 },
	};
	for (const Case &c : cases) {
		const Dictionary info = Engine::make_version_info(c.major, c.minor, c.patch, "beta", "local", c.hash, 0);
		EXPECT_EQ(keys_of(info), (std::vector<std::string>{ "major", "minor", "patch", "hex", "status", "build", "hash", "timestamp", "string" }));
		EXPECT_EQ(to_std(info["string"]), c.string);
		EXPECT_EQ((int64_t)info["hex"], c.hex);
		EXPECT_EQ(to_std(info["hash"]), *c.hash ? std::string(c.hash) : std::string("unknown"));
		EXPECT_EQ(info["major"].get_type(), Variant::INT);
		EXPECT_EQ(info["status"].get_type(), Variant::STRING);
	}
}

TEST_F(EngineTest, BuildFacts) {
	const Dictionary info = engine->get_version_info();
	EXPECT_EQ((int64_t)info["major"], ORVEX_VERSION_MAJOR);
	EXPECT_EQ((int64_t)info["minor"], ORVEX_VERSION_MINOR);
	EXPECT_EQ((int64_t)info["patch"], ORVEX_VERSION_PATCH);
	EXPECT_EQ(to_std(info["hash"]), "unknown");
	EXPECT_EQ((int64_t)info["timestamp"], 0);

#if defined(__x86_64__)
	EXPECT_EQ(engine->get_architecture_name(), String("x86_64"));
#elif defined(__aarch64__)
	EXPECT_EQ(engine->get_architecture_name(), String("arm64"));
#endif

	EXPECT_EQ(keys_of(engine->get_author_info()), (std::vector<std::string>{ "lead_developers", "project_managers", "founders", "developers" }));
	EXPECT_EQ(keys_of(engine->get_donor_info()), (std::vector<std::string>{ "patrons", "platinum_sponsors", "gold_sponsors", "silver_sponsors", "diamond_members", "titanium_members", "platinum_members", "gold_members" }));
	EXPECT_FALSE(engine->get_license_text().is_empty());
}

TEST_F(EngineTest, EveryComponentLicenceHasItsText) {
	const TypedArray<Dictionary> components = engine->get_copyright_info();
	EXPECT_EQ(components.get_typed_builtin(), (uint32_t)Variant::DICTIONARY);
	ASSERT_FALSE(components.is_empty());
	const Dictionary licenses = engine->get_license_info();
	for (int i = 0; i < components.size(); i++) {
		const Dictionary component = components[i];
		EXPECT_EQ(keys_of(component), (std::vector<std::string>{ "name", "parts" }));
		const Array parts = component["parts"];
		ASSERT_FALSE(parts.is_empty()) << to_std(component["name"]);
		for (int j = 0; j < parts.size(); j++) {
			const Dictionary part = parts[j];
			EXPECT_EQ(keys_of(part), (std::vector<std::string>{ "files", "copyright", "license" }));
			EXPECT_FALSE(Array(part["files"]).is_empty());
			EXPECT_FALSE(Array(part["copyright"]).is_empty());
			EXPECT_TRUE(licenses.has(part["license"])) << to_std(part["license"]);
		}
	}
	// Licence texts are 8-bit: "\251" is the copyright sign.
	EXPECT_NE(String(licenses["Unicode-3.0"]).find(String::utf8("Copyright \u00a9")), -1);
}
