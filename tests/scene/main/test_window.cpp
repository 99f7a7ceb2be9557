// The window core: the main window taking over the display server's window,
// native windows made and removed, the forwarding setters, the window
// events and the input entry.

#include "window_test.h"

#include "core/input/input_event.h"

namespace {

void register_window_test_classes() {
	if (!ClassDB::class_exists("WindowSignalLog")) {
		ClassDB::register_class<WindowSignalLog>();
	}
	if (!ClassDB::class_exists("WindowNoteProbe")) {
		ClassDB::register_class<WindowNoteProbe>();
	}
}

} // namespace

TEST_F(WindowTest, TheMainWindowTakesOverTheDisplayServersWindow) {
	tree->finalize();
	memdelete(tree);
	ds->calls.clear();
	ds->reply("window_get_position", Vector2i(10, 20));
	ds->reply("window_get_size", Vector2i(640, 480));
	ds->reply("window_is_focused", true);
	tree = memnew(SceneTree);
	tree->initialize();

	EXPECT_EQ(root()->get_window_id(), DisplayServer::MAIN_WINDOW_ID);
	EXPECT_EQ(root()->get_position(), Vector2i(10, 20));
	EXPECT_EQ(root()->get_size(), Vector2i(640, 480));
	EXPECT_TRUE(root()->is_visible());
	EXPECT_EQ(Window::get_focused_window(), root());
	ASSERT_EQ(ds->calls_of("window_attach_instance_id").size(), 1u);
	EXPECT_EQ(ObjectID(ds->calls_of("window_attach_instance_id")[0][0]), root()->get_instance_id());
	EXPECT_EQ(count_calls("create_sub_window"), 0u);

	// The five callbacks, in their order, all for window 0.
	std::vector<std::string> setters;
	for (const RecordingDisplayServer::Call &call : ds->calls) {
		if (call.name.rfind("window_set_", 0) == 0 && call.name.find("callback") != std::string::npos) {
			setters.push_back(call.name);
			EXPECT_EQ(int(call.args[1]), 0);
		}
	}
	EXPECT_EQ(setters, (std::vector<std::string>{ "window_set_rect_changed_callback", "window_set_window_event_callback",
							   "window_set_input_event_callback", "window_set_input_text_callback", "window_set_drop_files_callback" }));

	// The main window can be neither hidden nor unforced.
	root()->set_visible(false);
	EXPECT_TRUE(root()->is_visible());
	EXPECT_EQ(count_text(capture, "Can't change visibility of main window."), 1);
	root()->set_force_native(true);
	EXPECT_EQ(count_text(capture, "Can't change \"force_native\" while a window is displayed. Consider hiding window before changing this value."), 1);
	EXPECT_FALSE(root()->get_force_native());

	// The rendering server draws it on screen 0 at its full size.
	const std::vector<Array> attach = rs->calls_of("viewport_attach_to_screen");
	ASSERT_FALSE(attach.empty());
	EXPECT_EQ(Rect2(attach.back()[1]), Rect2(0, 0, 640, 480));
	EXPECT_EQ(int(attach.back()[2]), 0);
}

TEST_F(WindowTest, NativeWindowsArePlacedByTheirInitialPosition) {
	ds->replies["screen_get_position"] = [](const Array &p_args) { return Variant(int(p_args[0]) == 1 ? Vector2i(1920, 0) : Vector2i()); };
	ds->replies["screen_get_size"] = [](const Array &p_args) { return Variant(int(p_args[0]) == 1 ? Vector2i(1281, 1024) : Vector2i(200, 200)); };
	struct Case {
		Window::WindowInitialPosition initial;
		Vector2i size;
		Rect2i expected;
		int screen_asked; // -100: none
	};
	const Case cases[] = {
		{ Window::WINDOW_INITIAL_POSITION_ABSOLUTE, Vector2i(300, 200), Rect2i(5, 6, 300, 200), -100 },
		// (1281 - 300) / 2 truncates to 490.
		{ Window::WINDOW_INITIAL_POSITION_CENTER_OTHER_SCREEN, Vector2i(300, 200), Rect2i(2410, 412, 300, 200), 1 },
		// (200 - 301) / 2 truncates toward zero: -50.
		{ Window::WINDOW_INITIAL_POSITION_CENTER_PRIMARY_SCREEN, Vector2i(301, 100), Rect2i(-50, 50, 301, 100), DisplayServer::SCREEN_PRIMARY },
		{ Window::WINDOW_INITIAL_POSITION_CENTER_MAIN_WINDOW_SCREEN, Vector2i(100, 100), Rect2i(50, 50, 100, 100), DisplayServer::SCREEN_OF_MAIN_WINDOW },
		{ Window::WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_MOUSE_FOCUS, Vector2i(100, 100), Rect2i(50, 50, 100, 100), DisplayServer::SCREEN_WITH_MOUSE_FOCUS },
		{ Window::WINDOW_INITIAL_POSITION_CENTER_SCREEN_WITH_KEYBOARD_FOCUS, Vector2i(100, 100), Rect2i(50, 50, 100, 100), DisplayServer::SCREEN_WITH_KEYBOARD_FOCUS },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(int(c.initial));
		ds->calls.clear();
		Window *w = memnew(Window);
		w->set_initial_position(c.initial);
		w->set_current_screen(1);
		w->set_position(Vector2i(5, 6));
		w->set_size(c.size);
		w->set_flag(Window::FLAG_BORDERLESS, true);
		w->set_exclusive(true);
		root()->add_child(w);
		const std::vector<Array> created = ds->calls_of("create_sub_window");
		ASSERT_EQ(created.size(), 1u);
		EXPECT_EQ(Rect2i(created[0][3]), c.expected);
		EXPECT_EQ(int(created[0][2]), 1 << Window::FLAG_BORDERLESS);
		EXPECT_TRUE(bool(created[0][4]));
		EXPECT_EQ(int(created[0][5]), -1); // Not transient.
		if (c.screen_asked != -100) {
			ASSERT_FALSE(ds->calls_of("screen_get_size").empty());
			EXPECT_EQ(int(ds->calls_of("screen_get_size")[0][0]), c.screen_asked);
		}
		memdelete(w);
	}
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
}

TEST_F(WindowTest, ANativeWindowIsMadeInOrderAndComesBackAsTheUserLeftIt) {
	Window *w = memnew(Window);
	w->set_title("Tools");
	ds->calls.clear();
	root()->add_child(w);
	const int id = w->get_window_id();
	EXPECT_EQ(id, 10);

	// Limits cleared first, the window shown last.
	std::vector<std::string> order;
	for (const RecordingDisplayServer::Call &call : ds->calls) {
		if (call.name == "create_sub_window" || call.name == "window_set_max_size" || call.name == "window_set_min_size" || call.name == "window_set_title" || call.name == "window_attach_instance_id" || call.name == "show_window") {
			order.push_back(call.name);
		}
		if (call.name == "show_window") {
			break; // A translation pass may resend the title later.
		}
	}
	EXPECT_EQ(order, (std::vector<std::string>{ "create_sub_window", "window_set_max_size", "window_set_min_size", "window_set_title",
							 "window_attach_instance_id", "window_set_max_size", "window_set_min_size", "show_window" }));
	EXPECT_EQ(to_std(String(ds->calls_of("window_set_title")[0][0])), "Tools");
	EXPECT_EQ(Rect2(rs->calls_of("viewport_attach_to_screen").back()[1]), Rect2(0, 0, 100, 100));

	// The user maximises it; hiding reads the mode back, showing recreates it.
	ds->reply("window_get_mode", int(DisplayServer::WINDOW_MODE_MAXIMIZED));
	ds->replies["window_get_flag"] = [](const Array &p_args) { return Variant(int(p_args[0]) == DisplayServer::WINDOW_FLAG_ALWAYS_ON_TOP); };
	w->hide();
	EXPECT_EQ(w->get_window_id(), DisplayServer::INVALID_WINDOW_ID);
	ASSERT_EQ(ds->calls_of("delete_sub_window").size(), 1u);
	EXPECT_EQ(int(ds->calls_of("delete_sub_window")[0][0]), id);
	// Detached from the screen once it has no window.
	EXPECT_EQ(int(rs->calls_of("viewport_attach_to_screen").back()[2]), -1);
	EXPECT_EQ(w->get_mode(), Window::MODE_MAXIMIZED);
	EXPECT_TRUE(w->get_flag(Window::FLAG_ALWAYS_ON_TOP));

	ds->calls.clear();
	w->show();
	ASSERT_EQ(ds->calls_of("create_sub_window").size(), 1u);
	EXPECT_EQ(int(ds->calls_of("create_sub_window")[0][0]), int(Window::MODE_MAXIMIZED));
	EXPECT_EQ(int(ds->calls_of("create_sub_window")[0][2]), 1 << Window::FLAG_ALWAYS_ON_TOP);

	// Leaving the tree removes the native window.
	root()->remove_child(w);
	EXPECT_EQ(count_calls("delete_sub_window"), 1u);
	EXPECT_EQ(w->get_window_id(), DisplayServer::INVALID_WINDOW_ID);
	memdelete(w);
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
}

TEST_F(WindowTest, SettersForwardEveryCallAndRefuseBadFlags) {
	register_window_test_classes();
	Window *w = add_window("W");
	WindowSignalLog log;
	log.watch(w, "title_changed");
	ds->calls.clear();

	w->set_title("A");
	w->set_title("A"); // No comparison: sent and announced again.
	EXPECT_EQ(count_calls("window_set_title"), 2u);
	EXPECT_EQ(log.names.size(), 2u);
	w->set_position(Vector2i(3, 4));
	w->set_position(Vector2i(3, 4));
	EXPECT_EQ(count_calls("window_set_position"), 2u);
	w->set_mode(Window::MODE_FULLSCREEN);
	EXPECT_EQ(int(ds->calls_of("window_set_mode").back()[0]), int(Window::MODE_FULLSCREEN));

	w->set_flag(Window::FLAG_TRANSPARENT, true);
	EXPECT_TRUE(w->has_transparent_background());
	EXPECT_EQ(count_calls("window_set_flag"), 1u);

	capture.clear();
	w->set_flag(Window::FLAG_MAX, true);
	EXPECT_FALSE(w->get_flag(Window::FLAG_MAX));
	EXPECT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(count_calls("window_set_flag"), 1u);

	// Without a native window: answers of its own.
	Window *loose = memnew(Window);
	EXPECT_TRUE(loose->is_maximize_allowed());
	EXPECT_FALSE(loose->can_draw()); // Outside the tree even when visible.
	loose->set_flag(Window::FLAG_POPUP, true);
	EXPECT_TRUE(loose->is_popup());
	capture.clear();
	loose->move_to_center();
	EXPECT_EQ(count_text(capture, "Condition \"!is_inside_tree()\" is true."), 1);
	memdelete(loose);

	// Centred on its screen; an all-zero screen changes nothing.
	ds->reply("screen_get_size", Vector2i(1000, 800));
	w->set_size(Vector2i(301, 201));
	w->move_to_center();
	EXPECT_EQ(w->get_position(), Vector2i(349, 299));
	ds->reply("screen_get_size", Vector2i());
	w->move_to_center();
	EXPECT_EQ(w->get_position(), Vector2i(349, 299));
}

TEST_F(WindowTest, WindowEventsReachTheWindowItsNodesAndItsSignals) {
	register_window_test_classes();
	Window *a = add_window("A");
	Window *b = add_window("B");
	WindowNoteProbe *pa = memnew(WindowNoteProbe);
	a->add_child(pa);
	WindowNoteProbe *pb = memnew(WindowNoteProbe);
	b->add_child(pb);
	// A window below A with a node of its own: not reached through A.
	Window *inner = add_window("Inner", true, a);
	WindowNoteProbe *pi = memnew(WindowNoteProbe);
	inner->add_child(pi);
	WindowSignalLog log;
	for (const char *s : { "focus_entered", "focus_exited", "close_requested", "go_back_requested", "dpi_changed", "titlebar_changed", "visibility_changed" }) {
		log.watch(a, s);
	}

	send_event(a, DisplayServer::WINDOW_EVENT_FOCUS_IN);
	EXPECT_EQ(Window::get_focused_window(), a);
	send_event(a, DisplayServer::WINDOW_EVENT_FOCUS_OUT);
	EXPECT_EQ(Window::get_focused_window(), nullptr);
	send_event(a, DisplayServer::WINDOW_EVENT_CLOSE_REQUEST);
	send_event(a, DisplayServer::WINDOW_EVENT_GO_BACK_REQUEST);
	send_event(a, DisplayServer::WINDOW_EVENT_DPI_CHANGE);
	send_event(a, DisplayServer::WINDOW_EVENT_TITLEBAR_CHANGE);
	EXPECT_EQ(log.names, (std::vector<std::string>{ "focus_entered", "focus_exited", "close_requested", "go_back_requested", "dpi_changed", "titlebar_changed" }));
	EXPECT_EQ(pa->notes, (std::vector<int>{ Node::NOTIFICATION_WM_WINDOW_FOCUS_IN, Node::NOTIFICATION_WM_WINDOW_FOCUS_OUT, Node::NOTIFICATION_WM_CLOSE_REQUEST, Node::NOTIFICATION_WM_GO_BACK_REQUEST, Node::NOTIFICATION_WM_DPI_CHANGE }));
	EXPECT_TRUE(pi->notes.empty());

	// The mouse moves from A to B: A hears the exit before B the enter; a
	// second enter for B changes nothing.
	pa->notes.clear();
	send_event(a, DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
	send_event(b, DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
	send_event(b, DisplayServer::WINDOW_EVENT_MOUSE_ENTER);
	EXPECT_EQ(pa->notes, (std::vector<int>{ Node::NOTIFICATION_WM_MOUSE_ENTER, Node::NOTIFICATION_WM_MOUSE_EXIT }));
	EXPECT_EQ(pb->notes, (std::vector<int>{ Node::NOTIFICATION_WM_MOUSE_ENTER }));

	// The rectangle changes: a new position is propagated, a new size
	// re-scales; the same rectangle does nothing.
	pb->notes.clear();
	const Callable rect_changed = callback_of("window_set_rect_changed_callback", b->get_window_id());
	rect_changed.call(Rect2i(7, 8, 100, 100));
	rect_changed.call(Rect2i(7, 8, 100, 100));
	EXPECT_EQ(pb->notes, (std::vector<int>{ Node::NOTIFICATION_WM_POSITION_CHANGED }));
	EXPECT_EQ(b->get_position(), Vector2i(7, 8));
	rect_changed.call(Rect2i(7, 8, 300, 200));
	EXPECT_EQ(b->get_size(), Vector2i(300, 200));

	// Force close hides the window.
	log.names.clear();
	send_event(a, DisplayServer::WINDOW_EVENT_FORCE_CLOSE);
	EXPECT_FALSE(a->is_visible());
	EXPECT_EQ(log.names, (std::vector<std::string>{ "visibility_changed" }));
}

TEST_F(WindowTest, InputReachesTheSignalUnlessGeneratedOrBlockedByAnExclusiveChild) {
	register_window_test_classes();
	Window *w = add_window("W");
	WindowSignalLog log;
	log.watch_arg(w, "window_input");
	log.watch_arg(w, "nonclient_window_input");

	Ref<InputEventMouseButton> click;
	click.instantiate();
	click->set_position(Vector2(5, 5));
	send_input(w, click);
	Ref<InputEventMouseMotion> generated;
	generated.instantiate();
	generated->set_device(InputEvent::DEVICE_ID_GENERATED);
	send_input(w, generated);
	EXPECT_EQ(log.names, (std::vector<std::string>{ "window_input" }));

	// An exclusive child blocks input; only the non-client area still talks.
	Window *dialog = memnew(Window);
	dialog->set_transient(true);
	dialog->set_exclusive(true);
	w->add_child(dialog);
	ASSERT_EQ(w->get_exclusive_child(), dialog);
	log.names.clear();
	send_input(w, click); // No non-client area yet.
	w->set_nonclient_area(Rect2i(0, 0, 10, 0));
	send_input(w, click); // Zero height: none either.
	w->set_nonclient_area(Rect2i(0, 0, 10, 10));
	send_input(w, click);
	click->set_position(Vector2(10, 5)); // The right edge is outside.
	send_input(w, click);
	EXPECT_EQ(log.names, (std::vector<std::string>{ "nonclient_window_input" }));

	// Close requests are ignored while the child is shown.
	log.watch(w, "close_requested");
	log.names.clear();
	send_event(w, DisplayServer::WINDOW_EVENT_CLOSE_REQUEST);
	EXPECT_TRUE(log.names.empty());
	dialog->hide();
	send_event(w, DisplayServer::WINDOW_EVENT_CLOSE_REQUEST);
	EXPECT_EQ(log.names, (std::vector<std::string>{ "close_requested" }));

	// Dropped files arrive as a string array.
	log.watch_arg(w, "files_dropped");
	log.names.clear();
	Vector<String> files;
	files.push_back("a.png");
	callback_of("window_set_drop_files_callback", w->get_window_id()).call(files);
	ASSERT_EQ(log.names, (std::vector<std::string>{ "files_dropped" }));
	EXPECT_EQ(PackedStringArray(log.args.back()).size(), 1);
}

TEST_F(WindowTest, ForceNativeIsRefusedWhileShownAndStoredOtherwise) {
	Window *w = add_window("W", false);
	w->set_force_native(true);
	EXPECT_TRUE(w->get_force_native());
	EXPECT_TRUE(capture.errors.empty());
	w->show();
	w->set_force_native(false);
	EXPECT_TRUE(w->get_force_native());
	EXPECT_EQ(capture.errors.size(), 1u);
	// Shown native: with FEATURE_SUBWINDOWS its own id, as without.
	features.insert(DisplayServer::FEATURE_SUBWINDOWS);
	EXPECT_EQ(w->get_window_id(), 10);
	EXPECT_FALSE(w->is_embedded());
}

TEST_F(WindowTest, EmbeddedOrNativeIsDecidedByTheEmbedderAndForceNative) {
	root()->set_embedding_subwindows(true);
	Window *w = memnew(Window);
	w->set_initial_position(Window::WINDOW_INITIAL_POSITION_CENTER_MAIN_WINDOW_SCREEN);
	w->set_size(Vector2i(200, 100));
	ds->calls.clear();
	root()->add_child(w);
	EXPECT_TRUE(w->is_embedded());
	EXPECT_EQ(w->get_embedder(), root());
	EXPECT_TRUE(w->is_attached_in_viewport());
	EXPECT_EQ(count_calls("create_sub_window"), 0u);
	// It answers the id of the native window that shows it.
	EXPECT_EQ(w->get_window_id(), DisplayServer::MAIN_WINDOW_ID);
	// Centred in the embedder's visible rectangle (800 x 600).
	EXPECT_EQ(w->get_position(), Vector2i(300, 250));
	EXPECT_EQ(int(rs->calls_of("viewport_set_update_mode").back()[1]), int(RenderingServer::VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE));
	// Rendered at its size times the embedder's scale (1).
	EXPECT_EQ(rs->calls_of("viewport_set_size").back()[1], Variant(200));
	EXPECT_EQ(w->get_section_root_viewport(), root());
	EXPECT_EQ(w->get_screen_transform_internal(true), Transform2D(1, 0, 0, 1, 300, 250));

	// Hidden: the embedder lets go; the decorations add nothing.
	w->hide();
	EXPECT_EQ(int(rs->calls_of("viewport_set_update_mode").back()[1]), int(RenderingServer::VIEWPORT_UPDATE_DISABLED));
	EXPECT_EQ(w->get_position_with_decorations(), w->get_position());
	EXPECT_EQ(w->get_size_with_decorations(), w->get_size());

	// Forced native: native only where the display server has sub-windows.
	w->set_force_native(true);
	w->show();
	EXPECT_TRUE(w->is_embedded());
	EXPECT_EQ(count_calls("create_sub_window"), 0u);
	w->hide();
	features.insert(DisplayServer::FEATURE_SUBWINDOWS);
	w->show();
	EXPECT_FALSE(w->is_embedded());
	EXPECT_EQ(count_calls("create_sub_window"), 1u);
	EXPECT_EQ(w->get_window_id(), 10);
	// A window forced native embeds its own sub-windows.
	EXPECT_TRUE(w->is_embedding_subwindows());
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
}

TEST_F(WindowTest, TheAccessibilityUpdateDescribesTheWindow) {
	Window *w = add_window("W");
	w->set_title("Tools");
	w->set_exclusive(true);
	ds->reply("accessibility_get_window_root", RID::from_uint64(50));
	ds->reply("accessibility_create_sub_element", RID::from_uint64(51));
	ds->calls.clear();
	w->notification(Node::NOTIFICATION_ACCESSIBILITY_UPDATE);
	ASSERT_FALSE(ds->calls_of("accessibility_update_set_role").empty());
	EXPECT_EQ(RID(ds->calls_of("accessibility_update_set_role")[0][0]), RID::from_uint64(50));
	EXPECT_EQ(int(ds->calls_of("accessibility_update_set_role")[0][1]), int(DisplayServer::ROLE_WINDOW));
	EXPECT_EQ(to_std(String(ds->calls_of("accessibility_update_set_name").back()[1])), "Tools");
	// A top-level window: its bounds are its viewport's size, and an
	// announcement element is made once, silent while there is nothing to say.
	EXPECT_EQ(Rect2(ds->calls_of("accessibility_update_set_bounds")[0][1]), Rect2(0, 0, 100, 100));
	EXPECT_EQ(int(ds->calls_of("accessibility_create_sub_element")[0][1]), int(DisplayServer::ROLE_STATIC_TEXT));
	EXPECT_EQ(int(ds->calls_of("accessibility_update_set_live").back()[1]), int(DisplayServer::LIVE_OFF));
	w->accessibility_announcement("Saved");
	w->notification(Node::NOTIFICATION_ACCESSIBILITY_UPDATE);
	EXPECT_EQ(ds->calls_of("accessibility_create_sub_element").size(), 1u);
	EXPECT_EQ(int(ds->calls_of("accessibility_update_set_live").back()[1]), int(DisplayServer::LIVE_ASSERTIVE));
	// The modal flag follows exclusive.
	bool modal = false;
	for (const Array &args : ds->calls_of("accessibility_update_set_flag")) {
		if (int(args[1]) == DisplayServer::FLAG_MODAL) {
			modal = bool(args[2]);
		}
	}
	EXPECT_TRUE(modal);

	// A hidden window has no element: the update is skipped with a report.
	w->hide();
	capture.clear();
	ds->calls.clear();
	w->notification(Node::NOTIFICATION_ACCESSIBILITY_UPDATE);
	EXPECT_GE(count_text(capture, "Condition \"ae.is_null()\" is true."), 1);
	EXPECT_TRUE(ds->calls_of("accessibility_update_set_role").empty());
}

TEST_F(WindowTest, FocusReportedOutsideTheTreeAndAFreedFocusedWindow) {
	register_window_test_classes();
	Window *w = add_window("W");
	const Callable events = callback_of("window_set_window_event_callback", w->get_window_id());
	root()->remove_child(w);
	WindowSignalLog log;
	log.watch(w, "focus_entered");
	capture.clear();
	events.call(int(DisplayServer::WINDOW_EVENT_FOCUS_IN));
	EXPECT_EQ(log.names, (std::vector<std::string>{ "focus_entered" }));
	EXPECT_EQ(Window::get_focused_window(), w);
	EXPECT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(count_text(capture, "Parameter \"data.tree\" is null."), 1);
	// Freed, it no longer holds the focus.
	memdelete(w);
	EXPECT_EQ(Window::get_focused_window(), nullptr);
}
