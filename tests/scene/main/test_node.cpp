// The node's tree structure, lifecycle, paths, names and owners.

#include "core/config/project_settings.h"
#include "core/object/callable_method_pointer.h"
#include "core/string/translation_server.h"
#include "scene/animation/tween.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/resources/packed_scene.h"
#include "test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

struct NodeTestAccess {
	static void set_name_counter(uint32_t p_value) { Node::node_hrcr_count.store(p_value); }
	static uint32_t name_counter() { return Node::node_hrcr_count.load(); }
	static int blocked(const Node *p_node) { return p_node->data.blocked; }
};

namespace {

std::vector<std::string> node_event_log;

// A detached node made for a worker thread to offer.
Node *worker_node = nullptr;
Node *loose_worker_node() {
	worker_node = memnew(Node);
	return worker_node;
}

// A node that logs its notifications, hooks and signals.
class LogNode : public Node {
	OVCLASS(LogNode, Node);

public:
	// Run once on NOTIFICATION_READY, for handlers that change the tree.
	std::function<void(LogNode *)> on_ready;

	std::string tag() const { return to_std(String(get_name())); }
	void log(const std::string &p_what) { node_event_log.push_back(tag() + " " + p_what); }

	void _notification(int p_what) {
		switch (p_what) {
			case NOTIFICATION_ENTER_TREE:
				log("ENTER");
				break;
			case NOTIFICATION_EXIT_TREE:
				log("EXIT");
				break;
			case NOTIFICATION_READY:
				log("READY");
				if (on_ready) {
					on_ready(this);
				}
				break;
			case NOTIFICATION_POST_ENTER_TREE:
				log("POST_ENTER");
				break;
			case NOTIFICATION_PARENTED:
				log("PARENTED");
				break;
			case NOTIFICATION_UNPARENTED:
				log("UNPARENTED");
				break;
			case NOTIFICATION_CHILD_ORDER_CHANGED:
				log("CHILD_ORDER");
				break;
		}
	}

	void add_child_notify(Node *p_child) override { log("add_hook"); }
	void remove_child_notify(Node *p_child) override { log("remove_hook"); }
	void move_child_notify(Node *p_child) override { log("move_hook"); }

	void sig(const String &p_name) { log(to_std(p_name)); }
	void sig_node(Node *p_node, const String &p_name) { log(to_std(p_name) + "(" + to_std(String(p_node->get_name())) + ")"); }

	void watch() {
		connect("tree_entered", callable_mp(this, &LogNode::sig).bind(String("tree_entered")));
		connect("tree_exiting", callable_mp(this, &LogNode::sig).bind(String("tree_exiting")));
		connect("tree_exited", callable_mp(this, &LogNode::sig).bind(String("tree_exited")));
		connect("ready", callable_mp(this, &LogNode::sig).bind(String("ready")));
		connect("child_order_changed", callable_mp(this, &LogNode::sig).bind(String("child_order_changed")));
		connect("child_entered_tree", callable_mp(this, &LogNode::sig_node).bind(String("child_entered_tree")));
		connect("child_exiting_tree", callable_mp(this, &LogNode::sig_node).bind(String("child_exiting_tree")));
	}

	static LogNode *make(const char *p_name) {
		LogNode *n = memnew(LogNode);
		n->set_name(p_name);
		n->watch();
		return n;
	}
};

// Logs the tree's signals.
class TreeLog : public Object {
	OVCLASS(TreeLog, Object);

public:
	void changed() { node_event_log.push_back("tree tree_changed"); }
	void added(Node *p_node) { node_event_log.push_back("tree node_added(" + to_std(String(p_node->get_name())) + ")"); }
	void removed(Node *p_node) { node_event_log.push_back("tree node_removed(" + to_std(String(p_node->get_name())) + ")"); }
};

// A scene tree whose root has entered, and an error capture.
class SceneNodeTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	SceneTree *tree = nullptr;

	void SetUp() override {
		Node::_init_node_hrcr_count();
		node_event_log.clear();
		tree = memnew(SceneTree);
		tree->initialize();
	}
	void TearDown() override {
		tree->finalize();
		memdelete(tree);
	}
	Window *root() { return tree->get_root(); }

	static Node *named(const char *p_name) {
		Node *n = memnew(Node);
		n->set_name(p_name);
		return n;
	}
	static std::vector<std::string> names(const TypedArray<Node> &p_nodes) {
		std::vector<std::string> out;
		for (int i = 0; i < p_nodes.size(); i++) {
			out.push_back(to_std(String(Object::cast_to<Node>(p_nodes[i])->get_name())));
		}
		return out;
	}
};

using Names = std::vector<std::string>;

TEST_F(SceneNodeTest, ChildZonesOrderAndIndices) {
	Node *p = named("P");
	Node *a = named("A");
	Node *b = named("B");
	Node *f = named("F");
	Node *k = named("K");
	p->add_child(a);
	p->add_child(k, false, Node::INTERNAL_MODE_BACK);
	p->add_child(f, false, Node::INTERNAL_MODE_FRONT);
	p->add_child(b);

	EXPECT_EQ(names(p->get_children()), (Names{ "A", "B" }));
	EXPECT_EQ(names(p->get_children(true)), (Names{ "F", "A", "B", "K" }));
	EXPECT_EQ(p->get_child_count(), 2);
	EXPECT_EQ(p->get_child_count(true), 4);
	EXPECT_EQ(a->get_index(false), 0);
	EXPECT_EQ(a->get_index(true), 1);
	EXPECT_EQ(k->get_index(true), 3);
	EXPECT_EQ(p->get_child(-1), b);
	EXPECT_EQ(p->get_child(-1, true), k);
	EXPECT_EQ(p->get_child(2), nullptr);

	capture.clear();
	EXPECT_EQ(f->get_index(false), -1);
	EXPECT_EQ(count_text(capture, "Node is internal. Can't get index with 'include_internal' being false."), 1);

	// Removing and adding again appends at the end of the zone; a detached node keeps its name.
	p->remove_child(a);
	EXPECT_EQ(a->get_index(), -1);
	EXPECT_EQ(to_std(String(a->get_name())), "A");
	p->add_child(a);
	EXPECT_EQ(names(p->get_children(true)), (Names{ "F", "B", "A", "K" }));

	// Siblings go right after the node, in its zone.
	Node *s = named("S");
	b->add_sibling(s);
	EXPECT_EQ(names(p->get_children(true)), (Names{ "F", "B", "S", "A", "K" }));
	Node *t = named("T");
	k->add_sibling(t);
	EXPECT_EQ(names(p->get_children(true)), (Names{ "F", "B", "S", "A", "K", "T" }));
	EXPECT_EQ(t->get_internal_mode(), Node::INTERNAL_MODE_BACK);
	memdelete(p);
}

TEST_F(SceneNodeTest, MoveChildInsideItsZone) {
	struct Case {
		const char *child;
		int to;
		Names expected;
		const char *error; // Null when the move is valid.
	};
	const Case cases[] = {
		{ "A", -1, { "F", "B", "C", "A", "K" }, nullptr },
		{ "A", 3, { "F", "B", "C", "A", "K" }, nullptr },
		{ "C", 0, { "F", "C", "A", "B", "K" }, nullptr },
		{ "A", 4, { "F", "A", "B", "C", "K" }, "Invalid new child index: 4." },
		{ "F", 1, { "F", "A", "B", "C", "K" }, "Invalid new child index: 1. Child is internal." },
		{ "K", -1, { "F", "A", "B", "C", "K" }, nullptr },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.child) + " to " + std::to_string(c.to));
		LogNode *p = LogNode::make("P");
		p->add_child(named("F"), false, Node::INTERNAL_MODE_FRONT);
		p->add_child(named("A"));
		p->add_child(named("B"));
		p->add_child(named("C"));
		p->add_child(named("K"), false, Node::INTERNAL_MODE_BACK);
		capture.clear();
		node_event_log.clear();
		p->move_child(p->get_node(NodePath(c.child)), c.to);
		EXPECT_EQ(names(p->get_children(true)), c.expected);
		if (c.error) {
			EXPECT_EQ(count_text(capture, c.error), 1);
		} else {
			EXPECT_TRUE(capture.errors.empty());
		}
		for (int i = 0; i < p->get_child_count(true); i++) {
			EXPECT_EQ(p->get_child(i, true)->get_index(true), i);
		}
		memdelete(p);
	}
	// A move to the node's own place sends nothing.
	LogNode *p = LogNode::make("P");
	Node *a = named("A");
	p->add_child(a);
	node_event_log.clear();
	p->move_child(a, 0);
	p->move_child(a, 1);
	EXPECT_TRUE(node_event_log.empty());
	memdelete(p);
}

TEST_F(SceneNodeTest, StructureChangesThatWouldBreakTheTreeAreRefused) {
	Node *a = named("A");
	Node *b = named("B");
	Node *c = named("C");
	a->add_child(b);
	b->add_child(c);
	Node *loose = memnew(Node);

	struct Case {
		std::function<void()> act;
		const char *error;
	};
	const Case cases[] = {
		// A node's ancestor as its child would close a cycle.
		{ [&] { c->add_child(a); }, "Can't add child 'A' to 'C': the child is an ancestor of the node." },
		{ [&] { b->add_child(b); }, "Can't add child 'B' to itself." },
		{ [&] { c->add_child(b); }, "Can't add child 'B' to 'C', already has a parent 'A'." },
		{ [&] { b->reparent(c); }, "Can't reparent 'B' to 'C': the new parent is a descendant of the node." },
		{ [&] { c->add_child(loose, false, Node::InternalMode(3)); }, "Invalid internal mode 3: expected 0 (disabled), 1 (front) or 2 (back)." },
		{ [&] { c->add_child(loose, false, Node::InternalMode(-1)); }, "Invalid internal mode -1: expected 0 (disabled), 1 (front) or 2 (back)." },
	};
	for (const Case &k : cases) {
		capture.clear();
		k.act();
		EXPECT_EQ(count_text(capture, k.error), 1) << k.error;
		EXPECT_EQ(a->get_parent(), nullptr);
		EXPECT_EQ(b->get_parent(), a);
		EXPECT_EQ(c->get_parent(), b);
		EXPECT_EQ(c->get_child_count(true), 0);
		EXPECT_EQ(a->get_child_count(true), 1);
		EXPECT_EQ(loose->get_parent(), nullptr);
	}
	memdelete(loose);

	// A new parent that is busy walking its children is refused before the node leaves its parent.
	LogNode *busy = LogNode::make("Busy");
	LogNode *child = LogNode::make("Kid");
	busy->add_child(child);
	child->on_ready = [&](LogNode *) { c->reparent(busy); };
	capture.clear();
	root()->add_child(busy);
	EXPECT_EQ(count_text(capture, "Parent node is busy setting up children, `add_child()` failed. Consider using `add_child.call_deferred(child)` instead."), 1);
	EXPECT_EQ(c->get_parent(), b);
	child->on_ready = nullptr;

	// Another thread may not change a node inside the tree.
	capture.clear();
	std::thread([&] { busy->add_child(loose_worker_node()); busy->remove_child(child); busy->move_child(child, 0); busy->set_name("X"); }).join();
	EXPECT_EQ(count_text(capture, "Adding children to a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"add_child\",node)."), 1);
	EXPECT_EQ(count_text(capture, "Removing children from a node inside the SceneTree is only allowed from the main thread. Use call_deferred(\"remove_child\",node)."), 1);
	EXPECT_EQ(count_text(capture, "Moving child node positions inside the SceneTree is only allowed from the main thread. Use call_deferred(\"move_child\",child,index)."), 1);
	EXPECT_EQ(count_text(capture, "Changing the name to nodes inside the SceneTree is only allowed from the main thread. Use `set_name.call_deferred(new_name)`."), 1);
	EXPECT_EQ(child->get_parent(), busy);
	EXPECT_EQ(to_std(String(busy->get_name())), "Busy");
	memdelete(worker_node);
	worker_node = nullptr;
	memdelete(a);
}

TEST_F(SceneNodeTest, ChildWithoutGeneratableNameIsRefused) {
	Node *p = named("P");
	for (uint32_t counter : { 0u, UINT32_MAX }) {
		NodeTestAccess::set_name_counter(counter);
		Node *child = memnew(Node);
		capture.clear();
		p->add_child(child);
		EXPECT_EQ(count_text(capture, "Condition \"!node_hrcr_count.ref()\" is true."), 1);
		EXPECT_EQ(child->get_parent(), nullptr);
		EXPECT_EQ(p->get_child_count(true), 0);
		EXPECT_EQ(NodeTestAccess::name_counter(), counter);
		memdelete(child);
	}
	// A taken name is refused the same way; the child keeps its own.
	NodeTestAccess::set_name_counter(0);
	p->add_child(named("X"));
	Node *dup = named("X");
	p->add_child(dup);
	EXPECT_EQ(dup->get_parent(), nullptr);
	EXPECT_EQ(to_std(String(dup->get_name())), "X");
	EXPECT_EQ(p->get_child_count(true), 1);
	memdelete(dup);
	memdelete(p);
	Node::_init_node_hrcr_count();
}

TEST_F(SceneNodeTest, EnterAndLeaveOrder) {
	TreeLog *tl = memnew(TreeLog);
	LogNode *a = LogNode::make("A");
	root()->add_child(a);
	LogNode *b = LogNode::make("B");
	LogNode *c = LogNode::make("C");
	b->add_child(c);
	tree->connect("tree_changed", callable_mp(tl, &TreeLog::changed));
	tree->connect("node_added", callable_mp(tl, &TreeLog::added));
	tree->connect("node_removed", callable_mp(tl, &TreeLog::removed));

	struct Case {
		const char *what;
		std::function<void()> act;
		Names expected;
	};
	const Case cases[] = {
		{ "add", [&] { a->add_child(b); },
				{ "B PARENTED", "B ENTER", "B tree_entered", "tree node_added(B)", "A child_entered_tree(B)",
						"C ENTER", "C tree_entered", "tree node_added(C)", "B child_entered_tree(C)",
						"C POST_ENTER", "C READY", "C ready", "B POST_ENTER", "B READY", "B ready",
						"tree tree_changed", "A add_hook", "A CHILD_ORDER", "A child_order_changed" } },
		{ "remove", [&] { a->remove_child(b); },
				{ "C tree_exiting", "C EXIT", "tree node_removed(C)", "B child_exiting_tree(C)", "tree tree_changed",
						"B tree_exiting", "B EXIT", "tree node_removed(B)", "A child_exiting_tree(B)", "tree tree_changed",
						"A remove_hook", "B UNPARENTED", "A CHILD_ORDER", "A child_order_changed", "C tree_exited", "B tree_exited" } },
		// Entering again sends no second READY.
		{ "add again", [&] { a->add_child(b); },
				{ "B PARENTED", "B ENTER", "B tree_entered", "tree node_added(B)", "A child_entered_tree(B)",
						"C ENTER", "C tree_entered", "tree node_added(C)", "B child_entered_tree(C)",
						"C POST_ENTER", "B POST_ENTER", "tree tree_changed", "A add_hook", "A CHILD_ORDER", "A child_order_changed" } },
		{ "remove again", [&] { a->remove_child(b); }, {} },
		{ "after request_ready", [&] { b->request_ready(); a->add_child(b); },
				{ "B PARENTED", "B ENTER", "B tree_entered", "tree node_added(B)", "A child_entered_tree(B)",
						"C ENTER", "C tree_entered", "tree node_added(C)", "B child_entered_tree(C)",
						"C POST_ENTER", "B POST_ENTER", "B READY", "B ready", "tree tree_changed", "A add_hook", "A CHILD_ORDER", "A child_order_changed" } },
	};
	const int base_count = tree->get_node_count();
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		node_event_log.clear();
		c.act();
		if (!c.expected.empty()) {
			EXPECT_EQ(node_event_log, c.expected);
		}
	}
	EXPECT_EQ(tree->get_node_count(), base_count + 2);
	EXPECT_TRUE(b->is_node_ready());
	EXPECT_EQ(c->get_depth(), a->get_depth() + 2);
	memdelete(tl);
}

TEST_F(SceneNodeTest, ChangesFromInsideAWalkAreRefusedAsBusy) {
	LogNode *a = LogNode::make("A");
	LogNode *b = LogNode::make("B");
	a->add_child(b);
	Node *extra = memnew(Node);
	b->on_ready = [&](LogNode *) { a->add_child(extra); };
	root()->add_child(a);
	EXPECT_EQ(count_text(capture, "Parent node is busy setting up children, `add_child()` failed. Consider using `add_child.call_deferred(child)` instead."), 1);
	EXPECT_EQ(extra->get_parent(), nullptr);
	EXPECT_EQ(NodeTestAccess::blocked(a), 0);
	memdelete(extra);

	// Freeing itself from inside its parent's walk is refused; the node stays in place.
	LogNode *c = LogNode::make("C");
	c->on_ready = [](LogNode *p_self) { memdelete(p_self); };
	LogNode *d = LogNode::make("D");
	d->add_child(c);
	capture.clear();
	root()->add_child(d);
	EXPECT_EQ(count_text(capture, "Attempted to free a node while it or its parent is walking its children. This is not permitted, use queue_free() instead. Node has not been freed."), 1);
	EXPECT_EQ(c->get_parent(), d);
	EXPECT_TRUE(c->is_inside_tree());
	c->on_ready = nullptr;
	memdelete(d);
	EXPECT_EQ(root()->get_child_count(true), 1);

	// A node added directly may free itself in its own ready handler: the add stops there.
	LogNode *self_freeing = LogNode::make("E");
	self_freeing->on_ready = [](LogNode *p_self) { memdelete(p_self); };
	capture.clear();
	node_event_log.clear();
	root()->add_child(self_freeing);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(root()->get_child_count(true), 1);
	EXPECT_EQ(node_event_log.back(), "E tree_exited");
}

TEST_F(SceneNodeTest, FreeingAParentFreesChildrenLastAddedFirst) {
	LogNode *p = LogNode::make("P");
	root()->add_child(p);
	p->add_child(LogNode::make("X"));
	p->add_child(LogNode::make("Y"));
	node_event_log.clear();
	memdelete(p);
	const Names expected = { "Y tree_exiting", "Y EXIT", "P child_exiting_tree(Y)",
		"X tree_exiting", "X EXIT", "P child_exiting_tree(X)",
		"P tree_exiting", "P EXIT", "P UNPARENTED",
		"Y tree_exited", "X tree_exited", "P tree_exited",
		"P remove_hook", "Y UNPARENTED", "P CHILD_ORDER", "P child_order_changed",
		"P remove_hook", "X UNPARENTED", "P CHILD_ORDER", "P child_order_changed" };
	EXPECT_EQ(node_event_log, expected);
	EXPECT_EQ(root()->get_child_count(true), 0);
}

TEST_F(SceneNodeTest, PathsAndLookup) {
	Node *main = named("Main");
	Node *level = named("Level");
	Node *node = named("Node");
	Node *sib = named("Sib");
	root()->add_child(main);
	main->add_child(level);
	level->add_child(node);
	level->add_child(sib);

	EXPECT_EQ(to_std(String(node->get_path())), "/root/Main/Level/Node");
	level->set_name("Stage");
	EXPECT_EQ(to_std(String(node->get_path())), "/root/Main/Stage/Node");

	struct PathCase {
		Node *from;
		Node *to;
		const char *expected;
	};
	const PathCase paths[] = {
		{ node, node, "." },
		{ node, level, ".." },
		{ node, sib, "../Sib" },
		{ main, node, "Stage/Node" },
		{ node, main, "../.." },
	};
	for (const PathCase &c : paths) {
		EXPECT_EQ(to_std(String(c.from->get_path_to(c.to))), c.expected);
	}

	struct LookupCase {
		Node *from;
		const char *path;
		Node *expected;
	};
	const LookupCase lookups[] = {
		{ node, ".", node },
		{ node, "..", level },
		{ node, "../Sib", sib },
		{ main, "Stage/Node", node },
		{ node, "/root/Main", main },
		{ node, "/x/root/Main", main },
		{ node, "/Main", nullptr },
		{ main, "Missing", nullptr },
		{ root(), "..", nullptr },
	};
	for (const LookupCase &c : lookups) {
		EXPECT_EQ(c.from->get_node_or_null(NodePath(c.path)), c.expected) << c.path;
		EXPECT_EQ(c.from->has_node(NodePath(c.path)), c.expected != nullptr) << c.path;
	}
	capture.clear();
	EXPECT_EQ(main->get_node(NodePath("Missing")), nullptr);
	EXPECT_EQ(count_text(capture, "Node not found: \"Missing\" (relative to \"/root/Main\")."), 1);

	// Outside a tree.
	Node *loose = named("Loose");
	capture.clear();
	EXPECT_EQ(loose->get_path(), NodePath());
	EXPECT_EQ(loose->get_node_or_null(NodePath("/root")), nullptr);
	EXPECT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(loose->get_path_to(node), NodePath());
	EXPECT_EQ(count_text(capture, "Parameter \"common_parent\" is null."), 1);
	memdelete(loose);

	// Tree order.
	EXPECT_TRUE(node->is_greater_than(level));
	EXPECT_FALSE(level->is_greater_than(node));
	EXPECT_TRUE(sib->is_greater_than(node));
	EXPECT_FALSE(node->is_greater_than(sib));
	EXPECT_FALSE(node->is_greater_than(node));
	EXPECT_TRUE(main->is_ancestor_of(node));
	EXPECT_FALSE(node->is_ancestor_of(node));
}

TEST_F(SceneNodeTest, UniqueNamesInPathsAndOwners) {
	Node *scene = named("Scene");
	Node *box = named("Box");
	Node *panel = named("Panel");
	Node *label = named("Label");
	Node *other = named("Other");
	root()->add_child(scene);
	scene->add_child(box);
	scene->add_child(panel);
	panel->add_child(label);
	box->add_child(other);
	for (Node *n : { box, panel, label, other }) {
		n->set_owner(scene);
	}
	panel->set_unique_name_in_owner(true);
	box->set_unique_name_in_owner(true);

	EXPECT_EQ(scene->get_node(NodePath("%Panel/Label")), label);
	EXPECT_EQ(other->get_node(NodePath("%Panel")), panel);
	EXPECT_EQ(to_std(String(other->get_path_to(label, true))), "%Panel/Label");
	Node *loose_target = named("T");
	scene->add_child(loose_target);
	loose_target->set_owner(scene);
	EXPECT_EQ(to_std(String(other->get_path_to(loose_target, true))), "%Box/../T");

	// Renaming moves the key.
	panel->set_name("Board");
	EXPECT_EQ(scene->get_node_or_null(NodePath("%Panel")), nullptr);
	EXPECT_EQ(scene->get_node_or_null(NodePath("%Board")), panel);

	// A second claim of the same name is refused with a warning and clears the flag.
	Node *board2 = named("Board");
	box->add_child(board2);
	board2->set_owner(scene);
	capture.clear();
	board2->set_unique_name_in_owner(true);
	EXPECT_FALSE(board2->is_unique_name_in_owner());
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(scene->get_node_or_null(NodePath("%Board")), panel);

	// An owner that is not an ancestor is refused and the old owner is gone.
	capture.clear();
	label->set_owner(box);
	EXPECT_EQ(count_text(capture, "Invalid owner. Owner must be an ancestor in the tree."), 1);
	EXPECT_EQ(label->get_owner(), nullptr);

	// Reparenting below the owner keeps the owners of the moved branch.
	other->reparent(panel);
	EXPECT_EQ(other->get_owner(), scene);
	EXPECT_EQ(other->get_parent(), panel);

	// Leaving the owner's branch drops the owner and its unique name.
	scene->remove_child(box);
	EXPECT_EQ(box->get_owner(), nullptr);
	EXPECT_EQ(scene->get_node_or_null(NodePath("%Box")), nullptr);
	memdelete(box);
}

TEST_F(SceneNodeTest, GeneratedAndReadableNames) {
	Node *p = named("P");
	Node *first = memnew(Node);
	p->add_child(first);
	EXPECT_EQ(to_std(String(first->get_name())), "@Node@2");
	Node *second = memnew(Window);
	p->add_child(second);
	EXPECT_EQ(to_std(String(second->get_name())), "@Window@3");

	ProjectSettings *settings = memnew(ProjectSettings);
	struct Case {
		int separator;
		const char *taken;
		const char *expected;
	};
	const Case cases[] = {
		{ 0, "Enemy", "Enemy2" },
		{ 0, "Node7", "Node8" },
		{ 0, "Node19", "Node20" },
		{ 1, "Enemy", "Enemy 2" },
		{ 1, "Enemy 9", "Enemy 10" },
		{ 1, "Enemy9", "Enemy9 2" },
		{ 2, "Enemy", "Enemy_2" },
		{ 3, "Enemy", "Enemy-2" },
		{ 7, "Enemy", "Enemy 2" },
	};
	for (const Case &c : cases) {
		settings->set_setting("editor/naming/node_name_num_separator", c.separator);
		Node *q = named("Q");
		q->add_child(named(c.taken));
		Node *n = named(c.taken);
		q->add_child(n, true);
		EXPECT_EQ(to_std(String(n->get_name())), c.expected) << c.taken << " with separator " << c.separator;
		memdelete(q);
	}
	settings->set_setting("editor/naming/node_name_num_separator", 0);

	// Names lose the characters that paths use; renaming to a sibling's name gets a serial form.
	Node *a = named("a.b:c/d");
	EXPECT_EQ(to_std(String(a->get_name())), "a_b_c_d");
	a->set_name("x@y");
	EXPECT_EQ(to_std(String(a->get_name())), "x_y");
	capture.clear();
	a->set_name("");
	EXPECT_EQ(count_text(capture, "Condition \"p_name.is_empty()\" is true."), 1);
	EXPECT_EQ(to_std(String(a->get_name())), "x_y");
	p->add_child(named("Enemy"));
	p->add_child(a);
	a->set_name("Enemy");
	EXPECT_EQ(to_std(String(a->get_name())), "Enemy2");
	EXPECT_EQ(p->get_node_or_null(NodePath("Enemy2")), a);
	EXPECT_EQ(names(p->get_children()), (Names{ "@Node@2", "@Window@3", "Enemy", "Enemy2" }));
	memdelete(p);
	memdelete(settings);
}

TEST_F(SceneNodeTest, PropagatedNotificationsReachTheSubtreeOnce) {
	LogNode *a = LogNode::make("A");
	LogNode *b = LogNode::make("B");
	LogNode *c = LogNode::make("C");
	a->add_child(b);
	a->add_child(c);
	node_event_log.clear();
	a->propagate_notification(Node::NOTIFICATION_READY);
	EXPECT_EQ(node_event_log, (Names{ "A READY", "B READY", "C READY" }));

	// An accessibility update of a node without an element is reported and does nothing.
	capture.clear();
	a->notification(Node::NOTIFICATION_ACCESSIBILITY_UPDATE);
	a->notification(Node::NOTIFICATION_ACCESSIBILITY_INVALIDATE);
	EXPECT_EQ(count_text(capture, "Condition \"ae.is_null()\" is true."), 1);
	EXPECT_EQ(capture.errors.size(), 1u);
	memdelete(a);
}

} // namespace

namespace {

TEST_F(SceneNodeTest, SearchesByPatternTypeAndOwner) {
	Node *scene = named("Scene");
	Node *bar = named("Bar");
	Node *baz = named("Baz");
	Window *bwin = memnew(Window);
	bwin->set_name("Bw");
	Node *code = named("Built");
	scene->add_child(bar);
	bar->add_child(baz);
	scene->add_child(bwin);
	scene->add_child(code);
	for (Node *n : { bar, baz, static_cast<Node *>(bwin) }) {
		n->set_owner(scene);
	}

	EXPECT_EQ(scene->find_child("B*"), bar);
	EXPECT_EQ(scene->find_child("Ba?"), bar);
	EXPECT_EQ(scene->find_child("Baz"), baz);
	EXPECT_EQ(scene->find_child("Baz", false), nullptr);
	EXPECT_EQ(scene->find_child("Built"), nullptr);
	EXPECT_EQ(scene->find_child("Built", true, false), code);
	EXPECT_EQ(names(scene->find_children("B*")), (Names{ "Bar", "Baz", "Bw" }));
	EXPECT_EQ(names(scene->find_children("", "Window")), (Names{ "Bw" }));
	EXPECT_EQ(names(scene->find_children("*", "Node", true, false)), (Names{ "Bar", "Baz", "Bw", "Built" }));
	EXPECT_EQ(baz->find_parent("S*"), scene);
	EXPECT_EQ(baz->find_parent(""), nullptr);

	capture.clear();
	EXPECT_EQ(scene->find_child(""), nullptr);
	EXPECT_EQ(scene->find_children("", "").size(), 0);
	EXPECT_EQ(capture.errors.size(), 2u);
	memdelete(scene);
}

TEST_F(SceneNodeTest, QueueFreeDeletesAtTheEndOfTheFrame) {
	Node *n = named("N");
	root()->add_child(n);
	const ObjectID id = n->get_instance_id();
	n->queue_free();
	n->queue_free(); // Queued twice; the second finds it gone.
	EXPECT_TRUE(n->is_queued_for_deletion());
	EXPECT_NE(ObjectDB::get_instance(id), nullptr);
	tree->process(0.016);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
	EXPECT_EQ(root()->get_child_count(true), 0);

	// A detached node goes through the main tree too.
	Node *loose = named("Loose");
	const ObjectID loose_id = loose->get_instance_id();
	loose->queue_free();
	tree->process(0.016);
	EXPECT_EQ(ObjectDB::get_instance(loose_id), nullptr);

	// Counted objects are refused: their references own them.
	Ref<RefCounted> counted;
	counted.instantiate();
	capture.clear();
	tree->queue_delete(counted.ptr());
	EXPECT_EQ(count_text(capture, "Can't queue a reference-counted object for deletion; drop its references instead."), 1);
	tree->process(0.016);
	EXPECT_EQ(counted->get_reference_count(), 1);
}

} // namespace

namespace {

// A node with a resource property, for the node-and-resource lookups.
class TexturedNode : public Node {
	OVCLASS(TexturedNode, Node);

public:
	Ref<Resource> texture;
	void set_texture(const Ref<Resource> &p_texture) { texture = p_texture; }
	Ref<Resource> get_texture() const { return texture; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_texture", "texture"), &TexturedNode::set_texture);
		ClassDB::bind_method(D_METHOD("get_texture"), &TexturedNode::get_texture);
		ADD_PROPERTY(PropertyInfo(Variant::OBJECT, "texture", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), "set_texture", "get_texture");
	}
};

TEST_F(SceneNodeTest, NodeAndResourceLookup) {
	Node *top = named("Top");
	TexturedNode *sprite = memnew(TexturedNode);
	sprite->set_name("Sprite");
	top->add_child(sprite);
	Ref<Resource> tex;
	tex.instantiate();
	tex->set_name("tex");
	sprite->set_texture(tex);

	struct Case {
		const char *path;
		bool found;
		bool resource;
		Names leftover;
	};
	const Case cases[] = {
		{ "Sprite", true, false, {} },
		{ "Sprite:texture:resource_name", true, true, { "resource_name" } },
		{ "Sprite:texture", true, true, {} },
		{ "Sprite:missing", false, false, {} },
		{ "Nope:texture", false, false, {} },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.path);
		Ref<Resource> res;
		Vector<StringName> leftover;
		Node *node = top->get_node_and_resource(NodePath(c.path), res, leftover, false);
		EXPECT_EQ(node != nullptr, c.found);
		EXPECT_EQ(res.is_valid(), c.resource);
		if (c.resource) {
			EXPECT_EQ(res, tex);
		}
		Names left;
		for (const StringName &s : leftover) {
			left.push_back(to_std(String(s)));
		}
		if (c.found) {
			EXPECT_EQ(left, c.leftover);
		}
		EXPECT_EQ(top->has_node_and_resource(NodePath(c.path)), c.found);
	}
	memdelete(top);
}

} // namespace

namespace {

TEST_F(SceneNodeTest, EnteringJoinsTheViewportInputGroupsAndInheritsInterpolation) {
	Node *n = named("N");
	n->set_process_input(true);
	n->set_process_unhandled_key_input(true);
	const String id = String::num_uint64(uint64_t(root()->get_instance_id()));
	const StringName input_group("_vp_input" + id);
	const StringName key_group("_vp_unhandled_key_input" + id);
	EXPECT_FALSE(n->is_in_group(input_group));

	Node *off = named("Off");
	off->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_OFF);
	Node *below = named("Below");
	off->add_child(below);
	root()->add_child(off);
	off->add_child(n);
	EXPECT_TRUE(n->is_in_group(input_group));
	EXPECT_TRUE(n->is_in_group(key_group));
	EXPECT_FALSE(n->is_in_group(StringName("_vp_shortcut_input" + id)));
	EXPECT_TRUE(tree->has_group(input_group));
	EXPECT_EQ(n->get_viewport(), root());
	EXPECT_EQ(n->get_window(), root());
	EXPECT_FALSE(n->is_physics_interpolated());
	EXPECT_FALSE(below->is_physics_interpolated());

	off->remove_child(n);
	EXPECT_FALSE(n->is_in_group(input_group));
	EXPECT_FALSE(tree->has_group(input_group));
	EXPECT_EQ(n->get_viewport(), nullptr);
	memdelete(n);
}

} // namespace

/* Construction, teardown and translation. */

TEST_F(SceneNodeTest, NewNodeStartsInItsInitialState) {
	capture.clear(); // The root's own reports on entering.
	Node *n = memnew(Node);
	EXPECT_EQ(n->get_index(false), -1);
	EXPECT_EQ(n->get_index(true), -1);
	EXPECT_EQ(n->get_multiplayer_authority(), 1);
	EXPECT_FALSE(n->is_node_ready());
	EXPECT_TRUE(n->is_physics_interpolated());
	EXPECT_TRUE(n->can_auto_translate());
	EXPECT_EQ(n->get_process_mode(), Node::PROCESS_MODE_INHERIT);
	EXPECT_EQ(n->get_physics_interpolation_mode(), Node::PHYSICS_INTERPOLATION_MODE_INHERIT);
	EXPECT_EQ(n->get_auto_translate_mode(), Node::AUTO_TRANSLATE_MODE_INHERIT);
	EXPECT_EQ(n->get_process_thread_group(), Node::PROCESS_THREAD_GROUP_INHERIT);
	EXPECT_EQ(int64_t(n->get_process_thread_messages()), 0);
	EXPECT_EQ(n->get_process_thread_group_order(), 0);
	EXPECT_EQ(n->get_process_priority(), 0);
	EXPECT_EQ(n->get_physics_process_priority(), 0);
	EXPECT_FALSE(n->is_processing());
	EXPECT_FALSE(n->is_physics_processing());
	EXPECT_FALSE(n->is_processing_internal());
	EXPECT_FALSE(n->is_physics_processing_internal());
	EXPECT_FALSE(n->is_processing_input());
	EXPECT_FALSE(n->is_processing_unhandled_key_input());
	EXPECT_FALSE(n->_is_physics_interpolation_reset_requested());
	EXPECT_FALSE(n->_is_physics_interpolated_client_side());
	EXPECT_FALSE(n->_is_using_identity_transform());
	EXPECT_FALSE(n->get_scene_instance_load_placeholder());
	EXPECT_FALSE(n->is_displayed_folded());
	EXPECT_FALSE(n->is_unique_name_in_owner());
	EXPECT_EQ(n->get_internal_mode(), Node::INTERNAL_MODE_DISABLED);
	EXPECT_EQ(n->get_depth(), -1);
	EXPECT_EQ(n->get_child_count(true), 0);
	EXPECT_EQ(n->get_parent(), nullptr);
	EXPECT_EQ(n->get_owner(), nullptr);
	EXPECT_EQ(n->get_viewport(), nullptr);
	EXPECT_EQ(n->get_name(), StringName());
	EXPECT_TRUE(n->get_scene_file_path().is_empty());
	EXPECT_TRUE(n->get_editor_description().is_empty());
	EXPECT_EQ(n->get_node_rpc_config(), Variant());
	EXPECT_TRUE(n->is_class_ptr(Node::get_class_ptr_static()));
	EXPECT_TRUE(n->is_class_ptr(Object::get_class_ptr_static()));
	EXPECT_FALSE(n->is_class_ptr(Window::get_class_ptr_static()));
	EXPECT_NE(n->get_known_bases() & Object::KNOWN_BASE_NODE, 0u);
	EXPECT_TRUE(capture.errors.empty());

	// Outside a tree the tree is reported missing at every call.
	EXPECT_EQ(n->get_tree(), nullptr);
	EXPECT_EQ(n->get_tree(), nullptr);
	EXPECT_EQ(count_text(capture, "Parameter \"data.tree\" is null."), 2);
	ASSERT_FALSE(capture.errors.empty());
	EXPECT_EQ(capture.errors.back().function, "get_tree");
	memdelete(n);

	Node *inside = named("Inside");
	root()->add_child(inside);
	capture.clear();
	EXPECT_EQ(inside->get_tree(), tree);
	EXPECT_TRUE(capture.errors.empty());
	memdelete(inside);

	// Callers that fall back to the tree singleton outside a tree ask
	// quietly: a tween for a loose node comes without a report.
	ASSERT_EQ(SceneTree::get_singleton(), tree);
	Node *loose = memnew(Node);
	Ref<Tween> tween = loose->create_tween();
	EXPECT_TRUE(tween.is_valid());
	EXPECT_TRUE(capture.errors.empty());
	memdelete(loose);
}

TEST_F(SceneNodeTest, AutoTranslationFollowsTheNearestDecidingAncestor) {
	if (!ClassDB::class_exists("TranslationServer")) {
		ClassDB::register_class<Translation>();
		ClassDB::register_class<TranslationDomain>();
		ClassDB::register_class<TranslationServer>();
	}
	ASSERT_EQ(TranslationServer::get_singleton(), nullptr);
	TranslationServer *ts = memnew(TranslationServer);
	ts->set_locale("fr");
	Ref<Translation> fr;
	fr.instantiate();
	fr->set_locale("fr");
	fr->add_message("hello", "bonjour");
	fr->add_message("apple", "pomme");
	ts->add_translation(fr);
	capture.clear();

	// Outside a tree an inheriting node translates: the cached flag starts true.
	Node *loose = memnew(Node);
	EXPECT_EQ(to_std(loose->atr("hello")), "bonjour");
	EXPECT_EQ(to_std(loose->atr("unknown")), "unknown");

	// Under a disabled parent the message comes back unchanged.
	Node *parent = named("Parent");
	Node *child = named("Child");
	parent->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_DISABLED);
	parent->add_child(child);
	EXPECT_EQ(to_std(child->atr("hello")), "hello");
	EXPECT_EQ(call_bound("Node", child, "atr", { "hello" }), Variant("hello"));

	// Inside a tree a switch of the parent marks the cache stale: it translates again.
	root()->add_child(parent);
	EXPECT_EQ(to_std(child->atr("hello")), "hello");
	parent->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_ALWAYS);
	EXPECT_EQ(to_std(child->atr("hello")), "bonjour");
	EXPECT_EQ(call_bound("Node", child, "atr", { "hello" }), Variant("bonjour"));
	// The node's own mode decides before any ancestor.
	child->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_DISABLED);
	EXPECT_EQ(to_std(child->atr("hello")), "hello");

	// With auto-translation off, atr_n picks the singular for 1 only.
	const struct {
		int n;
		const char *expected;
	} counts[] = { { 1, "apple" }, { 0, "apples" }, { 2, "apples" }, { -1, "apples" } };
	for (const auto &c : counts) {
		EXPECT_EQ(to_std(child->atr_n("apple", "apples", c.n)), c.expected) << c.n;
	}
	// Translating, the message goes to the translation's plural lookup.
	child->set_auto_translate_mode(Node::AUTO_TRANSLATE_MODE_ALWAYS);
	EXPECT_EQ(to_std(child->atr_n("apple", "apples", 1)), "pomme");
	EXPECT_TRUE(capture.errors.empty());

	memdelete(parent);
	memdelete(loose);
	memdelete(ts);
}

TEST_F(SceneNodeTest, DestroyingALinkedNodeUnlinksItFirst) {
	// A node destroyed without the pre-delete handling, still listed by its
	// parent: reported, then taken out of the parent's tables.
	capture.clear();
	Node *parent = named("Parent");
	Node *owned = named("Owned");
	{
		Node stack_child;
		stack_child.set_name("StackChild");
		parent->add_child(&stack_child);
		stack_child.add_child(owned);
		owned->set_owner(&stack_child);
		EXPECT_EQ(parent->get_child_count(), 1);
	}
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"data.parent\" is true.");
	EXPECT_EQ(capture.errors[0].function, "~Node");
	EXPECT_EQ(parent->get_child_count(true), 0);
	EXPECT_EQ(parent->get_node_or_null(NodePath("StackChild")), nullptr);
	// Its child lives on without parent or owner.
	EXPECT_EQ(owned->get_parent(), nullptr);
	EXPECT_EQ(owned->get_owner(), nullptr);
	memdelete(owned);
	// Freeing the parent touches no freed child.
	memdelete(parent);

	// The same inside a tree: the node leaves the tree as a removal would.
	capture.clear();
	Node *in_tree = named("InTree");
	root()->add_child(in_tree);
	const int count = tree->get_node_count();
	{
		Node stack_child;
		stack_child.set_name("StackChild");
		stack_child.add_to_group("stacked");
		in_tree->add_child(&stack_child);
		EXPECT_EQ(tree->get_node_count(), count + 1);
		EXPECT_TRUE(tree->has_group("stacked"));
	}
	EXPECT_EQ(count_text(capture, "Condition \"data.parent\" is true."), 1);
	EXPECT_EQ(tree->get_node_count(), count);
	EXPECT_EQ(in_tree->get_child_count(true), 0);
	List<Node *> members;
	tree->get_nodes_in_group("stacked", &members);
	EXPECT_TRUE(members.is_empty());
	memdelete(in_tree);
}

TEST_F(SceneNodeTest, DestructorReleasesSceneStatesAndGroups) {
	capture.clear();
	Ref<SceneState> state;
	state.instantiate();
	const int refs = state->get_reference_count();
	Node *n = memnew(Node);
	n->set_scene_instance_state(state);
	n->set_scene_inherited_state(state);
	n->add_to_group("a");
	n->add_to_group("b", true);
	EXPECT_EQ(state->get_reference_count(), refs + 2);
	memdelete(n);
	EXPECT_EQ(state->get_reference_count(), refs);
	EXPECT_TRUE(capture.errors.empty());
}
