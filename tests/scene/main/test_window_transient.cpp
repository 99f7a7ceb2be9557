// Transient and exclusive windows: the links on both sides and on the native
// windows, the single exclusive child, and where the focus goes.

#include "window_test.h"

TEST_F(WindowTest, TransientWindowsLinkToTheirAncestorWindowAndItsNativeWindow) {
	Window *parent = add_window("Parent");
	Node *plain = memnew(Node);
	parent->add_child(plain);
	Window *child = memnew(Window);
	child->set_transient(true);
	ds->calls.clear();
	plain->add_child(child);

	EXPECT_EQ(child->get_transient_parent(), parent);
	// The native link: made after the child's window exists.
	const std::vector<Array> links = ds->calls_of("window_set_transient");
	ASSERT_EQ(links.size(), 1u);
	EXPECT_EQ(int(links[0][0]), child->get_window_id());
	EXPECT_EQ(int(links[0][1]), parent->get_window_id());

	// The parent hidden and shown again: its children are relinked to its
	// new native window.
	parent->hide();
	EXPECT_EQ(int(ds->calls_of("window_set_transient").back()[1]), -1);
	ds->calls.clear();
	parent->show();
	const std::vector<Array> relinks = ds->calls_of("window_set_transient");
	ASSERT_EQ(relinks.size(), 1u);
	EXPECT_EQ(int(relinks[0][0]), child->get_window_id());
	EXPECT_EQ(int(relinks[0][1]), parent->get_window_id());

	// set_transient(false) inside the tree unlinks.
	child->set_transient(false);
	EXPECT_EQ(child->get_transient_parent(), nullptr);
	EXPECT_EQ(int(ds->calls_of("window_set_transient").back()[1]), -1);
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
}

TEST_F(WindowTest, OneExclusiveChildAtATime) {
	Window *parent = add_window("Parent");
	Window *first = memnew(Window);
	first->set_name("First");
	first->set_transient(true);
	first->set_exclusive(true);
	parent->add_child(first);
	EXPECT_EQ(parent->get_exclusive_child(), first);
	EXPECT_FALSE(parent->_can_consume_input_events());

	Window *second = memnew(Window);
	second->set_name("Second");
	second->set_transient(true);
	second->set_exclusive(true);
	parent->add_child(second);
	EXPECT_EQ(count_text(capture, "Attempting to make child window exclusive, but the parent window already has another exclusive child. This window: /root/Parent/Second, parent window: /root/Parent, current exclusive child window: /root/Parent/First"), 1);
	EXPECT_EQ(parent->get_exclusive_child(), second);

	// Only the registered window clears the registration.
	first->hide();
	EXPECT_EQ(parent->get_exclusive_child(), second);
	second->set_exclusive(false);
	EXPECT_EQ(parent->get_exclusive_child(), nullptr);
	EXPECT_TRUE(parent->_can_consume_input_events());
	second->set_exclusive(true);
	EXPECT_EQ(parent->get_exclusive_child(), second);
	second->hide();
	EXPECT_EQ(parent->get_exclusive_child(), nullptr);
}

TEST_F(WindowTest, TransientToTheFocusedWindowAndLinksThatOutliveNoWindow) {
	Window *focused = add_window("Focused");
	Window *other = add_window("Other");
	ds->replies["get_last_focused_window"] = [focused](const Array &) { return Variant(focused->get_window_id()); };
	ds->replies["window_get_attached_instance_id"] = [focused](const Array &p_args) {
		return Variant(int(p_args[0]) == focused->get_window_id() ? focused->get_instance_id() : ObjectID());
	};

	// Already in the tree: nothing is linked until the native window exists.
	Window *dialog = add_window("Dialog", false, other);
	dialog->set_transient_to_focused(true);
	dialog->set_transient(true);
	EXPECT_EQ(dialog->get_transient_parent(), nullptr);
	dialog->show();
	EXPECT_EQ(dialog->get_transient_parent(), focused);
	EXPECT_EQ(int(ds->calls_of("create_sub_window").back()[5]), focused->get_window_id());
	// Hidden: it lets go, to look again next time.
	dialog->hide();
	EXPECT_EQ(dialog->get_transient_parent(), nullptr);

	// A parent that is not an ancestor leaves the tree or is freed first:
	// the child does not keep pointing at it.
	dialog->show();
	ASSERT_EQ(dialog->get_transient_parent(), focused);
	root()->remove_child(focused);
	EXPECT_EQ(dialog->get_transient_parent(), nullptr);
	root()->add_child(focused);
	dialog->hide();
	dialog->show();
	ASSERT_EQ(dialog->get_transient_parent(), focused);
	memdelete(focused);
	EXPECT_EQ(dialog->get_transient_parent(), nullptr);
	dialog->hide(); // Would touch the freed parent's set.
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
}

TEST_F(WindowTest, FocusRequestsAndTheFocusOfAClosingDialog) {
	Window *parent = add_window("Parent");
	Window *dialog = memnew(Window);
	dialog->set_transient(true);
	parent->add_child(dialog);

	ds->calls.clear();
	dialog->grab_focus();
	ASSERT_EQ(ds->calls_of("window_move_to_foreground").size(), 1u);
	EXPECT_EQ(int(ds->calls_of("window_move_to_foreground")[0][0]), dialog->get_window_id());

	// A dialog that had the focus hands it to its parent when it closes.
	ds->reply("window_is_focused", true);
	EXPECT_TRUE(dialog->has_focus());
	ds->calls.clear();
	dialog->hide();
	ASSERT_EQ(ds->calls_of("window_move_to_foreground").size(), 1u);
	EXPECT_EQ(int(ds->calls_of("window_move_to_foreground")[0][0]), parent->get_window_id());

	// Without a native window: the stored focus state.
	EXPECT_FALSE(dialog->has_focus());

	// move_to_foreground is the deprecated form, warned about once.
	capture.clear();
	dialog->show();
	dialog->move_to_foreground();
	dialog->move_to_foreground();
	EXPECT_LE(count_text(capture, "The \"move_to_foreground()\" method is deprecated, use \"grab_focus()\" instead."), 1);
	EXPECT_EQ(int(ds->calls_of("window_move_to_foreground").back()[0]), dialog->get_window_id());
}

TEST_F(WindowTest, NodesFindTheirLastExclusiveAndFirstNonPopupWindow) {
	Window *parent = add_window("Parent");
	Node *n = memnew(Node);
	parent->add_child(n);
	Window *dialog = memnew(Window);
	dialog->set_transient(true);
	dialog->set_exclusive(true);
	parent->add_child(dialog);
	Window *inner = memnew(Window);
	inner->set_transient(true);
	inner->set_exclusive(true);
	dialog->add_child(inner);
	EXPECT_EQ(n->get_last_exclusive_window(), inner);

	Window *popup = add_window("Popup", true, parent);
	popup->set_flag(Window::FLAG_POPUP, true);
	Node *in_popup = memnew(Node);
	popup->add_child(in_popup);
	ds->replies["window_get_flag"] = [popup](const Array &p_args) {
		return Variant(int(p_args[0]) == DisplayServer::WINDOW_FLAG_POPUP && int(p_args[1]) == popup->get_window_id());
	};
	EXPECT_EQ(in_popup->get_first_non_popup_window(), parent);
	EXPECT_EQ(n->get_first_non_popup_window(), parent);
}
