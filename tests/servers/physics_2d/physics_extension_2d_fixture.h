#pragma once

// The classes of the 2D physics extension tests, registered once; project
// settings exist for the server's constructor; a test's extension objects
// are freed with the fixture.

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "servers/physics_2d/physics_server_2d_extension.h"
#include "support/ov_override_doubles.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <vector>

class PhysicsExtension2DTest : public ::testing::Test {
protected:
	ProjectSettings *settings = nullptr;
	std::vector<Object *> owned;

	void SetUp() override {
		if (ProjectSettings::get_singleton() == nullptr) {
			settings = memnew(ProjectSettings);
		}
		ClassDB::register_abstract_class<PhysicsServer2D>();
		ClassDB::register_class<PhysicsServer2DExtension>(true);
		ClassDB::register_abstract_class<PhysicsDirectBodyState2D>();
		ClassDB::register_class<PhysicsDirectBodyState2DExtension>(true);
		ClassDB::register_abstract_class<PhysicsDirectSpaceState2D>();
		ClassDB::register_class<PhysicsDirectSpaceState2DExtension>(true);
	}

	void TearDown() override {
		for (Object *object : owned) {
			memdelete(object);
		}
		if (settings != nullptr) {
			memdelete(settings);
		}
	}

	// An object of p_class (or of the fake native class), freed with the fixture.
	template <typename T>
	T *make() {
		T *object = memnew(T);
		owned.push_back(object);
		return object;
	}
	template <typename T>
	T *make(FakeNativeClass &p_native) {
		T *object = p_native.instantiate<T>();
		EXPECT_NE(object, nullptr);
		owned.push_back(object);
		return object;
	}
};
