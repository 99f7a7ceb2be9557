#pragma once

// Settings, error capture and the class registrations that the 3D physics
// tests share.

#include "servers/physics_3d/physics_query_parameters_3d.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/physics_3d/physics_server_3d_dummy.h"
#include "support/recording_physics_server_3d.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class Physics3DTest : public ::testing::Test {
protected:
	ErrorCapture *errors = nullptr;
	ProjectSettings *settings = nullptr;

	static void register_physics_3d_classes() {
		ClassDB::register_class<Resource>();
		ClassDB::register_class<PhysicsServer3DRenderingServerHandler>(true);
		ClassDB::register_abstract_class<PhysicsServer3D>();
		ClassDB::register_class<RecordingPhysicsServer3D>();
		ClassDB::register_class<PhysicsServer3DDummy>();
		ClassDB::register_abstract_class<PhysicsDirectBodyState3D>();
		ClassDB::register_abstract_class<PhysicsDirectSpaceState3D>();
		ClassDB::register_class<PhysicsDirectSpaceState3DDummy>();
		ClassDB::register_class<PhysicsDirectBodyState3DDummy>();
		ClassDB::register_class<PhysicsRayQueryParameters3D>();
		ClassDB::register_class<PhysicsPointQueryParameters3D>();
		ClassDB::register_class<PhysicsShapeQueryParameters3D>();
		ClassDB::register_class<PhysicsTestMotionParameters3D>();
		ClassDB::register_class<PhysicsTestMotionResult3D>();
	}

	void SetUp() override {
		errors = new ErrorCapture;
		settings = memnew(ProjectSettings);
		register_physics_3d_classes();
		errors->clear();
	}

	void TearDown() override {
		memdelete(settings);
		delete errors;
	}

	// The reports whose condition or message is p_text.
	int reports(const std::string &p_text) const { return count_text(*errors, p_text); }
};
