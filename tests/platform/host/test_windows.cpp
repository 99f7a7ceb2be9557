#include "platform/host/window.h"

#include "platform/host/run_loop.h"
#include "platform/host/testing/stand_in.h"
#include "platform/host/view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using host::Point;
using host::Rect;
using host::Size;
using host::Window;

// Logs every notification as "<window title>:<name>".
class WindowsLogDelegate : public host::WindowDelegate {
public:
	std::vector<std::string> *log = nullptr;
	bool allow_close = true;

	void add(host::Window *p_window, const char *p_name) { log->push_back(p_window->get_title() + ":" + p_name); }
	bool window_should_close(Window *w) override {
		add(w, "should-close");
		return allow_close;
	}
	void window_will_close(Window *w) override { add(w, "will-close"); }
	void window_will_enter_full_screen(Window *w) override { add(w, "will-enter-fs"); }
	void window_did_fail_to_enter_full_screen(Window *w) override { add(w, "fail-enter-fs"); }
	void window_did_enter_full_screen(Window *w) override { add(w, "did-enter-fs"); }
	void window_will_exit_full_screen(Window *w) override { add(w, "will-exit-fs"); }
	void window_did_fail_to_exit_full_screen(Window *w) override { add(w, "fail-exit-fs"); }
	void window_did_exit_full_screen(Window *w) override { add(w, "did-exit-fs"); }
	bool window_should_zoom(Window *w, const Rect &) override {
		add(w, "should-zoom");
		return true;
	}
	void window_did_change_backing_properties(Window *w, double p_old) override { add(w, ("backing-" + std::to_string(int(p_old))).c_str()); }
	void window_will_start_live_resize(Window *w) override { add(w, "will-live"); }
	void window_did_end_live_resize(Window *w) override { add(w, "end-live"); }
	void window_did_resize(Window *w) override { add(w, "resize"); }
	void window_did_move(Window *w) override { add(w, "move"); }
	void window_did_change_screen(Window *w) override { add(w, "screen"); }
	void window_did_become_key(Window *w) override { add(w, "key"); }
	void window_did_resign_key(Window *w) override { add(w, "resign"); }
	void window_did_miniaturize(Window *w) override { add(w, "mini"); }
	void window_did_deminiaturize(Window *w) override { add(w, "demini"); }
};

class WindowsLayerCounter : public host::LayerDelegate {
public:
	std::vector<std::string> *log = nullptr;
	host::View *view = nullptr;
	void display_layer(host::Layer *) override {
		log->push_back("display " + std::to_string(int(view->frame().size.width)));
	}
};

class WindowsMoveCountingView : public host::View {
public:
	std::vector<host::Window *> moves;
	void view_did_move_to_window() override { moves.push_back(get_window()); }
};

class WindowsNoKeyWindow : public Window {
public:
	bool can_become_key_window() const override { return false; }
};

class HostWindowsTest : public ::testing::Test {
protected:
	host::testing::StandInScope stand_in;
	std::vector<std::string> log;
	std::vector<std::unique_ptr<WindowsLogDelegate>> delegates;

	template <class T = Window>
	std::shared_ptr<T> make(const std::string &p_title, const Rect &p_content, uint64_t p_style = Window::STYLE_TITLED) {
		std::shared_ptr<T> window = Window::create<T>(p_content, p_style, Window::BACKING_BUFFERED, false);
		window->set_title(p_title);
		delegates.push_back(std::make_unique<WindowsLogDelegate>());
		delegates.back()->log = &log;
		window->set_delegate(delegates.back().get());
		return window;
	}
};

TEST_F(HostWindowsTest, GeometryAndConversionsFollowTheStyle) {
	struct Case {
		const char *name;
		uint64_t style;
		double frame_height; // for a content 300 high
	} cases[] = {
		{ "borderless", Window::STYLE_BORDERLESS, 300 },
		{ "titled", Window::STYLE_TITLED | Window::STYLE_RESIZABLE, 328 },
		{ "full-size content", Window::STYLE_TITLED | Window::STYLE_FULL_SIZE_CONTENT_VIEW, 300 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		std::shared_ptr<Window> window = make(c.name, Rect(100, 200, 400, 300), c.style);
		EXPECT_EQ(window->frame(), Rect(100, 200, 400, c.frame_height));
		EXPECT_EQ(window->get_content_view()->frame(), Rect(0, 0, 400, 300));
		EXPECT_EQ(window->content_rect_for_frame_rect(window->frame()), Rect(100, 200, 400, 300));
		EXPECT_EQ(window->convert_rect_to_screen(Rect(10, 20, 5, 6)), Rect(110, 220, 5, 6));
		EXPECT_EQ(window->convert_point_from_screen(Point{ 150, 250 }), (Point{ 50, 50 }));
		EXPECT_EQ(window->standard_button(Window::BUTTON_ZOOM) != nullptr, (c.style & Window::STYLE_TITLED) != 0);
	}
	// Taking the title bar away grows the content view to the whole frame.
	std::shared_ptr<Window> window = make("w", Rect(0, 0, 200, 100));
	window->set_style_mask(Window::STYLE_BORDERLESS);
	EXPECT_EQ(window->get_content_view()->frame().size, (Size{ 200, 128 }));
	window->set_frame_top_left_point(Point{ 10, 500 });
	EXPECT_EQ(window->frame(), Rect(10, 372, 200, 128));
}

TEST_F(HostWindowsTest, DelegateHearsChangesInOrder) {
	std::shared_ptr<Window> w = make("w", Rect(100, 100, 400, 300));
	struct Step {
		const char *name;
		void (*act)(Window &);
		std::vector<std::string> expected;
	} steps[] = {
		{ "move only", [](Window &x) { x.set_frame(Rect(120, 100, 400, 328), true); }, { "w:move" } },
		{ "size and move", [](Window &x) { x.set_frame(Rect(0, 0, 500, 500), true); }, { "w:resize", "w:move" } },
		{ "same frame", [](Window &x) { x.set_frame(Rect(0, 0, 500, 500), true); }, {} },
		{ "onto no screen", [](Window &x) { x.set_frame(Rect(5000, 0, 500, 500), true); }, { "w:screen", "w:move" } },
		{ "backing scale", [](Window &x) { x._set_backing_scale_factor(2.0); }, { "w:backing-1" } },
		{ "live resize", [](Window &x) { x._live_resize({ Size{ 300, 200 } }); }, { "w:will-live", "w:resize", "w:move", "w:end-live" } },
	};
	for (const Step &s : steps) {
		SCOPED_TRACE(s.name);
		log.clear();
		s.act(*w);
		EXPECT_EQ(log, s.expected);
	}
	// The live resize kept the top-left corner.
	EXPECT_EQ(w->frame(), Rect(5000, 272, 300, 228));
	delegates[0]->allow_close = false;
	log.clear();
	w->perform_close();
	EXPECT_FALSE(w->is_closed());
	delegates[0]->allow_close = true;
	w->perform_close();
	EXPECT_TRUE(w->is_closed());
	EXPECT_EQ(log, (std::vector<std::string>{ "w:should-close", "w:should-close", "w:will-close" }));
	EXPECT_EQ(Window::with_number(w->window_number()), nullptr);
}

TEST_F(HostWindowsTest, KeyStatusPassesDownTheZOrderAfterClose) {
	std::shared_ptr<Window> bottom = make("bottom", Rect(0, 0, 100, 100));
	std::shared_ptr<Window> unkeyable = make<WindowsNoKeyWindow>("unkeyable", Rect(0, 0, 100, 100));
	std::shared_ptr<Window> hidden = make("hidden", Rect(0, 0, 100, 100));
	std::shared_ptr<Window> top = make("top", Rect(0, 0, 100, 100));
	bottom->make_key_and_order_front();
	unkeyable->make_key_and_order_front();
	EXPECT_EQ(Window::key_window(), bottom) << "a window that cannot become key stays out of key status";
	top->make_key_and_order_front();
	EXPECT_EQ(log, (std::vector<std::string>{ "bottom:key", "bottom:resign", "top:key" }));
	EXPECT_TRUE(top->is_main_window());
	EXPECT_FALSE(bottom->is_main_window());
	ASSERT_EQ(Window::ordered_windows().size(), 3u);
	EXPECT_EQ(Window::ordered_windows()[0], top);
	log.clear();
	top->close();
	EXPECT_EQ(log, (std::vector<std::string>{ "top:resign", "top:will-close", "bottom:key" }));
	EXPECT_FALSE(hidden->is_key_window());
	// Ordering the key window out and miniaturizing also pass key status on.
	std::shared_ptr<Window> other = make("other", Rect(0, 0, 100, 100));
	other->order_front();
	log.clear();
	bottom->miniaturize();
	EXPECT_EQ(log, (std::vector<std::string>{ "bottom:resign", "other:key", "bottom:mini" }));
	log.clear();
	other->order_out();
	EXPECT_EQ(log, (std::vector<std::string>{ "other:resign" }));
	EXPECT_EQ(Window::key_window(), nullptr);
	bottom->deminiaturize();
	EXPECT_TRUE(bottom->is_visible());
}

TEST_F(HostWindowsTest, LevelsChildrenAndHitTesting) {
	std::shared_ptr<Window> floating = make("floating", Rect(0, 0, 100, 100));
	floating->set_level(Window::LEVEL_FLOATING);
	floating->order_front();
	std::shared_ptr<Window> normal = make("normal", Rect(50, 50, 100, 100));
	normal->order_front();
	std::shared_ptr<Window> child = make("child", Rect(60, 60, 20, 20), Window::STYLE_BORDERLESS);
	child->order_front();
	normal->add_child_window(child, Window::ORDER_ABOVE);
	normal->order_front();
	std::vector<std::shared_ptr<Window>> order = Window::ordered_windows();
	ASSERT_EQ(order.size(), 3u);
	EXPECT_EQ(order[0], floating);
	EXPECT_EQ(order[1], child);
	EXPECT_EQ(order[2], normal);
	EXPECT_EQ(child->parent_window(), normal);

	child->set_ignores_mouse_events(true);
	struct Case {
		Point point;
		int below;
		int expected;
	} cases[] = {
		{ { 60, 60 }, 0, floating->window_number() },
		{ { 60, 60 }, floating->window_number(), normal->window_number() },
		{ { 120, 120 }, 0, normal->window_number() },
		{ { 150, 150 }, 0, 0 }, // the upper-right edge is outside
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Window::window_number_at_point(c.point, c.below), c.expected) << c.point.x << "," << c.point.y;
	}
	normal->close();
	EXPECT_EQ(child->parent_window(), nullptr);
	EXPECT_TRUE(normal->child_windows().empty());
}

TEST_F(HostWindowsTest, ZoomAndFullScreenRoundTrips) {
	std::shared_ptr<Window> w = make("w", Rect(100, 100, 400, 300));
	w->order_front();
	Rect original = w->frame();
	w->zoom();
	EXPECT_EQ(w->frame(), Rect(0, 0, 1920, 1055));
	EXPECT_TRUE(w->is_zoomed());
	w->zoom();
	EXPECT_EQ(w->frame(), original);
	EXPECT_FALSE(w->is_zoomed());

	log.clear();
	w->toggle_full_screen();
	EXPECT_EQ(log, (std::vector<std::string>{ "w:will-enter-fs" }));
	EXPECT_FALSE(w->is_full_screen());
	host::RunLoop::get_main()->run_in_mode(host::RunLoop::MODE_DEFAULT, 0, false);
	EXPECT_TRUE(w->is_full_screen());
	EXPECT_TRUE(w->get_style_mask() & Window::STYLE_FULL_SCREEN);
	EXPECT_EQ(w->frame(), Rect(0, 0, 1920, 1080));
	EXPECT_EQ(w->get_content_view()->frame().size, (Size{ 1920, 1080 }));

	Window::_fail_next_full_screen();
	log.clear();
	w->toggle_full_screen();
	host::RunLoop::get_main()->run_in_mode(host::RunLoop::MODE_DEFAULT, 0, false);
	EXPECT_EQ(log, (std::vector<std::string>{ "w:will-exit-fs", "w:fail-exit-fs" }));
	EXPECT_TRUE(w->is_full_screen());

	w->toggle_full_screen();
	host::RunLoop::get_main()->run_in_mode(host::RunLoop::MODE_DEFAULT, 0, false);
	EXPECT_FALSE(w->is_full_screen());
	EXPECT_EQ(w->frame(), original);

	// A window closed before the transition completes hears nothing more.
	w->toggle_full_screen();
	w->close();
	log.clear();
	host::RunLoop::get_main()->run_in_mode(host::RunLoop::MODE_DEFAULT, 0, false);
	EXPECT_TRUE(log.empty());
}

TEST_F(HostWindowsTest, ViewsLayersAndObservers) {
	std::shared_ptr<Window> w = make("w", Rect(0, 0, 400, 300));
	std::shared_ptr<host::View> view = std::make_shared<host::View>();
	std::shared_ptr<WindowsMoveCountingView> sub = std::make_shared<WindowsMoveCountingView>();
	view->add_subview(sub);
	EXPECT_TRUE(sub->moves.empty()) << "still in no window";
	w->set_content_view(view);
	EXPECT_EQ(view->get_window(), w.get());
	EXPECT_EQ(sub->get_window(), w.get());
	EXPECT_EQ(view->frame(), Rect(0, 0, 400, 300));
	sub->remove_from_superview();
	EXPECT_EQ(sub->get_window(), nullptr);
	EXPECT_TRUE(view->get_subviews().empty());
	EXPECT_EQ(sub->moves, (std::vector<host::Window *>{ w.get(), nullptr }));

	EXPECT_EQ(view->get_layer(), nullptr);
	view->set_wants_layer(true);
	ASSERT_NE(view->get_layer(), nullptr);
	WindowsLayerCounter counter;
	counter.log = &log;
	counter.view = view.get();
	view->get_layer()->delegate = &counter;
	log.clear();
	w->_live_resize({ Size{ 350, 300 }, Size{ 320, 300 } });
	EXPECT_EQ(log, (std::vector<std::string>{ "w:will-live", "display 350", "w:resize", "display 320", "w:resize", "w:end-live" }));

	view->add_observer("observer", "frame");
	view->add_observer("observer", "frame");
	view->remove_observer("observer", "frame");
	EXPECT_EQ(view->count_observers(), 1);
	EXPECT_THROW(view->remove_observer("observer", "bounds"), host::Exception);
	EXPECT_THROW(view->remove_observer("stranger", "frame"), host::Exception);
	EXPECT_EQ(view->count_observers(), 1);
}

} // namespace
