// The registries of the 2D and 3D navigation servers: the engine's registry
// and server life cycles, the choice by setting, default and fallback, and
// the setting's hint.

#include "servers/navigation_2d/navigation_server_2d_manager.h"
#include "servers/navigation_3d/navigation_server_3d_manager.h"
#include "support/navigation_twins.h"

#include "core/config/project_settings_fixture.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

Object *make_recording_navigation_2d() {
	return memnew(RecordingNavigationServer2D);
}
Object *make_recording_navigation_3d() {
	return memnew(RecordingNavigationServer3D);
}
Object *make_dummy_navigation_2d() {
	return memnew(NavigationServer2DDummy);
}
Object *make_dummy_navigation_3d() {
	return memnew(NavigationServer3DDummy);
}

struct NavigationManagerTwin2D : NavigationTwin2D {
	using Manager = NavigationServer2DManager;
	static constexpr const char *key = "navigation/2d/navigation_engine";
	static constexpr const char *builtin = "OrvexNavigation2D";
	static constexpr const char *server_twice = "Condition \"navigation_server_2d != nullptr\" is true.";
	static constexpr const char *no_server = "Parameter \"navigation_server_2d\" is null.";
	static constexpr const char *fallback = "Failed to initialize NavigationServer2D. Fall back to dummy server.";
	static Callable make_recording() { return callable_mp_static(&make_recording_navigation_2d); }
	static Callable make_dummy() { return callable_mp_static(&make_dummy_navigation_2d); }
};

struct NavigationManagerTwin3D : NavigationTwin3D {
	using Manager = NavigationServer3DManager;
	static constexpr const char *key = "navigation/3d/navigation_engine";
	static constexpr const char *builtin = "OrvexNavigation3D";
	static constexpr const char *server_twice = "Condition \"navigation_server_3d != nullptr\" is true.";
	static constexpr const char *no_server = "Parameter \"navigation_server_3d\" is null.";
	static constexpr const char *fallback = "Failed to initialize NavigationServer3D. Fall back to dummy server.";
	static Callable make_recording() { return callable_mp_static(&make_recording_navigation_3d); }
	static Callable make_dummy() { return callable_mp_static(&make_dummy_navigation_3d); }
};

template <typename T>
class NavigationManagerTest : public SettingsTest {
protected:
	using Manager = typename T::Manager;

	void SetUp() override {
		SettingsTest::SetUp();
		ClassDB::register_class<Manager>();
		GLOBAL_DEF(T::key, "DEFAULT");
		Manager::initialize_server_manager();
		errors->clear();
	}

	void TearDown() override {
		if (T::Server::get_singleton()) {
			Manager::finalize_server();
		}
		if (Manager::get_singleton()) {
			Manager::finalize_server_manager();
		}
		SettingsTest::TearDown();
	}

	// The standard entries: "Dummy", then the built-in server as default.
	void register_standard() {
		Manager *m = Manager::get_singleton();
		m->register_server("Dummy", T::make_dummy());
		m->register_server(T::builtin, T::make_recording());
		m->set_default_server(T::builtin, 0);
	}

	std::string server_class() const {
		return T::Server::get_singleton() ? to_std(T::Server::get_singleton()->get_class()) : "";
	}

	int warnings() const { return count_text(*errors, T::fallback); }
};

using NavigationManagerTwins = ::testing::Types<NavigationManagerTwin2D, NavigationManagerTwin3D>;
TYPED_TEST_SUITE(NavigationManagerTest, NavigationManagerTwins);

} // namespace

TYPED_TEST(NavigationManagerTest, RegistryLifeCycle) {
	using Manager = typename TypeParam::Manager;
	Manager *engine = Manager::get_singleton();
	ASSERT_NE(engine, nullptr);

	Manager::initialize_server_manager();
	EXPECT_EQ(count_text(*this->errors, "Condition \"singleton != nullptr\" is true."), 1);
	EXPECT_EQ(Manager::get_singleton(), engine);

	// A registry made by a script is separate and leaves the engine's alone.
	Object *extra = ClassDB::instantiate(Manager::get_class_static());
	ASSERT_NE(extra, nullptr);
	EXPECT_EQ(Manager::get_singleton(), engine);
	memdelete(extra);
	EXPECT_EQ(Manager::get_singleton(), engine);

	Manager::finalize_server_manager();
	EXPECT_EQ(Manager::get_singleton(), nullptr);
	this->errors->clear();
	Manager::finalize_server_manager();
	EXPECT_EQ(count_text(*this->errors, "Parameter \"singleton\" is null."), 1);
}

TYPED_TEST(NavigationManagerTest, TheDefaultServerIsMadeInitialisedAndFinished) {
	using Manager = typename TypeParam::Manager;
	using Recording = typename TypeParam::Recording;
	this->register_standard();

	List<PropertyInfo> list;
	this->ps->get_property_list(&list);
	bool listed = false;
	for (const PropertyInfo &pi : list) {
		if (pi.name == TypeParam::key) {
			listed = true;
			EXPECT_EQ(to_std(pi.hint_string), std::string("DEFAULT,") + TypeParam::builtin + ",Dummy");
		}
	}
	EXPECT_TRUE(listed);

	Manager::initialize_server();
	Recording *server = Object::cast_to<Recording>(TypeParam::Server::get_singleton());
	ASSERT_NE(server, nullptr);
	EXPECT_EQ(server->calls_of("init").size(), 1u);

	// A second start keeps the server and does not init it again.
	Manager::initialize_server();
	EXPECT_EQ(count_text(*this->errors, TypeParam::server_twice), 1);
	EXPECT_EQ(TypeParam::Server::get_singleton(), server);
	EXPECT_EQ(server->calls_of("init").size(), 1u);

	Manager::finalize_server();
	EXPECT_EQ(TypeParam::Server::get_singleton(), nullptr);
	Manager::finalize_server();
	EXPECT_EQ(count_text(*this->errors, TypeParam::no_server), 1);
	EXPECT_EQ(this->warnings(), 0);
}

TYPED_TEST(NavigationManagerTest, TheSettingChoosesOrFallsBack) {
	using Manager = typename TypeParam::Manager;
	struct Case {
		const char *setting;
		bool standard_entries;
		bool verbose;
		const char *expected_class;
		int warnings;
	};
	const std::string recording = to_std(TypeParam::Recording::get_class_static());
	const std::string dummy = to_std(TypeParam::Dummy::get_class_static());
	const Case cases[] = {
		{ "Dummy", true, false, dummy.c_str(), 0 },
		{ "Nothing such", true, false, recording.c_str(), 0 }, // unknown name: the default
		{ "DEFAULT", false, false, dummy.c_str(), 0 }, // nothing registered: quiet fallback
		{ "DEFAULT", false, true, dummy.c_str(), 1 }, // ... announced when verbose
		{ "Nothing such", false, false, dummy.c_str(), 1 }, // a named engine that cannot be made is announced
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.setting) + (c.standard_entries ? " standard" : " empty") + (c.verbose ? " verbose" : ""));
		Manager::finalize_server_manager();
		Manager::initialize_server_manager();
		if (c.standard_entries) {
			this->register_standard();
		}
		this->ps->set_setting(TypeParam::key, c.setting);
		this->os->set_verbose_stdout(c.verbose);
		this->errors->clear();
		Manager::initialize_server();
		EXPECT_EQ(this->server_class(), c.expected_class);
		EXPECT_EQ(this->warnings(), c.warnings);
		Manager::finalize_server();
		this->os->set_verbose_stdout(false);
	}

	// Without the engine's registry the engine still gets a server.
	Manager::finalize_server_manager();
	this->ps->set_setting(TypeParam::key, "DEFAULT");
	this->errors->clear();
	Manager::initialize_server();
	EXPECT_EQ(this->server_class(), dummy);
	EXPECT_TRUE(this->errors->errors.empty());
}
