// Popups and placement: the hook order, centred placement embedded and
// native, fitting into the parent area, the parent rectangles, dialog
// parenting and the move and resize starts.

#include "window_test.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

// Records the popup hooks in the order they run; it may ask for its own
// rectangle or resize itself in the hook before the popup.
class HookedPopupWindow : public Window {
	OVCLASS(HookedPopupWindow, Window);

public:
	std::vector<std::string> steps;
	Rect2i adjust;
	Vector2i resize_before;

	void on_about() { steps.push_back("about_to_popup"); }
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_POPUP_SHOWN) {
			steps.push_back("shown");
		}
	}

protected:
	void _before_popup() override {
		steps.push_back("before");
		if (resize_before != Vector2i()) {
			set_size(resize_before);
		}
	}
	Rect2i _popup_adjust_rect() const override {
		const_cast<HookedPopupWindow *>(this)->steps.push_back("adjust");
		return adjust;
	}
	void _after_popup() override { steps.push_back("after"); }
};

class WindowPopupTest : public WindowTest {
protected:
	// Screens by index: usable rectangle, position and size.
	std::vector<Rect2i> usable;
	std::vector<Rect2i> full;

	void SetUp() override {
		WindowTest::SetUp();
		set_screens({ Rect2i(0, 0, 1920, 1080) }, { Rect2i(0, 0, 1920, 1040) });
		ds->reply("window_get_current_screen", 0);
		ds->reply("get_screen_from_rect", 0);
	}
	void set_screens(const std::vector<Rect2i> &p_full, const std::vector<Rect2i> &p_usable) {
		full = p_full;
		usable = p_usable;
		ds->replies["get_screen_count"] = [this](const Array &) { return Variant(int(full.size())); };
		ds->replies["screen_get_position"] = [this](const Array &p_args) { return Variant(full[int(p_args[0])].position); };
		ds->replies["screen_get_size"] = [this](const Array &p_args) { return Variant(full[int(p_args[0])].size); };
		ds->replies["screen_get_usable_rect"] = [this](const Array &p_args) {
			const int i = int(p_args[0]);
			return Variant(i >= 0 && i < int(usable.size()) ? usable[i] : Rect2i());
		};
	}
	HookedPopupWindow *add_hooked(bool p_embedded, const Vector2i &p_size) {
		root()->set_embedding_subwindows(p_embedded);
		HookedPopupWindow *w = memnew(HookedPopupWindow);
		w->set_visible(false);
		w->set_size(p_size);
		w->connect("about_to_popup", callable_mp(w, &HookedPopupWindow::on_about));
		root()->add_child(w);
		return w;
	}
};

TEST_F(WindowPopupTest, HooksRunInOrderAndTheAdjustedRectangleWins) {
	HookedPopupWindow *w = add_hooked(true, Vector2i(200, 100));
	w->popup(Rect2i(10, 20, 300, 150));
	EXPECT_EQ(w->steps, (std::vector<std::string>{ "about_to_popup", "before", "adjust", "after", "shown" }));
	EXPECT_TRUE(w->is_visible());
	EXPECT_TRUE(w->is_transient());
	EXPECT_EQ(w->get_position(), Vector2i(10, 20));
	EXPECT_EQ(w->get_size(), Vector2i(300, 150));

	// No rectangle keeps position and size; a second popup repeats it all.
	w->hide();
	w->steps.clear();
	w->popup();
	EXPECT_EQ(w->steps.size(), 5u);
	EXPECT_EQ(w->get_position(), Vector2i(10, 20));
	EXPECT_EQ(w->get_size(), Vector2i(300, 150));

	// A position with a zero size still applies the size, then the position.
	w->hide();
	w->popup(Rect2i(10, 10, 0, 0));
	EXPECT_EQ(w->get_position(), Vector2i(10, 10));
	EXPECT_NE(w->get_size(), Vector2i(300, 150));

	// The subclass's rectangle replaces the requested one.
	w->hide();
	w->adjust = Rect2i(40, 50, 60, 70);
	w->popup(Rect2i(10, 20, 300, 150));
	EXPECT_EQ(w->get_position(), Vector2i(40, 50));
	EXPECT_EQ(w->get_size(), Vector2i(60, 70));
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
}

TEST_F(WindowPopupTest, CentredPopupsPlaceEmbeddedWindowsInTheEmbedder) {
	// The embedder's visible rectangle is 800 x 600.
	struct Case {
		const char *name;
		std::function<void(Window *)> call;
		Vector2i position;
		Vector2i size;
	};
	const Case cases[] = {
		{ "centred, current size", [](Window *w) { w->popup_centered(); }, { 300, 250 }, { 200, 100 } },
		{ "centred, minimum size", [](Window *w) { w->popup_centered(Vector2i(400, 300)); }, { 200, 150 }, { 400, 300 } },
		{ "ratio 0.5", [](Window *w) { w->popup_centered_ratio(0.5f); }, { 200, 150 }, { 400, 300 } },
		{ "ratio 1", [](Window *w) { w->popup_centered_ratio(1.0f); }, { 0, 0 }, { 800, 600 } },
		{ "clamped by the ratio", [](Window *w) { w->popup_centered_clamped(Vector2i(2000, 2000), 0.5f); }, { 200, 150 }, { 400, 300 } },
		{ "clamped, size within", [](Window *w) { w->popup_centered_clamped(Vector2i(100, 50), 0.5f); }, { 350, 275 }, { 100, 50 } },
		// Larger than the embedder: capped by the embedder, not by a screen.
		{ "popup beyond the embedder", [](Window *w) { w->popup(Rect2i(0, 0, 5000, 5000)); }, { 0, 0 }, { 800, 600 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		HookedPopupWindow *w = add_hooked(true, Vector2i(200, 100));
		ASSERT_TRUE(w->is_embedded());
		c.call(w);
		EXPECT_EQ(w->get_position(), c.position);
		EXPECT_EQ(w->get_size(), c.size);
		EXPECT_EQ(w->steps.front(), "about_to_popup");
		EXPECT_EQ(w->steps.back(), "shown");
		memdelete(w);
	}

	// A hook that resizes the window is centred again with its new size.
	HookedPopupWindow *w = add_hooked(true, Vector2i(200, 100));
	w->resize_before = Vector2i(400, 200);
	w->popup_centered();
	EXPECT_EQ(w->get_position(), Vector2i(200, 200));
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
}

TEST_F(WindowPopupTest, RefusedCentredPopupsShowNothing) {
	HookedPopupWindow *w = add_hooked(true, Vector2i(200, 100));
	for (float ratio : { 0.0f, 1.5f, -1.0f }) {
		capture.clear();
		w->popup_centered_ratio(ratio);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Condition \"p_ratio <= 0.0 || p_ratio > 1.0\" is true.");
		EXPECT_EQ(capture.errors[0].message, "Ratio must be between 0.0 and 1.0!");
	}
	// Not a number: refused like an out-of-range ratio; the clamped form's
	// fallback ratio likewise.
	capture.clear();
	w->popup_centered_ratio(NAN);
	w->popup_centered_clamped(Vector2i(100, 100), NAN);
	EXPECT_EQ(capture.shown(), (std::vector<std::string>{ "Ratio must be between 0.0 and 1.0!", "Fallback ratio must be a number." }));
	EXPECT_TRUE(w->steps.empty());
	EXPECT_FALSE(w->is_visible());

	// A huge fallback ratio leaves the requested size in charge.
	capture.clear();
	w->popup_centered_clamped(Vector2i(300, 200), 1e30f);
	EXPECT_TRUE(w->is_visible());
	EXPECT_EQ(w->get_size(), Vector2i(300, 200));
	EXPECT_EQ(w->get_position(), Vector2i(250, 200));
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());

	// Outside the tree, and the main window.
	Window *loose = memnew(Window);
	loose->set_visible(false);
	capture.clear();
	loose->popup_centered();
	loose->popup_on_parent(Rect2i(1, 1, 10, 10));
	ASSERT_EQ(capture.errors.size(), 2u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"!is_inside_tree()\" is true.");
	EXPECT_FALSE(loose->is_visible());
	memdelete(loose);

	capture.clear();
	root()->popup_centered_clamped();
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"window_id == DisplayServer::MAIN_WINDOW_ID\" is true.");
	EXPECT_EQ(capture.errors[0].message, "Can't popup the main window.");
}

TEST_F(WindowPopupTest, NativePopupsCentreOnTheWholeScreenAndComeBackFromOutside) {
	HookedPopupWindow *w = add_hooked(false, Vector2i(200, 100));
	ASSERT_FALSE(w->is_embedded());

	// Centred on the screen's full size, not its usable part.
	w->popup_centered();
	EXPECT_EQ(w->get_position(), Vector2i(860, 490));
	w->hide();
	w->popup_centered_clamped(Vector2i(2000, 2000), 0.5f);
	EXPECT_EQ(w->get_size(), Vector2i(960, 540));
	EXPECT_EQ(w->get_position(), Vector2i(480, 270));
	w->hide();
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());

	// Relative to the parent visible window, the root here.
	root()->set_position(Vector2i(100, 50));
	w->popup_on_parent(Rect2i(10, 20, 200, 100));
	EXPECT_EQ(w->get_position(), Vector2i(110, 70));
	EXPECT_EQ(w->get_size(), Vector2i(200, 100));
	w->hide();

	// A request larger than the screen is capped by its usable area.
	w->popup(Rect2i(0, 0, 4000, 4000));
	EXPECT_EQ(w->get_size(), Vector2i(1920, 1040));
	w->hide();

	// Outside every screen: reported and centred inside the usable area.
	w->set_size(Vector2i(200, 100));
	w->popup(Rect2i(-5000, 0, 200, 100));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Window " + std::to_string(w->get_window_id()) + " spawned at invalid position: (-5000, 0).");
	EXPECT_EQ(w->get_position(), Vector2i(860, 470));
	w->hide();

	// On a second screen the window comes back onto that screen, not onto
	// the first one.
	set_screens({ Rect2i(0, 0, 1920, 1080), Rect2i(1920, 0, 1280, 1024) }, { Rect2i(0, 0, 1920, 1040), Rect2i(1920, 0, 1280, 1000) });
	ds->reply("window_get_current_screen", 1);
	ds->reply("get_screen_from_rect", 1);
	capture.clear();
	w->popup(Rect2i(9000, 0, 200, 100));
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(w->get_position(), Vector2i(1920 + 540, 450));
	w->hide();

	// A server that fits windows itself is trusted: no cap, no report.
	features.insert(DisplayServer::FEATURE_SELF_FITTING_WINDOWS);
	capture.clear();
	w->popup(Rect2i(-5000, 0, 4000, 4000));
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
	EXPECT_EQ(w->get_position(), Vector2i(-5000, 0));
	EXPECT_EQ(w->get_size(), Vector2i(4000, 4000));
}

TEST_F(WindowPopupTest, EmbeddedPopupsFitInsideTheEmbedderWhenClamped) {
	// fit_rect_in_parent alone: right and bottom edges pulled in, the left
	// and top edges win for windows larger than the parent.
	HookedPopupWindow *w = add_hooked(true, Vector2i(300, 200));
	const Rect2i parent(0, 0, 1000, 800);
	struct Case {
		Rect2i in;
		Vector2i out;
	};
	const Case cases[] = {
		{ { 900, -40, 300, 200 }, { 700, 0 } },
		{ { 100, 100, 300, 200 }, { 100, 100 } },
		{ { -50, 700, 300, 200 }, { 0, 600 } },
		{ { 10, 10, 1200, 900 }, { 0, 0 } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(w->fit_rect_in_parent(c.in, parent), Rect2i(c.out, c.in.size)) << ::testing::PrintToString(c.in);
	}
	// Only the parent's size counts.
	EXPECT_EQ(w->fit_rect_in_parent(Rect2i(900, 10, 300, 200), Rect2i(500, 500, 1000, 800)).position, Vector2i(700, 10));

	// Through a popup, only with the clamp on.
	w->popup(Rect2i(700, 550, 300, 200));
	EXPECT_EQ(w->get_position(), Vector2i(700, 550));
	w->hide();
	w->set_clamp_to_embedder(true);
	w->popup(Rect2i(700, 550, 300, 200));
	EXPECT_EQ(w->get_position(), Vector2i(500, 400));
	EXPECT_EQ(w->get_size(), Vector2i(300, 200));
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
}

TEST_F(WindowPopupTest, ParentRectanglesFollowTheScreensAndTheEmbedder) {
	set_screens({ Rect2i(0, 0, 1920, 1080), Rect2i(1920, 0, 1280, 1024), Rect2i(-1000, 0, 1000, 800) },
			{ Rect2i(0, 0, 1920, 1040), Rect2i(1920, 0, 1280, 1000), Rect2i(-1000, 0, 1000, 780) });
	Window *w = add_window("Native");
	ASSERT_FALSE(w->is_embedded());
	struct Case {
		int x;
		int screen;
	};
	const Case cases[] = {
		{ 100, 0 },
		{ 1919, 0 },
		{ 1920, 1 }, // the left edge belongs to the screen starting there
		{ 5000, 1 }, // right of every screen: the nearest
		{ -500, 2 },
		{ -4000, 2 },
	};
	for (const Case &c : cases) {
		w->set_position(Vector2i(c.x, 5000)); // the vertical coordinate takes no part
		EXPECT_EQ(w->get_parent_rect(), full[c.screen]) << c.x;
	}

	// The usable area of the window's current screen.
	ds->reply("window_get_current_screen", 1);
	EXPECT_EQ(w->get_usable_parent_rect(), usable[1]);

	// Embedded: the embedder's visible rectangle.
	root()->set_embedding_subwindows(true);
	Window *e = add_window("Embedded");
	ASSERT_TRUE(e->is_embedded());
	EXPECT_EQ(e->get_usable_parent_rect(), Rect2i(0, 0, 800, 600));
	EXPECT_EQ(e->get_parent_rect(), Rect2i(0, 0, 800, 600));
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());

	Window *loose = memnew(Window);
	EXPECT_EQ(loose->get_usable_parent_rect(), Rect2i());
	EXPECT_EQ(loose->get_parent_rect(), Rect2i());
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"!is_inside_tree()\" is true. Returning: Rect2()", "Condition \"!is_inside_tree()\" is true. Returning: Rect2i()" }));
	memdelete(loose);
}

TEST_F(WindowPopupTest, ExclusivePopupsParentTheDialogUnderTheLastExclusiveWindow) {
	root()->set_embedding_subwindows(true);
	Node *from = memnew(Node);
	root()->add_child(from);

	Window *dialog = memnew(Window);
	dialog->set_visible(false);
	dialog->popup_exclusive_centered(from, Vector2i(100, 50));
	EXPECT_EQ(dialog->get_parent(), root());
	EXPECT_TRUE(dialog->is_visible());
	EXPECT_EQ(dialog->get_position(), Vector2i(350, 275));
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());

	// Already in the tree: refused.
	dialog->hide();
	dialog->popup_exclusive(from);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Condition \"is_inside_tree()\" is true. Returning: false");
	EXPECT_EQ(capture.errors[0].message, "Attempting to parent and popup a dialog that already has a parent.");
	EXPECT_FALSE(dialog->is_visible());

	// A null node.
	capture.clear();
	Window *other = memnew(Window);
	other->set_visible(false);
	other->popup_exclusive(nullptr);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].error, "Parameter \"p_from_node\" is null.");

	// Under a parent outside the tree: refused with the same message instead
	// of a failing add_child, and the window stays where it is.
	capture.clear();
	Node *holder = memnew(Node);
	holder->add_child(other);
	other->popup_exclusive(from);
	ASSERT_EQ(capture.errors.size(), 1u);
	EXPECT_EQ(capture.errors[0].message, "Attempting to parent and popup a dialog that already has a parent.");
	EXPECT_EQ(other->get_parent(), holder);
	EXPECT_FALSE(other->is_visible());
	memdelete(holder);

	// From a node whose last exclusive window is the dialog itself: nothing,
	// and no report. A node inside a dialog outside the tree has no window.
	capture.clear();
	Window *lone = memnew(Window);
	Node *inside = memnew(Node);
	lone->add_child(inside);
	lone->popup_exclusive(inside);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_EQ(lone->get_parent(), nullptr);
	memdelete(lone);
}

TEST_F(WindowPopupTest, ResizeAndFocusAskTheNativeWindow) {
	Window *w = add_window("Native");
	const int id = w->get_window_id();
	ASSERT_NE(id, int(DisplayServer::INVALID_WINDOW_ID));

	ds->reply("window_get_flag", false);
	w->start_resize(DisplayServer::WINDOW_EDGE_BOTTOM_RIGHT);
	ASSERT_EQ(count_calls("window_start_resize"), 1u);
	EXPECT_EQ(int(ds->calls_of("window_start_resize")[0][0]), int(DisplayServer::WINDOW_EDGE_BOTTOM_RIGHT));
	EXPECT_EQ(int(ds->calls_of("window_start_resize")[0][1]), id);

	// Resizing disabled by the native window: nothing starts.
	ds->reply("window_get_flag", true);
	w->start_resize(DisplayServer::WINDOW_EDGE_TOP);
	EXPECT_EQ(count_calls("window_start_resize"), 1u);

	w->start_drag();
	ASSERT_EQ(count_calls("window_start_drag"), 1u);

	// Focused, or the display server's active popup.
	ds->reply("window_is_focused", false);
	ds->reply("window_get_active_popup", -1);
	EXPECT_FALSE(w->has_focus_or_active_popup());
	ds->reply("window_get_active_popup", id);
	EXPECT_TRUE(w->has_focus_or_active_popup());
	ds->reply("window_is_focused", true);
	ds->reply("window_get_active_popup", -1);
	EXPECT_TRUE(w->has_focus_or_active_popup());
}

// Counts the focus-out notifications that reach it.
class FocusOutProbeWindow : public Window {
	OVCLASS(FocusOutProbeWindow, Window);

public:
	int focus_outs = 0;
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_WM_WINDOW_FOCUS_OUT) {
			focus_outs++;
		}
	}
};

TEST_F(WindowPopupTest, ANativePopupTakesTheFocusFromEveryViewportLater) {
	FocusOutProbeWindow *other = memnew(FocusOutProbeWindow);
	other->set_visible(false);
	root()->add_child(other);
	Window *w = add_window("Popup", false);

	// A plain window: no focus-out.
	w->popup();
	MessageQueue::get_main_singleton()->flush();
	EXPECT_EQ(other->focus_outs, 0);
	w->hide();

	// A native popup: every viewport hears it, deferred.
	w->set_flag(Window::FLAG_POPUP, true);
	ds->replies["window_get_flag"] = [](const Array &p_args) { return Variant(int(p_args[0]) == DisplayServer::WINDOW_FLAG_POPUP); };
	w->popup();
	EXPECT_EQ(other->focus_outs, 0);
	MessageQueue::get_main_singleton()->flush();
	EXPECT_EQ(other->focus_outs, 1);
}
