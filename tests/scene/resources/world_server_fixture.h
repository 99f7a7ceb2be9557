#pragma once

// Project settings, a recording rendering server, recording 2D and 3D physics
// and navigation servers (which define their default settings), each server
// object a fresh RID, and the world resources registered: what the world
// tests run against.

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "scene/resources/3d/world_3d.h"
#include "scene/resources/camera_attributes.h"
#include "scene/resources/compositor.h"
#include "scene/resources/environment.h"
#include "scene/resources/sky.h"
#include "scene/resources/world_2d.h"
#include "support/recording_navigation_server_2d.h"
#include "support/recording_navigation_server_3d.h"
#include "support/recording_physics_server_2d.h"
#include "support/recording_physics_server_3d.h"
#include "support/recording_rendering_server.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class WorldServerFixture : public ::testing::Test {
protected:
	ErrorCapture capture;
	ProjectSettings *settings = nullptr;
	RecordingRenderingServer *rs = nullptr;
	RecordingPhysicsServer2D *ps2d = nullptr;
	RecordingPhysicsServer3D *ps3d = nullptr;
	RecordingNavigationServer2D *ns2d = nullptr;
	RecordingNavigationServer3D *ns3d = nullptr;
	uint64_t next_rid = 1000;

	void SetUp() override {
		settings = memnew(ProjectSettings);
		rs = memnew(RecordingRenderingServer);
		const auto fresh = [this](const Array &) { return Variant(RID::from_uint64(next_rid++)); };
		for (const char *op : { "canvas_create", "scenario_create", "environment_create", "sky_create", "camera_attributes_create", "compositor_create", "compositor_effect_create" }) {
			rs->replies[op] = fresh;
		}
		ps2d = memnew(RecordingPhysicsServer2D);
		ps2d->replies["space_create"] = RID::from_uint64(2001);
		ps3d = memnew(RecordingPhysicsServer3D);
		ps3d->replies["space_create"] = RID::from_uint64(3001);
		ns2d = memnew(RecordingNavigationServer2D);
		ns2d->replies["map_create"] = RID::from_uint64(2002);
		ns3d = memnew(RecordingNavigationServer3D);
		ns3d->replies["map_create"] = RID::from_uint64(3002);
		ClassDB::register_class<Resource>();
		ClassDB::register_class<World2D>();
		ClassDB::register_class<World3D>();
		ClassDB::register_class<Sky>();
		ClassDB::register_class<Environment>();
		ClassDB::register_class<CameraAttributes>();
		ClassDB::register_class<CameraAttributesPractical>();
		ClassDB::register_class<CameraAttributesPhysical>();
		ClassDB::register_class<CompositorEffect>();
		ClassDB::register_class<Compositor>();
	}
	void TearDown() override {
		// Each may already have been taken away by a test.
		if (ns3d) {
			memdelete(ns3d);
		}
		if (ns2d) {
			memdelete(ns2d);
		}
		if (ps3d) {
			memdelete(ps3d);
		}
		if (ps2d) {
			memdelete(ps2d);
		}
		if (rs) {
			memdelete(rs);
		}
		memdelete(settings);
	}

	std::vector<std::string> rs_ops() const {
		std::vector<std::string> out;
		for (const RecordingRenderingServer::Call &call : rs->op_calls) {
			out.push_back(call.name);
		}
		return out;
	}
	// Each recorded call of a physics or navigation double as its name and
	// its arguments written out.
	static std::string name_of(const String &p_name) { return to_std(p_name); }
	static std::string name_of(const std::string &p_name) { return p_name; }
	template <typename TCalls>
	static std::vector<std::string> shown(const TCalls &p_calls) {
		std::vector<std::string> out;
		for (const auto &call : p_calls) {
			std::string line = name_of(call.name);
			for (const Variant &arg : call.args) {
				line += " " + to_std(arg.stringify()) + ":" + to_std(Variant::get_type_name(arg.get_type()));
			}
			out.push_back(line);
		}
		return out;
	}
	// How many calls of one operation a physics or navigation double recorded.
	template <typename TCalls>
	static int count_of(const TCalls &p_calls, const char *p_name) {
		int count = 0;
		for (const auto &call : p_calls) {
			count += name_of(call.name) == p_name ? 1 : 0;
		}
		return count;
	}
	// The RIDs freed on the rendering server, in order.
	std::vector<RID> rs_freed() const {
		std::vector<RID> out;
		for (const Array &args : rs->calls_of("free_rid")) {
			out.push_back(args[0]);
		}
		return out;
	}
};
