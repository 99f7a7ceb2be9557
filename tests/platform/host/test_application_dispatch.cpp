#include "platform/host/application.h"

#include "platform/host/menu.h"
#include "platform/host/run_loop.h"
#include "platform/host/testing/event_control.h"
#include "platform/host/testing/stand_in.h"
#include "platform/host/view.h"
#include "platform/host/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Logs each handler as "<name>:<handler>".
class DispatchLogView : public host::View {
public:
	std::string name;
	std::vector<std::string> *log = nullptr;

	void add(const char *p_handler) { log->push_back(name + ":" + p_handler); }
	void mouse_down(const host::Event &) override { add("down"); }
	void mouse_up(const host::Event &) override { add("up"); }
	void right_mouse_down(const host::Event &) override { add("right-down"); }
	void mouse_moved(const host::Event &) override { add("moved"); }
	void mouse_dragged(const host::Event &) override { add("dragged"); }
	void mouse_entered(const host::Event &) override { add("entered"); }
	void mouse_exited(const host::Event &) override { add("exited"); }
	void scroll_wheel(const host::Event &) override { add("scroll"); }
	void magnify(const host::Event &) override { add("magnify"); }
	void key_down(const host::Event &) override { add("key-down"); }
	void key_up(const host::Event &) override { add("key-up"); }
};

class ApplicationDispatchTest : public ::testing::Test {
protected:
	host::testing::StandInScope stand_in;
	std::vector<std::string> log;
	std::shared_ptr<host::Window> left;
	std::shared_ptr<host::Window> right;

	std::shared_ptr<host::Window> make(const char *p_name, const host::Rect &p_rect) {
		std::shared_ptr<host::Window> window = host::Window::create(p_rect, 0, 2, false);
		std::shared_ptr<DispatchLogView> view = std::make_shared<DispatchLogView>();
		view->name = p_name;
		view->log = &log;
		window->set_content_view(view);
		std::shared_ptr<host::TrackingArea> area = std::make_shared<host::TrackingArea>();
		area->rect = host::Rect(0, 0, p_rect.size.width, p_rect.size.height);
		area->options = host::TrackingArea::MOUSE_ENTERED_AND_EXITED | host::TrackingArea::ACTIVE_ALWAYS;
		area->owner = view.get();
		view->add_tracking_area(area);
		window->order_front();
		return window;
	}

	void SetUp() override {
		host::Application::make_shared(new host::Application);
		left = make("L", host::Rect(0, 0, 200, 200));
		right = make("R", host::Rect(300, 0, 200, 200));
		left->make_key_window();
	}

	// One pass of the main run loop, which dispatches what was posted.
	void pass() {
		host::RunLoop::get_main()->run_in_mode(host::RunLoop::MODE_DEFAULT, 0, false);
	}
};

TEST_F(ApplicationDispatchTest, EventsReachTheirWindowsInOrderWithEnterAndExit) {
	host::testing::post_mouse_move(nullptr, host::Point{ 50, 50 });
	host::testing::post_mouse_move(nullptr, host::Point{ 350, 50 });
	host::testing::post_mouse_down(left.get(), host::Point{ 10, 10 });
	host::testing::post_mouse_move(left.get(), host::Point{ 20, 20 });
	host::testing::post_mouse_up(left.get(), host::Point{ 20, 20 });
	// Keys go to the key window wherever the mouse is.
	host::testing::post_scroll(right.get(), host::Point{ 5, 5 }, 0, 3);
	host::testing::post_key(0, "a");
	EXPECT_TRUE(log.empty());
	pass();
	EXPECT_EQ(log, (std::vector<std::string>{
						   "L:entered", "L:moved",
						   "L:exited", "R:entered", "R:moved",
						   "R:exited", "L:entered", "L:down",
						   "L:dragged", "L:up",
						   "L:exited", "R:entered", "R:scroll",
						   "L:key-down", "L:key-up" }));
	EXPECT_EQ(host::Application::shared()->get_queued_event_count(), 0u);
}

TEST_F(ApplicationDispatchTest, WindowsThatIgnoreTheMouseAreSkippedAndTakenEventsAreNotDispatchedAgain) {
	right->set_ignores_mouse_events(true);
	host::testing::post_mouse_move(nullptr, host::Point{ 350, 50 });
	host::testing::post_magnify(nullptr, host::Point{ 60, 60 }, 0.5);
	host::Event taken;
	ASSERT_TRUE(host::Application::shared()->next_event(uint64_t(1) << host::Event::TYPE_MAGNIFY, true, taken));
	EXPECT_EQ(taken.type, host::Event::TYPE_MAGNIFY);
	pass();
	EXPECT_TRUE(log.empty());
	host::testing::post_magnify(nullptr, host::Point{ 60, 60 }, 0.5);
	pass();
	EXPECT_EQ(log, (std::vector<std::string>{ "L:entered", "L:magnify" }));
}

// Records the actions sent to it.
class DispatchActionLog : public host::ActionTarget {
public:
	std::vector<std::string> actions;
	void perform_action(const std::string &p_action, host::MenuItem *p_sender) override { actions.push_back(p_action); }
};

TEST_F(ApplicationDispatchTest, CommandKeysGoToTheMenusBeforeTheKeyWindow) {
	DispatchActionLog target;
	std::shared_ptr<host::Menu> file = host::Menu::create("File");
	std::shared_ptr<host::MenuItem> item = file->add_item("Keep", "keep:", "k");
	item->target = &target;
	std::shared_ptr<host::MenuItem> file_item = host::Application::shared()->get_main_menu()->add_item("File", "", "");
	host::Application::shared()->get_main_menu()->set_submenu(file, file_item.get());

	host::testing::post_key_down(40, "k", host::Event::FLAG_COMMAND); // taken by the item
	host::testing::post_key_down(40, "k"); // no Command: the window's
	host::testing::post_key_down(40, "j", host::Event::FLAG_COMMAND); // no item: the window's
	pass();
	EXPECT_EQ(target.actions, (std::vector<std::string>{ "keep:" }));
	EXPECT_EQ(log, (std::vector<std::string>{ "L:key-down", "L:key-down" }));
}

} // namespace
