// Named groups and group calls: the order of members, every call flag, the
// unique deferred calls, the script entries and input groups.

#include "scene_tree_test.h"

#include "core/input/input_event.h"

namespace {

class SceneTreeGroupsTest : public SceneTreeTest {
protected:
	TreeProbe *a = nullptr;
	TreeProbe *b = nullptr;
	TreeProbe *c = nullptr;

	void SetUp() override {
		SceneTreeTest::SetUp();
		a = probe("A", root());
		b = probe("B", root());
		c = probe("C", root());
		// Joined out of tree order.
		c->add_to_group("g");
		a->add_to_group("g");
		b->add_to_group("g");
		TreeProbe::clear();
	}
	void flush_messages() { MessageQueue::get_singleton()->flush(); }
};

} // namespace

TEST_F(SceneTreeGroupsTest, MembersAreReadInTreeOrder) {
	EXPECT_EQ(tree->get_first_node_in_group("g"), a);
	EXPECT_EQ(tree->get_node_count_in_group("g"), 3);
	TypedArray<Node> nodes = tree->get_nodes_in_group("g");
	ASSERT_EQ(nodes.size(), 3);
	EXPECT_EQ(Object::cast_to<Node>(nodes[0]), a);
	EXPECT_EQ(Object::cast_to<Node>(nodes[2]), c);

	// Moving a member re-sorts the group at the next read.
	root()->move_child(a, 2);
	EXPECT_EQ(tree->get_first_node_in_group("g"), b);
	EXPECT_EQ(tree->get_group_members("g")[2], a);

	EXPECT_EQ(tree->get_first_node_in_group("none"), nullptr);
	EXPECT_EQ(tree->get_node_count_in_group("none"), 0);
	EXPECT_TRUE(tree->get_nodes_in_group("none").is_empty());

	// The last member leaving erases the group.
	for (TreeProbe *n : { a, b, c }) {
		n->remove_from_group("g");
	}
	EXPECT_FALSE(tree->has_group("g"));
	EXPECT_EQ(tree->get_node_count_in_group("g"), 0);

	tree->add_to_group("h", a);
	tree->add_to_group("h", a);
	tree->remove_from_group("absent", a);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"E->value.nodes.has(p_node)\" is true. Returning: &E->value", "Condition \"!E\" is true." }));
	EXPECT_EQ(capture.shown()[0], "Already in group: h.");
	EXPECT_EQ(tree->get_node_count_in_group("h"), 1);
	tree->remove_from_group("h", a);
}

TEST_F(SceneTreeGroupsTest, CallFlagsChooseOrderAndTiming) {
	struct Case {
		uint32_t flags;
		std::vector<std::string> now;
		std::vector<std::string> at_flush;
	};
	const std::vector<std::string> forward = { "A:hit1", "B:hit1", "C:hit1" };
	const std::vector<std::string> backward = { "C:hit1", "B:hit1", "A:hit1" };
	const Case cases[] = {
		{ SceneTree::GROUP_CALL_DEFAULT, forward, {} },
		{ SceneTree::GROUP_CALL_REVERSE, backward, {} },
		{ SceneTree::GROUP_CALL_DEFERRED, {}, forward },
		{ SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_REVERSE, {}, backward },
		{ SceneTree::GROUP_CALL_UNIQUE, forward, {} }, // Unique alone calls at once.
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(k.flags);
		TreeProbe::clear();
		tree->call_group_flags(k.flags, "g", "hit", 1);
		EXPECT_EQ(TreeProbe::whats(), k.now);
		TreeProbe::clear();
		flush_messages();
		tree->flush_unique_group_calls();
		EXPECT_EQ(TreeProbe::whats(), k.at_flush);
	}

	// Notifications and property sets walk the same way.
	TreeProbe::clear();
	tree->notify_group_flags(SceneTree::GROUP_CALL_REVERSE, "g", Node::NOTIFICATION_PROCESS);
	tree->set_group_flags(SceneTree::GROUP_CALL_DEFAULT, "g", "mark", 4);
	tree->set_group_flags(SceneTree::GROUP_CALL_DEFERRED, "g", "mark", 5);
	tree->notify_group_flags(SceneTree::GROUP_CALL_DEFERRED, "g", Node::NOTIFICATION_INTERNAL_PROCESS);
	tree->set_group("g", "no_such_property", 1); // Silently nothing.
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "C:process", "B:process", "A:process", "A:mark4", "B:mark4", "C:mark4" }));
	TreeProbe::clear();
	flush_messages();
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "A:mark5", "B:mark5", "C:mark5", "A:internal_process", "B:internal_process", "C:internal_process" }));

	// An absent group does nothing and says nothing.
	tree->call_group("absent", "hit", 1);
	tree->notify_group("absent", 1);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneTreeGroupsTest, UniqueDeferredCallsRunOnceWithTheFirstArguments) {
	TreeProbe *d = probe("D", root());
	d->add_to_group("other");
	const uint32_t unique = SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE;
	tree->call_group_flags(unique, "g", "hit", 1);
	tree->call_group_flags(unique | SceneTree::GROUP_CALL_REVERSE, "other", "hit", 9);
	tree->call_group_flags(unique, "g", "hit", 2); // Same group and method: dropped.
	tree->call_group_flags(unique, "g", "hit_none");
	EXPECT_TRUE(TreeProbe::whats().empty());

	// A unique call asked for while the unique calls run is refused; others queue.
	d->on_hit = [this](TreeProbe *) {
		tree->call_group_flags(SceneTree::GROUP_CALL_DEFERRED | SceneTree::GROUP_CALL_UNIQUE, "g", "hit", 3);
		tree->call_group_flags(SceneTree::GROUP_CALL_DEFERRED, "g", "hit", 4);
	};
	tree->flush_unique_group_calls();
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "A:hit1", "B:hit1", "C:hit1", "D:hit9", "A:hit", "B:hit", "C:hit" }));
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"ugc_locked\" is true." }));
	TreeProbe::clear();
	flush_messages();
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "A:hit4", "B:hit4", "C:hit4" }));

	// The flush left nothing behind and is open again.
	d->on_hit = nullptr;
	tree->call_group_flags(unique, "g", "hit", 6);
	TreeProbe::clear();
	tree->flush_unique_group_calls();
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "A:hit6", "B:hit6", "C:hit6" }));
}

TEST_F(SceneTreeGroupsTest, MembersThatLeaveOrFailDuringACall) {
	// A frees C before the walk reaches it: C is skipped.
	a->on_hit = [this](TreeProbe *) {
		root()->remove_child(c);
		memdelete(c);
		c = nullptr;
	};
	tree->call_group("g", "hit", 1);
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "A:hit1", "C:predelete", "B:hit1" }));
	a->on_hit = nullptr;

	// A missing method is passed over silently; a bad call is reported and the walk goes on.
	Node *plain = memnew(Node);
	plain->set_name("Plain");
	root()->add_child(plain);
	plain->add_to_group("g");
	TreeProbe::clear();
	capture.clear();
	tree->call_group("g", "hit");
	EXPECT_TRUE(TreeProbe::whats().empty());
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.shown()[0].rfind("Error calling group method on node \"A\": ", 0), 0u) << capture.shown()[0];
	capture.clear();
	tree->call_group("g", "hit_none");
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "A:hit", "B:hit" }));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(SceneTreeGroupsTest, ScriptEntriesCheckTheirArguments) {
	struct Case {
		std::vector<Variant> args;
		bool flags_form;
		const char *error; // Null when the call goes through.
		std::vector<std::string> now;
	};
	const Case cases[] = {
		{ { "g", "hit", 3 }, false, nullptr, { "A:hit3", "B:hit3", "C:hit3" } },
		{ { StringName("g"), StringName("hit"), 3 }, false, nullptr, { "A:hit3", "B:hit3", "C:hit3" } },
		{ { "g" }, false, "Condition \"p_argcount < 2\" is true.", {} },
		{ { 5, "hit" }, false, "Condition \"!p_args[0]->is_string()\" is true.", {} },
		{ { "g", 5 }, false, "Condition \"!p_args[1]->is_string()\" is true.", {} },
		{ { 1, "g", "hit", 3 }, true, nullptr, { "C:hit3", "B:hit3", "A:hit3" } },
		{ { 2.0, "g", "hit", 3 }, true, nullptr, {} }, // A float 2 means deferred.
		{ { 0, "g" }, true, "Condition \"p_argcount < 3\" is true.", {} },
		{ { "0", "g", "hit" }, true, "Condition \"!p_args[0]->is_num()\" is true.", {} },
		{ { 0, 1, "hit" }, true, "Condition \"!p_args[1]->is_string()\" is true.", {} },
		{ { 0, "g", 1 }, true, "Condition \"!p_args[2]->is_string()\" is true.", {} },
	};
	for (const Case &k : cases) {
		SCOPED_TRACE(k.error ? k.error : "accepted");
		std::vector<const Variant *> ptrs;
		for (const Variant &v : k.args) {
			ptrs.push_back(&v);
		}
		Callable::CallError ce;
		ce.error = Callable::CallError::CALL_ERROR_INVALID_METHOD;
		TreeProbe::clear();
		capture.clear();
		const Variant ret = k.flags_form ? tree->_call_group_flags(ptrs.data(), int(ptrs.size()), ce) : tree->_call_group(ptrs.data(), int(ptrs.size()), ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(ret.get_type(), Variant::NIL);
		EXPECT_EQ(TreeProbe::whats(), k.now);
		if (k.error) {
			EXPECT_EQ(capture.texts(), std::vector<std::string>{ k.error });
		} else {
			EXPECT_TRUE(capture.errors.empty());
		}
		flush_messages();
	}
}

TEST_F(SceneTreeGroupsTest, InputGroupsGoDeepestFirstUntilHandled) {
	Ref<InputEventAction> action;
	action.instantiate();
	const Ref<InputEvent> event = action;
	for (TreeProbe *n : { a, b, c }) {
		n->add_to_group("in");
	}
	struct Case {
		SceneTree::CallInputType type;
		const char *suffix;
	};
	const Case cases[] = {
		{ SceneTree::CALL_INPUT_TYPE_INPUT, ":input" },
		{ SceneTree::CALL_INPUT_TYPE_SHORTCUT_INPUT, ":shortcut_input" },
		{ SceneTree::CALL_INPUT_TYPE_UNHANDLED_INPUT, ":unhandled_input" },
		{ SceneTree::CALL_INPUT_TYPE_UNHANDLED_KEY_INPUT, ":unhandled_key_input" },
	};
	b->set_process_mode(Node::PROCESS_MODE_DISABLED); // Does not process: skipped.
	for (const Case &k : cases) {
		SCOPED_TRACE(k.suffix);
		TreeProbe::clear();
		tree->call_input_groups("in", k.type, event, root());
		EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ std::string("C") + k.suffix, std::string("A") + k.suffix }));
	}
	b->set_process_mode(Node::PROCESS_MODE_INHERIT);

	// B handles it: A, before B in tree order, gets nothing.
	b->handles_input = true;
	TreeProbe::clear();
	tree->call_input_groups("in", SceneTree::CALL_INPUT_TYPE_INPUT, event, root());
	EXPECT_EQ(TreeProbe::whats(), (std::vector<std::string>{ "C:input", "B:input" }));
	EXPECT_TRUE(capture.errors.empty());
}
