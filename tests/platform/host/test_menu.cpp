#include "platform/host/application.h"
#include "platform/host/event.h"
#include "platform/host/menu.h"
#include "platform/host/run_loop.h"
#include "platform/host/testing/stand_in.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs every notification and action it hears, in order.
struct hostmenu_Log : host::MenuDelegate, host::ActionTarget {
	std::vector<std::string> entries;

	void menu_needs_update(host::Menu *p_menu) override { entries.push_back("update " + p_menu->title); }
	void menu_will_open(host::Menu *p_menu) override { entries.push_back("open " + p_menu->title); }
	void menu_did_close(host::Menu *p_menu) override { entries.push_back("close " + p_menu->title); }
	void menu_will_highlight_item(host::Menu *p_menu, host::MenuItem *p_item) override { entries.push_back("highlight " + (p_item ? p_item->title : std::string("none"))); }
	void perform_action(const std::string &p_action, host::MenuItem *p_sender) override { entries.push_back(p_action + " " + (p_sender ? p_sender->title : std::string("-"))); }
};

class HostMenuTest : public ::testing::Test {
protected:
	host::testing::StandInScope stand_in;
	hostmenu_Log log;
	std::shared_ptr<host::Menu> top = host::Menu::create("top");
	std::shared_ptr<host::Menu> sub = host::Menu::create("sub");

	void SetUp() override {
		top->delegate = &log;
		sub->delegate = &log;
		top->add_item("plain", "plain:", "")->target = &log;
		std::shared_ptr<host::MenuItem> holder = top->add_item("holder", "", "");
		top->set_submenu(sub, holder.get());
		sub->add_item("inner", "inner:", "")->target = &log;
		sub->add_item("off", "off:", "")->enabled = false;
	}
};

TEST_F(HostMenuTest, TrackingOpensHighlightsAndChoosesBeforeClosingInnermostFirst) {
	int passes_in_tracking = 0;
	host::RunLoop::get_main()->perform([&] { passes_in_tracking++; }, host::RunLoop::MODE_TRACKING);
	host::Menu::_script_tracking({
			host::Menu::TrackingStep::highlight(1),
			host::Menu::TrackingStep::open_submenu(1),
			host::Menu::TrackingStep::highlight(-1),
			host::Menu::TrackingStep::choose(1), // disabled: chooses nothing
	});
	host::Menu::_script_tracking({ host::Menu::TrackingStep::open_submenu(1), host::Menu::TrackingStep::choose(0) });

	EXPECT_FALSE(top->pop_up(nullptr, host::Point{ 5, 6 }, nullptr));
	EXPECT_EQ(log.entries, (std::vector<std::string>{ "update top", "open top", "highlight holder", "update sub", "open sub", "highlight none", "close sub", "close top" }));
	EXPECT_EQ(passes_in_tracking, 1);

	log.entries.clear();
	EXPECT_TRUE(host::Menu::_track(top));
	EXPECT_EQ(log.entries, (std::vector<std::string>{ "update top", "open top", "update sub", "open sub", "inner: inner", "close sub", "close top" }));
	EXPECT_EQ(host::Menu::_get_popup_count(), 1);
	EXPECT_EQ(host::Menu::_get_last_popup_location(), (host::Point{ 5, 6 }));

	// Without a script the menu opens and is dismissed.
	log.entries.clear();
	EXPECT_FALSE(host::Menu::_track(sub));
	EXPECT_EQ(log.entries, (std::vector<std::string>{ "update sub", "open sub", "close sub" }));
}

TEST_F(HostMenuTest, KeyEquivalentsAskDelegatesAndSearchSubmenus) {
	// Menus without a delegate match their items; the search goes into submenus.
	top->delegate = nullptr;
	sub->delegate = nullptr;
	sub->item_at(0)->key_equivalent = "i";
	host::Event event;
	event.type = host::Event::TYPE_KEY_DOWN;
	event.characters_ignoring_modifiers = "I";
	event.modifier_flags = host::Event::FLAG_COMMAND | 0x1;
	EXPECT_TRUE(top->perform_key_equivalent(event));
	EXPECT_EQ(log.entries, std::vector<std::string>{ "inner: inner" });
	event.modifier_flags = host::Event::FLAG_COMMAND | host::Event::FLAG_SHIFT;
	EXPECT_FALSE(top->perform_key_equivalent(event));

	// Without a target the action goes to the application's delegate.
	struct hostmenu_App : host::ApplicationDelegate, host::ActionTarget {
		std::vector<std::string> actions;
		void perform_action(const std::string &p_action, host::MenuItem *p_sender) override { actions.push_back(p_action); }
	} app_delegate;
	host::Application *app = host::Application::make_shared(new host::Application);
	app->set_delegate(&app_delegate);
	sub->item_at(0)->target = nullptr;
	event.modifier_flags = host::Event::FLAG_COMMAND;
	log.entries.clear();
	EXPECT_TRUE(top->perform_key_equivalent(event));
	EXPECT_EQ(app_delegate.actions, std::vector<std::string>{ "inner:" });
	EXPECT_TRUE(log.entries.empty());
	app->set_delegate(nullptr);
}

} // namespace
