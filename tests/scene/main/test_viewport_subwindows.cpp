// The embedded-window manager of a viewport: the stack and its canvas items,
// focus, drawing and the input it takes or forwards.

#include "core/input/input_event.h"
#include "scene/gui/control.h"
#include "scene/resources/atlas_texture.h"
#include "scene/resources/style_box.h"
#include "scene/theme/theme_db.h"
#include "window_test.h"

Ref<InputEventMouseButton> sw_button(bool p_pressed, const Vector2 &p_pos) {
	Ref<InputEventMouseButton> mb;
	mb.instantiate();
	mb->set_button_index(MouseButton::LEFT);
	mb->set_pressed(p_pressed);
	mb->set_position(p_pos);
	mb->set_global_position(p_pos);
	return mb;
}

Ref<InputEventMouseMotion> sw_motion(const Vector2 &p_pos) {
	Ref<InputEventMouseMotion> mm;
	mm.instantiate();
	mm->set_position(p_pos);
	mm->set_global_position(p_pos);
	return mm;
}

// Records the positions of the mouse events a window receives.
class SubWindowInputLog : public Object {
	OVCLASS(SubWindowInputLog, Object);

public:
	std::vector<std::string> kinds;
	std::vector<Vector2> positions;
	void on_input(const Variant &p_event) {
		Ref<InputEvent> ev(Object::cast_to<InputEvent>(p_event.operator Object *()));
		kinds.push_back(to_std(ev->get_class()));
		Ref<InputEventMouse> m = ev;
		positions.push_back(m.is_valid() ? m->get_position() : Vector2());
	}
};

// Frees a window from a signal of another object.
class SubWindowFreer : public Object {
	OVCLASS(SubWindowFreer, Object);

public:
	Window *victim = nullptr;
	void free_victim() {
		if (victim) {
			Window *w = victim;
			victim = nullptr;
			memdelete(w);
		}
	}
};

// Records where it is drawn.
class SubWindowBorder : public StyleBox {
	OVCLASS(SubWindowBorder, StyleBox);

public:
	mutable std::vector<Rect2> drawn;
	void draw(RID p_canvas_item, const Rect2 &p_rect) const override { drawn.push_back(p_rect); }
};

class SubWindowTest : public WindowTest {
protected:
	// The engine always has a theme database; windows look their theme up in it.
	ThemeDB *theme_db = nullptr;

	void SetUp() override {
		theme_db = memnew(ThemeDB);
		WindowTest::SetUp();
		uint64_t next_rid = 5000;
		rs->replies["canvas_create"] = [next_rid](const Array &) mutable { return Variant(RID::from_uint64(next_rid++)); };
		rs->replies["canvas_item_create"] = [next_rid = uint64_t(9000)](const Array &) mutable { return Variant(RID::from_uint64(next_rid++)); };
		root()->set_embedding_subwindows(true);
	}

	Window *embed(const char *p_name, const Rect2i &p_rect, bool p_visible = true) {
		Window *w = memnew(Window);
		w->set_name(p_name);
		w->set_position(p_rect.position);
		w->set_size(p_rect.size);
		w->set_visible(p_visible);
		root()->add_child(w);
		return w;
	}
	// Decoration values the themes would give; the window's own theme
	// lookup fills the cache only when its theme changes.
	static Window::ThemeCache &theme_of(Window *p_window) {
		return const_cast<Window::ThemeCache &>(p_window->get_theme_cache());
	}
	static void decorate(Window *p_window, int p_title_height, int p_resize_margin) {
		Window::ThemeCache &theme = theme_of(p_window);
		theme.title_height = p_title_height;
		theme.resize_margin = p_resize_margin;
	}
	std::vector<Window *> stack() const {
		std::vector<Window *> out;
		TypedArray<Window> windows = root()->get_embedded_subwindows();
		for (int i = 0; i < windows.size(); i++) {
			out.push_back(Object::cast_to<Window>(windows[i]));
		}
		return out;
	}
	// A control over the whole root that records what reaches the root's
	// own GUI.
	Control *backdrop = nullptr;
	SubWindowInputLog backdrop_log;
	void add_backdrop() {
		backdrop = memnew(Control);
		backdrop->set_position(Vector2());
		backdrop->set_size(Vector2(800, 600));
		root()->add_child(backdrop);
		backdrop->connect("gui_input", callable_mp(&backdrop_log, &SubWindowInputLog::on_input));
	}
	void TearDown() override {
		if (backdrop) {
			backdrop->disconnect("gui_input", callable_mp(&backdrop_log, &SubWindowInputLog::on_input));
		}
		WindowTest::TearDown();
		memdelete(theme_db);
	}
	// Whether the event stayed with the window manager or an embedded window
	// (with a backdrop: did not reach the root's controls).
	bool push(const Ref<InputEvent> &p_event) {
		const size_t seen = backdrop_log.kinds.size();
		root()->push_input(p_event);
		return backdrop ? backdrop_log.kinds.size() == seen : root()->is_input_handled();
	}
};

TEST_F(SubWindowTest, TheStackOwnsACanvasAndOneItemPerWindow) {
	rs->op_calls.clear();
	Window *a = embed("A", Rect2i(10, 40, 100, 80));
	ASSERT_EQ(rs->calls_of("viewport_set_canvas_stacking").size(), 1u);
	const RID root_vp = root()->get_viewport_rid();
	const Array stacking = rs->calls_of("viewport_set_canvas_stacking").back();
	EXPECT_EQ(RID(stacking[0]), root_vp);
	EXPECT_EQ(int(stacking[2]), 1024);
	EXPECT_EQ(int(stacking[3]), 0);
	EXPECT_EQ(rs->calls_of("canvas_item_set_parent").back()[1], stacking[1]);
	const Array parented = rs->calls_of("viewport_set_parent_viewport").back();
	EXPECT_EQ(RID(parented[0]), a->get_viewport_rid());
	EXPECT_EQ(RID(parented[1]), root_vp);

	const size_t canvases = rs->calls_of("canvas_create").size();
	Window *b = embed("B", Rect2i(50, 60, 100, 80));
	// The second window adds no stack canvas (only whatever it makes itself).
	EXPECT_EQ(rs->calls_of("viewport_set_canvas_stacking").size(), 1u);
	EXPECT_EQ(stack(), (std::vector<Window *>{ a, b }));
	const std::vector<Array> indices = rs->calls_of("canvas_item_set_draw_index");
	ASSERT_GE(indices.size(), 2u);
	EXPECT_EQ(int(indices.back()[1]), 1);

	// Registering twice is refused and changes nothing.
	capture.clear();
	root()->_sub_window_register(a);
	EXPECT_EQ(count_text(capture, "Condition \"gui.sub_windows[i].window == p_window\" is true."), 1);
	EXPECT_EQ(stack().size(), 2u);

	const RID stack_canvas = stacking[1];
	ASSERT_TRUE(stack_canvas.is_valid());
	const size_t frees = rs->calls_of("free_rid").size();
	a->hide();
	EXPECT_EQ(rs->calls_of("free_rid").size(), frees + 1);
	b->hide();
	// The last removal frees the item and the canvas.
	ASSERT_EQ(rs->calls_of("free_rid").size(), frees + 3);
	EXPECT_EQ(RID(rs->calls_of("free_rid").back()[0]), stack_canvas);
	EXPECT_TRUE(stack().empty());
	EXPECT_GE(rs->calls_of("canvas_create").size(), canvases);
	b->show();
	EXPECT_EQ(rs->calls_of("viewport_set_canvas_stacking").size(), 2u);

	capture.clear();
	root()->_sub_window_remove(a);
	EXPECT_EQ(count_text(capture, "Condition \"index == -1\" is true."), 1);
}

TEST_F(SubWindowTest, FocusMovesWithEventsOutBeforeIn) {
	Window *a = embed("A", Rect2i(10, 40, 100, 80));
	Window *b = embed("B", Rect2i(50, 60, 100, 80));
	WindowSignalLog log;
	for (Window *w : { root(), a, b }) {
		w->connect("focus_entered", callable_mp(&log, &WindowSignalLog::on).bind(String(w->get_name()) + " in"));
		w->connect("focus_exited", callable_mp(&log, &WindowSignalLog::on).bind(String(w->get_name()) + " out"));
	}
	EXPECT_TRUE(b->has_focus());

	root()->_sub_window_grab_focus(a);
	EXPECT_EQ(log.names, (std::vector<std::string>{ "B out", "A in" }));
	EXPECT_EQ(stack(), (std::vector<Window *>{ b, a }));

	// Focusing the focused window again sends nothing.
	log.names.clear();
	root()->_sub_window_grab_focus(a);
	EXPECT_TRUE(log.names.empty());

	// Removing the focused window gives the focus to the embedder.
	a->hide();
	EXPECT_EQ(log.names, (std::vector<std::string>{ "A out", "root in" }));
	EXPECT_FALSE(b->has_focus());

	// Null gives the focus back to the embedder.
	root()->_sub_window_grab_focus(b);
	log.names.clear();
	root()->_sub_window_grab_focus(nullptr);
	EXPECT_EQ(log.names, (std::vector<std::string>{ "B out", "root in" }));
	for (Window *w : { root(), a, b }) {
		w->disconnect("focus_entered", callable_mp(&log, &WindowSignalLog::on).bind(String(w->get_name()) + " in"));
		w->disconnect("focus_exited", callable_mp(&log, &WindowSignalLog::on).bind(String(w->get_name()) + " out"));
	}
}

TEST_F(SubWindowTest, RestackingKeepsTopMostAndNoFocusWindowsInPlace) {
	Window *top = memnew(Window);
	top->set_name("Top");
	top->set_flag(Window::FLAG_ALWAYS_ON_TOP, true);
	root()->add_child(top);
	Window *b = embed("B", Rect2i(50, 60, 100, 80));
	// B has the focus, yet the always-on-top window stays above it.
	EXPECT_TRUE(b->has_focus());
	EXPECT_EQ(stack(), (std::vector<Window *>{ b, top }));

	// A window without focus comes to the top of the others, not taking it.
	Window *tip = memnew(Window);
	tip->set_name("Tip");
	tip->set_flag(Window::FLAG_NO_FOCUS, true);
	root()->add_child(tip);
	EXPECT_TRUE(b->has_focus());
	EXPECT_FALSE(tip->has_focus());
	EXPECT_EQ(stack(), (std::vector<Window *>{ b, tip, top }));
	// The draw indices follow the stack.
	const std::vector<Array> indices = rs->calls_of("canvas_item_set_draw_index");
	ASSERT_GE(indices.size(), 3u);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(int(indices[indices.size() - 3 + i][1]), i);
	}
}

TEST_F(SubWindowTest, ABorderlessWindowDrawsOnlyItsContent) {
	Window *w = memnew(Window);
	w->set_flag(Window::FLAG_BORDERLESS, true);
	w->set_position(Vector2i(20, 30));
	w->set_size(Vector2i(100, 50));
	root()->add_child(w);
	rs->op_calls.clear();
	root()->_sub_window_update(w);
	ASSERT_EQ(rs->calls_of("canvas_item_clear").size(), 1u);
	EXPECT_TRUE(rs->calls_of("canvas_item_add_rect").empty());
	const std::vector<Array> textures = rs->calls_of("canvas_item_add_texture_rect");
	ASSERT_EQ(textures.size(), 1u);
	EXPECT_EQ(Rect2(textures[0][1]), Rect2(20, 30, 100, 50));
	// Unregistered windows are ignored silently.
	Window *loose = memnew(Window);
	capture.clear();
	root()->_sub_window_update(loose);
	EXPECT_TRUE(capture.errors.empty());
	memdelete(loose);
}

TEST_F(SubWindowTest, TitleBarDragMovesTheWindowAndSwallowsKeys) {
	features.insert(DisplayServer::FEATURE_CURSOR_SHAPE);
	Window *w = embed("W", Rect2i(100, 100, 200, 150));
	decorate(w, 20, 4);
	EXPECT_TRUE(push(sw_button(true, Vector2(150, 90))));
	EXPECT_TRUE(push(sw_motion(Vector2(180.7f, 100.2f))));
	EXPECT_EQ(w->get_position(), Vector2i(130, 110));
	EXPECT_EQ(int(ds->calls_of("cursor_set_shape").back()[0]), int(DisplayServer::CURSOR_MOVE));
	Ref<InputEventKey> key;
	key.instantiate();
	key->set_keycode(Key::A);
	key->set_pressed(true);
	EXPECT_TRUE(push(key));
	EXPECT_TRUE(push(sw_button(false, Vector2(180, 100))));
	// The drag is over: the motion no longer moves the window.
	push(sw_motion(Vector2(300, 300)));
	EXPECT_EQ(w->get_position(), Vector2i(130, 110));

	// The embedder losing the native focus ends a drag whose release it
	// may never see.
	EXPECT_TRUE(push(sw_button(true, Vector2(150, 100))));
	send_event(root(), DisplayServer::WINDOW_EVENT_FOCUS_OUT);
	push(sw_motion(Vector2(400, 400)));
	EXPECT_EQ(w->get_position(), Vector2i(130, 110));
}

TEST_F(SubWindowTest, BorderResizesRespectMinimumAndMaximumSizes) {
	struct Case {
		const char *name;
		Vector2 press;
		Vector2 release;
		Vector2i min_size;
		Vector2i max_size;
		Rect2i expected;
	};
	// The window at (100, 100) size (200, 150), title 20, margin 5.
	const Case cases[] = {
		{ "left edge inward past the minimum", Vector2(97, 150), Vector2(297, 150), Vector2i(50, 50), Vector2i(), Rect2i(250, 100, 50, 150) },
		{ "left edge outward", Vector2(97, 150), Vector2(77, 150), Vector2i(), Vector2i(), Rect2i(80, 100, 220, 150) },
		{ "top edge above the title", Vector2(150, 77), Vector2(150, 67), Vector2i(), Vector2i(), Rect2i(100, 90, 200, 160) },
		{ "bottom-right capped by the maximum", Vector2(303, 253), Vector2(503, 453), Vector2i(), Vector2i(300, 200), Rect2i(100, 100, 300, 200) },
		{ "right edge inward keeps one unit", Vector2(302, 150), Vector2(0, 150), Vector2i(), Vector2i(), Rect2i(100, 100, 1, 150) },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Window *w = embed("W", Rect2i(100, 100, 200, 150));
		decorate(w, 20, 5);
		w->set_min_size(c.min_size);
		w->set_max_size(c.max_size);
		EXPECT_TRUE(push(sw_button(true, c.press)));
		EXPECT_TRUE(push(sw_motion(c.release)));
		EXPECT_TRUE(push(sw_button(false, c.release)));
		EXPECT_EQ(Rect2i(w->get_position(), w->get_size()), c.expected);
		memdelete(w);
	}
}

TEST_F(SubWindowTest, HoveringTheBorderShowsTheEdgeCursor) {
	features.insert(DisplayServer::FEATURE_CURSOR_SHAPE);
	Window *w = embed("W", Rect2i(100, 100, 200, 150));
	decorate(w, 20, 5);
	ASSERT_TRUE(w->has_focus());
	// The band is 5 units wide around the window and its title bar.
	const struct {
		Vector2 point;
		int cursor; // -1: no cursor change.
	} cases[] = {
		{ Vector2(150, 150), -1 },
		{ Vector2(150, 85), -1 },
		{ Vector2(97, 77), DisplayServer::CURSOR_FDIAGSIZE },
		{ Vector2(150, 76), DisplayServer::CURSOR_VSIZE },
		{ Vector2(304, 76), DisplayServer::CURSOR_BDIAGSIZE },
		{ Vector2(96, 150), DisplayServer::CURSOR_HSIZE },
		{ Vector2(303, 150), DisplayServer::CURSOR_HSIZE },
		{ Vector2(96, 254), DisplayServer::CURSOR_BDIAGSIZE },
		{ Vector2(150, 255), DisplayServer::CURSOR_VSIZE },
		{ Vector2(305, 255), DisplayServer::CURSOR_FDIAGSIZE },
		{ Vector2(94, 150), -1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y);
		ds->calls.clear();
		// Consumed either way: by the border, or by the focused window.
		EXPECT_TRUE(push(sw_motion(c.point)));
		const std::vector<Array> shapes = ds->calls_of("cursor_set_shape");
		if (c.cursor == -1) {
			// The window under it may set its own cursor, never an edge's.
			for (const Array &shape : shapes) {
				EXPECT_EQ(int(shape[0]), int(DisplayServer::CURSOR_ARROW));
			}
		} else {
			ASSERT_FALSE(shapes.empty());
			EXPECT_EQ(int(shapes[0][0]), c.cursor);
		}
	}
	// A window that cannot be resized has no border.
	w->set_flag(Window::FLAG_RESIZE_DISABLED, true);
	ds->calls.clear();
	push(sw_motion(Vector2(96, 150)));
	for (const Array &shape : ds->calls_of("cursor_set_shape")) {
		EXPECT_EQ(int(shape[0]), int(DisplayServer::CURSOR_ARROW));
	}
}

TEST_F(SubWindowTest, InputGoesToTheFocusedWindowOrTheEmbedder) {
	add_backdrop();
	Window *a = embed("A", Rect2i(100, 100, 200, 150));
	Window *b = embed("B", Rect2i(400, 100, 100, 100));
	SubWindowInputLog log_a;
	SubWindowInputLog log_b;
	a->connect("window_input", callable_mp(&log_a, &SubWindowInputLog::on_input));
	b->connect("window_input", callable_mp(&log_b, &SubWindowInputLog::on_input));

	// A click into A focuses it and reaches it in its own coordinates.
	EXPECT_TRUE(push(sw_button(true, Vector2(150, 120))));
	EXPECT_TRUE(a->has_focus());
	ASSERT_EQ(log_a.positions.size(), 1u);
	EXPECT_EQ(log_a.positions[0], Vector2(50, 20));
	EXPECT_EQ(stack().back(), a);
	// A motion outside A still goes to A.
	EXPECT_TRUE(push(sw_motion(Vector2(450, 150))));
	EXPECT_EQ(log_a.positions.back(), Vector2(350, 50));
	EXPECT_TRUE(log_b.positions.empty());

	// A click on empty space takes the focus from every window and reaches
	// the embedder.
	const size_t seen = log_a.positions.size();
	EXPECT_FALSE(push(sw_button(true, Vector2(700, 500))));
	EXPECT_FALSE(a->has_focus());
	EXPECT_FALSE(b->has_focus());
	EXPECT_EQ(log_a.positions.size(), seen);

	// A no-focus window under the mouse takes mouse events, unless it lets
	// them pass through.
	Window *tip = embed("Tip", Rect2i(600, 400, 50, 50), false);
	tip->set_flag(Window::FLAG_NO_FOCUS, true);
	tip->show();
	SubWindowInputLog log_tip;
	tip->connect("window_input", callable_mp(&log_tip, &SubWindowInputLog::on_input));
	EXPECT_TRUE(push(sw_motion(Vector2(610, 420))));
	ASSERT_EQ(log_tip.positions.size(), 1u);
	EXPECT_EQ(log_tip.positions[0], Vector2(10, 20));
	tip->set_flag(Window::FLAG_MOUSE_PASSTHROUGH, true);
	EXPECT_FALSE(push(sw_motion(Vector2(611, 420))));
	EXPECT_EQ(log_tip.positions.size(), 1u);
	tip->disconnect("window_input", callable_mp(&log_tip, &SubWindowInputLog::on_input));
	a->disconnect("window_input", callable_mp(&log_a, &SubWindowInputLog::on_input));
	b->disconnect("window_input", callable_mp(&log_b, &SubWindowInputLog::on_input));
}

TEST_F(SubWindowTest, TheCloseButtonRequestsOnlyWhenReleasedOverIt) {
	Window *w = embed("W", Rect2i(100, 100, 200, 150));
	decorate(w, 20, 5);
	Ref<AtlasTexture> close;
	close.instantiate();
	close->set_region(Rect2(0, 0, 16, 16));
	theme_of(w).close = close;
	theme_of(w).close_h_offset = 18;
	theme_of(w).close_v_offset = 18;
	// The button at (282, 82) size 16.
	WindowSignalLog log;
	log.watch(w, "close_requested");
	EXPECT_TRUE(push(sw_button(true, Vector2(285, 85))));
	EXPECT_TRUE(push(sw_motion(Vector2(200, 85))));
	EXPECT_TRUE(push(sw_button(false, Vector2(200, 85))));
	EXPECT_TRUE(log.names.empty());
	EXPECT_EQ(w->get_position(), Vector2i(100, 100));

	EXPECT_TRUE(push(sw_button(true, Vector2(285, 85))));
	EXPECT_TRUE(push(sw_motion(Vector2(200, 85))));
	EXPECT_TRUE(push(sw_motion(Vector2(290, 90))));
	EXPECT_TRUE(push(sw_button(false, Vector2(290, 90))));
	EXPECT_EQ(log.names, (std::vector<std::string>{ "close_requested" }));
}

TEST_F(SubWindowTest, AWindowHiddenOrFreedInsideItsCallbacksLeavesNoTrace) {
	add_backdrop();
	// Hidden by its close request, from the close button's release.
	Window *w = embed("W", Rect2i(100, 100, 200, 150));
	decorate(w, 20, 5);
	Ref<AtlasTexture> close;
	close.instantiate();
	close->set_region(Rect2(0, 0, 16, 16));
	theme_of(w).close = close;
	theme_of(w).close_h_offset = 18;
	theme_of(w).close_v_offset = 18;
	w->connect("close_requested", callable_mp(w, &Window::hide));
	capture.clear();
	EXPECT_TRUE(push(sw_button(true, Vector2(285, 85))));
	EXPECT_TRUE(push(sw_button(false, Vector2(285, 85))));
	EXPECT_FALSE(w->is_visible());
	EXPECT_TRUE(stack().empty());
	// The manager is idle again: a click reaches the embedder.
	EXPECT_FALSE(push(sw_button(true, Vector2(150, 150))));
	memdelete(w);

	// Freed while it is about to take the focus: the window losing the focus
	// frees it from its "focus_exited" signal.
	SubWindowFreer freer;
	Window *a = embed("A", Rect2i(100, 100, 200, 150));
	Window *b = embed("B", Rect2i(400, 100, 100, 100));
	ASSERT_TRUE(b->has_focus());
	freer.victim = a;
	b->connect("focus_exited", callable_mp(&freer, &SubWindowFreer::free_victim));
	push(sw_button(true, Vector2(150, 150)));
	EXPECT_EQ(freer.victim, nullptr);
	EXPECT_EQ(stack(), (std::vector<Window *>{ b }));
	b->disconnect("focus_exited", callable_mp(&freer, &SubWindowFreer::free_victim));

	// The window losing the focus freed by the one taking it: the redraw of
	// its border is skipped.
	Window *c = embed("C", Rect2i(100, 100, 200, 150));
	ASSERT_TRUE(c->has_focus());
	freer.victim = c;
	b->connect("focus_entered", callable_mp(&freer, &SubWindowFreer::free_victim));
	EXPECT_TRUE(push(sw_button(true, Vector2(450, 150))));
	EXPECT_EQ(freer.victim, nullptr);
	EXPECT_EQ(stack(), (std::vector<Window *>{ b }));
	EXPECT_TRUE(b->has_focus());
	b->disconnect("focus_entered", callable_mp(&freer, &SubWindowFreer::free_victim));
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
}

TEST_F(SubWindowTest, AWindowShownDuringADragGoesBelowTheDraggedOne) {
	Window *a = embed("A", Rect2i(100, 100, 200, 150));
	decorate(a, 20, 5);
	EXPECT_TRUE(push(sw_button(true, Vector2(150, 90))));
	Window *b = embed("B", Rect2i(400, 100, 100, 100));
	EXPECT_EQ(stack(), (std::vector<Window *>{ b, a }));
	EXPECT_TRUE(a->has_focus());
	EXPECT_FALSE(b->has_focus());
	// The drag goes on with the window it started on.
	EXPECT_TRUE(push(sw_motion(Vector2(160, 95))));
	EXPECT_EQ(a->get_position(), Vector2i(110, 105));
	EXPECT_TRUE(push(sw_button(false, Vector2(160, 95))));
}

TEST_F(SubWindowTest, AnExclusiveChildShownBeforeItsParentEndsDirectlyAboveIt) {
	Window *a = embed("A", Rect2i(100, 100, 200, 150), false);
	Window *other = embed("Other", Rect2i(400, 100, 100, 100));
	Window *child = memnew(Window);
	child->set_name("Child");
	child->set_transient(true);
	child->set_exclusive(true);
	a->add_child(child);
	ASSERT_EQ(a->get_exclusive_child(), child);
	ASSERT_EQ(stack(), (std::vector<Window *>{ other, child }));
	a->show();
	EXPECT_EQ(stack(), (std::vector<Window *>{ other, a, child }));
}

TEST_F(SubWindowTest, RemovalWithoutARenderingServerStillLetsTheWindowGo) {
	Window *w = embed("W", Rect2i(100, 100, 200, 150));
	ASSERT_EQ(stack().size(), 1u);
	memdelete(rs);
	rs = nullptr;
	capture.clear();
	root()->_sub_window_remove(w);
	EXPECT_EQ(count_text(capture, "Parameter \"RenderingServer::get_singleton()\" is null."), 1);
	// No stale entry keeps a pointer to the window.
	EXPECT_TRUE(stack().empty());
	EXPECT_FALSE(w->has_focus());
	rs = memnew(RecordingRenderingServer);
	memdelete(w);
}

TEST_F(SubWindowTest, BordersFollowTheFocus) {
	Ref<SubWindowBorder> focused_border;
	focused_border.instantiate();
	Ref<SubWindowBorder> unfocused_border;
	unfocused_border.instantiate();
	Window *a = embed("A", Rect2i(100, 100, 200, 150));
	Window *b = embed("B", Rect2i(400, 100, 100, 100));
	for (Window *w : { a, b }) {
		theme_of(w).embedded_border = focused_border;
		theme_of(w).embedded_unfocused_border = unfocused_border;
	}
	// Taking the focus redraws the window losing it, then the one taking it.
	root()->_sub_window_grab_focus(a);
	EXPECT_EQ(unfocused_border->drawn, (std::vector<Rect2>{ Rect2(400, 100, 100, 100) }));
	EXPECT_EQ(focused_border->drawn, (std::vector<Rect2>{ Rect2(100, 100, 200, 150) }));
	// A borderless window draws no border.
	b->set_flag(Window::FLAG_BORDERLESS, true);
	unfocused_border->drawn.clear();
	root()->_sub_window_update(b);
	EXPECT_TRUE(unfocused_border->drawn.empty());
}
