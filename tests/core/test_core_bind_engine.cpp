#include "core/core_bind_engine.h"

#include "core/config/engine.h"
#include "core/core_globals.h"
#include "core/object/class_db.h"
#include "core/object/script_backtrace.h"
#include "core/os/os.h"
#include "core/object/test_script_language.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class CoreBindEngineTest : public ::testing::Test {
protected:
	::Engine *engine = nullptr;
	CoreBind::Engine *bind = nullptr;

	void SetUp() override {
		ASSERT_EQ(::Engine::get_singleton(), nullptr);
		engine = memnew(::Engine);
		ClassDB::register_class<CoreBind::Engine>();
		bind = memnew(CoreBind::Engine);
		// As the core registration publishes it.
		engine->add_singleton(::Engine::Singleton("Engine", bind));
	}
	void TearDown() override {
		memdelete(bind);
		memdelete(engine);
	}

	std::vector<std::string> singleton_list() {
		std::vector<std::string> names;
		for (const String &name : bind->get_singleton_list()) {
			names.push_back(to_std(name));
		}
		return names;
	}
};

} // namespace

TEST_F(CoreBindEngineTest, PropertiesForwardToTheEngine) {
	struct Case {
		const char *property;
		Variant value;
		Variant stored;
	};
	const Case cases[] = {
		{ "physics_ticks_per_second", 120, 120 },
		{ "max_physics_steps_per_frame", 4, 4 },
		{ "max_fps", -5, 0 },
		{ "time_scale", -1.0, -1.0 },
		{ "physics_jitter_fix", -1.0, 0.0 },
		{ "print_to_stdout", false, false },
		{ "print_error_messages", false, false },
	};
	for (const Case &c : cases) {
		bool valid = false;
		bind->set(c.property, c.value, &valid);
		EXPECT_TRUE(valid) << c.property;
		EXPECT_EQ(bind->get(c.property), c.stored) << c.property;
	}
	EXPECT_EQ(engine->get_physics_ticks_per_second(), 120);
	EXPECT_EQ(engine->get_max_physics_steps_per_frame(), 4);
	EXPECT_EQ(engine->get_max_fps(), 0);
	EXPECT_EQ(engine->get_time_scale(), -1.0);
	EXPECT_FALSE(CoreGlobals::print_line_enabled);
	EXPECT_FALSE(CoreGlobals::print_error_enabled);
	bind->set("print_to_stdout", true);
	bind->set("print_error_messages", true);
	EXPECT_TRUE(CoreGlobals::print_line_enabled);
	EXPECT_TRUE(CoreGlobals::print_error_enabled);

	// Refused values leave the old ones, with the engine's report.
	ErrorCapture capture;
	bind->call("set_physics_ticks_per_second", 0);
	bind->call("set_max_physics_steps_per_frame", -1);
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].message, "Engine iterations per second must be greater than 0.");
	EXPECT_EQ(capture.errors[1].message, "Maximum number of physics steps per frame must be greater than 0.");
	EXPECT_EQ(engine->get_physics_ticks_per_second(), 120);
	EXPECT_EQ(engine->get_max_physics_steps_per_frame(), 4);
}

TEST_F(CoreBindEngineTest, PropertiesAreBoundInOrder) {
	List<PropertyInfo> list;
	ClassDB::get_property_list("Engine", &list, true);
	std::vector<std::string> names;
	for (const PropertyInfo &info : list) {
		if (info.usage & PROPERTY_USAGE_DEFAULT) {
			names.push_back(to_std(info.name));
		}
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "print_error_messages", "print_to_stdout", "physics_ticks_per_second", "max_physics_steps_per_frame", "max_fps", "time_scale", "physics_jitter_fix" }));
}

TEST_F(CoreBindEngineTest, CountersKeepTheirFullWidth) {
	engine->frames_drawn.set(3000000000ull);
	engine->physics_frames.set(5000000000ull);
	engine->process_frames.set(7000000000ull);
	engine->physics_interpolation_fraction.set(0.25);
	engine->frames_per_second.set(59.5);
	engine->in_physics_frame.set();
	EXPECT_EQ((int64_t)bind->call("get_frames_drawn"), 3000000000ll);
	EXPECT_EQ((int64_t)bind->call("get_physics_frames"), 5000000000ll);
	EXPECT_EQ((int64_t)bind->call("get_process_frames"), 7000000000ll);
	EXPECT_EQ((double)bind->call("get_physics_interpolation_fraction"), 0.25);
	EXPECT_EQ((double)bind->call("get_frames_per_second"), 59.5);
	EXPECT_TRUE((bool)bind->call("is_in_physics_frame"));
	EXPECT_FALSE((bool)bind->call("is_editor_hint"));
}

TEST_F(CoreBindEngineTest, RegisterSingletonChecksTheNameFirstForDuplicates) {
	Object object;
	ErrorCapture capture;
	// A duplicate is reported as such even when the name is no identifier.
	engine->add_singleton(::Engine::Singleton("bad name", &object));
	bind->register_singleton("bad name", &object);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].function, "register_singleton");
	EXPECT_EQ(capture.errors[0].file, "core/core_bind_engine.cpp");
	EXPECT_EQ(capture.errors[0].error, "Condition \"has_singleton(p_name)\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Singleton already registered: 'bad name'.");

	for (const char *name : { "", "1abc", "a b", "a-b" }) {
		capture.clear();
		bind->register_singleton(name, &object);
		ASSERT_EQ(capture.errors.size(), 1u) << name;
		EXPECT_EQ(capture.errors[0].error, "Condition \"!String(p_name).is_valid_ascii_identifier()\" is true.");
		EXPECT_EQ(capture.errors[0].message, "Singleton name is not a valid identifier: '" + std::string(name) + "'.");
		EXPECT_FALSE(engine->has_singleton(name));
	}
}

TEST_F(CoreBindEngineTest, ScriptsRegisterAndRemoveTheirOwnSingletons) {
	Object object;
	ErrorCapture capture;
	bind->register_singleton("_a1", &object);
	bind->register_singleton("Empty", nullptr);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_TRUE((bool)bind->call("has_singleton", "_a1"));
	EXPECT_EQ((Object *)bind->call("get_singleton", "_a1"), &object);
	EXPECT_EQ(singleton_list(), (std::vector<std::string>{ "Engine", "_a1", "Empty" }));
	EXPECT_TRUE(engine->is_singleton_user_created("_a1"));
	EXPECT_FALSE(engine->is_singleton_editor_only("_a1"));
	List<::Engine::Singleton> records;
	engine->get_singletons(&records);
	EXPECT_EQ(records.get(1).class_name, StringName("_a1"));

	bind->unregister_singleton("_a1");
	EXPECT_FALSE(bind->has_singleton("_a1"));
	EXPECT_TRUE(capture.errors.empty());
	bind->unregister_singleton("_a1");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!has_singleton(p_name)\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Attempt to remove unregistered singleton: '_a1'.");

	// The engine's own singletons stay.
	capture.clear();
	bind->unregister_singleton("Engine");
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!::Engine::get_singleton()->is_singleton_user_created(p_name)\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Attempt to remove non-user created singleton: 'Engine'.");
	EXPECT_EQ(bind->get_singleton_object("Engine"), bind);

	capture.clear();
	EXPECT_EQ((Object *)bind->call("get_singleton", "Missing"), nullptr);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Failed to retrieve non-existent singleton 'Missing'.");
}

TEST_F(CoreBindEngineTest, AFreedScriptSingletonIsNotFollowed) {
	Object *object = memnew(Object);
	bind->register_singleton("Gone", object);
	memdelete(object);

	ErrorCapture capture;
	EXPECT_EQ((Object *)bind->call("get_singleton", "Gone"), nullptr);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"object\" is null.");
	EXPECT_EQ(capture.errors[0].message, "The object of singleton 'Gone' was freed.");

	// It can still be removed, and the name taken again.
	bind->unregister_singleton("Gone");
	Object again;
	bind->register_singleton("Gone", &again);
	EXPECT_EQ(bind->get_singleton_object("Gone"), &again);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(CoreBindEngineTest, BuildFactsAndMainLoopForward) {
	EXPECT_EQ(Dictionary(bind->call("get_version_info")), engine->get_version_info());
	EXPECT_EQ(String(bind->call("get_architecture_name")), engine->get_architecture_name());
	EXPECT_EQ(String(bind->call("get_license_text")), engine->get_license_text());
	const Array components = bind->call("get_copyright_info");
	EXPECT_EQ(components.get_typed_builtin(), (uint32_t)Variant::DICTIONARY);
	EXPECT_EQ(components.size(), engine->get_copyright_info().size());

	// The plain OS runs no main loop.
	ErrorCapture capture;
	EXPECT_EQ((Object *)bind->call("get_main_loop"), nullptr);
}

TEST_F(CoreBindEngineTest, ScriptLanguagesAndBacktraces) {
	ErrorCapture capture;
	TypedArray<ScriptBacktrace> none = bind->capture_script_backtraces();
	EXPECT_TRUE(none.is_empty());
	EXPECT_EQ(none.get_typed_class_name(), StringName("ScriptBacktrace"));
	EXPECT_EQ(bind->get_script_language_count(), 0);
	EXPECT_EQ(bind->get_script_language(0), nullptr);
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(bind->register_script_language(nullptr), ERR_INVALID_PARAMETER);

	TestScriptLanguage *language = memnew(TestScriptLanguage);
	EXPECT_EQ(bind->register_script_language(language), OK);
	EXPECT_EQ(bind->get_script_language_count(), 1);
	EXPECT_EQ(bind->get_script_language(0), language);
	EXPECT_EQ(bind->register_script_language(language), ERR_ALREADY_EXISTS);

	ScriptServer::init_languages();
	TypedArray<ScriptBacktrace> one = bind->capture_script_backtraces(true);
	ASSERT_EQ(one.size(), 1);
	EXPECT_EQ(one.get_typed_class_name(), StringName("ScriptBacktrace"));
	Ref<ScriptBacktrace> backtrace = Object::cast_to<ScriptBacktrace>((Object *)one[0]);
	ASSERT_TRUE(backtrace.is_valid());
	EXPECT_EQ(backtrace->get_language_name(), String("TestScript"));
	ScriptServer::finish_languages();

	EXPECT_EQ(bind->unregister_script_language(language), OK);
	EXPECT_EQ(bind->unregister_script_language(language), ERR_DOES_NOT_EXIST);
	EXPECT_EQ(bind->get_script_language_count(), 0);
	memdelete(language);
}

TEST_F(CoreBindEngineTest, AnExtraInstanceNeverReplacesTheSingleton) {
	EXPECT_EQ(CoreBind::Engine::get_singleton(), bind);
	CoreBind::Engine *extra = memnew(CoreBind::Engine);
	EXPECT_EQ(CoreBind::Engine::get_singleton(), bind);
	memdelete(extra);
	EXPECT_EQ(CoreBind::Engine::get_singleton(), bind);
}
