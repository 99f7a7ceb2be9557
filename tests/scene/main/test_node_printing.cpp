// Tree dumps, the node's text form, branch-wide calls and scene data.

#include "node_services_test.h"

#include "core/object/callable_method_pointer.h"

TEST_F(NodeServicesTest, TreeStringsListTheBranchWithInternalChildren) {
	Node *r = named("R");
	Node *a = named("A", r);
	named("C", a);
	named("B", r);
	Node *front = named("F");
	r->add_child(front, false, Node::INTERNAL_MODE_FRONT);

	EXPECT_EQ(to_std(r->get_tree_string()), ".\nF\nA\nA/C\nB\n");
	EXPECT_EQ(to_std(r->get_tree_string_pretty()),
			" ┖╴R\n"
			"    ┠╴F\n"
			"    ┠╴A\n"
			"    ┃  ┖╴C\n"
			"    ┖╴B\n");
	EXPECT_EQ(to_std(a->get_tree_string_pretty()), " ┖╴A\n    ┖╴C\n");
	memdelete(r);
}

TEST_F(NodeServicesTest, TextFormStartsWithTheName) {
	Node *n = memnew(Node);
	const std::string plain = to_std(n->to_string());
	n->set_name("Hero");
	EXPECT_EQ(to_std(n->to_string()), "Hero:" + plain);
	memdelete(n);
}

TEST_F(NodeServicesTest, PropagateCallVisitsChildrenBeforeOrAfterTheParent) {
	Node *r = named("R");
	Node *a = named("A", r);
	named("C", a);
	named<Node>("Plain", r); // Has no such method: skipped silently.
	named("B", r);

	Array args;
	args.push_back(1);
	r->propagate_call("touch", args, false);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "C:touch1", "A:touch1", "B:touch1", "R:touch1" }));
	recorded_notifications.clear();
	r->propagate_call("touch", args, true);
	EXPECT_EQ(recorded_notifications, (std::vector<std::string>{ "R:touch1", "A:touch1", "C:touch1", "B:touch1" }));
	EXPECT_TRUE(capture.errors.empty());
	memdelete(r);
}

TEST_F(NodeServicesTest, EditableInstanceMarksOnlyInsideTheBranch) {
	Node *r = named("R");
	Node *c = named("C", r);
	Node *stranger = named("S");

	r->set_display_folded(true);
	r->set_editable_instance(c, true);
	EXPECT_TRUE(r->is_editable_instance(c));
	EXPECT_TRUE(r->is_displayed_folded());
	r->set_editable_instance(c, false);
	EXPECT_FALSE(r->is_editable_instance(c));
	EXPECT_FALSE(r->is_displayed_folded()); // Clearing the mark unfolds the caller.
	EXPECT_TRUE(capture.errors.empty());

	r->set_editable_instance(stranger, true);
	EXPECT_FALSE(r->is_editable_instance(stranger));
	EXPECT_FALSE(r->is_editable_instance(nullptr));
	r->set_editable_instance(nullptr, true);
	EXPECT_EQ(capture.errors.size(), 3u);
	memdelete(stranger);
	memdelete(r);
}

namespace {

int printing_description_signals = 0;
void printing_count_description_signal(Node *) {
	printing_description_signals++;
}

} // namespace

TEST_F(NodeServicesTest, EditorDescriptionSignalsOnlyChanges) {
	Node *n = named("N");
	printing_description_signals = 0;
	n->connect("editor_description_changed", callable_mp_static(&printing_count_description_signal));
	n->set_editor_description("x");
	n->set_editor_description("x");
	EXPECT_EQ(printing_description_signals, 1);
	EXPECT_EQ(to_std(n->get_editor_description()), "x");
	EXPECT_TRUE(n->get_configuration_warnings().is_empty());

	HashSet<StringName> storable;
	n->get_storable_properties(storable);
	EXPECT_TRUE(storable.has("editor_description"));
	EXPECT_TRUE(storable.has("process_mode"));
	EXPECT_FALSE(storable.has("scene_file_path"));
	memdelete(n);
}
