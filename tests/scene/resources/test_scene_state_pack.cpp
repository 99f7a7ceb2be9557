// Packing a live node tree into a scene state: which nodes, properties,
// groups and connections are stored, how nodes outside the records are
// referred to, and which unique ids the stored nodes carry.

#include "core/io/resource_uid.h"
#include "core/object/callable_method_pointer.h"
#include "scene/main/missing_node.h"
#include "scene/main/node.h"
#include "scene/resources/packed_scene.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A node with stored values of every kind packing treats specially, and a
// signal with a receiver that records what it got.
class PackProbe : public Node {
	OVCLASS(PackProbe, Node);

public:
	int value = 0;
	ObjectID target;
	Array targets;
	Dictionary links;
	Array numbers;
	std::vector<std::string> received;

	void set_value(int p_value) { value = p_value; }
	int get_value() const { return value; }
	void set_target(Node *p_target) { target = p_target ? p_target->get_instance_id() : ObjectID(); }
	Node *get_target() const { return Object::cast_to<Node>(ObjectDB::get_instance(target)); }
	void set_targets(const Array &p_targets) { targets = p_targets; }
	Array get_targets() const { return targets; }
	// Keeps its typing (text keys, node values), as a typed property does.
	void set_links(const Dictionary &p_links) { links.assign(p_links); }
	Dictionary get_links() const { return links; }
	void set_numbers(const Array &p_numbers) { numbers = p_numbers; }
	Array get_numbers() const { return numbers; }

	void receive(const Variant &p_a, const Variant &p_b, const Variant &p_c) {
		received.push_back(to_std(String(p_a)) + "," + to_std(String(p_b)) + "," + to_std(String(p_c)));
	}

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_value", "value"), &PackProbe::set_value);
		ClassDB::bind_method(D_METHOD("get_value"), &PackProbe::get_value);
		ClassDB::bind_method(D_METHOD("set_target", "target"), &PackProbe::set_target);
		ClassDB::bind_method(D_METHOD("get_target"), &PackProbe::get_target);
		ClassDB::bind_method(D_METHOD("set_targets", "targets"), &PackProbe::set_targets);
		ClassDB::bind_method(D_METHOD("get_targets"), &PackProbe::get_targets);
		ClassDB::bind_method(D_METHOD("set_links", "links"), &PackProbe::set_links);
		ClassDB::bind_method(D_METHOD("get_links"), &PackProbe::get_links);
		ClassDB::bind_method(D_METHOD("set_numbers", "numbers"), &PackProbe::set_numbers);
		ClassDB::bind_method(D_METHOD("get_numbers"), &PackProbe::get_numbers);
		ClassDB::bind_method(D_METHOD("receive", "a", "b", "c"), &PackProbe::receive);
		ADD_PROPERTY(PropertyInfo(Variant::INT, "value"), "set_value", "get_value");
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "target", PROPERTY_HINT_NODE_TYPE, "Node"), "set_target", "get_target");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "targets", PROPERTY_HINT_TYPE_STRING, "24/34:Node"), "set_targets", "get_targets");
		ADD_PROPERTY(PropertyInfo(Variant::DICTIONARY, "links", PROPERTY_HINT_TYPE_STRING, "4/0:;24/34:Node"), "set_links", "get_links");
		ADD_PROPERTY(PropertyInfo(Variant::ARRAY, "numbers"), "set_numbers", "get_numbers");
		ADD_SIGNAL(MethodInfo("fired", PropertyInfo(Variant::INT, "a"), PropertyInfo(Variant::INT, "b")));
	}

public:
	PackProbe() {
		links.set_typed(Variant::STRING, StringName(), Variant(), Variant::OBJECT, "Node", Variant());
	}
};

class ScenePackTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	ResourceUID *uids = nullptr;
	std::vector<Node *> roots;
	std::vector<Ref<PackedScene>> cached;

	void SetUp() override {
		if (!ClassDB::class_exists("Node")) {
			ClassDB::register_class<Node>();
		}
		if (!ClassDB::class_exists("MissingNode")) {
			ClassDB::register_class<MissingNode>();
		}
		if (!ClassDB::class_exists("PackProbe")) {
			ClassDB::register_class<PackProbe>();
		}
		if (!ResourceUID::get_singleton()) {
			uids = memnew(ResourceUID);
		}
		capture.clear();
	}
	void TearDown() override {
		for (Node *r : roots) {
			memdelete(r);
		}
		for (Ref<PackedScene> &s : cached) {
			s->set_path("");
		}
		cached.clear();
		if (uids) {
			memdelete(uids);
		}
	}

	template <typename T = PackProbe>
	T *make_root(const char *p_name) {
		T *n = memnew(T);
		n->set_name(p_name);
		roots.push_back(n);
		return n;
	}
	// A child owned by p_owner (none when null).
	template <typename T = PackProbe>
	static T *child(const char *p_name, Node *p_parent, Node *p_owner) {
		T *n = memnew(T);
		n->set_name(p_name);
		p_parent->add_child(n);
		if (p_owner) {
			n->set_owner(p_owner);
		}
		return n;
	}
	// A packed scene kept in the resource cache under p_path while the test runs.
	Ref<PackedScene> cache_scene(const char *p_path) {
		Ref<PackedScene> scene;
		scene.instantiate();
		scene->set_path(p_path);
		cached.push_back(scene);
		return scene;
	}
};

Array pack_array(std::initializer_list<Variant> p_values) {
	Array a;
	for (const Variant &v : p_values) {
		a.push_back(v);
	}
	return a;
}

// The node records of a state as raw words of its scene dictionary.
struct RawNode {
	int parent, owner, type, name, instance;
};

std::vector<RawNode> pack_raw_nodes(const Ref<SceneState> &p_state) {
	const Dictionary d = p_state->get_bundled_scene();
	const PackedInt32Array words = d["nodes"];
	std::vector<RawNode> out;
	int pos = 0;
	for (int i = 0; i < int(d["node_count"]); i++) {
		RawNode r;
		r.parent = words[pos++];
		r.owner = words[pos++];
		r.type = words[pos++];
		r.name = words[pos++] & ((1 << SceneState::NAME_FIELD_BITS) - 1);
		r.instance = words[pos++];
		pos += 1 + 2 * words[pos];
		pos += 1 + words[pos];
		out.push_back(r);
	}
	return out;
}

std::vector<std::string> pack_stored_properties(const Ref<SceneState> &p_state, int p_node) {
	std::vector<std::string> out;
	for (int i = 0; i < p_state->get_node_property_count(p_node); i++) {
		out.push_back(to_std(String(p_state->get_node_property_name(p_node, i))) + "=" + to_std(String(p_state->get_node_property_value(p_node, i))));
	}
	return out;
}

std::vector<std::string> pack_node_paths(const Ref<SceneState> &p_state) {
	std::vector<std::string> out;
	for (int i = 0; i < p_state->get_node_count(); i++) {
		out.push_back(to_std(String(p_state->get_node_path(i))));
	}
	return out;
}

} // namespace

TEST_F(ScenePackTest, ANullRootIsRefusedAndALoneRootGetsRecordZero) {
	Ref<SceneState> state;
	state.instantiate();
	EXPECT_EQ(state->pack(nullptr), ERR_INVALID_PARAMETER);
	EXPECT_EQ(count_text(capture, "Parameter \"p_scene\" is null."), 1);

	PackProbe *root = make_root("Lone");
	ASSERT_EQ(state->pack(root), OK);
	ASSERT_EQ(state->get_node_count(), 1);
	const std::vector<RawNode> raw = pack_raw_nodes(state);
	EXPECT_EQ(raw[0].parent, -1);
	EXPECT_EQ(raw[0].owner, -1);
	EXPECT_EQ(raw[0].instance, -1);
	EXPECT_EQ(state->get_node_index(0), -1);
	EXPECT_EQ(state->get_node_type(0), StringName("PackProbe"));
	EXPECT_EQ(state->get_node_name(0), StringName("Lone"));
	EXPECT_TRUE(pack_stored_properties(state, 0).empty()); // Every value is its default.
	// The root had no id: it gets one, written into the node too.
	EXPECT_NE(root->get_unique_scene_id(), 0);
	EXPECT_EQ(state->get_node_unique_id(0), root->get_unique_scene_id());
	EXPECT_EQ(state->get_connection_count(), 0);
	EXPECT_EQ(capture.errors.size(), 1u);
}

TEST_F(ScenePackTest, OwnNodesChangedValuesAndPersistentGroupsAreStored) {
	PackProbe *root = make_root("Root");
	root->set_value(3);
	PackProbe *a = child("A", root, root);
	a->add_to_group("saved", true);
	a->add_to_group("passing");
	PackProbe *a1 = child("A1", a, root);
	a1->set_numbers(pack_array({ 1, 2 }));
	a1->set_unique_name_in_owner(true);
	Node *loose = child<Node>("Loose", root, nullptr); // Added at run time.
	child("UnderLoose", loose, root); // Owned by the root, but below a node that is not.
	child<Node>("B", root, root);
	// Internal children are walked too.
	Node *inner = memnew(Node);
	inner->set_name("Inner");
	root->add_child(inner, false, Node::INTERNAL_MODE_FRONT);
	inner->set_owner(root);

	Ref<SceneState> state;
	state.instantiate();
	ASSERT_EQ(state->pack(root), OK);

	EXPECT_EQ(pack_node_paths(state), (std::vector<std::string>{ ".", "./Inner", "./A", "./A/A1", "./B" }));
	struct Expect {
		const char *type;
		std::vector<std::string> properties;
		std::vector<std::string> groups;
	};
	const Expect expect[] = {
		{ "PackProbe", { "value=3" }, {} },
		{ "Node", {}, {} },
		{ "PackProbe", {}, { "saved" } },
		{ "PackProbe", { "unique_name_in_owner=true", "numbers=[1, 2]" }, {} },
		{ "Node", {}, {} },
	};
	ASSERT_EQ(state->get_node_count(), int(std::size(expect)));
	const std::vector<RawNode> raw = pack_raw_nodes(state);
	for (int i = 0; i < state->get_node_count(); i++) {
		SCOPED_TRACE(i);
		EXPECT_EQ(to_std(String(state->get_node_type(i))), expect[i].type);
		EXPECT_EQ(pack_stored_properties(state, i), expect[i].properties);
		std::vector<std::string> groups;
		for (const StringName &g : state->get_node_groups(i)) {
			groups.push_back(to_std(String(g)));
		}
		EXPECT_EQ(groups, expect[i].groups);
		EXPECT_EQ(raw[i].owner, i == 0 ? -1 : 0);
		// Own nodes of a scene that inherits nothing keep no child index,
		// whatever their parent.
		EXPECT_EQ(state->get_node_index(i), -1);
		EXPECT_NE(state->get_node_unique_id(i), 0);
	}
	EXPECT_EQ(raw[3].parent, 2); // A1 under A, by record index.
	EXPECT_EQ(capture.errors.size(), 0u);
}

TEST_F(ScenePackTest, NodeReferencesBecomePathsMarkedForResolution) {
	PackProbe *root = make_root("Root");
	PackProbe *a = child("A", root, root);
	PackProbe *b = child("B", root, root);
	PackProbe *c = child("C", root, root);
	a->set_target(b);
	a->set_targets(pack_array({ b, Variant(), 5 }));
	Dictionary links;
	links["first"] = c;
	a->set_links(links);
	b->set_targets(pack_array({ 5 })); // A typed node array without nodes is still marked.
	c->set_numbers(pack_array({ Variant(b) })); // An untyped array is never converted.

	Ref<SceneState> state;
	state.instantiate();
	ASSERT_EQ(state->pack(root), OK);
	ASSERT_EQ(pack_node_paths(state), (std::vector<std::string>{ ".", "./A", "./B", "./C" }));

	struct Case {
		int node;
		std::vector<std::string> properties;
		std::vector<std::string> deferred;
	};
	const Case cases[] = {
		{ 1, { "target=../B", "targets=[^\"../B\", <null>, 5]", "links={ \"first\": ^\"../C\" }" }, { "target", "targets", "links" } },
		{ 2, { "targets=[5]" }, { "targets" } },
		{ 3, {}, {} },
	};
	for (const Case &cs : cases) {
		SCOPED_TRACE(cs.node);
		std::vector<std::string> props = pack_stored_properties(state, cs.node);
		if (cs.node == 3) {
			// The node itself stays an object value.
			ASSERT_EQ(state->get_node_property_count(3), 1);
			const Array stored = state->get_node_property_value(3, 0);
			EXPECT_EQ(stored[0].get_validated_object(), b);
			continue;
		}
		EXPECT_EQ(props, cs.properties);
		std::vector<std::string> deferred;
		for (const String &s : state->get_node_deferred_nodepath_properties(cs.node)) {
			deferred.push_back(to_std(s));
		}
		EXPECT_EQ(deferred, cs.deferred);
	}
	EXPECT_EQ(state->get_node_deferred_nodepath_properties(3).size(), 0);
	// A null node property is not stored at all.
	EXPECT_EQ(state->get_node_property_count(0), 0);
}

TEST_F(ScenePackTest, PersistentConnectionsAreStoredWithBindsUnbindsAndPlainFlags) {
	PackProbe *root = make_root("Root");
	PackProbe *a = child("A", root, root);
	PackProbe *b = child("B", root, root);
	Node *loose = child<Node>("Loose", root, nullptr);
	loose->set_unique_scene_id(9);

	a->connect("fired", Callable(b, "receive").bindv(pack_array({ "x", "y" })).unbind(1), Object::CONNECT_PERSIST | Object::CONNECT_FROM_INSTANCE | Object::CONNECT_DEFERRED);
	a->connect("fired", Callable(root, "receive")); // Not persistent.
	a->connect("fired", Callable(loose, "queue_free").unbind(2), Object::CONNECT_PERSIST);
	a->connect("fired", callable_mp(b, &PackProbe::set_value), Object::CONNECT_PERSIST); // No method name to save.
	// A node without owner is not packed, but its connections are.
	loose->connect("renamed", Callable(b, "receive").bindv(pack_array({ 1, 2, 3 })), Object::CONNECT_PERSIST);

	Ref<SceneState> state;
	state.instantiate();
	ASSERT_EQ(state->pack(root), OK);
	ASSERT_EQ(state->get_connection_count(), 4);

	struct Expect {
		const char *source, *target, *method;
		int flags, unbinds;
		const char *binds;
	};
	const Expect expect[] = {
		{ "./A", "./B", "receive", Object::CONNECT_PERSIST | Object::CONNECT_DEFERRED, 1, "[\"x\", \"y\"]" },
		{ "./A", "Loose", "queue_free", Object::CONNECT_PERSIST, 2, "[]" },
		{ "./A", "./B", "", Object::CONNECT_PERSIST, 0, "[]" },
		{ "Loose", "./B", "receive", Object::CONNECT_PERSIST, 0, "[1, 2, 3]" },
	};
	for (int i = 0; i < state->get_connection_count(); i++) {
		EXPECT_EQ(state->get_connection_signal(i), StringName(i < 3 ? "fired" : "renamed"));
	}
	// Connection order is the object model's (by callable): compare as sets.
	for (const Expect &e : expect) {
		int found = 0;
		for (int i = 0; i < state->get_connection_count(); i++) {
			if (to_std(String(state->get_connection_source(i))) == e.source && to_std(String(state->get_connection_target(i))) == e.target && to_std(String(state->get_connection_method(i))) == e.method && state->get_connection_flags(i) == e.flags && state->get_connection_unbinds(i) == e.unbinds && to_std(String(Variant(state->get_connection_binds(i)))) == e.binds) {
				found++;
			}
		}
		EXPECT_EQ(found, 1) << e.target << " " << e.method;
	}

	// The node without owner has no record: both connections reach it through
	// one path entry, and since its owner chain does not reach the root,
	// without an id path.
	const Dictionary d = state->get_bundled_scene();
	const Array paths = d["node_paths"];
	const Array id_paths = d["id_paths"];
	ASSERT_EQ(paths.size(), 1);
	EXPECT_EQ(String(paths[0]), "Loose");
	ASSERT_EQ(id_paths.size(), 1);
	EXPECT_EQ(PackedInt32Array(id_paths[0]).size(), 0);
	EXPECT_EQ(state->get_node_count(), 3);
	EXPECT_EQ(capture.errors.size(), 0u);
}

TEST_F(ScenePackTest, OwnNodesGetUsableIdsWhileInstancedNodesKeepTheirs) {
	PackProbe *root = make_root("Root");
	PackProbe *a = child("A", root, root);
	PackProbe *b = child("B", root, root);
	PackProbe *c = child("C", root, root);
	root->set_unique_scene_id(40);
	a->set_unique_scene_id(7);
	b->set_unique_scene_id(7); // A repeated id: the first keeps it.
	c->set_unique_scene_id(0);

	Ref<SceneState> state;
	state.instantiate();
	ASSERT_EQ(state->pack(root), OK);
	ASSERT_EQ(state->get_node_count(), 4);
	EXPECT_EQ(state->get_node_unique_id(0), 40);
	EXPECT_EQ(state->get_node_unique_id(1), 7);
	EXPECT_NE(state->get_node_unique_id(2), 7);
	EXPECT_NE(state->get_node_unique_id(2), 0);
	EXPECT_NE(state->get_node_unique_id(3), 0);
	EXPECT_NE(state->get_node_unique_id(2), state->get_node_unique_id(3));
	EXPECT_EQ(b->get_unique_scene_id(), state->get_node_unique_id(2));
	EXPECT_EQ(c->get_unique_scene_id(), state->get_node_unique_id(3));
	for (int i = 0; i < 4; i++) {
		EXPECT_GT(state->get_node_unique_id(i), 0);
	}

	// The drawn ids stay with the nodes: packing again gives the same ids.
	Ref<SceneState> again;
	again.instantiate();
	ASSERT_EQ(again->pack(root), OK);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(again->get_node_unique_id(i), state->get_node_unique_id(i));
	}
}

TEST_F(ScenePackTest, InstancedScenesArePackedByReferenceAndEditableOnesByDifference) {
	Ref<PackedScene> sub_scene = cache_scene("res://pack_sub.ovscn");

	PackProbe *root = make_root("Root");
	PackProbe *sub = child("Sub", root, root);
	sub->set_scene_file_path("res://pack_sub.ovscn");
	sub->set_unique_scene_id(11);
	PackProbe *inner = child("Inner", sub, sub);
	inner->set_unique_scene_id(12);
	inner->set_value(5); // Not stored: the sub-scene is not editable.
	PackProbe *holder = child("Holder", root, root);
	holder->set_scene_file_path("res://pack_later.ovscn");
	holder->set_scene_instance_load_placeholder(true);
	PackProbe *caller = child("Caller", root, root);
	caller->connect("fired", Callable(inner, "receive"), Object::CONNECT_PERSIST);

	Ref<SceneState> state;
	state.instantiate();
	ASSERT_EQ(state->pack(root), OK);
	EXPECT_EQ(pack_node_paths(state), (std::vector<std::string>{ ".", "./Sub", "./Holder", "./Caller" }));
	EXPECT_EQ(state->get_node_instance(1), sub_scene);
	EXPECT_FALSE(state->is_node_instance_placeholder(1));
	EXPECT_TRUE(state->is_node_instance_placeholder(2));
	EXPECT_EQ(state->get_node_instance_placeholder(2), "res://pack_later.ovscn");
	EXPECT_EQ(pack_raw_nodes(state)[2].instance & SceneState::FLAG_INSTANCE_IS_PLACEHOLDER, SceneState::FLAG_INSTANCE_IS_PLACEHOLDER);
	// The inner node is reached by path, with the ids of its owners below the root.
	ASSERT_EQ(state->get_connection_count(), 1);
	EXPECT_EQ(String(state->get_connection_target(0)), "Sub/Inner");
	EXPECT_EQ(state->get_connection_target_id_path(0), (Vector<int32_t>{ 11, 12 }));
	EXPECT_EQ(state->get_editable_instances().size(), 0);

	// Editable: the changed inner node gets a record that only refines the
	// node the sub-scene makes; an unchanged one gets none.
	root->set_editable_instance(sub, true);
	child("Plain", sub, sub);
	ASSERT_EQ(state->pack(root), OK);
	EXPECT_EQ(pack_node_paths(state), (std::vector<std::string>{ ".", "./Sub", "./Sub/Inner", "./Holder", "./Caller" }));
	EXPECT_EQ(state->get_node_type(2), StringName());
	EXPECT_EQ(pack_raw_nodes(state)[2].type, SceneState::TYPE_INSTANTIATED);
	EXPECT_EQ(pack_raw_nodes(state)[2].owner, -1);
	EXPECT_EQ(state->get_node_index(2), 0);
	EXPECT_EQ(pack_stored_properties(state, 2), (std::vector<std::string>{ "value=5" }));
	ASSERT_EQ(state->get_editable_instances().size(), 1);
	EXPECT_EQ(String(state->get_editable_instances()[0]), "Sub");
	// The unchanged node's name is still interned.
	const PackedStringArray names = state->get_bundled_scene()["names"];
	EXPECT_TRUE(names.has("Plain"));
	EXPECT_EQ(capture.errors.size(), 0u);
}

TEST_F(ScenePackTest, AnInstanceThatDoesNotLoadLeavesTheStateEmpty) {
	PackProbe *root = make_root("Root");
	root->set_value(4);
	PackProbe *sub = child("Sub", root, root);
	sub->set_scene_file_path("res://pack_missing.ovscn");

	Ref<SceneState> state;
	state.instantiate();
	EXPECT_EQ(state->pack(root), ERR_CANT_OPEN);
	EXPECT_EQ(count_text(capture, "Method/function failed. Returning: err"), 1);
	EXPECT_EQ(state->get_node_count(), 0);
	const Dictionary d = state->get_bundled_scene();
	EXPECT_EQ(PackedStringArray(d["names"]).size(), 0);
	EXPECT_EQ(Array(d["variants"]).size(), 0);
}

TEST_F(ScenePackTest, PinnedPropertiesAreStoredAtTheirDefaultsAndStalePinsArePruned) {
	PackProbe *root = make_root("Root");
	PackProbe *a = child("A", root, root);
	PackProbe *b = child("B", root, root);
	Array pins;
	pins.push_back("value");
	pins.push_back("gone"); // Not a stored property of the node.
	a->set_meta("_edit_pinned_properties_", pins);
	Array stale;
	stale.push_back("gone");
	b->set_meta("_edit_pinned_properties_", stale);

	Ref<SceneState> state;
	state.instantiate();
	ASSERT_EQ(state->pack(root), OK);
	// The pinned value is stored although it is the default; the metadata
	// entry itself is a stored property of the node.
	ASSERT_EQ(pack_node_paths(state), (std::vector<std::string>{ ".", "./A", "./B" }));
	EXPECT_EQ(pack_stored_properties(state, 1), (std::vector<std::string>{ "value=0", "metadata/_edit_pinned_properties_=[\"value\"]" }));
	EXPECT_EQ(Array(a->get_meta("_edit_pinned_properties_")).size(), 1);
	EXPECT_FALSE(b->has_meta("_edit_pinned_properties_"));
	EXPECT_TRUE(pack_stored_properties(state, 2).empty());
}

TEST_F(ScenePackTest, AMissingNodeIsStoredAsTheClassItStandsFor) {
	PackProbe *root = make_root("Root");
	MissingNode *lost = child<MissingNode>("Lost", root, root);
	lost->set_original_class("VanishedWidget");
	lost->set_recording_properties(true);
	lost->set("speed", 3);
	lost->set_recording_properties(false);

	Ref<SceneState> state;
	state.instantiate();
	ASSERT_EQ(state->pack(root), OK);
	ASSERT_EQ(state->get_node_count(), 2);
	EXPECT_EQ(state->get_node_type(1), StringName("VanishedWidget"));
	const std::vector<std::string> props = pack_stored_properties(state, 1);
	EXPECT_NE(std::find(props.begin(), props.end(), "speed=3"), props.end());
}

TEST_F(ScenePackTest, ARootWithAnInheritedStateKeepsItsBaseSceneAsValueZero) {
	Ref<PackedScene> base = cache_scene("res://pack_base.ovscn");
	ASSERT_EQ(base->get_state()->get_path(), "res://pack_base.ovscn");

	PackProbe *root = make_root("Root");
	root->set_value(6);
	child<Node>("First", root, root);
	child<Node>("Second", root, root);
	root->set_scene_inherited_state(base->get_state());

	Ref<SceneState> state;
	state.instantiate();
	ASSERT_EQ(state->pack(root), OK);
	const Dictionary d = state->get_bundled_scene();
	ASSERT_TRUE(d.has("base_scene"));
	EXPECT_EQ(int(d["base_scene"]), 0);
	EXPECT_EQ(Array(d["variants"])[0].get_validated_object(), base.ptr());
	EXPECT_EQ(state->get_base_scene_state(), base->get_state());
	// Children keep their positions under a scene that inherits.
	ASSERT_EQ(state->get_node_count(), 3);
	EXPECT_EQ(state->get_node_index(1), 0);
	EXPECT_EQ(state->get_node_index(2), 1);
	// The base state was never instantiated for editing: it knows no paths,
	// says so, and every node is packed as one that no other scene describes.
	EXPECT_GT(count_text(capture, "This operation requires the node cache to have been built."), 0);
	EXPECT_EQ(state->get_node_type(1), StringName("Node"));
	EXPECT_EQ(pack_stored_properties(state, 0), (std::vector<std::string>{ "value=6" }));
	root->set_scene_inherited_state(Ref<SceneState>());
}

// What a node tree says that a scene keeps: per own node (owner the root),
// its path, class, value and persistent groups, with its owner's path.
std::vector<std::string> pack_describe(Node *p_root) {
	std::vector<std::string> out;
	std::vector<Node *> stack{ p_root };
	while (!stack.empty()) {
		Node *n = stack.back();
		stack.pop_back();
		if (n == p_root || n->get_owner() == p_root) {
			std::string line = to_std(String(p_root->get_path_to(n))) + " " + to_std(n->get_class());
			if (PackProbe *p = Object::cast_to<PackProbe>(n)) {
				line += " value=" + std::to_string(p->get_value());
			}
			List<Node::GroupInfo> groups;
			n->get_groups(&groups);
			for (const Node::GroupInfo &g : groups) {
				if (g.persistent) {
					line += " group=" + to_std(String(g.name));
				}
			}
			line += " owner=" + (n->get_owner() ? to_std(String(p_root->get_path_to(n->get_owner()))) : std::string("-"));
			out.push_back(line);
		}
		for (int i = n->get_child_count(true) - 1; i >= 0; i--) {
			stack.push_back(n->get_child(i, true));
		}
	}
	return out;
}

TEST_F(ScenePackTest, PackingThenInstantiatingGivesAnEqualTree) {
	PackProbe *root = make_root("Root");
	root->set_value(1);
	root->add_to_group("g1", true);
	PackProbe *a = child("A", root, root);
	a->set_value(2);
	a->add_to_group("ga", true);
	a->set_unique_name_in_owner(true);
	child<Node>("A1", a, root);
	PackProbe *b = child("B", root, root);
	PackProbe *c = child("C", root, root);
	a->set_target(b);
	a->set_targets(pack_array({ b, c }));
	Dictionary links;
	links["k"] = c;
	a->set_links(links);
	child<Node>("Loose", root, nullptr);
	a->connect("fired", Callable(b, "receive").bindv(pack_array({ "x", "y" })).unbind(1), Object::CONNECT_PERSIST);
	a->connect("fired", Callable(c, "receive").bindv(pack_array({ "z" })), Object::CONNECT_PERSIST);

	Ref<PackedScene> scene;
	scene.instantiate();
	ASSERT_EQ(scene->pack(root), OK);
	Node *copy = scene->instantiate();
	ASSERT_NE(copy, nullptr);
	roots.push_back(copy);

	EXPECT_EQ(pack_describe(copy), pack_describe(root));
	EXPECT_EQ(copy->get_node_or_null(NodePath("Loose")), nullptr);

	PackProbe *ca = Object::cast_to<PackProbe>(copy->get_node_or_null(NodePath("A")));
	PackProbe *cb = Object::cast_to<PackProbe>(copy->get_node_or_null(NodePath("B")));
	PackProbe *cc = Object::cast_to<PackProbe>(copy->get_node_or_null(NodePath("C")));
	ASSERT_TRUE(ca && cb && cc);
	// Node references come back as the copy's own nodes.
	EXPECT_EQ(ca->get_target(), cb);
	ASSERT_EQ(ca->get_targets().size(), 2);
	EXPECT_EQ(ca->get_targets()[0].get_validated_object(), cb);
	EXPECT_EQ(ca->get_targets()[1].get_validated_object(), cc);
	EXPECT_EQ(Dictionary(ca->get_links())["k"].get_validated_object(), cc);
	// The unique name is registered in the copy's root.
	EXPECT_EQ(copy->get_node_or_null(NodePath("%A")), ca);
	// Connections with their binds and unbinds.
	ca->emit_signal("fired", 1, 2);
	EXPECT_EQ(cb->received, (std::vector<std::string>{ "1,x,y" }));
	EXPECT_EQ(cc->received, (std::vector<std::string>{ "1,2,z" }));
	// The ids travel with the nodes.
	EXPECT_EQ(ca->get_unique_scene_id(), a->get_unique_scene_id());

	// Packing the copy gives the same scene again.
	Ref<SceneState> again;
	again.instantiate();
	ASSERT_EQ(again->pack(copy), OK);
	EXPECT_EQ(Variant(again->get_bundled_scene()).hash(), Variant(scene->get_state()->get_bundled_scene()).hash());
	EXPECT_EQ(capture.errors.size(), 0u);
}

TEST_F(ScenePackTest, ANestedInstanceComesBackFromItsOwnScene) {
	// The sub-scene: a root with one changed child.
	PackProbe *sub_root = make_root("Sub");
	PackProbe *inner = child("Inner", sub_root, sub_root);
	inner->set_value(9);
	Ref<PackedScene> sub_scene = cache_scene("res://pack_nested_sub.ovscn");
	ASSERT_EQ(sub_scene->pack(sub_root), OK);

	PackProbe *root = make_root("Main");
	Node *sub = sub_scene->instantiate();
	ASSERT_NE(sub, nullptr);
	EXPECT_EQ(sub->get_scene_file_path(), "res://pack_nested_sub.ovscn");
	root->add_child(sub);
	sub->set_owner(root);
	Object::cast_to<PackProbe>(sub)->set_value(4);
	PackProbe *after = child("After", root, root);
	after->connect("fired", Callable(sub->get_node_or_null(NodePath("Inner")), "receive").bindv(pack_array({ "n" })), Object::CONNECT_PERSIST);

	Ref<PackedScene> scene;
	scene.instantiate();
	ASSERT_EQ(scene->pack(root), OK);
	// The inner node is the sub-scene's: no record of its own here.
	EXPECT_EQ(pack_node_paths(scene->get_state()), (std::vector<std::string>{ ".", "./Sub", "./After" }));

	Node *copy = scene->instantiate();
	ASSERT_NE(copy, nullptr);
	roots.push_back(copy);
	PackProbe *csub = Object::cast_to<PackProbe>(copy->get_node_or_null(NodePath("Sub")));
	PackProbe *cinner = Object::cast_to<PackProbe>(copy->get_node_or_null(NodePath("Sub/Inner")));
	ASSERT_TRUE(csub && cinner);
	EXPECT_EQ(csub->get_scene_file_path(), "res://pack_nested_sub.ovscn");
	EXPECT_EQ(csub->get_value(), 4);
	EXPECT_EQ(cinner->get_value(), 9);
	EXPECT_EQ(cinner->get_owner(), csub);
	EXPECT_EQ(csub->get_owner(), copy);
	Object::cast_to<PackProbe>(copy->get_node_or_null(NodePath("After")))->emit_signal("fired", 1, 2);
	EXPECT_EQ(cinner->received, (std::vector<std::string>{ "1,2,n" }));
	EXPECT_EQ(capture.errors.size(), 0u);
}

TEST_F(ScenePackTest, AnInheritedSceneInstantiatedAtRunTimePacksFlat) {
	PackProbe *base_root = make_root("Base");
	child("Kid", base_root, base_root)->set_value(3);
	Ref<PackedScene> base = cache_scene("res://pack_flat_base.ovscn");
	ASSERT_EQ(base->pack(base_root), OK);

	// A scene that inherits the base, changes its root and adds a node.
	Ref<PackedScene> derived;
	derived.instantiate();
	Ref<SceneState> ds = derived->get_state();
	ds->set_base_scene(ds->add_value(Variant(base.ptr())));
	const int root_idx = ds->add_node(-1, -1, SceneState::TYPE_INSTANTIATED, ds->add_name("Base"), -1, -1, 0);
	ds->add_node_property(root_idx, ds->add_name("value"), ds->add_value(8));
	ds->add_node(root_idx, root_idx, ds->add_name("Node"), ds->add_name("Extra"), -1, -1, 0);

	Node *live = derived->instantiate();
	ASSERT_NE(live, nullptr);
	roots.push_back(live);
	EXPECT_TRUE(live->get_scene_inherited_state().is_null());

	// Nothing at run time remembers the base: every node is packed as the
	// scene's own, with its class, and the result needs no base scene.
	Ref<PackedScene> flat;
	flat.instantiate();
	ASSERT_EQ(flat->pack(live), OK);
	const Ref<SceneState> fs = flat->get_state();
	EXPECT_FALSE(fs->get_bundled_scene().has("base_scene"));
	EXPECT_EQ(pack_node_paths(fs), (std::vector<std::string>{ ".", "./Kid", "./Extra" }));
	EXPECT_EQ(fs->get_node_type(0), StringName("PackProbe"));
	EXPECT_EQ(fs->get_node_type(1), StringName("PackProbe"));
	EXPECT_EQ(pack_stored_properties(fs, 0), (std::vector<std::string>{ "value=8" }));
	EXPECT_EQ(pack_stored_properties(fs, 1), (std::vector<std::string>{ "value=3" }));

	Node *copy = flat->instantiate();
	ASSERT_NE(copy, nullptr);
	roots.push_back(copy);
	EXPECT_EQ(pack_describe(copy), pack_describe(live));
	EXPECT_EQ(capture.errors.size(), 0u);
}
