#pragma once

// The 3D physics tests' classes plus the three extension classes; a test's
// extension objects are freed with the fixture.

#include "physics_3d_test_fixture.h"

#include "servers/physics_3d/physics_server_3d_extension.h"
#include "support/ov_override_doubles.h"

#include <vector>

class PhysicsExtension3DTest : public Physics3DTest {
protected:
	std::vector<Object *> owned;

	void SetUp() override {
		Physics3DTest::SetUp();
		ClassDB::register_class<PhysicsServer3DExtension>(true);
		ClassDB::register_class<PhysicsDirectBodyState3DExtension>(true);
		ClassDB::register_class<PhysicsDirectSpaceState3DExtension>(true);
		errors->clear();
	}

	void TearDown() override {
		for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
			memdelete(*it);
		}
		Physics3DTest::TearDown();
	}

	template <typename T>
	T *make() {
		T *object = memnew(T);
		owned.push_back(object);
		return object;
	}
	// An object of the fake native class, freed with the fixture.
	template <typename T>
	T *make(FakeNativeClass &p_native) {
		T *object = p_native.instantiate<T>();
		EXPECT_NE(object, nullptr);
		owned.push_back(object);
		return object;
	}
};
