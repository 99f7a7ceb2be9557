#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"
#include "platform/host/event.h"
#include "platform/host/image.h"
#include "platform/host/menu.h"
#include "platform/host/screen.h"
#include "platform/host/view.h"
#include "platform/host/window.h"
#include "platform/macos/key_mapping_macos.h"
#include "platform/macos/native_menu_macos.h"
#include "platform/macos/orvex_application_delegate.h"
#include "platform/macos/orvex_menu_delegate.h"
#include "platform/macos/orvex_menu_item.h"
#include "scene/resources/image_texture.h"
#include "tests/support/display_server_macos_fixture.h"
#include "tests/test_utils.h"

#include <functional>
#include <string>
#include <vector>

namespace {

// Records what the menus call, in order.
class MenusRecorder : public Object {
	OVCLASS(MenusRecorder, Object);

public:
	std::vector<std::string> log;
	std::vector<Variant> tags;
	std::function<void()> on_open;

	void opened() {
		log.push_back("open");
		if (on_open) {
			on_open();
		}
	}
	void closed() { log.push_back("close"); }
	void chosen(const Variant &p_tag) {
		log.push_back("choose");
		tags.push_back(p_tag);
	}
	void hovered(const Variant &p_tag) {
		log.push_back("hover");
		tags.push_back(p_tag);
	}
	void keyed(const Variant &p_tag) {
		log.push_back("key");
		tags.push_back(p_tag);
	}
	// Called with fewer arguments than it takes, it fails.
	void two(const Variant &p_a, const Variant &p_b) { log.push_back("two"); }
};

// A content view that records the keys it is handed.
class MenusKeyView : public host::View {
public:
	std::vector<std::string> keys;
	void key_down(const host::Event &p_event) override { keys.push_back(p_event.characters_ignoring_modifiers); }
};

// Reaches the OS's HiDPI switch, which start-up sets from the project.
struct menus_OSAccess : OS {
	static bool OS::*hidpi() { return &menus_OSAccess::_allow_hidpi; }
};

class NativeMenuMacOSTest : public DisplayServerMacOSTest {
protected:
	MessageQueue *queue = nullptr;
	MenusRecorder *rec = nullptr;
	NativeMenuMacOS *nm = nullptr;

	void SetUp() override {
		DisplayServerMacOSTest::SetUp();
		if (MessageQueue::get_singleton() == nullptr) {
			queue = memnew(MessageQueue);
		}
		KeyboardMapMacOS::build_tables();
		rec = memnew(MenusRecorder);
	}

	// Makes the display server with its native menus.
	void start() {
		make_server();
		nm = ds->get_native_menu();
		ASSERT_NE(nm, nullptr);
		ASSERT_EQ(NativeMenu::get_singleton(), nm);
	}

	void TearDown() override {
		flush();
		memdelete(rec);
		DisplayServerMacOSTest::TearDown();
		if (queue) {
			memdelete(queue);
		}
	}

	void flush() {
		if (MessageQueue::get_singleton()) {
			MessageQueue::get_singleton()->flush();
		}
	}

	std::shared_ptr<host::Menu> handle(const RID &p_rid) { return nm->get_native_menu_handle(p_rid); }
	std::shared_ptr<host::MenuItem> item(const RID &p_rid, int p_idx) { return handle(p_rid)->item_at(nm->_item_start_of(handle(p_rid).get()) + p_idx); }
	OrvexMenuItem *record(const RID &p_rid, int p_idx) { return OrvexMenuItem::of(item(p_rid, p_idx).get()); }
	std::vector<std::string> titles(const std::shared_ptr<host::Menu> &p_menu) {
		std::vector<std::string> out;
		for (int i = 0; i < p_menu->number_of_items(); i++) {
			out.push_back(p_menu->item_at(i)->title);
		}
		return out;
	}
	Callable cb(void (MenusRecorder::*p_method)()) { return callable_mp(rec, p_method); }
	Callable cb1(void (MenusRecorder::*p_method)(const Variant &)) { return callable_mp(rec, p_method); }
	Callable failing() { return callable_mp(rec, &MenusRecorder::two); }
};

Ref<ImageTexture> menus_texture(int p_width, int p_height) {
	return ImageTexture::create_from_image(Image::create_empty(p_width, p_height, false, Image::FORMAT_RGBA8));
}

TEST_F(NativeMenuMacOSTest, SystemMenusAndFeaturesAnswerAsAdopted) {
	start();
	host::Application *app = host::Application::shared();
	ASSERT_NE(app, nullptr);
	struct SystemCase {
		NativeMenu::SystemMenus id;
		std::shared_ptr<host::Menu> menu;
	};
	const SystemCase cases[] = {
		{ NativeMenu::MAIN_MENU_ID, app->get_main_menu() },
		{ NativeMenu::APPLICATION_MENU_ID, app->get_main_menu()->item_at(0)->submenu },
		{ NativeMenu::WINDOW_MENU_ID, app->get_windows_menu() },
		{ NativeMenu::HELP_MENU_ID, app->get_help_menu() },
		{ NativeMenu::DOCK_MENU_ID, ds->get_dock_menu() },
	};
	ErrorCapture capture;
	for (const SystemCase &c : cases) {
		SCOPED_TRACE(int(c.id));
		ASSERT_NE(c.menu, nullptr);
		const RID rid = nm->get_system_menu(c.id);
		EXPECT_TRUE(nm->has_system_menu(c.id));
		EXPECT_TRUE(nm->has_menu(rid));
		EXPECT_TRUE(nm->is_system_menu(rid));
		EXPECT_EQ(nm->get_native_menu_handle(rid), c.menu);
		// The system menus cannot be freed through the interface.
		nm->free_menu(rid);
		EXPECT_TRUE(nm->has_menu(rid));
	}
	EXPECT_EQ(nm->_get_dock_menu_handle(), ds->get_dock_menu());
	EXPECT_EQ(nm->get_class(), "NativeMenuMacOS");
	for (int id : { 0, 6 }) {
		EXPECT_FALSE(nm->has_system_menu(NativeMenu::SystemMenus(id)));
		EXPECT_EQ(nm->get_system_menu(NativeMenu::SystemMenus(id)), RID());
	}
	for (int feature = 0; feature <= 5; feature++) {
		EXPECT_EQ(nm->has_feature(NativeMenu::Feature(feature)), feature <= 4) << feature;
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(NativeMenuMacOSTest, SystemMenuTextsRenameTheWindowAndHelpMenusOnTheBar) {
	start();
	const std::shared_ptr<host::Menu> bar = handle(nm->get_system_menu(NativeMenu::MAIN_MENU_ID));
	EXPECT_EQ(nm->get_system_menu_text(NativeMenu::APPLICATION_MENU_ID), String());
	EXPECT_EQ(nm->get_system_menu_text(NativeMenu::WINDOW_MENU_ID), "Window");

	struct TextCase {
		NativeMenu::SystemMenus id;
		int bar_index;
	};
	for (const TextCase &c : { TextCase{ NativeMenu::WINDOW_MENU_ID, 1 }, TextCase{ NativeMenu::HELP_MENU_ID, 2 } }) {
		nm->set_system_menu_text(c.id, String::utf8("Fenêtre"));
		EXPECT_EQ(nm->get_system_menu_text(c.id), String::utf8("Fenêtre"));
		EXPECT_EQ(handle(nm->get_system_menu(c.id))->title, "Fenêtre");
		EXPECT_EQ(bar->item_at(c.bar_index)->title, "Fenêtre");
	}
	const std::shared_ptr<host::Menu> dock = handle(nm->get_system_menu(NativeMenu::DOCK_MENU_ID));
	const std::string dock_title = dock->title;
	nm->set_system_menu_text(NativeMenu::DOCK_MENU_ID, "Dock");
	EXPECT_EQ(dock->title, dock_title);
	EXPECT_EQ(nm->get_system_menu_text(NativeMenu::DOCK_MENU_ID), String());
}

TEST_F(NativeMenuMacOSTest, TheMenuBarRegionLiesBetweenTheApplicationEntryAndTheWindowAndHelpEntries) {
	start();
	const RID main = nm->get_system_menu(NativeMenu::MAIN_MENU_ID);
	const std::shared_ptr<host::Menu> bar = handle(main);
	const std::shared_ptr<host::Menu> app_menu = bar->item_at(0)->submenu;
	EXPECT_EQ(nm->get_item_count(main), 0);

	EXPECT_EQ(nm->add_item(main, "Edit"), 0);
	EXPECT_EQ(nm->add_item(main, "Game", Callable(), Callable(), Variant(), Key::NONE, 0), 0);
	EXPECT_EQ(titles(bar), (std::vector<std::string>{ "", "Game", "Edit", "Window", "Help" }));
	EXPECT_EQ(nm->get_item_count(main), 2);
	// No separators on the bar.
	EXPECT_EQ(nm->add_separator(main), -1);
	EXPECT_EQ(bar->number_of_items(), 5);

	nm->clear(main);
	EXPECT_EQ(titles(bar), (std::vector<std::string>{ "", "Window", "Help" }));
	EXPECT_EQ(bar->item_at(0)->submenu, app_menu);
	EXPECT_EQ(bar->item_at(1)->submenu, handle(nm->get_system_menu(NativeMenu::WINDOW_MENU_ID)));
	EXPECT_EQ(bar->item_at(2)->submenu, handle(nm->get_system_menu(NativeMenu::HELP_MENU_ID)));
	EXPECT_EQ(nm->get_item_count(main), 0);
}

TEST_F(NativeMenuMacOSTest, SystemMenusExposeOnlyTheItemsBetweenTheirMarkers) {
	start();
	for (NativeMenu::SystemMenus id : { NativeMenu::APPLICATION_MENU_ID, NativeMenu::WINDOW_MENU_ID, NativeMenu::HELP_MENU_ID }) {
		SCOPED_TRACE(int(id));
		const RID rid = nm->get_system_menu(id);
		const std::shared_ptr<host::Menu> menu = handle(rid);
		const std::vector<std::string> before = titles(menu);
		const int start = menu->index_of_item_with_tag(NativeMenuMacOS::ITEM_REGION_START_TAG) + 1;
		ASSERT_GT(start, 0);
		EXPECT_EQ(nm->get_item_count(rid), 0);

		EXPECT_EQ(nm->add_item(rid, "First", Callable(), Callable(), 11), 0);
		EXPECT_EQ(nm->add_item(rid, "Second", Callable(), Callable(), 12, Key::NONE, 1000), 1);
		EXPECT_EQ(menu->item_at(start)->title, "First");
		EXPECT_EQ(menu->item_at(start + 2)->tag, NativeMenuMacOS::ITEM_REGION_END_TAG);
		EXPECT_EQ(nm->get_item_count(rid), 2);
		EXPECT_EQ(nm->find_item_index_with_text(rid, "Second"), 1);
		EXPECT_EQ(nm->find_item_index_with_tag(rid, 12), 1);
		// The title search covers the whole menu; the tag search only the region.
		EXPECT_EQ(nm->find_item_index_with_text(rid, String::utf8(menu->item_at(0)->title.c_str())), -start);
		std::shared_ptr<OrvexMenuItem> outside = std::make_shared<OrvexMenuItem>();
		outside->meta = 99;
		menu->item_at(0)->represented_object = outside;
		EXPECT_EQ(nm->find_item_index_with_tag(rid, 99), -1);
		menu->item_at(0)->represented_object.reset();

		nm->clear(rid);
		EXPECT_EQ(titles(menu), before);
		EXPECT_EQ(nm->get_item_count(rid), 0);
		EXPECT_EQ(nm->find_item_index_with_tag(rid, 11), -1);
	}
}

TEST_F(NativeMenuMacOSTest, MarkersMissingOrOutOfOrderLeaveARegionInsideTheMenu) {
	start();
	// A separate set of system menus: the region follows the adopted menus.
	NativeMenuMacOS *other = memnew(NativeMenuMacOS);
	auto tagged = [](const std::shared_ptr<host::Menu> &p_menu, const char *p_title, int64_t p_tag) {
		p_menu->add_item(p_title, "", "")->tag = p_tag;
	};
	std::shared_ptr<host::Menu> app_menu = host::Menu::create("");
	tagged(app_menu, "About", 0);
	tagged(app_menu, "_start_", NativeMenuMacOS::ITEM_REGION_START_TAG);
	tagged(app_menu, "Mine", 0);
	tagged(app_menu, "Also mine", 0);
	std::shared_ptr<host::Menu> window_menu = host::Menu::create("Window");
	tagged(window_menu, "_end_", NativeMenuMacOS::ITEM_REGION_END_TAG);
	tagged(window_menu, "_start_", NativeMenuMacOS::ITEM_REGION_START_TAG);
	std::shared_ptr<host::Menu> help_menu = host::Menu::create("Help");
	tagged(help_menu, "Search", 0);
	tagged(help_menu, "_end_", NativeMenuMacOS::ITEM_REGION_END_TAG);
	other->_adopt_system_menus(host::Menu::create(""), app_menu, window_menu, help_menu, host::Menu::create(""));

	struct RegionCase {
		NativeMenu::SystemMenus id;
		int start;
		int count;
	};
	for (const RegionCase &c : { RegionCase{ NativeMenu::APPLICATION_MENU_ID, 2, 2 }, RegionCase{ NativeMenu::WINDOW_MENU_ID, 2, 0 }, RegionCase{ NativeMenu::HELP_MENU_ID, 0, 1 } }) {
		SCOPED_TRACE(int(c.id));
		const RID rid = other->get_system_menu(c.id);
		const std::shared_ptr<host::Menu> menu = other->get_native_menu_handle(rid);
		EXPECT_EQ(other->_item_start_of(menu.get()), c.start);
		EXPECT_EQ(other->get_item_count(rid), c.count);
	}
	const RID app_rid = other->get_system_menu(NativeMenu::APPLICATION_MENU_ID);
	EXPECT_EQ(other->get_item_text(app_rid, 1), "Also mine");
	ErrorCapture capture;
	EXPECT_EQ(other->get_item_text(app_rid, 2), String());
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Condition \"p_idx >= item_start + item_count\" is true. Returning: String()" });
	capture.clear();
	// Clearing takes the region only, so About and the marker stay.
	other->clear(app_rid);
	EXPECT_EQ(titles(app_menu), (std::vector<std::string>{ "About", "_start_" }));
	memdelete(other);
}

TEST_F(NativeMenuMacOSTest, WithoutADisplayServerMenusHaveNoDelegateIconOrPopup) {
	NativeMenuMacOS *alone = memnew(NativeMenuMacOS);
	EXPECT_EQ(alone->get_system_menu(NativeMenu::MAIN_MENU_ID), RID());
	EXPECT_EQ(alone->get_system_menu_text(NativeMenu::WINDOW_MENU_ID), String());
	EXPECT_EQ(alone->_get_dock_menu_handle(), nullptr);
	const RID rid = alone->create_menu();
	EXPECT_EQ(alone->get_native_menu_handle(rid)->delegate, nullptr);
	EXPECT_EQ(alone->add_icon_item(rid, menus_texture(2, 2), "icon"), 0);
	EXPECT_TRUE(alone->get_item_icon(rid, 0).is_null());
	alone->popup(rid, Vector2i(10, 10));
	EXPECT_EQ(host::Menu::_get_popup_count(), 0);

	// A menu never freed is reported as leaked when the menus go.
	ErrorCapture capture;
	memdelete(alone);
	ASSERT_EQ(capture.printed_errors.size(), 1u);
	EXPECT_NE(capture.printed_errors[0].find("1 RID allocations"), std::string::npos);
}

TEST_F(NativeMenuMacOSTest, CreatedMenusLiveUntilFreed) {
	start();
	const RID rid = nm->create_menu();
	ASSERT_TRUE(nm->has_menu(rid));
	EXPECT_FALSE(nm->is_system_menu(rid));
	const std::shared_ptr<host::Menu> menu = handle(rid);
	EXPECT_EQ(menu->title, "");
	EXPECT_FALSE(menu->autoenables_items);
	EXPECT_EQ(menu->delegate, ds->get_menu_delegate().get());
	EXPECT_EQ(nm->get_item_count(rid), 0);

	nm->add_item(rid, "One");
	nm->free_menu(rid);
	EXPECT_FALSE(nm->has_menu(rid));
	EXPECT_EQ(menu->number_of_items(), 0);
}

TEST_F(NativeMenuMacOSTest, AnRidThatNamesNoMenuIsReportedAndAnswersNeutralValues) {
	start();
	const RID rid = nm->create_menu();
	nm->free_menu(rid);
	struct NeutralCase {
		const char *name;
		std::function<bool()> neutral;
	};
	const NeutralCase cases[] = {
		{ "get_native_menu_handle", [&] { return nm->get_native_menu_handle(rid) == nullptr; } },
		{ "get_size", [&] { return nm->get_size(rid) == Size2(); } },
		{ "popup", [&] { nm->popup(rid, Vector2i()); return host::Menu::_get_popup_count() == 0; } },
		{ "set_interface_direction", [&] { nm->set_interface_direction(rid, true); return true; } },
		{ "set_popup_open_callback", [&] { nm->set_popup_open_callback(rid, cb(&MenusRecorder::opened)); return true; } },
		{ "get_popup_open_callback", [&] { return nm->get_popup_open_callback(rid).is_null(); } },
		{ "set_popup_close_callback", [&] { nm->set_popup_close_callback(rid, cb(&MenusRecorder::closed)); return true; } },
		{ "get_popup_close_callback", [&] { return nm->get_popup_close_callback(rid).is_null(); } },
		{ "set_minimum_width", [&] { nm->set_minimum_width(rid, 10); return true; } },
		{ "get_minimum_width", [&] { return nm->get_minimum_width(rid) == 0.0f; } },
		{ "is_opened", [&] { return !nm->is_opened(rid); } },
		{ "is_system_menu", [&] { return !nm->is_system_menu(rid); } },
		{ "get_item_count", [&] { return nm->get_item_count(rid) == 0; } },
		{ "clear", [&] { nm->clear(rid); return true; } },
		{ "add_item", [&] { return nm->add_item(rid, "x") == -1; } },
		{ "add_separator", [&] { return nm->add_separator(rid) == -1; } },
		{ "find_item_index_with_text", [&] { return nm->find_item_index_with_text(rid, "x") == -1; } },
		{ "find_item_index_with_tag", [&] { return nm->find_item_index_with_tag(rid, 1) == -1; } },
		{ "is_item_checked", [&] { return !nm->is_item_checked(rid, 0); } },
		{ "set_item_text", [&] { nm->set_item_text(rid, 0, "x"); return true; } },
	};
	ErrorCapture capture;
	for (const NeutralCase &c : cases) {
		SCOPED_TRACE(c.name);
		capture.clear();
		EXPECT_TRUE(c.neutral());
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Parameter \"md\" is null.");
		EXPECT_EQ(capture.errors[0].function, c.name);
	}
	// These report nothing of their own.
	capture.clear();
	EXPECT_FALSE(nm->has_menu(rid));
	nm->free_menu(rid);
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(NativeMenuMacOSTest, AddedItemsGoToTheRequestedPlaceOrTheEnd) {
	start();
	struct PlaceCase {
		int index;
		int position;
		std::vector<std::string> titles;
	};
	const PlaceCase cases[] = {
		{ -1, 2, { "a", "b", "new" } },
		{ 2, 2, { "a", "b", "new" } },
		{ 1000, 2, { "a", "b", "new" } },
		{ 0, 0, { "new", "a", "b" } },
		{ 1, 1, { "a", "new", "b" } },
	};
	for (const PlaceCase &c : cases) {
		SCOPED_TRACE(c.index);
		const RID rid = nm->create_menu();
		nm->add_item(rid, "a");
		nm->add_item(rid, "b");
		EXPECT_EQ(nm->add_item(rid, "new", Callable(), Callable(), Variant(), Key::NONE, c.index), c.position);
		EXPECT_EQ(titles(handle(rid)), c.titles);
		const RID separators = nm->create_menu();
		nm->add_item(separators, "a");
		nm->add_item(separators, "b");
		EXPECT_EQ(nm->add_separator(separators, c.index), c.position);
		EXPECT_TRUE(handle(separators)->item_at(c.position)->is_separator());
		nm->free_menu(rid);
		nm->free_menu(separators);
	}
}

TEST_F(NativeMenuMacOSTest, EachKindOfItemCarriesItsRecord) {
	start();
	const RID rid = nm->create_menu();
	const Ref<Texture2D> icon = menus_texture(4, 2);
	const Callable choose = cb1(&MenusRecorder::chosen);
	const Callable key = cb1(&MenusRecorder::keyed);
	struct KindCase {
		const char *name;
		std::function<int()> add;
		bool checkable;
		bool radio;
		int max_states;
		int state;
		bool has_icon;
	};
	const KindCase cases[] = {
		{ "plain", [&] { return nm->add_item(rid, "plain", choose, key, 1); }, false, false, 0, 0, false },
		{ "check", [&] { return nm->add_check_item(rid, "check", choose, key, 2); }, true, false, 0, 0, false },
		{ "radio", [&] { return nm->add_radio_check_item(rid, "radio", choose, key, 3); }, false, true, 0, 0, false },
		{ "icon", [&] { return nm->add_icon_item(rid, icon, "icon", choose, key, 4); }, false, false, 0, 0, true },
		{ "icon check", [&] { return nm->add_icon_check_item(rid, icon, "icon check", choose, key, 5); }, true, false, 0, 0, true },
		{ "icon radio", [&] { return nm->add_icon_radio_check_item(rid, icon, "icon radio", choose, key, 6); }, false, true, 0, 0, true },
		{ "multistate", [&] { return nm->add_multistate_item(rid, "multistate", 3, 2, choose, key, 7); }, false, false, 3, 2, false },
	};
	for (const KindCase &c : cases) {
		SCOPED_TRACE(c.name);
		const int idx = c.add();
		ASSERT_GE(idx, 0);
		const std::shared_ptr<host::MenuItem> menu_item = item(rid, idx);
		ASSERT_NE(OrvexMenuItem::of(menu_item.get()), nullptr);
		EXPECT_EQ(menu_item->title, c.name);
		EXPECT_EQ(menu_item->action, "globalMenuCallback:");
		EXPECT_EQ(menu_item->target, nullptr);
		EXPECT_EQ(nm->is_item_checkable(rid, idx), c.checkable);
		EXPECT_EQ(nm->is_item_radio_checkable(rid, idx), c.radio);
		EXPECT_EQ(nm->get_item_max_states(rid, idx), c.max_states);
		EXPECT_EQ(nm->get_item_state(rid, idx), c.state);
		EXPECT_EQ(nm->get_item_tag(rid, idx), Variant(idx + 1));
		EXPECT_EQ(nm->get_item_callback(rid, idx), choose);
		EXPECT_EQ(nm->get_item_key_callback(rid, idx), key);
		EXPECT_EQ(nm->get_item_icon(rid, idx).is_valid(), c.has_icon);
		EXPECT_EQ(menu_item->image != nullptr, c.has_icon);
	}

	// A submenu item carries a record with its tag only; a separator none.
	const RID sub = nm->create_menu();
	EXPECT_EQ(nm->add_submenu_item(rid, "More", sub, "more"), 7);
	EXPECT_EQ(nm->get_item_tag(rid, 7), Variant("more"));
	EXPECT_TRUE(nm->get_item_callback(rid, 7).is_null());
	EXPECT_EQ(nm->get_item_submenu(rid, 7), sub);
	EXPECT_EQ(handle(sub)->title, "More");
	EXPECT_EQ(nm->add_separator(rid), 8);
	ErrorCapture capture;
	nm->set_item_checked(rid, 8, true);
	EXPECT_TRUE(capture.errors.empty());
	EXPECT_FALSE(nm->is_item_checked(rid, 8));
	nm->set_item_checkable(rid, 8, true);
	EXPECT_EQ(capture.texts(), std::vector<std::string>{ "Parameter \"obj\" is null." });

	// Switching a kind off makes the item plain, whichever kind it had.
	nm->set_item_checkable(rid, 2, false);
	EXPECT_FALSE(nm->is_item_radio_checkable(rid, 2));
	nm->set_item_radio_checkable(rid, 0, true);
	EXPECT_TRUE(nm->is_item_radio_checkable(rid, 0));
	EXPECT_FALSE(nm->is_item_checkable(rid, 0));
	nm->free_menu(rid);
	nm->free_menu(sub);
}

TEST_F(NativeMenuMacOSTest, ItemPropertiesReadBackWhatWasSet) {
	start();
	const RID rid = nm->create_menu();
	nm->add_item(rid, "item");
	nm->set_item_text(rid, 0, "renamed");
	nm->set_item_tooltip(rid, 0, "tip");
	nm->set_item_indentation_level(rid, 0, 2);
	nm->set_item_hidden(rid, 0, true);
	nm->set_item_disabled(rid, 0, true);
	nm->set_item_checked(rid, 0, true);
	nm->set_item_max_states(rid, 0, 4);
	nm->set_item_state(rid, 0, 3);
	nm->set_item_tag(rid, 0, Vector2(1, 2));
	nm->set_item_callback(rid, 0, cb1(&MenusRecorder::chosen));
	nm->set_item_key_callback(rid, 0, cb1(&MenusRecorder::keyed));
	nm->set_item_hover_callbacks(rid, 0, cb1(&MenusRecorder::hovered));

	const std::shared_ptr<host::MenuItem> menu_item = item(rid, 0);
	const OrvexMenuItem *obj = record(rid, 0);
	EXPECT_EQ(nm->get_item_text(rid, 0), "renamed");
	EXPECT_EQ(nm->get_item_tooltip(rid, 0), "tip");
	EXPECT_EQ(nm->get_item_indentation_level(rid, 0), 2);
	EXPECT_TRUE(nm->is_item_hidden(rid, 0));
	EXPECT_TRUE(nm->is_item_disabled(rid, 0));
	EXPECT_FALSE(menu_item->enabled);
	EXPECT_FALSE(obj->enabled);
	EXPECT_TRUE(nm->is_item_checked(rid, 0));
	EXPECT_EQ(menu_item->state, host::MenuItem::STATE_ON);
	EXPECT_EQ(nm->get_item_max_states(rid, 0), 4);
	EXPECT_EQ(nm->get_item_state(rid, 0), 3);
	EXPECT_EQ(nm->get_item_tag(rid, 0), Variant(Vector2(1, 2)));
	EXPECT_EQ(nm->find_item_index_with_tag(rid, Vector2(1, 2)), 0);
	EXPECT_EQ(obj->hover_callback, cb1(&MenusRecorder::hovered));

	nm->set_item_disabled(rid, 0, false);
	nm->set_item_checked(rid, 0, false);
	EXPECT_TRUE(menu_item->enabled);
	EXPECT_TRUE(obj->enabled);
	EXPECT_EQ(menu_item->state, host::MenuItem::STATE_OFF);

	nm->set_interface_direction(rid, true);
	EXPECT_EQ(handle(rid)->layout_direction, host::Menu::LAYOUT_RIGHT_TO_LEFT);
	nm->set_interface_direction(rid, false);
	EXPECT_EQ(handle(rid)->layout_direction, host::Menu::LAYOUT_LEFT_TO_RIGHT);

	nm->remove_item(rid, 0);
	EXPECT_EQ(nm->get_item_count(rid), 0);
	nm->free_menu(rid);
}

TEST_F(NativeMenuMacOSTest, IndexChecksReportWithTheDefaultAnswered) {
	start();
	const RID rid = nm->create_menu();
	nm->add_item(rid, "only");
	struct ReadCase {
		const char *spelled;
		std::function<void(int)> read;
	};
	const ReadCase cases[] = {
		{ "false", [&](int i) { EXPECT_FALSE(nm->is_item_checked(rid, i)); } },
		{ "false", [&](int i) { EXPECT_FALSE(nm->is_item_disabled(rid, i)); } },
		{ "Callable()", [&](int i) { EXPECT_TRUE(nm->get_item_callback(rid, i).is_null()); } },
		{ "Variant()", [&](int i) { EXPECT_EQ(nm->get_item_tag(rid, i), Variant()); } },
		{ "String()", [&](int i) { EXPECT_EQ(nm->get_item_text(rid, i), String()); } },
		{ "RID()", [&](int i) { EXPECT_EQ(nm->get_item_submenu(rid, i), RID()); } },
		{ "Key::NONE", [&](int i) { EXPECT_EQ(nm->get_item_accelerator(rid, i), Key::NONE); } },
		{ "0", [&](int i) { EXPECT_EQ(nm->get_item_state(rid, i), 0); } },
		{ "Ref<Texture2D>()", [&](int i) { EXPECT_TRUE(nm->get_item_icon(rid, i).is_null()); } },
	};
	ErrorCapture capture;
	for (const ReadCase &c : cases) {
		SCOPED_TRACE(c.spelled);
		capture.clear();
		c.read(-1);
		c.read(1);
		EXPECT_EQ(capture.texts(), (std::vector<std::string>{ std::string("Condition \"p_idx < 0\" is true. Returning: ") + c.spelled, std::string("Condition \"p_idx >= item_start + item_count\" is true. Returning: ") + c.spelled }));
	}
	capture.clear();
	nm->set_item_text(rid, -1, "x");
	nm->set_item_text(rid, 1, "x");
	nm->remove_item(rid, 1);
	EXPECT_EQ(capture.texts(), (std::vector<std::string>{ "Condition \"p_idx < 0\" is true.", "Condition \"p_idx >= item_start + item_count\" is true.", "Condition \"p_idx >= item_start + item_count\" is true." }));
	EXPECT_EQ(titles(handle(rid)), std::vector<std::string>{ "only" });
	nm->free_menu(rid);
}

TEST_F(NativeMenuMacOSTest, AcceleratorsBecomeKeyEquivalentsAndReadBack) {
	start();
	const RID rid = nm->create_menu();
	struct AccelCase {
		const char *name;
		Key accel;
		std::string key_equivalent;
		uint64_t mask;
		Key read_back;
	};
	const AccelCase cases[] = {
		{ "A+Command", Key::A | KeyModifierMask::META, "a", 0x100000, Key::A | KeyModifierMask::META },
		{ "A+Shift+Ctrl+Option", Key::A | KeyModifierMask::SHIFT | KeyModifierMask::CTRL | KeyModifierMask::ALT, "a", 0xE0000, Key::A | KeyModifierMask::SHIFT | KeyModifierMask::CTRL | KeyModifierMask::ALT },
		{ "CmdOrCtrl is not carried over", Key::A | KeyModifierMask::CMD_OR_CTRL, "a", 0, Key::A },
		{ "F1 reads back as its modifiers", Key::F1 | KeyModifierMask::META, "\xEF\x9C\x84", 0x100000, Key(KeyModifierMask::META) },
		{ "keypad key without equivalent", Key::KP_1 | KeyModifierMask::KPAD, "", 0x200000, Key(KeyModifierMask::KPAD) },
		{ "none", Key::NONE, "", 0, Key::NONE },
	};
	for (const AccelCase &c : cases) {
		SCOPED_TRACE(c.name);
		const int idx = nm->add_item(rid, c.name, Callable(), Callable(), Variant(), c.accel);
		EXPECT_EQ(item(rid, idx)->key_equivalent, c.key_equivalent);
		EXPECT_EQ(item(rid, idx)->key_equivalent_modifier_mask, c.mask);
		EXPECT_EQ(record(rid, idx)->accel, (int32_t)c.accel);
		EXPECT_EQ(nm->get_item_accelerator(rid, idx), c.read_back);
	}

	// A submenu takes the key equivalent away and gives it back.
	const Key accel = Key::A | KeyModifierMask::META;
	nm->set_item_accelerator(rid, 1, accel);
	EXPECT_EQ(nm->get_item_accelerator(rid, 1), accel);
	const RID sub = nm->create_menu();
	nm->set_item_submenu(rid, 1, sub);
	EXPECT_EQ(item(rid, 1)->action, "");
	EXPECT_EQ(nm->get_item_accelerator(rid, 1), Key(KeyModifierMask::META));
	// While the submenu is there the accelerator is only remembered.
	nm->set_item_accelerator(rid, 1, Key::B | KeyModifierMask::META);
	EXPECT_EQ(item(rid, 1)->key_equivalent, "");
	nm->set_item_submenu(rid, 1, RID());
	EXPECT_EQ(item(rid, 1)->action, "globalMenuCallback:");
	EXPECT_EQ(nm->get_item_accelerator(rid, 1), Key::B | KeyModifierMask::META);
	EXPECT_EQ(nm->get_item_submenu(rid, 1), RID());

	// No key: the key equivalent goes, the mask stays.
	nm->set_item_accelerator(rid, 0, Key::NONE);
	EXPECT_EQ(item(rid, 0)->key_equivalent, "");
	EXPECT_EQ(item(rid, 0)->key_equivalent_modifier_mask, 0x100000u);
	EXPECT_EQ(record(rid, 0)->accel, 0);
	nm->free_menu(rid);
	nm->free_menu(sub);
}

TEST_F(NativeMenuMacOSTest, SubmenusThatWouldBeSelfOwnedSharedOrLoopedAreRefused) {
	start();
	const RID top = nm->create_menu();
	const RID mid = nm->create_menu();
	const RID low = nm->create_menu();
	ASSERT_EQ(nm->add_submenu_item(top, "Mid", mid), 0);
	ASSERT_EQ(nm->add_submenu_item(mid, "Low", low), 0);
	nm->add_item(low, "plain");
	const RID gone = nm->create_menu();
	nm->free_menu(gone);

	struct RefusalCase {
		const char *name;
		RID menu;
		RID submenu;
		std::string error;
		bool reported_with_result; // the adding form names its -1
		std::string message;
	};
	const RefusalCase cases[] = {
		{ "missing", top, gone, "Parameter \"md_sub\" is null.", false, "" },
		{ "self", low, low, "Condition \"md->menu == md_sub->menu\" is true.", true, "Can't set submenu to self!" },
		{ "already a submenu", low, mid, "Condition \"[md_sub->menu supermenu]\" is true.", true, "Can't set submenu to menu that is already a submenu of some other menu!" },
		{ "a loop", low, top, "Condition \"_is_menu_within(md->menu.get(), md_sub->menu.get())\" is true.", true, "Can't set submenu to a menu that holds this menu!" },
	};
	ErrorCapture capture;
	for (const RefusalCase &c : cases) {
		SCOPED_TRACE(c.name);
		const std::vector<std::string> before = titles(handle(c.menu));
		capture.clear();
		EXPECT_EQ(nm->add_submenu_item(c.menu, "x", c.submenu), -1);
		nm->set_item_submenu(c.menu, 0, c.submenu);
		ASSERT_EQ(capture.errors.size(), 2u);
		EXPECT_EQ(capture.errors[0].error, c.error + (c.reported_with_result ? " Returning: -1" : ""));
		EXPECT_EQ(capture.errors[1].error, c.error);
		for (const CapturedError &error : capture.errors) {
			EXPECT_EQ(error.message, c.message);
		}
		EXPECT_EQ(titles(handle(c.menu)), before);
		EXPECT_EQ(nm->get_item_submenu(c.menu, 0), c.menu == low ? RID() : mid);
		EXPECT_EQ(item(c.menu, 0)->action, c.menu == low ? "globalMenuCallback:" : "");
	}

	// Renaming a submenu's item renames the submenu.
	nm->set_item_text(top, 0, "Middle");
	EXPECT_EQ(handle(mid)->title, "Middle");
	for (const RID &rid : { top, mid, low }) {
		nm->free_menu(rid);
	}
}

TEST_F(NativeMenuMacOSTest, IconsAreKeptAsDecompressedCopiesAndShownAtSixteenPoints) {
	start();
	const RID rid = nm->create_menu();
	const Ref<ImageTexture> icon = menus_texture(4, 2);
	nm->add_icon_item(rid, icon, "icon");
	const std::shared_ptr<host::MenuItem> menu_item = item(rid, 0);
	ASSERT_NE(menu_item->image, nullptr);
	EXPECT_EQ(menu_item->image->size, (host::Size{ 16.0, 16.0 }));
	ASSERT_TRUE(record(rid, 0)->img.is_valid());
	const Ref<Texture2D> read = nm->get_item_icon(rid, 0);
	ASSERT_TRUE(read.is_valid());
	EXPECT_EQ(read->get_size(), Vector2(4, 2));

	// An icon without pixels, or none, takes the image away.
	for (const Ref<Texture2D> &empty : { Ref<Texture2D>(memnew(ImageTexture)), Ref<Texture2D>() }) {
		nm->set_item_icon(rid, 0, icon);
		ASSERT_NE(menu_item->image, nullptr);
		nm->set_item_icon(rid, 0, empty);
		EXPECT_EQ(menu_item->image, nullptr);
		EXPECT_TRUE(record(rid, 0)->img.is_null());
		EXPECT_TRUE(nm->get_item_icon(rid, 0).is_null());
	}
	EXPECT_EQ(nm->add_icon_item(rid, Ref<Texture2D>(memnew(ImageTexture)), "none"), 1);
	EXPECT_EQ(item(rid, 1)->image, nullptr);
	nm->free_menu(rid);
}

TEST_F(NativeMenuMacOSTest, APopupRunsTheCallbacksAndQueuesTheChosenItemForTheEventPass) {
	start();
	OrvexApplicationDelegate app_delegate(nullptr);
	host::Application::shared()->set_delegate(&app_delegate);

	const RID rid = nm->create_menu();
	nm->set_popup_open_callback(rid, cb(&MenusRecorder::opened));
	nm->set_popup_close_callback(rid, cb(&MenusRecorder::closed));
	nm->add_item(rid, "first", cb1(&MenusRecorder::chosen), Callable(), "one");
	nm->set_item_hover_callbacks(rid, 0, cb1(&MenusRecorder::hovered));
	// The open callback runs before the menu is shown and may still add items.
	rec->on_open = [&] { nm->add_item(rid, "added", cb1(&MenusRecorder::chosen), Callable(), "two"); };

	bool opened_while_shown = false;
	int count_while_shown = 0;
	host::Menu::_script_tracking({
			host::Menu::TrackingStep::call([&] {
				opened_while_shown = nm->is_opened(rid);
				count_while_shown = nm->get_item_count(rid);
			}),
			host::Menu::TrackingStep::highlight(0),
			host::Menu::TrackingStep::highlight(-1),
			host::Menu::TrackingStep::choose(1),
	});
	nm->popup(rid, Vector2i(100, 200));

	EXPECT_TRUE(opened_while_shown);
	EXPECT_EQ(count_while_shown, 2);
	EXPECT_FALSE(nm->is_opened(rid));
	EXPECT_EQ(rec->log, (std::vector<std::string>{ "open", "hover" }));
	ASSERT_EQ(DisplayServerMacOSTestAccess::pending_menu_calls(ds).size(), 1);

	// The chosen item's callback waits for the event pass, the close callback
	// for the message queue.
	ds->process_events();
	flush();
	EXPECT_EQ(rec->log, (std::vector<std::string>{ "open", "hover", "choose", "close" }));
	EXPECT_EQ(rec->tags, (std::vector<Variant>{ "one", "two" }));
	host::Application::shared()->set_delegate(nullptr);
	nm->free_menu(rid);
}

TEST_F(NativeMenuMacOSTest, APopupIsPlacedInPointsBelowThePositionAndReleasesHeldInput) {
	host::ScreenInfo screen;
	screen.frame = host::Rect(0, 0, 1440, 900);
	screen.visible_frame = host::Rect(0, 0, 1440, 875);
	screen.backing_scale = 2.0;
	host::screens::_set_screens({ screen });
	os->*menus_OSAccess::hidpi() = true;
	start();
	ASSERT_EQ(ds->get_screens_origin(), Point2i(0, 1800));

	Ref<InputEventKey> key;
	key.instantiate();
	key->set_keycode(Key::A);
	key->set_pressed(true);
	input->parse_input_event(key);
	input->flush_buffered_events();
	ASSERT_TRUE(input->is_key_pressed(Key::A));

	const RID rid = nm->create_menu();
	nm->popup(rid, Vector2i(100, 200));
	EXPECT_EQ(host::Menu::_get_popup_count(), 1);
	EXPECT_EQ(host::Menu::_get_last_popup_menu(), handle(rid).get());
	EXPECT_EQ(host::Menu::_get_last_popup_location(), (host::Point{ 50, 795 }));
	EXPECT_FALSE(input->is_key_pressed(Key::A));

	// Sizes are in pixels, the menu's in points.
	nm->add_item(rid, "abc");
	nm->set_minimum_width(rid, 400);
	EXPECT_EQ(handle(rid)->minimum_width, 200.0);
	EXPECT_EQ(nm->get_minimum_width(rid), 400.0f);
	EXPECT_EQ(nm->get_size(rid), Size2(400, 44));
	nm->free_menu(rid);
}

TEST_F(NativeMenuMacOSTest, OpenMenusCannotBeClearedOrLoseTheirSubmenuButCanBeFreed) {
	start();
	const RID top = nm->create_menu();
	const RID sub = nm->create_menu();
	nm->add_item(top, "plain");
	nm->add_submenu_item(top, "Sub", sub);
	nm->add_item(sub, "inner");
	nm->set_popup_close_callback(sub, cb(&MenusRecorder::closed));

	ErrorCapture capture;
	std::vector<CapturedError> refused;
	// Only the submenu is shown: its parent counts as open through it.
	host::Menu::_script_tracking({
			host::Menu::TrackingStep::call([&] {
				EXPECT_FALSE(nm->is_opened(top));
				EXPECT_TRUE(nm->is_opened(sub));
				nm->clear(top);
				nm->clear(sub);
				nm->remove_item(top, 1);
				nm->set_item_submenu(top, 1, RID());
				refused = capture.errors;
				EXPECT_EQ(titles(handle(top)), (std::vector<std::string>{ "plain", "Sub" }));
				EXPECT_EQ(titles(handle(sub)), std::vector<std::string>{ "inner" });
				EXPECT_EQ(nm->get_item_submenu(top, 1), sub);
				// Freeing goes on regardless, past the refused clearing.
				capture.clear();
				nm->free_menu(sub);
				EXPECT_FALSE(nm->has_menu(sub));
				EXPECT_EQ(capture.shown(), std::vector<std::string>{ "Can't remove open menu!" });
				capture.clear();
			}),
			host::Menu::TrackingStep::dismiss(),
	});
	nm->popup(sub, Vector2i());
	ASSERT_EQ(refused.size(), 4u);
	EXPECT_EQ(refused[0].error, "Condition \"_is_menu_opened(md->menu)\" is true.");
	EXPECT_EQ(refused[1].error, "Condition \"_is_menu_opened(md->menu)\" is true.");
	for (const CapturedError &error : refused) {
		EXPECT_EQ(error.message, "Can't remove open menu!");
	}
	// The freed menu's closing runs no callback and reports nothing.
	flush();
	EXPECT_TRUE(rec->log.empty());
	EXPECT_TRUE(capture.errors.empty());

	// Closed, the same calls go through.
	nm->set_item_submenu(top, 1, RID());
	nm->clear(top);
	EXPECT_EQ(nm->get_item_count(top), 0);
	nm->free_menu(top);
}

TEST_F(NativeMenuMacOSTest, AMenuFreedBeforeTheQueueRunsGetsNoCloseCallback) {
	start();
	const RID rid = nm->create_menu();
	nm->set_popup_close_callback(rid, cb(&MenusRecorder::closed));
	nm->popup(rid, Vector2i());
	nm->free_menu(rid);
	ErrorCapture capture;
	flush();
	EXPECT_TRUE(rec->log.empty());
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(NativeMenuMacOSTest, FailingCallbacksArePrintedAndTheMenuGoesOn) {
	start();
	const RID rid = nm->create_menu();
	nm->set_popup_open_callback(rid, failing());
	nm->set_popup_close_callback(rid, failing());
	nm->add_item(rid, "item");
	nm->set_item_hover_callbacks(rid, 0, failing());

	ErrorCapture capture;
	host::Menu::_script_tracking({ host::Menu::TrackingStep::highlight(0), host::Menu::TrackingStep::dismiss() });
	nm->popup(rid, Vector2i());
	flush();
	const std::vector<std::string> texts = capture.texts();
	ASSERT_EQ(texts.size(), 3u);
	const char *kinds[] = { "open", "hover", "close" };
	for (int i = 0; i < 3; i++) {
		const std::string prefix = std::string("Failed to execute menu ") + kinds[i] + " callback: ";
		EXPECT_EQ(texts[i].substr(0, prefix.size()), prefix);
		EXPECT_EQ(texts[i].back(), '.');
	}
	EXPECT_TRUE(rec->log.empty());
	EXPECT_FALSE(nm->is_opened(rid));
	nm->free_menu(rid);
}

class NativeMenuKeyEquivalentTest : public NativeMenuMacOSTest {
protected:
	RID rid;
	std::shared_ptr<MenusKeyView> view;
	std::shared_ptr<host::Window> window;

	void SetUp() override {
		NativeMenuMacOSTest::SetUp();
		start();
		window = host::Window::create(host::Rect(10, 10, 200, 100), host::Window::STYLE_TITLED, host::Window::BACKING_BUFFERED, false);
		view = std::make_shared<MenusKeyView>();
		window->set_content_view(view);
		window->make_key_and_order_front();
		rid = nm->create_menu();
		const Key cmd_a = Key::A | KeyModifierMask::META;
		const Key cmd_b = Key::B | KeyModifierMask::META;
		nm->add_item(rid, "A", cb1(&MenusRecorder::chosen), cb1(&MenusRecorder::keyed), "a", cmd_a);
		nm->add_item(rid, "B off", Callable(), cb1(&MenusRecorder::keyed), "b off", cmd_b);
		nm->set_item_disabled(rid, 1, true);
		nm->add_item(rid, "B", Callable(), Callable(), "b", cmd_b);
		nm->add_item(rid, "Plain", Callable(), cb1(&MenusRecorder::keyed), "plain");
		// An item the engine did not make: no record.
		handle(rid)->add_item("C", "copy:", "c");
	}
	void TearDown() override {
		nm->free_menu(rid);
		window->close();
		NativeMenuMacOSTest::TearDown();
	}
};

TEST_F(NativeMenuKeyEquivalentTest, ShortcutsReachTheKeyCallbackOrTheKeyWindowAndNeverTheAction) {
	struct KeyCase {
		const char *name;
		std::string characters;
		uint64_t flags;
		bool taken;
		bool handed_back; // target and action set to the delegate's empty action
		std::vector<std::string> log;
		std::vector<std::string> window_keys;
	};
	const uint64_t cmd = host::Event::FLAG_COMMAND;
	const KeyCase cases[] = {
		{ "key callback, upper case typed", "A", cmd, true, true, { "key" }, {} },
		{ "caps lock is part of the flags", "a", cmd | host::Event::FLAG_CAPS_LOCK, false, false, {}, {} },
		{ "device-dependent bits are ignored", "a", cmd | 0x8, true, true, { "key" }, {} },
		{ "disabled item skipped, next one to the window", "b", cmd, true, true, {}, { "b" } },
		{ "item without a record", "c", cmd, true, false, {}, {} },
		{ "no such key", "z", cmd, false, false, {}, {} },
		{ "a key that types nothing", "", 0, false, false, {}, {} },
	};
	OrvexMenuDelegate *delegate = ds->get_menu_delegate().get();
	for (const KeyCase &c : cases) {
		SCOPED_TRACE(c.name);
		rec->log.clear();
		view->keys.clear();
		host::Event event;
		event.type = host::Event::TYPE_KEY_DOWN;
		event.characters_ignoring_modifiers = c.characters;
		event.modifier_flags = c.flags;
		host::ActionTarget *target = nullptr;
		std::string action;
		EXPECT_EQ(delegate->menu_has_key_equivalent(handle(rid).get(), event, target, action), c.taken);
		EXPECT_EQ(target, c.handed_back ? delegate : nullptr);
		EXPECT_EQ(action, c.handed_back ? "doNothing:" : "");
		EXPECT_EQ(rec->log, c.log);
		EXPECT_EQ(view->keys, c.window_keys);
	}
	EXPECT_EQ(rec->tags, (std::vector<Variant>{ "a", "a" }));
	EXPECT_TRUE(DisplayServerMacOSTestAccess::pending_menu_calls(ds).is_empty());

	// Through the menu's own key handling the same holds: nothing is chosen.
	rec->log.clear();
	host::Event event;
	event.type = host::Event::TYPE_KEY_DOWN;
	event.characters_ignoring_modifiers = "a";
	event.modifier_flags = cmd;
	EXPECT_TRUE(handle(rid)->perform_key_equivalent(event));
	EXPECT_EQ(rec->log, std::vector<std::string>{ "key" });
	EXPECT_TRUE(DisplayServerMacOSTestAccess::pending_menu_calls(ds).is_empty());

	ErrorCapture capture;
	nm->set_item_key_callback(rid, 0, failing());
	EXPECT_TRUE(handle(rid)->perform_key_equivalent(event));
	ASSERT_EQ(capture.texts().size(), 1u);
	EXPECT_EQ(capture.texts()[0].substr(0, 35), "Failed to execute menu key callback");
}

} // namespace
