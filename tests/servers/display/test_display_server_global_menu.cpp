#include "servers/display/display_server.h"

#include "support/recording_display_server.h"
#include "support/recording_native_menu.h"
#include "tests/servers/display/display_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The global menu operations are the base class's: the recording server
// reaches them with qualified calls.
class GlobalMenuTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	RecordingDisplayServer *server = nullptr;
	RecordingNativeMenu *menu = nullptr;
	uint64_t next_menu = 100;

	void SetUp() override {
		ClassDB::register_abstract_class<DisplayServer>();
		server = memnew(RecordingDisplayServer);
		menu = memnew(RecordingNativeMenu);
		menu->replies["create_menu"] = [this](const Array &) { return RID::from_uint64(next_menu++); };
		menu->replies["get_system_menu"] = [](const Array &p_args) { return RID::from_uint64(p_args[0].operator int()); };
		menu->replies["is_system_menu"] = [](const Array &p_args) { return p_args[0].operator ::RID().get_id() < 10; };
	}
	void TearDown() override {
		if (menu) {
			memdelete(menu);
		}
		memdelete(server);
	}
	DisplayServer *ds() { return server; }
};

TEST_F(GlobalMenuTest, MenuRootsResolveToSystemMenusOrMenusMadeOnFirstUse) {
	struct Case {
		const char *root;
		uint64_t rid;
	};
	const Case cases[] = {
		{ "_main", NativeMenu::MAIN_MENU_ID },
		{ "_apple", NativeMenu::APPLICATION_MENU_ID },
		{ "_dock", NativeMenu::DOCK_MENU_ID },
		{ "_help", NativeMenu::HELP_MENU_ID },
		{ "_window", NativeMenu::WINDOW_MENU_ID },
		{ "File", 100 },
		{ "main", 101 }, // reserved names match exactly
		{ "_Main", 102 },
		{ "", 103 },
		{ "File", 100 }, // reused, not made again
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.root);
		menu->calls.clear();
		EXPECT_EQ(ds()->DisplayServer::global_menu_get_item_count(c.root), 0);
		ASSERT_EQ(menu->calls_of("get_item_count").size(), 1u);
		EXPECT_EQ(menu->calls_of("get_item_count")[0], array_of({ RID::from_uint64(c.rid) }));
	}
	EXPECT_EQ(menu->calls_of("create_menu").size(), 0u);
	EXPECT_EQ(next_menu, 104u);
}

TEST_F(GlobalMenuTest, ForwardsEveryArgumentInOrder) {
	const RID file = RID::from_uint64(100);
	ds()->DisplayServer::global_menu_add_item("File", "Open", Callable(), Callable(), 7, Key::O, 2);
	EXPECT_EQ(menu->calls_of("add_item").back(), array_of({ file, "Open", Callable(), Callable(), 7, (int64_t)Key::O, 2 }));
	ds()->DisplayServer::global_menu_add_multistate_item("File", "State", 3, 1);
	EXPECT_EQ(menu->calls_of("add_multistate_item").back(), array_of({ file, "State", 3, 1, Callable(), Callable(), Variant(), 0, -1 }));
	ds()->DisplayServer::global_menu_set_item_tooltip("File", 4, "tip");
	EXPECT_EQ(menu->calls_of("set_item_tooltip").back(), array_of({ file, 4, "tip" }));
	menu->reply("find_item_index_with_text", 5);
	EXPECT_EQ(ds()->DisplayServer::global_menu_get_item_index_from_text("File", "Open"), 5);
	EXPECT_EQ(menu->calls_of("find_item_index_with_text").back(), array_of({ file, "Open" }));
	ds()->DisplayServer::global_menu_get_item_index_from_tag("File", 7);
	EXPECT_EQ(menu->calls_of("find_item_index_with_tag").back(), array_of({ file, 7 }));

	// Both callbacks of the same menu, each its own.
	const Callable open(server, "open_menu");
	const Callable close(server, "close_menu");
	ds()->DisplayServer::global_menu_set_popup_callbacks("Popup", open, close);
	EXPECT_EQ(menu->calls_of("set_popup_open_callback").back(), array_of({ RID::from_uint64(101), open }));
	EXPECT_EQ(menu->calls_of("set_popup_close_callback").back(), array_of({ RID::from_uint64(101), close }));
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(GlobalMenuTest, SubmenusAreNamedByTheirRoots) {
	ds()->DisplayServer::global_menu_add_submenu_item("A", "label", "B");
	EXPECT_EQ(menu->calls_of("add_submenu_item").back(), array_of({ RID::from_uint64(100), "label", RID::from_uint64(101), Variant(), -1 }));
	menu->reply("get_item_submenu", RID::from_uint64(101));
	EXPECT_EQ(to_std(ds()->DisplayServer::global_menu_get_item_submenu("A", 0)), "B");
	// A system menu or a menu made outside the map has no root name.
	menu->reply("get_item_submenu", RID::from_uint64(NativeMenu::HELP_MENU_ID));
	EXPECT_EQ(to_std(ds()->DisplayServer::global_menu_get_item_submenu("A", 0)), "");
	menu->reply("get_item_submenu", RID::from_uint64(555));
	EXPECT_EQ(to_std(ds()->DisplayServer::global_menu_get_item_submenu("A", 0)), "");

	ds()->DisplayServer::global_menu_set_item_submenu("A", 1, "C");
	EXPECT_EQ(menu->calls_of("set_item_submenu").back(), array_of({ RID::from_uint64(100), 1, RID::from_uint64(102) }));
}

TEST_F(GlobalMenuTest, ClearForgetsCustomRootsAndKeepsSystemMenus) {
	ds()->DisplayServer::global_menu_add_separator("File");
	ds()->DisplayServer::global_menu_clear("File");
	EXPECT_EQ(menu->calls_of("clear").back(), array_of({ RID::from_uint64(100) }));
	EXPECT_EQ(menu->calls_of("free_menu").back(), array_of({ RID::from_uint64(100) }));
	// The next use makes a fresh menu.
	ds()->DisplayServer::global_menu_add_separator("File");
	EXPECT_EQ(menu->calls_of("add_separator").back(), array_of({ RID::from_uint64(101), -1 }));

	menu->calls.clear();
	ds()->DisplayServer::global_menu_clear("_help");
	EXPECT_EQ(menu->calls_of("clear").back(), array_of({ RID::from_uint64(NativeMenu::HELP_MENU_ID) }));
	EXPECT_TRUE(menu->calls_of("free_menu").empty());

	// A root never used: made, cleared, freed, and not kept.
	ds()->DisplayServer::global_menu_clear("New");
	EXPECT_EQ(menu->calls_of("free_menu").back(), array_of({ RID::from_uint64(102) }));
	ds()->DisplayServer::global_menu_get_item_count("New");
	EXPECT_EQ(menu->calls_of("get_item_count").back(), array_of({ RID::from_uint64(103) }));
}

TEST_F(GlobalMenuTest, SystemMenuRoots) {
	EXPECT_TRUE(ds()->DisplayServer::global_menu_get_system_menu_roots().is_empty());
	menu->reply("has_system_menu", true);
	const Dictionary roots = ds()->DisplayServer::global_menu_get_system_menu_roots();
	EXPECT_EQ(roots.keys(), array_of({ "_dock", "_apple", "_window", "_help" }));
	EXPECT_EQ(roots.values(), array_of({ "@Dock", "@Apple", "Window", "Help" }));
	EXPECT_TRUE(menu->calls_of("create_menu").empty());
}

TEST_F(GlobalMenuTest, WithoutANativeMenuEveryOperationReportsOnce) {
	memdelete(menu);
	menu = nullptr;
	struct Case {
		const char *name;
		std::function<Variant()> call;
		Variant expected;
	};
	DisplayServer *base = server;
	const Case cases[] = {
		{ "global_menu_add_item", [&] { return Variant(base->DisplayServer::global_menu_add_item("File", "x")); }, -1 },
		{ "global_menu_add_submenu_item", [&] { return Variant(base->DisplayServer::global_menu_add_submenu_item("File", "x", "Sub")); }, -1 },
		{ "global_menu_get_item_state", [&] { return Variant(base->DisplayServer::global_menu_get_item_state("File", 0)); }, -1 },
		{ "global_menu_get_item_accelerator", [&] { return Variant((int64_t)base->DisplayServer::global_menu_get_item_accelerator("File", 0)); }, 0 },
		{ "global_menu_get_item_count", [&] { return Variant(base->DisplayServer::global_menu_get_item_count("File")); }, 0 },
		{ "global_menu_is_item_checked", [&] { return Variant(base->DisplayServer::global_menu_is_item_checked("File", 0)); }, false },
		{ "global_menu_get_item_text", [&] { return Variant(base->DisplayServer::global_menu_get_item_text("File", 0)); }, String() },
		{ "global_menu_get_item_submenu", [&] { return Variant(base->DisplayServer::global_menu_get_item_submenu("File", 0)); }, String() },
		{ "global_menu_get_item_tag", [&] { return base->DisplayServer::global_menu_get_item_tag("File", 0); }, Variant() },
		{ "global_menu_get_item_icon", [&] { return VariantCaster<Ref<Texture2D>>::to_variant(base->DisplayServer::global_menu_get_item_icon("File", 0)); }, Variant((Object *)nullptr) },
		{ "global_menu_get_system_menu_roots", [&] { return Variant(base->DisplayServer::global_menu_get_system_menu_roots()); }, Dictionary() },
		{ "global_menu_clear", [&] { base->DisplayServer::global_menu_clear("File"); return Variant(); }, Variant() },
		{ "global_menu_set_item_text", [&] { base->DisplayServer::global_menu_set_item_text("File", 0, "x"); return Variant(); }, Variant() },
		{ "global_menu_set_popup_callbacks", [&] { base->DisplayServer::global_menu_set_popup_callbacks("File", Callable(), Callable()); return Variant(); }, Variant() },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		capture.clear();
		EXPECT_EQ(c.call(), c.expected);
		ASSERT_EQ(capture.errors.size(), 1u);
		EXPECT_EQ(capture.errors[0].error, "Parameter \"nmenu\" is null.");
		EXPECT_EQ(capture.errors[0].function, c.name);
		EXPECT_EQ(capture.errors[0].file, "servers/display/display_server.cpp");
	}
	// Nothing was made meanwhile: the first root used with a menu is new.
	menu = memnew(RecordingNativeMenu);
	menu->replies["create_menu"] = [this](const Array &) { return RID::from_uint64(next_menu++); };
	ds()->DisplayServer::global_menu_get_item_count("File");
	EXPECT_EQ(menu->calls_of("create_menu").size(), 1u);
}

TEST_F(GlobalMenuTest, APlainNativeMenuWarnsForEachCall) {
	memdelete(menu);
	menu = nullptr;
	NativeMenu *plain = memnew(NativeMenu);
	capture.clear();
	EXPECT_EQ(ds()->DisplayServer::global_menu_add_item("File", "x"), -1);
	EXPECT_EQ(capture.errors.size(), 2u); // create_menu, then add_item
	capture.clear();
	ds()->DisplayServer::global_menu_add_item("File", "x");
	EXPECT_EQ(capture.errors.size(), 1u); // "File" keeps its null id
	capture.clear();
	ds()->DisplayServer::global_menu_add_item("_main", "x");
	EXPECT_EQ(capture.errors.size(), 2u); // get_system_menu, then add_item
	capture.clear();
	EXPECT_TRUE(ds()->DisplayServer::global_menu_get_system_menu_roots().is_empty());
	EXPECT_TRUE(capture.errors.empty());
	memdelete(plain);
}

} // namespace
