// The scene state's data model: the bundled dictionary in both directions
// (with every corrupt index refused), the builder, the queries and their
// bindings, clear and copy.

#include "core/object/class_db.h"
#include "scene/resources/packed_scene.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>
#include <random>

namespace {

// A scene that uses every part of the data model:
//   0 Root (Node, groups "persist"), inherits the scene held in value 2
//   1 Child (Node2D, index 3, properties "position" and "target" as a node path)
//   2 Leaf (Sprite2D) under Child, owned by the root
//   3 Extra (an instanced scene, value 0) whose parent is the node path "Base/Holder"
//   4 Lazy (a placeholder for "res://lazy.ovscn", value 1)
//   5 Patched (TYPE_INSTANTIATED) under Child
// Connections: Child.moved -> Leaf._on_moved (flags 3, unbinds 1, binds
// values 3 and 4), and Base/Holder.ready -> Root._on_ready.
Ref<SceneState> ss_make_rich_state() {
	Ref<SceneState> s;
	s.instantiate();
	const int n_root = s->add_name("Root");
	const int n_node = s->add_name("Node");
	const int n_child = s->add_name("Child");
	const int n_node2d = s->add_name("Node2D");
	const int n_leaf = s->add_name("Leaf");
	const int n_sprite = s->add_name("Sprite2D");
	const int n_extra = s->add_name("Extra");
	const int n_lazy = s->add_name("Lazy");
	const int n_patched = s->add_name("Patched");
	const int n_position = s->add_name("position");
	const int n_target = s->add_name("target");
	const int n_persist = s->add_name("persist");
	const int n_moved = s->add_name("moved");
	const int n_on_moved = s->add_name("_on_moved");
	const int n_ready = s->add_name("ready");
	const int n_on_ready = s->add_name("_on_ready");

	Ref<PackedScene> instanced;
	instanced.instantiate();
	Ref<PackedScene> base;
	base.instantiate();
	const int v_instanced = s->add_value(Variant(instanced.ptr()));
	const int v_lazy = s->add_value("res://lazy.ovscn");
	const int v_base = s->add_value(Variant(base.ptr()));
	const int v_bind_a = s->add_value(7);
	const int v_bind_b = s->add_value("seven");
	const int v_position = s->add_value(Vector2(1, 2));
	const int v_target = s->add_value(NodePath("../Leaf"));

	const int holder = s->add_node_path(NodePath("Base/Holder"), Vector<int32_t>{ 11, 12 });

	const int root = s->add_node(-1, -1, n_node, n_root, -1, -1, 100);
	const int child = s->add_node(root, root, n_node2d, n_child, -1, 3, 101);
	const int leaf = s->add_node(child, root, n_sprite, n_leaf, -1, -1, 102);
	s->add_node(holder, root, n_node, n_extra, v_instanced, -1, 103);
	s->add_node(root, root, n_node, n_lazy, v_lazy | SceneState::FLAG_INSTANCE_IS_PLACEHOLDER, -1, 104);
	s->add_node(child, holder, SceneState::TYPE_INSTANTIATED, n_patched, -1, -1, 0);

	s->add_node_group(root, n_persist);
	s->add_node_property(child, n_position, v_position);
	s->add_node_property(child, n_target, v_target, true);

	s->add_connection(child, leaf, n_moved, n_on_moved, 3, 1, Vector<int32_t>{ v_bind_a, v_bind_b });
	s->add_connection(holder, root, n_ready, n_on_ready, 0, 0, Vector<int32_t>());

	s->add_editable_instance(NodePath("Extra"));
	s->set_base_scene(v_base);
	return s;
}

// A two-node scene with one connection, small enough to write its record
// words by hand.
Dictionary ss_small_dictionary() {
	Dictionary d;
	d["names"] = PackedStringArray{ "Root", "Node", "Child", "sig", "meth", "grp", "prop" };
	d["variants"] = Array{ 5, "bound" };
	d["node_count"] = 2;
	// parent, owner, type, name word, instance, P, (name, value)*, G, group*
	d["nodes"] = PackedInt32Array{
		-1, -1, 1, 0, -1, 0, 1, 5, // Root, group "grp"
		0, 0, 1, 2 | (1 << 18), -1, 1, 6, 0, 0, // Child at index 0, prop = 5
	};
	d["conn_count"] = 1;
	// from, to, signal, method, flags, B, bind*, unbinds
	d["conns"] = PackedInt32Array{ 1, 0, 3, 4, 2, 1, 1, 0 };
	d["node_ids"] = PackedInt32Array{ 1, 2 };
	d["node_paths"] = Array();
	d["id_paths"] = Array();
	d["editable_instances"] = Array();
	d["version"] = 3;
	return d;
}

std::string ss_path(const NodePath &p_path) {
	return to_std(String(p_path));
}

} // namespace

TEST(SceneStateDictionaryTest, WritesTheLayoutOfVersionThree) {
	Ref<SceneState> s;
	s.instantiate();
	s->set_bundled_scene(ss_small_dictionary());
	const Dictionary d = s->get_bundled_scene();
	EXPECT_TRUE(d == ss_small_dictionary());
	EXPECT_FALSE(d.has("base_scene"));
	EXPECT_EQ(int(d["version"]), 3);

	// A base scene adds its key.
	Ref<PackedScene> base;
	base.instantiate();
	s->set_base_scene(s->add_value(Variant(base.ptr())));
	EXPECT_EQ(int(s->get_bundled_scene()["base_scene"]), 2);
}

TEST(SceneStateDictionaryTest, RoundTripKeepsEveryMember) {
	const Ref<SceneState> source = ss_make_rich_state();
	const Dictionary d = source->get_bundled_scene();

	Ref<SceneState> copy;
	copy.instantiate();
	copy->set_bundled_scene(d);
	EXPECT_TRUE(copy->get_bundled_scene() == d);

	ASSERT_EQ(copy->get_node_count(), 6);
	EXPECT_EQ(ss_path(copy->get_node_path(2)), "./Child/Leaf");
	EXPECT_EQ(ss_path(copy->get_node_path(3)), "Base/Holder/Extra");
	EXPECT_EQ(copy->get_node_index(1), 3);
	EXPECT_EQ(copy->get_node_unique_id(4), 104);
	EXPECT_EQ(copy->get_node_owner_id_path(5), (Vector<int32_t>{ 11, 12 }));
	EXPECT_TRUE(copy->get_node_instance(3) == source->get_node_instance(3));
	EXPECT_TRUE(copy->get_node_instance(0).is_valid());
	EXPECT_EQ(copy->get_connection_unbinds(0), 1);
	EXPECT_TRUE(copy->get_connection_binds(0) == (Array{ 7, "seven" }));
	EXPECT_EQ(copy->get_editable_instances(), (Vector<NodePath>{ NodePath("Extra") }));
	EXPECT_TRUE(copy->get_base_scene_state().is_valid());
}

TEST(SceneStateDictionaryTest, ChildIndexEncoding) {
	struct Case {
		int index;
		int read_back;
	};
	const Case cases[] = {
		{ -1, -1 },
		{ 0, 0 },
		{ 16382, 16382 },
		{ 16383, -1 },
		{ 40000, -1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.index);
		Ref<SceneState> s;
		s.instantiate();
		const int name = s->add_name("N");
		s->add_node(-1, -1, name, name, -1, c.index, 0);
		Ref<SceneState> back;
		back.instantiate();
		back->set_bundled_scene(s->get_bundled_scene());
		EXPECT_EQ(back->get_node_index(0), c.read_back);
		EXPECT_EQ(back->get_node_name(0), StringName("N"));
	}
}

TEST(SceneStateDictionaryTest, OlderVersionsAndKeysThatMayBeAbsent) {
	ErrorCapture capture;
	// Version 1 (no "version" key): connection records have no unbinds word.
	Dictionary d = ss_small_dictionary();
	d.erase("version");
	d["conns"] = PackedInt32Array{ 1, 0, 3, 4, 2, 1, 1, 1, 0, 3, 4, 0, 0 };
	d["conn_count"] = 2;
	Ref<SceneState> s;
	s.instantiate();
	s->set_bundled_scene(d);
	ASSERT_EQ(s->get_connection_count(), 2);
	EXPECT_EQ(s->get_connection_unbinds(0), 0);
	EXPECT_EQ(s->get_connection_unbinds(1), 0);
	EXPECT_EQ(ss_path(s->get_connection_source(1)), "./Child");
	EXPECT_TRUE(capture.errors.empty());

	// An empty names list keeps the names read before; an empty values list
	// clears the values. Absent node ids are kept, absent id paths emptied.
	Dictionary second = ss_small_dictionary();
	second["names"] = PackedStringArray();
	second["variants"] = Array();
	second["conns"] = PackedInt32Array();
	second["conn_count"] = 0;
	PackedInt32Array nodes = second["nodes"];
	nodes.write[13] = 0; // No property on Child: no value is referred to.
	nodes.write[14] = 0;
	nodes.resize(15);
	second["nodes"] = nodes;
	second.erase("node_ids");
	second["id_paths"] = Array{ PackedInt32Array{ 9 } };
	second["node_paths"] = Array{ NodePath("X") };
	s->set_bundled_scene(second);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(s->get_node_name(1), StringName("Child"));
	EXPECT_EQ(s->get_node_unique_id(1), 2);
	EXPECT_TRUE(s->get_bundled_scene()["variants"] == Variant(Array()));
	// Ids exist, so the id paths are read.
	EXPECT_EQ(Array(s->get_bundled_scene()["id_paths"]).size(), 1);

	Ref<SceneState> without_ids;
	without_ids.instantiate();
	Dictionary third = ss_small_dictionary();
	third["node_ids"] = PackedInt32Array();
	third["id_paths"] = Array{ PackedInt32Array{ 9 } };
	without_ids->set_bundled_scene(third);
	EXPECT_EQ(Array(without_ids->get_bundled_scene()["id_paths"]).size(), 0);
}

TEST(SceneStateDictionaryTest, RefusedHeadersLeaveTheStateAsItWas) {
	struct Case {
		const char *name;
		std::function<void(Dictionary &)> damage;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ "no names", [](Dictionary &d) { d.erase("names"); }, "Condition \"!p_dictionary.has(\"names\")\" is true.", "" },
		{ "no variants", [](Dictionary &d) { d.erase("variants"); }, "Condition \"!p_dictionary.has(\"variants\")\" is true.", "" },
		{ "no node_count", [](Dictionary &d) { d.erase("node_count"); }, "Condition \"!p_dictionary.has(\"node_count\")\" is true.", "" },
		{ "no nodes", [](Dictionary &d) { d.erase("nodes"); }, "Condition \"!p_dictionary.has(\"nodes\")\" is true.", "" },
		{ "no conn_count", [](Dictionary &d) { d.erase("conn_count"); }, "Condition \"!p_dictionary.has(\"conn_count\")\" is true.", "" },
		{ "no conns", [](Dictionary &d) { d.erase("conns"); }, "Condition \"!p_dictionary.has(\"conns\")\" is true.", "" },
		{ "names checked first", [](Dictionary &d) { d.erase("conns"); d.erase("names"); }, "Condition \"!p_dictionary.has(\"names\")\" is true.", "" },
		{ "version 4", [](Dictionary &d) { d["version"] = 4; }, "Condition \"version > 3\" is true.", "Save format version too new." },
		{ "short nodes", [](Dictionary &d) { d["node_count"] = 100; }, "Condition \"snodes.size() < node_count\" is true.", "" },
		{ "short conns", [](Dictionary &d) { d["conn_count"] = 100; }, "Condition \"sconns.size() < conn_count\" is true.", "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		const Ref<SceneState> s = ss_make_rich_state();
		const Dictionary before = s->get_bundled_scene();
		Dictionary d = ss_small_dictionary();
		c.damage(d);
		s->set_bundled_scene(d);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_EQ(capture.errors[0].message, c.message);
		EXPECT_EQ(capture.errors[0].function, "set_bundled_scene");
		EXPECT_TRUE(s->get_bundled_scene() == before);
	}

	// A new state stays empty.
	ErrorCapture capture;
	Ref<SceneState> fresh;
	fresh.instantiate();
	Dictionary d = ss_small_dictionary();
	d["version"] = 4;
	fresh->set_bundled_scene(d);
	EXPECT_EQ(fresh->get_node_count(), 0);
	EXPECT_EQ(count_text(capture, "Save format version too new."), 1);
}

// Every index and count in the records is checked against its table before
// the state takes the data; a refused dictionary changes nothing.
TEST(SceneStateDictionaryTest, CorruptIndicesAreRefused) {
	// Word positions in ss_small_dictionary's arrays.
	enum {
		ROOT_PARENT = 0,
		ROOT_OWNER = 1,
		ROOT_TYPE = 2,
		ROOT_NAME = 3,
		ROOT_INSTANCE = 4,
		ROOT_PROP_COUNT = 5,
		ROOT_GROUP_COUNT = 6,
		ROOT_GROUP = 7,
		CHILD_PARENT = 8,
		CHILD_OWNER = 9,
		CHILD_PROP_COUNT = 13,
		CHILD_PROP_NAME = 14,
		CHILD_PROP_VALUE = 15,
		CHILD_GROUP_COUNT = 16,
		CONN_FROM = 0,
		CONN_TO = 1,
		CONN_SIGNAL = 2,
		CONN_METHOD = 3,
		CONN_BIND_COUNT = 5,
		CONN_BIND = 6,
		CONN_UNBINDS = 7,
	};
	struct Case {
		const char *key; // "nodes", "conns" or another key to set.
		int word;
		Variant value;
		const char *message;
	};
	const Case cases[] = {
		{ "nodes", CHILD_PARENT, 2, "Node record 1 has a parent reference (2) outside the scene's nodes and node paths." },
		{ "nodes", CHILD_PARENT, SceneState::FLAG_REF_IS_PATH | 0, "Node record 1 has a parent reference (1073741824) outside the scene's nodes and node paths." },
		{ "nodes", CHILD_OWNER, 7, "Node record 1 has an owner reference (7) outside the scene's nodes and node paths." },
		{ "nodes", CHILD_OWNER, SceneState::FLAG_REF_IS_PATH | 3, "Node record 1 has an owner reference (1073741827) outside the scene's nodes and node paths." },
		{ "nodes", ROOT_TYPE, 7, "Node record 0 has a type index (7) outside the 7 names." },
		{ "nodes", ROOT_TYPE, -2, "Node record 0 has a type index (-2) outside the 7 names." },
		{ "nodes", ROOT_NAME, 9, "Node record 0 has a name index (9) outside the 7 names." },
		{ "nodes", ROOT_INSTANCE, 2, "Node record 0 has an instance index (2) outside the 2 values." },
		{ "nodes", ROOT_INSTANCE, SceneState::FLAG_INSTANCE_IS_PLACEHOLDER | 5, "Node record 0 has an instance index (5) outside the 2 values." },
		{ "nodes", ROOT_PROP_COUNT, 1000, "Node record 0 has a property count that runs past the end of the node data." },
		{ "nodes", ROOT_PROP_COUNT, -1, "Node record 0 has a property count that runs past the end of the node data." },
		{ "nodes", CHILD_PROP_NAME, 7, "Node record 1 has a property name index (7) outside the 7 names." },
		{ "nodes", CHILD_PROP_NAME, SceneState::FLAG_PROP_IS_NODE_PATH | 8, "Node record 1 has a property name index (8) outside the 7 names." },
		{ "nodes", CHILD_PROP_VALUE, 2, "Node record 1 has a property value index (2) outside the 2 values." },
		{ "nodes", CHILD_PROP_VALUE, -1, "Node record 1 has a property value index (-1) outside the 2 values." },
		{ "nodes", ROOT_GROUP_COUNT, 50, "Node record 0 has a group count that runs past the end of the node data." },
		{ "nodes", ROOT_GROUP, 7, "Node record 0 has a group name index (7) outside the 7 names." },
		{ "nodes", CHILD_GROUP_COUNT, 1, "Node record 1 has a group count that runs past the end of the node data." },
		{ "nodes", CHILD_PROP_COUNT, 2, "Node record 1 has a property count that runs past the end of the node data." },
		{ "conns", CONN_FROM, 2, "Connection record 0 has a source reference (2) outside the scene's nodes and node paths." },
		{ "conns", CONN_FROM, -1, "Connection record 0 has a source reference (-1) outside the scene's nodes and node paths." },
		{ "conns", CONN_TO, SceneState::FLAG_REF_IS_PATH | 0, "Connection record 0 has a target reference (1073741824) outside the scene's nodes and node paths." },
		{ "conns", CONN_SIGNAL, 7, "Connection record 0 has a signal name index (7) outside the 7 names." },
		{ "conns", CONN_METHOD, -3, "Connection record 0 has a method name index (-3) outside the 7 names." },
		{ "conns", CONN_BIND_COUNT, 3, "Connection record 0 has a bind count that runs past the end of the connection data." },
		{ "conns", CONN_BIND, 2, "Connection record 0 has a bind index (2) outside the 2 values." },
		{ "conns", CONN_UNBINDS, -1, "Connection record 0 has a negative unbind count (-1)." },
		{ "conns", CONN_BIND_COUNT, 2, "Connection record 0 runs past the end of the connection data." },
		{ "base_scene", 0, 2, "The base scene index (2) is outside the 2 values." },
		{ "base_scene", 0, -5, "The base scene index (-5) is outside the 2 values." },
		{ "node_count", 0, 3, "Node record 2 runs past the end of the node data." },
		{ "node_count", 0, -1, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.word) + ": " + c.message);
		Dictionary d = ss_small_dictionary();
		if (String(c.key) == "nodes" || String(c.key) == "conns") {
			PackedInt32Array words = d[c.key];
			ASSERT_LT(c.word, words.size());
			words.write[c.word] = int32_t(c.value);
			d[c.key] = words;
		} else {
			d[c.key] = c.value;
		}

		ErrorCapture capture;
		const Ref<SceneState> s = ss_make_rich_state();
		const Dictionary before = s->get_bundled_scene();
		s->set_bundled_scene(d);
		ASSERT_EQ(capture.errors.size(), 1u);
		if (c.message[0]) {
			EXPECT_EQ(capture.errors[0].message, std::string("Corrupt scene data: ") + c.message);
		}
		EXPECT_EQ(capture.errors[0].function, "set_bundled_scene");
		EXPECT_TRUE(s->get_bundled_scene() == before);
	}
}

// A parent index that does not point to an earlier record reads as no
// parent: the path walk of a damaged (here circular) parent chain ends.
TEST(SceneStateDictionaryTest, ParentToALaterRecordReadsAsNoParent) {
	ErrorCapture capture;
	Dictionary d = ss_small_dictionary();
	d["names"] = PackedStringArray{ "Root", "Node", "A", "sig", "meth", "grp", "prop", "B" };
	d["node_count"] = 3;
	d["nodes"] = PackedInt32Array{
		-1, -1, 1, 0, -1, 0, 0, // Root
		2, 0, 1, 2, -1, 0, 0, // A, parent B (later)
		1, 2, 1, 7, -1, 0, 0, // B, parent A, owner B (itself)
	};
	d["node_ids"] = PackedInt32Array();
	d["conns"] = PackedInt32Array{ 2, 0, 3, 4, 2, 1, 1, 0 };
	Ref<SceneState> s;
	s.instantiate();
	s->set_bundled_scene(d);
	EXPECT_TRUE(capture.errors.empty());
	ASSERT_EQ(s->get_node_count(), 3);
	EXPECT_EQ(ss_path(s->get_node_path(1)), ".");
	EXPECT_EQ(ss_path(s->get_node_path(1, true)), "");
	// A reads as a root, so B is a child of the root.
	EXPECT_EQ(ss_path(s->get_node_path(2)), "./B");
	EXPECT_EQ(ss_path(s->get_node_owner_path(2)), "./B");
	EXPECT_EQ(ss_path(s->get_connection_source(0)), "./B");
}

TEST(SceneStateDictionaryTest, TooManyNamesAreNotWritten) {
	ErrorCapture capture;
	Ref<SceneState> s;
	s.instantiate();
	for (int i = 0; i <= (1 << SceneState::NAME_FIELD_BITS); i++) {
		s->add_name(StringName());
	}
	EXPECT_TRUE(s->get_bundled_scene().is_empty());
	EXPECT_EQ(count_text(capture, "The scene has 262145 names; the scene dictionary holds at most 262144."), 1);
}

TEST(SceneStateBuilderTest, AppendsEntriesAndChecksIndices) {
	ErrorCapture capture;
	Ref<SceneState> s;
	s.instantiate();
	EXPECT_EQ(s->add_name("a"), 0);
	EXPECT_EQ(s->add_name("a"), 1);
	EXPECT_EQ(s->add_value(1), 0);
	EXPECT_EQ(s->add_value(1), 1);
	EXPECT_EQ(s->add_node_path(NodePath("P"), Vector<int32_t>()), 0x40000000);
	EXPECT_EQ(s->add_node_path(NodePath("Q"), Vector<int32_t>{ 4 }), 0x40000001);
	EXPECT_EQ(s->add_node(-1, -1, 0, 0, -1, -1, 0), 0);
	EXPECT_EQ(s->add_node(0, 0, 0, 1, -1, -1, 9), 1);
	s->add_node_property(1, 1, 1, true);
	s->add_node_group(1, 0);
	s->add_connection(-7, 0x40000001, 0, 1, 0, 0, Vector<int32_t>{ 0, 1 });
	EXPECT_TRUE(capture.errors.empty());

	const Dictionary d = s->get_bundled_scene();
	EXPECT_TRUE(d["names"] == Variant(PackedStringArray{ "a", "a" }));
	EXPECT_TRUE(d["node_ids"] == Variant(PackedInt32Array{ 0, 9 }));
	EXPECT_TRUE(d["nodes"] == Variant(PackedInt32Array{ -1, -1, 0, 0, -1, 0, 0, 0, 0, 0, 1, -1, 1, 1 | 0x40000000, 1, 1, 0 }));
	EXPECT_TRUE(d["conns"] == Variant(PackedInt32Array{ -7, 0x40000001, 0, 1, 0, 2, 0, 1, 0 }));
	EXPECT_EQ(Array(d["id_paths"]).size(), 2);

	struct Case {
		const char *name;
		std::function<void()> call;
		const char *error;
	};
	const Case cases[] = {
		{ "property node", [&] { s->add_node_property(2, 0, 0); }, "Index p_node = 2 is out of bounds (nodes.size() = 2)." },
		{ "property name", [&] { s->add_node_property(0, 2, 0, true); }, "Index p_name = 2 is out of bounds (names.size() = 2)." },
		{ "property value", [&] { s->add_node_property(0, 0, -1); }, "Index p_value = -1 is out of bounds (variants.size() = 2)." },
		{ "group node", [&] { s->add_node_group(2, 0); }, "Index p_node = 2 is out of bounds (nodes.size() = 2)." },
		{ "group name", [&] { s->add_node_group(0, 2); }, "Index p_group = 2 is out of bounds (names.size() = 2)." },
		{ "base scene", [&] { s->set_base_scene(-1); }, "Index p_idx = -1 is out of bounds (variants.size() = 2)." },
		{ "signal", [&] { s->add_connection(0, 0, 2, 0, 0, 0, Vector<int32_t>()); }, "Index p_signal = 2 is out of bounds (names.size() = 2)." },
		{ "method", [&] { s->add_connection(0, 0, 0, 5, 0, 0, Vector<int32_t>()); }, "Index p_method = 5 is out of bounds (names.size() = 2)." },
		{ "last bind", [&] { s->add_connection(0, 0, 0, 1, 0, 0, Vector<int32_t>{ 0, 1, 2 }); }, "Index p_binds[i] = 2 is out of bounds (variants.size() = 2)." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		capture.clear();
		c.call();
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.error);
		EXPECT_TRUE(s->get_bundled_scene() == d);
	}
}

TEST(SceneStateQueryTest, NodeQueries) {
	const Ref<SceneState> s = ss_make_rich_state();
	struct Case {
		int node;
		const char *type;
		const char *path;
		const char *parent_path;
		const char *owner_path;
	};
	const Case cases[] = {
		{ 0, "Node", ".", "", "" },
		{ 1, "Node2D", "./Child", ".", "." },
		{ 2, "Sprite2D", "./Child/Leaf", "./Child", "." },
		{ 3, "Node", "Base/Holder/Extra", "Base/Holder", "." },
		{ 4, "Node", "./Lazy", ".", "." },
		{ 5, "", "./Child/Patched", "./Child", "Base/Holder" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.node);
		EXPECT_EQ(s->get_node_type(c.node), StringName(c.type));
		EXPECT_EQ(ss_path(s->get_node_path(c.node)), c.path);
		EXPECT_EQ(ss_path(s->get_node_path(c.node, true)), c.parent_path);
		EXPECT_EQ(ss_path(s->get_node_owner_path(c.node)), c.owner_path);
	}

	EXPECT_EQ(s->get_node_name(2), StringName("Leaf"));
	EXPECT_EQ(s->get_node_index(1), 3);
	EXPECT_EQ(s->get_node_index(2), -1);
	EXPECT_EQ(s->get_node_groups(0), (Vector<StringName>{ "persist" }));

	// Instances: a placeholder is not loaded; the root reports its base scene.
	EXPECT_TRUE(s->is_node_instance_placeholder(4));
	EXPECT_EQ(to_std(s->get_node_instance_placeholder(4)), "res://lazy.ovscn");
	EXPECT_TRUE(s->get_node_instance(4).is_null());
	EXPECT_FALSE(s->is_node_instance_placeholder(3));
	EXPECT_EQ(to_std(s->get_node_instance_placeholder(3)), "");
	EXPECT_TRUE(s->get_node_instance(3).is_valid());
	EXPECT_TRUE(s->get_node_instance(0).is_valid());
	EXPECT_TRUE(s->get_node_instance(0)->get_state() == s->get_base_scene_state());
	EXPECT_TRUE(s->get_node_instance(1).is_null());

	// Properties: the node-path flag is masked off the name and lists the property.
	EXPECT_EQ(s->get_node_property_count(1), 2);
	EXPECT_EQ(s->get_node_property_name(1, 1), StringName("target"));
	EXPECT_TRUE(s->get_node_property_value(1, 0) == Variant(Vector2(1, 2)));
	EXPECT_EQ(s->get_node_deferred_nodepath_properties(1), (Vector<String>{ "target" }));
	EXPECT_TRUE(s->get_node_deferred_nodepath_properties(0).is_empty());
	EXPECT_TRUE(s->get_node_deferred_nodepath_properties(99).is_empty());

	// Ids and id paths.
	EXPECT_EQ(s->get_node_unique_id(2), 102);
	EXPECT_EQ(s->get_node_unique_id(5), 0);
	EXPECT_EQ(s->get_node_parent_id_path(3), (Vector<int32_t>{ 11, 12 }));
	EXPECT_TRUE(s->get_node_parent_id_path(2).is_empty());
	EXPECT_EQ(s->get_node_owner_id_path(5), (Vector<int32_t>{ 11, 12 }));
}

TEST(SceneStateQueryTest, ConnectionQueries) {
	const Ref<SceneState> s = ss_make_rich_state();
	ASSERT_EQ(s->get_connection_count(), 2);
	EXPECT_EQ(ss_path(s->get_connection_source(0)), "./Child");
	EXPECT_EQ(ss_path(s->get_connection_target(0)), "./Child/Leaf");
	EXPECT_EQ(s->get_connection_signal(0), StringName("moved"));
	EXPECT_EQ(s->get_connection_method(0), StringName("_on_moved"));
	EXPECT_EQ(s->get_connection_flags(0), 3);
	EXPECT_EQ(s->get_connection_unbinds(0), 1);
	Array binds = s->get_connection_binds(0);
	EXPECT_TRUE(binds == (Array{ 7, "seven" }));
	binds.push_back(8);
	EXPECT_EQ(s->get_connection_binds(0).size(), 2);
	EXPECT_TRUE(s->get_connection_binds(1).is_empty());
	EXPECT_TRUE(s->get_connection_source_id_path(0).is_empty());

	EXPECT_EQ(ss_path(s->get_connection_source(1)), "Base/Holder");
	EXPECT_EQ(ss_path(s->get_connection_target(1)), ".");
	EXPECT_EQ(s->get_connection_source_id_path(1), (Vector<int32_t>{ 11, 12 }));
	EXPECT_TRUE(s->get_connection_target_id_path(1).is_empty());
}

TEST(SceneStateQueryTest, BadIndicesReportAndGiveNeutralValues) {
	ErrorCapture capture;
	const Ref<SceneState> s = ss_make_rich_state();
	struct Case {
		const char *name;
		std::function<bool()> neutral;
		const char *error;
	};
	const Case cases[] = {
		{ "type", [&] { return s->get_node_type(6) == StringName(); }, "Index p_idx = 6 is out of bounds (nodes.size() = 6)." },
		{ "name", [&] { return s->get_node_name(-1) == StringName(); }, "Index p_idx = -1 is out of bounds (nodes.size() = 6)." },
		{ "index", [&] { return s->get_node_index(6) == -1; }, "Index p_idx = 6 is out of bounds (nodes.size() = 6)." },
		{ "path", [&] { return s->get_node_path(6).is_empty(); }, "Index p_idx = 6 is out of bounds (nodes.size() = 6)." },
		{ "owner path", [&] { return s->get_node_owner_path(6).is_empty(); }, "Index p_idx = 6 is out of bounds (nodes.size() = 6)." },
		{ "placeholder", [&] { return !s->is_node_instance_placeholder(6); }, "Index p_idx = 6 is out of bounds (nodes.size() = 6)." },
		{ "placeholder path", [&] { return s->get_node_instance_placeholder(6).is_empty(); }, "Index p_idx = 6 is out of bounds (nodes.size() = 6)." },
		{ "instance", [&] { return s->get_node_instance(6).is_null(); }, "Index p_idx = 6 is out of bounds (nodes.size() = 6)." },
		{ "groups", [&] { return s->get_node_groups(6).is_empty(); }, "Index p_idx = 6 is out of bounds (nodes.size() = 6)." },
		{ "property count", [&] { return s->get_node_property_count(6) == -1; }, "Index p_idx = 6 is out of bounds (nodes.size() = 6)." },
		{ "property name", [&] { return s->get_node_property_name(1, 2) == StringName(); }, "Index p_prop = 2 is out of bounds (nodes[p_idx].properties.size() = 2)." },
		{ "property value", [&] { return s->get_node_property_value(1, -1).get_type() == Variant::NIL; }, "Index p_prop = -1 is out of bounds (nodes[p_idx].properties.size() = 2)." },
		{ "deferred", [&] { return s->get_node_deferred_nodepath_properties(-1).is_empty(); }, "Condition \"p_idx < 0\" is true. Returning: ret" },
		{ "source", [&] { return s->get_connection_source(2).is_empty(); }, "Index p_idx = 2 is out of bounds (connections.size() = 2)." },
		{ "target", [&] { return s->get_connection_target(2).is_empty(); }, "Index p_idx = 2 is out of bounds (connections.size() = 2)." },
		{ "signal", [&] { return s->get_connection_signal(2) == StringName(); }, "Index p_idx = 2 is out of bounds (connections.size() = 2)." },
		{ "method", [&] { return s->get_connection_method(2) == StringName(); }, "Index p_idx = 2 is out of bounds (connections.size() = 2)." },
		{ "flags", [&] { return s->get_connection_flags(2) == -1; }, "Index p_idx = 2 is out of bounds (connections.size() = 2)." },
		{ "unbinds", [&] { return s->get_connection_unbinds(-1) == -1; }, "Index p_idx = -1 is out of bounds (connections.size() = 2)." },
		{ "binds", [&] { return s->get_connection_binds(2).is_empty(); }, "Index p_idx = 2 is out of bounds (connections.size() = 2)." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		capture.clear();
		EXPECT_TRUE(c.neutral());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, c.error);
	}
}

// The builder stores node references unchecked; the queries must not read
// outside the tables for them.
TEST(SceneStateQueryTest, UncheckedBuilderReferencesStayInsideTheTables) {
	ErrorCapture capture;
	Ref<SceneState> s;
	s.instantiate();
	s->add_name("sig");
	s->add_node(-1, -1, 40, 41, 42, -1, 0);
	s->add_node(0x40000000 | 9, 0x40000000 | 9, 0, 0, 0x40000000 | 3, -1, 0);
	s->add_node(7, 5, 0, 0, -1, -1, 0);
	s->add_connection(-1, 12, 0, 0, 0, 0, Vector<int32_t>());
	EXPECT_EQ(s->get_node_type(0), StringName());
	EXPECT_EQ(s->get_node_name(0), StringName());
	EXPECT_TRUE(s->get_node_instance(0).is_null());
	EXPECT_EQ(to_std(s->get_node_instance_placeholder(1)), "");
	EXPECT_TRUE(s->get_node_owner_path(1).is_empty());
	EXPECT_TRUE(s->get_node_parent_id_path(1).is_empty());
	EXPECT_EQ(ss_path(s->get_node_path(2)), ".");
	EXPECT_TRUE(s->get_node_owner_path(2).is_empty());
	EXPECT_TRUE(s->get_connection_source(0).is_empty());
	EXPECT_TRUE(s->get_connection_target(0).is_empty());
	EXPECT_TRUE(capture.errors.empty()) << (capture.errors.empty() ? "" : capture.errors[0].error);
}

TEST(SceneStateTest, ClearAndCopy) {
	ErrorCapture capture;
	const Ref<SceneState> source = ss_make_rich_state();
	source->set_path("res://rich.ovscn");

	Ref<SceneState> copy;
	copy.instantiate();
	copy->set_path("res://copy.ovscn");
	EXPECT_EQ(copy->copy_from(source), OK);
	EXPECT_EQ(to_std(copy->get_path()), "res://copy.ovscn");
	// Everything but the node ids.
	Dictionary expected = source->get_bundled_scene();
	expected["node_ids"] = PackedInt32Array();
	EXPECT_TRUE(copy->get_bundled_scene() == expected);
	for (int i = 0; i < copy->get_node_count(); i++) {
		EXPECT_EQ(copy->get_node_unique_id(i), 0);
	}

	// A null source keeps the contents.
	EXPECT_EQ(copy->copy_from(Ref<SceneState>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(count_text(capture, "Condition \"p_scene_state.is_null()\" is true. Returning: ERR_INVALID_PARAMETER"), 1);
	EXPECT_TRUE(copy->get_bundled_scene() == expected);

	// Copying a state onto itself keeps its records (clearing first would lose them).
	EXPECT_EQ(copy->copy_from(copy), OK);
	EXPECT_TRUE(copy->get_bundled_scene() == expected);

	copy->clear();
	EXPECT_EQ(copy->get_node_count(), 0);
	EXPECT_EQ(copy->get_connection_count(), 0);
	EXPECT_TRUE(copy->get_base_scene_state().is_null());
	EXPECT_FALSE(copy->get_bundled_scene().has("base_scene"));
	EXPECT_TRUE(copy->get_editable_instances().is_empty());
	EXPECT_EQ(to_std(copy->get_path()), "res://copy.ovscn");
	EXPECT_EQ(copy->get_stamp(), 0u);
	copy->set_stamp(42);
	EXPECT_EQ(copy->get_stamp(), 42u);
}

TEST(SceneStateTest, ScriptBindings) {
	ClassDB::register_abstract_class<SceneState>();
	EXPECT_FALSE(ClassDB::can_instantiate("SceneState"));

	List<MethodInfo> methods;
	ClassDB::get_method_list("SceneState", &methods, true);
	std::vector<std::string> method_names;
	for (const MethodInfo &m : methods) {
		method_names.push_back(to_std(m.name));
	}
	const std::vector<std::string> expected = {
		"get_path", "get_base_scene_state", "get_node_count", "get_node_type", "get_node_name", "get_node_path",
		"get_node_owner_path", "is_node_instance_placeholder", "get_node_instance_placeholder", "get_node_instance",
		"get_node_groups", "get_node_index", "get_node_property_count", "get_node_property_name",
		"get_node_property_value", "get_connection_count", "get_connection_source", "get_connection_signal",
		"get_connection_target", "get_connection_method", "get_connection_flags", "get_connection_binds",
		"get_connection_unbinds"
	};
	EXPECT_EQ(method_names, expected);
	for (const char *constant : { "GEN_EDIT_STATE_DISABLED", "GEN_EDIT_STATE_INSTANCE", "GEN_EDIT_STATE_MAIN", "GEN_EDIT_STATE_MAIN_INHERITED" }) {
		EXPECT_EQ(ClassDB::get_integer_constant_enum("SceneState", constant), StringName("GenEditState"));
	}
	EXPECT_EQ(ClassDB::get_integer_constant("SceneState", "GEN_EDIT_STATE_MAIN_INHERITED"), 3);

	const Ref<SceneState> s = ss_make_rich_state();
	EXPECT_TRUE(call_bound("SceneState", s.ptr(), "get_node_groups", { 0 }) == Variant(PackedStringArray{ "persist" }));
	EXPECT_TRUE(call_bound("SceneState", s.ptr(), "get_node_path", { 2 }) == Variant(NodePath("./Child/Leaf")));
	EXPECT_TRUE(call_bound("SceneState", s.ptr(), "get_node_path", { 2, true }) == Variant(NodePath("./Child")));
	EXPECT_TRUE(call_bound("SceneState", s.ptr(), "get_connection_binds", { 0 }) == Variant(Array{ 7, "seven" }));
}

// Random damage to a valid dictionary: each result is either refused with
// the state left as it was, or accepted as a state whose every record can be
// queried without a report and which writes itself back unchanged.
TEST(SceneStateDictionaryTest, RandomDamageIsRefusedOrSafe) {
	const Dictionary valid = ss_make_rich_state()->get_bundled_scene();
	std::mt19937 rng(20261218);
	const int32_t interesting[] = { -2, -1, 0, 1, 2, 5, 6, 7, 15, 16, 17, 0x3FFFF, 0x40000000, 0x40000001, 0x7FFFFFFF, int32_t(0x80000000), 0x00FFFFFF };
	int accepted = 0;
	for (int iteration = 0; iteration < 2000; iteration++) {
		Dictionary d = valid.duplicate(true);
		const char *key = (rng() % 2) ? "nodes" : "conns";
		PackedInt32Array words = d[key];
		const int damage = 1 + rng() % 3;
		for (int k = 0; k < damage; k++) {
			const int32_t value = (rng() % 2) ? interesting[rng() % std::size(interesting)] : int32_t(rng());
			words.write[rng() % words.size()] = value;
		}
		d[key] = words;

		ErrorCapture capture;
		const Ref<SceneState> s = ss_make_rich_state();
		s->clear();
		s->set_bundled_scene(d);
		if (!capture.errors.empty()) {
			EXPECT_EQ(s->get_node_count(), 0);
			continue;
		}
		accepted++;
		for (int i = 0; i < s->get_node_count(); i++) {
			s->get_node_type(i);
			s->get_node_name(i);
			s->get_node_path(i);
			s->get_node_path(i, true);
			s->get_node_owner_path(i);
			s->get_node_instance(i);
			s->get_node_instance_placeholder(i);
			s->get_node_groups(i);
			s->get_node_parent_id_path(i);
			s->get_node_owner_id_path(i);
			s->get_node_deferred_nodepath_properties(i);
			for (int p = 0; p < s->get_node_property_count(i); p++) {
				s->get_node_property_name(i, p);
				s->get_node_property_value(i, p);
			}
		}
		for (int c = 0; c < s->get_connection_count(); c++) {
			s->get_connection_source(c);
			s->get_connection_target(c);
			s->get_connection_signal(c);
			s->get_connection_method(c);
			s->get_connection_binds(c);
			s->get_connection_source_id_path(c);
			s->get_connection_target_id_path(c);
		}
		EXPECT_TRUE(capture.errors.empty());
		const Dictionary written = s->get_bundled_scene();
		Ref<SceneState> again;
		again.instantiate();
		again->set_bundled_scene(written);
		EXPECT_TRUE(again->get_bundled_scene() == written);
	}
	// Both outcomes occur.
	EXPECT_GT(accepted, 0);
	EXPECT_LT(accepted, 2000);
}
