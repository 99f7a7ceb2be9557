// Processing switches, process modes and pausing, priorities and physics interpolation.

#include "node_services_test.h"

namespace {

bool processing_list_holds(LocalVector<Node *> &p_list, const Node *p_node) {
	for (Node *n : p_list) {
		if (n == p_node) {
			return true;
		}
	}
	return false;
}

} // namespace

TEST_F(NodeServicesTest, ProcessingSwitchesFileTheNodeInTheMatchingLists) {
	Node *n = named("N", root());
	SceneTree::ProcessGroup *pg = tree->get_default_process_group();

	n->set_process(true);
	n->set_physics_process(true);
	EXPECT_TRUE(processing_list_holds(pg->process_nodes, n));
	EXPECT_TRUE(processing_list_holds(pg->physics_process_nodes, n));

	n->set_process(false);
	EXPECT_FALSE(processing_list_holds(pg->process_nodes, n));
	EXPECT_TRUE(processing_list_holds(pg->physics_process_nodes, n));
	EXPECT_EQ(pg->physics_process_nodes.size(), 1u); // Not filed twice.

	n->set_physics_process(false);
	n->set_physics_process(false); // Already off: nothing to do.
	EXPECT_FALSE(processing_list_holds(pg->physics_process_nodes, n));

	// Outside the tree only the bits change; entering files the node.
	Node *out = named("Out");
	out->set_process_internal(true);
	EXPECT_TRUE(out->is_processing_internal());
	EXPECT_FALSE(processing_list_holds(pg->process_nodes, out));
	root()->add_child(out);
	EXPECT_TRUE(processing_list_holds(pg->process_nodes, out));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(NodeServicesTest, PauseRuleForEveryMode) {
	struct Case {
		Node::ProcessMode mode;
		bool unpaused;
		bool paused;
	};
	const Case cases[] = {
		{ Node::PROCESS_MODE_PAUSABLE, true, false },
		{ Node::PROCESS_MODE_WHEN_PAUSED, false, true },
		{ Node::PROCESS_MODE_ALWAYS, true, true },
		{ Node::PROCESS_MODE_DISABLED, false, false },
		{ Node::PROCESS_MODE_INHERIT, true, false }, // The root is Pausable.
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.mode));
		Node *n = named("N", root());
		n->set_process_mode(c.mode);
		tree->set_pause(false);
		EXPECT_EQ(n->can_process(), c.unpaused);
		tree->set_pause(true);
		EXPECT_EQ(n->can_process(), c.paused);
		tree->set_pause(false);
		tree->set_suspend(true);
		EXPECT_FALSE(n->can_process());
		tree->set_suspend(false);
		n->get_parent()->remove_child(n);
		memdelete(n);
	}
	EXPECT_TRUE(capture.errors.empty());

	Node *outside = named("Outside");
	EXPECT_FALSE(outside->can_process());
	EXPECT_FALSE(outside->is_enabled());
	EXPECT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(outside->get_process_delta_time(), 0.0);
	memdelete(outside);
}

TEST_F(NodeServicesTest, ModeChangesNotifyTheInheritingBranch) {
	RecordingNode::watched = { Node::NOTIFICATION_PAUSED, Node::NOTIFICATION_UNPAUSED, Node::NOTIFICATION_DISABLED, Node::NOTIFICATION_ENABLED };
	Node *p = named("P", root());
	Node *c = named("C", p);
	named("G", c);
	Node *own = named("Own", c);
	own->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	named("Below", own);

	tree->set_pause(true);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "P:14", "C:14", "G:14" }));

	recorded_notifications.clear();
	c->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "C:15", "G:15" }));

	tree->set_pause(false);
	recorded_notifications.clear();
	p->set_process_mode(Node::PROCESS_MODE_DISABLED);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "P:14", "P:28" }));

	recorded_notifications.clear();
	c->set_process_mode(Node::PROCESS_MODE_INHERIT);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "C:14", "C:28", "G:14", "G:28" }));

	// Pausing reaches When Paused nodes; Always and Disabled nodes hear nothing.
	recorded_notifications.clear();
	own->set_process_mode(Node::PROCESS_MODE_WHEN_PAUSED);
	recorded_notifications.clear();
	tree->set_pause(true);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "Own:15", "Below:15" }));
	tree->set_pause(false);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(NodeServicesTest, RootRefusesInheritWhileInTheTree) {
	root()->set_process_mode(Node::PROCESS_MODE_ALWAYS);
	root()->set_process_mode(Node::PROCESS_MODE_INHERIT);
	EXPECT_EQ(root()->get_process_mode(), Node::PROCESS_MODE_ALWAYS);
	EXPECT_EQ(count_text(capture, "The root node can't be set to Inherit process mode."), 1);

	Node *outside = named("Outside");
	outside->set_process_mode(Node::PROCESS_MODE_DISABLED);
	outside->set_process_mode(Node::PROCESS_MODE_INHERIT);
	EXPECT_EQ(outside->get_process_mode(), Node::PROCESS_MODE_INHERIT);
	memdelete(outside);
}

namespace {

// Records its process steps in the shared log.
class ProcessOrderNode : public Node {
	OVCLASS(ProcessOrderNode, Node);

public:
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PROCESS) {
			recorded_notifications.push_back(to_std(String(get_name())) + ":process");
		} else if (p_what == NOTIFICATION_PHYSICS_PROCESS) {
			recorded_notifications.push_back(to_std(String(get_name())) + ":physics");
		}
	}
};

} // namespace

TEST_F(NodeServicesTest, PrioritiesOrderTheProcessCallsAndPausedNodesAreSkipped) {
	ProcessOrderNode *a = named<ProcessOrderNode>("A", root());
	ProcessOrderNode *b = named<ProcessOrderNode>("B", root());
	ProcessOrderNode *c = named<ProcessOrderNode>("C", root());
	for (Node *n : { (Node *)a, (Node *)b, (Node *)c }) {
		n->set_process(true);
		n->set_physics_process(true);
	}
	c->set_process_priority(-1);
	a->set_process_priority(5);
	a->set_physics_process_priority(-3);

	tree->process(0.25);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "C:process", "B:process", "A:process" }));
	EXPECT_EQ(b->get_process_delta_time(), 0.25);

	recorded_notifications.clear();
	tree->physics_process(0.5);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "A:physics", "B:physics", "C:physics" }));

	recorded_notifications.clear();
	b->set_process_mode(Node::PROCESS_MODE_WHEN_PAUSED);
	tree->process(0.25);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "C:process", "A:process" }));
}

TEST_F(NodeServicesTest, InputSwitchesJoinTheViewportGroupsInsideTheTree) {
	Node *out = named("Out");
	out->set_process_input(true);
	EXPECT_TRUE(out->_get_group_table().is_empty());
	root()->add_child(out);
	const String root_id = String::num_uint64(uint64_t(root()->get_instance_id()));
	EXPECT_TRUE(out->is_in_group(StringName("_vp_input" + root_id)));
	root()->remove_child(out);
	EXPECT_FALSE(tree->has_group(StringName("_vp_input" + root_id)));
	memdelete(out);

	Node *n = named("N", root());
	n->set_process_input(true);
	n->set_process_unhandled_key_input(true);
	const String id = String::num_uint64(uint64_t(root()->get_instance_id()));
	EXPECT_TRUE(n->is_in_group(StringName("_vp_input" + id)));
	EXPECT_TRUE(n->is_in_group(StringName("_vp_unhandled_key_input" + id)));
	EXPECT_TRUE(tree->has_group(StringName("_vp_input" + id)));

	n->set_process_input(false);
	EXPECT_FALSE(n->is_in_group(StringName("_vp_input" + id)));
	EXPECT_FALSE(tree->has_group(StringName("_vp_input" + id)));
	EXPECT_TRUE(n->is_processing_unhandled_key_input());
}

TEST_F(NodeServicesTest, InterpolationModeFollowsInheritanceAndResetsTheBranch) {
	RecordingNode::watched = { Node::NOTIFICATION_RESET_PHYSICS_INTERPOLATION };
	Node *p = named("P", root());
	Node *c = named("C", p);
	Node *g = named("G", c);
	Node *own = named("Own", c);
	own->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_ON);
	p->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_OFF);
	EXPECT_FALSE(c->is_physics_interpolated());
	EXPECT_FALSE(g->is_physics_interpolated());
	EXPECT_TRUE(own->is_physics_interpolated());

	recorded_notifications.clear();
	c->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_ON);
	EXPECT_TRUE(c->is_physics_interpolated());
	EXPECT_TRUE(g->is_physics_interpolated());
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "C:2001", "G:2001", "Own:2001" }));

	recorded_notifications.clear();
	c->set_physics_interpolation_mode(Node::PHYSICS_INTERPOLATION_MODE_ON);
	EXPECT_TRUE(recorded_notifications.empty());

	// Without the tree-wide switch a reset sends nothing.
	tree->set_physics_interpolation_enabled(false);
	c->reset_physics_interpolation();
	EXPECT_TRUE(recorded_notifications.empty());
	EXPECT_FALSE(c->is_physics_interpolated_and_enabled());
	tree->set_physics_interpolation_enabled(true); // Resets the whole tree once.
	recorded_notifications.clear();
	c->reset_physics_interpolation();
	EXPECT_EQ(recorded_notifications.size(), 3u);
	EXPECT_TRUE(c->is_physics_interpolated_and_enabled());
	tree->set_physics_interpolation_enabled(false); // The switch is process-wide.
}

TEST_F(NodeServicesTest, ModeValuesOutsideTheirEnumerationsAreRefused) {
	// The modes live in narrow bit-fields: a stray value would wrap into another mode.
	Node *n = named("N", root());
	n->set_process_mode(Node::ProcessMode(9));
	n->set_physics_interpolation_mode(Node::PhysicsInterpolationMode(6));
	n->set_auto_translate_mode(Node::AutoTranslateMode(5));
	n->set_process_thread_group(Node::ProcessThreadGroup(-1));
	n->set_process_thread_messages(BitField<Node::ProcessThreadMessages>(int64_t(4)));
	EXPECT_EQ(capture.errors.size(), 5u);
	EXPECT_EQ(int64_t(n->get_process_thread_messages()), 0);
	EXPECT_EQ(n->get_process_mode(), Node::PROCESS_MODE_INHERIT);
	EXPECT_EQ(n->get_physics_interpolation_mode(), Node::PHYSICS_INTERPOLATION_MODE_INHERIT);
	EXPECT_EQ(n->get_auto_translate_mode(), Node::AUTO_TRANSLATE_MODE_INHERIT);
	EXPECT_EQ(n->get_process_thread_group(), Node::PROCESS_THREAD_GROUP_INHERIT);
	EXPECT_TRUE(n->can_process());
}

namespace {

// Logs which of its input handlers the delivery reached.
class InputLogNode : public Node {
	OVCLASS(InputLogNode, Node);

protected:
	void input_event(const Ref<InputEvent> &p_event) override { recorded_notifications.push_back("input"); }
	void shortcut_input_event(const Ref<InputEvent> &p_event) override { recorded_notifications.push_back("shortcut"); }
	void unhandled_input_event(const Ref<InputEvent> &p_event) override { recorded_notifications.push_back("unhandled"); }
	void unhandled_key_input_event(const Ref<InputEvent> &p_event) override { recorded_notifications.push_back("unhandled_key"); }
};

} // namespace

TEST_F(NodeServicesTest, DeliveryReachesTheMatchingHandlerOnlyInsideTheTree) {
	InputLogNode *n = named<InputLogNode>("N");
	Ref<InputEventKey> event;
	event.instantiate();
	event->set_device(-2); // An engine-made event: no script hook, the handler still runs.

	n->_deliver_input(event);
	EXPECT_TRUE(recorded_notifications.empty());

	root()->add_child(n);
	n->_deliver_input(event);
	n->_deliver_shortcut_input(event);
	n->_deliver_unhandled_input(event);
	n->_deliver_unhandled_key_input(event);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "input", "shortcut", "unhandled", "unhandled_key" }));
}
