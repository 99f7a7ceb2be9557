// The base-scene lookups: node indices by path across an inherited scene,
// and groups, connections and property values found there.

#include "scene/resources/packed_scene.h"
#include "support/scene_state_test_access.h"
#include "test_utils.h"

#include <gtest/gtest.h>

namespace {

// A base scene (Root, A with group "g", properties p = 1, deferred d and a
// connection A.sig -> Root.meth) and a scene that inherits it (its root
// record adds nothing, New is its own child). Both have their node path
// caches filled, as instantiation in an edit state leaves them.
struct InheritedScenes {
	Ref<PackedScene> base_scene;
	Ref<SceneState> base;
	Ref<SceneState> derived;

	InheritedScenes() {
		base_scene.instantiate();
		base = base_scene->get_state();
		const int n_root = base->add_name("Root");
		const int n_node = base->add_name("Node");
		const int n_a = base->add_name("A");
		const int n_g = base->add_name("g");
		const int n_p = base->add_name("p");
		const int n_d = base->add_name("d");
		const int n_sig = base->add_name("sig");
		const int n_meth = base->add_name("meth");
		const int v_one = base->add_value(1);
		const int v_path = base->add_value(NodePath(".."));
		const int root = base->add_node(-1, -1, n_node, n_root, -1, -1, 1);
		const int a = base->add_node(root, root, n_node, n_a, -1, -1, 2);
		base->add_node_group(a, n_g);
		base->add_node_property(a, n_p, v_one);
		base->add_node_property(a, n_d, v_path, true);
		base->add_connection(a, root, n_sig, n_meth, 0, 0, Vector<int32_t>());
		SceneStateTestAccess::node_path_cache(base.ptr()).insert(NodePath("."), root);
		SceneStateTestAccess::node_path_cache(base.ptr()).insert(NodePath("./A"), a);

		derived.instantiate();
		const int d_root = derived->add_name("Root");
		const int d_new = derived->add_name("New");
		const int d_node = derived->add_name("Node");
		const int d_q = derived->add_name("q");
		const int d_first = derived->add_value("first");
		const int d_second = derived->add_value("second");
		derived->set_base_scene(derived->add_value(Variant(base_scene.ptr())));
		const int dr = derived->add_node(-1, -1, SceneState::TYPE_INSTANTIATED, d_root, -1, -1, 1);
		const int dn = derived->add_node(dr, dr, d_node, d_new, -1, -1, 3);
		derived->add_node_property(dn, d_q, d_first);
		derived->add_node_property(dn, d_q, d_second);
		SceneStateTestAccess::node_path_cache(derived.ptr()).insert(NodePath("."), dr);
		SceneStateTestAccess::node_path_cache(derived.ptr()).insert(NodePath("./New"), dn);
	}
};

} // namespace

TEST(SceneStateBaseTest, FindNodeByPath) {
	ErrorCapture capture;
	Ref<SceneState> uncached;
	uncached.instantiate();
	const int name = uncached->add_name("Root");
	uncached->add_node(-1, -1, name, name, -1, -1, 0);
	EXPECT_EQ(uncached->find_node_by_path(NodePath(".")), -1);
	EXPECT_EQ(count_text(capture, "Condition \"node_path_cache.is_empty()\" is true. Returning: -1"), 1);
	EXPECT_EQ(count_text(capture, "This operation requires the node cache to have been built."), 1);

	InheritedScenes scenes;
	capture.clear();
	// A node known only to the base gets the next free index, once.
	EXPECT_EQ(scenes.derived->find_node_by_path(NodePath("./A")), 2);
	EXPECT_EQ(scenes.derived->find_node_by_path(NodePath("./A")), 2);
	// A node of both records the base index for its own.
	EXPECT_EQ(scenes.derived->find_node_by_path(NodePath(".")), 0);
	EXPECT_EQ(scenes.derived->find_node_by_path(NodePath("./New")), 1);
	EXPECT_EQ(scenes.derived->find_node_by_path(NodePath("./Missing")), -1);
	EXPECT_TRUE(capture.errors.empty());
	const HashMap<int32_t, int32_t> &remap = SceneStateTestAccess::base_node_remap(scenes.derived.ptr());
	ASSERT_EQ(remap.size(), 2u);
	EXPECT_EQ(remap[2], 1);
	EXPECT_EQ(remap[0], 0);
}

TEST(SceneStateBaseTest, LookupsFollowTheRemapIntoTheBase) {
	ErrorCapture capture;
	InheritedScenes scenes;
	const Ref<SceneState> &derived = scenes.derived;
	ASSERT_EQ(derived->find_node_by_path(NodePath("./A")), 2);
	ASSERT_EQ(derived->find_node_by_path(NodePath(".")), 0);

	EXPECT_TRUE(derived->is_node_in_group(2, "g"));
	EXPECT_FALSE(derived->is_node_in_group(1, "g"));
	EXPECT_TRUE(derived->is_connection(2, "sig", 0, "meth"));
	EXPECT_FALSE(derived->is_connection(0, "sig", 2, "meth"));
	EXPECT_TRUE(derived->is_connection_by_path(NodePath("./A"), "sig", NodePath("."), "meth", false));
	EXPECT_FALSE(derived->is_connection_by_path(NodePath("./A"), "sig", NodePath("."), "meth", true));

	bool found = false;
	bool deferred = true;
	EXPECT_TRUE(derived->get_property_value(2, "p", found, deferred) == Variant(1));
	EXPECT_TRUE(found);
	EXPECT_FALSE(deferred);
	EXPECT_TRUE(derived->get_property_value(2, "d", found, deferred) == Variant(NodePath("..")));
	EXPECT_TRUE(deferred);
	EXPECT_EQ(derived->get_node_deferred_nodepath_properties(2), (Vector<String>{ "d" }));
	// The first of two records of one property wins.
	EXPECT_TRUE(derived->get_property_value(1, "q", found, deferred) == Variant("first"));
	EXPECT_TRUE(derived->get_property_value(1, "nothing", found, deferred).get_type() == Variant::NIL);
	EXPECT_FALSE(found);
	EXPECT_TRUE(capture.errors.empty());

	// A signal and a method of the same name never match here.
	Ref<SceneState> same;
	same.instantiate();
	const int name = same->add_name("x");
	same->add_node(-1, -1, name, name, -1, -1, 0);
	same->add_connection(0, 0, name, name, 0, 0, Vector<int32_t>());
	EXPECT_FALSE(same->is_connection(0, "x", 0, "x"));
	EXPECT_TRUE(same->is_connection_by_path(NodePath("."), "x", NodePath("."), "x", true));

	struct Case {
		const char *name;
		std::function<bool()> answer_is_neutral;
		const char *error;
	};
	const Case cases[] = {
		{ "group", [&] { return !derived->is_node_in_group(-1, "g"); }, "Condition \"p_node < 0\" is true. Returning: false" },
		{ "connection from", [&] { return !derived->is_connection(-1, "sig", 0, "meth"); }, "Condition \"p_node < 0\" is true. Returning: false" },
		{ "connection to", [&] { return !derived->is_connection(0, "sig", -1, "meth"); }, "Condition \"p_to_node < 0\" is true. Returning: false" },
		{ "property", [&] { return derived->get_property_value(-1, "p", found, deferred).get_type() == Variant::NIL && !found; }, "Condition \"p_node < 0\" is true. Returning: Variant()" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		capture.clear();
		EXPECT_TRUE(c.answer_is_neutral());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.error);
	}

	// clear keeps the remap but drops the base: remapped nodes find nothing.
	capture.clear();
	derived->clear();
	EXPECT_FALSE(derived->is_node_in_group(2, "g"));
	EXPECT_FALSE(derived->is_connection(2, "sig", 0, "meth"));
	EXPECT_TRUE(derived->get_property_value(2, "p", found, deferred).get_type() == Variant::NIL);
	EXPECT_TRUE(derived->get_node_deferred_nodepath_properties(2).is_empty());
	EXPECT_TRUE(capture.errors.empty());
}

TEST(SceneStateBaseTest, BaseSceneStateNeedsAPackedScene) {
	Ref<SceneState> s;
	s.instantiate();
	EXPECT_TRUE(s->get_base_scene_state().is_null());
	s->set_base_scene(s->add_value("res://not_a_scene.ovscn"));
	EXPECT_TRUE(s->get_base_scene_state().is_null());
	Ref<PackedScene> base;
	base.instantiate();
	s->set_base_scene(s->add_value(Variant(base.ptr())));
	EXPECT_TRUE(s->get_base_scene_state() == base->get_state());
}

// A scene that inherits itself (possible in damaged data) ends the walk with
// a report instead of recursing without end.
TEST(SceneStateBaseTest, CircularInheritanceIsReported) {
	ErrorCapture capture;
	Ref<PackedScene> scene;
	scene.instantiate();
	const Ref<SceneState> s = scene->get_state();
	const int name = s->add_name("Root");
	s->add_node(-1, -1, name, name, -1, -1, 0);
	s->set_base_scene(s->add_value(Variant(scene.ptr())));
	SceneStateTestAccess::node_path_cache(s.ptr()).insert(NodePath("."), 0);
	SceneStateTestAccess::base_node_remap(s.ptr()).insert(0, 0);

	bool found = true;
	bool deferred = true;
	EXPECT_FALSE(s->is_connection_by_path(NodePath("a"), "s", NodePath("b"), "m", false));
	EXPECT_FALSE(s->is_node_in_group(0, "g"));
	EXPECT_FALSE(s->is_connection(0, "s", 0, "m"));
	EXPECT_TRUE(s->get_property_value(0, "p", found, deferred).get_type() == Variant::NIL);
	EXPECT_FALSE(found);
	EXPECT_EQ(s->find_node_by_path(NodePath("./Nowhere")), -1);
	EXPECT_EQ(count_text(capture, "The chain of inherited scenes is too deep or circular."), 5);

	// The scene holds itself through its state: break the cycle.
	s->clear();
}
