#pragma once

// A fixture for 3D nodes: its own tree (and, when the process has none, an
// engine and a settings store), and a 3D node that records what reaches it.

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db_binding.h"
#include "core/object/message_queue.h"
#include "scene/3d/node_3d.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// Reaches the private state of a Node3D.
struct Node3DTestAccess {
	static uint32_t dirty(const Node3D *p_node) { return p_node->data.dirty.load(); }
	static uint32_t index_in_parent(const Node3D *p_node) { return p_node->data.index_in_parent; }
	static const LocalVector<Node3D *> &children(const Node3D *p_node) { return p_node->data.children; }
	static Node3D *parent(const Node3D *p_node) { return p_node->data.parent; }
	static RID visibility_parent_instance(const Node3D *p_node) { return p_node->data.visibility_parent_instance; }
};

// Everything a Probe3D recorded, as "name:what", in order.
inline std::vector<std::string> probe_3d_log;

class Probe3D : public Node3D {
	OVCLASS(Probe3D, Node3D);

public:
	// Interpolated global transforms the traversal pushed, in order.
	std::vector<Transform3D> pushed;
	// Run inside NOTIFICATION_PROCESS when set.
	std::function<void(Probe3D *)> on_process;
	// Answered as the node's rendering instance (a GeometryInstance3D stand-in).
	RID instance;

	std::string name_std() const { return to_std(String(get_name())); }
	void record(const std::string &p_what) { probe_3d_log.push_back(name_std() + ":" + p_what); }

	void _notification(int p_what) {
		switch (p_what) {
			case NOTIFICATION_TRANSFORM_CHANGED:
				record("transform");
				break;
			case NOTIFICATION_LOCAL_TRANSFORM_CHANGED:
				record("local");
				break;
			case NOTIFICATION_ENTER_WORLD:
				record("enter_world");
				break;
			case NOTIFICATION_EXIT_WORLD:
				record("exit_world");
				break;
			case NOTIFICATION_VISIBILITY_CHANGED:
				record("visibility");
				break;
			case NOTIFICATION_RESET_PHYSICS_INTERPOLATION:
				record("reset");
				break;
			case NOTIFICATION_PROCESS:
				if (on_process) {
					// A copy runs, so that the callback may clear itself.
					std::function<void(Probe3D *)> f = on_process;
					f(this);
				}
				break;
			default:
				break;
		}
	}
	void visibility_signal() { record("visibility_changed"); }
	void fti_update_servers_xform() override { pushed.push_back(get_global_transform_interpolated_cached()); }
	// While set, the other interpolation hooks are recorded too.
	bool record_hooks = false;
	void fti_update_servers_property() override {
		if (record_hooks) {
			record("servers_property");
		}
	}
	void fti_pump_xform() override {
		if (record_hooks) {
			record("pump_xform");
		}
		Node3D::fti_pump_xform();
	}
	void fti_pump_property() override {
		if (record_hooks) {
			record("pump_property");
		}
	}
	void set_cached_visible(bool p_visible) { _set_cached_visible_in_tree(p_visible); }
	void mark_as_geometry() { _add_known_base(KNOWN_BASE_VISUAL_INSTANCE_3D | KNOWN_BASE_GEOMETRY_INSTANCE_3D); }

	Probe3D() {
		connect("visibility_changed", callable_mp(this, &Probe3D::visibility_signal));
	}

protected:
	RID _get_visibility_instance() const override { return instance; }
};

class Node3DFixture : public ::testing::Test {
protected:
	ErrorCapture capture;
	SceneTree *tree = nullptr;
	MessageQueue *owned_queue = nullptr;
	Engine *owned_engine = nullptr;
	ProjectSettings *owned_settings = nullptr;
	std::vector<std::pair<String, Variant>> saved_settings;

	// Settings put in place before the tree is made.
	virtual void configure() {}

	void set_setting(const String &p_name, const Variant &p_value) {
		ProjectSettings *settings = ProjectSettings::get_singleton();
		saved_settings.emplace_back(p_name, settings->has_setting(p_name) ? settings->get_setting(p_name) : Variant());
		settings->set_setting(p_name, p_value);
	}

	void SetUp() override {
		if (!ClassDB::class_exists("Node")) {
			ClassDB::register_class<Node>();
		}
		if (!ClassDB::class_exists("Node3D")) {
			ClassDB::register_class<Node3D>();
		}
		if (!ClassDB::class_exists("Probe3D")) {
			ClassDB::register_class<Probe3D>();
		}
		if (MessageQueue::get_main_singleton() == nullptr) {
			owned_queue = memnew(MessageQueue);
		}
		if (Engine::get_singleton() == nullptr) {
			owned_engine = memnew(Engine);
		}
		if (ProjectSettings::get_singleton() == nullptr) {
			owned_settings = memnew(ProjectSettings);
		}
		Node::_init_node_hrcr_count();
		probe_3d_log.clear();
		configure();
		tree = memnew(SceneTree);
		tree->initialize();
		capture.clear();
	}
	void TearDown() override {
		// The interpolation switch is process-wide.
		tree->set_physics_interpolation_enabled(false);
		tree->finalize();
		memdelete(tree);
		MessageQueue::get_main_singleton()->flush();
		Engine::get_singleton()->physics_interpolation_fraction.set(0.0);
		ProjectSettings *settings = ProjectSettings::get_singleton();
		for (auto it = saved_settings.rbegin(); it != saved_settings.rend(); ++it) {
			settings->set_setting(it->first, it->second);
		}
		if (owned_settings) {
			memdelete(owned_settings);
		}
		if (owned_engine) {
			memdelete(owned_engine);
		}
		if (owned_queue) {
			memdelete(owned_queue);
		}
		probe_3d_log.clear();
	}
	Window *root() { return tree->get_root(); }

	template <typename T = Probe3D>
	static T *make(const char *p_name, Node *p_parent = nullptr) {
		T *n = memnew(T);
		n->set_name(p_name);
		if (p_parent) {
			p_parent->add_child(n);
		}
		return n;
	}
};

inline Transform3D translation_3d(real_t p_x, real_t p_y = 0, real_t p_z = 0) {
	return Transform3D(Basis(), Vector3(p_x, p_y, p_z));
}

// Approximate comparison of transforms, element by element.
inline ::testing::AssertionResult transforms_near(const Transform3D &p_a, const Transform3D &p_b, real_t p_tolerance = 1e-4f) {
	for (int i = 0; i < 3; i++) {
		for (int j = 0; j < 3; j++) {
			if (Math::abs(p_a.basis[i][j] - p_b.basis[i][j]) > p_tolerance) {
				return ::testing::AssertionFailure() << "basis differs: " << to_std(String(p_a)) << " vs " << to_std(String(p_b));
			}
		}
		if (Math::abs(p_a.origin[i] - p_b.origin[i]) > p_tolerance) {
			return ::testing::AssertionFailure() << "origin differs: " << to_std(String(p_a)) << " vs " << to_std(String(p_b));
		}
	}
	return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult vectors_near(const Vector3 &p_a, const Vector3 &p_b, real_t p_tolerance = 1e-4f) {
	if (Math::abs(p_a.x - p_b.x) > p_tolerance || Math::abs(p_a.y - p_b.y) > p_tolerance || Math::abs(p_a.z - p_b.z) > p_tolerance) {
		return ::testing::AssertionFailure() << to_std(String(p_a)) << " vs " << to_std(String(p_b));
	}
	return ::testing::AssertionSuccess();
}
