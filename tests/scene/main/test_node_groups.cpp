// The node's group table and its registration in the tree's index.

#include "node_services_test.h"

namespace {

std::vector<std::string> group_names(const Node *p_node) {
	List<Node::GroupInfo> groups;
	p_node->get_groups(&groups);
	std::vector<std::string> out;
	for (const Node::GroupInfo &g : groups) {
		out.push_back(to_std(String(g.name)) + (g.persistent ? "*" : ""));
	}
	return out;
}

} // namespace

TEST_F(NodeServicesTest, GroupTableKeepsInsertionOrderAndTheFirstPersistentFlag) {
	Node *n = named("N");
	n->add_to_group("a", true);
	n->add_to_group("a", false);
	n->add_to_group("b");
	n->add_to_group("c");
	n->remove_from_group("a");
	n->remove_from_group("never"); // Silently nothing.
	n->add_to_group("a", true);
	EXPECT_EQ(group_names(n), (std::vector<std::string>{ "b", "c", "a*" }));
	EXPECT_EQ(n->get_persistent_group_count(), 1);
	EXPECT_TRUE(capture.errors.empty());

	n->add_to_group(StringName());
	EXPECT_EQ(count_text(capture, "Cannot add node 'N' to a group with an empty name."), 1);
	EXPECT_EQ(group_names(n), (std::vector<std::string>{ "b", "c", "a*" }));
	memdelete(n);
}

TEST_F(NodeServicesTest, TreeIndexFollowsTheNodeInAndOut) {
	Node *n = named("N");
	n->add_to_group("g");
	EXPECT_FALSE(tree->has_group("g"));

	root()->add_child(n);
	List<Node *> members;
	tree->get_nodes_in_group("g", &members);
	ASSERT_EQ(members.size(), 1);
	EXPECT_EQ(members.front()->get(), n);

	root()->remove_child(n);
	EXPECT_FALSE(tree->has_group("g")); // The last member left: the record went.
	EXPECT_TRUE(n->is_in_group("g"));

	root()->add_child(n);
	EXPECT_TRUE(tree->has_group("g"));
	n->remove_from_group("g");
	EXPECT_FALSE(tree->has_group("g"));
	EXPECT_FALSE(n->is_in_group("g"));
}
