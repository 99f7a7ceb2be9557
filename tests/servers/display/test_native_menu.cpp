#include "servers/display/native_menu.h"

#include "support/recording_native_menu.h"
#include "tests/servers/display/display_test_utils.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class NativeMenuTest : public ::testing::Test {
protected:
	ErrorCapture capture;
	NativeMenu *menu = nullptr;

	void SetUp() override {
		ClassDB::register_class<NativeMenu>();
		menu = memnew(NativeMenu);
	}
	void TearDown() override {
		if (menu) {
			memdelete(menu);
		}
	}
};

TEST_F(NativeMenuTest, BaseClassWarnsAndAnswersNeutrally) {
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant expected;
		int warnings;
	};
	const Case cases[] = {
		{ "has_feature", { NativeMenu::FEATURE_GLOBAL_MENU }, false, 0 },
		{ "has_feature", { NativeMenu::FEATURE_KEY_CALLBACK }, false, 0 },
		{ "has_system_menu", { NativeMenu::MAIN_MENU_ID }, false, 0 },
		{ "create_menu", {}, RID(), 1 },
		{ "add_item", { RID(), "label" }, -1, 1 },
		{ "get_item_state", { RID(), 0 }, -1, 1 },
		{ "get_item_max_states", { RID(), 0 }, -1, 1 },
		{ "get_item_indentation_level", { RID(), 0 }, 0, 1 },
		{ "get_item_count", { RID() }, 0, 1 },
		{ "get_item_accelerator", { RID(), 0 }, 0, 1 },
		{ "get_size", { RID() }, Vector2(), 1 },
		{ "get_minimum_width", { RID() }, 0.0, 1 },
		{ "get_item_submenu", { RID(), 0 }, RID(), 1 },
		{ "get_item_tag", { RID(), 0 }, Variant(), 1 },
		{ "set_item_text", { RID(), 0, "x" }, Variant(), 1 },
		{ "clear", { RID() }, Variant(), 1 },
		// Only the menu test itself warns.
		{ "find_item_index_with_submenu", { RID(), RID() }, -1, 1 },
		{ "get_system_menu_name", { NativeMenu::DOCK_MENU_ID }, "Dock menu", 0 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		capture.clear();
		const BoundCallResult result = call_method("NativeMenu", menu, c.method, c.args);
		ASSERT_EQ(result.error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(result.value, c.expected);
		ASSERT_EQ((int)capture.errors.size(), c.warnings);
		for (const CapturedError &error : capture.errors) {
			EXPECT_EQ(error.error, "Global menus are not supported on this platform.");
			EXPECT_EQ(error.type, ERROR_TYPE_WARNING);
			EXPECT_EQ(error.file, "servers/display/native_menu.cpp");
			EXPECT_EQ(error.function, c.method == std::string("find_item_index_with_submenu") ? "has_menu" : c.method);
		}
	}
}

TEST_F(NativeMenuTest, SystemMenuNames) {
	const std::pair<int, const char *> names[] = {
		{ -1, "Invalid" }, { 0, "Invalid" }, { 1, "Main menu" }, { 2, "Application menu" },
		{ 3, "Window menu" }, { 4, "Help menu" }, { 5, "Dock menu" }, { 6, "Invalid" },
	};
	for (const auto &[id, name] : names) {
		EXPECT_EQ(to_std(menu->get_system_menu_name((NativeMenu::SystemMenus)id)), name) << id;
	}
	EXPECT_TRUE(capture.errors.empty());
}

TEST_F(NativeMenuTest, BindingsAndTheirDefaults) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("NativeMenu", &methods, true);
	EXPECT_EQ(methods.size(), 68);
	List<String> constants;
	ClassDB::get_integer_constant_list("NativeMenu", &constants, true);
	EXPECT_EQ(constants.size(), 11);

	memdelete(menu);
	RecordingNativeMenu *recording = memnew(RecordingNativeMenu);
	menu = recording;
	const RID rid;
	call_method("NativeMenu", recording, "add_item", { rid, "label" });
	EXPECT_EQ(recording->calls_of("add_item").back(), array_of({ rid, "label", Callable(), Callable(), Variant(), 0, -1 }));
	call_method("NativeMenu", recording, "add_separator", { rid });
	EXPECT_EQ(recording->calls_of("add_separator").back(), array_of({ rid, -1 }));
	call_method("NativeMenu", recording, "add_submenu_item", { rid, "label", rid });
	EXPECT_EQ(recording->calls_of("add_submenu_item").back(), array_of({ rid, "label", rid, Variant(), -1 }));
	call_method("NativeMenu", recording, "add_multistate_item", { rid, "label", 3, 1 });
	EXPECT_EQ(recording->calls_of("add_multistate_item").back(), array_of({ rid, "label", 3, 1, Callable(), Callable(), Variant(), 0, -1 }));
}

TEST_F(NativeMenuTest, FindItemWithSubmenuSearchesThroughTheOverrides) {
	memdelete(menu);
	RecordingNativeMenu *recording = memnew(RecordingNativeMenu);
	menu = recording;
	const RID menu_rid = RID::from_uint64(10);
	const RID a = RID::from_uint64(20);
	const RID b = RID::from_uint64(30);
	const RID unknown = RID::from_uint64(40);
	recording->replies["has_menu"] = [&](const Array &p_args) { return p_args[0].operator ::RID() != unknown; };
	recording->reply("get_item_count", 3);
	const RID submenus[] = { a, b, a };
	recording->replies["get_item_submenu"] = [&](const Array &p_args) { return submenus[p_args[1].operator int()]; };
	EXPECT_EQ(recording->NativeMenu::find_item_index_with_submenu(menu_rid, a), 0);
	EXPECT_EQ(recording->NativeMenu::find_item_index_with_submenu(menu_rid, b), 1);
	recording->calls.clear();
	EXPECT_EQ(recording->NativeMenu::find_item_index_with_submenu(menu_rid, unknown), -1);
	EXPECT_TRUE(recording->calls_of("get_item_submenu").empty());
	EXPECT_TRUE(recording->calls_of("get_item_count").empty());
}

TEST_F(NativeMenuTest, ASecondMenuNeitherReplacesNorClearsTheCurrentOne) {
	EXPECT_EQ(NativeMenu::get_singleton(), menu);
	// As a script would make one, through the class database.
	Object *second = ClassDB::instantiate("NativeMenu");
	ASSERT_NE(second, nullptr);
	EXPECT_EQ(NativeMenu::get_singleton(), menu);
	memdelete(second);
	EXPECT_EQ(NativeMenu::get_singleton(), menu);
	memdelete(menu);
	menu = nullptr;
	EXPECT_EQ(NativeMenu::get_singleton(), nullptr);
}

} // namespace
