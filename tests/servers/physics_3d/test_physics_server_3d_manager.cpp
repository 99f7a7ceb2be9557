// The registry of 3D physics engines: entries, the default by priority, the
// setting's hint, creation by name and by default, and its singleton.

#include "physics_3d_test_fixture.h"

#include "servers/physics_3d/physics_server_3d_manager.h"

#include "core/object/callable_method_pointer.h"

namespace {

Object *make_recording_physics_3d() {
	return memnew(RecordingPhysicsServer3D);
}

Object *make_dummy_physics_3d() {
	return memnew(PhysicsServer3DDummy);
}

Object *plain_objects_made_3d = nullptr;
Object *make_plain_object_3d() {
	plain_objects_made_3d = memnew(Object);
	return plain_objects_made_3d;
}

// Called without its argument, this creation fails.
Object *make_with_argument_3d(int p_needed) {
	return nullptr;
}

class PhysicsServer3DManagerTest : public Physics3DTest {
protected:
	PhysicsServer3DManager *manager = nullptr;

	void SetUp() override {
		Physics3DTest::SetUp();
		ClassDB::register_class<PhysicsServer3DManager>();
		GLOBAL_DEF("physics/3d/physics_engine", "DEFAULT");
		manager = memnew(PhysicsServer3DManager);
		errors->clear();
	}

	void TearDown() override {
		memdelete(manager);
		Physics3DTest::TearDown();
	}

	std::string hint() const {
		List<PropertyInfo> list;
		settings->get_property_list(&list);
		for (const PropertyInfo &pi : list) {
			if (pi.name == "physics/3d/physics_engine") {
				EXPECT_EQ(pi.hint, PROPERTY_HINT_ENUM);
				EXPECT_TRUE(pi.usage & PROPERTY_USAGE_RESTART_IF_CHANGED);
				EXPECT_TRUE(pi.usage & PROPERTY_USAGE_EDITOR_BASIC_SETTING);
				return to_std(pi.hint_string);
			}
		}
		return "<missing>";
	}

	// Creates and deletes the server that the registry makes; the class
	// name of what it made, or "" for none.
	template <typename F>
	std::string made(F p_make) {
		PhysicsServer3D *server = p_make();
		if (server == nullptr) {
			return "";
		}
		const std::string cls = to_std(server->get_class());
		memdelete(server);
		return cls;
	}
};

} // namespace

TEST_F(PhysicsServer3DManagerTest, StandardEntriesAndTheSettingHint) {
	EXPECT_EQ(PhysicsServer3DManager::get_singleton(), manager);
	manager->register_server("Dummy", callable_mp_static(&make_dummy_physics_3d));
	manager->register_server("OrvexPhysics3D", callable_mp_static(&make_recording_physics_3d));
	manager->set_default_server("OrvexPhysics3D", 0);
	call_bound("PhysicsServer3DManager", manager, "register_server", { "Jolt Physics", callable_mp_static(&make_recording_physics_3d) });

	EXPECT_EQ(hint(), "DEFAULT,Jolt Physics,OrvexPhysics3D,Dummy");
	EXPECT_EQ(manager->get_servers_count(), 3);
	EXPECT_EQ(manager->find_server_id("Jolt Physics"), 2);
	EXPECT_EQ(manager->find_server_id("jolt physics"), -1);
	EXPECT_EQ(to_std(manager->get_server_name(1)), "OrvexPhysics3D");

	// "DEFAULT" names no entry; the default entry is made instead.
	EXPECT_EQ(made([&] { return manager->new_server("DEFAULT"); }), "");
	EXPECT_EQ(made([&] { return manager->new_default_server(); }), "RecordingPhysicsServer3D");
	EXPECT_EQ(made([&] { return manager->new_server("Dummy"); }), "PhysicsServer3DDummy");
	EXPECT_TRUE(errors->errors.empty());

	// A name registered twice is refused and changes nothing.
	manager->register_server("Dummy", callable_mp_static(&make_recording_physics_3d));
	EXPECT_EQ(reports("Condition \"find_server_id(p_name) != -1\" is true."), 1);
	EXPECT_EQ(manager->get_servers_count(), 3);
	EXPECT_EQ(made([&] { return manager->new_server("Dummy"); }), "PhysicsServer3DDummy");
}

TEST_F(PhysicsServer3DManagerTest, DefaultByStrictlyHigherPriority) {
	manager->register_server("A", callable_mp_static(&make_dummy_physics_3d));
	manager->register_server("B", callable_mp_static(&make_recording_physics_3d));

	manager->set_default_server("A", -1); // no better than "none"
	EXPECT_EQ(made([&] { return manager->new_default_server(); }), "");
	manager->set_default_server("A", 1);
	manager->set_default_server("B", 1); // equal: the first stays
	EXPECT_EQ(made([&] { return manager->new_default_server(); }), "PhysicsServer3DDummy");
	call_bound("PhysicsServer3DManager", manager, "set_default_server", { "B", 2 });
	EXPECT_EQ(made([&] { return manager->new_default_server(); }), "RecordingPhysicsServer3D");
	EXPECT_TRUE(errors->errors.empty());

	manager->set_default_server("C", 5);
	EXPECT_EQ(reports("Condition \"id == -1\" is true."), 1);
	EXPECT_EQ(made([&] { return manager->new_default_server(); }), "RecordingPhysicsServer3D");

	errors->clear();
	for (int bad : { -1, 2 }) {
		EXPECT_EQ(to_std(manager->get_server_name(bad)), "");
	}
	EXPECT_EQ(errors->errors.size(), 2u);
}

TEST_F(PhysicsServer3DManagerTest, FailedOrForeignCreationsGiveNoServer) {
	manager->register_server("Plain", callable_mp_static(&make_plain_object_3d));
	manager->register_server("Broken", callable_mp_static(&make_with_argument_3d));
	manager->set_default_server("Broken", 0);

	// An object of another class is no server.
	EXPECT_EQ(made([&] { return manager->new_server("Plain"); }), "");
	ASSERT_NE(plain_objects_made_3d, nullptr);
	if (ObjectDB::get_instance(plain_objects_made_3d->get_instance_id())) {
		memdelete(plain_objects_made_3d);
	}
	EXPECT_TRUE(errors->errors.empty());

	// A creation call that fails is reported by each road that tries it.
	EXPECT_EQ(made([&] { return manager->new_server("Broken"); }), "");
	EXPECT_EQ(made([&] { return manager->new_default_server(); }), "");
	EXPECT_EQ(reports("Condition \"ce.error != Callable::CallError::CALL_OK\" is true. Returning: nullptr"), 2);
}

TEST_F(PhysicsServer3DManagerTest, AScriptsRegistryLeavesTheEnginesAlone) {
	Object *extra = ClassDB::instantiate("PhysicsServer3DManager");
	ASSERT_NE(extra, nullptr);
	EXPECT_EQ(PhysicsServer3DManager::get_singleton(), manager);
	memdelete(extra);
	EXPECT_EQ(PhysicsServer3DManager::get_singleton(), manager);
}
