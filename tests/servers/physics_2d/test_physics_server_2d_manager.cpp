// The registry of 2D physics engines, on the shared server registry.

#include "servers/physics_2d/physics_server_2d_manager.h"

#include "servers/physics_2d/physics_server_2d_dummy.h"
#include "support/recording_physics_server_2d.h"
#include "tests/servers/physics_2d/physics_2d_test_fixture.h"

#include "core/object/callable_method_pointer.h"

#include <string>

namespace {

int ps2d_manager_creations = 0;
// The name of the engine whose creation ran last.
std::string ps2d_last_created;

template <char Name>
Object *ps2d_make_named() {
	ps2d_last_created = std::string(1, Name);
	return memnew(RecordingPhysicsServer2D);
}

Object *ps2d_make_recording_server() {
	ps2d_manager_creations++;
	return memnew(RecordingPhysicsServer2D);
}

Object *ps2d_make_dummy_server() {
	ps2d_manager_creations++;
	return memnew(PhysicsServer2DDummy);
}

RefCounted *ps2d_make_other_object() {
	ps2d_manager_creations++;
	return memnew(RefCounted);
}

void ps2d_make_nothing() {
	ps2d_manager_creations++;
}

// Needs an argument, so a call without one fails.
Object *ps2d_make_with_argument(int p_unused) {
	ps2d_manager_creations++;
	return nullptr;
}

String ps2d_engine_hint(ProjectSettings *p_settings) {
	List<PropertyInfo> properties;
	p_settings->get_property_list(&properties);
	for (const PropertyInfo &info : properties) {
		if (info.name == "physics/2d/physics_engine") {
			return info.hint_string;
		}
	}
	return "<missing>";
}

} // namespace

class PhysicsServer2DManagerTest : public Physics2DTest {
protected:
	PhysicsServer2DManager *manager = nullptr;

	void SetUp() override {
		Physics2DTest::SetUp();
		// As server registration does before any engine registers.
		_GLOBAL_DEF(PropertyInfo(Variant::STRING, "physics/2d/physics_engine", PROPERTY_HINT_ENUM, "DEFAULT"), "DEFAULT");
		manager = memnew(PhysicsServer2DManager);
		ps2d_manager_creations = 0;
	}
	void TearDown() override {
		memdelete(manager);
		Physics2DTest::TearDown();
	}
};

TEST_F(PhysicsServer2DManagerTest, TheDefaultIsTheEntryOfStrictlyHighestPriority) {
	manager->register_server("A", callable_mp_static(&ps2d_make_named<'A'>));
	manager->register_server("B", callable_mp_static(&ps2d_make_named<'B'>));
	manager->register_server("C", callable_mp_static(&ps2d_make_named<'C'>));

	// Each step: an offer, then the name of the default entry ("" for none).
	const struct {
		const char *name;
		int priority;
		const char *expected_default;
	} steps[] = {
		{ "C", -1, "" }, // -1 never beats the initial -1.
		{ "A", 0, "A" },
		{ "B", 0, "A" }, // An equal priority keeps the earlier default.
		{ "B", 1, "B" },
		{ "A", 1, "B" },
		{ "C", 5, "C" },
	};
	for (const auto &step : steps) {
		SCOPED_TRACE(step.name);
		manager->set_default_server(step.name, step.priority);
		ps2d_last_created.clear();
		PhysicsServer2D *server = manager->new_default_server();
		EXPECT_EQ(ps2d_last_created, step.expected_default);
		EXPECT_EQ(server != nullptr, step.expected_default[0] != '\0');
		if (server) {
			memdelete(server);
		}
	}
	EXPECT_TRUE(errors.errors.empty());

	manager->set_default_server("missing", 100);
	EXPECT_EQ(count_text(errors, "Condition \"id == -1\" is true."), 1);
}

TEST_F(PhysicsServer2DManagerTest, EntriesAreFoundByNameAndListedInTheSettingHint) {
	EXPECT_EQ(manager->find_server_id("Dummy"), -1);
	manager->register_server("Dummy", callable_mp_static(&ps2d_make_dummy_server));
	manager->register_server("OrvexPhysics2D", callable_mp_static(&ps2d_make_recording_server));
	manager->register_server("Third", callable_mp_static(&ps2d_make_recording_server));
	EXPECT_EQ(to_std(ps2d_engine_hint(settings)), "DEFAULT,Third,OrvexPhysics2D,Dummy");

	EXPECT_EQ(manager->get_servers_count(), 3);
	EXPECT_EQ(manager->find_server_id("OrvexPhysics2D"), 1);
	EXPECT_EQ(manager->get_server_name(2), "Third");
	EXPECT_EQ(manager->find_server_id("DEFAULT"), -1);

	// A second registration of a name is refused and changes nothing.
	manager->register_server("Dummy", callable_mp_static(&ps2d_make_recording_server));
	EXPECT_EQ(count_text(errors, "Condition \"find_server_id(p_name) != -1\" is true."), 1);
	EXPECT_EQ(manager->get_servers_count(), 3);
	PhysicsServer2D *dummy = manager->new_server("Dummy");
	EXPECT_NE(Object::cast_to<PhysicsServer2DDummy>(dummy), nullptr);
	memdelete(dummy);

	// Indices outside the list: an index error and an empty name.
	for (int id : { -1, 3 }) {
		errors.clear();
		EXPECT_EQ(manager->get_server_name(id), String());
		ASSERT_EQ(errors.errors.size(), 1u);
		EXPECT_EQ(errors.errors[0].function, "get_server_name");
	}
}

TEST_F(PhysicsServer2DManagerTest, CreationGivesAServerOnlyForALiveServerObject) {
	manager->register_server("good", callable_mp_static(&ps2d_make_recording_server));
	manager->register_server("other", callable_mp_static(&ps2d_make_other_object));
	manager->register_server("nothing", callable_mp_static(&ps2d_make_nothing));
	manager->register_server("failing", callable_mp_static(&ps2d_make_with_argument));

	const struct {
		const char *name;
		bool server;
		int reports;
	} cases[] = {
		{ "good", true, 0 },
		{ "other", false, 0 },
		{ "nothing", false, 0 },
		{ "failing", false, 1 },
		{ "unregistered", false, 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		errors.clear();
		PhysicsServer2D *server = manager->new_server(c.name);
		EXPECT_EQ(server != nullptr, c.server);
		EXPECT_EQ(count_text(errors, "Condition \"ce.error != Callable::CallError::CALL_OK\" is true. Returning: nullptr"), c.reports);
		EXPECT_EQ((int)errors.errors.size(), c.reports);
		if (c.reports) {
			EXPECT_EQ(errors.errors[0].function, "new_server");
		}
		if (server) {
			memdelete(server);
		}
	}

	// A registered engine never offered as default is never the default.
	EXPECT_EQ(manager->new_default_server(), nullptr);
	manager->set_default_server("failing", 0);
	errors.clear();
	EXPECT_EQ(manager->new_default_server(), nullptr);
	ASSERT_EQ(errors.errors.size(), 1u);
	EXPECT_EQ(errors.errors[0].function, "new_default_server");
}

TEST_F(PhysicsServer2DManagerTest, ASecondRegistryNeitherReplacesNorClearsTheSingleton) {
	EXPECT_EQ(PhysicsServer2DManager::get_singleton(), manager);
	PhysicsServer2DManager *second = memnew(PhysicsServer2DManager);
	EXPECT_EQ(PhysicsServer2DManager::get_singleton(), manager);
	memdelete(second);
	EXPECT_EQ(PhysicsServer2DManager::get_singleton(), manager);
}

TEST_F(PhysicsServer2DManagerTest, ScriptsRegisterThroughTheBoundMethods) {
	call_bound("PhysicsServer2DManager", manager, "register_server", { "Script", callable_mp_static(&ps2d_make_recording_server) });
	call_bound("PhysicsServer2DManager", manager, "set_default_server", { "Script", 3 });
	PhysicsServer2D *server = manager->new_default_server();
	EXPECT_NE(Object::cast_to<RecordingPhysicsServer2D>(server), nullptr);
	memdelete(server);
	EXPECT_FALSE(ClassDB::has_method("PhysicsServer2DManager", "new_server"));
	EXPECT_FALSE(ClassDB::has_method("PhysicsServer2DManager", "get_servers_count"));
}
