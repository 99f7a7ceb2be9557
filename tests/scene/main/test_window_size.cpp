// Size limits and content scaling: what every stretch mode and aspect makes
// of a window size, and the limits and size pushed to the display server.

#include "window_test.h"

#include "scene/gui/control.h"

#include <climits>

TEST_F(WindowTest, ContentScaleByModeAspectAndStretch) {
	using W = Window;
	struct Case {
		Vector2i window;
		Vector2i content;
		W::ContentScaleMode mode;
		W::ContentScaleAspect aspect;
		W::ContentScaleStretch stretch;
		float factor;
		Vector2i drawn; // S
		Vector2i margin; // M
		Vector2i final_size; // F
		Vector2 override_2d; // O
	};
	const Case cases[] = {
		{ { 1920, 1080 }, { 1152, 648 }, W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1, { 1920, 1080 }, { 0, 0 }, { 1920, 1080 }, { 1152, 648 } },
		{ { 1000, 1000 }, { 1152, 648 }, W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1, { 1000, 562 }, { 0, 219 }, { 1000, 562 }, { 1152, 648 } },
		{ { 1000, 1000 }, { 1152, 648 }, W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_KEEP_WIDTH, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1, { 1000, 1000 }, { 0, 0 }, { 1000, 1000 }, { 1152, 1152 } },
		{ { 1280, 1024 }, { 1152, 648 }, W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_EXPAND, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1, { 1280, 1024 }, { 0, 0 }, { 1280, 1024 }, { 1152, 921 } },
		{ { 1000, 1000 }, { 1152, 648 }, W::CONTENT_SCALE_MODE_VIEWPORT, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 2, { 1000, 562 }, { 0, 219 }, { 576, 324 }, { 0, 0 } },
		{ { 2000, 1200 }, { 640, 360 }, W::CONTENT_SCALE_MODE_VIEWPORT, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_INTEGER, 1, { 1920, 1080 }, { 40, 60 }, { 640, 360 }, { 0, 0 } },
		// Larger than the window: no margin, a rectangle beyond the window.
		{ { 500, 300 }, { 640, 360 }, W::CONTENT_SCALE_MODE_VIEWPORT, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_INTEGER, 1, { 640, 360 }, { 0, 0 }, { 640, 360 }, { 0, 0 } },
		// Keep height on a wider window widens the content.
		{ { 2000, 1000 }, { 1000, 1000 }, W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_KEEP_HEIGHT, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1, { 2000, 1000 }, { 0, 0 }, { 2000, 1000 }, { 2000, 1000 } },
		// Keep width on a wider window: pillarbox.
		{ { 2000, 1000 }, { 1000, 1000 }, W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_KEEP_WIDTH, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1, { 1000, 1000 }, { 500, 0 }, { 1000, 1000 }, { 1000, 1000 } },
		// Ignore stretches freely; the factor shrinks the layout size.
		{ { 800, 600 }, { 400, 400 }, W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_IGNORE, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 2, { 800, 600 }, { 0, 0 }, { 800, 600 }, { 200, 200 } },
		// Aspects that differ by less than the tolerance count as equal.
		{ { 1777770, 1000000 }, { 16000000, 9000000 }, W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_EXPAND, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1, { 1777770, 1000000 }, { 0, 0 }, { 1777770, 1000000 }, { 16000000, 9000000 } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(::testing::PrintToString(std::vector<int>{ c.window.x, c.window.y, c.mode, c.aspect, c.stretch }));
		const W::ContentScale r = W::compute_content_scale(c.window, c.content, c.mode, c.aspect, c.stretch, c.factor);
		EXPECT_EQ(r.attach_rect, Rect2i(c.margin, c.drawn));
		EXPECT_EQ(r.final_size, c.final_size);
		EXPECT_EQ(r.size_2d_override, c.override_2d);
		EXPECT_EQ(r.transform.get_origin(), Vector2(c.margin));
	}

	// The integer row scales by 3 after the margin.
	const W::ContentScale r = W::compute_content_scale({ 2000, 1200 }, { 640, 360 }, W::CONTENT_SCALE_MODE_VIEWPORT, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_INTEGER, 1);
	EXPECT_EQ(r.transform, Transform2D(3, 0, 0, 3, 40, 60));

	// Off: either content component 0, or the mode disabled.
	for (const W::ContentScale &off : { W::compute_content_scale({ 800, 600 }, { 0, 360 }, W::CONTENT_SCALE_MODE_VIEWPORT, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 2),
				 W::compute_content_scale({ 800, 600 }, { 640, 360 }, W::CONTENT_SCALE_MODE_DISABLED, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 2) }) {
		EXPECT_EQ(off.final_size, Vector2i(800, 600));
		EXPECT_EQ(off.size_2d_override, Vector2(400, 300));
		EXPECT_EQ(off.attach_rect, Rect2i(0, 0, 800, 600));
		EXPECT_EQ(off.transform, Transform2D());
	}

	// A mode outside the enumeration leaves the start values.
	const W::ContentScale odd = W::compute_content_scale({ 800, 600 }, { 640, 360 }, W::ContentScaleMode(7), W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1);
	EXPECT_EQ(odd.final_size, Vector2i());
	EXPECT_EQ(odd.attach_rect, Rect2i(0, 0, 800, 600));

	// Integer stretch floors the factor, to 1 at least.
	EXPECT_EQ(W::compute_content_scale({ 800, 600 }, { 640, 360 }, W::CONTENT_SCALE_MODE_VIEWPORT, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_INTEGER, 1.5f).factor, 1.0f);
	EXPECT_EQ(W::compute_content_scale({ 800, 600 }, { 640, 360 }, W::CONTENT_SCALE_MODE_VIEWPORT, W::CONTENT_SCALE_ASPECT_KEEP, W::CONTENT_SCALE_STRETCH_INTEGER, 0.5f).factor, 1.0f);

	// A tiny factor saturates the render size instead of overflowing.
	const W::ContentScale huge = W::compute_content_scale({ 800, 600 }, { 640, 360 }, W::CONTENT_SCALE_MODE_VIEWPORT, W::CONTENT_SCALE_ASPECT_IGNORE, W::CONTENT_SCALE_STRETCH_FRACTIONAL, 1e-30f);
	EXPECT_EQ(huge.final_size, Vector2i(INT_MAX, INT_MAX));
	// A window of height 0 gives no value out of range.
	const W::ContentScale flat = W::compute_content_scale({ 800, 0 }, { 640, 360 }, W::CONTENT_SCALE_MODE_CANVAS_ITEMS, W::CONTENT_SCALE_ASPECT_EXPAND, W::CONTENT_SCALE_STRETCH_INTEGER, 1);
	EXPECT_GE(flat.final_size.x, 0);
}

TEST_F(WindowTest, ContentScaleSettersStoreAndSendTheDrawnRectangle) {
	Window *w = add_window("W");
	w->set_size(Vector2i(2000, 1200));
	w->set_content_scale_size(Vector2i(640, 360));
	w->set_content_scale_aspect(Window::CONTENT_SCALE_ASPECT_KEEP);
	w->set_content_scale_stretch(Window::CONTENT_SCALE_STRETCH_INTEGER);
	w->set_content_scale_factor(1.5f);
	w->set_content_scale_mode(Window::CONTENT_SCALE_MODE_VIEWPORT);
	EXPECT_EQ(w->get_content_scale_factor(), 1.0f);
	const Array attach = rs->calls_of("viewport_attach_to_screen").back();
	EXPECT_EQ(RID(attach[0]), w->get_viewport_rid());
	EXPECT_EQ(Rect2(attach[1]), Rect2(40, 60, 1920, 1080));
	EXPECT_EQ(int(attach[2]), w->get_window_id());
	EXPECT_EQ(w->get_content_scale_transform(), Transform2D(3, 0, 0, 3, 40, 60));
	EXPECT_EQ(w->get_final_transform(), Transform2D(3, 0, 0, 3, 40, 60));
	// The viewport renders at the content size.
	EXPECT_EQ(w->get_visible_rect().size, Vector2(640, 360));
	// Canvas items: rendered at the drawn size, laid out in the content size.
	w->set_content_scale_mode(Window::CONTENT_SCALE_MODE_CANVAS_ITEMS);
	EXPECT_EQ(w->get_visible_rect().size, Vector2(640, 360));
	EXPECT_EQ(Rect2(rs->calls_of("viewport_attach_to_screen").back()[1]), Rect2(40, 60, 1920, 1080));
	w->set_content_scale_mode(Window::CONTENT_SCALE_MODE_VIEWPORT);

	// Refused values change nothing.
	w->set_content_scale_size(Vector2i(-1, 5));
	w->set_content_scale_size(Vector2i(5, -1));
	w->set_content_scale_factor(0);
	EXPECT_EQ(w->get_content_scale_size(), Vector2i(640, 360));
	EXPECT_EQ(w->get_content_scale_factor(), 1.0f);
	EXPECT_EQ(count_text(capture, "Condition \"p_size.x < 0\" is true."), 1);
	EXPECT_EQ(count_text(capture, "Condition \"p_size.y < 0\" is true."), 1);
	EXPECT_EQ(count_text(capture, "Condition \"p_factor <= 0\" is true."), 1);
}

TEST_F(WindowTest, SizeLimitsClampTheSizeAndReachTheDisplayServer) {
	Window *w = add_window("W");
	const int id = w->get_window_id();
	ds->calls.clear();
	w->set_min_size(Vector2i(400, 300));
	w->set_size(Vector2i(200, 100));
	EXPECT_EQ(w->get_size(), Vector2i(400, 300));
	EXPECT_EQ(Vector2i(ds->calls_of("window_set_min_size").back()[0]), Vector2i(400, 300));
	EXPECT_EQ(Vector2i(ds->calls_of("window_set_size").back()[0]), Vector2i(400, 300));
	EXPECT_EQ(int(ds->calls_of("window_set_size").back()[1]), id);

	// The limits go out maximum first, then minimum, then size.
	std::vector<std::string> order;
	ds->calls.clear();
	w->set_size(Vector2i(500, 500));
	for (const RecordingDisplayServer::Call &call : ds->calls) {
		order.push_back(call.name);
	}
	EXPECT_EQ(order, (std::vector<std::string>{ "window_set_max_size", "window_set_min_size", "window_set_size" }));

	// A maximum below the minimum is not applied; negatives become 0; an
	// unchanged value does nothing.
	w->set_max_size(Vector2i(300, 300));
	EXPECT_EQ(w->get_max_size(), Vector2i(300, 300));
	EXPECT_EQ(w->get_effective_max_size(), Vector2i());
	EXPECT_EQ(w->get_size(), Vector2i(500, 500));
	w->set_min_size(Vector2i(-5, 100));
	EXPECT_EQ(w->get_min_size(), Vector2i(0, 100));
	EXPECT_EQ(w->get_effective_max_size(), Vector2i(300, 300));
	EXPECT_EQ(w->get_size(), Vector2i(300, 300));
	ds->calls.clear();
	w->set_min_size(Vector2i(0, 100));
	EXPECT_TRUE(ds->calls.empty());
	// (0, 0) switches the maximum off.
	w->set_max_size(Vector2i());
	EXPECT_EQ(w->get_effective_max_size(), Vector2i());

	// Without a native window the size is still clamped, and nothing is sent.
	Window *loose = memnew(Window);
	loose->set_min_size(Vector2i(50, 60));
	loose->set_size(Vector2i(10, 10));
	EXPECT_EQ(loose->get_size(), Vector2i(50, 60));
	EXPECT_EQ(loose->_clamp_window_size(Vector2i(70, 10)), Vector2i(70, 60));
	memdelete(loose);
	EXPECT_TRUE(capture.errors.empty()) << ::testing::PrintToString(capture.shown());
}

TEST_F(WindowTest, WrappedControlsRaiseTheMinimumSizeOnceAFrame) {
	if (!ClassDB::class_exists("Control")) {
		ClassDB::register_class<Control>();
	}
	Window *w = add_window("W");
	Control *c = memnew(Control);
	c->set_position(Vector2(10, 20));
	c->set_custom_minimum_size(Vector2(100.7f, 50.2f));
	w->add_child(c);
	EXPECT_EQ(w->get_contents_minimum_size(), Vector2(110, 70));

	w->set_wrap_controls(true);
	w->reset_size();
	EXPECT_EQ(w->get_size(), Vector2i(110, 70));
	EXPECT_EQ(w->get_clamped_minimum_size(), Vector2(110, 70));

	// Child changes are coalesced into one deferred size update.
	ds->calls.clear();
	Control *d = memnew(Control);
	d->set_position(Vector2(0, 100));
	d->set_custom_minimum_size(Vector2(10, 10));
	w->add_child(d);
	w->child_controls_changed();
	EXPECT_TRUE(ds->calls_of("window_set_size").empty());
	MessageQueue::get_main_singleton()->flush();
	EXPECT_EQ(ds->calls_of("window_set_size").size(), 1u);
	EXPECT_EQ(w->get_size(), Vector2i(110, 110));
}
