// Process thread groups: owners, moving branches between groups, the shown
// properties, and calls that reach a node from other threads.

#include "node_services_test.h"

#include <thread>

namespace {

bool thread_group_property_usage(const Node *p_node, const char *p_name, uint32_t &r_usage) {
	List<PropertyInfo> props;
	p_node->get_property_list(&props);
	for (const PropertyInfo &p : props) {
		if (p.name == p_name) {
			r_usage = p.usage;
			return true;
		}
	}
	return false;
}

} // namespace

TEST_F(NodeServicesTest, ThreadGroupOwnersFollowTheNearestOwningAncestor) {
	Node *sub = named("Sub");
	sub->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	Node *child = named("Child", sub);
	Node *main_grandchild = named("Main", child);
	main_grandchild->set_process_thread_group(Node::PROCESS_THREAD_GROUP_MAIN_THREAD);
	Node *below_main = named("BelowMain", main_grandchild);
	root()->add_child(sub);

	EXPECT_EQ(sub->get_process_thread_group_owner(), sub);
	EXPECT_EQ(child->get_process_thread_group_owner(), sub);
	EXPECT_EQ(main_grandchild->get_process_thread_group_owner(), main_grandchild);
	EXPECT_EQ(below_main->get_process_thread_group_owner(), main_grandchild);
	EXPECT_EQ(root()->get_process_thread_group_owner(), nullptr);

	// Switching an inheriting node moves its whole inheriting branch, at every depth.
	Node *plain = named("Plain", root());
	Node *deep = named("Deep", named("Mid", plain));
	deep->set_process(true);
	plain->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	EXPECT_EQ(deep->get_process_thread_group_owner(), plain);
	EXPECT_TRUE(tree->get_default_process_group()->process_nodes.is_empty());

	// Deferred calls go to the new group's queue and run when it is processed.
	deep->call_deferred_thread_group("touch", 7);
	EXPECT_TRUE(recorded_notifications.empty());
	tree->process(0.1);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "Deep:touch7" }));

	plain->set_process_thread_group(Node::PROCESS_THREAD_GROUP_INHERIT);
	EXPECT_EQ(deep->get_process_thread_group_owner(), nullptr);
	ASSERT_EQ(tree->get_default_process_group()->process_nodes.size(), 1u);
	EXPECT_EQ(tree->get_default_process_group()->process_nodes[0], deep);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(NodeServicesTest, OrderAndMessagePropertiesAreHiddenWhileInheriting) {
	Node *n = named("N", root());
	for (const char *name : { "process_thread_group_order", "process_thread_messages" }) {
		SCOPED_TRACE(name);
		uint32_t usage = 1234;
		n->set_process_thread_group(Node::PROCESS_THREAD_GROUP_INHERIT);
		ASSERT_TRUE(thread_group_property_usage(n, name, usage));
		EXPECT_EQ(usage, 0u);
		n->set_process_thread_group(Node::PROCESS_THREAD_GROUP_MAIN_THREAD);
		ASSERT_TRUE(thread_group_property_usage(n, name, usage));
		EXPECT_EQ(usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		n->set_process_thread_group(Node::PROCESS_THREAD_GROUP_INHERIT);
	}
}

TEST_F(NodeServicesTest, DeferredCallsOutsideTheTreeAreRefused) {
	Node *n = named("N");
	n->notify_deferred_thread_group(Node::NOTIFICATION_PAUSED);
	n->set_deferred_thread_group("name", "X");
	n->call_deferred_thread_group("touch", 1);
	EXPECT_EQ(capture.errors.size(), 3u);
	EXPECT_EQ(n->get_name(), StringName("N"));

	// Outside the tree a node is touched directly, from any thread.
	capture.clear();
	std::thread worker([n]() { n->set_thread_safe("name", "FromWorker"); });
	worker.join();
	EXPECT_EQ(n->get_name(), StringName("FromWorker"));
	EXPECT_TRUE(capture.errors.empty());
	memdelete(n);
}

TEST_F(NodeServicesTest, ThreadSafeCallsRunInTheirGroupOrWait) {
	Node *sub = named("Sub", root());
	sub->set_process_thread_group(Node::PROCESS_THREAD_GROUP_SUB_THREAD);
	Node *mine = named("Mine", sub);
	Node *other = named("Other", root());

	// On the main thread every node of the tree is reached at once.
	other->call_thread_safe("touch", 1);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "Other:touch1" }));
	recorded_notifications.clear();

	// A worker running Sub's group reaches Sub's nodes now and queues the rest.
	std::thread worker([sub, mine, other]() {
		Node::set_current_process_thread_group(sub);
		mine->call_thread_safe("touch", 2);
		other->call_thread_safe("touch", 3);
		other->notify_thread_safe(Node::NOTIFICATION_PAUSED);
		Node::set_current_process_thread_group(nullptr);
		// Changing the group from another thread is refused while in the tree.
		mine->set_process_thread_group(Node::PROCESS_THREAD_GROUP_MAIN_THREAD);
	});
	worker.join();
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "Mine:touch2" }));
	EXPECT_EQ(mine->get_process_thread_group(), Node::PROCESS_THREAD_GROUP_INHERIT);
	EXPECT_EQ(capture.errors.size(), 1u);

	RecordingNode::watched = { Node::NOTIFICATION_PAUSED };
	tree->process(0.1);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "Mine:touch2", "Other:touch3", "Other:14" }));
}

TEST_F(NodeServicesTest, VariadicEntryPointsCheckTheMethodName) {
	Node *n = named("N", root());
	struct Case {
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int argument;
		int expected;
	};
	const Case cases[] = {
		{ {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1 },
		{ { 5 }, Callable::CallError::CALL_ERROR_INVALID_ARGUMENT, 0, Variant::STRING_NAME },
		{ { "touch", 9 }, Callable::CallError::CALL_OK, 0, 0 },
	};
	for (const char *method : { "call_deferred_thread_group", "call_thread_safe" }) {
		for (const Case &c : cases) {
			SCOPED_TRACE(method);
			std::vector<const Variant *> ptrs;
			for (const Variant &v : c.args) {
				ptrs.push_back(&v);
			}
			Callable::CallError ce;
			n->callp(method, ptrs.data(), (int)ptrs.size(), ce);
			EXPECT_EQ(ce.error, c.error);
			if (c.error != Callable::CallError::CALL_OK) {
				EXPECT_EQ(ce.expected, c.expected);
				EXPECT_EQ(ce.argument, c.argument);
			}
		}
	}
	tree->process(0.1);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "N:touch9", "N:touch9" }));
}
